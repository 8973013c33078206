# Every page of a corpus laid out and written out in full (boxes, lines,
# cells, links under the mouse, paint calls), for layout_diff.sh to compare
# an earlier revision with the tree (window-free, fixed font metrics).
qx_bench(layout_diff SOURCES ${CMAKE_CURRENT_LIST_DIR}/layout_diff_bench.cpp DEPS qx_html)
