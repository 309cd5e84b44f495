#pragma once

#include <chrono>
#include <cstddef>
#include <stop_token>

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

// What one load runs under: the call's limits and the token through which another thread stops
// the call. A load that sees the stop requested ends early with an error.
struct LoadContext {
  LoadLimits limits;
  std::stop_token stop;
};

}  // namespace parvane
