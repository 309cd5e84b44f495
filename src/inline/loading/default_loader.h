#pragma once

#include <string>
#include <string_view>

#include "parvane/errors.h"
#include "parvane/loader.h"

namespace parvane {

// Reads local files and fetches http/https URLs. It holds no state: every call opens what it needs
// and closes it before returning, so one instance serves any number of threads.
class DefaultStylesheetLoader final : public StylesheetLoader {
 public:
  // A location beginning with "http" in any case is fetched; everything else is read from disk.
  Result<std::string> load(std::string_view location, const LoadContext& context) const override;
  // An HTTP GET that follows up to 10 redirects, to allowed origins only when the context has a
  // confinement, and returns the body of a response with a status below 400, with each invalid
  // UTF-8 sequence replaced by U+FFFD and a leading byte-order mark dropped. An error status, the
  // context's time-outs and its size limit end the transfer with a Network error.
  Result<std::string> loadFromUrl(std::string_view url, const LoadContext& context) const;
  // Reads the regular file the location names (see stylesheetPath), which must be valid UTF-8,
  // without its leading byte-order mark; a relative path is relative to the current working
  // directory. A file larger than the context's size limit is an Io error.
  Result<std::string> loadFromPath(std::string_view location, const LoadContext& context) const;
};

}  // namespace parvane
