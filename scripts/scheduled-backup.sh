#!/usr/bin/env bash
# Backs up the organisation's database through the server's services manager into a
# dated file and keeps the newest KEEP files. Meant for the server machine, run daily by
# korvest-backup.timer (systemd) or a cron line such as
#   30 1 * * *  root  /usr/share/korvest/scripts/scheduled-backup.sh
#
# Settings come from the environment, or from /etc/korvest/backup.conf (root-only,
# mode 0600) when it exists:
#   KV_BACKUP_DATABASE  the database path on the server (default /var/lib/firebird/3.0/data/korvest.fdb)
#   KV_BACKUP_DIR       where the files go (default /var/backups/korvest; the server's
#                       account must be able to write there, it writes the file)
#
# A copy holds every document: it is left readable by its owner alone (0600), and a
# backup folder the script creates is closed to other users (0770, group of the server's
# account, which writes the file).
#   KV_BACKUP_KEEP      how many files to keep (default 14)
#   KV_BACKUP_HOST      the server, host or host/port (default localhost)
#   ISC_USER, ISC_PASSWORD  the account (default user SYSDBA; the password is required)
set -euo pipefail
conf=/etc/korvest/backup.conf
if [ -f "$conf" ]; then
  owner=$(stat -c %u "$conf"); mode=$(stat -c %a "$conf")
  if [ "$owner" != "$(id -u)" ] || [ $(( 8#$mode & 8#077 )) -ne 0 ]; then
    echo "Ошибка: $conf должен принадлежать $(id -un) и быть закрыт для других (chmod 600)" >&2; exit 1
  fi
  set -a; . "$conf"; set +a
fi
database=${KV_BACKUP_DATABASE:-/var/lib/firebird/3.0/data/korvest.fdb}
dir=${KV_BACKUP_DIR:-/var/backups/korvest}
keep=${KV_BACKUP_KEEP:-14}
host=${KV_BACKUP_HOST:-localhost}
export ISC_USER=${ISC_USER:-SYSDBA}
[ -n "${ISC_PASSWORD:-}" ] || { echo "Ошибка: не задан пароль (ISC_PASSWORD)" >&2; exit 1; }
[[ "$keep" =~ ^[1-9][0-9]*$ ]] || { echo "Ошибка: KV_BACKUP_KEEP - целое число больше 0" >&2; exit 1; }

umask 077
if [ ! -d "$dir" ]; then
  mkdir -p "$dir"
  # The server writes the copy as its own account: the folder is open to its group.
  if [ -e "$database" ]; then
    chgrp "$(stat -c %g "$database")" "$dir" 2>/dev/null && chmod 0770 "$dir"
  fi
fi
name=$(basename "$database" .fdb)
file="$dir/$name-$(date +%Y%m%d-%H%M%S).fbk"
# The services manager: the server reads the database and writes the file itself.
gbak -b -g -se "$host:service_mgr" "$database" "$file"
[ -s "$file" ] || { echo "Ошибка: копия $file не создана" >&2; exit 1; }
# The server creates the file with its own file mask: closed to all but its owner, and
# so are the copies made before.
chmod 0600 "$dir/$name"-*.fbk || echo "Внимание: копии в $dir не удалось закрыть для других пользователей" >&2
echo "Резервная копия: $file"

# Keep the newest $keep copies of this database.
mapfile -t old < <(ls -1t "$dir/$name"-*.fbk 2>/dev/null | tail -n +$((keep + 1)))
for f in "${old[@]}"; do rm -f -- "$f" && echo "Удалена старая копия: $f"; done
