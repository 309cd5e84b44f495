/*
 * Turns the generated tables of value definition syntax into one graph of nodes for the matcher to
 * walk. The Grammars constructor runs a SyntaxCompiler over the property table and then the type
 * table; each grammar appends its nodes to nodes_ and its child indexes to children_, and names
 * that are not built in go on a list of references. The references are resolved only after both
 * tables are compiled, and the first-token sets are computed after that, because they follow the
 * resolved links. A hash table over the property names then leads from a name to its root node.
 * The finished graph is shared as const through instance().
 */
#include "css/values/grammar.h"

#include "base/text_hash.h"
#include "css/token.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <utility>

namespace parvane::css::values {
namespace {

#include "css/values/generated_grammars.inc"

// A binary search, so the table must be sorted by name in byte order, or entries would go unfound.
// Gives the entry's index, or -1 when no entry has exactly this name.
template <std::size_t N>
std::int32_t indexOf(const GrammarSource (&table)[N], std::string_view name) {
  const GrammarSource* end = table + N;
  const GrammarSource* found = std::lower_bound(
      table, end, name,
      [](const GrammarSource& entry, std::string_view key) { return entry.name < key; });
  return found != end && found->name == name ? static_cast<std::int32_t>(found - table) : -1;
}

// Names are written without their angle brackets, and two may share a type, as "ident" and
// "ident-token" do.
struct BuiltinName {
  std::string_view name;
  BuiltinType type;
};

// Types matched by the matcher itself, whatever grammar the tables give them.
constexpr std::array kBuiltins{
    BuiltinName{"number", BuiltinType::Number},
    BuiltinName{"integer", BuiltinType::Integer},
    BuiltinName{"length", BuiltinType::Length},
    BuiltinName{"percentage", BuiltinType::Percentage},
    BuiltinName{"length-percentage", BuiltinType::LengthPercentage},
    BuiltinName{"angle", BuiltinType::Angle},
    BuiltinName{"angle-percentage", BuiltinType::AnglePercentage},
    BuiltinName{"time", BuiltinType::Time},
    BuiltinName{"time-percentage", BuiltinType::TimePercentage},
    BuiltinName{"frequency", BuiltinType::Frequency},
    BuiltinName{"frequency-percentage", BuiltinType::FrequencyPercentage},
    BuiltinName{"resolution", BuiltinType::Resolution},
    BuiltinName{"flex", BuiltinType::Flex},
    BuiltinName{"dimension", BuiltinType::Dimension},
    BuiltinName{"zero", BuiltinType::Zero},
    BuiltinName{"string", BuiltinType::String},
    BuiltinName{"string-token", BuiltinType::String},
    BuiltinName{"ident", BuiltinType::Ident},
    BuiltinName{"ident-token", BuiltinType::Ident},
    BuiltinName{"custom-ident", BuiltinType::CustomIdent},
    BuiltinName{"dashed-ident", BuiltinType::DashedIdent},
    BuiltinName{"custom-property-name", BuiltinType::DashedIdent},
    BuiltinName{"url", BuiltinType::Url},
    BuiltinName{"hex-color", BuiltinType::HexColor},
    BuiltinName{"declaration-value", BuiltinType::AnyTokens},
    BuiltinName{"any-value", BuiltinType::AnyTokens},
    BuiltinName{"number-token", BuiltinType::Number},
    BuiltinName{"dimension-token", BuiltinType::Dimension},
    BuiltinName{"percentage-token", BuiltinType::Percentage},
};

// None tells type() to record the name as a reference to another grammar instead.
BuiltinType builtinNamed(std::string_view name) {
  for (const BuiltinName& builtin : kBuiltins) {
    if (builtin.name == name) return builtin.type;
  }
  return BuiltinType::None;
}

// Bytes from 0x80 up count as name characters, so a UTF-8 name is taken whole without being
// decoded.
bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

// A bound of a range as written: "0", "-∞", "1000", "0s".
double parseBound(std::string_view text) {
  bool negative = false;
  if (text.starts_with("-")) {
    negative = true;
    text.remove_prefix(1);
  } else if (text.starts_with("\xE2\x88\x92")) {  // U+2212 MINUS SIGN
    negative = true;
    text.remove_prefix(3);
  }
  double value = 0;
  if (text.starts_with("\xE2\x88\x9E")) {  // U+221E INFINITY
    value = std::numeric_limits<double>::infinity();
  } else {
    // The scale is 0 until a "." is met and then holds the weight of the next digit: "2.5" gives
    // 2, then 2 + 5 * 0.1. The first other character ends the number, which is how the unit of
    // "0s" is dropped.
    double scale = 0;
    for (char c : text) {
      if (c >= '0' && c <= '9') {
        if (scale == 0) {
          value = value * 10 + (c - '0');
        } else {
          value += (c - '0') * scale;
          scale /= 10;
        }
      } else if (c == '.' && scale == 0) {
        scale = 0.1;
      } else {
        break;
      }
    }
  }
  return negative ? -value : value;
}

}  // namespace

// Reads one value definition syntax into nodes: a recursive descent over | then || then &&
// then juxtaposition, each term followed by its multipliers.
class SyntaxCompiler {
 public:
  // A type node that stands for another grammar, kept until both tables have roots to point it at.
  // The name is a view into the compiled syntax, which must live until then.
  struct Reference {
    std::uint32_t node;
    std::string_view name;
    // Chooses the table to search: properties for <'name'>, types for <name>.
    bool property;
  };

