#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer test build, runs every test,
# then builds the fuzz targets with clang and runs each one for a few seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

bash scripts/install-deps.sh

JOBS=$(nproc)
FUZZ_SECONDS=${QX_FUZZ_SECONDS:-10}

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQX_SANITIZE=ON -DQX_WERROR=ON -DQX_TESTS=ON -DQX_BENCH=ON
cmake --build build-test -j "$JOBS"
export QT_QPA_PLATFORM=offscreen
(cd build-test && ctest --output-on-failure -j "$JOBS" --timeout 600)

# Short real fuzzing runs; a finding fails the run and leaves its input in build-fuzz/.
# Every sanitizer finding stops the target at once.
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQX_FUZZ=ON -DQX_WERROR=ON
cmake --build build-fuzz -j "$JOBS"
shopt -s nullglob
for exe in build-fuzz/fuzz/fuzz_*; do
  name=$(basename "$exe"); name=${name#fuzz_}
  corpus="build-fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds="$ROOT/tests/fixtures/fuzz/$name"
  echo "fuzzing $name for ${FUZZ_SECONDS}s"
  "$exe" -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=4096 \
    -artifact_prefix="build-fuzz/$name-" -print_final_stats=0 "$corpus" \
    $( [ -d "$seeds" ] && echo "$seeds" ) 2>&1 | tail -n 3
  [ "${PIPESTATUS[0]}" -eq 0 ] || { echo "fuzz target $name found a fault"; exit 1; }
done
echo "all tests and fuzz runs passed"
