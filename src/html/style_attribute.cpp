/*
 * Builds the text of style attributes from lists of CSS declarations. writeNewStyleValue prints a
 * list as it stands, while writeMergedStyleValue first parses an existing value and then settles,
 * name by name, which side wins. Both go through appendDeclaration, so names, separators and
 * quotes come out alike, and the merge relies on that when it recognizes a declaration by its
 * leading text.
 */
#include "html/style_attribute.h"

#include "css/declarations.h"
#include "css/white_space.h"
#include "lib/declaration_error.h"

namespace parvane {
namespace {

std::string_view separator(bool minify) {
  return minify ? ":" : ": ";
}

// Declaration values stand inside a double-quoted attribute, so their double quotes become
// single quotes; nothing else is escaped.
void appendValue(std::string& out, std::string_view value) {
  value = css::trimWhiteSpace(value);
  std::size_t start = 0;
  for (std::size_t quote = value.find('"'); quote != std::string_view::npos;
       quote = value.find('"', start)) {
    out.append(value.data() + start, quote - start);
    out.push_back('\'');
    start = quote + 1;
  }
  out.append(value.data() + start, value.size() - start);
}

void appendDeclaration(std::string& out, std::string_view name, std::string_view value,
                       bool minify) {
  out.append(name);
  out.append(separator(minify));
  appendValue(out, value);
}

// Buffers are reused from call to call to keep their capacity, so those past the current count may
// hold stale text. The index may be at most buffers.size(). Adding a buffer can move the others,
// which ends earlier references.
std::string& bufferAt(std::vector<std::string>& buffers, std::size_t index, std::size_t room) {
  if (index == buffers.size()) {
    buffers.emplace_back().reserve(room);
  } else {
    buffers[index].clear();
  }
  return buffers[index];
}

// The separator is compared too, so that color does not match a buffer holding color-scheme: dark.
bool startsWithDeclarationName(std::string_view text, std::string_view name,
                               std::string_view separator) {
  return text.size() >= name.size() + separator.size() && text.starts_with(name) &&
         text.substr(name.size(), separator.size()) == separator;
}

}  // namespace

void writeNewStyleValue(std::string& out, const std::vector<ElementStyles::Item>& declarations,
                        bool minify) {
  bool first = true;
  for (const ElementStyles::Item& item : declarations) {
    // Minified output puts semicolons between declarations, as in color:red;margin:0, while the
    // other form ends each one with its own, as in color: red;margin: 0;
    if (minify && !first) out.push_back(';');
    appendDeclaration(out, item.name, item.entry.value, minify);
    if (!minify) out.push_back(';');
    first = false;
  }
}

Result<void> writeMergedStyleValue(std::string& out, std::string_view existing,
                                   const std::vector<ElementStyles::Item>& declarations,
                                   bool minify, std::vector<std::string>& buffers) {
  std::size_t ownCount = 0;
  css::DeclarationParser parser = css::parseDeclarations(existing);
  while (std::optional<css::DeclarationItem> item = parser.next()) {
    const css::Declaration* declaration = std::get_if<css::Declaration>(&*item);
    // Nothing has been appended to `out` yet, so a parse error leaves it as it was.
    if (!declaration) return fromDeclarationError(std::get<css::DeclarationError>(*item));
    std::string_view name = declaration->name;
    std::string& buffer =
        bufferAt(buffers, ownCount++, name.size() + 2 + declaration->value.size());
    appendDeclaration(buffer, name, declaration->value, minify);
  }

  const std::string_view sep = separator(minify);
  // Buffers below ownCount hold the existing declarations, those from there up to `count` the
  // added ones. As the search runs to `count`, a repeated name in the list also meets its earlier
  // addition.
  std::size_t count = ownCount;
  for (const ElementStyles::Item& item : declarations) {
    const bool important = css::isImportant(item.entry.value);
    std::string* found = nullptr;
    for (std::size_t i = 0; i < count; ++i) {
      if (startsWithDeclarationName(buffers[i], item.name, sep)) {
        found = &buffers[i];
        break;
      }
    }
    // A declaration already there wins unless the incoming one is important.
    if (found && !important) continue;
    std::string_view value =
        important ? css::importantStripped(item.entry.value) : item.entry.value;
    if (found) {
      // Cuts the buffer back to name and separator and writes the new value in place: color: red
      // is cut to seven characters and becomes color: blue.
      found->resize(item.name.size() + sep.size());
      appendValue(*found, value);
    } else {
      appendDeclaration(bufferAt(buffers, count++, item.name.size() + 2 + value.size()), item.name,
                        value, minify);
    }
  }

  bool first = true;
  auto emit = [&](const std::string& declaration) {
    if (!first) out.push_back(';');
    out.append(declaration);
    first = false;
  };
  // Added declarations go before the existing ones, because in CSS the later one wins: an added
  // margin: 0 must not override an existing margin-left: 4px.
  for (std::size_t i = ownCount; i < count; ++i) emit(buffers[i]);
  for (std::size_t i = 0; i < ownCount; ++i) emit(buffers[i]);
  return {};
}

}  // namespace parvane
