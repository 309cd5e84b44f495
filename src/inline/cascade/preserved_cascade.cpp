#include "inline/cascade/preserved_cascade.h"

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <utility>

#include "base/ascii_case.h"
#include "base/atoms.h"
#include "css/block_scanner.h"
#include "css/media_conditions.h"
#include "css/selector_text.h"
#include "css/tokenizer.h"
#include "css/uninlinable_rules.h"
#include "css/values/property_families.h"
#include "css/white_space.h"
#include "match/selection.h"
#include "selectors/parser.h"

namespace parvane {
namespace {

// Deeper kept rules are left as they are.
constexpr int kMaxDepth = 32;
// Cascade places: an inlined declaration of source order s stands at (2s + 1) << kSeqBits, the
// declarations of a kept at-rule with b declarations before it at (2b << kSeqBits) + their
// number within it, so that both orders interleave as in the source.
constexpr int kSeqBits = 20;

// The work the comparison may do: a fixed allowance, and so much per declaration taking part.
constexpr std::uint64_t kWorkAllowance = std::uint64_t{1} << 22;
constexpr std::uint64_t kWorkPerContender = 1024;

// One condition of a kept rule: "media", "supports" or "container" and its prelude.
struct ConditionPart {
  std::string_view kind;
  std::string_view prelude;
};

struct KeptRule {
  std::string_view selector;
  // For a rule with a pseudo-class of the reader's state (:hover), the selector that matches as
  // it does in that state; empty for the others, which match as written.
  std::string selectorInState;
  // The conditions of the at-rules around it, outermost first.
  std::vector<ConditionPart> condition;
  // The elements it matches, each with the largest specificity of the selectors that match it.
  std::vector<std::pair<NodeId, std::uint32_t>> matches;
};

struct KeptDeclaration {
  css::Declaration declaration;
  std::size_t rule = 0;
  std::size_t insertAt = 0;  // where " !important" goes in the kept text
  std::uint64_t order = 0;
  bool important = false;  // in the source
  bool written = false;    // written important
  bool layered = false;    // inside an @layer block
};

// The name of a conditional group rule, lower-cased, or none.
std::optional<std::string_view> conditionalGroupRule(std::string_view name) {
  for (std::string_view kind : {"media", "supports", "container"}) {
    if (equalsIgnoringAsciiCase(name, kind)) return kind;
  }
  return std::nullopt;
}

// Reads the style rules of kept conditional rules out of the kept text.
class KeptRuleReader {
 public:
  KeptRuleReader(std::string_view text, std::vector<KeptRule>& rules,
                 std::vector<KeptDeclaration>& declarations)
      : tokens_(text), rules_(rules), declarations_(declarations) {}

  void readTopLevel(std::span<const KeptRulePlace> places) {
    // Both the places and the reading go in text order, so one cursor finds each place.
    auto place = places.begin();
    while (true) {
      css::skipBetweenRules(tokens_);
      if (tokens_.atEnd()) return;
      std::size_t start = tokens_.position();
      while (place != places.end() && place->textStart < start) ++place;
      // Only the rules kept from a stylesheet have a known place; anything else is passed.
      if (place == places.end() || place->textStart != start) {
        skipItem(false);
        continue;
      }
      order_ = (2 * place->declarationsBefore) << kSeqBits;
      if (tokens_.input()[start] == '@') {
        readItem(false, 0);
      } else {
        readKeptStyleRule();
      }
    }
  }

 private:
  // Moves over one rule without reading into it.
  void skipItem(bool inBlock) {
    css::ScanStop stop = css::scanToStop(
        tokens_, css::ScanStops{.semicolon = true, .openCurly = true, .closeCurly = inBlock});
    if (stop == css::ScanStop::Semicolon) {
      css::consumeStop(tokens_);
    } else if (stop == css::ScanStop::OpenCurly) {
      css::consumeStop(tokens_);
      css::consumeBlockContents(tokens_);
    }
  }

