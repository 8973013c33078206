qx_fuzz_target(http_response
  SOURCE ${PROJECT_SOURCE_DIR}/fuzz/http_response_fuzz.cpp
  DEPS qx_net
  CORPUS ${PROJECT_SOURCE_DIR}/tests/fixtures/fuzz/http_response)
