# Repainting a 1280 x 1024 grid view in the middle of 100,000 rows of mixed
# cells.
if(QX_GUI)
  qx_bench(gridpaint SOURCES ${CMAKE_CURRENT_LIST_DIR}/gridpaint_bench.cpp DEPS qx_grid)
endif()