  // Reads the item at the tokenizer: a conditional rule's block, a style rule inside one, or
  // anything else, passed over.
  void readItem(bool insideCondition, int depth) {
    std::size_t start = tokens_.position();
    bool atRule = tokens_.input()[start] == '@';
    std::optional<css::Token> keyword;
    if (atRule) keyword = tokens_.next();
    std::size_t preludeStart = tokens_.position();
    css::ScanStop stop = css::scanToStop(
        tokens_,
        css::ScanStops{.semicolon = atRule, .openCurly = true, .closeCurly = insideCondition});
    if (stop != css::ScanStop::OpenCurly) {
      if (stop == css::ScanStop::Semicolon) css::consumeStop(tokens_);
      return;
    }
    std::string_view prelude = tokens_.slice(start, tokens_.position());
    css::consumeStop(tokens_);
    std::optional<std::string_view> kind;
    if (atRule && keyword && keyword->kind == css::TokenKind::AtKeyword) {
      kind = conditionalGroupRule(keyword->text.view());
    }
    if (atRule && keyword && keyword->kind == css::TokenKind::AtKeyword &&
        equalsIgnoringAsciiCase(keyword->text.view(), "layer") && depth < kMaxDepth) {
      ++layers_;
      readBlockRules(depth + 1);
      --layers_;
      return;
    }
    if (kind && depth < kMaxDepth) {
      condition_.push_back(ConditionPart{
          *kind, css::trimWhiteSpace(tokens_.slice(preludeStart, start + prelude.size()))});
      readBlockRules(depth + 1);
      condition_.pop_back();
      return;
    }
    if (atRule || !insideCondition) {
      css::consumeBlockContents(tokens_);
      return;
    }
    addRule(css::trimWhiteSpace(prelude));
  }

  // A style rule of the kept text. One with a pseudo-class of the reader's state applies while
  // that state holds, and only then; its state is compared as written.
  void addRule(std::string_view selector) {
    std::string inState;
    bool stateful = false;
    css::forEachSelectorSegment(selector, [&](std::string_view member) {
      std::optional<std::string> matching = css::selectorInReaderState(member);
      stateful = stateful || !matching || *matching != member;
      if (!matching) return;
      if (!inState.empty()) inState.append(", ");
      inState.append(*matching);
    });
    KeptRule& rule = rules_.emplace_back(KeptRule{selector, {}, condition_, {}});
    if (stateful) {
      rule.selectorInState = std::move(inState);
      rule.condition.push_back(ConditionPart{"state", selector});
    }
    readDeclarations();
  }

  // A rule kept by keepUninlinable ("a:hover{…}").
  void readKeptStyleRule() {
    std::size_t start = tokens_.position();
    if (css::scanToStop(tokens_, css::ScanStops{.openCurly = true}) != css::ScanStop::OpenCurly) {
      return;
    }
    std::string_view prelude = css::trimWhiteSpace(tokens_.slice(start, tokens_.position()));
    css::consumeStop(tokens_);
    addRule(prelude);
  }

  // The declarations of the style rule just added, whose "{" has been read, and its "}".
  void readDeclarations() {
    css::DeclarationParser block(tokens_, css::DeclarationParser::Input::BlockContents);
    while (std::optional<css::DeclarationItem> item = block.next()) {
      auto* declaration = std::get_if<css::Declaration>(&*item);
      if (!declaration) continue;
      std::string_view value = declaration->value;
      std::size_t valueStart = static_cast<std::size_t>(value.data() - tokens_.input().data());
      KeptDeclaration kept;
      kept.important = css::isImportant(value);
      kept.insertAt = valueStart + css::trimTrailingWhiteSpace(value).size();
      kept.declaration = std::move(*declaration);
      kept.rule = rules_.size() - 1;
      kept.order = order_++;
      kept.written = kept.important;
      kept.layered = layers_ > 0;
      declarations_.push_back(std::move(kept));
    }
    tokens_.seek(block.position());
  }

