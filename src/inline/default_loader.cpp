#include "inline/default_loader.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <variant>

#include "base/utf8_text.h"
#include "inline/options.h"
#include "url/url.h"

namespace parvane {
namespace {

constexpr std::string_view kFilePrefix = "file://";
constexpr long kMaxRedirects = 10;

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

Result<std::string> readWholeFile(const std::string& path) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) {
    if (errno == ENOENT) return InlinerError::missingStylesheet(path);
    return InlinerError::osIo(errno);
  }
  std::string bytes;
  char chunk[64 * 1024];
  for (;;) {
    ssize_t count = ::read(file.get(), chunk, sizeof chunk);
    if (count < 0) {
      if (errno == EINTR) continue;
      return InlinerError::osIo(errno);
    }
    if (count == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(count));
  }
  if (!isValidUtf8(bytes)) return InlinerError::runtimeIo("stream did not contain valid UTF-8");
  return bytes;
}

// curl_global_init is not thread-safe in every libcurl build, so it runs once, first.
void initializeCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlCleanup {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

// Called from C: an exception must not leave it. Taking less than was offered makes libcurl end
// the transfer with a write error.
std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* body) noexcept {
  try {
    static_cast<std::string*>(body)->append(data, size * count);
  } catch (...) {
    return 0;
  }
  return size * count;
}

InlinerError curlFailure(std::string_view location, CURLcode code, const char* errorBuffer) {
  std::string text = errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(code);
  return InlinerError::network(std::string(location), std::move(text));
}

}  // namespace

Result<std::string> DefaultStylesheetLoader::loadStylesheet(std::string_view location) const {
  if (location.starts_with("https") || location.starts_with("http")) return loadFromUrl(location);
  return loadFromPath(location);
}

Result<std::string> DefaultStylesheetLoader::loadFromPath(std::string_view location) const {
  while (location.starts_with(kFilePrefix)) location.remove_prefix(kFilePrefix.size());
  std::string path(location);
  // The operating system would read the name only up to the byte 0 and open another file.
  if (path.find('\0') != std::string::npos) {
    return InlinerError::runtimeIo("file name contained an unexpected NUL byte");
  }
  return readWholeFile(path);
}

Result<std::string> DefaultStylesheetLoader::loadFromUrl(std::string_view location) const {
  // The request goes to the URL as the WHATWG URL parser reads it, as a browser would send it;
  // libcurl's own parser would instead guess a scheme for text such as httpdocs/a.css.
  UrlParseResult parsed = parseUrl(location);
  if (const UrlError* error = std::get_if<UrlError>(&parsed)) {
    return InlinerError::network(std::string(location), std::string(urlErrorText(*error)));
  }
  const std::string href(std::get<Url>(parsed).href());

  initializeCurlOnce();
  // Declared before the handle, which may use them until it is cleaned up.
  char errorBuffer[CURL_ERROR_SIZE] = {};
  std::string body;
  std::unique_ptr<CURL, CurlCleanup> handle(curl_easy_init());
  if (!handle) return curlFailure(location, CURLE_FAILED_INIT, errorBuffer);

  CURL* curl = handle.get();
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(curl, CURLOPT_URL, href.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // Signals cannot serve time-outs of name resolution in a process with other threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);

  CURLcode code = curl_easy_perform(curl);
  if (code != CURLE_OK) return curlFailure(location, code, errorBuffer);
  return utf8Lossy(std::move(body));
}

std::shared_ptr<const StylesheetLoader> InlinerOptions::defaultStylesheetLoader() {
  static const std::shared_ptr<const StylesheetLoader> loader =
      std::make_shared<DefaultStylesheetLoader>();
  return loader;
}

}  // namespace parvane
