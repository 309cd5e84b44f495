#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "css/media_conditions.h"
#include "css/media_scoped_text.h"
#include "css/stylesheet.h"
#include "html/parser.h"
#include "inline/cascade/cascade.h"
#include "inline/cascade/excluded_properties.h"
#include "inline/cascade/preserved_cascade.h"
#include "inline/cascade/pseudo_elements.h"
#include "inline/core/output_limit.h"
#include "inline/emit/output_capacity.h"
#include "inline/emit/style_emission.h"
#include "inline/loading/linked_stylesheet_filter.h"
#include "inline/loading/linked_stylesheets.h"
#include "inline/report/report.h"
#include "inline/sources/parsed_stylesheet_cache.h"
#include "inline/sources/rule_starts.h"
#include "inline/sources/style_sources.h"
#include "match/selection.h"
#include "parvane/inliner.h"
#include "selectors/parser.h"

namespace parvane {
namespace {

// The CSS sources of a call in cascade order. Each is parsed and its selectors compiled on its
// own, as a browser parses each style sheet, through the Inliner's cache; the parses are held for
// the call, since the StyleMap views their texts and declarations. The kept text of every source
// is gathered in order.
class CallStylesheet {
 public:
  CallStylesheet(ParsedStylesheetCache& cache, const css::StylesheetOptions& options,
                 ReportRecorder* report)
      : cache_(cache), options_(options), report_(report) {
    if (options.keepsText()) atRuleText_.emplace();
  }

  void add(std::string_view css, CssSourceRef source) {
    std::shared_ptr<const CachedStylesheet> parsed = cache_.parse(css, options_);
    const css::ParsedStylesheet& part = parsed->stylesheet();
    if (report_) report_->addSource(source, parsed->css(), ruleCount_, part.skippedNestedRules);
    ruleCount_ += part.rules.size();
    if (atRuleText_ && part.atRuleText) {
      for (const css::KeptAtRule& kept : part.keptAtRules) {
        keptRulePlaces_.push_back(KeptRulePlace{atRuleText_->size() + kept.textStart,
                                                declarationCount_ + kept.declarationsBefore});
      }
      atRuleText_->append(*part.atRuleText);
    }
    declarationCount_ += part.declarations.size();
    importText_.append(part.importText);
    sources_.push_back(std::move(parsed));
  }

  const std::vector<std::shared_ptr<const CachedStylesheet>>& sources() const { return sources_; }
  const std::optional<std::string>& atRuleText() const { return atRuleText_; }
  const std::string& importText() const { return importText_; }
  std::span<const KeptRulePlace> keptRulePlaces() const { return keptRulePlaces_; }

