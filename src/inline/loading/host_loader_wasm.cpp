// The stylesheet loader of the WebAssembly build: files and http(s) URLs are read by the
// JavaScript host (Node's fs, the caller's loader), and checked here as the native loader checks
// what it reads, so that both builds fail alike.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "base/ascii_case.h"
#include "base/host_bytes_wasm.h"
#include "base/utf8_text.h"
#include "inline/loading/file_url.h"
#include "inline/loading/load_failures.h"
#include "parvane/loader.h"
#include "parvane/options.h"
#include "parvane/url.h"

namespace {

// What the host's file reading gave; its result holds what the comment says.
enum class FileStatus : std::int32_t {
  Read = 0,         // the file's bytes
  Missing = 1,      // nothing
  OsError = 2,      // "<number> <code>", the host's error number and its name (EACCES)
  NotRegular = 3,   // nothing
  TooLarge = 4,     // nothing
  Unavailable = 5,  // why the host reads no files
};

// What the host's http(s) loading gave.
enum class FetchStatus : std::int32_t {
  Loaded = 0,  // the body's bytes
  Failed = 1,  // the failure's message
};

}  // namespace

extern "C" {
__attribute__((import_module("parvane"), import_name("read_file"))) FileStatus parvaneHostReadFile(
    const char* path, std::size_t length, std::size_t limit);
__attribute__((import_module("parvane"), import_name("fetch"))) FetchStatus parvaneHostFetch(
    const char* url, std::size_t length);
}

namespace parvane {
namespace {

// This C library's number for an error the host names, for its message; 0 when it has none.
int localErrorNumber(std::string_view name) {
  struct Named {
    std::string_view name;
    int number;
  };
  static constexpr Named kErrors[] = {
      {"EACCES", EACCES},
      {"EPERM", EPERM},
      {"EISDIR", EISDIR},
      {"ENOTDIR", ENOTDIR},
      {"ELOOP", ELOOP},
      {"EMFILE", EMFILE},
      {"ENFILE", ENFILE},
      {"EIO", EIO},
      {"EBUSY", EBUSY},
      {"EINVAL", EINVAL},
      {"ENAMETOOLONG", ENAMETOOLONG},
      {"ENXIO", ENXIO},
      {"EAGAIN", EAGAIN},
      {"ENOMEM", ENOMEM},
      {"EOVERFLOW", EOVERFLOW},
      {"ENODEV", ENODEV},
  };
  for (const Named& error : kErrors) {
    if (error.name == name) return error.number;
  }
  return 0;
}

InlinerError hostOsError(std::string_view numberAndName) {
  std::size_t space = numberAndName.find(' ');
  std::string_view name = numberAndName.substr(space + 1);
  int number = std::stoi(std::string(numberAndName.substr(0, space)));
  int local = localErrorNumber(name);
  return InlinerError::osIo(number, local != 0 ? std::strerror(local) : std::string(name));
}

Result<std::string> readHostFile(const std::string& path, const LoadContext& context) {
  if (context.stop.stop_requested()) return InlinerError::runtimeIo(stoppedText() + ": " + path);
  const std::size_t limit = context.limits.maxStylesheetSize;
  switch (parvaneHostReadFile(path.data(), path.size(), limit)) {
    case FileStatus::Read:
      break;
    case FileStatus::Missing:
      return InlinerError::missingStylesheet(path);
    case FileStatus::OsError:
      return hostOsError(takeHostResult());
    case FileStatus::NotRegular:
      return InlinerError::runtimeIo("Not a regular file: " + path);
    case FileStatus::TooLarge:
      return InlinerError::runtimeIo(tooLargeText(limit) + ": " + path);
    case FileStatus::Unavailable:
      return InlinerError::runtimeIo(takeHostResult() + ": " + path);
  }
  std::string bytes = takeHostResult();
  if (exceedsLimit(bytes.size(), limit)) {
    return InlinerError::runtimeIo(tooLargeText(limit) + ": " + path);
  }
  if (!isValidUtf8(bytes)) return InlinerError::runtimeIo("stream did not contain valid UTF-8");
  dropByteOrderMark(bytes);
  return bytes;
}

class HostStylesheetLoader final : public StylesheetLoader {
 public:
  Result<std::string> load(std::string_view location, const LoadContext& context) const override {
    if (startsWithIgnoringAsciiCase(location, "http")) return loadFromUrl(location, context);
    return loadFromPath(location, context);
  }

  Result<std::string> loadFromUrl(std::string_view location, const LoadContext& context) const {
    UrlParseResult parsed = parseUrl(location);
    if (const UrlError* error = std::get_if<UrlError>(&parsed)) {
      return InlinerError::network(std::string(location), std::string(urlErrorText(*error)));
    }
    if (context.stop.stop_requested()) {
      return InlinerError::network(std::string(location), stoppedText());
    }
    const std::string href(std::get<Url>(parsed).href());
    FetchStatus status = parvaneHostFetch(href.data(), href.size());
    std::string bytes = takeHostResult();
    if (status != FetchStatus::Loaded) {
      return InlinerError::network(std::string(location), std::move(bytes));
    }
    const std::size_t limit = context.limits.maxStylesheetSize;
    if (exceedsLimit(bytes.size(), limit)) {
      return InlinerError::network(std::string(location), tooLargeText(limit));
    }
    std::string body = utf8Lossy(std::move(bytes));
    dropByteOrderMark(body);
    return body;
  }

  Result<std::string> loadFromPath(std::string_view location, const LoadContext& context) const {
    Result<std::string> path = stylesheetPath(location);
    if (!path) return std::move(path).error();
    return readHostFile(path.value(), context);
  }
};

}  // namespace

std::shared_ptr<const StylesheetLoader> InlinerOptions::defaultStylesheetLoader() {
  static const std::shared_ptr<const StylesheetLoader> loader =
      std::make_shared<HostStylesheetLoader>();
  return loader;
}

}  // namespace parvane
