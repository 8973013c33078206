qx_fuzz_target(png
  SOURCE ${PROJECT_SOURCE_DIR}/fuzz/png_fuzz.cpp
  DEPS qx_imaging
  CORPUS ${PROJECT_SOURCE_DIR}/tests/fixtures/fuzz/png)
