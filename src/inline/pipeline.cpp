#include <algorithm>
#include <string>
#include <vector>

#include "css/selector_text.h"
#include "css/stylesheet.h"
#include "html/parser.h"
#include "inline/cascade.h"
#include "inline/inliner.h"
#include "inline/linked_stylesheets.h"
#include "inline/report.h"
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
  CallStylesheet(ParsedStylesheetCache& cache, const css::StylesheetOptions& options,
                 ReportRecorder* report)
      : cache_(cache), options_(options), report_(report) {
    if (options.keepsText()) sheet_.atRuleText.emplace();
  }

  void add(std::string_view css, CssSourceRef source) {
    std::shared_ptr<const CachedStylesheet> parsed = cache_.parse(css, options_);
    if (report_) report_->addSource(source, parsed->css(), sheet_.rules.size());
    css::appendParsed(sheet_, parsed->stylesheet());
    held_.push_back(std::move(parsed));
  }

  const css::ParsedStylesheet& sheet() const { return sheet_; }

 private:
  ParsedStylesheetCache& cache_;
  const css::StylesheetOptions& options_;
  ReportRecorder* report_;
  css::ParsedStylesheet sheet_;
  std::vector<std::shared_ptr<const CachedStylesheet>> held_;
};

// What an inline call without a report tells about its selectors: nothing, at no cost.
struct NoSelectorObserver {
  void uncompiled(std::size_t, std::string_view, const selectors::SelectorParseError&) {}
  void selected(std::size_t, std::string_view, bool) {}
};

template <class SelectorObserver>
StyleMap applyRules(const Document& document, const css::ParsedStylesheet& stylesheet,
                    SelectorObserver& observer) {
  StyleMap styles(document.nodeCount(), std::max<std::size_t>(16, document.elements().size()));
  SelectionCaches caches;
  for (std::size_t ruleIndex = 0; ruleIndex < stylesheet.rules.size(); ++ruleIndex) {
    const css::StyleRule& rule = stylesheet.rules[ruleIndex];
    std::span<const css::Declaration> declarations = stylesheet.declarationsOf(rule);
    css::forEachSelectorSegment(rule.selectorText, [&](std::string_view segment) {
      auto compiled = selectors::parseSelectorList(segment, document.atoms());
      if (!compiled) return observer.uncompiled(ruleIndex, segment, compiled.error());
      Selection selection = select(document, std::move(compiled).value(), caches);
      std::uint32_t specificity = selection.specificity();
      bool matchedAny = false;
      while (std::optional<ElementView> element = selection.next()) {
        matchedAny = true;
        applyDeclarations(styles, element->id(), specificity, rule.declarationRange.start,
                          declarations);
      }
      observer.selected(ruleIndex, segment, matchedAny);
    });
  }
  return styles;
}

StyleMap applyRules(const Document& document, const css::ParsedStylesheet& stylesheet,
                    ReportRecorder* report) {
  if (!report) {
    NoSelectorObserver nothing;
    return applyRules(document, stylesheet, nothing);
  }
  StyleMap styles = applyRules(document, stylesheet, *report);
  report->finish(document, styles);
  return styles;
}

}  // namespace

Result<void> Inliner::inlineTo(std::string_view html, std::optional<std::string_view> fragmentCss,
                               std::string& output, ParseMode mode, ReportRecorder* report) const {
  // The capacity is a hint, and nearly every node takes at least one byte of the input; holding
  // it to the input length keeps a huge hint from failing an allocation that would never be used.
  Document document =
      parseHtml(html, std::min<std::size_t>(options_.preallocateNodeCapacity, html.size()), mode);

  // Each source is parsed on its own, in cascade order: the style elements, the linked
  // stylesheets, extraCss, the fragment's CSS. The StyleMap views these texts: the document's,
  // the caller's, and the loaded ones, which are all gathered before any is parsed and so never
  // move while views into them live.
  const css::StylesheetOptions cssOptions{.keepAtRules = options_.keepAtRules,
                                          .inlineStyleTags = options_.inlineStyleTags,
                                          .keepUninlinable = options_.keepUninlinable,
                                          .importantUninlinable = options_.importantUninlinable,
                                          .keepImports = options_.keepImports,
                                          .resolveNesting = options_.resolveNesting};
  std::vector<std::string> linkedSheets;
  if (options_.loadRemoteStylesheets) {
    if (Result<void> linked = gatherLinkedStylesheets(document, options_, linkedSheets); !linked) {
      return linked;
    }
  }
  CallStylesheet stylesheet(*parsedStylesheets_, cssOptions, report);
  using Source = CssSourceRef::Kind;
  if (options_.inlineStyleTags || options_.keepAtRules) {
    const std::vector<NodeId>& styles = document.styleElements();
    for (std::size_t i = 0; i < styles.size(); ++i) {
      if (auto text = document.firstChildText(styles[i])) {
        stylesheet.add(*text, {Source::StyleElement, i});
      }
    }
  }
  for (std::size_t i = 0; i < linkedSheets.size(); ++i) {
    stylesheet.add(linkedSheets[i], {Source::LinkedStylesheet, i});
  }
  if (options_.extraCss) stylesheet.add(*options_.extraCss, {Source::ExtraCss});
  if (fragmentCss) stylesheet.add(*fragmentCss, {Source::FragmentCss});

  const css::ParsedStylesheet& rules = stylesheet.sheet();
  StyleEmissionOptions emission;
  // The imports open the kept text, whichever source they came from.
  std::string keptWithImports;
  if (!rules.importText.empty()) {
    keptWithImports = rules.importText + rules.atRuleText.value_or(std::string());
    emission.keptAtRules = &keptWithImports;
  } else if (rules.atRuleText) {
    emission.keptAtRules = &*rules.atRuleText;
  }
  emission.keepStyleTags = options_.keepStyleTags;
  emission.keepLinkTags = options_.keepLinkTags;
  emission.minifyCss = options_.minifyCss;
  emission.keepFallbacks = options_.keepFallbacks;
  emission.keepInvalidStyleAttributes =
      options_.invalidStyleAttributes == InvalidStyleAttributes::Keep;
  emission.applyAttributes = options_.applyAttributes;
  emission.resolveCssVariables = options_.resolveCssVariables;
  return serializeWithStyles(document, applyRules(document, rules, report), emission, output);
}

}  // namespace parvane
