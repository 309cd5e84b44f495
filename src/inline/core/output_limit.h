#pragma once

#include <cstddef>
#include <limits>

#include "parvane/options.h"

namespace parvane {

inline constexpr std::size_t kNoOutputLimit = std::numeric_limits<std::size_t>::max();

// The most bytes a call's output may hold for inputs of `inputBytes` bytes in all:
// kOutputAllowance plus maxOutputBytesPerInputByte per byte, or no limit when that is 0.
std::size_t outputByteLimit(const InlinerOptions& options, std::size_t inputBytes);

}  // namespace parvane