  SyntaxCompiler(Grammars& grammars, std::vector<Reference>& references)
      : grammars_(grammars), references_(references) {}

  // The root node, or nothing when the text does not read as a grammar.
  std::optional<std::uint32_t> compile(std::string_view syntax) {
    // One compiler reads many syntaxes in turn, so the cursor and the failure flag start afresh,
    // while nodes and references pile up across calls.
    text_ = syntax;
    at_ = 0;
    failed_ = false;
    std::size_t referencesBefore = references_.size();
    std::uint32_t root = oneOf();
    skipSpace();
    // Text left over is a failure too: in "a ]" the stray bracket ends oneOf() early with no error
    // of its own.
    if (failed_ || at_ != text_.size()) {
      // Nodes of a failed grammar stay unreferenced; their references must not be resolved.
      references_.resize(referencesBefore);
      return std::nullopt;
    }
    return root;
  }

 private:
  void skipSpace() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\t')) {
      ++at_;
    }
  }
  // White space is skipped even when the text does not match, so a failed peek() can still move
  // at_.
  bool peek(std::string_view what) {
    skipSpace();
    return text_.substr(at_).starts_with(what);
  }
  bool take(std::string_view what) {
    if (!peek(what)) return false;
    at_ += what.size();
    return true;
  }
  // The test for "|" covers "||" as well, so each combinator ends a juxtaposition. A single "&"
  // does not and is read as a literal.
  bool atGroupEnd() {
    skipSpace();
    return at_ >= text_.size() || text_[at_] == ']' || text_[at_] == ')' || peek("|") || peek("&&");
  }

  std::uint32_t add(GrammarNode node) {
    grammars_.nodes_.push_back(node);
    return static_cast<std::uint32_t>(grammars_.nodes_.size() - 1);
  }
  // A lone item stands for itself, so a plain keyword passes up through all four levels without
  // wrapper nodes. Several items must lie side by side in children_, which is why callers gather
  // them in a local vector first: compiling an item can append children of its own.
  std::uint32_t group(NodeKind kind, const std::vector<std::uint32_t>& items) {
    if (items.size() == 1) return items[0];
    GrammarNode node;
    node.kind = kind;
    node.firstChild = static_cast<std::uint32_t>(grammars_.children_.size());
    node.childCount = static_cast<std::uint32_t>(items.size());
    grammars_.children_.insert(grammars_.children_.end(), items.begin(), items.end());
    return add(node);
  }

  // The loosest of the four levels, each of which calls the next tighter one: "a | b && c" becomes
  // a OneOf of a and an AllOf of b and c.
  std::uint32_t oneOf() {
    std::vector<std::uint32_t> items{anyOf()};
    while (!peek("||") && take("|")) items.push_back(anyOf());
    return group(NodeKind::OneOf, items);
  }
  std::uint32_t anyOf() {
    std::vector<std::uint32_t> items{allOf()};
    while (take("||")) items.push_back(allOf());
    return group(NodeKind::AnyOf, items);
  }
  std::uint32_t allOf() {
    std::vector<std::uint32_t> items{sequence()};
    while (take("&&")) items.push_back(sequence());
    return group(NodeKind::AllOf, items);
  }
  std::uint32_t sequence() {
    std::vector<std::uint32_t> items;
    while (!failed_ && !atGroupEnd()) items.push_back(term());
    // An empty sequence, as in "[ ]" or after the bar of "a |", is an error. A placeholder node is
    // still added so that callers get a valid index.
    if (items.empty()) {
      failed_ = true;
      return add(GrammarNode{});
    }
    return group(NodeKind::Sequence, items);
  }

  // A multiplier must touch what it follows, as no space is skipped before it: in "a+" the "+"
  // repeats a, but in "a +" it becomes a literal term of its own.
  std::uint32_t term() {
    std::uint32_t node = primary();
    while (!failed_ && at_ < text_.size()) {
      GrammarNode multiplied;
      char c = text_[at_];
      if (c == '*') {
        multiplied.min = 0;
        multiplied.max = kUnbounded;
      } else if (c == '+') {
        multiplied.max = kUnbounded;
      } else if (c == '?') {
        multiplied.min = 0;
      } else if (c == '#') {
        multiplied.max = kUnbounded;
        multiplied.commaSeparated = true;
      } else if (c == '!') {
        multiplied.nonEmpty = true;
      } else if (c == '{') {
        // A range after "#" bounds the comma-separated list itself.
      } else {
        break;
      }
      if (c == '{') {
        if (!readRange(node)) break;
        continue;
      }
      ++at_;
      node = wrap(node, multiplied);
    }
    return node;
  }

  // Gives `node` a multiplier, inside a new group when it already has one.
  std::uint32_t wrap(std::uint32_t node, const GrammarNode& multiplier) {
    GrammarNode& inner = grammars_.nodes_[node];
    // For "a+#" the "+" goes on a itself. After that a is no longer plain, so the "#" goes on a
    // group around it, and the items of the list are runs of a.
    bool plain = inner.min == 1 && inner.max == 1 && !inner.commaSeparated && !inner.nonEmpty;
    if (!plain) node = forceGroup(node);
    // Looked up again because forceGroup() gives a new index, and adding to nodes_ may have moved
    // the nodes, so inner must not be used from here on.
    GrammarNode& target = grammars_.nodes_[node];
    if (multiplier.nonEmpty) {
      target.nonEmpty = true;
    } else {
      target.min = multiplier.min;
      target.max = multiplier.max;
      target.commaSeparated = multiplier.commaSeparated;
    }
    return node;
  }
  // Unlike group(), wraps even a single node, which gives it a second, unused set of multipliers.
  std::uint32_t forceGroup(std::uint32_t node) {
    GrammarNode groupNode;
    groupNode.kind = NodeKind::Sequence;
    groupNode.firstChild = static_cast<std::uint32_t>(grammars_.children_.size());
    groupNode.childCount = 1;
    grammars_.children_.push_back(node);
    return add(groupNode);
  }

  // {A}, {A,} or {A,B}; after "#" it bounds the list, otherwise it is the node's multiplier.
  bool readRange(std::uint32_t& node) {
    std::size_t close = text_.find('}', at_);
    if (close == std::string_view::npos) {
      failed_ = true;
      return false;
    }
    std::string_view inside = text_.substr(at_ + 1, close - at_ - 1);
    at_ = close + 1;
    std::size_t comma = inside.find(',');
    // Characters other than digits are passed over, so the space in "{1, 4}" does not matter. The
    // cap at kUnbounded - 1 keeps a large written count from being taken for no limit.
    auto count = [](std::string_view digits) {
      std::uint32_t value = 0;
      for (char c : digits) {
        if (c >= '0' && c <= '9') value = value * 10 + static_cast<std::uint32_t>(c - '0');
      }
      return static_cast<std::uint16_t>(std::min<std::uint32_t>(value, kUnbounded - 1));
    };
    GrammarNode& current = grammars_.nodes_[node];
    // In "a#{1,4}" the range replaces the counts of the list, which stays comma-separated. Other
    // multipliers are kept inside a group: "a+{2}" asks for two runs of a.
    bool afterHash = current.commaSeparated && current.min == 1 && current.max == kUnbounded;
    if (!afterHash && !(current.min == 1 && current.max == 1)) node = forceGroup(node);
    GrammarNode& target = grammars_.nodes_[node];
    target.min = count(inside.substr(0, comma));
    // "{2}" sets both bounds to 2, while "{2,}" leaves the upper one open.
    if (comma == std::string_view::npos) {
      target.max = target.min;
    } else {
      std::string_view upper = inside.substr(comma + 1);
      target.max =
          upper.find_first_not_of(' ') == std::string_view::npos ? kUnbounded : count(upper);
    }
    return true;
  }

  // Needs a character to read: sequence() has checked atGroupEnd() first, so the text has not
  // ended and no "]", ")" or combinator comes next.
  std::uint32_t primary() {
    skipSpace();
    char c = text_[at_];
    if (c == '[') {
      ++at_;
      std::uint32_t inner = oneOf();
      if (!take("]")) failed_ = true;
      // The group is needed even around one item. Without it, the range in "[a#]{2}" would bound
      // the list to two items instead of asking for two lists.
      return forceGroup(inner);
    }
    if (c == '<') return type();
    if (c == '\'') {
      std::size_t close = text_.find('\'', at_ + 1);
      if (close == std::string_view::npos || close == at_ + 1) {
        failed_ = true;
        return add(GrammarNode{});
      }
      std::string_view quoted = text_.substr(at_ + 1, close - at_ - 1);
      at_ = close + 1;
      // A single quoted character is matched as itself, so '[' in quotes opens no group; longer
      // quoted text is a keyword.
      if (quoted.size() == 1) return literal(quoted[0]);
      GrammarNode keyword;
      keyword.kind = NodeKind::Keyword;
      keyword.text = quoted;
      return add(keyword);
    }
    if (c == ',' || c == '/' || c == '+' || c == '-' || c == '*' || c == ':' || c == ';' ||
        c == '=' || c == '<' || c == '>' || c == '.' || c == '%' || c == '&') {
      ++at_;
      return literal(c);
    }
    // A bare "(" becomes a function with an empty name, which computeFirstTokens() takes for a
    // parenthesis block.
    if (c == '(') {
      ++at_;
      return function({});
    }
    if (isNameChar(c)) {
      std::size_t start = at_;
      while (at_ < text_.size() && isNameChar(text_[at_])) ++at_;
      std::string_view name = text_.substr(start, at_ - start);
      // The "(" must touch the name: "a(b)" is a function, "a (b)" a keyword followed by a block.
      if (at_ < text_.size() && text_[at_] == '(') {
        ++at_;
        return function(name);
      }
      GrammarNode keyword;
      keyword.kind = NodeKind::Keyword;
      keyword.text = name;
      return add(keyword);
    }
    failed_ = true;
    ++at_;
    return add(GrammarNode{});
  }

  std::uint32_t literal(char c) {
    GrammarNode node;
    node.kind = NodeKind::Literal;
    node.literal = c;
    return add(node);
  }

  std::uint32_t function(std::string_view name) {
    GrammarNode node;
    node.kind = NodeKind::Function;
    node.text = name;
    // Empty parentheses get no child, since oneOf() would fail on them.
    if (take(")")) return add(node);
    std::uint32_t inner = oneOf();
    if (!take(")")) failed_ = true;
    // Read only after oneOf(), because compiling the argument may itself have added to children_.
    node.firstChild = static_cast<std::uint32_t>(grammars_.children_.size());
    node.childCount = 1;
    grammars_.children_.push_back(inner);
    return add(node);
  }

  // <name>, <name [min,max]>, <'property'>, <name()>.
  std::uint32_t type() {
    std::size_t close = text_.find('>', at_);
    if (close == std::string_view::npos) {
      failed_ = true;
      at_ = text_.size();
      return add(GrammarNode{});
    }
    std::string_view inside = text_.substr(at_ + 1, close - at_ - 1);
    at_ = close + 1;
    GrammarNode node;
    node.kind = NodeKind::Type;
    bool property = inside.size() > 2 && inside.front() == '\'' && inside.back() == '\'';
    if (property) inside = inside.substr(1, inside.size() - 2);
    std::size_t bracket = inside.find('[');
    // For "number [1,1000]" the bounds become 1 and 1000 and the name shrinks to "number", the
    // form the lookups expect. A bracket without a comma sets no bounds.
    if (bracket != std::string_view::npos) {
      std::string_view range = inside.substr(bracket + 1);
      range = range.substr(0, range.find(']'));
      std::size_t comma = range.find(',');
      if (comma != std::string_view::npos) {
        node.rangeMin = parseBound(range.substr(0, comma));
        node.rangeMax = parseBound(range.substr(comma + 1));
      }
      inside = inside.substr(0, bracket);
      while (!inside.empty() && inside.back() == ' ') inside.remove_suffix(1);
    }
    // A quoted name skips the built-in types: <'flex'> refers to the grammar of the property,
    // <flex> to the built-in type.
    if (!property) node.builtin = builtinNamed(inside);
    std::uint32_t index = add(node);
    if (node.builtin == BuiltinType::None) references_.push_back({index, inside, property});
    return index;
  }

  Grammars& grammars_;
  std::vector<Reference>& references_;
  std::string_view text_;
  std::size_t at_ = 0;
  // Stays set until the next compile(). The parsing methods go on returning valid node indexes
  // after a failure, and compile() then drops the result.
  bool failed_ = false;
};

