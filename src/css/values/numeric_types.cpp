/*
 * Works out which kind of quantity a CSS math function yields, without computing its value.
 * mathFunctionType starts a MathReader at a function token; the reader descends from sum to
 * product to value, and value goes back into sum for parentheses and into function for nested
 * calls. Positions are token indices, moved along with the next and innerEnd arrays of
 * ComponentValues. The types come back up through added, multiplied and divided, and an Invalid
 * operand makes the combined result Invalid, so one bad term spoils the whole expression.
 */
#include "css/values/numeric_types.h"

#include <array>

#include "base/ascii_case.h"

namespace parvane::css::values {
namespace {

// A unit and the kind it measures. The kind alone matters here, so no conversion factor is kept:
// px and cm are interchangeable to the type check.
struct Unit {
  std::string_view name;
  NumericKind kind;
};

constexpr std::array kUnits{
    Unit{"px", NumericKind::Length},       Unit{"em", NumericKind::Length},
    Unit{"rem", NumericKind::Length},      Unit{"ex", NumericKind::Length},
    Unit{"rex", NumericKind::Length},      Unit{"cap", NumericKind::Length},
    Unit{"rcap", NumericKind::Length},     Unit{"ch", NumericKind::Length},
    Unit{"rch", NumericKind::Length},      Unit{"ic", NumericKind::Length},
    Unit{"ric", NumericKind::Length},      Unit{"lh", NumericKind::Length},
    Unit{"rlh", NumericKind::Length},      Unit{"vw", NumericKind::Length},
    Unit{"svw", NumericKind::Length},      Unit{"lvw", NumericKind::Length},
    Unit{"dvw", NumericKind::Length},      Unit{"vh", NumericKind::Length},
    Unit{"svh", NumericKind::Length},      Unit{"lvh", NumericKind::Length},
    Unit{"dvh", NumericKind::Length},      Unit{"vi", NumericKind::Length},
    Unit{"svi", NumericKind::Length},      Unit{"lvi", NumericKind::Length},
    Unit{"dvi", NumericKind::Length},      Unit{"vb", NumericKind::Length},
    Unit{"svb", NumericKind::Length},      Unit{"lvb", NumericKind::Length},
    Unit{"dvb", NumericKind::Length},      Unit{"vmin", NumericKind::Length},
    Unit{"svmin", NumericKind::Length},    Unit{"lvmin", NumericKind::Length},
    Unit{"dvmin", NumericKind::Length},    Unit{"vmax", NumericKind::Length},
    Unit{"svmax", NumericKind::Length},    Unit{"lvmax", NumericKind::Length},
    Unit{"dvmax", NumericKind::Length},    Unit{"cm", NumericKind::Length},
    Unit{"mm", NumericKind::Length},       Unit{"q", NumericKind::Length},
    Unit{"in", NumericKind::Length},       Unit{"pt", NumericKind::Length},
    Unit{"pc", NumericKind::Length},       Unit{"cqw", NumericKind::Length},
    Unit{"cqh", NumericKind::Length},      Unit{"cqi", NumericKind::Length},
    Unit{"cqb", NumericKind::Length},      Unit{"cqmin", NumericKind::Length},
    Unit{"cqmax", NumericKind::Length},    Unit{"deg", NumericKind::Angle},
    Unit{"grad", NumericKind::Angle},      Unit{"rad", NumericKind::Angle},
    Unit{"turn", NumericKind::Angle},      Unit{"s", NumericKind::Time},
    Unit{"ms", NumericKind::Time},         Unit{"hz", NumericKind::Frequency},
    Unit{"khz", NumericKind::Frequency},   Unit{"dpi", NumericKind::Resolution},
    Unit{"dpcm", NumericKind::Resolution}, Unit{"dppx", NumericKind::Resolution},
    Unit{"x", NumericKind::Resolution},    Unit{"fr", NumericKind::Flex},
};

// The type of a sum of two terms: equal kinds, or a percentage with another kind it resolves
// against.
MathType added(MathType a, MathType b) {
  // A default MathType has kind Invalid, so an empty return throughout this file means the
  // expression has no type.
  if (a.kind == NumericKind::Invalid || b.kind == NumericKind::Invalid) return {};
  // Powers must agree as well as kinds: 1px * 2px + 3px * 4px adds two lengths of power 2, while
  // 1px * 2px + 3px falls through and is rejected.
  if (a.kind == b.kind && a.power == b.power) {
    return {a.kind, a.withPercentage || b.withPercentage, a.power};
  }
  if (a.power != 1 || b.power != 1) return {};
  // 100% - 10px becomes a Length with withPercentage set. A plain number never absorbs a
  // percentage, so 10% + 5 is Invalid.
  if (a.kind == NumericKind::Percentage && b.kind != NumericKind::Number) return {b.kind, true};
  if (b.kind == NumericKind::Percentage && a.kind != NumericKind::Number) return {a.kind, true};
  return {};
}

// The product of a kind's powers; a power of 0 is a plain number.
MathType raised(MathType a, int power) {
  if (power == 0) return {NumericKind::Number, false};
  // Keeps the exponent well inside the int8_t it is stored in; a product of nine lengths is
  // Invalid.
  if (power < -8 || power > 8) return {};
  return {a.kind, a.withPercentage, static_cast<std::int8_t>(power)};
}

// A plain number only scales the other operand and leaves its type alone. Two operands of the same
// kind add their powers, so 2px * 3px is a length of power 2, and 2px * 3s has no type.
MathType multiplied(MathType a, MathType b) {
  if (a.kind == NumericKind::Invalid || b.kind == NumericKind::Invalid) return {};
  if (a.kind == NumericKind::Number) return b;
  if (b.kind == NumericKind::Number) return a;
  if (a.kind != b.kind) return {};
  return raised(a, a.power + b.power);
}

MathType divided(MathType a, MathType b) {
  if (a.kind == NumericKind::Invalid || b.kind == NumericKind::Invalid) return {};
  if (b.kind == NumericKind::Number) return a;
  // A number over a quantity negates the power: 1 / 2s is a time of power -1, and multiplying that
  // by 4s brings the power to 0, which raised turns into a plain number.
  if (a.kind == NumericKind::Number) return raised(b, -b.power);
  if (a.kind != b.kind) return {};
  return raised(a, a.power - b.power);
}

// Recursive-descent reader over an already parsed token list. It holds a reference to the values,
// so they must outlive it, and keeps no other state: the position travels as a parameter.
class MathReader {
 public:
  explicit MathReader(const ComponentValues& values) : values_(values) {}

