qx_fuzz_target(component_stream
  SOURCE ${PROJECT_SOURCE_DIR}/fuzz/component_stream_fuzz.cpp
  DEPS qx_skin_core
  CORPUS ${PROJECT_SOURCE_DIR}/tests/fixtures/fuzz/component_stream)
