qx_fuzz_target(colour_rules
  SOURCE ${PROJECT_SOURCE_DIR}/fuzz/colour_rules_fuzz.cpp
  DEPS qx_controls_core
  CORPUS ${PROJECT_SOURCE_DIR}/tests/fixtures/fuzz/colour_rules)
