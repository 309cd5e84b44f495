#pragma once

// The code blocks a text holds, found as the inliner finds them, for tests and fuzz targets that
// check that every block of an input comes out.

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "parvane/code_blocks.h"

namespace parvane::test_blocks {

// The blocks of `text` in order: at each position the longest start of `delimiters`, up to the
// first end after it.
inline std::vector<std::string> codeBlocksIn(std::string_view text,
                                             std::span<const CodeBlockDelimiters> delimiters) {
  std::vector<CodeBlockDelimiters> longestFirst(delimiters.begin(), delimiters.end());
  std::stable_sort(longestFirst.begin(), longestFirst.end(),
                   [](const auto& a, const auto& b) { return a.start.size() > b.start.size(); });
  std::vector<std::string> blocks;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t length = 0;
    for (const CodeBlockDelimiters& delimiter : longestFirst) {
      if (!text.substr(at).starts_with(delimiter.start)) continue;
      std::size_t end = text.find(delimiter.end, at + delimiter.start.size());
      if (end == std::string_view::npos) continue;
      length = end + delimiter.end.size() - at;
      break;
    }
    if (length == 0) {
      ++at;
      continue;
    }
    blocks.emplace_back(text.substr(at, length));
    at += length;
  }
  return blocks;
}

}  // namespace parvane::test_blocks
