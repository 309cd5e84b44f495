#include "inline/emit/style_attribute.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "base/ascii_case.h"
#include "css/declarations.h"
#include "css/value_closing.h"
#include "css/white_space.h"
#include "html/escape.h"

namespace parvane {
namespace {

// The value as the writer's rules describe it, read one byte at a time: trimmed, a backslash
// and the byte after it kept together, a double-quoted string without a single quote in it
// written with single quotes, and every double quote and ampersand left written as a reference.
std::string valueReadBytewise(std::string_view value) {
  value = css::trimTrailingWhiteSpace(css::trimLeadingWhiteSpace(value));
  std::string out;
  auto text = [&](std::string_view part) {
    for (char c : part) {
      if (c == '"') {
        out += "&quot;";
      } else if (c == '&') {
        out += "&amp;";
      } else {
        out += c;
      }
    }
  };
  std::size_t i = 0;
  while (i < value.size()) {
    char c = value[i];
    if (c == '\\') {
      text(value.substr(i, 2));
      i += 2;
      continue;
    }
    if (c != '"' && c != '\'') {
      text(value.substr(i, 1));
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    while (end < value.size() && value[end] != c && value[end] != '\n') {
      end += value[end] == '\\' ? 2 : 1;
    }
    end = std::min(end, value.size());
    if (end < value.size() && value[end] == c) ++end;
    std::string_view string = value.substr(i, end - i);
    bool closed = string.size() >= 2 && string.back() == c;
    std::string_view contents = string.substr(1, string.size() - 1 - (closed ? 1 : 0));
    if (c == '"' && contents.find('\'') == std::string_view::npos) {
      out += '\'';
      text(contents);
      if (closed) out += '\'';
    } else {
      text(string);
    }
    i = end;
  }
  return out;
}

// Every string of up to `length` pieces of `alphabet`.
std::vector<std::string> everyString(const std::vector<std::string>& alphabet, int length) {
  std::vector<std::string> strings{""};
  std::size_t from = 0;
  for (int round = 0; round < length; ++round) {
    std::size_t to = strings.size();
    for (std::size_t i = from; i < to; ++i) {
      for (const std::string& piece : alphabet) strings.push_back(strings[i] + piece);
    }
    from = to;
  }
  return strings;
}

// The writer copies a value in runs between the bytes it treats specially; every arrangement of
// those bytes, white space and plain text reads as it does byte by byte, once closed where the
// value leaves a string open.
TEST(StyleAttributeWriter, ValuesMatchTheirBytewiseReading) {
  const std::vector<std::string> alphabet = {"a", "\"", "'", "\\", "&", "\n", " ", "\xC2\xA0"};
  for (const std::string& value : everyString(alphabet, 5)) {
    const CascadedDeclaration declaration{"p", value, {}};
    std::string out;
    writeNewStyleValue(out, {&declaration, 1}, true);
    std::string closed;
    ASSERT_EQ(out, "p:" + valueReadBytewise(css::closeOpenValue(value, closed) ? closed : value))
        << value;
  }
}

// Plain names skip the escaping pass; every name with the bytes that pass looks for is still
// written as it writes it.
TEST(StyleAttributeWriter, NamesAreEscapedAsAttributeText) {
  const std::vector<std::string> alphabet = {"a", "\"", "&", "\xC2", "\xA0", "-"};
  for (const std::string& name : everyString(alphabet, 4)) {
    const CascadedDeclaration declaration{name, "0", {}};
    std::string out;
    writeNewStyleValue(out, {&declaration, 1}, true);
    std::string expected;
    escapeAttribute(expected, name);
    ASSERT_EQ(out, expected + ":0") << name;
  }
}

// Winning declarations filed as a style map files them, kept alive for the items that view them.
class Winners {
 public:
  void add(std::string_view name, std::string_view value) {
    const css::Declaration& declaration =
        declarations_.emplace_back(css::Declaration{css::TokenText(name), value});
    items_.push_back({&declaration, 1, static_cast<std::uint32_t>(items_.size())});
    copies_.push_back({name, value, {}});
  }

  std::span<const StyleItem> items() const { return items_; }
  std::span<const CascadedDeclaration> copies() const { return copies_; }

 private:
  std::deque<css::Declaration> declarations_;
  std::vector<StyleItem> items_;
  std::vector<CascadedDeclaration> copies_;
};

// Texts formatted with a stylesheet are used for the items of its declarations, found by their
// place in source order past the stylesheet's first; an item at such a place whose declaration is
// another one's, or past every stylesheet, has its text formatted for the call.
TEST(StyleAttributeWriter, ItemsOfAFormattedStylesheetUseItsTexts) {
  const std::vector<css::Declaration> sheet = {
      {css::TokenText(std::string_view("color")), " red "},
      {css::TokenText(std::string_view("font-family")), "\"A B\", 'it\"s', serif !important"},
      {css::TokenText(std::string_view("a\"b")), "1"},
  };
  const css::Declaration other{css::TokenText(std::string_view("margin")), "0 auto"};
  for (bool minify : {false, true}) {
    FormattedDeclarations formatted(sheet, minify);
    const FormattedSource sources[] = {{7, sheet, &formatted}};
    DeclarationTexts texts(minify, sources);
    DeclarationTexts perCall(minify);
    for (std::uint32_t i = 0; i < sheet.size(); ++i) {
      StyleItem item{&sheet[i], 0, 7 + i};
      std::string_view text = texts.textOf(item);
      EXPECT_EQ(text.data(), formatted[i].data());
      EXPECT_EQ(text, perCall.textOf(item));
    }
    for (std::uint32_t order : {0u, 7u, 8u, 10u, 99u}) {
      StyleItem item{&other, 0, order};
      EXPECT_EQ(texts.textOf(item), minify ? "margin:0 auto" : "margin: 0 auto") << order;
    }
  }
}

// Style map items are written without being copied into CascadedDeclaration records first, and
// new attributes from the texts kept for their declarations; each writer writes them as it
// writes their copies. The kept texts serve every list, whose items share places in source
// order with those of other lists but not their declarations, and a list written again.
TEST(StyleAttributeWriter, StyleItemsAreWrittenAsTheirCopies) {
  using Pairs = std::vector<std::pair<const char*, const char*>>;
  const Pairs computedLists[] = {
      {},
      {{"color", " red "}},
      {{"font-family", "\"A B\", 'it\"s', serif !important"}, {"margin", "0"}},
      {{"content", "\"&lt;\" \\\" x"}, {"a\"b", "1 !important"}, {"COLOR", "blue !important"}},
      {{"--x", " 1"}, {"padding-top", "5px !important"}, {"top", "\"open"}},
  };
  const char* existingValues[] = {"",
                                  "color: green; margin: 1px",
                                  "color: blue !important; Top: 0; --x: 2",
                                  "padding: 10px; a\\\"b: 3",
                                  "color",
                                  "{x}"};
  for (bool minify : {false, true}) {
    // The declarations outlive the texts kept for them, as the call's stylesheets do.
    std::deque<Winners> lists;
    DeclarationTexts texts(minify);
    for (int pass = 0; pass < 2; ++pass) {
      for (const Pairs& computed : computedLists) {
        Winners& winners = lists.emplace_back();
        for (auto [name, value] : computed) winners.add(name, value);
        std::string fromItems;
        std::string fromCopies;
        writeNewStyleValue(fromItems, winners.items(), texts);
        writeNewStyleValue(fromCopies, winners.copies(), minify);
        EXPECT_EQ(fromItems, fromCopies);
        for (const char* existing : existingValues) {
          fromItems.clear();
          fromCopies.clear();
          StyleMergeScratch scratch;
          bool itemsMerged =
              writeMergedStyleValue(fromItems, existing, winners.items(), texts, scratch).ok();
          bool copiesMerged =
              writeMergedStyleValue(fromCopies, existing, winners.copies(), minify, scratch).ok();
          EXPECT_EQ(itemsMerged, copiesMerged) << existing;
          EXPECT_EQ(fromItems, fromCopies) << existing;
          fromItems.clear();
          fromCopies.clear();
          writeNewStyleValueBefore(fromItems, existing, winners.items(), texts);
          writeNewStyleValueBefore(fromCopies, existing, winners.copies(), minify);
          EXPECT_EQ(fromItems, fromCopies) << existing;
        }
      }
    }
  }
}

// The merge as its rules state it, one declaration against every other: names match ASCII
// case-insensitively, custom properties exactly; the computed normal declarations the attribute
// lacks come first, then the attribute's own but those an important computed one overrides, then
// the important computed ones (unless the attribute holds an important copy), stripped.
std::string mergedByRules(std::string_view existing,
                          const std::vector<CascadedDeclaration>& computed, bool minify) {
  auto written = [&](std::string_view name, std::string_view value) {
    std::string text;
    const CascadedDeclaration one[] = {{name, value, {}}};
    writeNewStyleValue(text, one, minify);
    if (!minify) text.pop_back();
    return text;
  };
  auto same = [](std::string_view a, std::string_view b) {
    return a.starts_with("--") ? a == b : equalsAsciiCaseInsensitive(a, b);
  };
  struct Own {
    std::string name;
    std::string text;
    bool important;
    bool dropped;
    bool overridden = false;
  };
  std::vector<Own> own;
  css::DeclarationParser parser = css::parseDeclarations(existing);
  while (std::optional<css::DeclarationItem> item = parser.next()) {
    const css::Declaration* declaration = std::get_if<css::Declaration>(&*item);
    bool dropped = declaration == nullptr;
    if (dropped) declaration = &*std::get<css::DeclarationError>(*item).declaration;
    own.push_back({std::string(declaration->name.view()),
                   written(declaration->name.view(), declaration->value),
                   !dropped && css::isImportant(declaration->value), dropped});
  }
  auto ownImportant = [&](std::string_view name) {
    return std::any_of(own.begin(), own.end(), [&](const Own& o) {
      return !o.dropped && o.important && same(o.name, name);
    });
  };
  std::vector<std::string> parts;
  for (const CascadedDeclaration& c : computed) {
    bool held = std::any_of(own.begin(), own.end(),
                            [&](const Own& o) { return !o.dropped && same(o.name, c.name); });
    if (!css::isImportant(c.value)) {
      if (!held) parts.push_back(written(c.name, c.value));
    } else if (!ownImportant(c.name)) {
      for (Own& o : own) o.overridden = o.overridden || (!o.dropped && same(o.name, c.name));
    }
  }
  for (const Own& o : own) {
    if (!o.overridden) parts.push_back(o.text);
  }
  for (const CascadedDeclaration& c : computed) {
    if (css::isImportant(c.value) && !ownImportant(c.name)) {
      parts.push_back(written(c.name, css::importantStripped(c.value)));
    }
  }
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : ";") + part;
  return out;
}

// Random attributes and computed declarations over names that match in another letter case,
// custom properties that must not, and long names that differ only in their middle, merged by
// both forms of the writer: each writes what the rules say. One scratch serves every merge, as
// it serves a document, so that attribute texts met again are merged from what it kept of them,
// each as read for its setting.
TEST(StyleAttributeWriter, MergesAsTheRulesSay) {
  const std::vector<std::string> names = {
      "color",
      "COLOR",
      "Color",
      "margin",
      "mArgin",
      "--x",
      "--X",
      "padding-top",
      "padding",
      "a_b",
      "-webkit-text-size-adjust",
      "-WEBKIT-text-size-ADJUST",
      "border-top-left-radius",
      "border-top-right-radius",
      "--prefix-aaaa-and-a-long-tail",
      "--prefix-aaab-and-a-long-tail",
      "--PREFIX-aaaa-and-a-long-tail",
      "z",
      "font-family-and-then-some-more-x",
      "font-family-and-then-some-more-y",
  };
  const std::vector<std::string> values = {
      "red", "1px !important",         "0 ! IMPORTANT", "'a b'", "\"c\"", "calc(1px + (2px",
      "",    "x !important !important"};
  std::mt19937 random(32);
  auto pick = [&](const std::vector<std::string>& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
  };
  std::uniform_int_distribution<int> count(0, 7);
  // The declarations and their values outlive the texts kept for them, as a stylesheet's do,
  // and the attribute texts outlive the scratch, as a document's do.
  std::deque<std::string> keptValues;
  std::deque<css::Declaration> sheet;
  std::deque<std::string> attributes;
  StyleMergeScratch scratch;
  DeclarationTexts texts[2] = {DeclarationTexts(false), DeclarationTexts(true)};
  for (int round = 0; round < 3000; ++round) {
    if (attributes.empty() || random() % 2 == 0) {
      std::string& text = attributes.emplace_back();
      for (int n = count(random); n > 0; --n) {
        std::string value = pick(values);
        if (value.starts_with("calc")) value = "calc(1px)";
        text += pick(names) + ": " + value + "; ";
      }
    }
    // An attribute text of its own, or one met before.
    const std::string& existing = attributes[random() % attributes.size()];
    std::vector<CascadedDeclaration> computed;
    std::vector<StyleItem> items;
    for (int n = count(random); n > 0; --n) {
      std::string name = pick(names);
      bool taken = std::any_of(computed.begin(), computed.end(),
                               [&](const CascadedDeclaration& c) { return c.name == name; });
      std::string value = pick(values);
      if (taken || value.empty()) continue;
      const css::Declaration& declaration = sheet.emplace_back(
          css::Declaration{css::TokenText(name), keptValues.emplace_back(value)});
      computed.push_back({declaration.name.view(), declaration.value, {}});
      items.push_back(StyleItem{&declaration, 0, static_cast<std::uint32_t>(sheet.size())});
    }
    for (bool minify : {false, true}) {
      std::string expected = mergedByRules(existing, computed, minify);
      std::string fromCopies;
      std::string fromItems;
      ASSERT_TRUE(writeMergedStyleValue(fromCopies, existing, computed, minify, scratch).ok())
          << existing;
      ASSERT_TRUE(writeMergedStyleValue(fromItems, existing, items, texts[minify], scratch).ok());
      EXPECT_EQ(fromCopies, expected) << existing;
      EXPECT_EQ(fromItems, expected) << existing;
    }
  }
}

// Past the bytes a scratch keeps, attributes are read for their merge only, and one that does
// not parse is not kept either: merged in turn with the kept ones, each still merges as it does
// with a scratch of its own.
TEST(StyleAttributeWriter, ScratchKeepsWhatItReadWithinItsBound) {
  std::string large;
  for (int i = 0; large.size() <= StyleMergeScratch::kKeptTextBytes; ++i) {
    large += "p" + std::to_string(i % 5000) + ": " + std::to_string(i) + "px; ";
  }
  large += "color: blue !important";
  const std::string texts[] = {"color: green; margin: 0", large,   "{{x}}",     "Color: red", large,
                               "color: green; margin: 0", "{{x}}", "Color: red"};
  const std::vector<CascadedDeclaration> computed = {
      {"color", "black !important", {}}, {"margin", "1px", {}}, {"top", "0", {}}};
  StyleMergeScratch shared;
  for (const std::string& existing : texts) {
    std::string fromShared;
    std::string alone;
    StyleMergeScratch own;
    bool sharedMerged = writeMergedStyleValue(fromShared, existing, computed, false, shared).ok();
    bool aloneMerged = writeMergedStyleValue(alone, existing, computed, false, own).ok();
    EXPECT_EQ(sharedMerged, aloneMerged) << existing.substr(0, 40);
    EXPECT_EQ(fromShared, alone) << existing.substr(0, 40);
  }
  EXPECT_LE(shared.texts.size(), StyleMergeScratch::kKeptTextBytes);
}

}  // namespace
}  // namespace parvane
