/*
 * Turns a status into its name by using the numeric value as an index, so the table must follow
 * the enum's order without gaps.
 */
#include "status_name.h"

#include <array>

namespace parvane::binding {

namespace {

// Indexed by napi_status, napi_ok through napi_no_external_buffers_allowed.
constexpr std::array<std::string_view, 23> kStatusNames = {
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
};

}  // namespace

// napi_generic_failure is 9 and picks the tenth entry, "GenericFailure"; 23, one past the table,
// gives "Unknown", as does a negative value, which the cast makes huge.
std::string_view statusName(napi_status status) {
  auto index = static_cast<std::size_t>(status);
  return index < kStatusNames.size() ? kStatusNames[index] : "Unknown";
}

}  // namespace parvane::binding
