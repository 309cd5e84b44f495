/*
 * Checks the reading of a `content` value into a kind and a text, and the splitting of a selector
 * into its ::before or ::after and what that is attached to. Each test walks a table and calls one
 * function per row. The row's input is printed on failure, so a new case needs only a new row.
 */
#include "css/generated_content.h"

#include <gtest/gtest.h>

namespace parvane::css {
namespace {

TEST(GeneratedContent, ReadsStringsAndRefusesTheRest) {
  struct ContentCase {
    const char* value;
    PseudoContent::Kind kind;
    const char* text;
  };
  using Kind = PseudoContent::Kind;
  // One space after a hex escape belongs to the escape: `\AB` and two spaces before x give U+00AB,
  // one space and x. `''` is Text with nothing in it, while an empty value is Unsupported.
  const ContentCase cases[] = {
      {"'a' \"b\"", Kind::Text, "ab"},
      {"\"\\AB  x\\\"\"", Kind::Text, "\xC2\xAB x\""},
      {"'\\1F600'", Kind::Text, "\xF0\x9F\x98\x80"},
      {"'\\0'", Kind::Text, "\xEF\xBF\xBD"},
      {"''", Kind::Text, ""},
      {" 'x' !important ", Kind::Text, "x"},
      {"NONE", Kind::Nothing, ""},
      {"normal", Kind::Nothing, ""},
      {"counter(n)", Kind::Unsupported, ""},
      {"'a' attr(title)", Kind::Unsupported, ""},
      {"url(a.png)", Kind::Unsupported, ""},
      {"open-quote", Kind::Unsupported, ""},
      {"'unclosed", Kind::Unsupported, ""},
      {"", Kind::Unsupported, ""},
  };
  for (const ContentCase& c : cases) {
    PseudoContent content = readPseudoContent(c.value);
    EXPECT_EQ(content.kind, c.kind) << c.value;
    EXPECT_EQ(content.text, c.text) << c.value;
  }
}

TEST(GeneratedContent, FindsTheOriginatingSelector) {
  struct SelectorCase {
    const char* selector;
    const char* originating;  // null: not ::before or ::after
    GeneratedPseudo pseudo;
  };
  const SelectorCase cases[] = {
      {"p.q::before", "p.q", GeneratedPseudo::Before},
      {" a:AFTER ", "a", GeneratedPseudo::After},
      {"::after", "*", GeneratedPseudo::After},
      {"div > ::before", "div > *", GeneratedPseudo::Before},
      {"p::first-line", nullptr, GeneratedPseudo::Before},
      {"p:::before", nullptr, GeneratedPseudo::Before},
  };
  for (const SelectorCase& c : cases) {
    std::optional<PseudoSelector> found = pseudoSelector(c.selector);
    ASSERT_EQ(found.has_value(), c.originating != nullptr) << c.selector;
    // Rows with a null originating selector end here, so their pseudo is a filler that is not
    // compared.
    if (!found) continue;
    EXPECT_EQ(found->originating, c.originating) << c.selector;
    EXPECT_EQ(found->pseudo, c.pseudo) << c.selector;
  }
}

}  // namespace
}  // namespace parvane::css
