#!/usr/bin/env bash
# Compares the layout of an earlier revision (BASE, 8ebd64f by default) with
# the tree's, page by page: a change made for speed must leave every page
# laid out exactly as before.
#  - the corpus (in WORK/layout-corpus/): every page the layout tests hold
#    (the HTML string literals of tests/html/, the .htm files under
#    tests/fixtures/), the fuzz corpora of the page engine (parser, cell,
#    tokenizer, title documents; the style sheet corpus wrapped in a page),
#    and the pages bench_layout_diff makes itself (nested tables with spans,
#    mixed fonts and classes, styles differing in one property, links in
#    styled blocks);
#  - both builds (the earlier one from `git archive`, nothing fetched from
#    outside) get the tree's bench/layout_diff_bench.cpp, lay every page out
#    at 800, 300 and 1200 pixels and after a narrowing, and write every box,
#    line, cell, link under the mouse and paint call;
#  - the two dumps are compared file by file; the verdict is the last line,
#    and the first differences of each differing page are shown.
# Settings by environment: BASE, JOBS (3), WORK (build-compare/).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BASE=${BASE:-8ebd64f}
JOBS=${JOBS:-3}
WORK=${WORK:-$ROOT/build-compare}
OLD=$WORK/src-$BASE
CORPUS=$WORK/layout-corpus

if [ ! -f "$OLD/CMakeLists.txt" ]; then
  mkdir -p "$OLD"
  git archive "$BASE" | tar -x -C "$OLD"
fi
cp bench/layout_diff_bench.cpp bench/layout_diff.cmake "$OLD/bench/"

rm -rf "$CORPUS"
mkdir -p "$CORPUS"
# The HTML literals of the layout tests: adjacent literals joined, raw
# strings as they stand, the common escapes read.
python3 - "$CORPUS" tests/html <<'PY'
import os, re, sys
out, top = sys.argv[1], sys.argv[2]
token = re.compile(r'R"([^(\s]*)\((.*?)\)\1"|"((?:[^"\\\n]|\\.)*)"|(//[^\n]*)|(/\*.*?\*/)|(\s+)|(.)', re.S)
def unescape(s):
    return re.sub(r'\\(x[0-9a-fA-F]{1,2}|[0-7]{1,3}|.)', lambda m: {
        'n': '\n', 't': '\t', 'r': '\r', '0': '\0'}.get(m.group(1), None) or (
        chr(int(m.group(1)[1:], 16)) if m.group(1)[0] == 'x' else
        chr(int(m.group(1), 8)) if m.group(1)[0].isdigit() else m.group(1)), s)
n = 0
for folder, _, files in sorted(os.walk(top)):
    for f in sorted(files):
        if not f.endswith(('.cpp', '.h')):
            continue
        text = open(os.path.join(folder, f), encoding='latin-1').read()
        pieces, current = [], None
        for m in token.finditer(text):
            if m.group(2) is not None or m.group(3) is not None:
                lit = m.group(2) if m.group(2) is not None else unescape(m.group(3))
                current = (current or '') + lit
            elif m.group(6) is not None or m.group(4) is not None or m.group(5) is not None:
                continue
            else:
                if current is not None:
                    pieces.append(current)
                current = None
        if current is not None:
            pieces.append(current)
        seen = set()
        for p in pieces:
            if '<' not in p or not re.search(r'<[a-zA-Z!/]', p) or p in seen:
                continue
            seen.add(p)
            n += 1
            with open(os.path.join(out, 'test-%s-%03d.htm' % (f.rsplit('.', 1)[0], n)), 'w', encoding='latin-1') as o:
                o.write(p)
print('%d test pages' % n)
PY
find tests/fixtures -path tests/fixtures/fuzz -prune -o -name '*.htm*' -print | sort | while read -r f; do
  cp "$f" "$CORPUS/fixture-$(echo "$f" | tr / _)"
done
for d in html_parser cell_html html_tokenizer title_document; do
  for f in tests/fixtures/fuzz/$d/*; do cp "$f" "$CORPUS/fuzz-$d-$(basename "$f")"; done
done
for f in tests/fixtures/fuzz/css_parser/*; do
  { printf '<html><head><style>'; cat "$f"; printf '</style></head><body><h1 class=a id=b>Head</h1><p class=x>Some <a href=y.htm>text</a> <span class=a>in</span> a <b>page</b>.<div><p>More<ul><li>one<li class=x>two</ul></div><table><tr><td class=a>cell<td id=b>cell</table></body></html>'; } \
    >"$CORPUS/fuzz-css_parser-$(basename "$f").htm"
done
echo "corpus: $(ls "$CORPUS" | wc -l) files and the generated pages"

build() {  # build <source folder>
  cmake -S "$1" -B "$1/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQX_TESTS=OFF -DQX_BENCH=ON >/dev/null
  nice cmake --build "$1/build-bench" -j "$JOBS" --target bench_layout_diff >/dev/null
}
echo "building $BASE in $OLD and the current tree ..."
build "$OLD"
build "$ROOT"

for which in old new; do
  bin=$OLD/build-bench/bench/bench_layout_diff
  [ "$which" = new ] && bin=$ROOT/build-bench/bench/bench_layout_diff
  rm -rf "$WORK/layout-$which"
  mkdir -p "$WORK/layout-$which"
  "$bin" "$WORK/layout-$which" "$CORPUS"/* >"$WORK/layout-$which.log"
done
pages=$(ls "$WORK/layout-old" | wc -l)
bytes=$(cat "$WORK"/layout-old/* | wc -c)
differ=0
for f in "$WORK"/layout-old/*; do
  g=$WORK/layout-new/$(basename "$f")
  if ! cmp -s "$f" "$g"; then
    differ=$((differ + 1))
    if ((differ <= 5)); then
      echo "--- $(basename "$f")"
      diff "$f" "$g" | head -20 || true
    fi
  fi
done
[ "$(ls "$WORK/layout-new" | wc -l)" = "$pages" ] || { echo "the builds wrote different pages"; differ=$((differ + 1)); }
if ((differ == 0)); then
  echo "layout: $pages pages ($bytes bytes of layout at four widths) laid out identically by $BASE and the tree"
else
  echo "layout: $differ of $pages pages LAID OUT DIFFERENTLY by $BASE and the tree"
  exit 1
fi
