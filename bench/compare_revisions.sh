#!/usr/bin/env bash
# Compares the page engine and the solver of an earlier revision (BASE,
# ed2e39d by default) with the tree as it stands:
#  - both are built in Release with the benchmarks (the earlier one from
#    `git archive` into build-compare/, nothing fetched from outside); the
#    page benchmark (bench/page_speed_bench.cpp) is the current tree's in
#    both builds, so both measure the same pages the same way;
#  - bench_page_speed runs RUNS times per page, heap and build on one core
#    (taskset, CORE), the builds taking turns and the first of each turn
#    changing, and the medians of the parse-and-layout times, their ratio
#    (current / earlier), the peak memory of both and whether both laid the
#    page out alike (the fingerprint of a paint of the whole page) are
#    printed; "cold" loads start from a heap given back to the system (a
#    program's first page, where the first touch of memory counts), "warm"
#    ones reuse the heap an earlier load left (a viewer's next page);
#  - bench_solver of both runs three times on the same core: per model size
#    the median of the engine's time over the hand-written loop's.
# Settings by environment: BASE, RUNS (5), CORE (2), JOBS (3), WORK (build-compare/).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BASE=${BASE:-ed2e39d}
RUNS=${RUNS:-5}
CORE=${CORE:-2}
JOBS=${JOBS:-3}
WORK=${WORK:-$ROOT/build-compare}
OLD=$WORK/src-$BASE

if [ ! -f "$OLD/CMakeLists.txt" ]; then
  mkdir -p "$OLD"
  git archive "$BASE" | tar -x -C "$OLD"
fi
# The same benchmark in both builds.
cp bench/page_speed_bench.cpp bench/page_speed.cmake "$OLD/bench/"

build() {  # build <source folder>
  cmake -S "$1" -B "$1/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQX_TESTS=OFF -DQX_BENCH=ON >/dev/null
  nice cmake --build "$1/build-bench" -j "$JOBS" --target bench_page_speed bench_solver >/dev/null
}
echo "building $BASE in $OLD and the current tree ..."
build "$OLD"
build "$ROOT"
OLDBIN=$OLD/build-bench/bench
NEWBIN=$ROOT/build-bench/bench

field() { sed -n "s/.*\<$1=\([^ ]*\).*/\1/p" | head -1; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "load: $(cut -d' ' -f1-3 /proc/loadavg); core $CORE; $RUNS runs per page and build"
for page in ordinary links; do
  for heap in cold warm; do
    case=$page.$heap
    : >"$WORK/$case.old"
    : >"$WORK/$case.new"
    for ((r = 1; r <= RUNS; r++)); do
      if ((r % 2)); then order="old new"; else order="new old"; fi
      for which in $order; do
        bin=$OLDBIN
        [ "$which" = new ] && bin=$NEWBIN
        taskset -c "$CORE" "$bin/bench_page_speed" "$page" 1 "$heap" | tr '\n' ' ' >>"$WORK/$case.$which"
        echo >>"$WORK/$case.$which"
      done
    done
    for which in old new; do
      f=$WORK/$case.$which
      ms=$(sed -n 's/.*load_ms=\([^ ]*\).*/\1/p' "$f" | median)
      peak=$(sed -n 's/.*page_peak_MiB=\([^ ]*\).*/\1/p' "$f" | median)
      proc=$(sed -n 's/.*process_peak_MiB=\([^ ]*\).*/\1/p' "$f" | median)
      layouts=$(sed -n 's/.*layout=\([^ ]*\).*/\1/p' "$f" | sort -u | tr '\n' ' ')
      bytes=$(field bytes <"$f")
      printf -v "ms_$which" '%s' "$ms"
      printf -v "layout_$which" '%s' "$layouts"
      printf '%-8s %-4s %-4s %8s bytes  median %8.1f ms  page peak %6.1f MiB  process peak %6.1f MiB  layout %s\n' \
        "$page" "$heap" "$which" "$bytes" "$ms" "$peak" "$proc" "$layouts"
    done
    awk -v a="$ms_new" -v b="$ms_old" -v p="$page $heap" -v base="$BASE" \
      'BEGIN { printf "%-13s ratio (current / %s) %.3f\n", p, base, a / b }'
    if [ "$layout_old" = "$layout_new" ]; then echo "$page $heap    laid out alike"; else echo "$page $heap    LAID OUT DIFFERENTLY"; fi
  done
done

echo "solver: three runs of each build, per size the median ratio (engine / hand-written loop)"
for which in old new; do
  bin=$OLDBIN
  [ "$which" = new ] && bin=$NEWBIN
  for r in 1 2 3; do taskset -c "$CORE" "$bin/bench_solver" >"$WORK/solver.$which.$r"; done
  for n in 5 10 20 100 200; do
    ratios=$(awk -v n="$n" '$1 == n { print $5 }' "$WORK"/solver."$which".?)
    agree=$(awk -v n="$n" '$1 == n && $6 == $7 && $8 == 0 { k++ } END { print (k == 3) ? "same answers and iterations" : "DISAGREE" }' \
      "$WORK"/solver."$which".?)
    printf 'solver %-4s %4d equations  ratios %s  median %s  %s\n' "$which" "$n" "$(echo $ratios)" \
      "$(echo "$ratios" | median)" "$agree"
  done
done
