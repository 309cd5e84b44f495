// Selector matching throughput, in elements tested per second (one element against one compiled
// selector), compiling each comma-free selector segment on its own as the inline pipeline does:
// - every corpus document against the style rules of its own <style> elements;
// - the style rules of the whole corpus against a large generated e-mail-like document.
#include <benchmark/benchmark.h>

#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "corpus.h"
#include "css/selector_text.h"
#include "css/stylesheet.h"
#include "html/dom/document.h"
#include "html/parser.h"
#include "inline/sources/style_sources.h"
#include "match/selection.h"
#include "selectors/match_caches.h"
#include "selectors/parser.h"

namespace parvane {
namespace {

// The contents of every <style> element of every corpus document, crudely cut out of the HTML.
std::string corpusCss() {
  std::string css;
  // [\s\S] stands in for '.', which does not match line breaks in this regex grammar. The lazy *?
  // stops at the nearest closing tag, so two style elements are not joined into one match. Group 1
  // is the content.
  std::regex style("<style[^>]*>([\\s\\S]*?)</style>", std::regex::icase);
  for (const bench::CorpusFile& file : bench::readCorpus()) {
    const std::string& html = file.html;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), style);
         it != std::sregex_iterator(); ++it) {
      css += (*it)[1].str();
      // The line break keeps the end of one stylesheet from fusing with the first token of the
      // next.
      css += '\n';
    }
  }
  return css;
}

// The segments are views, not copies: the stylesheet and the CSS text it was parsed from must stay
// alive and in place while they are used.
std::vector<std::string_view> selectorSegments(const css::ParsedStylesheet& stylesheet) {
  std::vector<std::string_view> segments;
  for (const css::StyleRule& rule : stylesheet.rules) {
    css::forEachSelectorSegment(rule.selectorText,
                                [&](std::string_view segment) { segments.push_back(segment); });
  }
  return segments;
}

// The class names the corpus selectors use, so that the generated document carries them.
std::vector<std::string> classNames(const std::string& css) {
  std::set<std::string> names;
  // The pattern runs over the whole CSS text, so the ".png" of a url counts as a name too, while
  // ".5em" does not, because a name must start with a letter or an underscore. The set drops
  // duplicates and sorts, which makes the generated document the same for the same CSS.
  std::regex className("\\.([A-Za-z_][-A-Za-z0-9_]*)");
  for (auto it = std::sregex_iterator(css.begin(), css.end(), className);
       it != std::sregex_iterator(); ++it) {
    names.insert((*it)[1].str());
  }
  return {names.begin(), names.end()};
}

// Builds a document directly through the Document interface, without the HTML parser. A generator
// is good for one generate() call, which moves the document out.
class DocumentGenerator {
 public:
  explicit DocumentGenerator(std::vector<std::string> classes)
      : document_(Document::withCapacity(1 << 17)), classes_(std::move(classes)) {}

  // A body of `sections` e-mail sections: layout tables, headings, paragraphs, links, lists.
  Document generate(int sections) {
    NodeId html = element(kDocumentNode, "html");
    NodeId head = element(html, "head");
    element(head, "title");
    NodeId body = element(html, "body");
    // Each section adds 33 elements and 10 text nodes. With html, head, title and body, 100
    // sections give 3304 elements.
    for (int i = 0; i < sections; ++i) {
      NodeId table = element(body, "table", true);
      NodeId row = element(element(table, "tbody"), "tr");
      NodeId cell = element(row, "td", true);
      NodeId content = element(cell, "div", true);
      element(content, "h1", true);
      for (int p = 0; p < 3; ++p) text(element(content, "p", p == 0), "Lorem ipsum dolor sit");
      NodeId link = element(content, "a", true, {{"href", "https://example.com"}});
      text(link, "Button");
      NodeId inner = element(element(content, "table", true), "tbody");
      for (int r = 0; r < 2; ++r) {
        NodeId innerRow = element(inner, "tr");
        for (int c = 0; c < 3; ++c) text(element(element(innerRow, "td", c == 1), "span"), "x");
      }
      NodeId list = element(content, "ul");
      for (int l = 0; l < 5; ++l) element(list, "li", l % 2 == 0);
      element(content, "img", false, {{"src", "a.png"}, {"alt", ""}});
    }
    // A member is not moved implicitly on return, so the move is spelled out.
    return std::move(document_);
  }

 private:
  // Creates an element, records it and appends it as the last child of parent, so calls must come
  // in document order. Names are interned in this document's own atom table.
  NodeId element(NodeId parent, std::string_view name, bool withClass = false,
                 std::vector<std::pair<std::string_view, std::string_view>> attributes = {}) {
    std::vector<ElementAttribute> list;
    for (auto [attributeName, value] : attributes) {
      list.push_back({{ns::none, document_.atoms().intern(attributeName), Atom()}, value});
    }
    // Declared outside the branch because the attribute list only views this string, which must
    // live until pushElement has run.
    std::string classValue;
    if (withClass && !classes_.empty()) {
      classValue = classes_[next_++ % classes_.size()];
      // With enough classes, the first two elements get classes 0 and 1. The third takes 2, which
      // brings next_ to 3, so it also gets 3. The fourth gets 4 and the fifth 5 and 6. The modulo
      // wraps around when the names run out.
      if (next_ % 3 == 0) classValue += " " + classes_[next_++ % classes_.size()];
      list.push_back({{ns::none, atoms::class_, Atom()}, classValue});
    }
    QualifiedName qualified{ns::html, document_.atoms().intern(name), Atom()};
    NodeId id = document_.pushElement(qualified, list);
    document_.recordElement(id);
    document_.append(parent, id);
    return id;
  }

