#include "inline/emit/output_capacity.h"

#include <string_view>

namespace parvane {
namespace {

// ` style=""` around an element's declarations.
constexpr std::size_t kStyleAttributeBytes = std::string_view(" style=\"\"").size();
// ": " and ";" around a value, and the ";" of the minified form between two declarations.
constexpr std::size_t kDeclarationBytes = 4;
// "<style></style>" around the kept CSS.
constexpr std::size_t kStyleElementBytes = std::string_view("<style></style>").size();
// A value grows where it holds an ampersand or a double quote, an element may gain mail
// attributes; a sixteenth of the rest and a few KiB hold what such documents add.
constexpr std::size_t kMarginShift = 4;
constexpr std::size_t kMarginBytes = 4096;

}  // namespace

std::size_t outputCapacity(std::size_t inputLength, const StyleMap& styles,
                           std::size_t keptTextLength) {
  std::size_t written = 0;
  styles.forEachElement([&](std::span<const StyleItem> items) {
    written += kStyleAttributeBytes;
    for (const StyleItem& item : items) {
      written += item.name().size() + item.value().size() + kDeclarationBytes;
    }
  });
  std::size_t kept = keptTextLength == 0 ? 0 : keptTextLength + kStyleElementBytes;
  std::size_t known = inputLength + written + kept;
  return known + (known >> kMarginShift) + kMarginBytes;
}

}  // namespace parvane
