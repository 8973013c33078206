// Arbitrary bytes as a server's NTLM challenge: read both as the Base64 text
// of the authenticate header and as the decoded message itself; every name
// the reader gives back must be a piece of the message, and the answer built
// from it must have its fixed layout.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/base64.h"
#include "net/ntlm.h"

using namespace qx;

namespace {

void Check(const std::string& text) {
  const std::string msg = DecodeBase64Text(text);
  const TNTLM_Msg2_Info info = NtlmReadChallenge(text);
  if (info.Valid == text.empty()) std::abort();
  for (const std::u16string* name : {&info.TargetName, &info.DomainName, &info.ServerName}) {
    if (name->size() > msg.size()) std::abort();
    std::string narrow;
    for (char16_t c : *name) {
      if (c > 0xFF) std::abort();
      narrow += static_cast<char>(c);
    }
    if (msg.find(narrow) == std::string::npos) std::abort();
  }
  const std::string answer = DecodeBase64Text(NtlmAuthenticateMessage("dom", "host", "user", "password", info));
  if (answer.size() < 64 || answer.compare(0, 8, std::string("NTLMSSP\0", 8)) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  Check(input);
  Check(EncodeBase64Text(input));
  return 0;
}