  void text(NodeId parent, std::string_view content) {
    document_.append(parent, document_.pushText(content));
  }

  Document document_;
  std::vector<std::string> classes_;
  // Runs on across sections, so that they do not all carry the same classes.
  std::size_t next_ = 0;
};

// One corpus document with what is derived from it. The segments look into the stylesheet, which
// was parsed from css, so css must not change after parsing and the object must not move.
struct CorpusDocument {
  std::string html;
  Document document;
  std::string css;
  css::ParsedStylesheet stylesheet;
  std::vector<std::string_view> segments;
};

// Each item sits behind a unique_ptr, so its address stays fixed when the vector grows and the
// views inside it remain valid.
std::vector<std::unique_ptr<CorpusDocument>> corpusDocuments() {
  std::vector<std::unique_ptr<CorpusDocument>> documents;
  for (bench::CorpusFile& file : bench::readCorpus()) {
    // The empty document is a placeholder until the parse below replaces it.
    auto item = std::make_unique<CorpusDocument>(
        CorpusDocument{std::move(file.html), Document::withCapacity(0), {}, {}, {}});
    StyleSources sources;
    item->document = parseHtml(item->html, 0, ParseMode::WholeDocument, Document::kNoNodeLimit,
                               InputLifetime::EndsWithParse, AttributeOrder::ClassFirst, &sources);
    for (const StyleSource& source : sources.inDocumentOrder()) {
      // Only style elements have their CSS in the document itself; other kinds of source are
      // passed over.
      if (source.kind != StyleSource::Kind::StyleElement) continue;
      if (auto text = item->document.firstChildText(source.element)) {
        item->css += *text;
        item->css += '\n';
      }
    }
    // Parsed only once css is complete, since a later append could reallocate the text under the
    // parsed result.
    item->stylesheet = css::parseStylesheet(item->css, css::StylesheetOptions{});
    item->segments = selectorSegments(item->stylesheet);
    documents.push_back(std::move(item));
  }
  return documents;
}

// Loading and parsing happen before the timed loop; compiling the selectors is timed along with
// matching.
void BM_MatchCorpusDocuments(benchmark::State& state) {
  std::vector<std::unique_ptr<CorpusDocument>> documents = corpusDocuments();
  std::int64_t tested = 0;
  std::size_t matches = 0;
  for (auto _ : state) {
    for (const auto& item : documents) {
      // The caches are fresh for each document and iteration, so one iteration does not profit
      // from what the previous one cached.
      SelectionCaches caches;
      for (std::string_view segment : item->segments) {
        // Compiled against the atom table of the document it is matched with. A segment that does
        // not compile is skipped and not counted.
        auto compiled = selectors::parseSelectorList(segment, item->document.atoms());
        if (!compiled) continue;
        // A document of 200 elements with 30 compiled selectors adds 6000 per iteration. The sum
        // already spans the iterations, so it is reported below without multiplying.
        tested += static_cast<std::int64_t>(item->document.elements().size());
        Selection selection = select(item->document, std::move(compiled).value(), caches);
        while (std::optional<ElementView> element = selection.next()) ++matches;
      }
    }
  }
  benchmark::DoNotOptimize(matches);
  state.counters["documents"] = static_cast<double>(documents.size());
  state.SetItemsProcessed(tested);
}
BENCHMARK(BM_MatchCorpusDocuments)->Unit(benchmark::kMillisecond);

// The CSS is extracted once and shared by the runs for both sizes; the argument is the number of
// sections to generate.
void BM_MatchCorpusSelectors(benchmark::State& state) {
  static const std::string css = corpusCss();
  css::ParsedStylesheet stylesheet = css::parseStylesheet(css, css::StylesheetOptions{});
  std::vector<std::string_view> segments = selectorSegments(stylesheet);
  Document document = DocumentGenerator(classNames(css)).generate(static_cast<int>(state.range(0)));

  std::size_t compiledCount = 0;
  std::size_t matches = 0;
  for (auto _ : state) {
    SelectionCaches caches;
    // Reset per iteration, so that it ends as the count of a single pass, which the item total
    // multiplies by the iterations.
    compiledCount = 0;
    for (std::string_view segment : segments) {
      auto compiled = selectors::parseSelectorList(segment, document.atoms());
      if (!compiled) continue;
      ++compiledCount;
      Selection selection = select(document, std::move(compiled).value(), caches);
      while (std::optional<ElementView> element = selection.next()) ++matches;
    }
  }
  benchmark::DoNotOptimize(matches);
  state.counters["selectors"] = static_cast<double>(compiledCount);
  state.counters["elements"] = static_cast<double>(document.elements().size());
  // One item is one element tested against one selector.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(compiledCount * document.elements().size()));
}
BENCHMARK(BM_MatchCorpusSelectors)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace parvane

BENCHMARK_MAIN();