 private:
  ParsedStylesheetCache& cache_;
  const css::StylesheetOptions& options_;
  ReportRecorder* report_;
  std::size_t ruleCount_ = 0;
  std::uint64_t declarationCount_ = 0;
  std::vector<KeptRulePlace> keptRulePlaces_;
  std::vector<std::shared_ptr<const CachedStylesheet>> sources_;
  std::optional<std::string> atRuleText_;
  std::string importText_;
};

// What an inline call without a report tells about its selectors: nothing, at no cost.
struct NoSelectorObserver {
  void uncompiled(std::size_t, std::string_view, const selectors::SelectorParseError&) {}
  void selected(std::size_t, std::string_view, bool) {}
  void unsupportedPseudoContent(std::size_t, std::string_view, std::string_view) {}
};

// What the cascade fills besides the elements' own styles, and what it leaves out.
struct CascadeExtras {
  std::span<const std::string> excludedProperties;
  // With inlinePseudoElements: the styles of ::before and ::after.
  PseudoElementStyles* pseudoElements = nullptr;
  // Once a stop is requested, the rules end early, leaving the styles incomplete: the caller
  // asks the token.
  std::stop_token stop;
};

// A rule whose selector ends in ::before or ::after, filed under the pseudo-elements of the
// elements its originating selector matches, unless its content is one that cannot be written
// as text: that rule is left as it is. False when the selector is of another pseudo-element.
template <class SelectorObserver>
bool applyPseudoElementRule(const Document& document, std::string_view selector,
                            std::span<const css::Declaration> declarations,
                            std::span<const unsigned char> excluded, std::uint32_t firstOrder,
                            std::size_t ruleIndex, PseudoElementStyles& pseudoElements,
                            SelectionCaches& caches, SelectorObserver& observer) {
  std::optional<css::PseudoSelector> pseudo = css::pseudoSelector(selector);
  if (!pseudo) return false;
  if (std::optional<std::string_view> content = css::contentValue(declarations)) {
    if (css::readPseudoContent(*content).kind == css::PseudoContent::Kind::Unsupported) {
      observer.unsupportedPseudoContent(ruleIndex, selector, *content);
      return true;
    }
  }
  auto originating = selectors::parseSelectorList(pseudo->originating, document.atoms());
  if (!originating) return false;
  Selection selection = select(document, std::move(originating).value(), caches);
  std::uint32_t specificity = selection.specificity();
  bool matchedAny = false;
  while (std::optional<NodeId> element = selection.nextId()) {
    matchedAny = true;
    applyDeclarations(pseudoElements.of(pseudo->pseudo), *element, specificity, firstOrder,
                      declarations, excluded);
  }
  observer.selected(ruleIndex, selector, matchedAny);
  return true;
}

// The rules' selectors are compiled once per source; only one that names something outside the
// static names is compiled again, against this document's names. Rules are numbered across all
// sources for the observer, and declarations for the cascade, in cascade order.
template <class SelectorObserver>
StyleMap applyRules(const Document& document, const CallStylesheet& stylesheet,
                    const CascadeExtras& extras, SelectorObserver& observer) {
  std::span<const std::string> excludedProperties = extras.excludedProperties;
  const std::stop_token& stop = extras.stop;
  StyleMap styles(document.nodeCount(), std::max<std::size_t>(16, document.elements().size()));
  SelectionCaches caches;
  caches.stop = stop;
  // Applying a rule's declarations to an element costs about as much as matching one candidate.
  constexpr std::size_t kStopCheckInterval = 256;
  std::size_t applied = 0;
  for (const std::shared_ptr<const CachedStylesheet>& source : stylesheet.sources()) {
    caches.indexKeys.push_back(&source->indexKeys());
  }
  std::uint64_t firstDeclaration = 0;
  std::size_t firstRule = 0;
  for (const std::shared_ptr<const CachedStylesheet>& source : stylesheet.sources()) {
    const css::ParsedStylesheet& sheet = source->stylesheet();
    std::vector<unsigned char> excluded;
    if (!excludedProperties.empty()) {
      excluded = excludedDeclarations(sheet.declarations, excludedProperties);
    }
    for (const CompiledSelector& compiled : source->selectors()) {
      if (stop.stop_requested()) return styles;
      std::size_t ruleIndex = firstRule + compiled.rule;
      const css::StyleRule& rule = sheet.rules[compiled.rule];
      std::span<const css::Declaration> declarations = sheet.declarationsOf(rule);
      std::span<const unsigned char> excludedOfRule;
      if (!excluded.empty()) {
        excludedOfRule = std::span<const unsigned char>(excluded).subspan(
            rule.declarationRange.start, declarations.size());
      }
      const auto firstOrder =
          static_cast<std::uint32_t>(firstDeclaration + rule.declarationRange.start);
      if (compiled.error) {
        bool generated =
            extras.pseudoElements &&
            compiled.error->kind == selectors::SelectorParseErrorKind::PseudoElement &&
            applyPseudoElementRule(document, compiled.text, declarations, excludedOfRule,
                                   firstOrder, ruleIndex, *extras.pseudoElements, caches, observer);
        if (!generated) observer.uncompiled(ruleIndex, compiled.text, *compiled.error);
        continue;
      }
      auto apply = [&](Selection& selection) {
        std::uint32_t specificity = selection.specificity();
        bool matchedAny = false;
        while (std::optional<NodeId> element = selection.nextId()) {
          if (++applied % kStopCheckInterval == 0 && stop.stop_requested()) return;
          matchedAny = true;
          applyDeclarations(styles, *element, specificity, firstOrder, declarations,
                            excludedOfRule);
        }
        observer.selected(ruleIndex, compiled.text, matchedAny);
      };
      if (!compiled.needsDocumentNames) {
        Selection selection(document, compiled.selectors, compiled.plans, compiled.memoRows,
                            caches);
        apply(selection);
        continue;
      }
      auto own = selectors::parseSelectorList(compiled.text, document.atoms());
      if (!own) continue;
      Selection selection = select(document, std::move(own).value(), caches);
      apply(selection);
    }
    firstDeclaration += sheet.declarations.size();
    firstRule += sheet.rules.size();
  }
  return styles;
}

StyleMap applyRules(const Document& document, const StyleSources& sources,
                    const CallStylesheet& stylesheet, const CascadeExtras& extras,
                    ReportRecorder* report) {
  if (!report) {
    NoSelectorObserver nothing;
    return applyRules(document, stylesheet, extras, nothing);
  }
  StyleMap styles = applyRules(document, stylesheet, extras, *report);
  report->finish(document, sources, styles);
  return styles;
}

std::size_t treeNodeLimit(const InlinerOptions& options, std::size_t inputBytes) {
  if (options.maxTreeNodesPerInputByte == 0) return Document::kNoNodeLimit;
  constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
  std::size_t perByte = options.maxTreeNodesPerInputByte;
  std::size_t scaled = inputBytes > kMax / perByte ? kMax : inputBytes * perByte;
  return scaled > kMax - kTreeNodeAllowance ? kMax : kTreeNodeAllowance + scaled;
}

// `html` outlives the document, which lives only within the inline call.
Document parseInput(std::string_view html, ParseMode mode, const InlinerOptions& options,
                    std::size_t nodeLimit, StyleSources& sources, const std::stop_token& stop) {
  // The capacity is a hint, and nearly every node takes at least one byte of the input; holding
  // it to the input length keeps a huge hint from failing an allocation that would never be used.
  std::size_t capacity = std::min<std::size_t>(options.preallocateNodeCapacity, html.size());
  AttributeOrder order = options.keepAttributeOrder || !options.codeBlocks.empty()
                             ? AttributeOrder::Source
                             : AttributeOrder::ClassFirst;
  if (mode == ParseMode::Fragment && options.fragmentContext) {
    return parseHtmlFragment(html, capacity, ns::html, *options.fragmentContext, nodeLimit,
                             InputLifetime::OutlivesDocument, order, &sources, stop);
  }
  return parseHtml(html, capacity, mode, nodeLimit, InputLifetime::OutlivesDocument, order,
                   &sources, stop);
}

}  // namespace

Result<void> Inliner::inlineTo(std::string_view html, std::optional<std::string_view> fragmentCss,
                               std::string& output, ParseMode mode, const std::stop_token& stop,
                               ReportRecorder* report, LinkedStylesheetFilter* linkedFilter,
                               bool releaseTree) const {
  std::size_t nodeLimit = treeNodeLimit(options_, html.size());
  StyleSources sources;
  Document document = parseInput(html, mode, options_, nodeLimit, sources, stop);
  if (stop.stop_requested()) return InlinerError::stopped();
  if (document.nodeLimitExceeded()) return InlinerError::treeTooLarge(nodeLimit, html.size());

  // Each source is parsed on its own, in cascade order: the style elements and linked
  // stylesheets in document order, extraCss, the fragment's CSS. The StyleMap views these texts:
  // the document's, the caller's, and the loaded ones, which are all gathered before any is parsed
  // and so never move while views into them live.
  const css::StylesheetOptions cssOptions{
      .keepAtRules = options_.keepAtRules,
      .keptAtRuleNames = css::AtRuleNames(options_.keptAtRuleNames),
      .inlineStyleTags = options_.inlineStyleTags,
      .keepUninlinable = options_.keepUninlinable,
      .importantUninlinable = options_.importantUninlinable,
      .inlinePseudoElements = options_.inlinePseudoElements,
      .keepImports = options_.keepImports,
      .resolveNesting = options_.resolveNesting,
      .validateValues = options_.validateValues};
  std::vector<std::string> linkedSheets;
  if (options_.loadRemoteStylesheets) {
    if (Result<void> linked =
            gatherLinkedStylesheets(document, sources, options_, stop, linkedSheets);
        !linked) {
      return linked;
    }
    if (linkedFilter) {
      for (std::string& sheet : linkedSheets) {
        if (Result<void> filtered = linkedFilter->filter(sheet); !filtered) return filtered;
      }
    }
  }
  std::size_t inputBytes = html.size() + (fragmentCss ? fragmentCss->size() : 0) +
                           (options_.extraCss ? options_.extraCss->size() : 0);
  for (const std::string& sheet : linkedSheets) inputBytes += sheet.size();
  const std::size_t byteLimit = outputByteLimit(options_, inputBytes);
  CallStylesheet stylesheet(*parsedStylesheets_, cssOptions, report);
  using Source = CssSourceRef::Kind;
  // The style elements and the stylesheet links contribute in document order; a sheet linked
  // twice applies at each place. The sheets were loaded in the order of their distinct hrefs.
  const bool styleElementsRead = options_.inlineStyleTags || options_.keepAtRules;
  std::vector<std::string_view> hrefs;
  if (!linkedSheets.empty()) hrefs = linkedStylesheetHrefs(document, sources);
  // With preserveCascade, a style sheet whose media attribute some screen fails applies as
  // the kept rules of that @media do, since a browser applies it only where the media match.
  auto addUnderMedia = [&](std::string_view css, NodeId element, CssSourceRef source) {
    const ElementNodeData* data = document.node(element).asElement();
    const std::string_view* media = data ? data->element.attribute(atoms::media) : nullptr;
    if (!options_.preserveCascade || !options_.keepAtRules || !media ||
        css::matchesEveryScreen(*media)) {
      stylesheet.add(css, source);
      return;
    }
    stylesheet.add(css::mediaScopedText(css, *media), source);
  };
  std::size_t styleElements = 0;
  for (const StyleSource& source : sources.inDocumentOrder()) {
    if (source.kind == StyleSource::Kind::StyleElement) {
      std::size_t index = styleElements++;
      if (auto text = document.firstChildText(source.element); text && styleElementsRead) {
        addUnderMedia(*text, source.element, {Source::StyleElement, index});
      }
      continue;
    }
    std::optional<std::string_view> href = stylesheetHrefOf(document, source.element);
    if (!href || hrefs.empty()) continue;
    std::size_t index = static_cast<std::size_t>(
        std::lower_bound(hrefs.begin(), hrefs.end(), *href) - hrefs.begin());
    addUnderMedia(linkedSheets[index], source.element, {Source::LinkedStylesheet, index});
  }
  if (options_.extraCss) stylesheet.add(*options_.extraCss, {Source::ExtraCss});
  if (fragmentCss) stylesheet.add(*fragmentCss, {Source::FragmentCss});

  StyleEmissionOptions emission;
  // The imports open the kept text, whichever source they came from.
  std::string keptWithImports;
  if (!stylesheet.importText().empty()) {
    keptWithImports = stylesheet.importText() + stylesheet.atRuleText().value_or(std::string());
    emission.keptAtRules = &keptWithImports;
  } else if (stylesheet.atRuleText()) {
    emission.keptAtRules = &*stylesheet.atRuleText();
  }
  emission.keepStyleTags = options_.keepStyleTags;
  emission.keepLinkTags = options_.keepLinkTags;
  emission.minifyCss = options_.minifyCss;
  emission.sources = &sources;
  RuleStarts ruleStarts;
  if (options_.keepFallbacks) {
    for (const auto& source : stylesheet.sources()) ruleStarts.add(source->stylesheet());
    emission.fallbacks = &ruleStarts;
  }
  emission.keepInvalidStyleAttributes =
      options_.invalidStyleAttributes == InvalidStyleAttributes::Keep;
  emission.applyAttributes = options_.applyAttributes;
  emission.resolveCssVariables = options_.resolveCssVariables;
  emission.validateValues = options_.validateValues;
  emission.form = OutputForm{.xml = options_.xmlMode, .ascii = options_.asciiOutput};
  // The style map's items are written from their stylesheets' formatted texts, numbered as the
  // cascade numbers their declarations; fallbacks and var() resolution write copies instead.
  std::vector<FormattedSource> formattedSources;
  if (!emission.fallbacks && !emission.resolveCssVariables) {
    std::uint32_t firstOrder = 0;
    for (const auto& source : stylesheet.sources()) {
      const std::vector<css::Declaration>& declarations = source->stylesheet().declarations;
      if (const FormattedDeclarations* texts = source->formattedDeclarations(options_.minifyCss)) {
        formattedSources.push_back(FormattedSource{firstOrder, declarations, texts});
      }
      firstOrder += static_cast<std::uint32_t>(declarations.size());
    }
    emission.formattedSources = formattedSources;
  }
  std::optional<PseudoElementStyles> pseudoElements;
  if (options_.inlinePseudoElements) {
    pseudoElements.emplace(PseudoElementStyles{StyleMap(document.nodeCount(), 16),
                                               StyleMap(document.nodeCount(), 16)});
    emission.pseudoElements = &*pseudoElements;
  }
  const CascadeExtras extras{options_.excludedProperties,
                             pseudoElements ? &*pseudoElements : nullptr, stop};
  StyleMap styles = applyRules(document, sources, stylesheet, extras, report);
  if (stop.stop_requested()) return InlinerError::stopped();
  PreservedCascade preserved;
  if (options_.preserveCascade && options_.keepAtRules && stylesheet.atRuleText()) {
    preserved =
        preserveCascade(document, styles, *stylesheet.atRuleText(), stylesheet.keptRulePlaces());
    keptWithImports = stylesheet.importText() + preserved.keptText;
    emission.keptAtRules = &keptWithImports;
    emission.keepImportant = true;
    if (report) report->unpreservedCascade(document, preserved.conflicts);
  }
  styles.compact();
  std::size_t keptTextLength = emission.keptAtRules ? emission.keptAtRules->size() : 0;
  // Every head opens with the kept text, so one copy over the limit is enough to refuse.
  if (keptTextLength > byteLimit) return InlinerError::outputTooLarge(byteLimit, inputBytes);
  emission.stop = stop;
  emission.outputLimit =
      byteLimit > kNoOutputLimit - output.size() ? kNoOutputLimit : output.size() + byteLimit;
  emission.inputBytes = inputBytes;
  output.reserve(output.size() +
                 std::min(byteLimit, outputCapacity(html.size(), styles, keptTextLength)));
  if (releaseTree) document.releaseNodesAsFinished(kDocumentNode);
  return serializeWithStyles(document, std::move(styles), emission, output);
}

}  // namespace parvane
