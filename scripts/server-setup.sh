#!/usr/bin/env bash
# Turns this Debian machine into the database server of several workstations:
#   - installs and enables the system's Firebird 3 server (firebird3.0-server, systemd);
#   - sets the SYSDBA password the administrator gives (there is no built-in one);
#   - creates the organisation's database from the schema scripts in the server's data
#     folder, owned by the server's account, readable by nobody else;
#   - creates the first administrator user with the role ADMIN (the four roles come with
#     the schema);
#   - prints the setup.ini lines a workstation needs.
# Running it again changes nothing that is already as asked, and says so.
#
# Passwords come from the environment, never from the command line (which other users
# can see): KV_SYSDBA_PASSWORD (the SYSDBA password to set or to use), KV_ADMIN_PASSWORD
# (the first administrator's), and KV_SYSDBA_CURRENT_PASSWORD when SYSDBA has another
# password today (read from /etc/firebird/3.0/SYSDBA.password when that file exists).
# Missing passwords are asked for on the terminal.
#
# Options:
#   --database NAME     database file name in the data folder (default korvest.fdb)
#   --data-dir DIR      the server's data folder (default /var/lib/firebird/3.0/data)
#   --admin-user NAME   the first administrator (default KVADMIN)
#   --host HOST[/PORT]  the server to talk to (default localhost)
#   --no-install        use the running server as it is: no packages, no systemd
#   --schema DIR        the schema scripts (default: installed copy, else the source tree)
set -euo pipefail

db_name=korvest.fdb
data_dir=/var/lib/firebird/3.0/data
admin_user=KVADMIN
host=localhost
install=1
here=$(cd "$(dirname "$(readlink -f "$0")")" && pwd)
schema=""
for cand in "$here/../schema" "$here/../data/schema" /usr/share/korvest/schema; do
  [ -d "$cand/create" ] && { schema=$(cd "$cand" && pwd); break; }
done

while [ $# -gt 0 ]; do
  case "$1" in
    --database) db_name=$2; shift 2 ;;
    --data-dir) data_dir=$2; shift 2 ;;
    --admin-user) admin_user=$2; shift 2 ;;
    --host) host=$2; shift 2 ;;
    --no-install) install=0; shift ;;
    --schema) schema=$2; shift 2 ;;
    -h|--help) sed -n '2,28p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "Неизвестный параметр: $1 (см. --help)" >&2; exit 2 ;;
  esac
done

die() { echo "Ошибка: $*" >&2; exit 1; }
say() { echo "$*"; }
[ -n "$schema" ] && [ -d "$schema/create" ] || die "не найдены скрипты базы данных (--schema)"
[[ "$admin_user" =~ ^[A-Za-z][A-Za-z0-9_]{0,30}$ ]] || die "имя администратора: латинские буквы, цифры и _, не длиннее 31 знака"
[[ "$db_name" =~ ^[A-Za-z0-9_.-]+\.fdb$ ]] || die "имя файла базы данных: латинские буквы, цифры, _ . - и окончание .fdb"

ask() { # ask VAR PROMPT: reads a password from the terminal when the variable is empty
  local var=$1 prompt=$2 a b
  [ -n "${!var:-}" ] && return
  [ -t 0 ] || die "не задан пароль: переменная окружения $var"
  read -rsp "$prompt: " a; echo; read -rsp "Ещё раз: " b; echo
  [ "$a" = "$b" ] || die "пароли не совпадают"
  [ -n "$a" ] || die "пустой пароль"
  printf -v "$var" '%s' "$a"
}
ask KV_SYSDBA_PASSWORD "Пароль SYSDBA"
ask KV_ADMIN_PASSWORD "Пароль пользователя $admin_user"
for p in "$KV_SYSDBA_PASSWORD" "$KV_ADMIN_PASSWORD"; do
  [[ "$p" == *"'"* ]] && die "пароль не может содержать знак '"
done

changed=0
SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo

# 1. The server package and its service.
if [ $install -eq 1 ]; then
  if ! dpkg-query -W -f='${Status}' firebird3.0-server 2>/dev/null | grep -q "install ok installed"; then
    say "Устанавливается сервер Firebird 3 ..."
    echo "firebird3.0-server shared/firebird/sysdba_password/first_install password $KV_SYSDBA_PASSWORD" | $SUDO debconf-set-selections
    echo "firebird3.0-server shared/firebird/enabled boolean true" | $SUDO debconf-set-selections
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq firebird3.0-server firebird3.0-utils >/dev/null
    changed=1
  fi
  if command -v systemctl >/dev/null && [ -d /run/systemd/system ]; then
    if ! systemctl is-enabled --quiet firebird3.0 2>/dev/null || ! systemctl is-active --quiet firebird3.0; then
      $SUDO systemctl enable --now firebird3.0 >/dev/null
      say "Служба firebird3.0 включена и запущена."
      changed=1
    fi
  fi
