#!/usr/bin/env bash
# Starts the installed program. On the first start of a user who has no workstation
# settings yet it creates a demo database in the user's data folder and points the
# settings at it, as ./run.sh does in the source tree. Arguments go to the program.
set -euo pipefail
bin=$(cd "$(dirname "$(readlink -f "$0")")" && pwd)
config_home=${XDG_CONFIG_HOME:-$HOME/.config}
if [ ! -s "$config_home/Vestrel_Lite/LocalDataPath" ]; then
  data_home=${XDG_DATA_HOME:-$HOME/.local/share}
  local_dir="$data_home/korvest"
  db="$local_dir/demo.fdb"
  mkdir -p "$local_dir"
  if [ ! -f "$db" ]; then
    "$bin/korvest-demo" --create "$db" --documents "${KV_DEMO_DOCUMENTS:-3000}" --setup "$local_dir"
  else
    "$bin/korvest-demo" --fill "$db" --documents 0 --setup "$local_dir"
  fi
fi
exec "$bin/korvest" "$@"
