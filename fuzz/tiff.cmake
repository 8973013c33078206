qx_fuzz_target(tiff
  SOURCE ${PROJECT_SOURCE_DIR}/fuzz/tiff_fuzz.cpp
  DEPS qx_imaging
  CORPUS ${PROJECT_SOURCE_DIR}/tests/fixtures/fuzz/tiff)
