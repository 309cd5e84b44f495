#include <algorithm>
#include <string>
#include <vector>

#include "css/selector_text.h"
#include "css/stylesheet.h"
#include "html/parser.h"
#include "inline/cascade.h"
#include "inline/inliner.h"
#include "inline/linked_stylesheets.h"
#include "inline/selection.h"
#include "inline/style_emission.h"
#include "selectors/parser.h"

namespace parvane {
namespace {

// Parses each style element's text on its own, in document order.
// The rules of a call's CSS sources in cascade order. Each source is parsed on its own, as a
// browser parses each style sheet, through the Inliner's cache of parsed texts; the parses are
// held for the call, since the StyleMap views their texts.
class CallStylesheet {
 public:
  CallStylesheet(ParsedStylesheetCache& cache, const css::StylesheetOptions& options)
      : cache_(cache), options_(options) {
    if (options.keepAtRules) sheet_.atRuleText.emplace();
  }

  void add(std::string_view css) {
    std::shared_ptr<const CachedStylesheet> parsed = cache_.parse(css, options_);
    css::appendParsed(sheet_, parsed->stylesheet());
    held_.push_back(std::move(parsed));
  }

  const css::ParsedStylesheet& sheet() const { return sheet_; }

 private:
  ParsedStylesheetCache& cache_;
  const css::StylesheetOptions& options_;
  css::ParsedStylesheet sheet_;
  std::vector<std::shared_ptr<const CachedStylesheet>> held_;
};

StyleMap applyRules(const Document& document, const css::ParsedStylesheet& stylesheet) {
  StyleMap styles(document.nodeCount(), std::max<std::size_t>(16, document.elements().size()));
  SelectionCaches caches;
  for (const css::StyleRule& rule : stylesheet.rules) {
    std::span<const css::Declaration> declarations = stylesheet.declarationsOf(rule);
    css::forEachSelectorSegment(rule.selectorText, [&](std::string_view segment) {
      auto compiled = selectors::parseSelectorList(segment, document.atoms());
      if (!compiled) return;
      Selection selection = select(document, std::move(compiled).value(), caches);
      std::uint32_t specificity = selection.specificity();
      while (std::optional<ElementView> element = selection.next()) {
        applyDeclarations(styles, element->id(), specificity, rule.declarationRange.start,
                          declarations);
      }
    });
  }
  return styles;
}

}  // namespace

Result<void> Inliner::inlineTo(std::string_view html, std::optional<std::string_view> fragmentCss,
                               std::string& output, ParseMode mode) const {
  // The capacity is a hint, and nearly every node takes at least one byte of the input; holding
  // it to the input length keeps a huge hint from failing an allocation that would never be used.
  Document document =
      parseHtml(html, std::min<std::size_t>(options_.preallocateNodeCapacity, html.size()), mode);

  // Each source is parsed on its own, in cascade order: the style elements, the linked
  // stylesheets, extraCss, the fragment's CSS. The StyleMap views these texts: the document's,
  // the caller's, and the loaded ones, which are all gathered before any is parsed and so never
  // move while views into them live.
  const css::StylesheetOptions cssOptions{.keepAtRules = options_.keepAtRules,
                                          .inlineStyleTags = options_.inlineStyleTags};
  std::vector<std::string> linkedSheets;
  if (options_.loadRemoteStylesheets) {
    if (Result<void> linked = gatherLinkedStylesheets(document, options_, linkedSheets); !linked) {
      return linked;
    }
  }
  CallStylesheet stylesheet(*parsedStylesheets_, cssOptions);
  if (options_.inlineStyleTags || options_.keepAtRules) {
    for (NodeId style : document.styleElements()) {
      if (auto text = document.firstChildText(style)) stylesheet.add(*text);
    }
  }
  for (const std::string& sheet : linkedSheets) stylesheet.add(sheet);
  if (options_.extraCss) stylesheet.add(*options_.extraCss);
  if (fragmentCss) stylesheet.add(*fragmentCss);

  const css::ParsedStylesheet& rules = stylesheet.sheet();
  StyleEmissionOptions emission;
  if (rules.atRuleText) emission.keptAtRules = &*rules.atRuleText;
  emission.keepStyleTags = options_.keepStyleTags;
  emission.keepLinkTags = options_.keepLinkTags;
  emission.minifyCss = options_.minifyCss;
  emission.applyAttributes = options_.applyAttributes;
  emission.resolveCssVariables = options_.resolveCssVariables;
  return serializeWithStyles(document, applyRules(document, rules), emission, output);
}

}  // namespace parvane
