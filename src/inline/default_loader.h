#pragma once

#include <string>
#include <string_view>

#include "inline/result.h"
#include "inline/stylesheet_loader.h"

namespace parvane {

// Reads local files and fetches http/https URLs. It holds no state: every call opens what it needs
// and closes it before returning, so one instance serves any number of threads.
class DefaultStylesheetLoader final : public StylesheetLoader {
 public:
  // A location beginning with "https" or "http" is fetched; everything else is read from disk.
  Result<std::string> loadStylesheet(std::string_view location) const override;
  // An HTTP GET that follows up to 10 redirects and returns the body of any response, with each
  // invalid UTF-8 sequence replaced by U+FFFD.
  Result<std::string> loadFromUrl(std::string_view url) const override;
  // Reads the file named by the location once every leading "file://" is removed. The path is
  // not decoded further; a relative path is relative to the current working directory.
  Result<std::string> loadFromPath(std::string_view location) const override;
};

}  // namespace parvane
