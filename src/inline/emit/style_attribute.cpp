#include "inline/emit/style_attribute.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "base/text_hash.h"
#include "css/declarations.h"
#include "css/value_closing.h"
#include "css/values/property_families.h"
#include "css/values/value_check.h"
#include "css/white_space.h"
#include "html/escape.h"
#include "inline/emit/declaration_error.h"
#include "match/name_hash.h"

namespace parvane {
namespace {

std::string_view separator(bool minify) {
  return minify ? ":" : ": ";
}

constexpr std::array<bool, 256> byteSet(std::string_view bytes) {
  std::array<bool, 256> set{};
  for (char c : bytes) set[static_cast<unsigned char>(c)] = true;
  return set;
}

// Where the first byte of `set` stands in `text` at or after `from`, or the size of `text`.
std::size_t findByte(std::string_view text, std::size_t from, const std::array<bool, 256>& set) {
  while (from < text.size() && !set[static_cast<unsigned char>(text[from])]) ++from;
  return from;
}

// What an attribute's value cannot hold raw: an ampersand, since "&lt;" or "&copy;" would be read
// back as a character, and the double quote that ends it.
constexpr std::array<bool, 256> kAttributeBytes = byteSet("\"&");
// Where a value stops being copied as it is: the attribute's own bytes, the CSS string delimiters
// and the escape, after which a quote delimits nothing.
constexpr std::array<bool, 256> kValueBytes = byteSet("\"&'\\");
// Where a name needs the attribute escaping pass: the bytes it escapes, U+00A0 by its first byte.
constexpr std::array<bool, 256> kNameBytes = byteSet("\"&\xC2");
// Where a CSS string's scan stops: its escape, its delimiters and the newline that ends a bad one.
constexpr std::array<bool, 256> kStringBytes = byteSet("\"'\\\n");

// The reference for one byte of kAttributeBytes; a double quote as "&quot;", which the HTML
// parser reads back as the quote without ending the attribute.
std::string_view attributeReference(char c) {
  return c == '"' ? std::string_view("&quot;") : std::string_view("&amp;");
}

// Writes text of a value that is not the delimiter of a double-quoted string.
void appendValueText(std::string& out, std::string_view text) {
  std::size_t start = 0;
  for (std::size_t special = findByte(text, 0, kAttributeBytes); special < text.size();
       special = findByte(text, start, kAttributeBytes)) {
    out.append(text.data() + start, special - start);
    out.append(attributeReference(text[special]));
    start = special + 1;
  }
  out.append(text.data() + start, text.size() - start);
}

// Where a CSS string whose opening quote stands before `start` ends: after its closing quote, at
// the newline that makes it a bad string, or at the end of the value.
std::size_t stringEnd(std::string_view value, std::size_t start, char quote) {
  for (std::size_t i = findByte(value, start, kStringBytes); i < value.size();
       i = findByte(value, i + 1, kStringBytes)) {
    if (value[i] == '\\') {
      ++i;
    } else if (value[i] == quote) {
      return i + 1;
    } else if (value[i] == '\n') {
      return i;
    }
  }
  return value.size();
}

// Declaration values stand inside a double-quoted attribute. A double-quoted string with no
// single quote in it is written with single quotes, the other CSS string delimiter, which reads
// the same and keeps the attribute readable; any other double quote, such as one inside a
// single-quoted string, becomes "&quot;", since turning it into a single quote would change the
// value. Text between the bytes of kValueBytes is copied in runs, most values in one.
void appendClosedValue(std::string& out, std::string_view value) {
  std::size_t copied = 0;  // where the text not yet written starts
  std::size_t i = findByte(value, 0, kValueBytes);
  while (i < value.size()) {
    char c = value[i];
    if (c == '&') {
      out.append(value.data() + copied, i - copied).append("&amp;");
      copied = ++i;
    } else if (c == '\\') {
      // The escaped byte stays in the run unless the attribute cannot hold it raw.
      if (i + 1 < value.size() && kAttributeBytes[static_cast<unsigned char>(value[i + 1])]) {
        out.append(value.data() + copied, i + 1 - copied).append(attributeReference(value[i + 1]));
        copied = i + 2;
      }
      i = std::min(i + 2, value.size());
    } else {
      out.append(value.data() + copied, i - copied);
      std::size_t end = stringEnd(value, i + 1, c);
      std::string_view string = value.substr(i, end - i);
      bool closed = string.size() >= 2 && string.back() == c;
      std::string_view contents = string.substr(1, string.size() - 1 - (closed ? 1 : 0));
      if (c == '"' && contents.find('\'') == std::string_view::npos) {
        out.push_back('\'');
        appendValueText(out, contents);
        if (closed) out.push_back('\'');
      } else {
        appendValueText(out, string);
      }
      copied = i = end;
    }
    i = findByte(value, i, kValueBytes);
  }
  out.append(value.data() + copied, value.size() - copied);
}

// A value cut off by the end of its CSS text is written closed, so that the declarations
// written after it are not read as part of it.
void appendValue(std::string& out, std::string_view value) {
  std::string closed;
  if (css::closeOpenValue(value, closed)) value = closed;
  appendClosedValue(out, css::trimWhiteSpace(value));
}

// Names have their CSS escapes resolved, so they can hold any character. A quote there is part
// of the name rather than a string delimiter, so it is escaped like any attribute text; left raw
// it would end the attribute. Property names are mostly plain ASCII letters and hyphens, copied
// without the escaping pass.
void appendDeclaration(std::string& out, std::string_view name, std::string_view value,
                       bool minify) {
  if (findByte(name, 0, kNameBytes) == name.size()) {
    out.append(name);
  } else {
    escapeAttribute(out, name);
  }
  out.append(separator(minify));
  appendValue(out, value);
}

// The fields the writers read of the two forms a winning declaration comes in.
std::string_view nameOf(const CascadedDeclaration& declaration) {
  return declaration.name;
}
std::string_view nameOf(const StyleItem& item) {
  return item.name();
}
std::string_view valueOf(const CascadedDeclaration& declaration) {
  return declaration.value;
}
std::string_view valueOf(const StyleItem& item) {
  return item.value();
}
std::span<const css::Declaration> earlierInRuleOf(const CascadedDeclaration& declaration) {
  return declaration.earlierInRule;
}
std::span<const css::Declaration> earlierInRuleOf(const StyleItem&) {
  return {};
}

// Where the fallbacks written so far stand: the rule whose declarations were last written and
// the end of those written, so that the winners of one rule share its declarations once.
struct FallbackCursor {
  const css::Declaration* ruleStart = nullptr;
  const css::Declaration* writtenEnd = nullptr;
};

// The earlier declarations of the item's name in its rule, each followed by ";", their
// !important removed when `stripImportant` (as the winner's is where it is merged). A shorthand
// or longhand of the name declared among them is written in its place too, so that the family
// is written in the rule's order, as the client reads it ("padding: 5px; padding-top: 20px;
// padding: 10px" keeps the top at 10px); the declarations an earlier winner of the same rule
// wrote are not written again.
template <class Declaration>
void appendFallbacks(std::string& out, const Declaration& item, bool minify, bool stripImportant,
                     FallbackCursor& cursor) {
  std::span<const css::Declaration> earlier = earlierInRuleOf(item);
  if (earlier.empty()) return;
  const css::Declaration* from = earlier.data();
  if (cursor.ruleStart == earlier.data()) from = std::max(from, cursor.writtenEnd);
  bool wroteAny = false;
  for (const css::Declaration* at = from; at < earlier.data() + earlier.size(); ++at) {
    bool sameName = at->name.view() == nameOf(item);
    if (!sameName &&
        (!css::propertiesOverlap(at->name.view(), nameOf(item)) || css::isImportant(at->value))) {
      continue;
    }
    std::string_view value = at->value;
    if (stripImportant && css::isImportant(value)) value = css::importantStripped(value);
    appendDeclaration(out, at->name.view(), value, minify);
    out.push_back(';');
    wroteAny = true;
  }
  if (!wroteAny) return;
  cursor.ruleStart = earlier.data();
  cursor.writtenEnd = earlier.data() + earlier.size() + 1;
}

// Property names are ASCII case-insensitive, except custom property names ("--x"), which are
// compared as written.
bool isCustomProperty(std::string_view name) {
  return name.starts_with("--");
}

// Up to eight bytes of a name from `at`, lowered unless `exact`.
std::uint64_t nameChunk(std::string_view name, std::size_t at, std::size_t size, bool exact) {
  std::uint64_t bytes = 0;
  if (size == 8) {
    std::memcpy(&bytes, name.data() + at, 8);
  } else {
    bytes = tailWord(name.data() + at, size);
  }
  return exact ? bytes : loweredWord(bytes);
}

// Compared eight bytes at a time, the last eight overlapping the ones before, as the names of a
// merge are mostly found: each is compared to the one it matches.
bool sameProperty(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const bool exact = isCustomProperty(a);
  if (a.size() < 8) return nameChunk(a, 0, a.size(), exact) == nameChunk(b, 0, b.size(), exact);
  for (std::size_t at = 0; at + 8 < a.size(); at += 8) {
    if (nameChunk(a, at, 8, exact) != nameChunk(b, at, 8, exact)) return false;
  }
  return nameChunk(a, a.size() - 8, 8, exact) == nameChunk(b, b.size() - 8, 8, exact);
}

// Names that sameProperty takes for one hash alike: lowered, unless a custom property's.
std::size_t propertyHash(std::string_view name) {
  return static_cast<std::size_t>(isCustomProperty(name) ? textHash(name)
                                                         : nameHash(NameKind::LocalName, name));
}

using ReadAttribute = StyleMergeScratch::ReadAttribute;

// The name table of an attribute read into the scratch, where index + 1 of the last of its
// declarations of each name is found; the others of that name are chained by nextSameName.
class OwnNames {
 public:
  OwnNames(StyleMergeScratch& scratch, const ReadAttribute& attribute)
      : scratch_(scratch),
        first_(attribute.first),
        start_(attribute.tableStart),
        mask_(attribute.tableMask) {}