Grammars::Grammars() {
  std::vector<SyntaxCompiler::Reference> references;
  SyntaxCompiler compiler(*this, references);
  auto compileAll = [&](const auto& table, std::vector<std::int32_t>& roots) {
    roots.reserve(std::size(table));
    for (const GrammarSource& source : table) {
      std::optional<std::uint32_t> root = compiler.compile(source.syntax);
      // A failed grammar still takes a place, as -1, so that roots and table entries share their
      // indexes.
      roots.push_back(root ? static_cast<std::int32_t>(*root) : -1);
    }
  };
  compileAll(kPropertyGrammars, propertyRoots_);
  compileAll(kTypeGrammars, typeRoots_);
  // Waits for both tables, since a grammar may name itself or an entry compiled after it.
  for (const SyntaxCompiler::Reference& reference : references) {
    std::int32_t target = -1;
    if (reference.property) {
      std::int32_t entry = indexOf(kPropertyGrammars, reference.name);
      if (entry >= 0) target = propertyRoots_[entry];
    } else {
      std::int32_t entry = indexOf(kTypeGrammars, reference.name);
      if (entry >= 0) target = typeRoots_[entry];
    }
    GrammarNode& node = nodes_[reference.node];
    node.target = target;
    // A name that is not in its table, or whose own grammar failed, accepts any first token and
    // may be empty, so the first-token sets rule nothing out because of it.
    if (target < 0) node.builtin = BuiltinType::Unknown;
  }
  computeFirstTokens();
  // At least twice as many slots as entries, so a probe always meets a free one, and a power of
  // two, so that the mask can pick a slot: 300 entries would take 1024.
  propertySlots_.assign(std::bit_ceil(2 * std::size(kPropertyGrammars)), 0);
  std::size_t mask = propertySlots_.size() - 1;
  for (std::size_t entry = 0; entry < std::size(kPropertyGrammars); ++entry) {
    std::size_t at = textHash(kPropertyGrammars[entry].name) & mask;
    while (propertySlots_[at] != 0) at = (at + 1) & mask;
    // Stored plus one, because 0 marks a free slot.
    propertySlots_[at] = static_cast<std::uint32_t>(entry + 1);
  }
}

