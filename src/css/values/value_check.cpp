#include "css/values/value_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "base/ascii_case.h"
#include "base/text_hash.h"
#include "css/values/component_values.h"
#include "css/values/grammar.h"
#include "css/values/numeric_types.h"

namespace parvane::css::values {
namespace {

// Work a match may do before the value counts as undecidable: the grammars' alternatives are
// tried by backtracking, and a few combinations of || groups could otherwise take long. Every
// corpus declaration is decided in far fewer steps; the budget bounds a hostile value to well
// under a millisecond.
constexpr std::uint32_t kStepBudget = 20000;
// Nesting of matches a check may reach: each token matched adds a few frames to the stack, so a
// value of a few hundred tokens is decided and a longer one left as written.
constexpr std::uint32_t kDepthLimit = 2000;

// A continuation: what must match after a node, given where the node ended. A view of a
// callable on the caller's stack, so that matching allocates nothing.
class Next {
 public:
  template <class F>
  explicit Next(const F& f)
      : self_(&f), call_([](const void* self, std::uint32_t at) {
          return (*static_cast<const F*>(self))(at);
        }) {}
  bool operator()(std::uint32_t at) const { return call_(self_, at); }

 private:
  const void* self_;
  bool (*call_)(const void*, std::uint32_t);
};

bool isCssWideKeyword(std::string_view name) {
  for (std::string_view keyword : {"initial", "inherit", "unset", "revert", "revert-layer"}) {
    if (equalsIgnoringAsciiCase(name, keyword)) return true;
  }
  return false;
}

// A keyword or function of one engine's own ("-webkit-box", "-moz-linear-gradient()"), which
// that engine accepts where no grammar lists it.
bool isVendorPrefixed(std::string_view name) {
  for (std::string_view prefix :
       {"-webkit-", "-moz-", "-ms-", "-o-", "-khtml-", "-apple-", "-epub-"}) {
    if (startsWithIgnoringAsciiCase(name, prefix)) return true;
  }
  return false;
}

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

class Matcher {
 public:
  Matcher(const Grammars& grammars, const ComponentValues& values)
      : grammars_(grammars), values_(values) {}

  bool matches(std::uint32_t root) {
    std::uint32_t end = values_.size();
    auto atEnd = [end](std::uint32_t at) { return at == end; };
    return node(root, 0, end, Next(atEnd));
  }
  bool undecided() const { return steps_ > kStepBudget || depth_ > kDepthLimit || sawUnknown_; }

 private:
  bool node(std::uint32_t index, std::uint32_t at, std::uint32_t end, const Next& next) {
    const GrammarNode& n = grammars_.node(index);
    if (!n.canBeEmpty &&
        (at >= end ||
         !(n.firstTokens & (std::uint32_t{1} << static_cast<unsigned>(values_.tokens[at].kind))))) {
      return false;
    }
    if (n.min == 1 && n.max == 1 && !n.commaSeparated && !n.nonEmpty) {
      return once(index, at, end, next);
    }
    if (n.nonEmpty && n.min == 1 && n.max == 1) {
      auto moved = [&](std::uint32_t to) { return to > at && next(to); };
      return once(index, at, end, Next(moved));
    }
    return repeat(index, 0, at, end, next);
  }

  bool repeat(std::uint32_t index, std::uint32_t count, std::uint32_t at, std::uint32_t end,
              const Next& next) {
    const GrammarNode& n = grammars_.node(index);
    if (count >= n.min && next(at)) return true;
    if (count >= n.max) return false;
    std::uint32_t from = at;
    if (n.commaSeparated && count > 0) {
      if (from >= end || values_.tokens[from].kind != TokenKind::Comma) return false;
      ++from;
    }
    auto again = [&](std::uint32_t to) {
      // A repetition that matched nothing would match nothing forever.
      if (to == from) return count + 1 >= n.min && next(to);
      return repeat(index, count + 1, to, end, next);
    };
    return once(index, from, end, Next(again));
  }

  bool once(std::uint32_t index, std::uint32_t at, std::uint32_t end, const Next& next) {
    if (++steps_ > kStepBudget || depth_ > kDepthLimit) return false;
    ++depth_;
    bool matched = onceWithin(index, at, end, next);
    // Past the limit the whole match unwinds, and depth_ keeps saying so.
    if (depth_ <= kDepthLimit) --depth_;
    return matched;
  }

