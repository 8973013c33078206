qx_fuzz_target(update_listing
  SOURCE ${PROJECT_SOURCE_DIR}/fuzz/update_listing_fuzz.cpp
  DEPS qx_documents_core
  CORPUS ${PROJECT_SOURCE_DIR}/tests/fixtures/fuzz/update_listing)
