qx_fuzz_target(html_parser
  SOURCE ${PROJECT_SOURCE_DIR}/fuzz/html_parser_fuzz.cpp
  DEPS qx_html
  CORPUS ${PROJECT_SOURCE_DIR}/tests/fixtures/fuzz/html_parser)
