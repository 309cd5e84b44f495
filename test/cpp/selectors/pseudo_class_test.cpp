#include "selectors/pseudo_class.h"

#include <gtest/gtest.h>

namespace parvane::selectors {
namespace {

TEST(PseudoClass, NamesIgnoreAsciiCase) {
  EXPECT_EQ(std::get<PseudoClass>(parsePseudoClass("Any-Link")), PseudoClass::AnyLink);
  EXPECT_EQ(std::get<PseudoClass>(parsePseudoClass("INDETERMINATE")), PseudoClass::Indeterminate);
  auto error = std::get<SelectorParseError>(parsePseudoClass("before"));
  EXPECT_EQ(error.kind, SelectorParseErrorKind::UnsupportedPseudoClass);
  EXPECT_EQ(error.name, "before");
}

}  // namespace
}  // namespace parvane::selectors
