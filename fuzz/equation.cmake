qx_fuzz_target(equation
  SOURCE ${PROJECT_SOURCE_DIR}/fuzz/equation_fuzz.cpp
  DEPS qx_engine
  CORPUS ${PROJECT_SOURCE_DIR}/tests/fixtures/fuzz/equation)
