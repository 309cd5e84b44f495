// The CSS stylesheet and declaration parsers, and the merge of computed declarations into an
// existing style attribute.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "css/declarations.h"
#include "css/stylesheet.h"
#include "fuzz_input.h"
#include "inline/emit/style_attribute.h"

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

// The declarations of `text` whose names are views into it: the merge takes views that outlive the
// parser, so names that decoded escapes are dropped.
std::vector<parvane::css::Declaration> parsedDeclarations(std::string_view text) {
  std::vector<parvane::css::Declaration> declarations;
  auto parser = parvane::css::parseDeclarations(text);
  while (auto item = parser.next()) {
    if (const auto* declaration = std::get_if<parvane::css::Declaration>(&*item)) {
      if (!declaration->name.isDecoded()) declarations.push_back(*declaration);
    }
  }
  return declarations;
}

// The declarations as the emission copies them, each carrying the ones before it as fallbacks
// when `withFallbacks` is set.
std::vector<parvane::CascadedDeclaration> cascaded(
    std::span<const parvane::css::Declaration> declarations, bool withFallbacks) {
  std::vector<parvane::CascadedDeclaration> out;
  for (std::size_t i = 0; i < declarations.size(); ++i) {
    out.push_back(
        {declarations[i].name.view(), declarations[i].value,
         withFallbacks ? declarations.first(i) : std::span<const parvane::css::Declaration>()});
  }
  return out;
}

// The declarations as the style map holds them, in source order.
std::vector<parvane::StyleItem> styleItems(std::span<const parvane::css::Declaration> declarations,
                                           std::uint8_t seed) {
  std::vector<parvane::StyleItem> items;
  for (std::size_t i = 0; i < declarations.size(); ++i) {
    items.push_back({&declarations[i], seed, static_cast<std::uint32_t>(i)});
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
  std::vector<parvane::css::Declaration> declarations = parsedDeclarations(computed);
  std::vector<parvane::CascadedDeclaration> copies = cascaded(declarations, (flags & 8) != 0);
  std::string out;
  parvane::writeNewStyleValue(out, copies, minify);
  parvane::StyleMergeScratch scratch;
  out.clear();
  (void)parvane::writeMergedStyleValue(out, existingStyle, copies, minify, scratch);

  // The style map's items are written through texts kept per declaration, which must read the
  // same as the copies without fallbacks.
  std::vector<parvane::StyleItem> items = styleItems(declarations, flags);
  parvane::DeclarationTexts texts(minify);
  std::string direct;
  parvane::writeNewStyleValue(direct, items, texts);
  if ((flags & 8) == 0) {
    std::string copied;
    parvane::writeNewStyleValue(copied, copies, minify);
    if (direct != copied) std::abort();
  }
  direct.clear();
  (void)parvane::writeMergedStyleValue(direct, existingStyle, items, texts, scratch);
  return 0;
}
