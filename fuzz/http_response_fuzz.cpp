// Arbitrary bytes as the answer of an HTTP server: a listening socket on
// 127.0.0.1 in this process answers the client's request with the input and
// closes, and the client reads it through its whole receive path (status
// line, headers, interim answers, bodies of known length, until close or
// chunked, answers without a header). The first byte picks the request
// version and method. Relocations are not followed, so no other address is
// ever contacted; the input also goes through the URL splitter.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "net/async_socket.h"
#include "net/dispatcher.h"
#include "net/http_client.h"
#include "net/url.h"
#include "platform/core/streams.h"

using namespace qx;

namespace {

struct Server {
  TPollDispatcher d;
  TAsyncSocket listener{&d};
  std::unique_ptr<TAsyncSocket> conn;
  std::string answer;
  std::string request;
  bool answered = false;

  Server() {
    // Every name is unknown: nothing is looked up outside this process.
    TNameResolver none;
    none.byName = [](const std::string&, std::vector<std::uint32_t>&, std::string&) { return 11001; };
    none.byAddr = [](std::uint32_t, std::string&) { return 11001; };
    SetNameResolver(none);
    listener.SetAddr("127.0.0.1");
    listener.SetPort("0");
    listener.OnSessionAvailable = [this](TCustomAsyncSocket* s, std::uint16_t) {
      int fd = s->Accept();
      if (fd < 0) return;
      conn = std::make_unique<TAsyncSocket>(&d);
      conn->LingerOnOff = wsLingerNoSet;  // an orderly close: every byte reaches the client
      conn->OnDataAvailable = [this](TCustomAsyncSocket* c, std::uint16_t) {
        request += c->ReceiveString();
        if (!answered && request.find("\r\n\r\n") != std::string::npos) {
          answered = true;
          if (answer.empty())
            c->Shutdown(1);
          else
            c->Send(answer.data(), static_cast<int>(answer.size()));
        }
      };
      // The answer is out: the client sees the end of it.
      conn->OnDataSent = [this](TCustomAsyncSocket* c, std::uint16_t) {
        if (answered) c->Shutdown(1);
      };
      conn->Dup(fd);
    };
    listener.Listen();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Server* server = new Server;
  const std::string input(reinterpret_cast<const char*>(data), size);

  std::string path = "/a/b.htm", proto, user, pass, host, port;
  SplitUrl(input, path, proto, user, pass, host, port);

  if (size == 0) return 0;
  const unsigned char mode = data[0];
  server->answer = input.substr(1);
  server->request.clear();
  server->answered = false;
  server->conn.reset();

  THttpClient http(&server->d);
  TMemoryStream body;
  TMemoryStream form("a=1&b=2");
  http.ReceiveStream = &body;
  http.SendStream = &form;
  http.FollowRelocation = false;
  http.SetRequestVer(mode & 1 ? "1.1" : "1.0");
  http.URL = "http://127.0.0.1:" + server->listener.GetBoundPort() + "/dir/doc.exe";
  THttpRequest rq = (mode & 6) == 2 ? httpPOST : (mode & 6) == 4 ? httpHEAD : httpGET;
  http.StartRequest(rq);
  const std::int64_t end = MonotonicMs() + 2000;
  while (http.State() != hsIdle && MonotonicMs() < end) server->d.ProcessMessages(5);
  if (http.State() != hsIdle) http.Abort();
  http.CtrlSocket().Abort();
  server->conn.reset();
  for (int i = 0; i < 3; ++i) server->d.ProcessMessages(0);
  return 0;
}
