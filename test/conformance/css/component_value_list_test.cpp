// Runs css-parsing-tests' component_value_list.json through the tokenizer. That suite states its
// expectations as component values (blocks and functions holding their contents), so the tokens
// are grouped into that form here, with its markers for bad and unterminated tokens. Cases that
// use unicode-range or column ("||") tokens, which this tokenizer does not produce, are skipped.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../common/json.h"
#include "common/test_data.h"
#include "css/tokenizer.h"

namespace parvane::css {
namespace {

using json::Value;

// One input and the component values the suite expects for it.
struct Case {
  std::string css;
  Value expected;
};

// The suite is one flat array that alternates input and expectation, so items 0 and 1 form the
// first case, and a last item without a partner is ignored. A file that is missing or does not
// parse gives an empty list, not a failure.
std::vector<Case> loadCases() {
  std::vector<Case> cases;
  std::optional<Value> suite =
      json::parseFile(test_data::path("conformance/css-parsing-tests/component_value_list.json"));
  if (!suite || !suite->isArray()) return cases;
  const json::Array& items = suite->asArray();
  for (std::size_t i = 0; i + 1 < items.size(); i += 2) {
    cases.push_back({items[i].asString(), items[i + 1]});
  }
  return cases;
}

// Loaded once and kept, so the index range given to the instantiation and the lookup in each test
// refer to the same list.
const std::vector<Case>& allCases() {
  static const std::vector<Case> cases = loadCases();
  return cases;
}

// Searches nested arrays to any depth. It compares bare strings, so a case is also skipped when
// one of these two texts appears as a token's value.
bool mentionsUnsupportedToken(const Value& value) {
  if (value.isString()) return value.asString() == "unicode-range" || value.asString() == "||";
  if (!value.isArray()) return false;
  for (const Value& item : value.asArray()) {
    if (mentionsUnsupportedToken(item)) return true;
  }
  return false;
}

// The numeric part of a numeric token's source text, without its unit or "%".
std::string_view numberRepr(std::string_view source) {
  std::size_t i = 0;
  auto digit = [&](std::size_t at) {
    return at < source.size() && source[at] >= '0' && source[at] <= '9';
  };
  if (i < source.size() && (source[i] == '+' || source[i] == '-')) ++i;
  while (digit(i)) ++i;
  // A '.' counts only with a digit after it: "1.5" is taken whole, while "1." gives "1".
  if (i < source.size() && source[i] == '.' && digit(i + 1)) {
    i += 2;
    while (digit(i)) ++i;
  }
  // An 'e' may begin an exponent or a unit. It is taken only when a digit follows, after an
  // optional sign: "1e3px" gives "1e3", but "1em" gives "1".
  if (i < source.size() && (source[i] == 'e' || source[i] == 'E')) {
    std::size_t digits = i + 1;
    if (digits < source.size() && (source[digits] == '+' || source[digits] == '-')) ++digits;
    if (digit(digits)) {
      i = digits;
      while (digit(i)) ++i;
    }
  }
  return source.substr(0, i);
}

// Whether a string or url token's source text reaches its closing quote or parenthesis (rather
// than the end of the input). Escaped characters never close it.
bool isClosed(std::string_view source, char closer, std::size_t contentsStart) {
  for (std::size_t i = contentsStart; i < source.size(); ++i) {
    if (source[i] == '\\') {
      ++i;
    } else if (source[i] == closer) {
      return true;
    }
  }
  return false;
}

Value str(std::string_view s) {
  return Value::string(std::string(s));
}
Value error(const char* what) {
  return Value::array({str("error"), str(what)});
}

// Builds the suite's form of a numeric token: kind, source text, value, type flag and, for a
// dimension only, the unit. "12px" becomes ["dimension", "12", 12, "integer", "px"].
Value numeric(const char* kind, const Token& token, std::string_view source) {
  json::Array items{str(kind), str(numberRepr(source)), Value::number(token.value),
                    str(token.intValue ? "integer" : "number")};
  if (token.kind == TokenKind::Dimension) items.push_back(str(token.text.view()));
  return Value::array(std::move(items));
}

// A block or function still being read. Its items begin with the header, such as "{}" or
// "function" and the name, so the finished array needs no further assembly.
struct OpenBlock {
  json::Array items;
  TokenKind closer;
};

// Groups the flat token stream with a stack of open blocks. Values go into the innermost block,
// and a block becomes a single value of its parent once it closes.
Value componentValues(std::string_view css) {
  std::vector<OpenBlock> stack;
  // The bottom entry collects the top-level list. Its closer is never matched, because closing
  // requires more than one entry, so a stray "}" at the top level becomes an error value.
  stack.push_back({{}, TokenKind::CloseCurlyBracket});
  auto open = [&](json::Array header, TokenKind closer) {
    stack.push_back({std::move(header), closer});
  };
  Tokenizer tokenizer(css);
  while (auto token = tokenizer.next()) {
    // This reference dies when the stack grows or shrinks. The cases that call open therefore must
    // not use it afterwards, and a closed block is added through a fresh stack.back().
    json::Array& out = stack.back().items;
    std::string_view source = tokenizer.slice(token->start, token->end);
    switch (token->kind) {
      case TokenKind::WhiteSpace:
        out.push_back(str(" "));
        break;
      case TokenKind::Comment:
        break;
      case TokenKind::Ident:
        out.push_back(Value::array({str("ident"), str(token->text)}));
        break;
      case TokenKind::AtKeyword:
        out.push_back(Value::array({str("at-keyword"), str(token->text)}));
        break;
      case TokenKind::Hash:
      case TokenKind::IDHash:
        out.push_back(
            Value::array({str("hash"), str(token->text),
                          str(token->kind == TokenKind::IDHash ? "id" : "unrestricted")}));
        break;
      case TokenKind::QuotedString:
        out.push_back(Value::array({str("string"), str(token->text)}));
        // The opening quote doubles as the closer, so the search starts after it. An unterminated
        // string keeps its value and gets the error marker as a second item.
        if (!isClosed(source, source[0], 1)) out.push_back(error("eof-in-string"));
        break;
      case TokenKind::BadString:
        out.push_back(error("bad-string"));
        break;
      case TokenKind::UnquotedUrl:
        out.push_back(Value::array({str("url"), str(token->text)}));
        // The parenthesis is searched for because escapes can make the name before it longer than
        // "url".
        if (!isClosed(source, ')', source.find('(') + 1)) out.push_back(error("eof-in-url"));
        break;
      case TokenKind::BadUrl:
        out.push_back(error("bad-url"));
        break;
      case TokenKind::Delim: {
        std::string character;
        character.push_back(static_cast<char>(token->delim));
        out.push_back(Value::string(character));
        break;
      }
      case TokenKind::Number:
        out.push_back(numeric("number", *token, source));
        break;
      case TokenKind::Percentage:
        out.push_back(numeric("percentage", *token, source));
        break;
      case TokenKind::Dimension:
        out.push_back(numeric("dimension", *token, source));
        break;
      case TokenKind::Colon:
      case TokenKind::Semicolon:
      case TokenKind::Comma:
      case TokenKind::IncludeMatch:
      case TokenKind::DashMatch:
      case TokenKind::PrefixMatch:
      case TokenKind::SuffixMatch:
      case TokenKind::SubstringMatch:
      case TokenKind::CDO:
      case TokenKind::CDC:
        out.push_back(str(source));
        break;
      case TokenKind::Function:
        open({str("function"), str(token->text)}, TokenKind::CloseParenthesis);
        break;
      case TokenKind::ParenthesisBlock:
        open({str("()")}, TokenKind::CloseParenthesis);
        break;
      case TokenKind::SquareBracketBlock:
        open({str("[]")}, TokenKind::CloseSquareBracket);
        break;
      case TokenKind::CurlyBracketBlock:
        open({str("{}")}, TokenKind::CloseCurlyBracket);
        break;
      case TokenKind::CloseParenthesis:
      case TokenKind::CloseSquareBracket:
      case TokenKind::CloseCurlyBracket:
        // Only the innermost block can close. In "(])" the "]" does not match, so it is recorded
        // as an error inside the parentheses, which the ")" then closes.
        if (stack.size() > 1 && stack.back().closer == token->kind) {
          Value block = Value::array(std::move(stack.back().items));
          stack.pop_back();
          stack.back().items.push_back(std::move(block));
        } else {
          out.push_back(error(std::string(source).c_str()));
        }
        break;
    }
  }
  // The end of input closes whatever is still open, innermost first, without an error marker:
  // "(a[b" gives the same result as "(a[b])".
  while (stack.size() > 1) {
    Value block = Value::array(std::move(stack.back().items));
    stack.pop_back();
    stack.back().items.push_back(std::move(block));
  }
  return Value::array(std::move(stack.back().items));
}

bool sameValue(const Value& a, const Value& b) {
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Value::Type::Null:
      return true;
    case Value::Type::Bool:
      return a.asBool() == b.asBool();
    case Value::Type::Number:
      // The tolerance is relative to the expected value above 1 and absolute below it: 1e-6 for
      // 1000, but 1e-9 for 0.5.
      return std::fabs(a.asNumber() - b.asNumber()) <=
             1e-9 * std::max(1.0, std::fabs(b.asNumber()));
    case Value::Type::String:
      return a.asString() == b.asString();
    case Value::Type::Array: {
      const json::Array& x = a.asArray();
      const json::Array& y = b.asArray();
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i) {
        if (!sameValue(x[i], y[i])) return false;
      }
      return true;
    }
    case Value::Type::Object:
      // componentValues builds no objects, so one in the expectation counts as a mismatch.
      return false;
  }
  return false;
}

class ComponentValueList : public testing::TestWithParam<std::size_t> {};

// Without the data the parameterized suite has no instances, so this test is the one that reports
// the missing folder. With the folder there, it fails if no case could be loaded.
TEST(ComponentValueListSuite, Loads) {
  PARVANE_SKIP_WITHOUT_TEST_DATA("conformance/css-parsing-tests");
  EXPECT_FALSE(allCases().empty());
}

TEST_P(ComponentValueList, MatchesExpectedComponentValues) {
  const Case& c = allCases()[GetParam()];
  if (mentionsUnsupportedToken(c.expected)) GTEST_SKIP() << "unicode-range or column token";
  Value actual = componentValues(c.css);
  EXPECT_TRUE(sameValue(actual, c.expected))
      << "input:    " << json::toString(str(c.css)) << "\nexpected: " << json::toString(c.expected)
      << "\nactual:   " << json::toString(actual);
}

// An empty case list leaves the suite without instances, which GoogleTest would otherwise report
// as a failure.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ComponentValueList);
INSTANTIATE_TEST_SUITE_P(Suite, ComponentValueList,
                         testing::Range<std::size_t>(0, allCases().size()));

}  // namespace
}  // namespace parvane::css
