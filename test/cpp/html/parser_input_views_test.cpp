// A document parsed from an input that outlives it views the texts and attribute values standing
// there as written. Whatever the tree builder appends to a viewed text, and whatever the tokenizer
// decodes, must read the same as in a document that copies everything, and the input must stay
// untouched.
#include <gtest/gtest.h>

#include <string>

#include "html/parser.h"
#include "html/serializer.h"

namespace parvane {
namespace {

std::string serialized(const Document& document) {
  SerializerHooks asWritten;
  std::string out;
  EXPECT_TRUE(serializeChildren(document, kDocumentNode, asWritten, out));
  return out;
}

std::string bodyOf(const std::string& out) {
  std::size_t begin = out.find("<body>");
  std::size_t end = out.rfind("</body>");
  if (begin == std::string::npos || end == std::string::npos) return out;
  return out.substr(begin + 6, end - begin - 6);
}

TEST(InputViews, ReadLikeCopiesAndLeaveTheInputAlone) {
  struct Case {
    const char* html;
    const char* body;  // as the document writes it back
  };
  const Case cases[] = {
      // Texts the tree builder grows after making them.
      {"<table>a<tr>b</tr>c</table>", "abc<table><tbody><tr></tr></tbody></table>"},
      {"<p>x<!--c-->y</p>", "<p>x<!--c-->y</p>"},
      {"a<b></b>c", "a<b></b>c"},
      {"<p>a</p>\n<table><td>1</td>z</table>",
       "<p>a</p>\nz<table><tbody><tr><td>1</td></tr></tbody></table>"},
      {"<table><tr>a<td>1</td>b</tr></table>",
       "ab<table><tbody><tr><td>1</td></tr></tbody></table>"},
      {"x</p>y", "x<p></p>y"},
      // Character references, NUL and line ends inside texts and values.
      {"a&amp;b&lt;c", "a&amp;b&lt;c"},
      {"<p title='a&amp;b' id=\"&gt;\" lang=x&lt;y dir=&zz>t</p>",
       "<p title=\"a&amp;b\" id=\">\" lang=\"x<y\" dir=\"&amp;zz\">t</p>"},
      {"<p title='a & b' id=\"1&\">t</p>", "<p title=\"a &amp; b\" id=\"1&amp;\">t</p>"},
      {"<p title='a\r\nb' id=\"c\rd\">x\r\ny\rz</p>", "<p title=\"a\nb\" id=\"c\nd\">x\ny\nz</p>"},
      {"<p class=\"a b\" title=t>x</p>", "<p class=\"a b\" title=\"t\">x</p>"},
      // Comments, well formed, ended early, bogus, and holding what the tokenizer rewrites.
      {"a<!-- c -->b<!---->", "a<!-- c -->b<!---->"},
      {"t<!-->a<!--->b<!--x--!>c<!--y", "t<!---->a<!---->b<!--x-->c<!--y-->"},
      {"t<?pi x><!x>a</ y>", "t<!--?pi x--><!--x-->a<!-- y-->"},
      {"t<!--a\r\nb\rc--><!--&amp;-->", "t<!--a\nb\nc--><!--&amp;-->"},
      {"<body class=k><body id=i title='&amp;'>x",
       "<html><head></head><body class=\"k\" id=\"i\" title=\"&amp;\">x</body></html>"},
  };
  for (const Case& c : cases) {
    std::string input = c.html;
    const std::string original = input;
    Document copied = parseHtml(std::string(input), 16, ParseMode::WholeDocument);
    Document viewing = parseHtml(input, 16, ParseMode::WholeDocument, Document::kNoNodeLimit,
                                 InputLifetime::OutlivesDocument);
    std::string out = serialized(viewing);
    EXPECT_EQ(out, serialized(copied)) << c.html;
    EXPECT_EQ(bodyOf(out), c.body) << c.html;
    EXPECT_EQ(input, original) << c.html;
  }
}

TEST(InputViews, NulInsideTextsAndValuesIsReplaced) {
  constexpr char kHtml[] = "<p title='a\0b' id=c\0d>x\0y</p>";
  const std::string input(kHtml, sizeof kHtml - 1);
  Document viewing = parseHtml(input, 16, ParseMode::WholeDocument, Document::kNoNodeLimit,
                               InputLifetime::OutlivesDocument);
  Document copied = parseHtml(std::string(input), 16, ParseMode::WholeDocument);
  EXPECT_EQ(serialized(viewing), serialized(copied));
  EXPECT_EQ(bodyOf(serialized(viewing)),
            "<p title=\"a\xEF\xBF\xBD"
            "b\" id=\"c\xEF\xBF\xBD"
            "d\">xy</p>");
}

TEST(InputViews, FragmentsViewTheirInputToo) {
  const std::string input = "<td title=\"a&amp;\">1</td>x<td>2";
  Document copied = parseHtmlFragment(std::string(input), 16, ns::html, "tr");
  Document viewing = parseHtmlFragment(input, 16, ns::html, "tr", Document::kNoNodeLimit,
                                       InputLifetime::OutlivesDocument);
  EXPECT_EQ(serialized(viewing), serialized(copied));
}

}  // namespace
}  // namespace parvane
