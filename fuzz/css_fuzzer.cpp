// The CSS stylesheet and declaration parsers, and the merge of computed declarations into an
// existing style attribute.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "css/declarations.h"
#include "css/stylesheet.h"
#include "fuzz_input.h"
#include "inline/style_attribute.h"

namespace {

bool within(std::string_view part, std::string_view whole) {
  return part.empty() ||
         (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

// Every view the stylesheet hands out points into its CSS text or a decoded copy.
void checkStylesheet(const parvane::css::ParsedStylesheet& sheet, std::string_view css) {
  for (const parvane::css::StyleRule& rule : sheet.rules) {
    if (!within(rule.selectorText, css)) std::abort();
    if (rule.declarationRange.start > rule.declarationRange.end ||
        rule.declarationRange.end > sheet.declarations.size()) {
      std::abort();
    }
  }
  for (const parvane::css::Declaration& declaration : sheet.declarations) {
    if (!within(declaration.value, css)) std::abort();
    if (!declaration.name.isDecoded() && !within(declaration.name, css)) std::abort();
  }
}

std::vector<parvane::StyleItem> computedDeclarations(std::string_view text, std::uint8_t seed) {
  std::vector<parvane::StyleItem> items;
  auto parser = parvane::css::parseDeclarations(text);
  while (auto item = parser.next()) {
    if (const auto* declaration = std::get_if<parvane::css::Declaration>(&*item)) {
      // Names that decoded escapes are dropped: the merge takes views that outlive the parser.
      if (declaration->name.isDecoded()) continue;
      items.push_back({declaration->name.view(),
                       parvane::StyleEntry{static_cast<std::uint32_t>(seed + items.size()),
                                           declaration->value}});
    }
  }
  return items;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  parvane::fuzzing::FuzzInput input(data, size);
  std::uint8_t flags = input.byte();
  std::string_view css = input.text();
  std::string_view existingStyle = input.text();
  std::string_view computed = input.rest();

  parvane::css::ParsedStylesheet sheet = parvane::css::parseStylesheet(
      css, parvane::css::StylesheetOptions{.keepAtRules = (flags & 1) != 0,
                                           .inlineStyleTags = (flags & 2) != 0});
  checkStylesheet(sheet, css);

  auto parser = parvane::css::parseDeclarations(css);
  while (auto item = parser.next()) {
    if (const auto* declaration = std::get_if<parvane::css::Declaration>(&*item)) {
      if (parvane::css::isImportant(declaration->value)) {
        std::string_view stripped = parvane::css::importantStripped(declaration->value);
        if (!within(stripped, declaration->value)) std::abort();
      }
    }
  }

  bool minify = (flags & 4) != 0;
  std::vector<parvane::StyleItem> items = computedDeclarations(computed, flags);
  std::string out;
  parvane::writeNewStyleValue(out, items, minify, (flags & 8) != 0);
  parvane::StyleMergeScratch scratch;
  out.clear();
  (void)parvane::writeMergedStyleValue(out, existingStyle, items, minify, scratch,
                                       (flags & 8) != 0);
  return 0;
}