  // Adds the table of the attribute's declarations, read already, to the scratch's tables.
  static void build(StyleMergeScratch& scratch, ReadAttribute& attribute) {
    // At most two thirds full, so that probes stay short.
    std::size_t size = 8;
    while (2 * size < 3 * std::size_t{attribute.count}) size *= 2;
    attribute.tableStart = static_cast<std::uint32_t>(scratch.nameTable.size());
    attribute.tableMask = static_cast<std::uint32_t>(size - 1);
    scratch.nameTable.resize(scratch.nameTable.size() + size, 0);
    OwnNames names(scratch, attribute);
    for (std::uint32_t i = 0; i < attribute.count; ++i) {
      StyleMergeScratch::OwnDeclaration& own = scratch.own[attribute.first + i];
      if (own.dropped) continue;
      std::uint32_t& slot = names.slotFor(scratch.nameOf(own));
      own.nextSameName = slot;
      slot = i + 1;
    }
  }

  // Index + 1 of the last own declaration named `name`, or 0.
  std::uint32_t last(std::string_view name) { return slotFor(name); }

 private:
  std::uint32_t& slotFor(std::string_view name) {
    for (std::size_t at = propertyHash(name) & mask_;; at = (at + 1) & mask_) {
      std::uint32_t& slot = scratch_.nameTable[start_ + at];
      if (slot == 0 || sameProperty(scratch_.nameOf(scratch_.own[first_ + slot - 1]), name)) {
        return slot;
      }
    }
  }

