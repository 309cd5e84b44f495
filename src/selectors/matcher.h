#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "selectors/compound_matching.h"
#include "selectors/match_caches.h"
#include "selectors/selector.h"

// The memoising matcher. Matching one element costs about the length of the selector, amortised
// over the elements of a selection: whatever a descendant or subsequent-sibling combinator finds
// along an element's ancestors or previous siblings is remembered for every element of that
// chain (the chain memo), and :has() is answered from facts about the whole document that every
// element shares (the :has() memo), so a selection over n elements costs n times the selector
// length however deep or wide the document is. The straightforward matcher in
// reference_matcher.h gives the same answers.
namespace parvane::selectors {

// Gives every descendant and subsequent-sibling combinator of the list, those of nested lists
// included, its own row of the chain memo, numbered from 1; returns the number of rows. Before
// matching the list, begin a chain memo generation with that many rows.
std::uint32_t assignMemoSlots(SelectorList& list, std::uint32_t used = 0);

template <SelectorElement E>
bool matchesSelector(const Selector& selector, const E& element, MatchingContext& context);

template <SelectorElement E>
bool matchesAnySelector(const SelectorList& list, const E& element, MatchingContext& context);

namespace detail {

// Settles a chain of elements from `start` on (ancestors, previous or later siblings): whether
// `matches` holds at one of them. The walk stops at the first element whose answer is already
// known or that matches, then files the answer for every element it passed, so each element of a
// chain is tested at most once however many elements ask.
template <SelectorElement E, class Step, class Known, class Matches, class Remember>
bool settleChain(std::optional<E> start, Step step, Known known, Matches matches,
                 Remember remember) {
  bool result = false;
  std::optional<E> stop;
  bool stopMatched = false;
  for (std::optional<E> current = start; current; current = step(*current)) {
    if (std::optional<bool> answer = known(*current)) {
      result = *answer;
      stop = current;
      break;
    }
    if (matches(*current)) {
      result = stopMatched = true;
      stop = current;
      break;
    }
  }
  for (std::optional<E> current = start; current && !(stop && current->id() == stop->id());
       current = step(*current)) {
    remember(*current, result);
  }
  if (stopMatched) remember(*stop, true);
  return result;
}

template <SelectorElement E>
class MemoEngine {
 public:
  explicit MemoEngine(MatchingContext& context) : context_(context) {}

  MatchingContext& context() { return context_; }
  bool matchesAny(const SelectorList& list, const E& element) {
    for (const Selector& selector : list) {
      if (matchesFrom(selector, 0, element)) return true;
    }
    return false;
  }
  bool matchesHas(const HasSelector& has, const E& element);

  // Whether the compound starting at `position` and everything left of it match at the element.
  bool matchesFrom(const Selector& selector, std::size_t position, const E& element);

 private:
  bool anyAlongChain(const Selector& selector, const CombinatorComponent& combinator,
                     std::size_t next, std::optional<E> start);

  MatchingContext& context_;
};

template <SelectorElement E>
bool MemoEngine<E>::matchesFrom(const Selector& selector, std::size_t position, const E& element) {
  std::optional<std::size_t> end = matchCompound(selector, position, element, *this);
  if (!end) return false;
  if (*end == selector.components.size()) return true;
  const CombinatorComponent& combinator = std::get<CombinatorComponent>(selector.components[*end]);
  std::size_t next = *end + 1;
  switch (combinator.combinator) {
    case Combinator::Child: {
      std::optional<E> parent = element.parentElement();
      return parent && matchesFrom(selector, next, *parent);
    }
    case Combinator::NextSibling: {
      std::optional<E> previous = element.previousSiblingElement();
      return previous && matchesFrom(selector, next, *previous);
    }
    case Combinator::Descendant:
      return anyAlongChain(selector, combinator, next, element.parentElement());
    case Combinator::SubsequentSibling:
      return anyAlongChain(selector, combinator, next, element.previousSiblingElement());
  }
  return false;
}

template <SelectorElement E>
bool MemoEngine<E>::anyAlongChain(const Selector& selector, const CombinatorComponent& combinator,
                                  std::size_t next, std::optional<E> start) {
  bool towardParent = combinator.combinator == Combinator::Descendant;
  auto step = [towardParent](const E& element) {
    return towardParent ? element.parentElement() : element.previousSiblingElement();
  };
  auto matches = [&](const E& element) { return matchesFrom(selector, next, element); };
  ChainMemo& memo = context_.caches.chains();
  std::uint32_t slot = combinator.memoSlot;
  auto known = [&](const E& element) { return slot ? memo.get(slot, element.id()) : std::nullopt; };
  auto remember = [&](const E& element, bool value) {
    if (slot) memo.set(slot, element.id(), value);
  };
  return settleChain(start, step, known, matches, remember);
}

// Answers the relative selectors of one :has() from its element downward and forward: compound
// by compound from the leftmost (the one next to the :has() element) to the subject, each fact
// is about one element and the compounds from there to the subject, so it holds whatever the
// :has() element is and is filed once for the whole document.
template <SelectorElement E, class Engine>
class RelativeWalk {
 public:
  RelativeWalk(const Selector& selector, HasMemo& memo, std::size_t argument, Engine& engine)
      : selector_(selector), memo_(memo), argument_(argument), engine_(engine) {
    std::vector<std::uint32_t>& starts = memo.compoundStarts(argument);
    if (starts.empty()) {
      starts.push_back(0);
      for (std::size_t i = 0; i < selector.components.size(); ++i) {
        if (std::holds_alternative<CombinatorComponent>(selector.components[i])) {
          starts.push_back(static_cast<std::uint32_t>(i + 1));
        }
      }
      memo.shapeRows(argument);
    }
    starts_ = &starts;
  }

