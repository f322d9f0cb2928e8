#!/usr/bin/env bash
# Turns this Debian machine into the database server of several workstations:
#   - installs the system's Firebird 3 server (firebird3.0-server), lets it listen on the
#     network (Debian's listens on the machine itself only) and starts it: through
#     systemd where systemd runs, otherwise through the package's init script; when
#     neither can start it, says so and stops;
#   - sets the SYSDBA password the administrator gives (there is no built-in one);
#   - creates the organisation's database from the schema scripts in the server's data
#     folder, owned by the server's account, readable by nobody else, with the calendar
#     of days off and the reference books a register needs to start: kinds of documents
#     and of correspondence, standard resolutions, positions, stamps (no people, no
#     departments, no documents);
#   - creates the first administrator user with the role ADMIN (the four roles come with
#     the schema);
#   - prints the setup.ini lines a workstation needs, naming this machine.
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
#   --host HOST[/PORT]  the server to talk to (default localhost: this machine)
#   --no-install        use the running server as it is: no packages, no service start
#   --no-books          leave the reference books of a new database empty
#   --books             fill the empty reference books of an existing database
#   --schema DIR        the schema scripts (default: installed copy, else the source tree)
set -euo pipefail

db_name=korvest.fdb
data_dir=/var/lib/firebird/3.0/data
admin_user=KVADMIN
host=localhost
install=1
books=new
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
    --no-books) books=none; shift ;;
    --books) books=always; shift ;;
    --schema) schema=$2; shift 2 ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed -e '$d' -e 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "Неизвестный параметр: $1 (см. --help)" >&2; exit 2 ;;
  esac
done

die() { echo "Ошибка: $*" >&2; exit 1; }
say() { echo "$*"; }
[ -n "$schema" ] && [ -d "$schema/create" ] || die "не найдены скрипты базы данных (--schema)"
[[ "$admin_user" =~ ^[A-Za-z][A-Za-z0-9_]{0,30}$ ]] || die "имя администратора: латинские буквы, цифры и _, не длиннее 31 знака"
[[ "$db_name" =~ ^[A-Za-z0-9_.-]+\.fdb$ ]] || die "имя файла базы данных: латинские буквы, цифры, _ . - и окончание .fdb"
[[ "$host" =~ ^[A-Za-z0-9_.:-]+(/[0-9]{1,5})?$ ]] || die "сервер: имя или адрес компьютера, за ним может стоять /порт"
host_name=${host%%/*}
port=3050
[[ "$host" == */* ]] && port=${host#*/}
local_host=0
case "$host_name" in
  localhost|127.*|::1|"$(hostname)"|"$(hostname -f 2>/dev/null || hostname)") local_host=1 ;;
esac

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

# Whether a Firebird server answers at host and port (a plain TCP connection).
server_answers() { timeout 3 bash -c 'exec 3<>"/dev/tcp/$0/$1"' "$host_name" "$port" 2>/dev/null; }
wait_for_server() { # wait_for_server SECONDS
  local i
  for ((i = 0; i < $1 * 2; i++)); do server_answers && return 0; sleep 0.5; done
  return 1
}

