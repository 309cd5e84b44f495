#include "inline/style_attribute.h"

#include "css/declarations.h"
#include "css/white_space.h"
#include "html/escape.h"
#include "inline/declaration_error.h"

namespace parvane {
namespace {

std::string_view separator(bool minify) {
  return minify ? ":" : ": ";
}

// Declaration values stand inside a double-quoted attribute, so their double quotes become
// single quotes, the other CSS string delimiter. An ampersand is written as a
// reference: raw, "&lt;" or "&copy;" in a value would be read back as a character.
void appendValue(std::string& out, std::string_view value) {
  value = css::trimWhiteSpace(value);
  std::size_t start = 0;
  for (std::size_t special = value.find_first_of("\"&"); special != std::string_view::npos;
       special = value.find_first_of("\"&", start)) {
    out.append(value.data() + start, special - start);
    out.append(value[special] == '"' ? std::string_view("'") : std::string_view("&amp;"));
    start = special + 1;
  }
  out.append(value.data() + start, value.size() - start);
}

// Names have their CSS escapes resolved, so they can hold any character. A quote there is part
// of the name rather than a string delimiter, so it is escaped like any attribute text; left raw
// it would end the attribute.
void appendDeclarationStart(std::string& out, std::string_view name, bool minify) {
  escapeAttribute(out, name);
  out.append(separator(minify));
}

void appendDeclaration(std::string& out, std::string_view name, std::string_view value,
                       bool minify) {
  appendDeclarationStart(out, name, minify);
  appendValue(out, value);
}

// The earlier declarations of the item's name in its rule, each followed by ";", their
// !important removed when `stripImportant` (as the winner's is where it is merged).
void appendFallbacks(std::string& out, const ElementStyles::Item& item, bool minify,
                     bool stripImportant) {
  for (const css::Declaration& earlier : item.entry.earlierInRule) {
    if (earlier.name.view() != item.name) continue;
    std::string_view value = earlier.value;
    if (stripImportant && css::isImportant(value)) value = css::importantStripped(value);
    appendDeclaration(out, item.name, value, minify);
    out.push_back(';');
  }
}

std::string& bufferAt(std::vector<std::string>& buffers, std::size_t index, std::size_t room) {
  if (index == buffers.size()) {
    buffers.emplace_back().reserve(room);
  } else {
    buffers[index].clear();
  }
  return buffers[index];
}

}  // namespace

void writeNewStyleValue(std::string& out, const std::vector<ElementStyles::Item>& declarations,
                        bool minify, bool keepFallbacks) {
  bool first = true;
  for (const ElementStyles::Item& item : declarations) {
    if (minify && !first) out.push_back(';');
    if (keepFallbacks) appendFallbacks(out, item, minify, false);
    appendDeclaration(out, item.name, item.entry.value, minify);
    if (!minify) out.push_back(';');
    first = false;
  }
}

void writeNewStyleValueBefore(std::string& out, std::string_view unparsed,
                              const std::vector<ElementStyles::Item>& declarations, bool minify,
                              bool keepFallbacks) {
  writeNewStyleValue(out, declarations, minify, keepFallbacks);
  // The unminified form already ends each declaration with ";".
  if (minify && !declarations.empty()) out.push_back(';');
  escapeAttribute(out, unparsed);
}

Result<void> writeMergedStyleValue(std::string& out, std::string_view existing,
                                   const std::vector<ElementStyles::Item>& declarations,
                                   bool minify, std::vector<std::string>& buffers,
                                   bool keepFallbacks) {
  std::size_t ownCount = 0;
  css::DeclarationParser parser = css::parseDeclarations(existing);
  while (std::optional<css::DeclarationItem> item = parser.next()) {
    const css::Declaration* declaration = std::get_if<css::Declaration>(&*item);
    if (!declaration) return fromDeclarationError(std::get<css::DeclarationError>(*item));
    std::string_view name = declaration->name;
    std::string& buffer =
        bufferAt(buffers, ownCount++, name.size() + 2 + declaration->value.size());
    appendDeclaration(buffer, name, declaration->value, minify);
  }

  std::size_t count = ownCount;
  for (const ElementStyles::Item& item : declarations) {
    const bool important = css::isImportant(item.entry.value);
    std::string_view value =
        important ? css::importantStripped(item.entry.value) : item.entry.value;
    // The declaration is started in the next free buffer first: its written name and separator
    // are what the attribute's own declarations are looked up by.
    std::string& added = bufferAt(buffers, count, item.name.size() + 2 + value.size());
    appendDeclarationStart(added, item.name, minify);
    std::string* found = nullptr;
    for (std::size_t i = 0; i < count; ++i) {
      if (buffers[i].starts_with(added)) {
        found = &buffers[i];
        break;
      }
    }
    if (found && !important) continue;
    std::string* written = found ? found : &added;
    if (found) {
      found->resize(added.size());
      appendValue(*found, value);
    } else {
      appendValue(added, value);
      ++count;
    }
    if (keepFallbacks && !item.entry.earlierInRule.empty()) {
      std::string fallbacks;
      appendFallbacks(fallbacks, item, minify, true);
      written->insert(0, fallbacks);
    }
  }

  bool first = true;
  auto emit = [&](const std::string& declaration) {
    if (!first) out.push_back(';');
    out.append(declaration);
    first = false;
  };
  for (std::size_t i = ownCount; i < count; ++i) emit(buffers[i]);
  for (std::size_t i = 0; i < ownCount; ++i) emit(buffers[i]);
  return {};
}

}  // namespace parvane
