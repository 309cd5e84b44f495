#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "parvane/url.h"

namespace parvane::url {

// The URL Standard's host parser, giving the host already serialized: a domain in ASCII, an IPv4
// address in dotted decimal, an IPv6 address in brackets, or an opaque host (the host of a
// non-special URL) percent-encoded.
std::variant<std::string, UrlError> parseHost(std::string_view input, bool isOpaque);

}  // namespace parvane::url
