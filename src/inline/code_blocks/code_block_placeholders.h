#pragma once

#include <bitset>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "parvane/code_blocks.h"

namespace parvane {

// How a placeholder is written where a code block stood, so that the HTML or CSS parser takes it
// as neutral in that place and the serializer writes it back in a form that can be found again.
enum class PlaceholderForm {
  Token,          // letters and digits: text, names, values, raw text, comments
  NameToken,      // a Token within an attribute name
  HtmlComment,    // `<!--token-->`: where text would be moved (tables) or would open the body
  CssComment,     // `/*token*/`: between CSS rules, where a token would join the next selector
  Declaration,    // `token:0;`: where a CSS declaration stands, so that it is inlined like one
  BareAttribute,  // a token that forms an attribute name, which the serializer writes as `token=""`
};

// Finds code blocks and replaces them by placeholders, remembering each block so that restore()
// can put it back. Equal blocks written as Tokens share one placeholder, so that a selector such
// as `.btn-{{v}}` still matches `class="btn-{{v}}"`; every other block gets one of its own: two
// equal blocks standing as attribute names, or as declarations, would otherwise be one attribute
// or one property written twice, and only one would be kept.
class PlaceholderTable {
 public:
  PlaceholderTable(std::span<const CodeBlockDelimiters> delimiters,
                   std::span<const std::string_view> inputs);

  // The length of the code block that starts at `position`, or 0 when none does. A start
  // without its end is no block. Texts are read front to back, and views of one text that
  // share its end count as that text: each end is looked for past a point once, however many
  // starts precede it.
  std::size_t blockLengthAt(std::string_view text, std::size_t position);

  void write(std::string_view block, PlaceholderForm form, std::string& out);

  // Whether `text` holds the placeholders' prefix, in any case: a text read after the prefix
  // was chosen must not, or restore() would take it for a placeholder.
  bool occursIn(std::string_view text) const;

  // `output` with each placeholder, in the forms the serializer gives it, replaced by its block;
  // none once that would be longer than `limit` bytes, as a block written into many elements by
  // one placeholder can make it.
  std::optional<std::string> restore(std::string_view output, std::size_t limit) const;

 private:
  struct Block {
    std::string_view text;
    PlaceholderForm form;
  };

  // Where a delimiter's end was last looked for, counted back from the end of the text searched.
  struct EndSearch {
    const char* textEnd = nullptr;
    std::size_t fromRemaining = 0;   // where the search began
    std::size_t foundRemaining = 0;  // where the first end past it starts; npos when none does
  };

  // Where the first `delimiter`'s end at or after `from` starts in `text`, or npos.
  std::size_t findEnd(std::size_t delimiter, std::string_view text, std::size_t from);
  std::size_t restoreOne(std::string_view output, std::size_t tokenStart, std::string& out) const;

  std::vector<CodeBlockDelimiters> delimiters_;  // longest start first
  std::vector<EndSearch> endSearches_;           // one for each delimiter
  std::bitset<256> startBytes_;
  std::string prefix_;
  std::vector<Block> blocks_;
  std::unordered_map<std::string_view, std::size_t> tokenIndex_;
};

}  // namespace parvane