fi

export ISC_USER=SYSDBA
isql() { # isql DATABASE PASSWORD: runs standard input
  local db=$1 pw=$2
  ISC_PASSWORD="$pw" isql-fb -q -ch UTF8 -bail "$db"
}
query() { # query DATABASE PASSWORD SQL: prints the values, one per line
  printf 'SET HEADING OFF;\n%s\n' "$3" | isql "$1" "$2" | sed -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//' -e '/^$/d'
}
db="$host:$data_dir/$db_name"

# 2. The database. The server process creates the file, so it belongs to the server's account.
current=${KV_SYSDBA_CURRENT_PASSWORD:-}
if [ -z "$current" ] && [ -r /etc/firebird/3.0/SYSDBA.password ]; then
  current=$(sed -n 's/^ISC_PASSWORD="\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' /etc/firebird/3.0/SYSDBA.password | head -1)
fi
pw=$KV_SYSDBA_PASSWORD
if ! echo "SELECT 1 FROM RDB\$DATABASE;" | ISC_PASSWORD="$pw" isql-fb -q "$db" >/dev/null 2>&1; then
  # Either the database is missing or SYSDBA still has its old password.
  exists_probe=$(echo "SELECT 1 FROM RDB\$DATABASE;" | ISC_PASSWORD="${current:-$pw}" isql-fb -q "$db" 2>&1 || true)
  if echo "$exists_probe" | grep -qiE "no such file|I/O error|cannot find|not found"; then
    [ -n "$current" ] || current=$pw
    say "Создаётся база данных $db ..."
    printf "CREATE DATABASE '%s' DEFAULT CHARACTER SET WIN1251;\nCOMMIT;\n" "$db" | ISC_PASSWORD="$current" isql-fb -q -ch UTF8 -bail \
      || die "не удалось создать базу данных $db"
    for f in "$schema"/create/0*.sql; do
      ISC_PASSWORD="$current" isql-fb -q -ch UTF8 -bail -i "$f" "$db" >/dev/null || die "скрипт $(basename "$f") не выполнен"
    done
    [ -f "$data_dir/$db_name" ] && $SUDO chmod 0660 "$data_dir/$db_name" 2>/dev/null || true
    changed=1
  fi
  # 3. The SYSDBA password as the administrator gave it.
  if ! echo "SELECT 1 FROM RDB\$DATABASE;" | ISC_PASSWORD="$pw" isql-fb -q "$db" >/dev/null 2>&1; then
    [ -n "$current" ] || die "SYSDBA не принимает пароль; задайте нынешний в KV_SYSDBA_CURRENT_PASSWORD"
    printf "ALTER USER SYSDBA PASSWORD '%s';\nCOMMIT;\n" "$pw" | isql "$db" "$current" >/dev/null \
      || die "не удалось сменить пароль SYSDBA (нынешний пароль неверен?)"
    say "Пароль SYSDBA изменён."
    changed=1
  fi
fi

version=$(query "$db" "$pw" "SELECT VALUE_PARAM FROM PARAMS WHERE NAME = 'Ver_DB';")
[ -n "$version" ] || die "$db не похожа на базу данных программы (нет параметра Ver_DB)"

# 4. The first administrator.
upper_admin=$(echo "$admin_user" | tr '[:lower:]' '[:upper:]')
if [ -z "$(query "$db" "$pw" "SELECT 1 FROM SEC\$USERS WHERE SEC\$USER_NAME = '$upper_admin';")" ]; then
  printf "CREATE USER %s PASSWORD '%s';\nCOMMIT;\n" "$upper_admin" "$KV_ADMIN_PASSWORD" | isql "$db" "$pw" >/dev/null \
    || die "не удалось создать пользователя $upper_admin"
  say "Создан пользователь $upper_admin."
  changed=1
fi
if [ -z "$(query "$db" "$pw" "SELECT 1 FROM RDB\$USER_PRIVILEGES WHERE RDB\$USER = '$upper_admin' AND RDB\$RELATION_NAME = 'ADMIN' AND RDB\$PRIVILEGE = 'M';")" ]; then
  printf 'GRANT "ADMIN" TO %s;\nCOMMIT;\n' "$upper_admin" | isql "$db" "$pw" >/dev/null || die "не удалось выдать роль ADMIN"
  say "Пользователю $upper_admin выдана роль ADMIN."
  changed=1
fi

[ $changed -eq 0 ] && say "Изменений нет: сервер уже настроен."
cat <<INI

База данных версии $version готова. На каждой рабочей станции в setup.ini
(папка LocalDataPath пользователя):

[BaseSetting]
Server=$host
DataBasePath=$data_dir/$db_name
INI
