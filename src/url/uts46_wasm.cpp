#include <cstddef>
#include <cstdint>

#include "base/host_bytes_wasm.h"
#include "url/uts46.h"

// The host's URL Standard domain to ASCII (Node's url.domainToASCII, or a URL's hostname in a
// browser): 1 with the ASCII domain as its result, 0 on failure.
extern "C" __attribute__((import_module("parvane"), import_name("domain_to_ascii"))) std::int32_t
parvaneHostDomainToAscii(const char* domain, std::size_t length);

namespace parvane::url {

std::optional<std::string> uts46ToAscii(std::string_view domain) {
  if (parvaneHostDomainToAscii(domain.data(), domain.size()) == 0) return std::nullopt;
  std::string ascii = takeHostResult();
  // The URL Standard fails an empty result; a host that does not is held to it here.
  if (ascii.empty()) return std::nullopt;
  return ascii;
}

}  // namespace parvane::url
