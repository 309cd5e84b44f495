// The URL parser: whatever parses, alone or against a base, serializes to an href that parses
// back to the same href.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

#include "fuzz_input.h"
#include "parvane/url.h"

namespace {

void checkReparse(const parvane::Url& url) {
  std::string href(url.href());
  parvane::UrlParseResult again = parvane::parseUrl(href);
  const parvane::Url* reparsed = std::get_if<parvane::Url>(&again);
  if (reparsed == nullptr || reparsed->href() != href) std::abort();
  // The component views cover the href and agree after the round trip.
  if (reparsed->scheme() != url.scheme() || reparsed->host() != url.host() ||
      reparsed->pathname() != url.pathname() || reparsed->search() != url.search() ||
      reparsed->hash() != url.hash() || reparsed->port() != url.port()) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  parvane::fuzzing::FuzzInput input(data, size);
  std::string_view first = input.text();
  std::string_view second = input.rest();

  parvane::UrlParseResult alone = parvane::parseUrl(first);
  const parvane::Url* base = std::get_if<parvane::Url>(&alone);
  if (base != nullptr) checkReparse(*base);
  parvane::UrlParseResult relative = parvane::parseUrl(second, base);
  if (const auto* url = std::get_if<parvane::Url>(&relative)) checkReparse(*url);
  return 0;
}
