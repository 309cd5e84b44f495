// Inputs that a browser would repair: the parser never fails and never recurses per level.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "html/parser.h"

namespace parvane {
namespace {

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out.append(piece);
  return out;
}

NodeId body(const Document& document) {
  NodeId html = document.node(kDocumentNode).lastChild();
  return document.node(html).lastChild();
}

std::size_t depthBelow(const Document& document, NodeId node) {
  std::size_t depth = 0;
  while (document.node(node).firstChild() != kNoNode) {
    node = document.node(node).firstChild();
    ++depth;
  }
  return depth;
}

std::string onlyText(const Document& document, NodeId parent) {
  NodeId child = document.node(parent).firstChild();
  const TextData* text = child == kNoNode ? nullptr : document.node(child).asText();
  return text ? std::string(text->text) : std::string("<no text>");
}

constexpr std::size_t kMillion = 1'000'000;

TEST(ParserMalformedInput, MillionNestedDivsNestFully) {
  Document document = parseHtml(repeat("<div>", kMillion) + "x", 16, ParseMode::WholeDocument);
  // body > div × 1,000,000 > "x"
  EXPECT_EQ(depthBelow(document, body(document)), kMillion + 1);
}

TEST(ParserMalformedInput, MillionNestedDivsClosedAgain) {
  Document document = parseHtml(repeat("<div>", kMillion) + repeat("</div>", kMillion) + "x", 16,
                                ParseMode::WholeDocument);
  NodeId bodyNode = body(document);
  EXPECT_EQ(depthBelow(document, bodyNode), kMillion);
  const TextData* text = document.node(document.node(bodyNode).lastChild()).asText();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, "x");
}

TEST(ParserMalformedInput, MillionNestedSpansCopiedIntoSelectedContent) {
  Document document = parseHtml(
      "<select><selectedcontent></selectedcontent><option>" + repeat("<span>", kMillion) + "x", 16,
      ParseMode::WholeDocument);
  NodeId select = document.node(body(document)).firstChild();
  NodeId selectedContent = document.node(select).firstChild();
  // selectedcontent > span × 1,000,000 > "x", a copy of the option's content
  EXPECT_EQ(depthBelow(document, selectedContent), kMillion + 1);
}

TEST(ParserMalformedInput, MillionOpenFormattingElements) {
  Document document = parseHtml(repeat("<b>", kMillion) + "x", 16, ParseMode::WholeDocument);
  EXPECT_EQ(depthBelow(document, body(document)), kMillion + 1);
}

TEST(ParserMalformedInput, MillionMixedFormattingElementsThenBlock) {
  // Each closing </b> runs the adoption agency; reconstruction reopens only a handful of
  // elements thanks to the Noah's Ark clause.
  Document document =
      parseHtml(repeat("<b><i><p>x</b>", kMillion / 10), 16, ParseMode::WholeDocument);
  EXPECT_GT(document.nodeCount(), kMillion / 10);
}

