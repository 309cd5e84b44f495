#pragma once

#include <cstddef>
#include <string>

namespace parvane {

// The texts of the failures that every stylesheet loader shares.
inline std::string tooLargeText(std::size_t limit) {
  return "Stylesheet larger than " + std::to_string(limit) + " bytes";
}

inline std::string stoppedText() {
  return "Stylesheet load stopped";
}

inline bool exceedsLimit(std::size_t size, std::size_t limit) {
  return limit != 0 && size > limit;
}

}  // namespace parvane
