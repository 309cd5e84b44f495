#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace parvane {

// The delimiters of one kind of template code block, such as `{{` and `}}`. Both are non-empty.
struct CodeBlockDelimiters {
  std::string start;
  std::string end;

  bool operator==(const CodeBlockDelimiters&) const = default;
};

// The delimiters a template language's preset stands for: "handlebars", "liquid", "ejs" or
// "php"; nothing for another name.
std::optional<std::vector<CodeBlockDelimiters>> codeBlockPreset(std::string_view name);

}  // namespace parvane
