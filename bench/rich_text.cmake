# Long rich texts opened in the report writer's window (RTF of many
# paragraphs, plain text of many lines) and the RTF reader alone: the time
# and the peak memory of one case per run.
if(QX_GUI)
  qx_bench(rich_text SOURCES ${CMAKE_CURRENT_LIST_DIR}/rich_text_bench.cpp DEPS qx_documents)
endif()
