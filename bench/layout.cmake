# Parsing and laying out a generated 1 MB page (paragraphs, lists, a large
# table) with the real fonts, at two widths.
if(QX_GUI)
  qx_bench(layout SOURCES ${CMAKE_CURRENT_LIST_DIR}/layout_bench.cpp DEPS qx_html_qt)
endif()
