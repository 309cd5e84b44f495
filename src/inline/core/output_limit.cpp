/*
 * Computes an output byte cap in saturating arithmetic, so overflow gives no limit instead of a
 * small wrapped one.
 */
#include "inline/core/output_limit.h"

namespace parvane {

std::size_t outputByteLimit(const InlinerOptions& options, std::size_t inputBytes) {
  if (options.maxOutputBytesPerInputByte == 0) return kNoOutputLimit;
  std::size_t perByte = options.maxOutputBytesPerInputByte;
  // The early return for 0 keeps this division defined.
  std::size_t scaled =
      inputBytes > kNoOutputLimit / perByte ? kNoOutputLimit : inputBytes * perByte;
  return scaled > kNoOutputLimit - kOutputAllowance ? kNoOutputLimit : kOutputAllowance + scaled;
}

}  // namespace parvane
