/*
 * Checks the exact markup the serializer writes for a given node tree. The earlier tests build
 * their trees by hand, which allows shapes such as an element inside a br, while the last one
 * parses a large input. Two helpers do the writing, one with plain hooks and one whose hooks leave
 * out aside elements, and both report a test failure if the serializer returns false.
 */
#include "html/serializer.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "base/block_cache.h"

#include "cpp/html/dom/hand_built_document.h"
#include "html/parser.h"

namespace parvane {
namespace {

using testing::HandBuiltDocument;

std::string serialized(Document& document) {
  std::string out;
  SerializerHooks asWritten;
  EXPECT_TRUE(serializeChildren(document, kDocumentNode, asWritten, out));
  return out;
}

// In the HTML namespace the contents of script and noscript are written raw, so "<b>&</b>" stays
// as it is, while the same characters under p become references. Double quotes stay bare in text.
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

// The raw text exception depends on the namespace as well as the name: an svg style writes "a>b"
// as "a&gt;b".
TEST(Serializer, TextUnderForeignStyleIsEscaped) {
  HandBuiltDocument b;
  NodeId svg = b.element(kDocumentNode, "svg", {}, ns::svg);
  NodeId style = b.element(svg, "style", {}, ns::svg);
  b.text(style, "a>b");
  EXPECT_EQ(serialized(b.document()), "<svg><style>a&gt;b</style></svg>");
}

// Values escape quotes, ampersands and no-break spaces but leave < and > alone. The class
// attribute moves ahead of id although it was added second.
TEST(Serializer, AttributesClassFirstEscapedAndPrefixed) {
  HandBuiltDocument b;
  b.element(kDocumentNode, "p",
            {{"id", "i"}, {"class", "a\"b"}, {"title", "say \"hi\" & <go>\xC2\xA0"}});
  NodeId svg = b.element(kDocumentNode, "svg",
                         {{"xmlns", "http://www.w3.org/2000/svg", ns::xmlns},
                          {"xmlns:xlink", "http://www.w3.org/1999/xlink", ns::xmlns}},
                         ns::svg);
  // The written prefix follows the attribute's namespace, not its stored name: ns::svg has no
  // attribute prefix, so foo:bar comes out as unknown_namespace:bar.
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

// An svg source gets an end tag because the list of void names applies to HTML elements alone.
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

// The span below br loses both its tags, yet its text is still written.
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
  doc.append(kDocumentNode,
             doc.pushDoctype(DoctypeData{"html", std::nullopt, std::nullopt, false}));
  b.comment(kDocumentNode, " a <b> & ");
  doc.append(kDocumentNode, doc.pushProcessingInstruction("xml", "v=1"));
  EXPECT_EQ(serialized(doc), "<!DOCTYPE html><!-- a <b> & --><?xml v=1>");
}

// An absent identifier differs from an empty one, which is written as "". An identifier holding a
// double quote is put in single quotes. With the quirks flag, the last identifier of an html
// doctype loses its closing quote, giving "p>, and without identifiers the bare word SYSTEM
// appears. The svg and empty names show that the flag changes nothing for other names.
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
    doc.append(kDocumentNode, doc.pushDoctype(DoctypeData(c.doctype)));
    EXPECT_EQ(serialized(doc), c.written);
  }
}

// A serializer that called itself once per level would overflow the stack here. Each div adds 5
// bytes of start tag and 6 of end tag, so the output must be 11,000,000 bytes long.
TEST(Serializer, DeepNestingDoesNotExhaustTheStack) {
  HandBuiltDocument b;
  NodeId parent = kDocumentNode;
  constexpr int kDepth = 1'000'000;
  for (int i = 0; i < kDepth; ++i) parent = b.element(parent, "div");
  std::string out = serialized(b.document());
  EXPECT_EQ(out.size(), kDepth * (5 + 6));
  EXPECT_EQ(out.substr(0, 10), "<div><div>");
}

// Leaves out the aside elements, with what lies below them.
class LeavingOutAsides : public SerializerHooks {
 public:
  // Compares the local name alone, so an aside in any namespace would be left out.
  bool leavesOut(const ElementData& element) override {
    return element.name.local.view() == "aside";
  }
};

std::string serializedLeavingOutAsides(const Document& document) {
  std::string out;
  LeavingOutAsides hooks;
  EXPECT_TRUE(serializeChildren(document, kDocumentNode, hooks, out));
  return out;
}

// A document that gives its node blocks back while it is written must write what one that keeps
// them does, over trees the parser builds out of order (misnested formatting makes nodes later
// than those after them, foster parenting moves text before its table), foreign content,
// templates, leaves, and left-out elements with children; and it must have given blocks back.
TEST(Serializer, ADocumentReleasingItsNodesWritesTheSame) {
  std::thread([] {
    const std::string piece =
        "<table><tr><td>a<b>b<p>c</b>d</p></td></tr>x</table><aside><p>gone<i>too</i></p></aside>"
        "<!--c--><svg><g/></svg><template><i>t</i></template><br><aside></aside>e";
    std::string html = "<!DOCTYPE html><body>";
    while (html.size() < (std::size_t{2} << 20)) html += piece;
    // Both documents view html instead of copying it, so the string must stay alive and unchanged
    // until the second one is gone.
    auto parse = [&] {
      return parseHtml(html, 32, ParseMode::WholeDocument, Document::kNoNodeLimit,
                       InputLifetime::OutlivesDocument);
    };
    // Each run starts after a cache release, so that blocks left by earlier work do not distort
    // the byte counts compared at the end.
    releaseCachedBlocks();
    std::string kept;
    {
      Document document = parse();
      kept = serializedLeavingOutAsides(document);
    }
    // Read after the inner scope has destroyed the first document, whose blocks are then counted,
    // and before the next release drops them.
    std::size_t keptBlockBytes = cachedBlockBytes();
    releaseCachedBlocks();
    std::string released;
    {
      Document document = parse();
      // These asserts make sure the second run really releases nodes; otherwise the text
      // comparison would set two identical runs against each other. A failed assert leaves just
      // the lambda, so the thread is still joined.
      ASSERT_GE(document.nodeCount(), Document::kLeastReleasedNodes);
      document.releaseNodesAsFinished(kDocumentNode);
      ASSERT_TRUE(document.releasesNodes());
      released = serializedLeavingOutAsides(document);
    }
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both huge strings.
    EXPECT_TRUE(released == kept);
    EXPECT_EQ(kept.find("gone"), std::string::npos);
    // The releasing run must end with at least one largest block's worth of bytes less in the
    // cache than the keeping run.
    EXPECT_LE(cachedBlockBytes() + NodeBlocks::kLargestBlock * sizeof(Node), keptBlockBytes);
  }).join();
}

}  // namespace
}  // namespace parvane
