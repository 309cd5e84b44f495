/*
 * Maps each error code to its name through a table indexed by the code's numeric value.
 */
#include "errors.h"

#include <array>

namespace parvane::binding {

namespace {

// Indexed by ErrorCode.
constexpr std::array<std::string_view, 24> kCodeNames = {
    "Ok",
    "InvalidArg",
    "ObjectExpected",
    "StringExpected",
    "NameExpected",
    "FunctionExpected",
    "NumberExpected",
    "BooleanExpected",
    "ArrayExpected",
    "GenericFailure",
    "PendingException",
    "Cancelled",
    "EscapeCalledTwice",
    "HandleScopeMismatch",
    "CallbackScopeMismatch",
    "QueueFull",
    "Closing",
    "BigintExpected",
    "DateExpected",
    "ArrayBufferExpected",
    "DetachableArraybufferExpected",
    "WouldDeadlock",
    "NoExternalBuffersAllowed",
    "Unknown",
};
// Unknown is the last code, 23, so the table needs 24 entries. Only the size is checked: a new
// code's name must go at the matching position.
static_assert(kCodeNames.size() == static_cast<std::size_t>(ErrorCode::Unknown) + 1);

}  // namespace

std::string_view errorCodeName(ErrorCode code) {
  return kCodeNames[static_cast<std::size_t>(code)];
}

}  // namespace parvane::binding
