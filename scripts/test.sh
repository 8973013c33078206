#!/usr/bin/env bash
# Installs what is missing, then:
#  1. the sanitizer build (clang, AddressSanitizer and UndefinedBehaviorSanitizer,
#     coverage for the fuzzer, warnings as errors, the layer checks): every
#     unit test and corpus replay, and the fuzz targets, which the same build
#     links with libFuzzer;
#  2. the release program of scripts/run.sh (gcc, warnings as errors) with its
#     tests: every unit test again, and beside them the desktop test of the
#     whole program on X servers of its own, without and with a window
#     manager, in four parts at once;
#  3. each fuzz target fuzzed for a few seconds, while the desktop test goes
#     on; its verdicts come last.
# Each step prints its time as it ends. The later steps run even when an
# earlier test step failed; any failure fails the run at its end.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
START=$SECONDS

# step <name> <command...>: runs the command and prints how long it took.
step() {
  local name=$1 t0=$SECONDS rc=0
  shift
  "$@" || rc=$?
  printf '== %-28s %4d s (%s)\n' "$name" $((SECONDS - t0)) "$([ $rc -eq 0 ] && echo ok || echo "failed, $rc")"
  return $rc
}

step "install packages" bash scripts/install-deps.sh

# configure <cmake arguments...>: configures a build folder, quietly but for
# warnings and errors.
configure() { cmake "$@" >/dev/null; }

JOBS=$(nproc)
FUZZ_SECONDS=${QX_FUZZ_SECONDS:-4}
failed=()

# A build folder configured with the other compiler is made afresh.
# fresh_for <folder> clang|gcc
fresh_for() {
  local dir=$1 want=$2 have=gcc
  [ -f "$dir/CMakeCache.txt" ] || return 0
  grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang' "$dir/CMakeCache.txt" && have=clang
  [ "$have" = "$want" ] || rm -rf "$dir"
}

# 1. The sanitizer build, which also makes the fuzzers: the desktop test and
# the benchmarks, which CI runs only in the release build or not at all, are
# left out of it. Its debug information is line tables only: enough for the
# sanitizers' reports to name files and lines, at a fraction of the disk.
fresh_for build-test clang
CC=clang CXX=clang++ step "configure sanitizer build" configure -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_FLAGS_DEBUG=-gline-tables-only -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only -DQX_SANITIZE=ON -DQX_FUZZ=ON -DQX_WERROR=ON -DQX_TESTS=ON -DQX_DESKTOP_TEST=OFF -DQX_BENCH=OFF
step "build sanitizer build" cmake --build build-test -j "$JOBS"
export QT_QPA_PLATFORM=offscreen
step "unit tests (sanitizers)" bash -c "cd build-test && ctest --output-on-failure -j $JOBS --timeout 1200" ||
  failed+=("unit tests under the sanitizers")

# 2. The release build of scripts/run.sh, with the tests.
fresh_for build gcc
step "configure release build" configure -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQX_TESTS=ON -DQX_WERROR=ON
step "build release build" cmake --build build -j "$JOBS"
# The desktop test: each window manager's run has X servers of its own and
# is cut in two that run at once, each on an X server of its own: the checks
# of the shared sample program (SampleApplication) and the others, which
# start programs of their own. Every part keeps its log apart
# (build/desktop/<wm>-<part>.log, its pictures in build/desktop/<wm>/ and
# build/desktop/more/<wm>/), printed whole when it ends, and gives its own
# verdict. The test spends most of its time waiting for the programs and
# the window manager, so it runs beside the release unit tests and the
# fuzzing, and its verdicts are taken after them.
desktop_parts=()
desktop_pids=()
DESKTOP_START=0
desktop_start() {
  local wm
  mkdir -p build/desktop
  DESKTOP_START=$SECONDS
  for wm in none openbox; do
    env -u QT_QPA_PLATFORM build/tests/desktop/qx_desktop_tests --wm="$wm" --gtest_filter='SampleApplication.*' \
      >"build/desktop/$wm-sample.log" 2>&1 &
    desktop_pids+=($!)
    desktop_parts+=("$wm-sample")
    env -u QT_QPA_PLATFORM build/tests/desktop/qx_desktop_tests --wm="$wm" --gtest_filter='-SampleApplication.*' \
      --out=build/desktop/more >"build/desktop/$wm-more.log" 2>&1 &
    desktop_pids+=($!)
    desktop_parts+=("$wm-more")
  done
}
desktop_finish() {
  local rc=0 i
  for i in "${!desktop_pids[@]}"; do
    local part=${desktop_parts[$i]} r=0
    wait "${desktop_pids[$i]}" || r=$?
    printf '\n---- desktop test (%s) ----\n' "$part"
    cat "build/desktop/$part.log"
    if [ $r -eq 0 ]; then
      echo "desktop test ($part): passed"
    else
      echo "desktop test ($part): FAILED ($r)"
      failed+=("desktop test ($part)")
      rc=1
    fi
  done
  printf '   (the desktop test ran %d s in all, from its start beside the unit tests)\n' $((SECONDS - DESKTOP_START))
  return $rc
}
desktop_start
step "unit tests (release)" bash -c "cd build && ctest --output-on-failure -j $JOBS --timeout 1200" ||
  failed+=("release unit tests")

# 3. Short real fuzzing of each fuzz target of the sanitizer build, $JOBS at
# a time; a finding fails the run and leaves its input and log in
# build-test/findings/. Every sanitizer finding stops the target at once.
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
fuzz_one() {
  local exe=$1 name
  name=$(basename "$exe")
  name=${name#fuzz_}
  local corpus="build-test/corpus/$name" seeds="$ROOT/tests/fixtures/fuzz/$name" out="build-test/findings"
  mkdir -p "$corpus" "$out"
  local log="$out/$name.log"
  if "$exe" -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=4096 -artifact_prefix="$out/$name-" \
       -print_final_stats=1 "$corpus" $([ -d "$seeds" ] && echo "$seeds") >"$log" 2>&1; then
    echo "fuzzed $name: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs"
  else
    tail -n 30 "$log"
    echo "fuzz target $name found a fault"
    return 1
  fi
}
export -f fuzz_one
export ROOT FUZZ_SECONDS
fuzz_all() {
  ls build-test/fuzz/fuzz_* | xargs -P "$JOBS" -I{} bash -c 'fuzz_one "$@"' _ {}
}
step "fuzzing (${FUZZ_SECONDS} s a target)" fuzz_all || failed+=("fuzzing")
step "desktop test (all parts)" desktop_finish || true

printf '== %-28s %4d s\n' "whole run" $((SECONDS - START))
if [ ${#failed[@]} -gt 0 ]; then
  printf 'failed: %s\n' "${failed[@]}"
  exit 1
fi
echo "all tests and fuzz runs passed"
