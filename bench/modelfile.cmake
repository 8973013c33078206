# Reading and writing a large generated model file.
qx_bench(modelfile SOURCES ${CMAKE_CURRENT_LIST_DIR}/modelfile_bench.cpp DEPS qx_engine)