  StyleMergeScratch& scratch_;
  std::size_t first_;
  std::size_t start_;
  std::size_t mask_;
};

bool anyImportant(const StyleMergeScratch& scratch, const ReadAttribute& attribute,
                  std::uint32_t chain) {
  for (; chain != 0; chain = scratch.own[attribute.first + chain - 1].nextSameName) {
    if (scratch.own[attribute.first + chain - 1].important) return true;
  }
  return false;
}

// The attribute text kept in the scratch as read with these settings, if any.
const ReadAttribute* findRead(const StyleMergeScratch& scratch, std::string_view text,
                              std::uint64_t hash, bool minify, bool validateValues) {
  if (scratch.readTable.empty()) return nullptr;
  std::size_t mask = scratch.readTable.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    std::uint32_t index = scratch.readTable[at];
    if (index == 0) return nullptr;
    const ReadAttribute& read = scratch.read[index - 1];
    if (read.hash == hash && read.minify == minify && read.validateValues == validateValues &&
        read.text == text) {
      return &read;
    }
  }
}

void keepRead(StyleMergeScratch& scratch, const ReadAttribute& attribute) {
  scratch.read.push_back(attribute);
  auto insert = [&](std::uint32_t index) {
    std::size_t mask = scratch.readTable.size() - 1;
    std::size_t at = scratch.read[index - 1].hash & mask;
    while (scratch.readTable[at] != 0) at = (at + 1) & mask;
    scratch.readTable[at] = index;
  };
  // At most half full.
  if (2 * scratch.read.size() > scratch.readTable.size()) {
    scratch.readTable.assign(std::bit_ceil(std::max<std::size_t>(64, 4 * scratch.read.size())), 0);
    for (std::uint32_t index = 1; index <= scratch.read.size(); ++index) insert(index);
  } else {
    insert(static_cast<std::uint32_t>(scratch.read.size()));
  }
}

// Reads the declarations of an existing attribute onto the end of the scratch's storage, each
// as it is written back. Fails when the text does not parse; `complete` is false when the stop
// ended the reading early.
Result<void> readOwnDeclarations(std::string_view existing, bool minify,
                                 OwnDeclarationRewrite* rewrite, bool validateValues,
                                 StyleMergeScratch& scratch, ReadAttribute& attribute,
                                 bool& complete) {
  attribute.first = static_cast<std::uint32_t>(scratch.own.size());
  attribute.count = 0;
  complete = true;
  // At most one declaration per ";" and one after the last: room made once per attribute, and
  // doubled when it runs short, so that a huge attribute does not leave the list at twice its
  // size while it grows and many small ones do not reallocate it each time.
  std::size_t mostDeclarations = 1;
  for (std::size_t at = existing.find(';'); at != std::string_view::npos;
       at = existing.find(';', at + 1)) {
    ++mostDeclarations;
  }
  std::size_t wanted = scratch.own.size() + mostDeclarations;
  if (wanted > scratch.own.capacity()) {
    scratch.own.reserve(std::max(wanted, 2 * scratch.own.capacity()));
  }
  css::DeclarationParser parser = css::parseDeclarations(existing);
  while (std::optional<css::DeclarationItem> item = parser.next()) {
    const css::Declaration* declaration = std::get_if<css::Declaration>(&*item);
    // A declaration the browser drops is written back where it stands, overriding nothing.
    bool dropped = false;
    if (!declaration) {
      const auto& error = std::get<css::DeclarationError>(*item);
      if (error.kind != css::DeclarationError::Kind::InvalidValue) {
        return fromDeclarationError(error);
      }
      declaration = &*error.declaration;
      dropped = true;
    }
    std::string_view value = declaration->value;
    if (validateValues && !dropped &&
        css::values::checkDeclaration(declaration->name.view(), value) ==
            css::values::Validity::Invalid) {
      continue;
    }
    if (rewrite && !dropped) {
      std::optional<std::string_view> rewritten = rewrite->rewrite(declaration->name, value);
      if (!rewritten) continue;
      value = *rewritten;
    }
    if ((attribute.count + 1) % StyleMergeScratch::kStopCheckInterval == 0 &&
        scratch.stop.stop_requested()) {
      complete = false;
      break;
    }
    StyleMergeScratch::OwnDeclaration& own = scratch.own.emplace_back();
    ++attribute.count;
    own.textStart = static_cast<std::uint32_t>(scratch.texts.size());
    scratch.texts.append(declaration->name.view());
    own.nameSize = static_cast<std::uint32_t>(scratch.texts.size() - own.textStart);
    appendDeclaration(scratch.texts, declaration->name, value, minify);
    own.important = !dropped && css::isImportant(value);
    own.dropped = dropped;
  }
  attribute.textEnd = static_cast<std::uint32_t>(scratch.texts.size());
  OwnNames::build(scratch, attribute);
  return {};
}

// Writes the style value of the declarations whose texts `text` gives, each after the
// fallbacks it carries.
template <class Declaration, class Text>
void writeNew(std::string& out, std::span<const Declaration> declarations, bool minify, Text text) {
  bool first = true;
  FallbackCursor cursor;
  for (const Declaration& item : declarations) {
    if (minify && !first) out.push_back(';');
    appendFallbacks(out, item, minify, false, cursor);
    text(item);
    if (!minify) out.push_back(';');
    first = false;
  }
}

// The unminified form already ends each declaration with ";".
void appendUnparsed(std::string& out, std::string_view unparsed, bool minify, bool afterAny) {
  if (minify && afterAny) out.push_back(';');
  escapeAttribute(out, unparsed);
}

// Merges the declarations, writing each normal one the attribute lacks as `text` gives it.
template <class Declaration, class Text>
Result<void> writeMerged(std::string& out, std::string_view existing,
                         std::span<const Declaration> declarations, bool minify,
                         StyleMergeScratch& scratch, OwnDeclarationRewrite* rewrite,
                         bool validateValues, bool keepImportant, Text text) {
  // A rewrite may write an attribute text differently each time: those are read every time.
  const bool keepable = rewrite == nullptr;
  const std::uint64_t hash = keepable ? textHash(existing) : 0;
  const ReadAttribute* found =
      keepable ? findRead(scratch, existing, hash, minify, validateValues) : nullptr;
  ReadAttribute attribute;
  // Where the scratch's storage ended before an attribute read for this merge only.
  const std::size_t ownMark = scratch.own.size();
  const std::size_t textMark = scratch.texts.size();
  const std::size_t tableMark = scratch.nameTable.size();
  bool kept = false;
  if (found) {
    attribute = *found;
  } else {
    attribute.text = existing;
    attribute.hash = hash;
    attribute.minify = minify;
    attribute.validateValues = validateValues;
    bool complete = true;
    Result<void> read = readOwnDeclarations(existing, minify, rewrite, validateValues, scratch,
                                            attribute, complete);
    if (!read) {
      scratch.own.resize(ownMark);
      scratch.texts.resize(textMark);
      scratch.nameTable.resize(tableMark);
      scratch.ownCount = 0;
      return read;
    }
    kept = keepable && complete && scratch.texts.size() <= StyleMergeScratch::kKeptTextBytes;
    if (kept) keepRead(scratch, attribute);
  }
  scratch.ownCount = attribute.count;
  StyleMergeScratch::OwnDeclaration* own = scratch.own.data() + attribute.first;
  for (std::uint32_t i = 0; i < attribute.count; ++i) own[i].overridden = false;
  OwnNames names(scratch, attribute);
  // Whether each computed declaration is important, read once for the two passes that ask.
  std::vector<unsigned char>& important = scratch.computedImportant;
  important.clear();
  for (const Declaration& item : declarations) important.push_back(css::isImportant(valueOf(item)));

  bool first = true;
  FallbackCursor cursor;
  auto startDeclaration = [&] {
    if (!first) out.push_back(';');
    first = false;
  };
  // Computed normal declarations the attribute lacks; important ones take the place of the
  // attribute's normal copies unless it holds an important copy.
  for (std::size_t i = 0; i < declarations.size(); ++i) {
    const Declaration& item = declarations[i];
    std::uint32_t chain = names.last(nameOf(item));
    if (important[i]) {
      if (anyImportant(scratch, attribute, chain)) continue;
      for (; chain != 0; chain = own[chain - 1].nextSameName) own[chain - 1].overridden = true;
    } else if (chain == 0) {
      startDeclaration();
      appendFallbacks(out, item, minify, false, cursor);
      text(item);
    }
  }
  for (std::uint32_t i = 0; i < attribute.count; ++i) {
    if (own[i].overridden) continue;
    startDeclaration();
    out.append(scratch.writtenOf(attribute, i));
  }
  for (std::size_t i = 0; i < declarations.size(); ++i) {
    const Declaration& item = declarations[i];
    if (!important[i]) continue;
    if (anyImportant(scratch, attribute, names.last(nameOf(item)))) continue;
    startDeclaration();
    appendFallbacks(out, item, minify, !keepImportant, cursor);
    appendDeclaration(out, nameOf(item),
                      keepImportant ? valueOf(item) : css::importantStripped(valueOf(item)),
                      minify);
  }
  if (!found && !kept) {
    scratch.own.resize(ownMark);
    scratch.texts.resize(textMark);
    scratch.nameTable.resize(tableMark);
  }
  return {};
}

}  // namespace

