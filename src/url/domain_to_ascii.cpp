#include "url/domain_to_ascii.h"

#include "url/uts46.h"

namespace parvane::url {
namespace {

bool isAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> domainToAscii(std::string_view domain) {
  // An ASCII domain maps to its lowercase form: without STD3 rules every ASCII code point is
  // valid, and labels that are already Punycode are taken as written.
  if (isAscii(domain)) {
    std::string lowered(domain);
    for (char& c : lowered) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lowered;
  }
  return uts46ToAscii(domain);
}

}  // namespace parvane::url