  bool onceWithin(std::uint32_t index, std::uint32_t at, std::uint32_t end, const Next& next) {
    const GrammarNode& n = grammars_.node(index);
    switch (n.kind) {
      case NodeKind::Keyword:
        return at < end && values_.tokens[at].kind == TokenKind::Ident &&
               equalsAsciiCaseInsensitive(values_.tokens[at].text.view(), n.text) && next(at + 1);
      case NodeKind::Literal: {
        if (at >= end) return false;
        const Token& token = values_.tokens[at];
        bool same = n.literal == ',' ? token.kind == TokenKind::Comma
                                     : token.isDelim(static_cast<unsigned char>(n.literal));
        return same && next(at + 1);
      }
      case NodeKind::Type:
        if (n.builtin == BuiltinType::Unknown) {
          sawUnknown_ = true;
          return false;
        }
        if (n.builtin != BuiltinType::None) return builtin(n, at, end, next);
        return node(static_cast<std::uint32_t>(n.target), at, end, next);
      case NodeKind::Function:
        return function(n, at, end, next);
      case NodeKind::Sequence:
        return sequence(n, 0, at, end, next);
      case NodeKind::OneOf:
        for (std::uint32_t i = 0; i < n.childCount; ++i) {
          if (node(grammars_.child(n, i), at, end, next)) return true;
        }
        return false;
      case NodeKind::AllOf:
      case NodeKind::AnyOf:
        return unordered(n, 0, at, end, next);
    }
    return false;
  }

  // What a sequence asks of its next child: a comma of the grammar is present only between
  // two terms that both matched something, and omitted otherwise.
  enum class Demand { Any, NonEmpty, Empty };

  bool sequence(const GrammarNode& n, std::uint32_t i, std::uint32_t at, std::uint32_t end,
                const Next& next, bool previousEmpty = true, Demand demand = Demand::Any) {
    if (i == n.childCount) return next(at);
    std::uint32_t child = grammars_.child(n, i);
    const GrammarNode& c = grammars_.node(child);
    if (c.kind == NodeKind::Literal && c.literal == ',' && c.min == 1 && c.max == 1) {
      bool last = i + 1 == n.childCount;
      if (!previousEmpty && !last && at < end && values_.tokens[at].kind == TokenKind::Comma &&
          sequence(n, i + 1, at + 1, end, next, false, Demand::NonEmpty)) {
        return true;
      }
      if (previousEmpty || last) return sequence(n, i + 1, at, end, next, previousEmpty);
      return sequence(n, i + 1, at, end, next, false, Demand::Empty);
    }
    auto rest = [&](std::uint32_t to) {
      if (demand == Demand::NonEmpty && to == at) return false;
      if (demand == Demand::Empty && to != at) return false;
      return sequence(n, i + 1, to, end, next, to == at);
    };
    return node(child, at, end, Next(rest));
  }

  // && and ||: each child at most once, in any order; && needs them all, || at least one.
  bool unordered(const GrammarNode& n, std::uint64_t used, std::uint32_t at, std::uint32_t end,
                 const Next& next) {
    std::uint64_t all =
        n.childCount >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n.childCount) - 1;
    if (used == all) return next(at);
    if (n.kind == NodeKind::AnyOf && used != 0 && next(at)) return true;
    for (std::uint32_t i = 0; i < n.childCount && i < 64; ++i) {
      std::uint64_t bit = std::uint64_t{1} << i;
      if (used & bit) continue;
      auto rest = [&](std::uint32_t to) {
        // A || child that matched nothing is absent rather than present.
        if (to == at && n.kind == NodeKind::AnyOf) return false;
        return unordered(n, used | bit, to, end, next);
      };
      if (node(grammars_.child(n, i), at, end, Next(rest))) return true;
    }
    return false;
  }

  bool function(const GrammarNode& n, std::uint32_t at, std::uint32_t end, const Next& next) {
    if (at >= end) return false;
    const Token& token = values_.tokens[at];
    if (n.text.empty()) {
      if (token.kind != TokenKind::ParenthesisBlock) return false;
    } else if (token.kind != TokenKind::Function ||
               !equalsAsciiCaseInsensitive(token.text.view(), n.text)) {
      return false;
    }
    std::uint32_t innerEnd = values_.innerEnd[at];
    bool inner = false;
    if (n.childCount == 0) {
      inner = innerEnd == at + 1;
    } else {
      auto filled = [innerEnd](std::uint32_t to) { return to == innerEnd; };
      inner = node(grammars_.child(n, 0), at + 1, innerEnd, Next(filled));
    }
    return inner && next(values_.next[at]);
  }

