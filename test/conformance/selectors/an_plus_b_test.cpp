/*
 * Checks the An+B parser against a JSON file of inputs and expected pairs, by two routes. Each
 * input is parsed directly from a tokenizer and again as the argument of :nth-child() in a full
 * selector. The two results must agree with each other, and the direct one must also match the
 * file. The test is skipped when the data is not available.
 */
#include "selectors/an_plus_b.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "../common/json.h"
#include "base/atoms.h"
#include "common/test_data.h"
#include "css/tokenizer.h"
#include "selectors/parser.h"

namespace parvane::selectors {
namespace {

using json::Value;

// The whole input must be one An+B value, optionally surrounded by whitespace and comments.
std::optional<AnPlusB> parseWhole(std::string_view input) {
  css::Tokenizer tokens(input);
  std::optional<AnPlusB> value = parseAnPlusB(tokens);
  // A valid prefix is not enough: anything the parser leaves unread turns the result into no
  // value.
  if (!value || !tokens.atEnd()) return std::nullopt;
  return value;
}

// The same value as the argument of :nth-child(), through the selector parser.
std::optional<AnPlusB> parseAsNthChildArgument(std::string_view input) {
  AtomTable atoms;
  auto list = parseSelectorList(":nth-child(" + std::string(input) + ")", atoms);
  if (!list) return std::nullopt;
  // The generated text holds one selector with one component, hence the fixed indexes; std::get
  // throws if that component is not an NthSelector.
  return std::get<NthSelector>(list.value()[0].components[0]).step;
}

TEST(AnPlusBConformance, MatchesCssParsingTests) {
  PARVANE_SKIP_WITHOUT_TEST_DATA("conformance/css-parsing-tests");
  std::string error;
  std::optional<Value> suite =
      json::parseFile(test_data::path("conformance/css-parsing-tests/An+B.json"), &error);
  ASSERT_TRUE(suite) << error;
  const json::Array& items = suite->asArray();
  // The array alternates input and expected value, so an odd length would make items[i + 1] run
  // past the end.
  ASSERT_EQ(items.size() % 2, 0u);
  int passed = 0;
  for (std::size_t i = 0; i < items.size(); i += 2) {
    const std::string& input = items[i].asString();
    const Value& expected = items[i + 1];
    std::optional<AnPlusB> actual = parseWhole(input);
    // This compares optionals, so a rejection by both routes counts as agreement.
    EXPECT_EQ(parseAsNthChildArgument(input), actual) << "in :nth-child(): " << input;
    std::string actualText =
        actual ? "[" + std::to_string(actual->a) + ", " + std::to_string(actual->b) + "]" : "null";
    // A null expectation means the input must be rejected; otherwise it is an array with a first
    // and b second.
    bool ok = expected.isNull()
                  ? !actual
                  : actual && actual->a == static_cast<int>(expected.asArray()[0].asNumber()) &&
                        actual->b == static_cast<int>(expected.asArray()[1].asNumber());
    EXPECT_TRUE(ok) << "input:    " << json::toString(items[i])
                    << "\nexpected: " << json::toString(expected) << "\nactual:   " << actualText;
    passed += ok;
  }
  RecordProperty("passed", passed);
  RecordProperty("total", static_cast<int>(items.size() / 2));
}

}  // namespace
}  // namespace parvane::selectors
