#pragma once

#include <string>
#include <string_view>

namespace parvane::css {

// When the value is left open at its end, as the end of its CSS text can cut one off (a string,
// a comment, "url(", a function or a ( [ { block, or a trailing "\"), writes to `closed` the
// value closed as a CSS serializer writes it, so that text written after it stays out of it,
// and returns true. A string loses its trailing "\" (which the end of the input drops); elsewhere
// the "\" stands for U+FFFD, as CSS reads it. Returns false, leaving `closed` alone, for a value
// that is closed already, which is nearly every value.
bool closeOpenValue(std::string_view value, std::string& closed);

}  // namespace parvane::css
