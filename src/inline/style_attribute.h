#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "inline/result.h"
#include "inline/style_map.h"

namespace parvane {

// The value of a new style attribute: "name: value;" per declaration, or "name:value" joined by
// ";" when minified. `declarations` are in the order to write them (ascending specificity).
// Values are trimmed and their double quotes become single quotes; ampersands, and quotes in
// names, are written as character references so the text reads back as it was.
// With keepFallbacks, each declaration is preceded by the earlier declarations of its name in
// the rule it came from (see StyleEntry::earlierInRule), here and in the functions below.
void writeNewStyleValue(std::string& out, const std::vector<ElementStyles::Item>& declarations,
                        bool minify, bool keepFallbacks = false);

// For an existing style attribute that does not parse: the new style value of `declarations`,
// then the attribute's text as it was (a template placeholder, say), which is not looked into.
void writeNewStyleValueBefore(std::string& out, std::string_view unparsed,
                              const std::vector<ElementStyles::Item>& declarations, bool minify,
                              bool keepFallbacks = false);

// Merges computed declarations into an element's existing style attribute value and writes the
// result. The attribute's own declarations win unless the computed one is important; computed
// declarations the attribute lacks come first. Fails when the existing value does not parse.
Result<void> writeMergedStyleValue(std::string& out, std::string_view existing,
                                   const std::vector<ElementStyles::Item>& declarations,
                                   bool minify, std::vector<std::string>& buffers,
                                   bool keepFallbacks = false);

}  // namespace parvane
