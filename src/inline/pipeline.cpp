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
void appendStyleElements(const Document& document, css::ParsedStylesheet& stylesheet,
                         const css::StylesheetOptions& options) {
  for (NodeId style : document.styleElements()) {
    if (auto text = document.firstChildText(style)) {
      css::appendStylesheet(stylesheet, *text, options);
    }
  }
}

StyleMap applyRules(const Document& document, const css::ParsedStylesheet& stylesheet) {
  StyleMap styles(document.nodeCount(), std::max<std::size_t>(16, document.elements().size()));
  selectors::MatchCaches caches;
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
  css::ParsedStylesheet stylesheet;
  if (options_.keepAtRules) stylesheet.atRuleText.emplace();
  if (options_.inlineStyleTags || options_.keepAtRules) {
    appendStyleElements(document, stylesheet, cssOptions);
  }
  for (const std::string& sheet : linkedSheets)
    css::appendStylesheet(stylesheet, sheet, cssOptions);
  if (options_.extraCss) css::appendStylesheet(stylesheet, *options_.extraCss, cssOptions);
  if (fragmentCss) css::appendStylesheet(stylesheet, *fragmentCss, cssOptions);

  StyleEmissionOptions emission;
  if (stylesheet.atRuleText) emission.keptAtRules = &*stylesheet.atRuleText;
  emission.keepStyleTags = options_.keepStyleTags;
  emission.keepLinkTags = options_.keepLinkTags;
  emission.minifyCss = options_.minifyCss;
  return serializeWithStyles(document, applyRules(document, stylesheet), emission, output);
}

}  // namespace parvane
