#include "inline/loading/default_loader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <memory>
#include <optional>
#include <stop_token>
#include <string_view>
#include <variant>

#include "base/ascii_case.h"
#include "base/utf8_text.h"
#include "inline/loading/curl_library.h"
#include "inline/loading/file_url.h"
#include "inline/loading/load_confinement.h"
#include "inline/loading/load_failures.h"
#include "parvane/options.h"
#include "parvane/url.h"

namespace parvane {
namespace {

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

// Only regular files are read: a FIFO would block the call until a writer comes, a device such
// as /dev/zero never ends, and a socket cannot be opened at all.
InlinerError notRegularFile(const std::string& path) {
  return InlinerError::runtimeIo("Not a regular file: " + path);
}

Result<std::string> readWholeFile(const std::string& path, const LoadContext& context) {
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) {
    if (errno == ENOENT) return InlinerError::missingStylesheet(path);
    return InlinerError::osIo(errno);
  }
  if (S_ISDIR(status.st_mode)) return InlinerError::osIo(EISDIR);
  if (!S_ISREG(status.st_mode)) return notRegularFile(path);
  // Non-blocking, so that a FIFO put in the file's place since the test above cannot block.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.get() < 0) {
    if (errno == ENOENT) return InlinerError::missingStylesheet(path);
    return InlinerError::osIo(errno);
  }
  if (::fstat(file.get(), &status) != 0) return InlinerError::osIo(errno);
  if (!S_ISREG(status.st_mode)) return notRegularFile(path);
  const std::size_t limit = context.limits.maxStylesheetSize;
  if (exceedsLimit(static_cast<std::size_t>(status.st_size), limit)) {
    return InlinerError::runtimeIo(tooLargeText(limit) + ": " + path);
  }

  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(status.st_size));
  char chunk[64 * 1024];
  for (;;) {
    if (context.stop.stop_requested()) return InlinerError::runtimeIo(stoppedText() + ": " + path);
    ssize_t count = ::read(file.get(), chunk, sizeof chunk);
    if (count < 0) {
      if (errno == EINTR) continue;
      return InlinerError::osIo(errno);
    }
    if (count == 0) break;
    // The file may grow while it is read.
    if (exceedsLimit(bytes.size() + static_cast<std::size_t>(count), limit)) {
      return InlinerError::runtimeIo(tooLargeText(limit) + ": " + path);
    }
    bytes.append(chunk, static_cast<std::size_t>(count));
  }
  if (!isValidUtf8(bytes)) return InlinerError::runtimeIo("stream did not contain valid UTF-8");
  dropByteOrderMark(bytes);
  return bytes;
}

struct CurlCleanup {
  void (*easyCleanup)(CURL* handle);
  void operator()(CURL* handle) const { easyCleanup(handle); }
};

struct Transfer {
  std::string body;
  std::size_t limit = 0;
  bool tooLarge = false;
  std::stop_token stop;
  const CurlLibrary* curl = nullptr;
  CURL* handle = nullptr;
  const LoadConfinement* confinement = nullptr;
  // The status of the response whose headers are being read, and where a refused redirect led.
  long status = 0;
  std::optional<std::string> refusedRedirect;
};

bool isRedirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The status of a status line ("HTTP/1.1 302 Found", "HTTP/2 200"), or 0.
long statusOf(std::string_view line) {
  if (!line.starts_with("HTTP/")) return 0;
  std::size_t space = line.find(' ');
  if (space == std::string_view::npos || line.size() < space + 4) return 0;
  long status = 0;
  for (char c : line.substr(space + 1, 3)) {
    if (c < '0' || c > '9') return 0;
    status = status * 10 + (c - '0');
  }
  return status;
}

// A redirect's target, resolved as libcurl will resolve it, must have an allowed origin: the
// transfer ends on its Location header, before libcurl connects there.
bool redirectAllowed(Transfer& transfer, std::string_view target) {
  char* current = nullptr;
  transfer.curl->easyGetinfo(transfer.handle, CURLINFO_EFFECTIVE_URL, &current);
  UrlParseResult base = parseUrl(current ? std::string_view(current) : std::string_view());
  const Url* baseUrl = std::get_if<Url>(&base);
  UrlParseResult parsed = parseUrl(target, baseUrl);
  const Url* url = std::get_if<Url>(&parsed);
  if (url && originAllowed(*url, *transfer.confinement)) return true;
  transfer.refusedRedirect = url ? std::string(url->href()) : std::string(target);
  return false;
}

