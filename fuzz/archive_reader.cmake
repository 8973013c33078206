qx_fuzz_target(archive_reader
  SOURCE ${PROJECT_SOURCE_DIR}/fuzz/archive_reader_fuzz.cpp
  DEPS qx_documents_core
  CORPUS ${PROJECT_SOURCE_DIR}/tests/fixtures/fuzz/archive_reader)
