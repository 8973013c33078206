qx_fuzz_target(html_tokenizer
  SOURCE ${PROJECT_SOURCE_DIR}/fuzz/html_tokenizer_fuzz.cpp
  DEPS qx_html
  CORPUS ${PROJECT_SOURCE_DIR}/tests/fixtures/fuzz/html_tokenizer)