// Called from C for each header line of each response, the status line first.
std::size_t readHeader(char* data, std::size_t size, std::size_t count, void* state) noexcept {
  auto& transfer = *static_cast<Transfer*>(state);
  std::string_view line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (long status = statusOf(line)) {
    transfer.status = status;
    return size * count;
  }
  constexpr std::string_view kLocation = "location:";
  if (transfer.confinement && transfer.confinement->allowedOrigins && isRedirect(transfer.status) &&
      startsWithIgnoringAsciiCase(line, kLocation)) {
    std::string_view target = line.substr(kLocation.size());
    while (!target.empty() && isAsciiWhitespace(target.front())) target.remove_prefix(1);
    try {
      if (!redirectAllowed(transfer, target)) return 0;
    } catch (...) {
      return 0;
    }
  }
  return size * count;
}

// Called from C: an exception must not leave it. Taking less than was offered makes libcurl end
// the transfer with a write error.
std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* state) noexcept {
  auto& transfer = *static_cast<Transfer*>(state);
  if (exceedsLimit(transfer.body.size() + size * count, transfer.limit)) {
    transfer.tooLarge = true;
    return 0;
  }
  try {
    transfer.body.append(data, size * count);
  } catch (...) {
    return 0;
  }
  return size * count;
}

// libcurl calls this while the transfer runs, and ends it when it returns non-zero.
int checkStop(void* state, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept {
  return static_cast<Transfer*>(state)->stop.stop_requested() ? 1 : 0;
}

// Runs the transfer in a multi handle of its own, so that a stop wakes its wait at once instead
// of at libcurl's next progress call, about a second later while nothing arrives. The stop
// ends it as the progress callback would, with CURLE_ABORTED_BY_CALLBACK.
// A failure of the multi handle itself (out of memory, in practice) is told as the easy code.
CURLcode easyCodeOf(CURLMcode code) {
  return code == CURLM_OUT_OF_MEMORY ? CURLE_OUT_OF_MEMORY : CURLE_FAILED_INIT;
}

CURLcode performStoppably(const CurlLibrary& curl, CURL* easy, const std::stop_token& stop) {
  CURLM* multi = curl.multiInit();
  if (multi == nullptr) return CURLE_OUT_OF_MEMORY;
  if (CURLMcode added = curl.multiAddHandle(multi, easy); added != CURLM_OK) {
    curl.multiCleanup(multi);
    return easyCodeOf(added);
  }
  CURLcode result = CURLE_OK;
  {
    std::stop_callback wake(stop, [&] { curl.multiWakeup(multi); });
    int running = 1;
    while (running > 0) {
      if (stop.stop_requested()) {
        result = CURLE_ABORTED_BY_CALLBACK;
        break;
      }
      if (CURLMcode performed = curl.multiPerform(multi, &running); performed != CURLM_OK) {
        result = easyCodeOf(performed);
        break;
      }
      if (running == 0) break;
      // The time-outs are libcurl's, which the poll's own bound does not shorten.
      if (CURLMcode polled = curl.multiPoll(multi, nullptr, 0, 1000, nullptr); polled != CURLM_OK) {
        result = easyCodeOf(polled);
        break;
      }
    }
    if (running == 0) {
      int left = 0;
      while (CURLMsg* message = curl.multiInfoRead(multi, &left)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
          result = message->data.result;
        }
      }
    }
  }
  curl.multiRemoveHandle(multi, easy);
  curl.multiCleanup(multi);
  return result;
}

long clampedMilliseconds(std::chrono::milliseconds limit) {
  return limit.count() > LONG_MAX ? LONG_MAX : static_cast<long>(limit.count());
}

// libcurl reads 0 as no limit for the total time-out, but as its own default of 300 s for the
// connect time-out; no connect limit is therefore the longest time it accepts.
long connectMilliseconds(std::chrono::milliseconds limit) {
  return limit.count() <= 0 ? LONG_MAX : clampedMilliseconds(limit);
}

long totalMilliseconds(std::chrono::milliseconds limit) {
  return limit.count() <= 0 ? 0 : clampedMilliseconds(limit);
}

InlinerError curlFailure(const CurlLibrary& curl, std::string_view location, CURLcode code,
                         const char* errorBuffer, const Transfer& transfer) {
  std::string text;
  if (transfer.refusedRedirect) {
    text = "Redirect to an origin not in allowedOrigins (" + *transfer.refusedRedirect + ")";
  } else if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    text = tooLargeText(transfer.limit);
  } else if (code == CURLE_OUT_OF_MEMORY && errorBuffer[0] == '\0' && transfer.body.empty()) {
    // libcurl refuses a header line over CURL_MAX_HTTP_HEADER with this code and no text.
    text = "Response header too large (libcurl accepts 100 KiB per header)";
  } else if (code == CURLE_ABORTED_BY_CALLBACK) {
    text = stoppedText();
  } else {
    text = errorBuffer[0] != '\0' ? errorBuffer : curl.easyStrerror(code);
  }
  return InlinerError::network(std::string(location), std::move(text));
}

}  // namespace