  // A <calc-sum> filling [from, to) exactly.
  MathType sum(std::uint32_t from, std::uint32_t to) {
    if (from >= to) return {};
    std::uint32_t at = from;
    MathType total = product(at, to);
    // product stops at the first token that is neither "*" nor "/", so what stands here must be a
    // sign. Anything else, such as the second number in "1 2", makes the sum Invalid rather than
    // ending it early.
    while (at < to && total.kind != NumericKind::Invalid) {
      const Token& op = values_.tokens[at];
      bool isSign = op.isDelim('+') || op.isDelim('-');
      // "+" and "-" need white space on both sides, or they read as a number's sign.
      if (!isSign || !values_.spaceBefore[at] || at + 1 >= to || !values_.spaceBefore[at + 1]) {
        return {};
      }
      ++at;
      total = added(total, product(at, to));
    }
    return total;
  }

  // `index` must be that of a function token, as the arguments are read from the token after it up
  // to innerEnd. Each branch checks the argument count and then reduces the argument types to one
  // result; a name without a branch ends as Invalid. Names handled here and those in
  // isMathFunction need to stay in step.
  MathType function(std::uint32_t index) {
    std::string_view name = values_.tokens[index].text.view();
    std::uint32_t from = index + 1;
    std::uint32_t to = values_.innerEnd[index];
    if (equalsIgnoringAsciiCase(name, "calc") || equalsIgnoringAsciiCase(name, "-webkit-calc")) {
      return sum(from, to);
    }
    std::array<std::pair<std::uint32_t, std::uint32_t>, 8> args{};
    std::size_t count = splitArguments(from, to, args);
    // Past this point there is at least one argument, so the branches below may read args[0] and
    // argument(0) without a check.
    if (count == 0) return {};
    auto argument = [&](std::size_t i) { return sum(args[i].first, args[i].second); };
    // Comparable arguments follow the same rule as terms of a sum: min(10px, 50%) is a Length with
    // a percentage, min(10px, 2s) is Invalid.
    auto allAdded = [&](std::size_t first) {
      MathType total = argument(first);
      for (std::size_t i = first + 1; i < count; ++i) total = added(total, argument(i));
      return total;
    };
    auto numberOnly = [](MathType type) {
      return type.kind == NumericKind::Number ? type : MathType{};
    };
    if (equalsIgnoringAsciiCase(name, "min") || equalsIgnoringAsciiCase(name, "max") ||
        equalsIgnoringAsciiCase(name, "hypot")) {
      return allAdded(0);
    }
    if (equalsIgnoringAsciiCase(name, "clamp")) {
      if (count != 3) return {};
      // The middle argument sets the type, since either bound may be the keyword none, which has
      // no type of its own: clamp(none, 10px, 5em) adds only 5em to 10px and is a Length.
      MathType total = argument(1);
      for (std::size_t i : {std::size_t{0}, std::size_t{2}}) {
        if (!isNone(args[i])) total = added(total, argument(i));
      }
      return total;
    }
    if (equalsIgnoringAsciiCase(name, "round")) {
      // A leading strategy keyword is not a value and is left out of the count: round(up, 10px,
      // 3px) leaves two arguments to add, while round(up) leaves none and is rejected.
      std::size_t first = isRoundingStrategy(args[0]) ? 1 : 0;
      if (count - first < 1 || count - first > 2) return {};
      return allAdded(first);
    }
    if (equalsIgnoringAsciiCase(name, "mod") || equalsIgnoringAsciiCase(name, "rem")) {
      return count == 2 ? allAdded(0) : MathType{};
    }
    if (equalsIgnoringAsciiCase(name, "abs")) return count == 1 ? argument(0) : MathType{};
    if (equalsIgnoringAsciiCase(name, "sign")) {
      // The argument may be of any kind but must have a type, since the result is a plain number
      // whatever was passed in.
      if (count != 1 || argument(0).kind == NumericKind::Invalid) return {};
      return {NumericKind::Number, false};
    }
    if (equalsIgnoringAsciiCase(name, "sin") || equalsIgnoringAsciiCase(name, "cos") ||
        equalsIgnoringAsciiCase(name, "tan")) {
      MathType type = count == 1 ? argument(0) : MathType{};
      if (type.kind != NumericKind::Number && type.kind != NumericKind::Angle) return {};
      return {NumericKind::Number, false};
    }
    if (equalsIgnoringAsciiCase(name, "asin") || equalsIgnoringAsciiCase(name, "acos") ||
        equalsIgnoringAsciiCase(name, "atan")) {
      if (count != 1 || argument(0).kind != NumericKind::Number) return {};
      return {NumericKind::Angle, false};
    }
    if (equalsIgnoringAsciiCase(name, "atan2")) {
      // Both arguments must be of compatible kinds, as their ratio gives the angle; the kind
      // itself is then dropped.
      if (count != 2 || allAdded(0).kind == NumericKind::Invalid) return {};
      return {NumericKind::Angle, false};
    }
    if (equalsIgnoringAsciiCase(name, "pow"))
      return count == 2 ? numberOnly(allAdded(0)) : MathType{};
    if (equalsIgnoringAsciiCase(name, "sqrt") || equalsIgnoringAsciiCase(name, "exp")) {
      return count == 1 ? numberOnly(argument(0)) : MathType{};
    }
    if (equalsIgnoringAsciiCase(name, "log")) {
      return count <= 2 ? numberOnly(allAdded(0)) : MathType{};
    }
    return {};
  }

