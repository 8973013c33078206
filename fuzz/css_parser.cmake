qx_fuzz_target(css_parser
  SOURCE ${PROJECT_SOURCE_DIR}/fuzz/css_parser_fuzz.cpp
  DEPS qx_html
  CORPUS ${PROJECT_SOURCE_DIR}/tests/fixtures/fuzz/css_parser)
