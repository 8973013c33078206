qx_fuzz_target(board_reply
  SOURCE ${PROJECT_SOURCE_DIR}/fuzz/board_reply_fuzz.cpp
  DEPS qx_documents_core
  CORPUS ${PROJECT_SOURCE_DIR}/tests/fixtures/fuzz/board_reply)
