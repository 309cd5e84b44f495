#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

namespace parvane::css::values {

// One entry of the generated grammar tables: a property, type ("color") or function ("rgb()")
// and its value definition syntax.
struct GrammarSource {
  std::string_view name;
  std::string_view syntax;
};

// The types the matcher knows itself: the token types, and those the specifications define in
// prose or with a grammar that says less than their prose (<integer> is "<number-token>").
enum class BuiltinType : std::uint8_t {
  None,  // not built in: a reference to a generated grammar
  Number,
  Integer,
  Length,
  Percentage,
  LengthPercentage,
  Angle,
  AnglePercentage,
  Time,
  TimePercentage,
  Frequency,
  FrequencyPercentage,
  Resolution,
  Flex,
  Dimension,
  Zero,
  String,
  Ident,
  CustomIdent,
  DashedIdent,
  Url,
  HexColor,
  AnyTokens,  // <declaration-value>, <any-value>: one or more tokens of any kind
  Unknown,    // a type with no grammar and no meaning here: any value using it is not checked
};

enum class NodeKind : std::uint8_t {
  Keyword,   // an identifier, ASCII case-insensitive
  Literal,   // a delimiter such as "/" or "+", or ","
  Type,      // a builtin type or a reference to another grammar
  Function,  // name( child ); an empty name stands for a bare ( child )
  Sequence,  // juxtaposition: every child in order
  AllOf,     // &&: every child, in any order
  AnyOf,     // ||: one or more of the children, in any order
  OneOf,     // |: exactly one child
};

inline constexpr std::uint16_t kUnbounded = std::numeric_limits<std::uint16_t>::max();

struct GrammarNode {
  NodeKind kind = NodeKind::Sequence;
  BuiltinType builtin = BuiltinType::None;
  // The multiplier: how many times the node repeats, comma-separated with "#"; "!" asks that a
  // group match at least one token.
  std::uint16_t min = 1;
  std::uint16_t max = 1;
  bool commaSeparated = false;
  bool nonEmpty = false;
  char literal = 0;
  std::string_view text;  // keyword, function name
  std::uint32_t firstChild = 0;
  std::uint32_t childCount = 0;
  // Type references: the root node of the referenced grammar, once resolved; -1 when none.
  std::int32_t target = -1;
  // The token kinds (bit 1 << TokenKind) a match of the node can start with, and whether it can
  // match nothing: a node is not tried where neither lets it match.
  std::uint32_t firstTokens = 0;
  bool canBeEmpty = false;
  // A bracketed range such as <length [0,∞]>, checked on numbers as written.
  double rangeMin = -std::numeric_limits<double>::infinity();
  double rangeMax = std::numeric_limits<double>::infinity();
};

// Every generated grammar compiled into one node array, built once on first use and shared by
// every thread. Grammars that do not compile, or refer to one that does not, are absent.
class Grammars {
 public:
  static const Grammars& instance();

  // The root node of a property's grammar; the name in ASCII lower case.
  std::optional<std::uint32_t> propertyRoot(std::string_view lowercaseName) const;
  const GrammarNode& node(std::uint32_t index) const { return nodes_[index]; }
  std::uint32_t child(const GrammarNode& node, std::uint32_t i) const {
    return children_[node.firstChild + i];
  }
  // The known property names in table order, for suggestions.
  static std::size_t propertyCount();
  static std::string_view propertyName(std::size_t index);

 private:
  Grammars();
  friend class SyntaxCompiler;
  // Works out every node's firstTokens and canBeEmpty, through references, to a fixed point.
  void computeFirstTokens();

  std::vector<GrammarNode> nodes_;
  std::vector<std::uint32_t> children_;
  // Per entry of the generated tables, its root node or -1.
  std::vector<std::int32_t> propertyRoots_;
  std::vector<std::int32_t> typeRoots_;
  // Open addressing by name: index + 1 of each property's table entry, so that looking a
  // property up costs a hash rather than a search with a dozen comparisons.
  std::vector<std::uint32_t> propertySlots_;
};

}  // namespace parvane::css::values
