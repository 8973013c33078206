qx_fuzz_target(html_png
  SOURCE ${PROJECT_SOURCE_DIR}/fuzz/html_png_fuzz.cpp
  DEPS qx_html
  CORPUS ${PROJECT_SOURCE_DIR}/tests/fixtures/fuzz/html_png)
