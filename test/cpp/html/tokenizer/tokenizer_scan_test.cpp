// The parser's run scans against byte-by-byte searches: the tokenizer's stop sets of every shape
// it uses and the tree builder's whitespace runs, with the byte that ends a run at every position
// around the sixteen-byte steps.

#include "html/tokenizer/tokenizer_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "html/tree/tree_builder.h"

namespace parvane::tokenizer_scan {
namespace {

std::size_t straightforwardFind(std::string_view input, std::size_t pos, std::string_view stops) {
  while (pos < input.size() && stops.find(input[pos]) == std::string_view::npos) ++pos;
  return pos;
}

struct StopSet {
  ByteSet set;
  std::string_view members;
};

TEST(TokenizerScan, FindsTheFirstStopAsAByteByByteSearchDoes) {
  static constexpr StopSet kSets[] = {
      {ByteSet(""), ""},
      {ByteSet(">"), ">"},
      {ByteSet("<&"), "<&"},
      {ByteSet("\"&"), "\"&"},
      {ByteSet("-<!"), "-<!"},
      {ByteSet(std::string_view("<&\0-", 4)), std::string_view("<&\0-", 4)},
      {ByteSet(std::string_view("\t\n\f />\0", 7)), std::string_view("\t\n\f />\0", 7)},
  };
  // Non-stop filler with high bytes, so that a signed comparison would go wrong.
  const std::string filler = "ab\xC3\xA9z\x80\xFFq";
  for (const StopSet& stops : kSets) {
    for (std::size_t length = 0; length <= 40; ++length) {
      std::string base;
      for (std::size_t i = 0; i < length; ++i) base.push_back(filler[i % filler.size()]);
      for (std::size_t start = 0; start <= length; start += (length > 20 ? 3 : 1)) {
        EXPECT_EQ(findFirstOf(base, start, stops.set), straightforwardFind(base, start, ""))
            << "no stop, length " << length << ", from " << start;
        for (char stop : stops.members) {
          for (std::size_t at = 0; at < length; ++at) {
            std::string input = base;
            input[at] = stop;
            // A second stop later must not win over the first.
            if (at + 5 < length) input[at + 5] = stop;
            EXPECT_EQ(findFirstOf(input, start, stops.set),
                      straightforwardFind(input, start, stops.members))
                << "stop " << int(stop) << " at " << at << ", length " << length << ", from "
                << start;
          }
        }
      }
    }
  }
}

TEST(TokenizerScan, WhitespaceRunsEndWhereAByteByByteSearchEndsThem) {
  const std::string white = "  \n\t \f\r   \n    ";
  for (char end : {'a', '\0', '\x0B', '\xA0', '<'}) {
    for (std::size_t length = 0; length <= 40; ++length) {
      std::string run;
      for (std::size_t i = 0; i < length; ++i) run.push_back(white[i % white.size()]);
      EXPECT_EQ(leadingWhitespace(run), length);
      EXPECT_EQ(leadingWhitespace(run + end + white), length) << "length " << length;
    }
  }
}

}  // namespace
}  // namespace parvane::tokenizer_scan