FormattedDeclarations::FormattedDeclarations(std::span<const css::Declaration> declarations,
                                             bool minify) {
  starts_.reserve(declarations.size() + 1);
  for (const css::Declaration& declaration : declarations) {
    starts_.push_back(texts_.size());
    appendDeclaration(texts_, declaration.name, declaration.value, minify);
  }
  starts_.push_back(texts_.size());
}

std::string_view DeclarationTexts::textOf(const StyleItem& item) {
  for (const FormattedSource& source : sources_) {
    std::size_t index = item.sourceOrder - std::size_t{source.firstOrder};
    if (item.sourceOrder >= source.firstOrder && index < source.declarations.size() &&
        &source.declarations[index] == item.declaration) {
      return (*source.texts)[index];
    }
  }
  if (item.sourceOrder >= slots_.size()) {
    slots_.resize(std::max<std::size_t>(item.sourceOrder + 1, 2 * slots_.size()));
  }
  Slot& slot = slots_[item.sourceOrder];
  if (slot.declaration != item.declaration) {
    slot.declaration = item.declaration;
    slot.start = texts_.size();
    appendDeclaration(texts_, item.name(), item.value(), minify_);
    slot.size = texts_.size() - slot.start;
  }
  return std::string_view(texts_).substr(slot.start, slot.size);
}

