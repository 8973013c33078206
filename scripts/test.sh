#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer test build, runs every test,
# builds the release program (as scripts/run.sh does) with its tests, runs them
# and the desktop test (the program on an X server of its own, without and with
# a window manager), then builds the fuzz targets with clang and runs each one
# for a few seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

bash scripts/install-deps.sh

JOBS=$(nproc)
FUZZ_SECONDS=${QX_FUZZ_SECONDS:-4}

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQX_SANITIZE=ON -DQX_WERROR=ON -DQX_TESTS=ON -DQX_BENCH=ON
cmake --build build-test -j "$JOBS"
export QT_QPA_PLATFORM=offscreen
(cd build-test && ctest --output-on-failure -j "$JOBS" --timeout 600)

# The release build of scripts/run.sh, with the tests: the unit tests again,
# then the desktop test of the whole program, without a window manager and
# under openbox (pictures of the screen and logs in build/desktop/). Each step
# runs even when an earlier one failed; any failure fails the run at its end.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQX_TESTS=ON
cmake --build build -j "$JOBS"
release_failed=()
(cd build && ctest --output-on-failure -j "$JOBS" --timeout 600) || release_failed+=("release unit tests")
unset QT_QPA_PLATFORM
for wm in none openbox; do
  build/tests/desktop/qx_desktop_tests --wm="$wm" || release_failed+=("desktop test (--wm=$wm)")
done
export QT_QPA_PLATFORM=offscreen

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
if [ ${#release_failed[@]} -gt 0 ]; then
  printf 'failed: %s\n' "${release_failed[@]}"
  exit 1
fi
echo "all tests and fuzz runs passed"
