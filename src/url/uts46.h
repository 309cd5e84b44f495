#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace parvane::url {

// UTS #46 ToASCII of a domain holding non-ASCII code points, as the URL Standard's domain to
// ASCII asks with beStrict false (see domainToAscii). None on failure. The native build runs
// ICU; the WebAssembly build asks its host's URL implementation.
std::optional<std::string> uts46ToAscii(std::string_view domain);

}  // namespace parvane::url