TEST(ParserMalformedInput, ManyStrayEndTagsUnderDeepNesting) {
  Document document = parseHtml(repeat("<span>", 100'000) + repeat("</em></q>", 100'000) + "x", 16,
                                ParseMode::WholeDocument);
  EXPECT_EQ(depthBelow(document, body(document)), 100'001u);
}

TEST(ParserMalformedInput, HugeAttributeListDropsOnlyDuplicates) {
  std::string tag = "<p";
  for (int i = 0; i < 100'000; ++i) tag += " a" + std::to_string(i);
  tag += " a0=late a99999=late>";
  Document document = parseHtml(tag, 16, ParseMode::WholeDocument);
  const ElementNodeData* p = document.node(document.node(body(document)).firstChild()).asElement();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->element.attributes.size(), 100'000u);
  EXPECT_EQ(p->element.attributes.front().value, "");
}

// The set of names a tag with many attributes checks duplicates against starts empty for the
// tags after it, short or long: each keeps exactly its own first occurrences.
TEST(ParserMalformedInput, TagsAfterAHugeAttributeListCheckOnlyTheirOwnDuplicates) {
  auto longTag = [](const char* name, const char* prefix) {
    std::string tag = std::string("<") + name;
    for (int i = 0; i < 40; ++i) tag += " " + std::string(prefix) + std::to_string(i);
    return tag + " " + prefix + "0=late>";
  };
  Document document = parseHtml(
      longTag("p", "a") + "<i a0 a1 a0 b>" + longTag("b", "a") + longTag("u", "c") + "<s a0>", 16,
      ParseMode::WholeDocument);
  std::vector<std::size_t> counts;
  for (NodeId id : document.elements()) {
    const ElementData& element = document.node(id).asElement()->element;
    if (element.name.local.view().size() == 1) counts.push_back(element.attributes.size());
  }
  EXPECT_EQ(counts, (std::vector<std::size_t>{40, 3, 40, 40, 1}));
}

// Elements asked about from far below the current node: body and ruby under a hundred thousand
// spans, a formatting element and a custom element cut off by a table cell, a custom element
// closed from deep inside it. Each token finds or misses its element as a walk down the stack
// would.
TEST(ParserMalformedInput, ElementsFarDownTheStackAreFoundAsAWalkFindsThem) {
  constexpr std::size_t kDepth = 100'000;
  auto innermost = [](const Document& document, NodeId node) {
    while (document.node(node).firstChild() != kNoNode &&
           document.node(document.node(node).firstChild()).asElement()) {
      node = document.node(node).firstChild();
    }
    return node;
  };
  {
    // Stray body and html end tags only switch modes; the paragraph lands under the spans.
    Document document = parseHtml(repeat("<span>", kDepth) + repeat("</body>", kDepth) +
                                      repeat("</html>", kDepth) + "<p>after</p>",
                                  16, ParseMode::WholeDocument);
    EXPECT_EQ(depthBelow(document, body(document)), kDepth + 2);
    EXPECT_EQ(onlyText(document, innermost(document, body(document))), "after");
  }
  {
    // Every rb sees the ruby in scope and closes the one before it, under the innermost span.
    Document document = parseHtml("<ruby>" + repeat("<span>", kDepth) + repeat("<rb>x", kDepth), 16,
                                  ParseMode::WholeDocument);
    NodeId span = document.node(innermost(document, body(document))).parent;
    std::size_t rbs = 0;
    for (NodeId child = document.node(span).firstChild(); child != kNoNode;
         child = document.node(child).nextSibling) {
      rbs += document.node(child).asElement() != nullptr;
    }
    EXPECT_EQ(rbs, kDepth);
  }
  for (const char* opener : {"<b>", "<x-a>"}) {
    // The cell bounds the scope and is special: the end tags are ignored.
    std::string closer = std::string("</") + (opener + 1);
    Document document = parseHtml(opener + std::string("<table><tr><td>") +
                                      repeat("<span>", kDepth) + repeat(closer, kDepth) + "y",
                                  16, ParseMode::WholeDocument);
    EXPECT_EQ(onlyText(document, innermost(document, body(document))), "y") << opener;
    EXPECT_EQ(depthBelow(document, body(document)), kDepth + 6) << opener;
  }
  {
    // Nothing special lies between: the end tag closes the custom element and every span.
    Document document =
        parseHtml("<x-a>" + repeat("<span>", kDepth) + "</x-a>z", 16, ParseMode::WholeDocument);
    NodeId last = document.node(body(document)).lastChild();
    ASSERT_NE(document.node(last).asText(), nullptr);
    EXPECT_EQ(document.node(last).asText()->text, "z");
    EXPECT_EQ(depthBelow(document, document.node(body(document)).firstChild()), kDepth);
  }
}

TEST(ParserMalformedInput, ManyDistinctOpenFormattingElements) {
  std::string html;
  for (int i = 0; i < 200'000; ++i) html += "<b id=" + std::to_string(i) + ">";
  Document document = parseHtml(html + "x", 16, ParseMode::WholeDocument);
  EXPECT_EQ(depthBelow(document, body(document)), 200'001u);
}

TEST(ParserMalformedInput, NoahsArkKeepsThreeEqualFormattingElements) {
  // After </p> closes the four b elements, text reopens only the last three of them.
  Document document = parseHtml("<p><b><b><b><b>x</p>y", 16, ParseMode::WholeDocument);
  NodeId afterParagraph = document.node(body(document)).lastChild();
  EXPECT_EQ(depthBelow(document, afterParagraph), 3u);
}

TEST(ParserMalformedInput, StrayEndTagsUnderDeepSvgNesting) {
  Document document = parseHtml("<svg>" + repeat("<g>", 100'000) + repeat("</x>", 100'000) + "x",
                                16, ParseMode::WholeDocument);
  // body > svg > g × 100,000 > "x"
  EXPECT_EQ(depthBelow(document, body(document)), 100'002u);
}

struct TextCase {
  const char* name;
  std::string input;
  std::string bodyText;
};

class ParserBodyText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ParserBodyText, RepairsToExpectedText) {
  const TextCase& c = GetParam();
  Document document = parseHtml(c.input, 16, ParseMode::WholeDocument);
  EXPECT_EQ(onlyText(document, body(document)), c.bodyText);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParserBodyText,
    ::testing::Values(
        TextCase{"NulInBodyIsDropped", std::string("a\0b", 3), "ab"},
        TextCase{"InvalidUtf8BecomesReplacement",
                 "a\xFF"
                 "b",
                 "a\xEF\xBF\xBD"
                 "b"},
        TextCase{"TruncatedSequenceIsOneReplacement", "a\xE2\x82", "a\xEF\xBF\xBD"},
        TextCase{"SurrogateEncodingIsReplaced", "\xED\xA0\x80",
                 "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        TextCase{"OverlongEncodingIsReplaced", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        TextCase{"LoneLessThanAtEnd", "x<", "x<"}, TextCase{"LessThanSlashAtEnd", "x</", "x</"},
        TextCase{"ByteOrderMarkDropped", "\xEF\xBB\xBFx", "x"},
        TextCase{"CarriageReturnsNormalized", "a\r\nb\rc", "a\nb\nc"},
        TextCase{"UnclosedTagAtEndIsDropped", "x<div class=\"a", "x"},
        TextCase{"NumericReferenceToNulIsReplacement", "&#0;", "\xEF\xBF\xBD"},
        TextCase{"NumericReferenceBeyondUnicodeIsReplacement", "&#x110000000000;", "\xEF\xBF\xBD"},
        TextCase{"C1ReferenceUsesWindows1252", "&#x80;", "\xE2\x82\xAC"},
        TextCase{"LegacyNamedReferenceWithoutSemicolon", "&amp&notit;", "&\xC2\xACit;"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return info.param.name; });

TEST(ParserMalformedInput, NulInAttributeValueAndTagName) {
  Document document = parseHtml(std::string("<p\0 title='a\0'>", 16), 16, ParseMode::WholeDocument);
  NodeId element = document.node(body(document)).firstChild();
  const ElementNodeData* data = document.node(element).asElement();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->element.name.local.view(), "p\xEF\xBF\xBD");
  ASSERT_EQ(data->element.attributes.size(), 1u);
  EXPECT_EQ(data->element.attributes[0].value, "a\xEF\xBF\xBD");
}

TEST(ParserMalformedInput, EmptyInputStillBuildsTheSkeleton) {
  Document document = parseHtml("", 0, ParseMode::WholeDocument);
  NodeId html = document.node(kDocumentNode).firstChild();
  ASSERT_NE(html, kNoNode);
  EXPECT_NE(document.node(html).asElement(), nullptr);
  EXPECT_NE(body(document), kNoNode);
}

}  // namespace
}  // namespace parvane
