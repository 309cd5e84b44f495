#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "css/declarations.h"
#include "inline/cascade/style_map.h"
#include "parvane/errors.h"

namespace parvane {

// A winning declaration as it is written: its name, its raw value ("!important" included when
// written) or the value var() resolution made of it, and, when fallbacks are kept, the
// declarations of its rule before it.
struct CascadedDeclaration {
  std::string_view name;
  std::string_view value;
  // Those of the same name are the fallbacks a client that rejects the value would use, written
  // before it.
  std::span<const css::Declaration> earlierInRule;
};

// The value of a new style attribute: "name: value;" per declaration, or "name:value" joined by
// ";" when minified. `declarations` are in the order to write them (cascade order). Values are
// trimmed; a double-quoted CSS string without a single quote in it is written with single
// quotes, and every other double quote, ampersands, and quotes in names are written as
// character references, so the text reads back as it was.
// Each declaration is preceded by the fallbacks it carries (see
// CascadedDeclaration::earlierInRule), here and in the functions below.
void writeNewStyleValue(std::string& out, std::span<const CascadedDeclaration> declarations,
                        bool minify);

// The texts of a stylesheet's declarations as a style attribute holds them ("name: value", or
// "name:value" minified), in the stylesheet's order, so that a stylesheet that many calls share
// has each declaration trimmed and escaped once rather than once per call.
class FormattedDeclarations {
 public:
  FormattedDeclarations(std::span<const css::Declaration> declarations, bool minify);

  std::size_t size() const { return starts_.size() - 1; }
  std::string_view operator[](std::size_t index) const {
    return std::string_view(texts_).substr(starts_[index], starts_[index + 1] - starts_[index]);
  }

 private:
  std::string texts_;
  // Where each text starts, and where the last one ends.
  std::vector<std::size_t> starts_;
};

// The declarations of one of a call's stylesheets, numbered in source order from `firstOrder`,
// with their texts formatted already.
struct FormattedSource {
  std::uint32_t firstOrder = 0;
  std::span<const css::Declaration> declarations;
  const FormattedDeclarations* texts = nullptr;
};

// The text of each stylesheet declaration as a style attribute holds it, kept from element to
// element of a call: a declaration that wins on many elements is trimmed and escaped once. The
// texts of the call's stylesheets come formatted with them; any other declaration is formatted
// here on first use. Grows with the call's CSS, never per element; the declarations and formatted
// texts must outlive it, as the call's stylesheets outlive its emission.
class DeclarationTexts {
 public:
  // Sized for a typical stylesheet up front, as growing from nothing reallocated both a few times
  // on every small document.
  DeclarationTexts(bool minify, std::span<const FormattedSource> sources)
      : minify_(minify), sources_(sources) {
    slots_.reserve(256);
    texts_.reserve(4096);
  }
  explicit DeclarationTexts(bool minify) : DeclarationTexts(minify, {}) {}

  bool minify() const { return minify_; }
  // The view is valid until the next textOf().
  std::string_view textOf(const StyleItem& item);

 private:
  // One place in source order; `declaration` tells whether the text is that of the item asked.
  struct Slot {
    const css::Declaration* declaration = nullptr;
    std::size_t start = 0;
    std::size_t size = 0;
  };

  bool minify_;
  std::span<const FormattedSource> sources_;
  std::vector<Slot> slots_;
  std::string texts_;
};

// The same for the winning declarations as the style map holds them, which is how they are
// written when they carry no fallbacks and var() resolution rewrites none of them: a copy into
// CascadedDeclaration records would only repeat them, and their texts are found in `texts`.
void writeNewStyleValue(std::string& out, std::span<const StyleItem> declarations,
                        DeclarationTexts& texts);

// For an existing style attribute that does not parse: the new style value of `declarations`,
// then the attribute's text as it was (a template placeholder, say), which is not looked into.
void writeNewStyleValueBefore(std::string& out, std::string_view unparsed,
                              std::span<const CascadedDeclaration> declarations, bool minify);
void writeNewStyleValueBefore(std::string& out, std::string_view unparsed,
                              std::span<const StyleItem> declarations, DeclarationTexts& texts);

// Room the style attribute merge reuses from element to element, so that merging allocates
// nothing once it has met an attribute as large. It also keeps what it read of the attributes
// it merged into, up to kKeptTextBytes of their texts, as a document's style attributes mostly
// repeat a few texts: an attribute text met again is not read again. The texts of those
// attributes must outlive the scratch, as a document's attribute values outlive its emission.
struct StyleMergeScratch {
  // One declaration of an existing attribute. Its texts stand in `texts`, one after the other:
  // the name (escapes resolved), then "name: value" as it is written back, which runs to where
  // the next declaration's texts start. An attribute of millions of declarations costs a few
  // words each, not two strings each.
  struct OwnDeclaration {
    std::uint32_t textStart = 0;
    std::uint32_t nameSize = 0;
    // Index + 1, within its attribute, of the one before it with the same name; 0 for none.
    std::uint32_t nextSameName = 0;
    bool important = false;
    bool overridden = false;
    // A browser drops it for its value, so it takes no part in the merge.
    bool dropped = false;
  };
  // One attribute text as read: its declarations own[first, first + count), whose texts end at
  // textEnd, and its name table, nameTable[tableStart, tableStart + tableMask], open addressing
  // by property name, index + 1 of the last declaration of each name.
  struct ReadAttribute {
    std::string_view text;
    std::uint64_t hash = 0;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    std::uint32_t textEnd = 0;
    std::uint32_t tableStart = 0;
    std::uint32_t tableMask = 0;
    // What the reading depends on besides the text.
    bool minify = false;
    bool validateValues = false;
  };