  // Whether the relative selector matches some element relative to the :has() element.
  bool fromAnchor(const E& anchor) {
    std::size_t anchorLevel = starts_->size() - 1;
    return reaches(anchorLevel - 1, combinatorBefore(anchorLevel), anchor);
  }

 private:
  Combinator combinatorBefore(std::size_t level) const {
    return std::get<CombinatorComponent>(selector_.components[(*starts_)[level] - 1]).combinator;
  }

  // Whether some element that `combinator` relates to `element` (its children, descendants, next
  // or later siblings) starts a match of the compounds from `level` to the subject.
  bool reaches(std::size_t level, Combinator combinator, const E& element) {
    switch (combinator) {
      case Combinator::Child:
      case Combinator::Descendant:
        for (std::optional<E> child = element.firstElementChild(); child;
             child = child->nextSiblingElement()) {
          if (combinator == Combinator::Child ? forward(level, *child) : inSubtree(level, *child)) {
            return true;
          }
        }
        return false;
      case Combinator::NextSibling: {
        std::optional<E> next = element.nextSiblingElement();
        return next && forward(level, *next);
      }
      case Combinator::SubsequentSibling: {
        std::optional<E> next = element.nextSiblingElement();
        return next && inLaterSiblings(level, *next);
      }
    }
    return false;
  }

  std::optional<bool> known(std::size_t level, HasMemo::Fact fact, const E& element) const {
    return memo_.get(argument_, level, fact, element.id());
  }
  void remember(std::size_t level, HasMemo::Fact fact, const E& element, bool value) {
    memo_.set(argument_, level, fact, element.id(), value);
  }

  bool forward(std::size_t level, const E& element) {
    if (std::optional<bool> answer = known(level, HasMemo::Forward, element)) return *answer;
    bool result = matchCompound(selector_, (*starts_)[level], element, engine_) &&
                  (level == 0 || reaches(level - 1, combinatorBefore(level), element));
    remember(level, HasMemo::Forward, element, result);
    return result;
  }

  bool inLaterSiblings(std::size_t level, const E& element) {
    return settleChain(
        std::optional<E>(element), [](const E& e) { return e.nextSiblingElement(); },
        [&](const E& e) { return known(level, HasMemo::InLaterSiblings, e); },
        [&](const E& e) { return forward(level, e); },
        [&](const E& e, bool value) { remember(level, HasMemo::InLaterSiblings, e, value); });
  }

  // Settles the subtree in post-order without a stack: the walk goes down to the first child
  // whose answer is unknown, and climbs back through parent links, skipping settled subtrees.
  bool inSubtree(std::size_t level, const E& root) {
    if (std::optional<bool> answer = known(level, HasMemo::InSubtree, root)) return *answer;
    auto firstUnsettled = [&](std::optional<E> sibling) {
      while (sibling && known(level, HasMemo::InSubtree, *sibling)) {
        sibling = sibling->nextSiblingElement();
      }
      return sibling;
    };
    E current = root;
    while (true) {
      if (std::optional<E> child = firstUnsettled(current.firstElementChild())) {
        current = *child;
        continue;
      }
      while (true) {
        settle(level, current);
        if (current.id() == root.id()) return *known(level, HasMemo::InSubtree, root);
        if (std::optional<E> sibling = firstUnsettled(current.nextSiblingElement())) {
          current = *sibling;
          break;
        }
        current = *current.parentElement();
      }
    }
  }

  // Files the subtree fact of an element whose children are all settled.
  void settle(std::size_t level, const E& element) {
    bool result = false;
    for (std::optional<E> child = element.firstElementChild(); child && !result;
         child = child->nextSiblingElement()) {
      result = *known(level, HasMemo::InSubtree, *child);
    }
    if (!result) result = forward(level, element);
    remember(level, HasMemo::InSubtree, element, result);
  }

  const Selector& selector_;
  HasMemo& memo_;
  std::size_t argument_;
  Engine& engine_;
  const std::vector<std::uint32_t>* starts_ = nullptr;
};

template <SelectorElement E>
bool MemoEngine<E>::matchesHas(const HasSelector& has, const E& element) {
  ElementIndexCache& results = context_.caches.hasResults(has.key);
  if (std::uint32_t known = results.get(element.id())) return known == 1;
  HasMemo& memo = context_.caches.hasMemo(has.key);
  bool found = false;
  for (std::size_t argument = 0; argument < has.arguments.size() && !found; ++argument) {
    RelativeWalk<E, MemoEngine> walk(has.arguments[argument].selector, memo, argument, *this);
    found = walk.fromAnchor(element);
  }
  results.set(element.id(), found ? 1 : 2);
  return found;
}

}  // namespace detail

template <SelectorElement E>
bool matchesSelector(const Selector& selector, const E& element, MatchingContext& context) {
  detail::MemoEngine<E> engine(context);
  return engine.matchesFrom(selector, 0, element);
}

template <SelectorElement E>
bool matchesAnySelector(const SelectorList& list, const E& element, MatchingContext& context) {
  detail::MemoEngine<E> engine(context);
  return engine.matchesAny(list, element);
}

}  // namespace parvane::selectors
