#pragma once

#include <span>
#include <string>
#include <string_view>

namespace parvane::css {

// The at-rules to keep when only some are kept. A name is listed when it equals one of the names
// ASCII case-insensitively, with or without a vendor prefix: "keyframes" lists
// "-webkit-keyframes" too. An empty list lists every name.
class AtRuleNames {
 public:
  AtRuleNames() = default;
  explicit AtRuleNames(std::span<const std::string> names);

  bool lists(std::string_view name) const;
  // The names in lowercase, each followed by one space: equal texts list the same names.
  std::string_view text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace parvane::css
