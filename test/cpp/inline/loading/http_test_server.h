#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace parvane::testing_http {

struct Response {
  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

// A small HTTP/1.1 server on 127.0.0.1 and an ephemeral port for the loader tests. It answers
// each request from a fixed table of paths (404 with an empty body for others) and closes the
// connection after every response. It runs on a thread of its own until destroyed.
class HttpTestServer {
 public:
  explicit HttpTestServer(std::map<std::string, Response> routes);
  ~HttpTestServer();
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  std::uint16_t port() const { return port_; }
  // "http://127.0.0.1:<port>" followed by `path`.
  std::string url(const std::string& path) const;

  // The request lines received so far, such as "GET /a.css HTTP/1.1".
  std::vector<std::string> requestLines() const;

 private:
  void serve();
  void answer(int connection);

  std::map<std::string, Response> routes_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex requestsMutex_;
  std::vector<std::string> requestLines_;
  std::thread thread_;
};

// A port on 127.0.0.1 on which nothing listens: bound once to learn a free port, then closed.
std::uint16_t closedPort();

}  // namespace parvane::testing_http
