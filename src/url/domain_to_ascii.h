#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace parvane::url {

// The URL Standard's domain to ASCII with beStrict false: UTS #46 ToASCII with non-transitional
// processing, CheckBidi and CheckJoiners, without STD3 rules, hyphen checks or DNS length
// checks. None on failure. The forbidden domain code point check is the caller's.
std::optional<std::string> domainToAscii(std::string_view domain);

}  // namespace parvane::url
