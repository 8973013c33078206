// A small web site on 127.0.0.1 for the tests of pages over HTTP: it answers
// each GET by its path (a document, a move to another address, or 404),
// keeps a log of the paths asked for in order, and can hold the answer of a
// path until the test lets it go. Each connection is served on a thread of
// its own, so a held answer holds no other. Only loopback addresses are used.
// It needs nothing of the program's libraries (the desktop test uses it too).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qx::test {

class LoopbackSite {
 public:
  LoopbackSite() {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    ::listen(listen_, 16);
    socklen_t len = sizeof sa;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&sa), &len);
    port_ = ntohs(sa.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  ~LoopbackSite() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    for (std::thread& t : served_)
      if (t.joinable()) t.join();
    ::close(listen_);
  }
  LoopbackSite(const LoopbackSite&) = delete;
  LoopbackSite& operator=(const LoopbackSite&) = delete;

  std::string PortText() const { return std::to_string(port_); }
  // "127.0.0.1:port" + Path: what a user types for the page.
  std::string Address(const std::string& path) const { return "127.0.0.1:" + PortText() + path; }
  // "http://127.0.0.1:port" + Path.
  std::string Url(const std::string& path) const { return "http://" + Address(path); }

  // The document at Path (HTTP 200 with its length).
  void Put(const std::string& path, const std::string& body, const std::string& type = "text/html") {
    Set(path, "HTTP/1.0 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) +
                  "\r\n\r\n" + body);
  }
  // Path moved to Location (HTTP 302).
  void Move(const std::string& path, const std::string& location) {
    Set(path, "HTTP/1.0 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\n\r\n");
  }
  // The answer of Path waits until Released answers true (asked again and
  // again from the serving thread; a minute at most).
  void Hold(const std::string& path, std::function<bool()> released) {
    std::lock_guard<std::mutex> g(lock_);
    holds_[path] = std::move(released);
  }

  // The paths asked for, in the order the requests came.
  std::vector<std::string> Log() {
    std::lock_guard<std::mutex> g(lock_);
    return log_;
  }
  int Asked(const std::string& path) {
    std::lock_guard<std::mutex> g(lock_);
    return static_cast<int>(std::count(log_.begin(), log_.end(), path));
  }
  // The log as one line, for messages.
  std::string LogText() {
    std::string text;
    for (const std::string& p : Log()) text += " " + p;
    return text;
  }

 private:
  void Set(const std::string& path, std::string answer) {
    std::lock_guard<std::mutex> g(lock_);
    answers_[path] = std::move(answer);
  }
  void Run() {
    while (!stop_) {
      pollfd p{listen_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      served_.emplace_back([this, fd] { Serve(fd); });
    }
  }
  void Serve(int fd) {
    // The request's head, read with a bounded wait.
    std::string request;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (request.find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < end) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      char buffer[4096];
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      request.append(buffer, static_cast<std::size_t>(n));
    }
    // "GET /path HTTP/1.0"
    const std::size_t from = request.find(' ');
    const std::size_t to = from == std::string::npos ? from : request.find(' ', from + 1);
    const std::string path = to == std::string::npos ? std::string() : request.substr(from + 1, to - from - 1);
    std::string answer = "HTTP/1.0 404 Not Found\r\nContent-Length: 9\r\n\r\nNot found";
    std::function<bool()> held;
    {
      std::lock_guard<std::mutex> g(lock_);
      log_.push_back(path);
      if (auto a = answers_.find(path); a != answers_.end()) answer = a->second;
      if (auto h = holds_.find(path); h != holds_.end()) held = h->second;
    }
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (held && !stop_ && !held() && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    for (std::size_t at = 0; at < answer.size();) {
      const ssize_t w = ::send(fd, answer.data() + at, answer.size() - at, MSG_NOSIGNAL);
      if (w <= 0) break;
      at += static_cast<std::size_t>(w);
    }
    ::close(fd);
  }

  int listen_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::vector<std::thread> served_;
  std::atomic<bool> stop_{false};
  std::mutex lock_;
  std::map<std::string, std::string> answers_;
  std::map<std::string, std::function<bool()>> holds_;
  std::vector<std::string> log_;
};

}  // namespace qx::test