 private:
  // `at` is a reference, so on return it stands at the first token not consumed, where sum goes on
  // reading.
  MathType product(std::uint32_t& at, std::uint32_t to) {
    MathType total = value(at, to);
    while (at < to && total.kind != NumericKind::Invalid) {
      const Token& op = values_.tokens[at];
      if (op.isDelim('*')) {
        ++at;
        // With an operator at the end, value finds no token left and returns Invalid, so "2px *"
        // is rejected.
        total = multiplied(total, value(at, to));
      } else if (op.isDelim('/')) {
        ++at;
        total = divided(total, value(at, to));
      } else {
        break;
      }
    }
    return total;
  }

  MathType value(std::uint32_t& at, std::uint32_t to) {
    if (at >= to) return {};
    const Token& token = values_.tokens[at];
    std::uint32_t index = at;
    // next leads past a whole block or function, so `at` lands on the following operator; `index`
    // keeps the opening token for reading what is inside.
    at = values_.next[at];
    switch (token.kind) {
      case TokenKind::Number:
        return {NumericKind::Number, false};
      case TokenKind::Percentage:
        return {NumericKind::Percentage, false};
      case TokenKind::Dimension:
        // An unknown unit gives kind Invalid, which rejects the expression around it.
        return {unitKind(token.text.view()), false};
      case TokenKind::Ident: {
        std::string_view name = token.text.view();
        // "-infinity" is listed by itself because the tokenizer reads it as one identifier, not as
        // a sign and a name.
        for (std::string_view constant : {"e", "pi", "infinity", "-infinity", "nan"}) {
          if (equalsIgnoringAsciiCase(name, constant)) return {NumericKind::Number, false};
        }
        return {};
      }
      case TokenKind::ParenthesisBlock:
        return sum(index + 1, values_.innerEnd[index]);
      case TokenKind::Function:
        // Other functions have no type that can be known here, so they make the expression
        // Invalid.
        return isMathFunction(values_, index) ? function(index) : MathType{};
      default:
        return {};
    }
  }