  bool inRange(const GrammarNode& n, double value) const {
    return value >= n.rangeMin && value <= n.rangeMax;
  }

  // A numeric builtin: a token of its kind within the node's range, or a math function of it.
  bool numeric(const GrammarNode& n, std::uint32_t at, NumericKind kind, bool percentage,
               bool integer) {
    const Token& token = values_.tokens[at];
    if (isMathFunction(values_, at)) {
      MathType type = mathFunctionType(values_, at);
      if (type.power != 1 && type.kind != NumericKind::Number) return false;
      if (type.kind == kind) return !type.withPercentage || percentage;
      return percentage && type.kind == NumericKind::Percentage;
    }
    switch (token.kind) {
      case TokenKind::Number:
        if (kind == NumericKind::Number) {
          return (!integer || token.intValue.has_value()) && inRange(n, token.value);
        }
        // A unitless zero is a length.
        return kind == NumericKind::Length && token.value == 0;
      case TokenKind::Percentage:
        return (percentage || kind == NumericKind::Percentage) && inRange(n, token.value);
      case TokenKind::Dimension:
        return kind != NumericKind::Number && unitKind(token.text.view()) == kind &&
               inRange(n, token.value);
      default:
        return false;
    }
  }

  bool builtin(const GrammarNode& n, std::uint32_t at, std::uint32_t end, const Next& next) {
    if (n.builtin == BuiltinType::AnyTokens) {
      for (std::uint32_t to = at; to < end;) {
        to = values_.next[to];
        if (next(to)) return true;
      }
      return false;
    }
    if (at >= end) return false;
    return single(n, at) && next(values_.next[at]);
  }

  bool single(const GrammarNode& n, std::uint32_t at) {
    const Token& token = values_.tokens[at];
    switch (n.builtin) {
      case BuiltinType::Number:
        return numeric(n, at, NumericKind::Number, false, false);
      case BuiltinType::Integer:
        return numeric(n, at, NumericKind::Number, false, true);
      case BuiltinType::Length:
        return numeric(n, at, NumericKind::Length, false, false);
      case BuiltinType::Percentage:
        return numeric(n, at, NumericKind::Percentage, false, false);
      case BuiltinType::LengthPercentage:
        return numeric(n, at, NumericKind::Length, true, false);
      case BuiltinType::Angle:
        return numeric(n, at, NumericKind::Angle, false, false);
      case BuiltinType::AnglePercentage:
        return numeric(n, at, NumericKind::Angle, true, false);
      case BuiltinType::Time:
        return numeric(n, at, NumericKind::Time, false, false);
      case BuiltinType::TimePercentage:
        return numeric(n, at, NumericKind::Time, true, false);
      case BuiltinType::Frequency:
        return numeric(n, at, NumericKind::Frequency, false, false);
      case BuiltinType::FrequencyPercentage:
        return numeric(n, at, NumericKind::Frequency, true, false);
      case BuiltinType::Resolution:
        return numeric(n, at, NumericKind::Resolution, false, false);
      case BuiltinType::Flex:
        return numeric(n, at, NumericKind::Flex, false, false);
      case BuiltinType::Dimension:
        return token.kind == TokenKind::Dimension;
      case BuiltinType::Zero:
        return token.kind == TokenKind::Number && token.value == 0;
      case BuiltinType::String:
        return token.kind == TokenKind::QuotedString;
      case BuiltinType::Ident:
        return token.kind == TokenKind::Ident;
      case BuiltinType::CustomIdent:
        return token.kind == TokenKind::Ident && !isCssWideKeyword(token.text.view()) &&
               !equalsIgnoringAsciiCase(token.text.view(), "default");
      case BuiltinType::DashedIdent:
        return token.kind == TokenKind::Ident && token.text.view().starts_with("--");
      case BuiltinType::Url:
        if (token.kind == TokenKind::UnquotedUrl) return true;
        return token.kind == TokenKind::Function &&
               (equalsIgnoringAsciiCase(token.text.view(), "url") ||
                equalsIgnoringAsciiCase(token.text.view(), "src")) &&
               values_.innerEnd[at] > at + 1 &&
               values_.tokens[at + 1].kind == TokenKind::QuotedString;
      case BuiltinType::HexColor: {
        if (token.kind != TokenKind::Hash && token.kind != TokenKind::IDHash) return false;
        std::string_view digits = token.text.view();
        std::size_t size = digits.size();
        return (size == 3 || size == 4 || size == 6 || size == 8) &&
               std::all_of(digits.begin(), digits.end(), isHexDigit);
      }
      case BuiltinType::AnyTokens:
      case BuiltinType::None:
      case BuiltinType::Unknown:
        return false;
    }
    return false;
  }

