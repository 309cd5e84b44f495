/*
 * Turns a stylesheet location into the path to open. Repeated prefixes are stripped first, then a
 * "file:" location goes through the URL parser and percent-decoding while any other text is kept
 * as it is, and both results end at the same NUL test.
 */
#include "inline/loading/file_url.h"

#include <variant>

#include "base/ascii_case.h"
#include "parvane/url.h"
#include "url/percent_encoding.h"

namespace parvane {
namespace {

constexpr std::string_view kFilePrefix = "file://";

Result<std::string> pathOfFileUrl(std::string_view location) {
  UrlParseResult parsed = parseUrl(location);
  if (const UrlError* error = std::get_if<UrlError>(&parsed)) {
    return InlinerError::runtimeIo(std::string(urlErrorText(*error)) + ": " +
                                   std::string(location));
  }
  const Url& url = std::get<Url>(parsed);
  // The URL parser has already turned the host "localhost" of a file URL into the empty host.
  if (!url.host().empty()) {
    return InlinerError::runtimeIo("file URL host must be \"localhost\" or empty: " +
                                   std::string(location));
  }
  std::string_view encoded = url.pathname();
  // This has to run before decoding, after which an encoded slash looks like a real one:
  // "/a%2Fb.css" would become "/a/b.css". "%252F" passes, because its only "%" starts "%25", and
  // decodes to the literal text "%2F".
  for (std::size_t at = encoded.find('%'); at != std::string_view::npos;
       at = encoded.find('%', at + 1)) {
    if (equalsIgnoringAsciiCase(encoded.substr(at, 3), "%2f")) {
      return InlinerError::runtimeIo("file URL path must not include encoded / characters: " +
                                     std::string(location));
    }
  }
  return url::percentDecode(encoded);
}

}  // namespace

Result<std::string> stylesheetPath(std::string_view location) {
  while (startsWithIgnoringAsciiCase(location, kFilePrefix) &&
         startsWithIgnoringAsciiCase(location.substr(kFilePrefix.size()), kFilePrefix)) {
    location.remove_prefix(kFilePrefix.size());
  }
  Result<std::string> path = startsWithIgnoringAsciiCase(location, "file:")
                                 ? pathOfFileUrl(location)
                                 : Result<std::string>(std::string(location));
  // Tested after decoding, so that "%00" in a file URL is caught too.
  if (path && path.value().find('\0') != std::string::npos) {
    return InlinerError::runtimeIo("file name contained an unexpected NUL byte");
  }
  return path;
}

}  // namespace parvane