# 1. The server package, and the server running.
if [ $install -eq 1 ] && [ $local_host -eq 1 ]; then
  if ! dpkg-query -W -f='${Status}' firebird3.0-server 2>/dev/null | grep -q "install ok installed"; then
    say "Устанавливается сервер Firebird 3 ..."
    echo "firebird3.0-server shared/firebird/sysdba_password/first_install password $KV_SYSDBA_PASSWORD" | $SUDO debconf-set-selections
    echo "firebird3.0-server shared/firebird/enabled boolean true" | $SUDO debconf-set-selections
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq firebird3.0-server firebird3.0-utils >/dev/null
    changed=1
  fi
  # Debian's server listens on this machine only (RemoteBindAddress = localhost in its
  # firebird.conf): the workstations need it on the network.
  relisten=0
  fbconf=/etc/firebird/3.0/firebird.conf
  if [[ "$host" != */* ]] && [ -f "$fbconf" ] \
     && grep -qE '^[[:space:]]*RemoteBindAddress[[:space:]]*=[[:space:]]*(localhost|127\.0\.0\.1)[[:space:]]*$' "$fbconf"; then
    $SUDO sed -i -E 's/^([[:space:]]*RemoteBindAddress[[:space:]]*=.*)$/# \1   (server-setup.sh: the workstations connect over the network)/' "$fbconf" \
      || die "не удалось изменить $fbconf"
    say "Сервер Firebird будет принимать подключения по сети: в $fbconf закомментирована строка RemoteBindAddress = localhost. Порт $port должен быть открыт для рабочих станций."
    relisten=1
    changed=1
  fi
  if command -v systemctl >/dev/null && [ -d /run/systemd/system ]; then
    if [ $relisten -eq 1 ] && systemctl is-active --quiet firebird3.0; then
      $SUDO systemctl restart firebird3.0 || die "systemd не перезапустил службу firebird3.0 (причина: journalctl -u firebird3.0)"
      say "Служба firebird3.0 перезапущена."
    fi
    if ! systemctl is-enabled --quiet firebird3.0 2>/dev/null || ! systemctl is-active --quiet firebird3.0; then
      $SUDO systemctl enable --now firebird3.0 >/dev/null \
        || die "systemd не запустил службу firebird3.0 (причина: journalctl -u firebird3.0)"
      say "Служба firebird3.0 включена и запущена."
      changed=1
    fi
    wait_for_server 15 || die "служба firebird3.0 запущена, но сервер не отвечает на $host_name:$port (причина: journalctl -u firebird3.0)"
  elif server_answers; then
    if [ $relisten -eq 1 ]; then
      if [ -x /etc/init.d/firebird3.0 ]; then
        $SUDO /etc/init.d/firebird3.0 restart >/dev/null 2>&1 || true
        wait_for_server 15 || die "сервер Firebird не перезапустился (/etc/init.d/firebird3.0 restart). Причину ищите в /var/log/firebird/firebird3.0.log."
        say "Сервер Firebird перезапущен (/etc/init.d/firebird3.0 restart)."
      else
        say "Перезапустите сервер Firebird, чтобы он принимал подключения по сети."
      fi
    fi
  else
    # No systemd (a container, another init): the package's init script starts the
    # server's guardian as the server's account.
    [ -x /etc/init.d/firebird3.0 ] || die "сервер Firebird не запущен, а запустить его нечем: на этой машине нет systemd и нет /etc/init.d/firebird3.0. Запустите сервер сами (от пользователя firebird: /usr/sbin/fbguard -daemon -forever) и повторите."
    $SUDO /etc/init.d/firebird3.0 start >/dev/null 2>&1 || true
    wait_for_server 15 || die "сервер Firebird не запустился (/etc/init.d/firebird3.0 start) и не отвечает на $host_name:$port. Причину ищите в /var/log/firebird/firebird3.0.log."
    say "Сервер Firebird запущен (/etc/init.d/firebird3.0 start). На этой машине нет systemd: чтобы сервер запускался при загрузке, включите этот скрипт в её систему запуска (update-rc.d firebird3.0 defaults)."
    changed=1
  fi
fi
# Whoever started it, the server must answer before any password is tried: otherwise
# every later step would fail with a message that blames the password.
server_answers || die "сервер Firebird на $host_name:$port не отвечает: он не запущен или недоступен по сети. Запустите его (systemctl start firebird3.0 или /etc/init.d/firebird3.0 start) и повторите."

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
created=0
missing="no such file|I/O error|cannot find|not found"
probe() { echo "SELECT 1 FROM RDB\$DATABASE;" | ISC_PASSWORD="$1" isql-fb -q "$db" 2>&1; }
if ! given=$(probe "$pw"); then
  # The database is missing, or SYSDBA still has another password, or both. The password
  # that opens the server (the one asked for, as after an earlier run, else today's)
  # creates the file.
  creator=""
  if grep -qiE "$missing" <<<"$given"; then
    creator=$pw
  elif [ -n "$current" ] && grep -qiE "$missing" <<<"$(probe "$current" || true)"; then
    creator=$current
  fi
  if [ -n "$creator" ]; then
    say "Создаётся база данных $db ..."
    printf "CREATE DATABASE '%s' DEFAULT CHARACTER SET WIN1251;\nCOMMIT;\n" "$db" | ISC_PASSWORD="$creator" isql-fb -q -ch UTF8 -bail \
      || die "не удалось создать базу данных $db"
    for f in "$schema"/create/0*.sql; do
      ISC_PASSWORD="$creator" isql-fb -q -ch UTF8 -bail -i "$f" "$db" >/dev/null || die "скрипт $(basename "$f") не выполнен"
    done
    [ -f "$data_dir/$db_name" ] && $SUDO chmod 0660 "$data_dir/$db_name" 2>/dev/null || true
    created=1
    changed=1
  fi
  # 3. The SYSDBA password as the administrator gave it.
  if ! probe "$pw" >/dev/null; then
    [ -n "$current" ] || die "SYSDBA не принимает пароль; задайте нынешний в KV_SYSDBA_CURRENT_PASSWORD"
    printf "ALTER USER SYSDBA PASSWORD '%s';\nCOMMIT;\n" "$pw" | isql "$db" "$current" >/dev/null \
      || die "не удалось сменить пароль SYSDBA (нынешний пароль неверен?)"
    say "Пароль SYSDBA изменён."
    changed=1
    # The package keeps the system server's SYSDBA password for its own maintenance
    # scripts (this machine, the standard port): kept in step.
    conf=/etc/firebird/3.0/SYSDBA.password
    if [ $local_host -eq 1 ] && [[ "$host" != */* ]] && [ -w "$conf" ] && [[ "$pw" != *[\"\$\`\\]* ]]; then
      kept=$(grep -v '^ISC_PASSWORD=' "$conf"; printf 'ISC_PASSWORD="%s"' "$pw")
      printf '%s\n' "$kept" >"$conf" && say "Новый пароль записан в $conf."
    fi
  fi
fi

version=$(query "$db" "$pw" "SELECT VALUE_PARAM FROM PARAMS WHERE NAME = 'Ver_DB';")
[ -n "$version" ] || die "$db не похожа на базу данных программы (нет параметра Ver_DB)"

# The calendar of days off, loaded as the program loads it into a database it creates.
if [ $created -eq 1 ] && [ -f "$schema/non_working_days.txt" ]; then
  while read -r day note; do
    case "$day" in ''|'#'*) continue ;; esac
    [[ "$day" =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}$ ]] || die "non_working_days.txt: неверная дата \"$day\""
    note=${note//\'/\'\'}
    printf "INSERT INTO NON_WORKING_DAYS (DAT, NOTE) SELECT DATE '%s', '%s' FROM RDB\$DATABASE WHERE NOT EXISTS (SELECT 1 FROM NON_WORKING_DAYS WHERE DAT = DATE '%s');\n" "$day" "$note" "$day"
  done <"$schema/non_working_days.txt" | { cat; echo "COMMIT;"; } | isql "$db" "$pw" >/dev/null || die "календарь выходных дней не загружен"
fi

# The reference books a register needs to start (each filled only while empty).
book_rows() {
  query "$db" "$pw" "SELECT (SELECT COUNT(*) FROM VID_DOC) + (SELECT COUNT(*) FROM VID_POST) + (SELECT COUNT(*) FROM SP_RESOL) + (SELECT COUNT(*) FROM SP_DOLGNOST) + (SELECT COUNT(*) FROM SP_MARK) FROM RDB\$DATABASE;"
}
if { [ $created -eq 1 ] && [ "$books" = new ]; } || [ "$books" = always ]; then
  [ -f "$schema/seed/starting_books.sql" ] || die "не найден скрипт справочников $schema/seed/starting_books.sql"
  rows_before=$(book_rows)
  ISC_PASSWORD="$pw" isql-fb -q -ch UTF8 -bail -i "$schema/seed/starting_books.sql" "$db" >/dev/null \
    || die "скрипт справочников starting_books.sql не выполнен"
  if [ "$(book_rows)" != "$rows_before" ]; then
    say "Справочники заполнены начальным набором: виды документов, виды корреспонденции, типовые резолюции, должности, марки."
    changed=1
  fi
fi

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

# Workstations reach this machine by its name, never by localhost (which would be each
# workstation itself).
server_line=$host
if [ $local_host -eq 1 ]; then
  server_line=$(hostname)
  [[ "$host" == */* ]] && server_line="$server_line/$port"
fi
cat <<INI

База данных версии $version готова. На каждой рабочей станции в setup.ini
(папка LocalDataPath пользователя):

[BaseSetting]
Server=$server_line
DataBasePath=$data_dir/$db_name

Проверьте, что рабочие станции находят этот сервер по имени ${server_line%%/*}
(например, ping ${server_line%%/*}); если нет, укажите в Server его IP-адрес.
INI
