/*
 * Serves canned HTTP responses over loopback so that loader tests can make real requests without a
 * network. The constructor binds and listens before it starts the thread, so a client may connect
 * as soon as construction returns. That thread accepts one connection at a time, reads the request
 * head, records its first line and replies from the route table. The table is not changed after
 * construction, so just the recorded lines are shared under a mutex. Destruction raises a flag,
 * wakes the thread and joins it before closing the listener.
 */
#include "http_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace parvane::testing_http {
namespace {

sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

std::uint16_t boundPort(int socket) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("getsockname failed");
  }
  return ntohs(address.sin_port);
}

// Port 0 lets the system choose a free port, which boundPort then reads back. The caller owns the
// returned descriptor and must close it.
int boundSocket() {
  int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0) throw std::runtime_error("socket failed");
  sockaddr_in address = loopback(0);
  if (bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(socket);
    throw std::runtime_error("bind failed");
  }
  return socket;
}

const char* reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

void sendAll(int connection, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // send may accept fewer bytes than offered, hence the loop. MSG_NOSIGNAL turns a write to a
    // departed client into an error return, where SIGPIPE would end the test process.
    ssize_t count = ::send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (count <= 0) return;
    sent += static_cast<std::size_t>(count);
  }
}

}  // namespace

HttpTestServer::HttpTestServer(std::map<std::string, Response> routes)
    : routes_(std::move(routes)) {
  listener_ = boundSocket();
  // The destructor does not run when a constructor throws, so the listener is closed by hand here.
  if (listen(listener_, 16) != 0) {
    ::close(listener_);
    throw std::runtime_error("listen failed");
  }
  port_ = boundPort(listener_);
  // Started last, because serve() uses listener_ as soon as it runs.
  thread_ = std::thread([this] { serve(); });
}

HttpTestServer::~HttpTestServer() {
  stopping_ = true;
  // Wakes the accept() of the serving thread, which then sees the flag.
  ::shutdown(listener_, SHUT_RDWR);
  // The join comes before the close so that the thread cannot call accept on a descriptor number
  // that has already been released.
  thread_.join();
  ::close(listener_);
}

std::string HttpTestServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> HttpTestServer::requestLines() const {
  // The copy is made under the lock because the serving thread may be appending at the same time.
  std::lock_guard<std::mutex> hold(requestsMutex_);
  return requestLines_;
}

void HttpTestServer::serve() {
  while (!stopping_) {
    int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    answer(connection);
    ::close(connection);
  }
}

void HttpTestServer::answer(int connection) {
  std::string request;
  char chunk[4096];
  // The blank line ending the head may be split between two reads, so the whole text gathered so
  // far is searched, not just the new chunk.
  while (request.find("\r\n\r\n") == std::string::npos) {
    ssize_t count = ::recv(connection, chunk, sizeof chunk, 0);
    if (count <= 0) return;
    request.append(chunk, static_cast<std::size_t>(count));
  }
  std::string requestLine = request.substr(0, request.find("\r\n"));
  {
    std::lock_guard<std::mutex> hold(requestsMutex_);
    // Recorded before the reply is sent, so a client that has its response will find its request
    // in requestLines().
    requestLines_.push_back(requestLine);
  }
  // For "GET /a.css HTTP/1.1" the first space is at 3, so the path starts at 4. The next space is
  // at 10, which gives the six characters "/a.css".
  std::size_t pathStart = requestLine.find(' ') + 1;
  std::string path = requestLine.substr(pathStart, requestLine.find(' ', pathStart) - pathStart);

  auto route = routes_.find(path);
  Response response = route != routes_.end() ? route->second : Response{404, "", {}};
  std::string reply =
      "HTTP/1.1 " + std::to_string(response.status) + " " + reasonPhrase(response.status) + "\r\n";
  for (const auto& [name, value] : response.headers) reply += name + ": " + value + "\r\n";
  reply += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
  reply += "Connection: close\r\n\r\n";
  reply += response.body;
  sendAll(connection, reply);
}

std::uint16_t closedPort() {
  int socket = boundSocket();
  std::uint16_t port = boundPort(socket);
  ::close(socket);
  return port;
}

}  // namespace parvane::testing_http
