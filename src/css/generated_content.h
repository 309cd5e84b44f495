#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "css/declarations.h"

namespace parvane::css {

// The two pseudo-elements whose generated content can be written as elements.
enum class GeneratedPseudo { Before, After };

// A selector that ends in ::before or ::after (or the legacy :before, :after): the selector of
// its originating element ("*" for none, as in "p > ::before"), and which pseudo-element.
struct PseudoSelector {
  std::string originating;
  GeneratedPseudo pseudo;
};
std::optional<PseudoSelector> pseudoSelector(std::string_view selector);

// What a `content` value generates: text made of one or more strings, nothing ("none",
// "normal"), or anything else (counters, attr(), quotes, images), which is not written.
struct PseudoContent {
  enum class Kind { Text, Nothing, Unsupported };
  Kind kind = Kind::Nothing;
  std::string text;  // UTF-8, with the strings' escapes resolved
};
PseudoContent readPseudoContent(std::string_view value);

// The value of the last `content` declaration of a rule, if it has one.
std::optional<std::string_view> contentValue(std::span<const Declaration> declarations);

// Whether a rule's ::before or ::after, with generated content written as elements, is written
// so: its selector is one of those pseudo-elements of an originating selector that matches
// elements of the document, and its content, if it has one, is text or nothing.
bool writesGeneratedContent(std::string_view selector, std::span<const Declaration> declarations);

}  // namespace parvane::css
