qx_fuzz_target(ico
  SOURCE ${PROJECT_SOURCE_DIR}/fuzz/ico_fuzz.cpp
  DEPS qx_imaging
  CORPUS ${PROJECT_SOURCE_DIR}/tests/fixtures/fuzz/ico)