namespace {

// The sets have 32 bits, so the value of a token kind must stay below 32.
constexpr std::uint32_t bit(TokenKind kind) {
  return std::uint32_t{1} << static_cast<unsigned>(kind);
}

// Functions are included because calc() and other math functions can stand for a number.
constexpr std::uint32_t kNumericTokens = bit(TokenKind::Number) | bit(TokenKind::Percentage) |
                                         bit(TokenKind::Dimension) | bit(TokenKind::Function);

// The tokens that a value of the type may start with. A set can be wider than its type, as the one
// for Integer holds percentages, so a bit in it does not prove a match.
std::uint32_t firstTokensOf(BuiltinType type) {
  switch (type) {
    case BuiltinType::String:
      return bit(TokenKind::QuotedString);
    case BuiltinType::Ident:
    case BuiltinType::CustomIdent:
    case BuiltinType::DashedIdent:
      return bit(TokenKind::Ident);
    case BuiltinType::Url:
      // An unquoted url() is one token, while url("...") is read as a function with a string in
      // it.
      return bit(TokenKind::UnquotedUrl) | bit(TokenKind::Function);
    case BuiltinType::HexColor:
      return bit(TokenKind::Hash) | bit(TokenKind::IDHash);
    case BuiltinType::Dimension:
      return bit(TokenKind::Dimension);
    case BuiltinType::Zero:
      return bit(TokenKind::Number);
    case BuiltinType::AnyTokens:
    case BuiltinType::Unknown:
    case BuiltinType::None:
      return ~std::uint32_t{0};
    default:
      return kNumericTokens;
  }
}

}  // namespace

