// What the DocumentSink itself decides while the parser builds the tree: recorded style and link
// elements, the data-parvane opt-out, the class attribute held apart, merged text, repeated
// html/body attributes, doctype names and the fragment layout.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "html/parser.h"
#include "html/serializer.h"

namespace parvane {
namespace {

Document parse(std::string_view html) {
  return parseHtml(html, 16, ParseMode::WholeDocument);
}

const ElementData& element(const Document& document, NodeId id) {
  const ElementNodeData* data = document.node(id).asElement();
  EXPECT_NE(data, nullptr);
  return data->element;
}

std::string localName(const Document& document, NodeId id) {
  return std::string(element(document, id).name.local.view());
}

// The first element with this local name, in creation order.
NodeId findElement(const Document& document, std::string_view name) {
  for (NodeId id : document.elements()) {
    if (element(document, id).name.local.view() == name) return id;
  }
  return kNoNode;
}

std::vector<std::string> childSummary(const Document& document, NodeId parent) {
  std::vector<std::string> out;
  for (NodeId child : document.children(parent)) {
    const Node& node = document.node(child);
    if (const TextData* text = node.asText()) {
      out.push_back("\"" + std::string(text->text) + "\"");
    } else if (node.asElement() != nullptr) {
      out.push_back("<" + localName(document, child) + ">");
    } else if (const auto* comment = node.asComment()) {
      out.push_back("<!--" + std::string(comment->text) + "-->");
    } else {
      out.push_back("?");
    }
  }
  return out;
}

using Strings = std::vector<std::string>;

struct RecordingCase {
  const char* name;
  const char* html;
  std::size_t styles;
  std::size_t links;
};

class SinkRecording : public ::testing::TestWithParam<RecordingCase> {};

TEST_P(SinkRecording, RecordsStylesheetSources) {
  Document document = parse(GetParam().html);
  EXPECT_EQ(document.styleElements().size(), GetParam().styles);
  EXPECT_EQ(document.linkElements().size(), GetParam().links);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SinkRecording,
    ::testing::Values(
        RecordingCase{"PlainStyle", "<style>a{}</style>", 1, 0},
        RecordingCase{"IgnoredStyle", "<style data-parvane=ignore>a{}</style>", 0, 0},
        RecordingCase{"CapitalIgnoreIsNotTheOptOut", "<style data-parvane=Ignore></style>", 1, 0},
        RecordingCase{"KeepIsNotTheOptOut", "<style data-parvane=keep></style>", 1, 0},
        RecordingCase{"PaddedIgnoreIsNotTheOptOut", "<style data-parvane=' ignore'></style>", 1, 0},
        RecordingCase{"SvgStyleIsNotRecorded", "<svg><style>a{}</style></svg>", 0, 0},
        RecordingCase{"MathStyleIsNotRecorded", "<math><style>a{}</style></math>", 0, 0},
        RecordingCase{"LinkRelFirst", "<link rel=stylesheet href=a.css>", 0, 1},
        RecordingCase{"LinkHrefFirst", "<link href=a.css rel=stylesheet>", 0, 1},
        RecordingCase{"LinkEmptyHref", "<link rel=stylesheet href=''>", 0, 0},
        RecordingCase{"LinkWithoutHref", "<link rel=stylesheet>", 0, 0},
        RecordingCase{"LinkCapitalRel", "<link rel=Stylesheet href=a.css>", 0, 0},
        RecordingCase{"LinkTwoTokens", "<link rel='alternate stylesheet' href=a.css>", 0, 0},
        RecordingCase{"LinkLeadingSpace", "<link rel=' stylesheet' href=a.css>", 0, 0},
        RecordingCase{"IgnoredLink", "<link rel=stylesheet href=a.css data-parvane=ignore>", 0, 0},
        RecordingCase{"SvgLinkIsNotRecorded", "<svg><link rel=stylesheet href=a.css></svg>", 0, 0},
        RecordingCase{"StyleInNoscriptIsText", "<noscript><style>a{}</style></noscript>", 0, 0},
        RecordingCase{"StyleInTemplateContent", "<template><style>a{}</style></template>", 1, 0}),
    [](const ::testing::TestParamInfo<RecordingCase>& info) { return info.param.name; });

TEST(Sink, StyleElementsInDocumentOrder) {
  Document document =
      parse("<head><style>h1</style><style>h2</style></head><body><style>b1</style></body>");
  std::vector<std::string> texts;
  for (NodeId id : document.styleElements()) {
    texts.emplace_back(document.firstChildText(id).value_or("<none>"));
  }
  EXPECT_EQ(texts, (Strings{"h1", "h2", "b1"}));
}

TEST(Sink, OptedOutElementIsStillAnElement) {
  Document document = parse("<p data-parvane=ignore>x</p><p>y</p>");
  NodeId first = findElement(document, "p");
  ASSERT_NE(first, kNoNode);
  EXPECT_TRUE(document.node(first).asElement()->inliningIgnored);
  EXPECT_FALSE(document.node(document.node(first).nextSibling).asElement()->inliningIgnored);
}

// The opt-out flag shares storage with the end of the element's class value, so setting a class
// after creation must leave the flag as it was, set or not.
TEST(Sink, ClassSetLaterKeepsTheOptOutFlag) {
  for (bool ignored : {true, false}) {
    std::string html = std::string("<html") + (ignored ? " data-parvane=ignore" : "") +
                       "><body><html class='late other'>";
    Document document = parse(html);
    const ElementNodeData* root = document.node(findElement(document, "html")).asElement();
    ASSERT_NE(root, nullptr) << html;
    EXPECT_EQ(root->element.classAttributeValue(), "late other") << html;
    EXPECT_EQ(root->element.classValue.kind, ClassValue::Kind::Multiple) << html;
    EXPECT_EQ(root->inliningIgnored, ignored) << html;
  }
}

TEST(Sink, ClassAttributeIsHeldApart) {
  Document document = parse("<p class='a b' id=x title=t>");
  const ElementData& p = element(document, findElement(document, "p"));
  EXPECT_EQ(p.classValue.kind, ClassValue::Kind::Multiple);
  EXPECT_EQ(p.classAttributeValue(), "a b");
  ASSERT_EQ(p.attributes.size(), 2u);
  EXPECT_EQ(p.attributes[0].name.local.view(), "title");
  EXPECT_EQ(p.attributes[1].name.local.view(), "id");
}

TEST(Sink, TextChunksUnderOneParentMerge) {
  // The stray end tag and the character reference split the text into several chunks.
  Document document = parse("<p>a</x>b&amp;c</y>d</p>");
  EXPECT_EQ(childSummary(document, findElement(document, "p")), (Strings{"\"ab&cd\""}));
}

TEST(Sink, FosterParentedTextMergesWithPrecedingText) {
  Document document = parse("<div>x<table>y<tr><td>z</td></tr></table></div>");
  EXPECT_EQ(childSummary(document, findElement(document, "div")), (Strings{"\"xy\"", "<table>"}));
}

TEST(Sink, FosterParentedElementGoesBeforeTheTable) {
  Document document = parse("<table><b>x</b><tr><td>y</td></tr></table>");
  NodeId body = findElement(document, "body");
  EXPECT_EQ(childSummary(document, body), (Strings{"<b>", "<table>"}));
}

TEST(Sink, DoctypeKeepsNameIdentifiersAndForcedQuirks) {
  using Id = std::optional<std::string>;
  struct Case {
    const char* html;
    const char* name;
    Id publicId;
    Id systemId;
    bool forceQuirks;
  };
  const Case cases[] = {
      {"<!DOCTYPE html>", "html", std::nullopt, std::nullopt, false},
      {"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
       "'http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd'>",
       "html", "-//W3C//DTD XHTML 1.0 Strict//EN",
       "http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd", false},
      {"<!doctype HTML system \"about:legacy-compat\">", "html", std::nullopt,
       "about:legacy-compat", false},
      {"<!DOCTYPE html PUBLIC \"\">", "html", "", std::nullopt, false},
      {"<!DOCTYPE html PUBLIC \"x>", "html", "x", std::nullopt, true},
      {"<!DOCTYPE html bogus>", "html", std::nullopt, std::nullopt, true},
  };
  for (const Case& c : cases) {
    Document document = parse(c.html);
    NodeId first = document.node(kDocumentNode).firstChild();
    const auto* doctype = document.node(first).asDoctype();
    ASSERT_NE(doctype, nullptr) << c.html;
    EXPECT_EQ(doctype->name, c.name) << c.html;
    EXPECT_EQ(doctype->publicId, c.publicId) << c.html;
    EXPECT_EQ(doctype->systemId, c.systemId) << c.html;
    EXPECT_EQ(doctype->forceQuirks, c.forceQuirks) << c.html;
  }
}

TEST(Sink, DocumentKnowsItsQuirksMode) {
  struct Case {
    std::string_view html;
    bool quirks;
  };
  const Case cases[] = {
      {"<p>", true},
      {"<!DOCTYPE html><p>", false},
      {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"><p>", true},
      {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
       "\"http://www.w3.org/TR/html4/loose.dtd\"><p>",
       false},
      {"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
       "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\"><p>",
       false},
      {"<!DOCTYPE svg><p>", true},
  };
  for (const Case& c : cases) EXPECT_EQ(parse(c.html).quirksMode(), c.quirks) << c.html;
  EXPECT_FALSE(parseHtml("<p>", 16, ParseMode::Fragment).quirksMode());
}

TEST(Sink, RepeatedBodyAddsOnlyMissingAttributes) {
  Document document = parse("<body id=a><body id=b title=t>");
  const ElementData& body = element(document, findElement(document, "body"));
  ASSERT_EQ(body.attributes.size(), 2u);
  EXPECT_EQ(body.attributes[0].name.local.view(), "id");
  EXPECT_EQ(body.attributes[0].value, "a");
  EXPECT_EQ(body.attributes[1].name.local.view(), "title");
  EXPECT_EQ(body.attributes[1].value, "t");
}

TEST(Sink, RepeatedHtmlClassFillsAnAbsentClassOnly) {
  Document absent = parse("<html><body><html class=late>");
  EXPECT_EQ(element(absent, findElement(absent, "html")).classAttributeValue(), "late");
  EXPECT_TRUE(element(absent, findElement(absent, "html")).attributes.empty());

  Document present = parse("<html class=early><body><html class=late>");
  EXPECT_EQ(element(present, findElement(present, "html")).classAttributeValue(), "early");
  EXPECT_TRUE(element(present, findElement(present, "html")).attributes.empty());
}

TEST(Sink, MisnestedFormattingKeepsParagraphChildrenInOrder) {
  Document document = parse("<b>1<p>2<i>3</i>4</b>5</p>");
  NodeId p = findElement(document, "p");
  ASSERT_EQ(childSummary(document, p), (Strings{"<b>", "\"5\""}));
  NodeId recreated = document.node(p).firstChild();
  EXPECT_EQ(childSummary(document, recreated), (Strings{"\"2\"", "<i>", "\"4\""}));
}

// A recreated formatting element shares its original's stored attributes; it must write the same
// start tag, the class and the attribute order included.
TEST(Sink, RecreatedFormattingElementsWriteTheOriginalStartTag) {
  struct Case {
    const char* html;
    const char* startTag;
  };
  const Case cases[] = {
      {"<p><b class=c id=i title=t>1<p>2", "<b class=\"c\" title=\"t\" id=\"i\">"},
      {"<b id=i class='x y' title=t>1<p>2</b>3", "<b class=\"x y\" id=\"i\" title=\"t\">"},
      {"<a title=t href=h class=k>1<div>2</a>3", "<a class=\"k\" title=\"t\" href=\"h\">"},
      {"<b title=1><i class=k title=2>x<p>y</b>z", "<i class=\"k\" title=\"2\">"},
      {"<b title=1><i class=k title=2>x<p>y</b>z", "<b title=\"1\">"},
  };
  for (const Case& c : cases) {
    Document document = parse(c.html);
    SerializerHooks asWritten;
    std::string out;
    ASSERT_TRUE(serializeChildren(document, kDocumentNode, asWritten, out));
    std::size_t first = out.find(c.startTag);
    ASSERT_NE(first, std::string::npos) << c.html << " gave " << out;
    EXPECT_NE(out.find(c.startTag, first + 1), std::string::npos) << c.html << " gave " << out;
  }
}

TEST(Sink, TemplateContentIsOrdinaryChildren) {
  Document document = parse("<template><p>a</p>b</template>");
  EXPECT_EQ(childSummary(document, findElement(document, "template")), (Strings{"<p>", "\"b\""}));
}

TEST(Sink, NoscriptContentIsRawText) {
  Document document = parse("<body><noscript><p>a</p></noscript>");
  EXPECT_EQ(childSummary(document, findElement(document, "noscript")), (Strings{"\"<p>a</p>\""}));
}

TEST(Sink, FirstParsedNodeIsNodeTwo) {
  Document document = parse("<p>");
  EXPECT_EQ(document.node(kDocumentNode).firstChild(), NodeId{2});
  EXPECT_EQ(localName(document, 2), "html");
}

TEST(SinkFragment, TopLevelNodesMoveToTheDocumentNode) {
  Document document = parseHtml("<p>a</p><p>b</p>", 16, ParseMode::Fragment);
  // Node 2: the nameless HTML context element, in the element list but never attached.
  const ElementData& context = element(document, 2);
  EXPECT_EQ(context.name.ns, ns::html);
  EXPECT_TRUE(context.name.local.view().empty());
  EXPECT_EQ(document.node(2).parent, kNoNode);
  EXPECT_EQ(document.elements().front(), NodeId{2});
  // Node 3: the html root, emptied and detached, so nothing stands before the fragment's nodes.
  EXPECT_EQ(localName(document, 3), "html");
  EXPECT_EQ(document.node(3).parent, kNoNode);
  EXPECT_EQ(document.node(3).firstChild(), kNoNode);
  EXPECT_EQ(childSummary(document, kDocumentNode), (Strings{"<p>", "<p>"}));
  EXPECT_EQ(document.node(document.node(kDocumentNode).firstChild()).previousSibling, kNoNode);
}

TEST(SinkFragment, ParsesAsBodyContent) {
  Document document =
      parseHtml("text<td>cell</td><title>t</title><style>s</style>", 16, ParseMode::Fragment);
  // In body: a stray td is dropped, title and style stay where they are.
  EXPECT_EQ(childSummary(document, kDocumentNode), (Strings{"\"textcell\"", "<title>", "<style>"}));
  EXPECT_EQ(document.styleElements().size(), 1u);
}

TEST(SinkFragment, NoHeadOrBodyIsCreated) {
  Document document = parseHtml("<head><body><p>x", 16, ParseMode::Fragment);
  EXPECT_EQ(findElement(document, "head"), kNoNode);
  EXPECT_EQ(findElement(document, "body"), kNoNode);
  EXPECT_EQ(childSummary(document, kDocumentNode), (Strings{"<p>"}));
}

TEST(SinkFragment, ContextElementForAnyName) {
  Document document = parseHtmlFragment("<td>a<td>b", 16, ns::html, "tr");
  EXPECT_EQ(childSummary(document, kDocumentNode), (Strings{"<td>", "<td>"}));
  Document svg = parseHtmlFragment("<path/><div>", 16, ns::svg, "svg");
  EXPECT_EQ(element(svg, 4).name.ns, ns::svg);
  EXPECT_EQ(element(svg, 5).name.ns, ns::html);
}

// Names are remembered from one document to the next on a thread: the static ones for every
// document, a document's own only for it. A later document's custom names are its own atoms,
// also once the document that first met them is gone.
TEST(Sink, NamesOfOneDocumentAreNotTakenForAnothers) {
  const std::string html = "<x-card data-x-id=1><td-cell x-y=2></td-cell></x-card><div id=a>";
  std::optional<Document> first = parse(html);
  for (int later = 0; later < 2; ++later) {
    Document document = parse(html);
    for (std::string_view name : {"x-card", "td-cell"}) {
      NodeId id = findElement(document, name);
      ASSERT_NE(id, kNoNode) << name;
      EXPECT_EQ(element(document, id).name.local, document.atoms().find(name)) << name;
      if (first) {
        EXPECT_NE(element(document, id).name.local, first->atoms().find(name)) << name;
      }
    }
    const ElementData& card = element(document, findElement(document, "x-card"));
    ASSERT_EQ(card.attributes.size(), 1u);
    EXPECT_EQ(card.attributes[0].name.local, document.atoms().find("data-x-id"));
    EXPECT_EQ(element(document, findElement(document, "div")).name.local, atoms::div);
    first.reset();
  }
}

}  // namespace
}  // namespace parvane
