# Parse and layout of an 8 MB ordinary page and a page of 100,000 links with
# the fixed font metrics, one page per run, with the layout's fingerprint
# (window-free: compare_revisions.sh builds it beside an older revision).
qx_bench(page_speed SOURCES ${CMAKE_CURRENT_LIST_DIR}/page_speed_bench.cpp DEPS qx_html)
