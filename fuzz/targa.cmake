qx_fuzz_target(targa
  SOURCE ${PROJECT_SOURCE_DIR}/fuzz/targa_fuzz.cpp
  DEPS qx_imaging
  CORPUS ${PROJECT_SOURCE_DIR}/tests/fixtures/fuzz/targa)
