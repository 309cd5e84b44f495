// What the DocumentSink itself decides while the parser builds the tree: the class attribute held
// apart, merged text, repeated html/body attributes, doctype names, the fragment layout and what
// it tells an observer.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "html/parser.h"
#include "html/serializer.h"
#include "html/tree/tree_observer.h"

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

// The class value sits in the element record with other fields, so setting a class after creation
// must leave the element as it was otherwise.
TEST(Sink, ClassSetLaterKeepsTheOtherAttributes) {
  for (bool other : {true, false}) {
    std::string html =
        std::string("<html") + (other ? " lang=en" : "") + "><body><html class='late other'>";
    Document document = parse(html);
    const ElementNodeData* root = document.node(findElement(document, "html")).asElement();
    ASSERT_NE(root, nullptr) << html;
    EXPECT_EQ(root->element.classAttributeValue(), "late other") << html;
    EXPECT_EQ(root->element.classValue.kind, ClassValue::Kind::Multiple) << html;
    EXPECT_EQ(root->element.attributes.size(), other ? 1u : 0u) << html;
  }
}

// Writes "+name" for each element made and "name>name" for each copy, naming the element and
// reading its attributes from the document as the observer is told of it; "~" where the parser
// leaves creation order, "." at the end.
class RecordingObserver final : public TreeObserver {
 public:
  void elementCreated(const Document& document, NodeId element) override {
    const ElementData& data = document.node(element).asElement()->element;
    log += " +" + std::string(data.name.local.view());
    if (const std::string_view* id = data.attribute(atoms::id)) log += "#" + std::string(*id);
  }
  void elementCopied(const Document& document, NodeId original, NodeId copy) override {
    log += " " + std::string(document.node(original).asElement()->element.name.local.view()) + ">" +
           std::string(document.node(copy).asElement()->element.name.local.view());
    EXPECT_LT(original, copy);
  }
  void treeReordered() override { log += " ~"; }
  void treeFinished(const Document&) override { log += " ."; }
  std::string log;
};

TEST(Sink, TellsTheObserverOfEveryElementInCreationOrder) {
  struct Case {
    const char* html;
    ParseMode mode;
    const char* log;
  };
  const Case cases[] = {
      {"<p id=a>", ParseMode::WholeDocument, " +html +head +body +p#a ."},
      // Inserted before the table it was created after.
      {"<table id=t><b id=f>", ParseMode::WholeDocument, " +html +head +body +table#t +b#f ~ ."},
      // Reopened formatting keeps creation order; the adoption agency moves the p out of the b.
      {"<p><b id=x>1<p>2", ParseMode::WholeDocument, " +html +head +body +p +b#x +p b>b ."},
      {"<b id=x><p>1</b>2", ParseMode::WholeDocument, " +html +head +body +b#x +p ~ b>b ."},
      // The frameset takes the body out of the tree.
      {"<div></div><frameset>", ParseMode::WholeDocument, " +html +head +body +div ~ +frameset ."},
      {"<select><button><selectedcontent></selectedcontent></button><option><i>x</i></option>"
       "</select>",
       ParseMode::WholeDocument,
       " +html +head +body +select +button +selectedcontent +option +i i>i ."},
      // The nameless context element and the html root come first; the root gives way to its
      // children in their order.
      {"<style>s</style>", ParseMode::Fragment, " + +html +style ."},
  };
  for (const Case& c : cases) {
    RecordingObserver observer;
    Document document =
        parseHtml(c.html, 16, c.mode, Document::kNoNodeLimit, InputLifetime::EndsWithParse,
                  AttributeOrder::ClassFirst, &observer);
    EXPECT_EQ(observer.log, c.log) << c.html;
    EXPECT_EQ(std::count(observer.log.begin(), observer.log.end(), '+') +
                  std::count(observer.log.begin(), observer.log.end(), '>'),
              static_cast<std::ptrdiff_t>(document.elements().size()))
        << c.html;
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
