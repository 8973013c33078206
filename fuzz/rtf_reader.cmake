qx_fuzz_target(rtf_reader
  SOURCE ${PROJECT_SOURCE_DIR}/fuzz/rtf_reader_fuzz.cpp
  DEPS qx_core
  CORPUS ${PROJECT_SOURCE_DIR}/tests/fixtures/fuzz/rtf_reader)