  const Grammars& grammars_;
  const ComponentValues& values_;
  std::uint32_t steps_ = 0;
  std::uint32_t depth_ = 0;
  bool sawUnknown_ = false;
};

// Drops a final "!important" (the "!" and the keyword, white space allowed between), which
// no grammar mentions.
void dropImportant(ComponentValues& values) {
  std::uint32_t size = values.size();
  if (size < 2) return;
  const Token& last = values.tokens[size - 1];
  if (last.kind != TokenKind::Ident || !equalsIgnoringAsciiCase(last.text.view(), "important") ||
      !values.tokens[size - 2].isDelim('!')) {
    return;
  }
  values.tokens.resize(size - 2);
  values.next.resize(size - 2);
  values.innerEnd.resize(size - 2);
  values.spaceBefore.resize(size - 2);
}

enum class Screen { Valid, Invalid, NotChecked, Match };

// What the tokens alone decide, before any grammar.
Screen screen(const ComponentValues& values) {
  if (values.size() == 0) return Screen::Invalid;
  if (values.size() == 1 && values.tokens[0].kind == TokenKind::Ident &&
      isCssWideKeyword(values.tokens[0].text.view())) {
    return Screen::Valid;
  }
  bool leftAsWritten = false;
  for (const Token& token : values.tokens) {
    if (token.kind == TokenKind::Function) {
      std::string_view name = token.text.view();
      if (equalsIgnoringAsciiCase(name, "var") || equalsIgnoringAsciiCase(name, "env") ||
          equalsIgnoringAsciiCase(name, "attr")) {
        return Screen::Valid;
      }
    }
    // Relative colours name their channels (rgb(from red r g b)), which the grammars leave out.
    if (token.kind == TokenKind::Ident && equalsIgnoringAsciiCase(token.text.view(), "from")) {
      leftAsWritten = true;
    }
    if (token.kind == TokenKind::BadString || token.kind == TokenKind::BadUrl) {
      return Screen::Invalid;
    }
    // Engines accept prefixed keywords and functions of their own that no grammar lists.
    if ((token.kind == TokenKind::Ident || token.kind == TokenKind::Function) &&
        isVendorPrefixed(token.text.view())) {
      leftAsWritten = true;
    }
  }
  return leftAsWritten ? Screen::NotChecked : Screen::Match;
}

// The verdicts of recent short values, by property: stylesheets repeat "0", "none" and their
// colours many times over, and a verdict found again costs a hash instead of a match.
class VerdictCache {
 public:
  static constexpr std::size_t kMaxValue = 46;

  const Validity* find(std::uint32_t root, std::string_view value) {
    if (value.size() > kMaxValue) return nullptr;
    Entry& entry = slot(root, value);
    if (entry.root != root || std::string_view(entry.value.data(), entry.size) != value) {
      return nullptr;
    }
    return &entry.verdict;
  }
  void store(std::uint32_t root, std::string_view value, Validity verdict) {
    if (value.size() > kMaxValue) return;
    Entry& entry = slot(root, value);
    entry.root = root;
    entry.size = static_cast<std::uint8_t>(value.size());
    std::copy(value.begin(), value.end(), entry.value.begin());
    entry.verdict = verdict;
  }

 private:
  struct Entry {
    std::uint32_t root = ~std::uint32_t{0};
    std::uint8_t size = 0;
    Validity verdict = Validity::NotChecked;
    std::array<char, kMaxValue> value{};
  };
  static constexpr std::size_t kEntries = 1024;

