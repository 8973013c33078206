# The period solver against a hand-written Gauss-Seidel loop on plain arrays.
qx_bench(solver SOURCES ${CMAKE_CURRENT_LIST_DIR}/solver_bench.cpp DEPS qx_engine)