// Passes over all nodes until nothing changes, since a node can depend on a later one or, through
// a recursive type, on itself.
void Grammars::computeFirstTokens() {
  for (bool changed = true; changed;) {
    changed = false;
    for (GrammarNode& node : nodes_) {
      std::uint32_t first = 0;
      bool empty = false;
      auto childAt = [&](std::uint32_t i) -> const GrammarNode& {
        return nodes_[children_[node.firstChild + i]];
      };
      switch (node.kind) {
        case NodeKind::Keyword:
          first = bit(TokenKind::Ident);
          break;
        case NodeKind::Literal:
          // A comma of a sequence may be left out beside an omitted term.
          first = node.literal == ',' ? bit(TokenKind::Comma) : bit(TokenKind::Delim);
          empty = node.literal == ',';
          break;
        case NodeKind::Function:
          first = node.text.empty() ? bit(TokenKind::ParenthesisBlock) : bit(TokenKind::Function);
          break;
        case NodeKind::Type:
          // Nodes left by a failed grammar are visited too, and their references were dropped
          // unresolved, so the target must be checked before it serves as an index.
          if (node.builtin != BuiltinType::None || node.target < 0) {
            first = firstTokensOf(node.builtin);
            empty = node.builtin == BuiltinType::Unknown;
          } else {
            first = nodes_[node.target].firstTokens;
            empty = nodes_[node.target].canBeEmpty;
          }
          break;
        case NodeKind::Sequence:
          // Children count up to and including the first that cannot be empty: "<string>?
          // <number>" may start with a string or a numeric token, and cannot be empty itself.
          empty = true;
          for (std::uint32_t i = 0; i < node.childCount && empty; ++i) {
            first |= childAt(i).firstTokens;
            empty = childAt(i).canBeEmpty;
          }
          break;
        case NodeKind::OneOf:
        case NodeKind::AllOf:
        case NodeKind::AnyOf:
          // Any child may come first in these kinds. AllOf is empty only when every child can be,
          // the other two as soon as one can.
          empty = node.kind == NodeKind::AllOf;
          for (std::uint32_t i = 0; i < node.childCount; ++i) {
            first |= childAt(i).firstTokens;
            empty = node.kind == NodeKind::AllOf ? empty && childAt(i).canBeEmpty
                                                 : empty || childAt(i).canBeEmpty;
          }
          break;
      }
      if (node.min == 0) empty = true;
      // Merging with the earlier result means that bits are only added, never taken away, which is
      // what makes the passes end.
      first |= node.firstTokens;
      empty = empty || node.canBeEmpty;
      if (first != node.firstTokens || empty != node.canBeEmpty) {
        node.firstTokens = first;
        node.canBeEmpty = empty;
        changed = true;
      }
    }
  }
}

