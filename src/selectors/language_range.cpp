/*
 * Validates the whole language tag in one pass, then compares only as much of it as the range
 * covers.
 */
#include "selectors/language_range.h"

#include "base/ascii_case.h"

namespace parvane::selectors {
namespace {

bool isAsciiLetter(char c) {
  // Setting bit 0x20 folds 'A' (0x41) to 'a' (0x61).
  return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}
bool isAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}

bool isWellFormedLanguage(std::string_view language) {
  std::size_t subtagLength = 0;
  bool first = true;
  for (char c : language) {
    if (c == '-') {
      if (subtagLength == 0) return false;
      subtagLength = 0;
      first = false;
      continue;
    }
    if (!(isAsciiLetter(c) || (!first && isAsciiDigit(c))) || ++subtagLength > 8) return false;
  }
  // Zero here means an empty tag or a trailing '-', as in "en-".
  return subtagLength > 0;
}

}  // namespace

bool languageMatchesRange(std::string_view language, std::string_view range) {
  if (range.empty() || language.size() < range.size() || !isWellFormedLanguage(language)) {
    return false;
  }
  if (!equalsAsciiCaseInsensitive(language.substr(0, range.size()), range)) return false;
  // Shorter languages returned above, so unequal sizes leave this index in bounds.
  return language.size() == range.size() || language[range.size()] == '-';
}

}  // namespace parvane::selectors