  // The comma-separated arguments in [from, to); 0 when there are none, too many, or an empty one.
  template <std::size_t N>
  std::size_t splitArguments(std::uint32_t from, std::uint32_t to,
                             std::array<std::pair<std::uint32_t, std::uint32_t>, N>& args) {
    std::size_t count = 0;
    std::uint32_t start = from;
    // Stepping with next skips nested blocks, so the commas of an inner call such as max(1px, 2px)
    // do not split the outer arguments.
    for (std::uint32_t at = from;; at = values_.next[at]) {
      if (at >= to || values_.tokens[at].kind == TokenKind::Comma) {
        // An argument that ends where it starts is empty. This covers "()", a doubled comma and a
        // trailing comma, where the end is reached right after the comma.
        if (at == start || count == N) return 0;
        args[count++] = {start, at};
        if (at >= to) return count;
        start = at + 1;
      }
    }
  }

  bool isKeyword(std::pair<std::uint32_t, std::uint32_t> arg, std::string_view keyword) const {
    // The keyword must be the whole argument, a single identifier token.
    return arg.second == arg.first + 1 && values_.tokens[arg.first].kind == TokenKind::Ident &&
           equalsIgnoringAsciiCase(values_.tokens[arg.first].text.view(), keyword);
  }
  bool isNone(std::pair<std::uint32_t, std::uint32_t> arg) const { return isKeyword(arg, "none"); }
  bool isRoundingStrategy(std::pair<std::uint32_t, std::uint32_t> arg) const {
    return isKeyword(arg, "nearest") || isKeyword(arg, "up") || isKeyword(arg, "down") ||
           isKeyword(arg, "to-zero");
  }

  const ComponentValues& values_;
};

}  // namespace

NumericKind unitKind(std::string_view unit) {
  // The comparison ignores case, so the "q" entry also matches "1Q".
  for (const Unit& known : kUnits) {
    if (equalsIgnoringAsciiCase(unit, known.name)) return known.kind;
  }
  return NumericKind::Invalid;
}

bool isMathFunction(const ComponentValues& values, std::uint32_t index) {
  const Token& token = values.tokens[index];
  if (token.kind != TokenKind::Function) return false;
  std::string_view name = token.text.view();
  for (std::string_view math :
       {"calc",  "-webkit-calc", "min",  "max",   "clamp", "round", "mod",  "rem",
        "abs",   "sign",         "sin",  "cos",   "tan",   "asin",  "acos", "atan",
        "atan2", "pow",          "sqrt", "hypot", "log",   "exp"}) {
    if (equalsIgnoringAsciiCase(name, math)) return true;
  }
  return false;
}

// The result can carry a power other than 1, as calc(1px * 1px) does, so callers must check power
// as well as kind.
MathType mathFunctionType(const ComponentValues& values, std::uint32_t index) {
  return MathReader(values).function(index);
}

}  // namespace parvane::css::values