// Built on the first call; C++ makes other threads that call meanwhile wait until it is done.
const Grammars& Grammars::instance() {
  static const Grammars grammars;
  return grammars;
}

// The comparison is exact, so the caller must lowercase the name. Nothing is returned both for an
// unknown property and for one whose grammar did not compile.
std::optional<std::uint32_t> Grammars::propertyRoot(std::string_view lowercaseName) const {
  std::size_t mask = propertySlots_.size() - 1;
  // Follows the same probe order as the constructor, so a free slot proves that the name is not in
  // the table.
  for (std::size_t at = textHash(lowercaseName) & mask; propertySlots_[at] != 0;
       at = (at + 1) & mask) {
    std::uint32_t entry = propertySlots_[at] - 1;
    if (kPropertyGrammars[entry].name != lowercaseName) continue;
    if (propertyRoots_[entry] < 0) return std::nullopt;
    return static_cast<std::uint32_t>(propertyRoots_[entry]);
  }
  return std::nullopt;
}

std::size_t Grammars::propertyCount() {
  return std::size(kPropertyGrammars);
}

// The index must be below propertyCount() and follows the order of the table.
std::string_view Grammars::propertyName(std::size_t index) {
  return kPropertyGrammars[index].name;
}

}  // namespace parvane::css::values
