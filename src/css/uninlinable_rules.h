#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "css/declarations.h"

namespace parvane::css {

// Whether a complex selector holds a part that only a reader's browser can decide: a
// pseudo-element (::before, ::placeholder, and the legacy :before, :after, :first-line,
// :first-letter), a pseudo-class of user action or navigation (:hover, :focus, :active,
// :visited, :target, :focus-within, :focus-visible, ...) or a vendor pseudo-class such as
// :-ms-input-placeholder, anywhere but in the argument of :not(). Such a selector never matches
// an element of the document as written.
bool isUninlinableSelector(std::string_view selector);

// The selector as it matches while the reader's state holds: each pseudo-class of user action
// or navigation outside :not() written ":is(*, ._)", which matches every element with a
// pseudo-class's specificity ("a:hover" as "a:is(*, ._)"). None for a selector with a
// pseudo-element or a vendor pseudo-class, which selects no element of the document itself.
std::optional<std::string> selectorInReaderState(std::string_view selector);

// Appends, for the selectors of a rule's selector list that are uninlinable, one rule
// "a:hover, b::before{name: value;name: value} " with the rule's declarations; nothing when the
// list has none. With `important`, each declaration that is not important already gets
// " !important", so that it wins over the declarations inlined into style attributes. With
// `generatedContentWritten`, the ::before and ::after selectors written as elements are not kept.
void appendUninlinableRule(std::string& out, std::string_view selectorText,
                           std::span<const Declaration> declarations, bool important,
                           bool generatedContentWritten);

}  // namespace parvane::css
