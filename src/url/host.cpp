/*
 * Turns the host text of a URL into its serialized form or an error. Brackets select the IPv6
 * parser, and an opaque host is only checked and percent-encoded. Anything else is
 * percent-decoded, mapped to ASCII and checked again, and it becomes an IPv4 address when its last
 * label is a number.
 */
#include "url/host.h"

#include "url/domain_to_ascii.h"
#include "url/ip_address.h"
#include "url/percent_encoding.h"

namespace parvane::url {
namespace {

bool isForbiddenHostCodePoint(unsigned char c) {
  switch (c) {
    case 0x00:
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}

bool isForbiddenDomainCodePoint(unsigned char c) {
  return isForbiddenHostCodePoint(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

std::variant<std::string, UrlError> parseOpaqueHost(std::string_view input) {
  for (char c : input) {
    // "%" is allowed here and C0Control does not encode it, so existing escapes stay as written.
    if (isForbiddenHostCodePoint(static_cast<unsigned char>(c))) {
      return UrlError::InvalidDomainCharacter;
    }
  }
  std::string host;
  appendPercentEncoded(host, input, EncodeSet::C0Control);
  return host;
}

}  // namespace

std::variant<std::string, UrlError> parseHost(std::string_view input, bool isOpaque) {
  if (input.starts_with('[')) {
    // A lone "[" fails this test, so the length below is at least 2 and `size() - 2` cannot wrap.
    if (!input.ends_with(']')) return UrlError::InvalidIpv6Address;
    auto address = parseIpv6(input.substr(1, input.size() - 2));
    if (!address) return UrlError::InvalidIpv6Address;
    return "[" + serializeIpv6(*address) + "]";
  }
  if (isOpaque) return parseOpaqueHost(input);

  // Bytes that do not form UTF-8 reach the UTS #46 processor as U+FFFD, which it rejects, as the
  // standard's UTF-8 decode without BOM followed by domain to ASCII would.
  std::optional<std::string> asciiDomain = domainToAscii(percentDecode(input));
  if (!asciiDomain) return UrlError::IdnaError;
  if (asciiDomain->empty()) return UrlError::EmptyHost;
  // The check has to follow decoding: "a%2Fb" becomes "a/b", passes domainToAscii as ASCII, and is
  // rejected here for its "/".
  for (char c : *asciiDomain) {
    if (isForbiddenDomainCodePoint(static_cast<unsigned char>(c))) {
      return UrlError::InvalidDomainCharacter;
    }
  }
  if (endsInANumber(*asciiDomain)) {
    std::optional<std::uint32_t> address = parseIpv4(*asciiDomain);
    if (!address) return UrlError::InvalidIpv4Address;
    return serializeIpv4(*address);
  }
  return std::move(*asciiDomain);
}

}  // namespace parvane::url