Result<std::string> DefaultStylesheetLoader::load(std::string_view location,
                                                  const LoadContext& context) const {
  if (startsWithIgnoringAsciiCase(location, "http")) return loadFromUrl(location, context);
  return loadFromPath(location, context);
}

Result<std::string> DefaultStylesheetLoader::loadFromPath(std::string_view location,
                                                          const LoadContext& context) const {
  Result<std::string> path = stylesheetPath(location);
  if (!path) return std::move(path).error();
  return readWholeFile(path.value(), context);
}

Result<std::string> DefaultStylesheetLoader::loadFromUrl(std::string_view location,
                                                         const LoadContext& context) const {
  // The request goes to the URL as the WHATWG URL parser reads it, as a browser would send it;
  // libcurl's own parser would instead guess a scheme for text such as httpdocs/a.css.
  UrlParseResult parsed = parseUrl(location);
  if (const UrlError* error = std::get_if<UrlError>(&parsed)) {
    return InlinerError::network(std::string(location), std::string(urlErrorText(*error)));
  }
  const std::string href(std::get<Url>(parsed).href());

  const Expected<CurlLibrary, std::string>& library = curlLibrary();
  if (!library) return InlinerError::network(std::string(location), library.error());
  const CurlLibrary& curl = library.value();
  // Declared before the handle, which may use them until it is cleaned up.
  char errorBuffer[CURL_ERROR_SIZE] = {};
  Transfer transfer;
  transfer.limit = context.limits.maxStylesheetSize;
  transfer.stop = context.stop;
  transfer.confinement = context.confinement;
  transfer.curl = &curl;
  std::unique_ptr<CURL, CurlCleanup> handle(curl.easyInit(), CurlCleanup{curl.easyCleanup});
  if (!handle) return curlFailure(curl, location, CURLE_FAILED_INIT, errorBuffer, transfer);

  CURL* easy = handle.get();
  transfer.handle = easy;
  // A request that could not be limited to http and https is not sent.
  for (CURLoption limit : {CURLOPT_PROTOCOLS_STR, CURLOPT_REDIR_PROTOCOLS_STR}) {
    CURLcode code = curl.easySetopt(easy, limit, "http,https");
    if (code != CURLE_OK) return curlFailure(curl, location, code, errorBuffer, transfer);
  }
  curl.easySetopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
  curl.easySetopt(easy, CURLOPT_URL, href.c_str());
  curl.easySetopt(easy, CURLOPT_HTTPGET, 1L);
  curl.easySetopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl.easySetopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
  // Signals cannot serve time-outs of name resolution in a process with other threads.
  curl.easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl.easySetopt(easy, CURLOPT_WRITEFUNCTION, appendBody);
  curl.easySetopt(easy, CURLOPT_WRITEDATA, &transfer);
  curl.easySetopt(easy, CURLOPT_HEADERFUNCTION, readHeader);
  curl.easySetopt(easy, CURLOPT_HEADERDATA, &transfer);
  curl.easySetopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl.easySetopt(easy, CURLOPT_XFERINFOFUNCTION, checkStop);
  curl.easySetopt(easy, CURLOPT_XFERINFODATA, &transfer);
  const LoadLimits& limits = context.limits;
  curl.easySetopt(easy, CURLOPT_CONNECTTIMEOUT_MS, connectMilliseconds(limits.connectTimeout));
  curl.easySetopt(easy, CURLOPT_TIMEOUT_MS, totalMilliseconds(limits.totalTimeout));
  if (limits.maxStylesheetSize != 0) {
    // Refuses a declared Content-Length at once; the write callback bounds any other body.
    curl.easySetopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                    static_cast<curl_off_t>(limits.maxStylesheetSize));
  }

  if (context.stop.stop_requested()) {
    return InlinerError::network(std::string(location), stoppedText());
  }
  CURLcode code = performStoppably(curl, easy, context.stop);
  if (code != CURLE_OK) return curlFailure(curl, location, code, errorBuffer, transfer);
  // An error page is no stylesheet: used as one, its text would become rules.
  long status = 0;
  curl.easyGetinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  if (status >= 400) {
    return InlinerError::network(std::string(location), "HTTP status " + std::to_string(status));
  }
  std::string body = utf8Lossy(std::move(transfer.body));
  dropByteOrderMark(body);
  return body;
}

std::shared_ptr<const StylesheetLoader> InlinerOptions::defaultStylesheetLoader() {
  static const std::shared_ptr<const StylesheetLoader> loader =
      std::make_shared<DefaultStylesheetLoader>();
  return loader;
}

}  // namespace parvane