  // The rules of a conditional rule's block, whose "{" has been read, and its "}".
  void readBlockRules(int depth) {
    while (true) {
      tokens_.skipWhitespaceAndComments();
      if (tokens_.atEnd()) return;
      char c = tokens_.input()[tokens_.position()];
      if (c == '}') {
        css::consumeStop(tokens_);
        return;
      }
      if (c == ';') {
        css::consumeStop(tokens_);
        continue;
      }
      readItem(true, depth);
    }
  }

  css::Tokenizer tokens_;
  std::vector<KeptRule>& rules_;
  std::vector<KeptDeclaration>& declarations_;
  std::vector<ConditionPart> condition_;
  int layers_ = 0;  // the @layer blocks the reader is in
  std::uint64_t order_ = 0;
};

void matchRules(const Document& document, std::vector<KeptRule>& rules) {
  SelectionCaches caches;
  for (KeptRule& rule : rules) {
    std::map<NodeId, std::uint32_t> matched;
    std::string_view selector = rule.selectorInState.empty() ? rule.selector : rule.selectorInState;
    css::forEachSelectorSegment(selector, [&](std::string_view text) {
      auto list = selectors::parseSelectorList(text, document.atoms());
      if (!list || list.value().empty()) return;
      Selection selection = select(document, std::move(list).value(), caches);
      std::uint32_t specificity = selection.specificity();
      while (std::optional<NodeId> element = selection.nextId()) {
        std::uint32_t& best = matched[*element];
        best = std::max(best, specificity);
      }
    });
    rule.matches.assign(matched.begin(), matched.end());
  }
}

// An inlined winner, or the element's own style attribute declaration where it beats the
// inlined one, and how it is written.
struct InlineSlot {
  StyleItem* inlined = nullptr;  // none for an own declaration
  NodeId element = 0;
  std::string_view name;
  std::string_view ownValue;
  bool important = false;  // in the source
  bool written = false;    // written important
};

// One declaration that takes part in an element's cascade: an inline slot or a kept declaration.
struct Contender {
  InlineSlot* slot = nullptr;
  KeptDeclaration* kept = nullptr;
  std::string_view name;
  std::uint32_t specificity = 0;
  std::uint64_t order = 0;
  bool important = false;

