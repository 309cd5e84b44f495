/*
 * Builds the report of one inlining call from events recorded while it runs. Each source is added
 * first, which outlines its rules, records those dropped and checks its declarations; later events
 * name a rule by its number in the whole call, from which its source is found. Entries carry a
 * place, a source and an offset, because dropped and unmatched selectors are found in another
 * order than they stand in the CSS. The final step sorts them by place, fills in the description
 * of their source and moves them into the report, so it runs once, after the other events on
 * rules.
 */
#include "inline/report/report.h"

#include <algorithm>
#include <unordered_map>

#include "css/declarations.h"
#include "css/rule_outline.h"
#include "css/stylesheet.h"
#include "css/values/value_check.h"
#include "css/white_space.h"
#include "inline/loading/linked_stylesheets.h"

namespace parvane {
namespace {

DropReason reasonFor(selectors::SelectorParseErrorKind kind) {
  switch (kind) {
    case selectors::SelectorParseErrorKind::UnsupportedPseudoClass:
      return DropReason::UnsupportedPseudoClass;
    case selectors::SelectorParseErrorKind::PseudoElement:
      return DropReason::PseudoElement;
    // Every other parse error counts as an invalid selector, including kinds added later.
    default:
      return DropReason::InvalidSelector;
  }
}

// Adds one use of `name` to `uses`, keeping first-use order; `positions` indexes it by name.
void countUse(std::vector<FeatureUse>& uses,
              std::unordered_map<std::string, std::size_t>& positions, std::string name,
              std::uint64_t count) {
  // The position offered is the one a new entry is about to take; for a known name `found` holds
  // the earlier position instead. After "color" and "width", a second "color" raises uses[0]. The
  // key is a copy, so `name` is still whole for the move below.
  auto [found, added] = positions.try_emplace(name, uses.size());
  if (added) uses.push_back(FeatureUse{std::move(name), 0});
  uses[found->second].uses += count;
}

// Property names are ASCII case-insensitive; custom property names are not.
std::string propertyKey(std::string_view name) {
  std::string key(name);
  // "Color" and "COLOR" are counted together as "color", while "--Main" and "--main" stay two
  // properties.
  if (key.starts_with("--")) return key;
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return key;
}

// The problem of one declaration, if it has one. Custom properties, vendor-prefixed properties
// and Outlook's mso- properties are not checked, nor named unknown.
std::optional<DeclarationProblem> problemOf(std::string_view name, std::string_view value) {
  // The single hyphen covers both custom properties, which start with two, and vendor prefixes
  // such as -webkit-.
  if (name.starts_with("-") || name.starts_with("mso-") || name.starts_with("MSO-")) {
    return std::nullopt;
  }
  DeclarationProblem problem{};
  problem.property = std::string(name);
  problem.value = std::string(css::trimWhiteSpace(value));
  // The name is tested before the value, so an unknown property yields one problem and its value
  // is not checked.
  if (!css::values::isKnownProperty(name)) {
    problem.kind = DeclarationProblem::Kind::UnknownProperty;
    problem.suggestion = std::string(css::values::closestKnownProperty(name));
    return problem;
  }
  // Only a definite Invalid is reported. Any other verdict passes, so a value the check cannot
  // judge raises no false alarm.
  if (css::values::checkDeclaration(name, value) != css::values::Validity::Invalid) {
    return std::nullopt;
  }
  problem.kind = DeclarationProblem::Kind::InvalidValue;
  return problem;
}

}  // namespace

std::string_view declarationProblemName(DeclarationProblem::Kind kind) {
  return kind == DeclarationProblem::Kind::InvalidValue ? "invalid-value" : "unknown-property";
}

std::string_view sourceKindName(CssSourceRef::Kind kind) {
  switch (kind) {
    case CssSourceRef::Kind::StyleElement:
      return "style";
    case CssSourceRef::Kind::LinkedStylesheet:
      return "link";
    case CssSourceRef::Kind::ExtraCss:
      return "extraCss";
    case CssSourceRef::Kind::FragmentCss:
      return "css";
  }
  // Reached only by a value outside the listed kinds. Without a default label, a compiler can warn
  // about a new kind that has no name here.
  return "unknown";
}

std::string_view dropReasonName(DropReason reason) {
  switch (reason) {
    case DropReason::AtRuleNotKept:
      return "at-rule-not-kept";
    case DropReason::UnsupportedPseudoClass:
      return "unsupported-pseudo-class";
    case DropReason::PseudoElement:
      return "pseudo-element";
    case DropReason::InvalidSelector:
      return "invalid-selector";
    case DropReason::NestedRule:
      return "nested-rule";
    case DropReason::UnsupportedPseudoContent:
      return "unsupported-pseudo-content";
    case DropReason::NestingLimit:
      return "nesting-limit";
  }
  return "unknown";
}

// Call it once for each source, in the order of the rules: sourceOfRule searches `rulesBefore` as
// a sorted sequence. The CSS is kept as a view, so it must stay in place until the last selector
// of the call is recorded.
void ReportRecorder::addSource(CssSourceRef source, std::string_view css, std::size_t rulesBefore,
                               std::span<const css::SkippedNestedRule> skipped) {
  std::size_t position = sources_.size();
  // Added before the rules are looked at, because drop and lintRules read the source back through
  // `position`.
  sources_.push_back(Source{source, css, rulesBefore});
  std::unordered_map<std::string, std::size_t> atRulePositions;
  // Rebuilt from the earlier sources' counts, so that a name carries on across sources: one @media
  // in each of two stylesheets makes one entry with two uses.
  for (std::size_t i = 0; i < atRules_.size(); ++i) atRulePositions.emplace(atRules_[i].name, i);
  for (css::OutlinedRule& rule : css::outlineRules(css)) {
    switch (rule.kind) {
      case css::OutlinedRule::Kind::BlockAtRule:
        // Kept at-rules are counted as features in use and the others are listed as dropped. The
        // name is moved only after the tests have read it.
        if (kept_.atRules && kept_.atRuleNames.lists(rule.atRuleName)) {
          countUse(atRules_, atRulePositions, std::move(rule.atRuleName), 1);
        } else {
          drop(position, rule.text, DropReason::AtRuleNotKept, std::move(rule.atRuleName));
        }
        break;
      case css::OutlinedRule::Kind::StatementAtRule:
        // An import is the one statement at-rule that can be kept; others are reported as dropped
        // whatever the settings are.
        if (kept_.imports && rule.atRuleName == "import") {
          countUse(atRules_, atRulePositions, std::move(rule.atRuleName), 1);
        } else {
          drop(position, rule.text, DropReason::AtRuleNotKept, std::move(rule.atRuleName));
        }
        break;
      case css::OutlinedRule::Kind::NestedRule:
        // Resolved nested style rules are inlined and their selectors reported like any other;
        // resolved nested at-rules go with the kept at-rules.
        if (!kept_.nestedRules || (!rule.atRuleName.empty() &&
                                   !(kept_.atRules && kept_.atRuleNames.lists(rule.atRuleName)))) {
          // An empty at-rule name marks a nested style rule, which is dropped only when nesting is
          // not resolved. A nested at-rule also needs its name among the kept ones.
          drop(position, rule.text, DropReason::NestedRule, std::move(rule.atRuleName));
        }
        break;
    }
  }
  // These rules are missing from the parse because of a limit, so they are reported from the list
  // the caller passes, with the limit as the detail.
  for (const css::SkippedNestedRule& rule : skipped) {
    drop(position, rule.prelude, DropReason::NestingLimit, rule.limit);
  }
  lintRules(position);
}

void ReportRecorder::lintRules(std::size_t source) {
  std::string_view css = sources_[source].css;
  // A separate parse of this source alone, so that the texts it yields view this source's CSS and
  // their offsets can be taken from it.
  css::ParsedStylesheet sheet = css::parseStylesheet(css, {});
  for (const css::StyleRule& rule : sheet.rules) {
    for (const css::Declaration& declaration : sheet.declarationsOf(rule)) {
      std::optional<DeclarationProblem> problem =
          problemOf(declaration.name.view(), declaration.value);
      if (!problem) continue;
      // The text of the whole selector list: a problem belongs to the rule, not to one of its
      // selectors.
      problem->selector = std::string(css::trimWhiteSpace(rule.selectorText));
      // The place is that of the value, not of the property name. It must be taken from the
      // declaration's own view, since the problem holds copies.
      declarationProblems_.push_back({placeOf(source, declaration.value), std::move(*problem)});
    }
  }
}

// Reports elements by their position in the document's element list rather than by node id, the
// same numbering lintStyleAttributes uses.
void ReportRecorder::unpreservedCascade(const Document& document,
                                        std::span<const CascadeConflict> conflicts) {
  const std::vector<NodeId>& elements = document.elements();
  for (const CascadeConflict& conflict : conflicts) {
    UnpreservedCascade& entry = report_.cascade.emplace_back();
    entry.selector = conflict.selector;
    entry.property = conflict.property;
    // The binary search relies on the element list being in ascending order of id and holding each
    // conflicting element. In a list of ids 3, 5 and 9, id 5 becomes position 1.
    for (NodeId element : conflict.elements) {
      entry.elements.push_back(static_cast<std::size_t>(
          std::lower_bound(elements.begin(), elements.end(), element) - elements.begin()));
    }
  }
}

void ReportRecorder::lintStyleAttributes(const Document& document) {
  const std::vector<NodeId>& elements = document.elements();
  for (std::size_t index = 0; index < elements.size(); ++index) {
    const ElementNodeData* data = document.node(elements[index]).asElement();
    if (!data) continue;
    // Null when the element has no style attribute.
    const std::string_view* style = data->element.attribute(atoms::style);
    if (!style) continue;
    css::DeclarationParser parser = css::parseDeclarations(*style);
    while (std::optional<css::DeclarationItem> item = parser.next()) {
      const css::Declaration* declaration = std::get_if<css::Declaration>(&*item);
      if (!declaration) continue;
      std::optional<DeclarationProblem> problem =
          problemOf(declaration->name.view(), declaration->value);
      if (!problem) continue;
      problem->inStyleAttribute = true;
      problem->element = std::string(data->element.name.local.view());
      problem->elementIndex = index;
      // Goes straight into the report without a place, as there is no stylesheet to describe; the
      // element's name and position locate the problem instead.
      report_.declarations.push_back(std::move(*problem));
    }
  }
}

void ReportRecorder::uncompiled(std::size_t ruleIndex, std::string_view selector,
                                const selectors::SelectorParseError& error) {
  // Kept rules with pseudo-elements go to the mail client's <style> element.
  if (kept_.uninlinable && error.kind == selectors::SelectorParseErrorKind::PseudoElement) return;
  // The parse error supplies both the reason and the detail, so the entry can name the construct
  // that was refused.
  drop(sourceOfRule(ruleIndex), selector, reasonFor(error.kind), error.name);
}

void ReportRecorder::unsupportedPseudoContent(std::size_t ruleIndex, std::string_view selector,
                                              std::string_view content) {
  // Kept rules go to the mail client's <style> element, which shows their content itself.
  if (kept_.uninlinable) return;
  // The offending content value becomes the detail, trimmed like the selector.
  drop(sourceOfRule(ruleIndex), selector, DropReason::UnsupportedPseudoContent,
       std::string(css::trimWhiteSpace(content)));
}

// Called for each selector that compiled, but only those without a match leave an entry.
void ReportRecorder::selected(std::size_t ruleIndex, std::string_view selector, bool matchedAny) {
  if (matchedAny) return;
  std::size_t source = sourceOfRule(ruleIndex);
  std::string_view text = css::trimWhiteSpace(selector);
  // The offset is taken from the trimmed view, which still points into the CSS; the entry itself
  // gets a copy. Its source stays empty until finish fills it in.
  unmatched_.push_back({placeOf(source, text), UnmatchedSelector{std::string(text), {}}});
}

void ReportRecorder::finish(const Document& document, const StyleSources& sources,
                            const StyleMap& styles) {
  countProperties(styles);
  report_.atRules = std::move(atRules_);
  // Linked sources were recorded only by index, so their hrefs are looked up here, once for all
  // entries.
  std::vector<std::string_view> hrefs = linkedStylesheetHrefs(document, sources);
  // Orders by source first and by offset within it, which is the order a reader meets the rules in
  // the CSS.
  auto inPlaceOrder = [](const auto& a, const auto& b) {
    return a.place.source != b.place.source ? a.place.source < b.place.source
                                            : a.place.offset < b.place.offset;
  };
  // Rules dropped while the sources were added come before selectors dropped during matching,
  // whatever their place, hence the sort. It is stable, so entries at the same place keep the
  // order they were recorded in.
  std::stable_sort(dropped_.begin(), dropped_.end(), inPlaceOrder);
  std::stable_sort(unmatched_.begin(), unmatched_.end(), inPlaceOrder);
  for (Placed<DroppedRule>& placed : dropped_) {
    placed.entry.source = describe(placed.place.source, hrefs);
    report_.dropped.push_back(std::move(placed.entry));
  }
  for (Placed<UnmatchedSelector>& placed : unmatched_) {
    placed.entry.source = describe(placed.place.source, hrefs);
    report_.unmatched.push_back(std::move(placed.entry));
  }
  // Each source's problems are found in source order, and the sources come in cascade order.
  for (Placed<DeclarationProblem>& placed : declarationProblems_) {
    placed.entry.source = describe(placed.place.source, hrefs);
    report_.declarations.push_back(std::move(placed.entry));
  }
  // Runs last so that the problems of style attributes follow those of the stylesheets in the
  // report.
  lintStyleAttributes(document);
}

std::size_t ReportRecorder::sourceOfRule(std::size_t ruleIndex) const {
  // The last source whose rules start at or before the rule.
  auto after = std::upper_bound(
      sources_.begin(), sources_.end(), ruleIndex,
      [](std::size_t index, const Source& source) { return index < source.rulesBefore; });
  // With sources starting at rules 0, 4, 4 and 7, rule 4 finds the fourth source and steps back to
  // the third, passing over the second, which has no rules. Some source must start at or before
  // the rule, or the subtraction wraps round.
  return static_cast<std::size_t>(after - sources_.begin()) - 1;
}

ReportRecorder::Place ReportRecorder::placeOf(std::size_t source, std::string_view text) const {
  std::string_view css = sources_[source].css;
  // Every text of the report views its source's CSS, so the distance is its offset.
  return Place{source, static_cast<std::size_t>(text.data() - css.data())};
}

void ReportRecorder::drop(std::size_t source, std::string_view text, DropReason reason,
                          std::string detail) {
  // Trimmed before the place is taken, so that the offset points at the first visible character
  // and not at the white space before it.
  text = css::trimWhiteSpace(text);
  dropped_.push_back(
      {placeOf(source, text), DroppedRule{std::string(text), reason, std::move(detail), {}}});
}

RuleSource ReportRecorder::describe(std::size_t source,
                                    const std::vector<std::string_view>& hrefs) const {
  const CssSourceRef& ref = sources_[source].ref;
  // The index and the href are filled in only for their own kind. A style index of 0 therefore
  // means the first style element only if the kind says so.
  RuleSource described{ref.kind, 0, {}};
  if (ref.kind == CssSourceRef::Kind::StyleElement) described.styleIndex = ref.index;
  // An index beyond the list leaves the href empty instead of reading past the end.
  if (ref.kind == CssSourceRef::Kind::LinkedStylesheet && ref.index < hrefs.size()) {
    described.href = std::string(hrefs[ref.index]);
  }
  return described;
}

// Counts the items left in the map, not the declarations in the CSS: a color set on three elements
// counts three times, even if one rule set it. The positions start empty, so the report's property
// list must be empty too.
void ReportRecorder::countProperties(const StyleMap& styles) {
  std::unordered_map<std::string, std::size_t> positions;
  styles.forEachElement([&](std::span<const StyleItem> items) {
    for (const StyleItem& item : items) {
      countUse(report_.properties, positions, propertyKey(item.name()), 1);
    }
  });
}

}  // namespace parvane
