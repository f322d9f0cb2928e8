#!/usr/bin/env bash
# Runs every benchmark of the project; each measure prints one line ending
# "ratio=R goal<=G" or "ms=T goal<=G" against a baseline run in the same process.
#
#   bench/run.sh          the grid over 100,000 rows and the data layer on a 20,000-document demo database
#   bench/run.sh --big    the data layer on the 1,000,000-document demo database, built once
#                         (several minutes) and kept as build/bench-data/demo-1m.fdb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
big=0
[ "${1:-}" = "--big" ] && big=1

# As ./run.sh and ./test.sh: the packages, then the one build script (build/, Ninja).
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" korvest-bench korvest-bench-db korvest-bench-trees korvest-bench-registration \
  korvest-bench-control korvest-bench-registers korvest-bench-copies korvest-bench-demo korvest-bench-audit \
  korvest-bench-mail korvest-demo >/dev/null

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
upgrade="$root/data/schema/upgrade/3.4.5_performance.sql"

if [ "$big" = 1 ]; then
  db="$build/bench-data/demo-1m.fdb"
  if [ ! -f "$db" ]; then
    mkdir -p "$build/bench-data"
    rm -f "$db.part"
    echo "building the 1,000,000-document demo database (once) ..."
    "$build/data/korvest-demo" --create "$db.part" --documents 1000000
    mv "$db.part" "$db"
  fi
  # A database built before the current schema gets its indexes and procedures
  # (the journal's too: the list of changes reads along its descending key index).
  "$build/bench/korvest-bench-db" --db "$db" --script "$upgrade" --script "$root/data/schema/upgrade/3.4.5_audit.sql" --plans
  "$build/bench/korvest-bench-registration" --db "$db" --count 50
  "$build/bench/korvest-bench-control" --db "$db"
  # The journal's measures work on a private copy of the database.
  "$build/bench/korvest-bench-audit" --db "$db"
else
  "$build/bench/korvest-bench-db" --documents 20000
  "$build/bench/korvest-bench"
  "$build/bench/korvest-bench-trees"
  "$build/bench/korvest-bench-registration"
  "$build/bench/korvest-bench-control"
  "$build/bench/korvest-bench-registers"
  "$build/bench/korvest-bench-copies"
  "$build/bench/korvest-bench-demo"
  "$build/bench/korvest-bench-audit"
  "$build/bench/korvest-bench-mail"
fi
