/*
 * Renders short HTML strings with toPlainText and compares the whole resulting text, line breaks
 * included. Nearly every check goes through plain, which unwraps the Result and supplies a default
 * width of 78. The first test walks a table of markup and expected text, the second varies the
 * wrap width, and the third feeds very deep and very large trees. In that last test one input must
 * convert and the other must be refused with an error.
 */
#include "inline/text/plain_text.h"

#include <gtest/gtest.h>

#include <string>

namespace parvane {
namespace {

// A failed conversion is recorded as a test failure and comes back as an empty string, so the
// caller's comparison still runs. Do not use it for input that is expected to fail.
std::string plain(std::string_view html, std::size_t wordwrap = 78) {
  Result<std::string> text = toPlainText(html, PlainTextOptions{.wordwrap = wordwrap});
  // EXPECT rather than ASSERT, because gtest's fatal assertions return void and cannot stand in a
  // function that returns a string.
  EXPECT_TRUE(static_cast<bool>(text));
  return text ? text.value() : std::string();
}

struct Case {
  const char* name;
  const char* html;
  const char* text;
};

TEST(PlainText, BlocksHeadingsListsTablesAndLinks) {
  const Case cases[] = {
      {"white space collapses across elements", "<p>  a \n <b> b </b>\tc </p>", "a b c"},
      {"blocks on lines of their own", "<div>a</div><div>b<div>c</div>d</div>", "a\nb\nc\nd"},
      {"paragraphs set apart", "<p>a</p><p>b</p>x", "a\n\nb\n\nx"},
      {"headings set apart and underlined", "x<h1>Big title</h1><h2>Sub</h2><h3>Small</h3>y",
       "x\n\nBig title\n=========\n\nSub\n---\n\nSmall\n\ny"},
      {"br kept, an empty line included", "a<br>b<br><br>c", "a\nb\n\nc"},
      {"link text and address", "<a href=\"https://e.com/x\">Read</a>", "Read (https://e.com/x)"},
      {"a link that shows its address is written once",
       "<a href=\"https://e.com/\">e.com</a> <a href=\"mailto:a@b.c\">a@b.c</a>", "e.com a@b.c"},
      {"a link without text shows its address", "<a href=\"https://e.com/\"><img src=x></a>",
       "https://e.com/"},
      {"links within the page and scripts show no address",
       "<a href=\"#top\">Top</a> <a href=\"javascript:void(0)\">Go</a>", "Top Go"},
      {"image alt texts", "a <img alt=\"Logo\" src=x> b", "a Logo b"},
      {"bullets and numbers, nested lists indented",
       "<ul><li>one<li>two<ul><li>deep</ul></ul><ol start=3><li>c<li value=7>g<li>h</ol>",
       "* one\n* two\n  * deep\n3. c\n7. g\n8. h"},
      {"table rows on lines, cells apart",
       "<table><tr><td>Item</td><td>Price</td></tr><tr><td>Tea</td><td>$2</td></tr></table>",
       "Item Price\nTea $2"},
      {"hidden elements left out",
       "<head><title>T</title><style>p{}</style></head><div style=\"display:none\">pre</div>"
       "<span hidden>h</span><script>s()</script><div style=\"display: NONE !important\">i</div>"
       "<p style=\"display:none;display:block\">shown</p>",
       "shown"},
      {"a display in the style attribute makes a block or an inline",
       "<span style=\"display:block\">20</span><span style=\"display: block\">Clients</span>"
       "<div style=\"display:inline-block\">a</div> <div style=\"display:inline\">b</div>",
       "20\nClients\na b"},
      {"an important display wins over a later one",
       "<p style=\"display:none !important;display:block\">x</p>y", "y"},
      {"entities decoded, invisible padding dropped, no-break spaces kept",
       "<p>&copy; 2027&nbsp;&nbsp;A&zwnj;&#8203;B &amp; C</p>", "\xC2\xA9 2027  AB & C"},
      {"pre keeps its white space", "<pre>a  b\n  c</pre>d", "a  b\n  c\n\nd"},
      {"quotes", "<blockquote><p>a</p><p>b</p></blockquote>", "> a\n>\n> b"},
      {"rules", "a<hr>b", "a\n----------------------------------------\nb"},
  };
  // A mismatch does not end the loop, so one run reports every failing row, each by its name.
  for (const Case& c : cases) {
    EXPECT_EQ(plain(c.html), c.text) << c.name;
  }
}

TEST(PlainText, WrapsAtTheWidth) {
  // The width is inclusive: "aaa bbb" is exactly 7 columns and stays together, while adding " ccc"
  // would make 11.
  EXPECT_EQ(plain("<p>aaa bbb ccc ddd</p>", 7), "aaa bbb\nccc ddd");
  // A word longer than the line stands alone; a list item's next lines are indented.
  EXPECT_EQ(plain("<p>a https://example.com/long b</p>", 10), "a\nhttps://example.com/long\nb");
  // The bullet counts towards the width: "* one two" takes 9 of the 10 columns, so "three" moves
  // down and starts under "one".
  EXPECT_EQ(plain("<ul><li>one two three</ul>", 10), "* one two\n  three");
  // No-break spaces do not break; 0 never wraps.
  EXPECT_EQ(plain("<p>aa&nbsp;bb cc</p>", 6), "aa bb\ncc");
  EXPECT_EQ(plain("<p>aaa bbb ccc ddd</p>", 0), "aaa bbb ccc ddd");
  // Widths count code points, not bytes.
  EXPECT_EQ(plain("<p>\xC3\xA9\xC3\xA9\xC3\xA9 \xC3\xA9\xC3\xA9\xC3\xA9</p>", 7),
            "\xC3\xA9\xC3\xA9\xC3\xA9 \xC3\xA9\xC3\xA9\xC3\xA9");
}

TEST(PlainText, DeepNestingAndHugeTrees) {
  std::string deep;
  // The end tags are left out, so x lies inside 100000 open elements. Work that recursed once per
  // level could exhaust the stack here.
  for (int i = 0; i < 100000; ++i) deep += "<div>";
  deep += "x";
  EXPECT_EQ(plain(deep), "x");
  // Misnested formatting elements, recreated in every later paragraph.
  std::string quadratic = "<p>";
  // Each class differs because the HTML parser keeps at most three identical formatting elements
  // for recreation. With distinct attributes all 3000 stay listed.
  for (int i = 0; i < 3000; ++i) quadratic += "<b class=" + std::to_string(i) + ">";
  // The x in each paragraph makes the parser recreate all 3000 open b elements, so the markup asks
  // for about 3000 * 3000 = 9 million elements.
  for (int i = 0; i < 3000; ++i) quadratic += "<p>x";
  // Calls toPlainText directly, since plain would count the expected error as a failure.
  EXPECT_FALSE(static_cast<bool>(toPlainText(quadratic, {})));
}

}  // namespace
}  // namespace parvane
