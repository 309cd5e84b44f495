/*
 * Parses HTML fragments, serializes them in a chosen output form and compares the result with the
 * exact markup expected. Each case pairs one input with its XML and its ASCII output, and the
 * parameterized test runs both forms on it. A last test sets both options at once, where the rules
 * for XML and for ASCII meet in the same attribute, text and style element.
 */
#include "html/output_form.h"

#include <gtest/gtest.h>

#include <string>

#include "html/parser.h"
#include "html/serializer.h"

namespace parvane {
namespace {

// Parses as a fragment, so the output has just the markup of the input, with no html or body
// element around it.
std::string serialized(std::string_view fragment, OutputForm form) {
  Document document = parseHtml(fragment, 64, ParseMode::Fragment);
  std::string out;
  SerializerHooks asWritten;
  // A failed expectation does not stop here, so the caller's comparison still shows what was
  // written.
  EXPECT_TRUE(serializeChildren(document, kDocumentNode, asWritten, out, form));
  return out;
}

struct FormCase {
  // Used as the test's name, which in GoogleTest must be unique and made of letters, digits and
  // underscores.
  const char* name;
  const char* html;
  std::string xml;
  std::string ascii;
};

// Has no state of its own; it ties the parameter type to the test.
class OutputForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(OutputForms, WriteTheMarkupOfTheForm) {
  const FormCase& c = GetParam();
  EXPECT_EQ(serialized(c.html, OutputForm{.xml = true}), c.xml) << c.html;
  EXPECT_EQ(serialized(c.html, OutputForm{.ascii = true}), c.ascii) << c.html;
  // The plain form has no expected text in the cases; it must only equal the form with xml set to
  // false.
  EXPECT_EQ(serialized(c.html, OutputForm{}), serialized(c.html, OutputForm{.xml = false}));
}

// In XML an element's xmlns follows its own attributes, and a child repeats it only where the
// namespace changes, as p does inside foreignObject. An undeclared prefix gets a declaration too:
// mc is bound to urn:x-prefix:mc. XML predefines no nbsp, so that space becomes &#160; there but
// stays &nbsp; in ASCII output. Other characters beyond ASCII become hexadecimal references of
// their code point: C3 A9 is U+00E9 and gives &#xE9;.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutputForms,
    ::testing::Values(
        FormCase{"VoidElementsClosed", "<p>a<br>b<img src=x alt><input disabled></p>",
                 "<p xmlns=\"http://www.w3.org/1999/xhtml\">a<br />b<img src=\"x\" alt=\"\" />"
                 "<input disabled=\"\" /></p>",
                 "<p>a<br>b<img src=\"x\" alt=\"\"><input disabled=\"\"></p>"},
        FormCase{"ReferencesXmlKnowsAndAsciiNeeds",
                 "<p title=\"a<b &nbsp;\xC3\xA9\">&nbsp;\xC3\xA9 \xF0\x9F\x98\x80 &amp; &lt;</p>",
                 "<p title=\"a&lt;b &#160;\xC3\xA9\" xmlns=\"http://www.w3.org/1999/xhtml\">"
                 "&#160;\xC3\xA9 \xF0\x9F\x98\x80 &amp; &lt;</p>",
                 "<p title=\"a<b &nbsp;&#xE9;\">&nbsp;&#xE9; &#x1F600; &amp; &lt;</p>"},
        // Names are no place for a reference: they stay as written.
        FormCase{"NamesLeftAsWritten", "<x-\xC3\xA9 d\xC3\xA9=\"\xC3\xA9\">a</x-\xC3\xA9>",
                 "<x-\xC3\xA9 d\xC3\xA9=\"\xC3\xA9\" xmlns=\"http://www.w3.org/1999/xhtml\">a"
                 "</x-\xC3\xA9>",
                 "<x-\xC3\xA9 d\xC3\xA9=\"&#xE9;\">a</x-\xC3\xA9>"},
        FormCase{"NamespacesDeclaredWhereTheyChange",
                 "<svg><a xlink:href=\"#x\"><circle/></a><foreignObject><p>t</p></foreignObject>"
                 "</svg><math><mi>x</mi></math>",
                 "<svg xmlns=\"http://www.w3.org/2000/svg\"><a xlink:href=\"#x\" "
                 "xmlns:xlink=\"http://www.w3.org/1999/xlink\"><circle></circle></a>"
                 "<foreignObject><p xmlns=\"http://www.w3.org/1999/xhtml\">t</p></foreignObject>"
                 "</svg><math xmlns=\"http://www.w3.org/1998/Math/MathML\"><mi>x</mi></math>",
                 "<svg><a xlink:href=\"#x\"><circle></circle></a><foreignObject><p>t</p>"
                 "</foreignObject></svg><math><mi>x</mi></math>"},
        // A prefix is declared once, where no open element declares it yet.
        FormCase{"PrefixesDeclaredOnce",
                 "<svg xmlns:xlink=\"http://www.w3.org/1999/xlink\"><use xlink:href=\"#a\"/></svg>"
                 "<div mc:edit=\"a\"><o:p mc:label=\"b\"></o:p></div><p mc:edit=\"c\"></p>",
                 "<svg xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                 "xmlns=\"http://www.w3.org/2000/svg\"><use xlink:href=\"#a\"></use></svg>"
                 "<div mc:edit=\"a\" xmlns=\"http://www.w3.org/1999/xhtml\" "
                 "xmlns:mc=\"urn:x-prefix:mc\"><o:p mc:label=\"b\" "
                 "xmlns:o=\"urn:schemas-microsoft-com:office:office\"></o:p></div>"
                 "<p mc:edit=\"c\" xmlns=\"http://www.w3.org/1999/xhtml\" "
                 "xmlns:mc=\"urn:x-prefix:mc\"></p>",
                 "<svg xmlns:xlink=\"http://www.w3.org/1999/xlink\"><use xlink:href=\"#a\"></use>"
                 "</svg><div mc:edit=\"a\"><o:p mc:label=\"b\"></o:p></div><p mc:edit=\"c\"></p>"},
        FormCase{
            "NamesXmlCannotHoldLeftOut", "<img border==\"0\" 0\"=1 a:b:c=2 alt=x>",
            "<img border=\"=&quot;0&quot;\" alt=\"x\" xmlns=\"http://www.w3.org/1999/xhtml\" />",
            "<img border=\"=&quot;0&quot;\" 0\"=\"1\" a:b:c=\"2\" alt=\"x\">"},
        FormCase{"CommentsWithoutDoubleDashes",
                 "<!-- a -- b --->\xC3\xA9<!--[if mso]><b>\xC3\xA9</b><![endif]-->",
                 "<!-- a - - b - -->\xC3\xA9<!--[if mso]><b>\xC3\xA9</b><![endif]-->",
                 "<!-- a -- b --->&#xE9;<!--[if mso]><b>&#xE9;</b><![endif]-->"},
        // Style text gets CSS escapes, closed by a space whatever follows; XML gets a CDATA
        // section, behind CSS comments, when the text has "<", "&" or "]]>".
        FormCase{"StyleText",
                 "<style>p{font-family:\"Caf\xC3\xA9\"}a{content:'\xC3\xA9"
                 "a'}</style>",
                 "<style xmlns=\"http://www.w3.org/1999/xhtml\">p{font-family:\"Caf\xC3\xA9\"}"
                 "a{content:'\xC3\xA9"
                 "a'}</style>",
                 "<style>p{font-family:\"Caf\\E9 \"}a{content:'\\E9 a'}</style>"},
        FormCase{"StyleTextInCdata", "<style>a>b{content:\"&<\"}/* ]]> */</style>",
                 "<style xmlns=\"http://www.w3.org/1999/xhtml\">/*<![CDATA[*/a>b{content:\"&<\"}"
                 "/* ]]]]><![CDATA[> *//*]]>*/</style>",
                 "<style>a>b{content:\"&<\"}/* ]]> */</style>"},
        FormCase{"ScriptInCdata", "<script>if (a<b) {}</script>",
                 "<script xmlns=\"http://www.w3.org/1999/xhtml\">//<![CDATA[\nif (a<b) {}\n//]]>"
                 "</script>",
                 "<script>if (a<b) {}</script>"},
        FormCase{"OtherRawTextEscapedForXml", "<xmp><b>&</b></xmp>",
                 "<xmp xmlns=\"http://www.w3.org/1999/xhtml\">&lt;b&gt;&amp;&lt;/b&gt;</xmp>",
                 "<xmp><b>&</b></xmp>"},
        // The parser reads a byte that starts no UTF-8 sequence as the replacement character.
        FormCase{"InvalidUtf8", "<p>\xE9t\xC3</p>",
                 "<p xmlns=\"http://www.w3.org/1999/xhtml\">\xEF\xBF\xBDt\xEF\xBF\xBD</p>",
                 "<p>&#xFFFD;t&#xFFFD;</p>"}),
    [](const ::testing::TestParamInfo<FormCase>& info) { return info.param.name; });

TEST(OutputForm, BothAtOnce) {
  // Each place follows both rules. In the title the no-break space takes the XML form &#160; and
  // the letter the ASCII form &#xE9;. Style text gets a CSS escape, as a character reference would
  // not be read inside CDATA, and the space after \E9 ends the escape. The "<" is what calls for
  // the CDATA section, whose marks stand in CSS comments so that a style sheet reader skips them.
  EXPECT_EQ(
      serialized("<p title=\"&nbsp;\xC3\xA9\">\xC3\xA9<br></p><style>a{b:'\xC3\xA9<'}</style>",
                 OutputForm{.xml = true, .ascii = true}),
      "<p title=\"&#160;&#xE9;\" xmlns=\"http://www.w3.org/1999/xhtml\">&#xE9;<br /></p>"
      "<style xmlns=\"http://www.w3.org/1999/xhtml\">/*<![CDATA[*/a{b:'\\E9 <'}/*]]>*/"
      "</style>");
}

}  // namespace
}  // namespace parvane