  bool writtenImportant() const { return kept ? kept->written : slot->written; }
};

struct Contest {
  NodeId element;
  std::vector<Contender> contenders;
};

// The element's own style attribute declarations, the last of each name, important if any copy
// of that name is.
std::vector<std::pair<std::string_view, std::pair<std::string_view, bool>>> ownDeclarations(
    const Document& document, NodeId element) {
  std::vector<std::pair<std::string_view, std::pair<std::string_view, bool>>> own;
  const ElementNodeData* data = document.node(element).asElement();
  const std::string_view* style = data ? data->element.attribute(atoms::style) : nullptr;
  if (!style) return own;
  css::DeclarationParser parser = css::parseDeclarations(*style);
  while (std::optional<css::DeclarationItem> item = parser.next()) {
    const auto* declaration = std::get_if<css::Declaration>(&*item);
    // Names are views into the attribute unless escaped, which no property name needs.
    if (!declaration || declaration->name.isDecoded()) continue;
    std::string_view name = declaration->name.view();
    bool important = css::isImportant(declaration->value);
    auto same =
        std::find_if(own.begin(), own.end(), [&](const auto& o) { return o.first == name; });
    if (same == own.end()) {
      own.push_back({name, {declaration->value, important}});
    } else if (important || !same->second.second) {
      same->second = {declaration->value, important || same->second.second};
    }
  }
  return own;
}

// How layers order two declarations of one importance, where only one is in a cascade layer:
// a normal one loses for it, an important one wins. The style attribute stands above layers.
std::optional<bool> layerOrder(const Contender& a, const Contender& b, bool important) {
  bool aLayered = a.kept && a.kept->layered;
  bool bLayered = b.kept && b.kept->layered;
  if (aLayered == bLayered) return std::nullopt;
  return aLayered == important;
}

// Whether a beats b in the source's cascade.
bool beatsInSource(const Contender& a, const Contender& b) {
  if (a.important != b.important) return a.important;
  bool aOwn = a.slot && !a.slot->inlined;
  bool bOwn = b.slot && !b.slot->inlined;
  if (aOwn != bOwn) return aOwn;
  if (std::optional<bool> byLayer = layerOrder(a, b, a.important)) return *byLayer;
  if (a.specificity != b.specificity) return a.specificity > b.specificity;
  return a.order > b.order;
}

// Whether a beats b in the reader's: a style attribute declaration beats every normal stylesheet
// one, an important one every stylesheet one.
bool beatsAsWritten(const Contender& a, const Contender& b) {
  bool aImportant = a.writtenImportant();
  bool bImportant = b.writtenImportant();
  if (!a.kept) return aImportant || !bImportant;
  if (!b.kept) return aImportant && !bImportant;
  if (aImportant != bImportant) return aImportant;
  if (std::optional<bool> byLayer = layerOrder(a, b, aImportant)) return *byLayer;
  if (a.specificity != b.specificity) return a.specificity > b.specificity;
  return a.order > b.order;
}

// Whether the pair meets in the cascade and the reader's would order it otherwise than the
// source's. Two inline declarations are ordered by the style attribute itself.
bool inverted(const Contender& a, const Contender& b) {
  if (!a.kept && !b.kept) return false;
  // The orders first: they are cheap, and most pairs are ordered alike.
  return beatsInSource(a, b) && beatsAsWritten(b, a) && css::propertiesOverlap(a.name, b.name);
}

bool sameProperty(const Contender& a, const Contender& b) {
  if (a.name.starts_with("--") || b.name.starts_with("--")) return a.name == b.name;
  return equalsAsciiCaseInsensitive(a.name, b.name);
}

// The value as it is compared, without its importance and outer white space.
std::string_view comparedValue(const Contender& contender) {
  std::string_view value = contender.kept            ? contender.kept->declaration.value
                           : contender.slot->inlined ? contender.slot->inlined->value()
                                                     : contender.slot->ownValue;
  return css::trimWhiteSpace(css::importantStripped(value));
}

bool conditionPartImplied(const std::vector<ConditionPart>& given, const ConditionPart& needed) {
  if (needed.kind == "media" && css::matchesEveryScreen(needed.prelude)) return true;
  return std::any_of(given.begin(), given.end(), [&](const ConditionPart& part) {
    if (part.kind != needed.kind) return false;
    if (part.kind == "media") return css::mediaListImplies(part.prelude, needed.prelude);
    return part.prelude == needed.prelude;
  });
}

// Decides whether an inversion of a pair can show: it cannot where both give the same value,
// nor where, whenever both apply, a third declaration of the property applies that beats the
// one the source preferred, since then neither is the winner the reader sees. The style
// attribute applies always; a kept rule where its conditions hold.
class InversionJudge {
 public:
  explicit InversionJudge(const std::vector<KeptRule>& rules) : rules_(rules) {}

  // Pairs compared and declarations scanned so far.
  std::uint64_t work() const { return work_; }
  void spend(std::uint64_t steps) { work_ += steps; }

  bool matters(const Contest& contest, const Contender& a, const Contender& b) {
    ++work_;
    if (!inverted(a, b)) return false;
    work_ += contest.contenders.size();
    if (sameProperty(a, b) && comparedValue(a) == comparedValue(b)) return false;
    return std::none_of(
        contest.contenders.begin(), contest.contenders.end(), [&](const Contender& third) {
          return &third != &a && &third != &b && sameProperty(third, a) && sameProperty(third, b) &&
                 beatsInSource(third, a) && (appliesWith(a, third) || appliesWith(b, third));
        });
  }

 private:
  // Whether `other` applies wherever `given` does.
  bool appliesWith(const Contender& given, const Contender& other) {
    if (!other.kept) return true;
    if (!given.kept) return rules_[other.kept->rule].condition.empty();
    auto key = std::make_pair(given.kept->rule, other.kept->rule);
    auto [at, added] = implied_.try_emplace(key, false);
    if (added) {
      const std::vector<ConditionPart>& needed = rules_[other.kept->rule].condition;
      const std::vector<ConditionPart>& conditions = rules_[given.kept->rule].condition;
      at->second = std::all_of(needed.begin(), needed.end(), [&](const ConditionPart& part) {
        return conditionPartImplied(conditions, part);
      });
    }
    return at->second;
  }

