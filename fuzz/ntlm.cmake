qx_fuzz_target(ntlm
  SOURCE ${PROJECT_SOURCE_DIR}/fuzz/ntlm_fuzz.cpp
  DEPS qx_net
  CORPUS ${PROJECT_SOURCE_DIR}/tests/fixtures/fuzz/ntlm)
