#pragma once

#include <bitset>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "inline/code_blocks/code_blocks.h"

namespace parvane {

// How a placeholder is written where a code block stood, so that the HTML or CSS parser takes it
// as neutral in that place and the serializer writes it back in a form that can be found again.
enum class PlaceholderForm {
  Token,          // letters and digits: text, names, values, raw text, comments
  HtmlComment,    // `<!--token-->`: where text would be moved (tables) or would open the body
  CssComment,     // `/*token*/`: between CSS rules, where a token would join the next selector
  Declaration,    // `token:0;`: where a CSS declaration stands, so that it is inlined like one
  BareAttribute,  // a token that forms an attribute name, which the serializer writes as `token=""`
};

// Finds code blocks and replaces them by placeholders, remembering each block so that restore()
// can put it back. Identical blocks written in the same form share one placeholder.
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

  // `output` with each placeholder, in the forms the serializer gives it, replaced by its block.
  std::string restore(std::string_view output) const;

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
  std::unordered_map<std::string, std::size_t> indexOf_;
};

}  // namespace parvane