  const std::vector<KeptRule>& rules_;
  std::map<std::pair<std::size_t, std::size_t>, bool> implied_;
  std::uint64_t work_ = 0;
};

}  // namespace

PreservedCascade preserveCascade(const Document& document, StyleMap& styles,
                                 std::string_view keptText, std::span<const KeptRulePlace> places) {
  PreservedCascade result;
  std::vector<KeptRule> rules;
  std::vector<KeptDeclaration> kept;
  KeptRuleReader(keptText, rules, kept).readTopLevel(places);
  matchRules(document, rules);

  // One contest per element that a kept declaration matches.
  std::map<NodeId, std::vector<std::pair<KeptDeclaration*, std::uint32_t>>> keptOn;
  for (KeptDeclaration& declaration : kept) {
    for (const auto& [element, specificity] : rules[declaration.rule].matches) {
      keptOn[element].push_back({&declaration, specificity});
    }
  }
  // The comparison grows with the square of what meets on one element. Past this much work the
  // kept rules are written as without the option, and every kept declaration is reported on the
  // elements it matches, so that a call stays linear in its input.
  std::uint64_t keptMatches = 0;
  for (const auto& [element, entries] : keptOn) keptMatches += entries.size();
  const std::uint64_t workAllowed = kWorkAllowance + kWorkPerContender * keptMatches;
  InversionJudge judge(rules);
  auto exhausted = [&] { return judge.work() > workAllowed; };

  std::deque<InlineSlot> slots;
  std::vector<Contest> contests;
  contests.reserve(keptOn.size());
  for (auto& [element, entries] : keptOn) {
    if (exhausted()) break;
    // A reference of its own: clang before 16 cannot capture a structured binding.
    const auto& matching = entries;
    Contest& contest = contests.emplace_back(Contest{element, {}});
    auto touched = [&](std::string_view name) {
      judge.spend(matching.size());
      return std::any_of(matching.begin(), matching.end(), [&](const auto& entry) {
        return css::propertiesOverlap(entry.first->declaration.name.view(), name);
      });
    };
    auto own = ownDeclarations(document, element);
    std::span<StyleItem> items;
    if (styles.contains(element)) items = styles.entryFor(element, 0).items();
    for (StyleItem& item : items) {
      if (exhausted()) break;
      if (!touched(item.name())) continue;
      bool important = css::isImportant(item.value());
      auto mine = std::find_if(own.begin(), own.end(),
                               [&](const auto& o) { return o.first == item.name(); });
      // An own declaration beats an inlined one of its importance or less.
      if (mine != own.end() && (mine->second.second || !important)) continue;
      if (mine != own.end()) own.erase(mine);
      InlineSlot& slot =
          slots.emplace_back(InlineSlot{&item, element, item.name(), {}, important, important});
      contest.contenders.push_back(Contender{&slot, nullptr, slot.name, item.specificity,
                                             (2 * std::uint64_t{item.sourceOrder} + 1) << kSeqBits,
                                             important});
    }
    for (const auto& [name, value] : own) {
      if (exhausted()) break;
      if (!touched(name)) continue;
      InlineSlot& slot = slots.emplace_back(
          InlineSlot{nullptr, element, name, value.first, value.second, value.second});
      contest.contenders.push_back(
          Contender{&slot, nullptr, name, UINT32_MAX, UINT64_MAX, value.second});
    }
    for (const auto& [declaration, specificity] : matching) {
      contest.contenders.push_back(Contender{nullptr, declaration,
                                             declaration->declaration.name.view(), specificity,
                                             declaration->order, declaration->important});
    }
  }

  // An inlined important declaration that a kept important one must beat is written normal,
  // as an important style attribute declaration beats every rule; the pass below makes it
  // important again where it must still beat another.
  for (Contest& contest : contests) {
    for (const Contender& inlined : contest.contenders) {
      if (exhausted()) break;
      if (inlined.kept || !inlined.slot->inlined || !inlined.important) continue;
      if (std::any_of(contest.contenders.begin(), contest.contenders.end(),
                      [&](const Contender& other) {
                        return other.kept && judge.matters(contest, other, inlined);
                      })) {
        inlined.slot->written = false;
      }
    }
  }
  // Importance is only ever added from here on, so this settles within a pass per declaration.
  for (bool changed = true; changed && !exhausted();) {
    changed = false;
    for (Contest& contest : contests) {
      for (const Contender& a : contest.contenders) {
        if (exhausted()) break;
        for (const Contender& b : contest.contenders) {
          if (&a == &b || a.writtenImportant() || !judge.matters(contest, a, b)) continue;
          if (a.kept) {
            a.kept->written = true;
          } else {
            a.slot->written = true;
          }
          changed = true;
        }
      }
    }
  }

  // What is still ordered otherwise than in the source cannot be written.
  std::map<const KeptDeclaration*, std::size_t> conflictOf;
  auto conflict = [&](const KeptDeclaration* declaration, NodeId element) {
    auto [at, added] = conflictOf.try_emplace(declaration, result.conflicts.size());
    if (added) {
      result.conflicts.push_back(CascadeConflict{std::string(rules[declaration->rule].selector),
                                                 std::string(declaration->declaration.name.view()),
                                                 {}});
    }
    std::vector<NodeId>& elements = result.conflicts[at->second].elements;
    if (elements.empty() || elements.back() != element) elements.push_back(element);
  };
  for (const Contest& contest : contests) {
    for (const Contender& a : contest.contenders) {
      if (exhausted()) break;
      for (const Contender& b : contest.contenders) {
        if (&a == &b || !judge.matters(contest, a, b)) continue;
        conflict(a.kept ? a.kept : b.kept, contest.element);
      }
    }
  }
  if (exhausted()) {
    result.conflicts.clear();
    conflictOf.clear();
    for (const auto& [element, entries] : keptOn) {
      for (const auto& entry : entries) conflict(entry.first, element);
    }
    result.keptText = std::string(keptText);
    return result;
  }

  std::vector<std::size_t> insertions;
  for (const KeptDeclaration& declaration : kept) {
    if (declaration.written && !declaration.important) insertions.push_back(declaration.insertAt);
  }
  std::sort(insertions.begin(), insertions.end());
  result.keptText.reserve(keptText.size() + insertions.size() * 11);
  std::size_t copied = 0;
  for (std::size_t at : insertions) {
    result.keptText.append(keptText.substr(copied, at - copied)).append(" !important");
    copied = at;
  }
  result.keptText.append(keptText.substr(copied));

  // The inlined winners whose importance changes are written from copies; an own declaration
  // made important is written as a computed important one, which takes the place of the
  // attribute's copies. Adding an item may move the element's items, so that comes last.
  auto copyOf = [&](std::string_view name, std::string_view value, bool important) {
    std::string& text = result.promotedValues.emplace_back(
        css::trimTrailingWhiteSpace(css::importantStripped(value)));
    if (important) text.append(" !important");
    return &result.promoted.emplace_back(css::Declaration{css::TokenText(name), text});
  };
  std::vector<const InlineSlot*> ownPromoted;
  for (InlineSlot& slot : slots) {
    if (slot.written == slot.important) continue;
    if (slot.inlined) {
      slot.inlined->declaration = copyOf(slot.name, slot.inlined->value(), slot.written);
    } else {
      ownPromoted.push_back(&slot);
    }
  }
  for (const InlineSlot* slot : ownPromoted) {
    ElementStyles entry = styles.entryFor(slot->element, 1);
    const css::Declaration* copy = copyOf(slot->name, slot->ownValue, true);
    if (StyleItem* item = entry.find(slot->name)) {
      item->declaration = copy;
    } else {
      entry.add(StyleItem{copy, 0, 0});
    }
  }
  return result;
}

}  // namespace parvane
