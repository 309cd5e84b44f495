// value-check: reads records separated by NUL bytes from standard input, each a letter and a text:
// "S" and a stylesheet, "A" and a style attribute's value, "D" and a property, a tab and a value.
// Prints one line per declaration: the verdict (valid, invalid or not-checked), a tab, the
// property, a tab, the value with its tabs and line breaks made spaces. The declarations of a
// stylesheet are those of its style rules, which are what the inliner reads.

#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "css/declarations.h"
#include "css/stylesheet.h"
#include "css/values/value_check.h"

namespace {

using parvane::css::values::Validity;

std::string_view verdictName(Validity validity) {
  switch (validity) {
    case Validity::Valid:
      return "valid";
    case Validity::Invalid:
      return "invalid";
    case Validity::NotChecked:
      return "not-checked";
  }
  return "not-checked";
}

void print(std::string_view name, std::string_view value) {
  std::string flat(value);
  for (char& c : flat) {
    if (c == '\t' || c == '\n' || c == '\r' || c == '\f') c = ' ';
  }
  std::cout << verdictName(parvane::css::values::checkDeclaration(name, value)) << '\t' << name
            << '\t' << flat << '\n';
}

void printDeclarations(parvane::css::DeclarationParser parser) {
  while (std::optional<parvane::css::DeclarationItem> item = parser.next()) {
    if (auto* declaration = std::get_if<parvane::css::Declaration>(&*item)) {
      print(declaration->name.view(), declaration->value);
    }
  }
}

}  // namespace

int main() {
  std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  std::string_view rest = input;
  while (!rest.empty()) {
    std::size_t end = rest.find('\0');
    std::string_view record = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (record.empty()) continue;
    std::string_view text = record.substr(1);
    if (record[0] == 'S') {
      parvane::css::ParsedStylesheet sheet = parvane::css::parseStylesheet(text, {});
      for (const parvane::css::Declaration& declaration : sheet.declarations) {
        print(declaration.name.view(), declaration.value);
      }
    } else if (record[0] == 'A') {
      printDeclarations(parvane::css::parseDeclarations(text));
    } else if (record[0] == 'D') {
      std::size_t tab = text.find('\t');
      if (tab != std::string_view::npos) print(text.substr(0, tab), text.substr(tab + 1));
    }
  }
  return 0;
}
