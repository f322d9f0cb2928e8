#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (labels: unit, db, server, gui).
# Extra arguments go to ctest, e.g. ./test.sh -L db
#
# ./test.sh --sanitize [ctest arguments]: the same tests from a Debug build with
# AddressSanitizer and UndefinedBehaviorSanitizer in build-sanitize/ (Qt's own type
# checks of Debug builds are on there too). Any finding fails the test.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
cd "$root"
scripts/install-deps.sh
if [ "${1:-}" = "--sanitize" ]; then
  shift
  scripts/build.sh --sanitize
  # The embedded Firebird engine (libEngine12.so, loaded into every db test) and the
  # client library keep their caches, thread data and plugin objects until the process
  # ends and free none of it: LeakSanitizer would report those as leaks in every db test.
  # cmake/lsan.supp names only those libraries, so our own leaks are still reported.
  export ASAN_OPTIONS="detect_stack_use_after_return=1:strict_init_order=1:abort_on_error=1"
  # use_tls=0: at exit a Firebird client thread is still alive, and walking its
  # thread-local blocks crashes LeakSanitizer's own tracer ("Tracer caught signal 11")
  # in some process layouts. Heap blocks held only by thread-local variables are then
  # reported as leaks, so cmake/lsan.supp also names the libraries that keep such blocks.
  export LSAN_OPTIONS="suppressions=$root/cmake/lsan.supp:print_suppressions=0:use_tls=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  cd build-sanitize
else
  scripts/build.sh
  cd build
fi
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure -j"${KV_TEST_JOBS:-$(nproc)}" "$@"
