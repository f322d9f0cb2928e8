#!/usr/bin/env bash
# Installs what is missing, builds and starts the program. Arguments go to the program.
# On a user's first start (no workstation settings) the program itself creates the demo
# database in ~/.local/share/korvest (KV_DEMO_DOCUMENTS documents, 3000 by default).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
cd "$root"
scripts/install-deps.sh
scripts/build.sh >/dev/null
exec build/app/korvest "$@"