  std::string_view nameOf(const OwnDeclaration& item) const {
    return std::string_view(texts).substr(item.textStart, item.nameSize);
  }
  // The text written back for the `index`th declaration of `attribute`.
  std::string_view writtenOf(const ReadAttribute& attribute, std::size_t index) const {
    const OwnDeclaration& item = own[attribute.first + index];
    std::size_t start = item.textStart + item.nameSize;
    std::size_t end = index + 1 < attribute.count ? own[attribute.first + index + 1].textStart
                                                  : attribute.textEnd;
    return std::string_view(texts).substr(start, end - start);
  }

  std::vector<OwnDeclaration> own;
  std::string texts;
  std::vector<std::uint32_t> nameTable;
  // The attributes kept, and open addressing over them by text: index + 1 into `read`.
  std::vector<ReadAttribute> read;
  std::vector<std::uint32_t> readTable;
  // The declarations of the attribute merged last.
  std::size_t ownCount = 0;
  // Per computed declaration, whether it is important.
  std::vector<unsigned char> computedImportant;
  // The call's stop, asked every kStopCheckInterval own declarations: once it is requested the
  // merge ends early, incomplete, and the caller, asking the same token, throws it away.
  std::stop_token stop;
  static constexpr std::size_t kStopCheckInterval = 4096;
  // Beyond this, attributes are read for their merge only and not kept.
  static constexpr std::size_t kKeptTextBytes = std::size_t{1} << 20;
};

// Changes the attribute's own declarations as they are merged.
class OwnDeclarationRewrite {
 public:
  virtual ~OwnDeclarationRewrite() = default;
  // The value to write for one own declaration (raw, "!important" included), or nothing to leave
  // it out. The view must stay valid until the next call.
  virtual std::optional<std::string_view> rewrite(std::string_view name,
                                                  std::string_view value) = 0;
};

// Merges computed declarations into an element's existing style attribute value and writes the
// result. Property names match ASCII case-insensitively (custom properties "--x" exactly), and
// every copy of a name in the attribute takes part. The attribute's own declarations win over
// normal computed ones, and its important ones over every computed one, as in the cascade; a
// computed important declaration takes the place of the attribute's normal copies.
//
// Computed normal declarations the attribute lacks come first, then the attribute's own, then
// the computed important ones without their "!important": written last, they win over the
// attribute's normal declarations also where a shorthand and its longhands meet, while the
// attribute's own important ones still win over them. Fails when the existing value does not
// parse. With `rewrite`, each own declaration is written as it says; with `validateValues`, an
// own declaration that a browser would reject is left out, so that a computed one wins; with
// `keepImportant`, the computed important ones keep their "!important".
Result<void> writeMergedStyleValue(std::string& out, std::string_view existing,
                                   std::span<const CascadedDeclaration> declarations, bool minify,
                                   StyleMergeScratch& scratch,
                                   OwnDeclarationRewrite* rewrite = nullptr,
                                   bool validateValues = false, bool keepImportant = false);
Result<void> writeMergedStyleValue(std::string& out, std::string_view existing,
                                   std::span<const StyleItem> declarations, DeclarationTexts& texts,
                                   StyleMergeScratch& scratch, bool validateValues = false,
                                   bool keepImportant = false);

}  // namespace parvane
