# Colouring the visible lines of a 1 MB text with the colour-rule memo's rules.
qx_bench(colour_rules SOURCES ${CMAKE_CURRENT_LIST_DIR}/colour_rules_bench.cpp DEPS qx_controls_core)
