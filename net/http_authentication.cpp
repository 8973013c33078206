// Authentication: Basic and NTLM, for the server and for the proxy.
#include "net/http_client.h"

#include "net/base64.h"
#include "platform/core/text.h"

namespace qx {

namespace {

// The option's value is a bit position: value 1 gives mask 2.
constexpr unsigned OptionBit(THttpClientOption o) { return 1u << o; }

// The last authenticate value that offers the scheme, or nullptr.
const std::string* LastOffer(const std::vector<std::string>& list, std::string_view scheme) {
  // Searched from the end, so the last matching line wins. The pointer refers into the list and
  // dies when RepeatRequest clears it through ResetResponse.
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (StartsText(scheme, *it)) return &*it;
  return nullptr;
}

std::string HostNameOrEmpty() {
  try {
    return LocalHostName();
  } catch (...) {
    return {};
  }
}

}  // namespace

// Mode 0 gives one uuencoded line, every other mode Base64. The Authorization lines use mode 1.
std::string THttpClient::EncodeLine(int mode, const std::string& text) {
  if (mode != 0) return EncodeBase64Text(text);
  // A uuencoded line: its length, then four characters per three bytes.
  auto uu = [](unsigned v) { return static_cast<char>(((v - 1) & 63) + 33); };
  // The length takes the same mapping as the data: 1 to 63 become the value plus 32, and 0 wraps
  // round to 96, the backquote, so no space appears. Three bytes start the line with '#'.
  std::string out(1, uu(static_cast<unsigned>(text.size())));
  for (std::size_t i = 0; i < text.size(); i += 3) {
    // Bytes missing from the last group count as zero, so each group yields four characters; the
    // length in front tells the reader how many count. "Cat" becomes "#0V%T".
    unsigned b[3] = {0, 0, 0};
    for (std::size_t k = 0; k < 3 && i + k < text.size(); ++k) b[k] = static_cast<unsigned char>(text[i + k]);
    out += uu(b[0] >> 2);
    out += uu(((b[0] & 3) << 4) | (b[1] >> 4));
    out += uu(((b[1] & 15) << 2) | (b[2] >> 6));
    out += uu(b[2] & 63);
  }
  return out;
}

// True while the first NTLM message is the one to send. SendRequest then announces a body of
// length 0 and HandleSocketConnected holds the upload back, so the body waits for the step that
// carries the credentials.
bool THttpClient::NtlmNegotiating() const {
  return NtlmToServer_ ? AuthNTLMState_ == 1 : ProxyAuthNTLMState_ == 1;
}

// Picks the line from the exchange under way: NtlmToServer_ and BasicToServer_ tell server from
// proxy, the state tells the step. NTLM comes before Basic. Settled states (NTLM 4, Basic 2) give
// no line, and the empty result makes SendRequest leave the header out.
std::string THttpClient::AuthorizationLine() {
  if (NtlmToServer_ && AuthNTLMState_ == 1) return "Authorization: NTLM " + NtlmNegotiateMessage("", "");
  if (NtlmToServer_ && AuthNTLMState_ == 3)
    return "Authorization: NTLM " +
           NtlmAuthenticateMessage("", HostNameOrEmpty(), ServerUser(), ServerPassword(), ServerChallenge_);
  if (!NtlmToServer_ && ProxyAuthNTLMState_ == 1) return "Proxy-Authorization: NTLM " + NtlmNegotiateMessage("", "");
  if (!NtlmToServer_ && ProxyAuthNTLMState_ == 3)
    return "Proxy-Authorization: NTLM " +
           NtlmAuthenticateMessage("", HostNameOrEmpty(), ProxyUsername, ProxyPassword, ProxyChallenge_);
  if (BasicToServer_ && AuthBasicState_ == 1)
    return "Authorization: Basic " + EncodeLine(1, ServerUser() + ":" + ServerPassword());
  if (!BasicToServer_ && ProxyAuthBasicState_ == 1)
    return "Proxy-Authorization: Basic " + EncodeLine(1, ProxyUsername + ":" + ProxyPassword);
  return {};
}

void THttpClient::RepeatRequest() {
  // The answer that challenged is no part of the document; the body goes
  // again from where its upload began.
  TruncateReceiveStream();
  RewindSendStream();
  RcvBufUsed_ = 0;
  // ResetResponse clears the name, but the repeated request is for the same document.
  std::string doc = DocumentName_;
  ResetResponse();
  DocumentName_ = doc;
  // Both checks stop at kMaxAuthSteps, so a server that keeps challenging cannot hold the request
  // in a circle.
  ++authSteps_;
  // The state is hsIdle between two steps; this flag tells SyncRequest and CheckWatch that the
  // request still lives until WM_HTTP_LOGIN arrives.
  authRestartPending_ = true;
  dispatcher_->PostMessage(WindowHandle_, WM_HTTP_LOGIN, serial_, 0);
}

// Brings the states up to date with the answer, then decides on a step. State 3 (credentials sent)
// becomes 4 on an answer other than 401, and 4 falls back to 0 on a new 401; 3 with a 401 stays,
// so that DoNtlmAuth can end the request. True means the step has seen to the next move itself,
// and SetState must not post the end again.
bool THttpClient::CheckNtlmAuth() {
  if (Options & OptionBit(httpoNoNTLMAuth)) return false;
  if (AuthNTLMState_ == 3 && StatusCode_ != 401)
    AuthNTLMState_ = 4;
  else if (AuthNTLMState_ == 4 && StatusCode_ == 401)
    AuthNTLMState_ = 0;
  // The same for the proxy, except that a fresh 407 also restarts the server's exchange.
  if (ProxyAuthNTLMState_ == 3 && StatusCode_ != 407)
    ProxyAuthNTLMState_ = 4;
  else if (ProxyAuthNTLMState_ == 4 && StatusCode_ == 407)
    ProxyAuthNTLMState_ = AuthNTLMState_ = 0;
  if (authSteps_ >= kMaxAuthSteps) return false;
  if (StatusCode_ == 401 && !AuthHeaderList_.empty() && !ServerUser().empty() && !ServerPassword().empty() &&
      LastOffer(AuthHeaderList_, "NTLM")) {
    DoNtlmAuth();
    return true;
  }
  if (StatusCode_ == 407 && !AuthHeaderList_.empty() && !ProxyUsername.empty() && !ProxyPassword.empty() &&
      LastOffer(AuthHeaderList_, "NTLM")) {
    DoProxyNtlmAuth();
    return true;
  }
  return false;
}

// Reached only when CheckNtlmAuth returned false, so NTLM wins when both are offered and usable.
// State 1 means credentials sent, 2 accepted.
bool THttpClient::CheckBasicAuth() {
  if (Options & OptionBit(httpoNoBasicAuth)) return false;
  if (AuthBasicState_ == 1 && StatusCode_ != 401)
    AuthBasicState_ = 2;
  else if (AuthBasicState_ == 2 && StatusCode_ == 401)
    AuthBasicState_ = 0;
  if (ProxyAuthBasicState_ == 1 && StatusCode_ != 407)
    ProxyAuthBasicState_ = 2;
  else if (ProxyAuthBasicState_ == 2 && StatusCode_ == 407)
    ProxyAuthBasicState_ = AuthBasicState_ = 0;
  if (authSteps_ >= kMaxAuthSteps) return false;
  if (StatusCode_ == 401 && !AuthHeaderList_.empty() && !ServerUser().empty() && !ServerPassword().empty() &&
      LastOffer(AuthHeaderList_, "Basic")) {
    DoBasicAuth();
    return true;
  }
  if (StatusCode_ == 407 && !AuthHeaderList_.empty() && !ProxyUsername.empty() && !ProxyPassword.empty() &&
      LastOffer(AuthHeaderList_, "Basic")) {
    DoProxyBasicAuth();
    return true;
  }
  return false;
}

namespace {

// The challenge text behind "NTLM " (at most 1000 characters).
std::string ChallengeText(const std::string& offer) {
  // Five characters are "NTLM" and the space; the bare offer "NTLM" that opens an exchange gives
  // an empty text.
  return offer.size() > 5 ? Trim(offer.substr(5, 1000)) : std::string();
}

}  // namespace

// One step per 401: state 0 sends the opening message, 1 answers the server's challenge, 3 means
// that answer was refused.
void THttpClient::DoNtlmAuth() {
  switch (AuthNTLMState_) {
    case 0:
      NtlmToServer_ = true;
      AuthNTLMState_ = 1;
      // The exchange needs the connection kept; it stays so.
      if (RequestVer_ == "1.0") Connection = "Keep-alive";
      RepeatRequest();
      break;
    case 1:
      if (const std::string* offer = LastOffer(AuthHeaderList_, "NTLM")) {
        // Read before RepeatRequest, which clears the header list the offer lies in.
        ServerChallenge_ = NtlmReadChallenge(ChallengeText(*offer));
        AuthNTLMState_ = 3;
        RepeatRequest();
      }
      break;
    case 3:  // the credentials were refused
      AuthHeaderList_.clear();
      AuthNTLMState_ = 0;
      // CheckNtlmAuth reports this step as handled, so the end has to be posted here; the 401
      // stands as the result.
      PostRequestDone();
      break;
    // SetState catches this, and the request ends with the answer it has.
    default: throw EHttpException("Unexpected AuthNTLMState", 6);
  }
}

// Mirrors DoNtlmAuth for a 407. Clearing NtlmToServer_ turns AuthorizationLine to the proxy's
// credentials and header name.
void THttpClient::DoProxyNtlmAuth() {
  switch (ProxyAuthNTLMState_) {
    case 0:
      NtlmToServer_ = false;
      ProxyAuthNTLMState_ = 1;
      if (RequestVer_ == "1.0") ProxyConnection = "Keep-alive";
      RepeatRequest();
      break;
    case 1:
      if (const std::string* offer = LastOffer(AuthHeaderList_, "NTLM")) {
        ProxyChallenge_ = NtlmReadChallenge(ChallengeText(*offer));
        ProxyAuthNTLMState_ = 3;
        RepeatRequest();
      }
      break;
    case 3:
      AuthHeaderList_.clear();
      ProxyAuthNTLMState_ = 0;
      PostRequestDone();
      break;
    default: throw EHttpException("Unexpected ProxyAuthNTLMState", 6);
  }
}

// Basic takes a single round: state 0 repeats the request with credentials, and a further 401 in
// state 1 ends it.
void THttpClient::DoBasicAuth() {
  switch (AuthBasicState_) {
    case 0:
      BasicToServer_ = true;
      AuthBasicState_ = 1;
      RepeatRequest();
      break;
    case 1:
      AuthHeaderList_.clear();
      AuthBasicState_ = 0;
      PostRequestDone();
      break;
    default: throw EHttpException("Unexpected AuthBasicState", 6);
  }
}

// The proxy's counterpart of DoBasicAuth, driven by 407.
void THttpClient::DoProxyBasicAuth() {
  switch (ProxyAuthBasicState_) {
    case 0:
      BasicToServer_ = false;
      ProxyAuthBasicState_ = 1;
      RepeatRequest();
      break;
    case 1:
      AuthHeaderList_.clear();
      ProxyAuthBasicState_ = 0;
      PostRequestDone();
      break;
    default: throw EHttpException("Unexpected ProxyAuthBasicState", 6);
  }
}

}  // namespace qx
