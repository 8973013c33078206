qx_fuzz_target(title_document
  SOURCE ${PROJECT_SOURCE_DIR}/fuzz/title_document_fuzz.cpp
  DEPS qx_documents_core
  CORPUS ${PROJECT_SOURCE_DIR}/tests/fixtures/fuzz/title_document)
