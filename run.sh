#!/usr/bin/env bash
# Installs what is missing, builds, creates the demo database on the first start
# and starts the program on it. Arguments go to the program.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
cd "$root"
scripts/install-deps.sh
scripts/build.sh >/dev/null

data_home=${XDG_DATA_HOME:-$HOME/.local/share}
local_dir="$data_home/korvest"
db="$local_dir/demo.fdb"
if [ ! -f "$db" ]; then
  echo "Создаётся демонстрационная база данных $db ..."
  build/data/korvest-demo --create "$db" --documents "${KV_DEMO_DOCUMENTS:-3000}" --setup "$local_dir"
elif [ ! -f "$local_dir/setup.ini" ]; then
  build/data/korvest-demo --fill "$db" --documents 0 --setup "$local_dir"
fi
exec build/app/korvest "$@"
