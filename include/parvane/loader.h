#pragma once

// Where a call's stylesheets come from: the loader that reads them, and the limits and bounds
// each load runs under.

#include <chrono>
#include <cstddef>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "parvane/errors.h"
#include "parvane/url.h"

namespace parvane {

// Bounds on each stylesheet load of a call. A zero value means no limit of that kind.
struct LoadLimits {
  // Time to establish an HTTP(S) connection.
  std::chrono::milliseconds connectTimeout{10'000};
  // Time for a whole HTTP(S) exchange, the connection and every redirect included.
  std::chrono::milliseconds totalTimeout{30'000};
  // Bytes of one stylesheet, from a file or an HTTP body, before its byte-order mark is dropped.
  std::size_t maxStylesheetSize = 16 * 1024 * 1024;
};

// Where a call's stylesheets may be read from; an absent bound allows anything of its kind.
struct LoadConfinement {
  // Files only beneath this folder, once `..` and symbolic links are resolved.
  std::optional<std::string> stylesheetRoot;
  // URLs only of these origins, each "scheme://host" with ":port" unless the port is the
  // scheme's default, as a browser writes an origin; redirects included. An empty list allows none.
  std::optional<std::vector<std::string>> allowedOrigins;
};

// The origin of `url` as `allowedOrigins` lists them: "scheme://host", then ":port" when the URL
// has a port other than its scheme's default.
std::string originOf(const Url& url);

// What one load runs under: the call's limits, where it may read from, and the token through
// which another thread stops the call. A load that sees the stop requested ends early with an
// error.
struct LoadContext {
  LoadLimits limits;
  std::stop_token stop;
  const LoadConfinement* confinement = nullptr;
};

// Reads a stylesheet's text from a location: a file path or an http/https URL.
// Implementations must allow concurrent use, and should honour the context's limits and stop token.
class StylesheetLoader {
 public:
  virtual ~StylesheetLoader() = default;
  virtual Result<std::string> load(std::string_view location, const LoadContext& context) const = 0;
};

}  // namespace parvane
