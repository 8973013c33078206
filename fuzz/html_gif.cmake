qx_fuzz_target(html_gif
  SOURCE ${PROJECT_SOURCE_DIR}/fuzz/html_gif_fuzz.cpp
  DEPS qx_html
  CORPUS ${PROJECT_SOURCE_DIR}/tests/fixtures/fuzz/html_gif)