void writeNewStyleValue(std::string& out, std::span<const CascadedDeclaration> declarations,
                        bool minify) {
  writeNew(out, declarations, minify, [&](const CascadedDeclaration& item) {
    appendDeclaration(out, item.name, item.value, minify);
  });
}

void writeNewStyleValue(std::string& out, std::span<const StyleItem> declarations,
                        DeclarationTexts& texts) {
  writeNew(out, declarations, texts.minify(),
           [&](const StyleItem& item) { out.append(texts.textOf(item)); });
}

void writeNewStyleValueBefore(std::string& out, std::string_view unparsed,
                              std::span<const CascadedDeclaration> declarations, bool minify) {
  writeNewStyleValue(out, declarations, minify);
  appendUnparsed(out, unparsed, minify, !declarations.empty());
}

void writeNewStyleValueBefore(std::string& out, std::string_view unparsed,
                              std::span<const StyleItem> declarations, DeclarationTexts& texts) {
  writeNewStyleValue(out, declarations, texts);
  appendUnparsed(out, unparsed, texts.minify(), !declarations.empty());
}

Result<void> writeMergedStyleValue(std::string& out, std::string_view existing,
                                   std::span<const CascadedDeclaration> declarations, bool minify,
                                   StyleMergeScratch& scratch, OwnDeclarationRewrite* rewrite,
                                   bool validateValues, bool keepImportant) {
  return writeMerged(out, existing, declarations, minify, scratch, rewrite, validateValues,
                     keepImportant, [&](const CascadedDeclaration& item) {
                       appendDeclaration(out, item.name, item.value, minify);
                     });
}

Result<void> writeMergedStyleValue(std::string& out, std::string_view existing,
                                   std::span<const StyleItem> declarations, DeclarationTexts& texts,
                                   StyleMergeScratch& scratch, bool validateValues,
                                   bool keepImportant) {
  return writeMerged(out, existing, declarations, texts.minify(), scratch, nullptr, validateValues,
                     keepImportant, [&](const StyleItem& item) { out.append(texts.textOf(item)); });
}

}  // namespace parvane
