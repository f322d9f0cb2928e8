#!/usr/bin/env bash
# The one way this tree is built: ./run.sh, ./test.sh, bench/run.sh and the package all
# come through here, so every build folder has the same generator (Ninja) and options.
#
#   scripts/build.sh [--sanitize] [TARGET ...]
#
# build/ is a RelWithDebInfo build; --sanitize builds build-sanitize/ (Debug, with
# AddressSanitizer and UndefinedBehaviorSanitizer). Targets default to everything
# ("package" makes the .deb). KV_BUILD_JOBS caps the parallel compile jobs (several
# builds on one machine). ccache and precompiled headers: cmake/KvBuildSpeed.cmake.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

dir=build
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--sanitize" ]; then
  shift
  dir=build-sanitize
  options=(-DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON)
fi

# A folder configured by something else (another generator) cannot be reconfigured in
# place: its cache is dropped, the objects are made again.
if [ -f "$dir/CMakeCache.txt" ] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$dir/CMakeCache.txt"; then
  echo "В $dir была сборка другим генератором; она настраивается заново." >&2
  rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
fi
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja "${options[@]}" >/dev/null
fi
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$dir" -j"${KV_BUILD_JOBS:-$(nproc)}" "${targets[@]}"