  Entry& slot(std::uint32_t root, std::string_view value) {
    if (entries_.empty()) entries_.resize(kEntries);
    std::uint64_t hash = textHash(value) ^ (std::uint64_t{root} * 0x9E3779B97F4A7C15ull);
    return entries_[(hash >> 20) & (kEntries - 1)];
  }

  std::vector<Entry> entries_;
};

// What a thread keeps between checks, so that a check allocates nothing once warm.
struct CheckScratch {
  ComponentValues values;
  VerdictCache verdicts;
};

Validity checkValue(const Grammars& grammars, std::uint32_t root, std::string_view value,
                    ComponentValues& values) {
  if (!values.read(value)) return Validity::NotChecked;
  dropImportant(values);
  switch (screen(values)) {
    case Screen::Valid:
      return Validity::Valid;
    case Screen::Invalid:
      return Validity::Invalid;
    case Screen::NotChecked:
      return Validity::NotChecked;
    case Screen::Match:
      break;
  }
  Matcher matcher(grammars, values);
  if (matcher.matches(root)) return Validity::Valid;
  return matcher.undecided() ? Validity::NotChecked : Validity::Invalid;
}

// A property name in ASCII lower case, in `buffer`; empty when it is too long to be known.
std::string_view lowered(std::string_view name, std::array<char, 64>& buffer) {
  if (name.size() > buffer.size()) return {};
  std::transform(name.begin(), name.end(), buffer.begin(), toAsciiLower);
  return std::string_view(buffer.data(), name.size());
}

}  // namespace

Validity checkDeclaration(std::string_view name, std::string_view value) {
  if (name.starts_with("-")) return Validity::NotChecked;
  std::array<char, 64> buffer;
  const Grammars& grammars = Grammars::instance();
  std::optional<std::uint32_t> root = grammars.propertyRoot(lowered(name, buffer));
  if (!root) return Validity::NotChecked;

  thread_local CheckScratch scratch;
  if (const Validity* known = scratch.verdicts.find(*root, value)) return *known;
  Validity verdict = checkValue(grammars, *root, value, scratch.values);
  scratch.verdicts.store(*root, value, verdict);
  return verdict;
}

bool isKnownProperty(std::string_view name) {
  std::array<char, 64> buffer;
  return Grammars::instance().propertyRoot(lowered(name, buffer)).has_value();
}

std::string_view closestKnownProperty(std::string_view name) {
  std::array<char, 64> buffer;
  std::string_view wanted = lowered(name, buffer);
  if (wanted.empty()) return {};
  // Optimal string alignment distance, a transposition counting as one edit.
  std::array<std::array<std::uint8_t, 66>, 3> rows{};
  std::string_view best;
  // Up to one edit in a short name, two in a longer one, three in a long one.
  std::size_t bestDistance = wanted.size() <= 4 ? 2 : wanted.size() <= 10 ? 3 : 4;
  for (std::size_t entry = 0; entry < Grammars::propertyCount(); ++entry) {
    std::string_view known = Grammars::propertyName(entry);
    if (known.size() > 64 || known.starts_with("-")) continue;
    std::size_t lengthGap =
        known.size() > wanted.size() ? known.size() - wanted.size() : wanted.size() - known.size();
    if (lengthGap >= bestDistance) continue;
    auto& before = rows[0];
    auto& previous = rows[1];
    auto& current = rows[2];
    for (std::size_t j = 0; j <= known.size(); ++j) previous[j] = static_cast<std::uint8_t>(j);
    for (std::size_t i = 1; i <= wanted.size(); ++i) {
      current[0] = static_cast<std::uint8_t>(i);
      for (std::size_t j = 1; j <= known.size(); ++j) {
        int cost = wanted[i - 1] == known[j - 1] ? 0 : 1;
        int distance = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
        if (i > 1 && j > 1 && wanted[i - 1] == known[j - 2] && wanted[i - 2] == known[j - 1]) {
          distance = std::min(distance, before[j - 2] + 1);
        }
        current[j] = static_cast<std::uint8_t>(distance);
      }
      before = previous;
      previous = current;
    }
    std::size_t distance = previous[known.size()];
    if (distance < bestDistance) {
      bestDistance = distance;
      best = known;
    }
  }
  return best;
}

}  // namespace parvane::css::values
