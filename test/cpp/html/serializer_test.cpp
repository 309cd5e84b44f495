#include "html/serializer.h"

#include <gtest/gtest.h>

#include "hand_built_document.h"

namespace parvane {
namespace {

using testing::HandBuiltDocument;

std::string serialized(Document& document, SerializerOptions options = {}) {
  std::string out;
  HtmlSerializer state(out, StyleMap(document.nodeCount(), 16));
  Result<void> done = serialize(document, kDocumentNode, options, state);
  EXPECT_TRUE(done.ok());
  EXPECT_EQ(state.elementStack.size(), 1u);
  return out;
}

TEST(Serializer, EscapesTextButNotRawTextParents) {
  HandBuiltDocument b;
  NodeId p = b.element(kDocumentNode, "p");
  b.text(p, "a & b < c > d \xC2\xA0\"q\"");
  NodeId script = b.element(kDocumentNode, "script");
  b.text(script, "if (a < b && c) {}");
  NodeId noscript = b.element(kDocumentNode, "noscript");
  b.text(noscript, "<b>&</b>");
  EXPECT_EQ(serialized(b.document()),
            "<p>a &amp; b &lt; c &gt; d &nbsp;\"q\"</p><script>if (a < b && c) {}</script>"
            "<noscript><b>&</b></noscript>");
}

TEST(Serializer, TextUnderForeignStyleIsEscaped) {
  HandBuiltDocument b;
  NodeId svg = b.element(kDocumentNode, "svg", {}, ns::svg);
  NodeId style = b.element(svg, "style", {}, ns::svg);
  b.text(style, "a>b");
  SerializerOptions keep;
  keep.keepStyleTags = true;
  EXPECT_EQ(serialized(b.document(), keep), "<svg><style>a&gt;b</style></svg>");
}

TEST(Serializer, AttributesClassFirstEscapedAndPrefixed) {
  HandBuiltDocument b;
  b.element(kDocumentNode, "p",
            {{"id", "i"}, {"class", "a\"b"}, {"title", "say \"hi\" & <go>\xC2\xA0"}});
  NodeId svg = b.element(kDocumentNode, "svg",
                         {{"xmlns", "http://www.w3.org/2000/svg", ns::xmlns},
                          {"xmlns:xlink", "http://www.w3.org/1999/xlink", ns::xmlns}},
                         ns::svg);
  b.element(
      svg, "clipPath",
      {{"xlink:href", "#a", ns::xlink}, {"xml:lang", "en", ns::xml}, {"foo:bar", "1", ns::svg}},
      ns::svg);
  EXPECT_EQ(serialized(b.document()),
            "<p class=\"a&quot;b\" id=\"i\" title=\"say &quot;hi&quot; &amp; <go>&nbsp;\"></p>"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" "
            "xmlns:xlink=\"http://www.w3.org/1999/xlink\">"
            "<clipPath xlink:href=\"#a\" xml:lang=\"en\" unknown_namespace:bar=\"1\"></clipPath>"
            "</svg>");
}

TEST(Serializer, VoidElementsOnlyInHtml) {
  HandBuiltDocument b;
  NodeId div = b.element(kDocumentNode, "div");
  b.element(div, "br");
  b.element(div, "img", {{"src", "x"}});
  b.element(div, "input");
  NodeId svg = b.element(div, "svg", {}, ns::svg);
  b.element(svg, "source", {}, ns::svg);
  EXPECT_EQ(serialized(b.document()),
            "<div><br><img src=\"x\"><input><svg><source></source></svg></div>");
}

TEST(Serializer, ChildrenOfVoidElementsWriteNoTags) {
  HandBuiltDocument b;
  NodeId br = b.element(kDocumentNode, "br");
  NodeId span = b.element(br, "span");
  b.text(span, "t");
  EXPECT_EQ(serialized(b.document()), "<br>t");
}

TEST(Serializer, DoctypeCommentAndProcessingInstruction) {
  HandBuiltDocument b;
  Document& doc = b.document();
  doc.append(kDocumentNode, doc.pushNode(DoctypeData{"html", std::nullopt, std::nullopt, false}));
  b.comment(kDocumentNode, " a <b> & ");
  doc.append(kDocumentNode, doc.pushNode(ProcessingInstructionData{"xml", "v=1"}));
  EXPECT_EQ(serialized(doc), "<!DOCTYPE html><!-- a <b> & --><?xml v=1>");
}

TEST(Serializer, DoctypeIdentifiersAndForcedQuirks) {
  using Id = std::optional<std::string>;
  const struct {
    DoctypeData doctype;
    const char* written;
  } cases[] = {
      {{"html", "-//W3C//DTD XHTML 1.0 Transitional//EN",
        "http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd", false},
       "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
       "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">"},
      {{"html", "-//W3C//DTD HTML 4.01 Transitional//EN", std::nullopt, false},
       "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">"},
      {{"html", std::nullopt, "about:legacy-compat", false},
       "<!DOCTYPE html SYSTEM \"about:legacy-compat\">"},
      {{"html", "", "", false}, "<!DOCTYPE html PUBLIC \"\" \"\">"},
      {{"html", "a\"b", "c'd", false}, "<!DOCTYPE html PUBLIC 'a\"b' \"c'd\">"},
      {{"html", "p", "s", true}, "<!DOCTYPE html PUBLIC \"p\" \"s>"},
      {{"html", "p", std::nullopt, true}, "<!DOCTYPE html PUBLIC \"p>"},
      {{"html", std::nullopt, std::nullopt, true}, "<!DOCTYPE html SYSTEM>"},
      {{"", std::nullopt, std::nullopt, true}, "<!DOCTYPE >"},
      {{"svg", Id("p"), Id(), true}, "<!DOCTYPE svg PUBLIC \"p\">"},
  };
  for (const auto& c : cases) {
    HandBuiltDocument b;
    Document& doc = b.document();
    doc.append(kDocumentNode, doc.pushNode(DoctypeData(c.doctype)));
    EXPECT_EQ(serialized(doc), c.written);
  }
}

TEST(Serializer, DeepNestingDoesNotExhaustTheStack) {
  HandBuiltDocument b;
  NodeId parent = kDocumentNode;
  constexpr int kDepth = 1'000'000;
  for (int i = 0; i < kDepth; ++i) parent = b.element(parent, "div");
  std::string out = serialized(b.document());
  EXPECT_EQ(out.size(), kDepth * (5 + 6));
  EXPECT_EQ(out.substr(0, 10), "<div><div>");
}

TEST(Serializer, LeavesOutStyleAndStylesheetLinks) {
  HandBuiltDocument b;
  NodeId head = b.element(kDocumentNode, "head");
  b.text(b.element(head, "style"), "p{}");
  b.text(b.element(head, "style", {{"data-parvane", "keep"}}), "a{}");
  b.text(b.element(head, "style", {{"data-parvane", "ignore"}}), "b{}");
  b.element(head, "link", {{"rel", "stylesheet"}});
  b.element(head, "link", {{"rel", "Stylesheet"}, {"href", "a.css"}});
  b.element(head, "link", {{"rel", "stylesheet alternate"}});
  NodeId svg = b.element(head, "svg", {}, ns::svg);
  b.element(svg, "style", {}, ns::svg);
  EXPECT_EQ(serialized(b.document()),
            "<head><style data-parvane=\"keep\">a{}</style>"
            "<link rel=\"Stylesheet\" href=\"a.css\"><link rel=\"stylesheet alternate\">"
            "<svg></svg></head>");

  SerializerOptions keep;
  keep.keepStyleTags = true;
  keep.keepLinkTags = true;
  std::string kept = serialized(b.document(), keep);
  EXPECT_NE(kept.find("<style>p{}</style>"), std::string::npos);
  EXPECT_NE(kept.find("<link rel=\"stylesheet\">"), std::string::npos);
}

TEST(Serializer, FragmentModeLeavesOutHtmlElements) {
  HandBuiltDocument b;
  b.element(kDocumentNode, "html", {{"lang", "en"}});
  b.text(b.element(kDocumentNode, "p"), "a");
  NodeId svg = b.element(kDocumentNode, "svg", {}, ns::svg);
  b.element(b.element(svg, "html", {}, ns::svg), "circle", {}, ns::svg);
  SerializerOptions fragment;
  fragment.fragmentMode = true;
  EXPECT_EQ(serialized(b.document(), fragment),
            "<p>a</p><svg><html><circle></circle></html></svg>");
}

TEST(Serializer, KeptAtRulesOpenEveryHead) {
  HandBuiltDocument b;
  NodeId html = b.element(kDocumentNode, "html");
  NodeId head = b.element(html, "head");
  b.element(head, "title");
  std::string atRules = "@media print{p{color:red}} ";
  SerializerOptions options;
  options.keptAtRules = &atRules;
  EXPECT_EQ(serialized(b.document(), options),
            "<html><head><style>@media print{p{color:red}} </style><title></title></head></html>");
  std::string empty;
  options.keptAtRules = &empty;
  EXPECT_EQ(serialized(b.document(), options), "<html><head><title></title></head></html>");
}

TEST(Serializer, KeptAtRulesCannotCloseTheirStyleElement) {
  HandBuiltDocument b;
  b.element(kDocumentNode, "head");
  std::string atRules = "@media x{p{content:\"</style><script>1</script></STYLE\"}} ";
  SerializerOptions options;
  options.keptAtRules = &atRules;
  EXPECT_EQ(serialized(b.document(), options),
            "<head><style>@media x{p{content:\"<\\/style><script>1</script><\\/STYLE\"}} "
            "</style></head>");
}

TEST(Serializer, OnlyTheFirstStyleAttributeIsMerged) {
  HandBuiltDocument b;
  NodeId p = b.element(kDocumentNode, "p",
                       {{"style", "top:0", ns::xlink}, {"style", "margin:0"}, {"title", "t"}});
  std::string out;
  StyleMap styles(b.document().nodeCount(), 16);
  styles.entryFor(p, 1).add("color", {1, "red"});
  HtmlSerializer state(out, std::move(styles));
  ASSERT_TRUE(serialize(b.document(), kDocumentNode, SerializerOptions{}, state).ok());
  EXPECT_EQ(out, "<p xlink:style=\"color: red;top: 0\" style=\"margin:0\" title=\"t\"></p>");
}

struct StyleCase {
  const char* name;
  std::vector<std::pair<const char*, StyleEntry>> computed;
  const char* existing;  // nullptr: no style attribute
  bool minify;
  const char* expected;
};

class StyleAttribute : public ::testing::TestWithParam<StyleCase> {};

TEST_P(StyleAttribute, IsWrittenOrMerged) {
  const StyleCase& c = GetParam();
  HandBuiltDocument b;
  std::vector<HandBuiltDocument::Attr> attributes{{"id", "x"}};
  if (c.existing) attributes.push_back({"style", c.existing});
  NodeId p = b.element(kDocumentNode, "p", attributes);
  std::string out;
  StyleMap styles(b.document().nodeCount(), 16);
  ElementStyles& entry = styles.entryFor(p, c.computed.size());
  for (const auto& [name, value] : c.computed) entry.add(name, value);
  HtmlSerializer state(out, std::move(styles));
  SerializerOptions options;
  options.minifyCss = c.minify;
  ASSERT_TRUE(serialize(b.document(), kDocumentNode, options, state).ok());
  EXPECT_EQ(out, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StyleAttribute,
    ::testing::Values(StyleCase{"New",
                                {{"color", {1, " red"}}},
                                nullptr,
                                false,
                                "<p id=\"x\" style=\"color: red;\"></p>"},
                      StyleCase{"NewMinified",
                                {{"color", {1, " red "}}, {"margin", {1, "0"}}},
                                nullptr,
                                true,
                                "<p id=\"x\" style=\"color:red;margin:0\"></p>"},
                      StyleCase{
                          "NewSortedBySpecificity",
                          {{"color", {10, "red"}}, {"margin", {1, "0"}}, {"top", {10, "1px"}}},
                          nullptr,
                          false,
                          "<p id=\"x\" style=\"margin: 0;color: red;top: 1px;\"></p>"},
                      StyleCase{"NewKeepsImportantAndReplacesQuotes",
                                {{"font-family", {1, " \"A B\", serif !important "}}},
                                nullptr,
                                false,
                                "<p id=\"x\" style=\"font-family: 'A B', serif !important;\"></p>"},
                      StyleCase{"UnicodeWhiteSpaceTrimmed",
                                {{"color", {1, "\xC2\xA0\tred\xE3\x80\x80"}}},
                                nullptr,
                                true,
                                "<p id=\"x\" style=\"color:red\"></p>"},
                      StyleCase{"EmptyEntry", {}, nullptr, false, "<p id=\"x\" style=\"\"></p>"},
                      StyleCase{"EmptyEntryReformatsExisting",
                                {},
                                "margin:0",
                                false,
                                "<p id=\"x\" style=\"margin: 0\"></p>"},
                      StyleCase{"AttributeWins",
                                {{"color", {1, " red"}}},
                                "color: blue",
                                false,
                                "<p id=\"x\" style=\"color: blue\"></p>"},
                      StyleCase{"ImportantTakesOver",
                                {{"color", {1, " red !important"}}},
                                "color: blue",
                                false,
                                "<p id=\"x\" style=\"color: red\"></p>"},
                      StyleCase{"ImportantTakesOverMinified",
                                {{"color", {1, " red !important"}}},
                                "color: blue",
                                true,
                                "<p id=\"x\" style=\"color:red\"></p>"},
                      StyleCase{"AddedFirst",
                                {{"color", {1, " red"}}},
                                "margin:0;;",
                                false,
                                "<p id=\"x\" style=\"color: red;margin: 0\"></p>"},
                      StyleCase{"AddedFirstMinified",
                                {{"color", {1, " red"}}},
                                "margin:0;;",
                                true,
                                "<p id=\"x\" style=\"color:red;margin:0\"></p>"},
                      StyleCase{"ImportantKeepsAttributeOrder",
                                {{"color", {1, "red !important"}}, {"top", {2, "1px"}}},
                                "margin: 0; color: blue; /* c */",
                                false,
                                "<p id=\"x\" style=\"top: 1px;margin: 0;color: red\"></p>"},
                      StyleCase{"CaseSensitiveNames",
                                {{"COLOR", {1, "red"}}},
                                "color: blue",
                                false,
                                "<p id=\"x\" style=\"COLOR: red;color: blue\"></p>"},
                      // Names arrive with their CSS escapes resolved; a raw quote would end the
                      // attribute and let the rest of the name become attributes of its own.
                      StyleCase{"QuoteInNameCannotEndTheAttribute",
                                {{"x\" onclick=\"y", {1, "1"}}},
                                nullptr,
                                false,
                                "<p id=\"x\" style=\"x&quot; onclick=&quot;y: 1;\"></p>"},
                      StyleCase{"AmpersandsReadBackUnchanged",
                                {{"content", {1, " \"&lt;\" &copy"}}},
                                nullptr,
                                true,
                                "<p id=\"x\" style=\"content:'&amp;lt;' &amp;copy\"></p>"},
                      StyleCase{"MergedAmpersandsAndQuotedNames",
                                {{"a\"b", {1, "2 !important"}}, {"c\"d", {1, "3"}}},
                                "content: '&lt;'; a\\\"b: 1; c\\\"d: 4",
                                false,
                                "<p id=\"x\" style=\"content: '&amp;lt;';a&quot;b: 2;"
                                "c&quot;d: 4\"></p>"}),
    [](const ::testing::TestParamInfo<StyleCase>& info) { return info.param.name; });

TEST(Serializer, MalformedStyleAttributeFailsOnlyWithStyles) {
  struct Case {
    const char* existing;
    const char* message;
  };
  const Case cases[] = {{"color", "End of input"},
                        {"@x y", "Invalid @ rule: x"},
                        {"*zoom: 1; color: red", "Unexpected token: Semicolon"}};
  for (const Case& c : cases) {
    HandBuiltDocument b;
    NodeId styled = b.element(kDocumentNode, "p", {{"style", c.existing}});
    b.element(kDocumentNode, "p", {{"style", c.existing}});
    std::string out;
    StyleMap styles(b.document().nodeCount(), 16);
    styles.entryFor(styled, 0);
    HtmlSerializer state(out, std::move(styles));
    Result<void> done = serialize(b.document(), kDocumentNode, SerializerOptions{}, state);
    ASSERT_FALSE(done.ok()) << c.existing;
    EXPECT_EQ(done.error().display(), c.message);

    HandBuiltDocument unstyled;
    unstyled.element(kDocumentNode, "p", {{"style", c.existing}});
    std::string expected = std::string("<p style=\"") + c.existing + "\"></p>";
    EXPECT_EQ(serialized(unstyled.document()), expected);
  }
}

TEST(Serializer, IgnoredElementsKeepTheirStyleAttribute) {
  HandBuiltDocument b;
  NodeId p = b.element(kDocumentNode, "p", {{"style", "color"}});
  std::get<ElementNodeData>(b.document().node(p).data).inliningIgnored = true;
  std::string out;
  StyleMap styles(b.document().nodeCount(), 16);
  styles.entryFor(p, 1).add("color", {1, "red"});
  HtmlSerializer state(out, std::move(styles));
  ASSERT_TRUE(serialize(b.document(), kDocumentNode, SerializerOptions{}, state).ok());
  EXPECT_EQ(out, "<p style=\"color\"></p>");
}

}  // namespace
}  // namespace parvane
