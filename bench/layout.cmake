# Parsing and laying out a generated 1 MB page (paragraphs, lists, a large
# table) with the real fonts, at two widths; and the big, deep and long-run
# pages (8 MB, 1,000,000 nested tags, 1,000,000 rules, 10,000 font runs in
# one word, blocks nested 4,000 deep in tables), laid out and painted once;
# pages of one kind of element up to 64 MB and 10,000,000 line breaks, cut at
# the page's budget; a page of 40 pictures at the largest picture size; pages
# of constructs that only the memory ceiling holds (animations placed many
# times, nested frame sets, row spans, attributes, anchor names, form
# controls, a picture at many sizes).
if(QX_GUI)
  qx_bench(layout SOURCES ${CMAKE_CURRENT_LIST_DIR}/layout_bench.cpp DEPS qx_html_qt)
endif()
