/*
 * Runs one inlining call from HTML text to finished output. The document is parsed first, then the
 * CSS of all sources is joined into one string, parsed once and matched against the tree, which
 * fills a StyleMap that the serializer writes out. The order of joining is the order of the rules:
 * style elements, linked stylesheets, the extra CSS of the options, then the CSS of the call. The
 * parsed stylesheet views the joined string, so that string must not change once it is parsed.
 */
#include <algorithm>
#include <limits>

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

// Compares against the maximum less `b`, because a + b itself would wrap round before it could be
// tested.
std::size_t saturatingAdd(std::size_t a, std::size_t b) {
  return a > std::numeric_limits<std::size_t>::max() - b ? std::numeric_limits<std::size_t>::max()
                                                         : a + b;
}

// Room for every source the call knows before any stylesheet is loaded.
std::size_t combinedCssCapacity(const Document& document, const InlinerOptions& options,
                                std::optional<std::string_view> fragmentCss) {
  // The total only sizes a reserve. Text it does not count, such as linked stylesheets, makes the
  // string grow as usual.
  std::size_t capacity = 0;
  if (options.inlineStyleTags) {
    for (NodeId style : document.styleElements()) {
      if (auto text = document.firstChildText(style)) {
        // The extra 1 is the line feed that appendStyleElements puts after each text.
        capacity = saturatingAdd(capacity, saturatingAdd(text->size(), 1));
      }
    }
  }
  if (options.extraCss) capacity = saturatingAdd(capacity, options.extraCss->size());
  if (fragmentCss) capacity = saturatingAdd(capacity, fragmentCss->size());
  return capacity;
}

void appendStyleElements(const Document& document, std::string& css) {
  for (NodeId style : document.styleElements()) {
    if (auto text = document.firstChildText(style)) {
      css.append(*text);
      // Keeps the last token of one style element from running into the first token of the next.
      css.push_back('\n');
    }
  }
}

StyleMap applyRules(const Document& document, const css::ParsedStylesheet& stylesheet) {
  StyleMap styles(document.nodeCount(), std::max<std::size_t>(16, document.elements().size()));
  // Shared by all selections of this call, which run over the same unchanged document.
  selectors::MatchCaches caches;
  for (const css::StyleRule& rule : stylesheet.rules) {
    std::span<const css::Declaration> declarations = stylesheet.declarationsOf(rule);
    // Each selector of a list is compiled by itself, so it applies its declarations with its own
    // specificity and a bad one does not take its neighbours down.
    css::forEachSelectorSegment(rule.selectorText, [&](std::string_view segment) {
      auto compiled = selectors::parseSelectorList(segment, document.atoms());
      // Leaves only the lambda: the next selector of the list is still tried.
      if (!compiled) return;
      Selection selection = select(document, std::move(compiled).value(), caches);
      std::uint32_t specificity = selection.specificity();
      while (std::optional<ElementView> element = selection.next()) {
        applyDeclarations(styles, element->id(), specificity, declarations);
      }
    });
  }
  return styles;
}

std::size_t treeNodeLimit(const InlinerOptions& options, std::size_t inputBytes) {
  // Must come first, as the overflow test below divides by this number.
  if (options.maxTreeNodesPerInputByte == 0) return Document::kNoNodeLimit;
  std::size_t perByte = options.maxTreeNodesPerInputByte;
  // Dividing the maximum finds an overflow without causing one. With 8 nodes per byte, 1000 bytes
  // give 8000, and 12096 with the allowance; an empty input still gets 4096.
  std::size_t scaled = inputBytes > std::numeric_limits<std::size_t>::max() / perByte
                           ? std::numeric_limits<std::size_t>::max()
                           : inputBytes * perByte;
  return saturatingAdd(kTreeNodeAllowance, scaled);
}

}  // namespace

Result<void> Inliner::inlineTo(std::string_view html, std::optional<std::string_view> fragmentCss,
                               std::string& output, ParseMode mode) const {
  // The capacity is a hint, and nearly every node takes at least one byte of the input; holding
  // it to the input length keeps a huge hint from failing an allocation that would never be used.
  std::size_t nodeLimit = treeNodeLimit(options_, html.size());
  Document document = parseHtml(
      html, std::min<std::size_t>(options_.preallocateNodeCapacity, html.size()), mode, nodeLimit);
  // Checked before any stylesheet is loaded, so a refused document costs no loading and leaves
  // `output` untouched.
  if (document.nodeLimitExceeded()) return InlinerError::treeTooLarge(nodeLimit, html.size());

  std::string css;
  css.reserve(combinedCssCapacity(document, options_, fragmentCss));
  // Kept at-rules come out of the same text, so it is needed even when the style rules are not to
  // be inlined; the parse gets both options.
  if (options_.inlineStyleTags || options_.keepAtRules) appendStyleElements(document, css);
  if (options_.loadRemoteStylesheets) {
    if (Result<void> linked = gatherLinkedStylesheets(document, options_, css); !linked) {
      return linked;
    }
  }
  if (options_.extraCss) css.append(*options_.extraCss);
  if (fragmentCss) css.append(*fragmentCss);

  css::ParsedStylesheet stylesheet = css::parseStylesheet(
      css, css::StylesheetOptions{.keepAtRules = options_.keepAtRules,
                                  .inlineStyleTags = options_.inlineStyleTags});

  StyleEmissionOptions emission;
  // Points into `stylesheet`, which therefore has to live until the serializer returns.
  if (stylesheet.atRuleText) emission.keptAtRules = &*stylesheet.atRuleText;
  emission.keepStyleTags = options_.keepStyleTags;
  emission.keepLinkTags = options_.keepLinkTags;
  emission.minifyCss = options_.minifyCss;
  emission.fragmentMode = mode == ParseMode::Fragment;
  return serializeWithStyles(document, applyRules(document, stylesheet), emission, output);
}

}  // namespace parvane
