#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "parvane/expected.h"

namespace parvane::binding {

// What a thrown Error carries in its `code` property. The names and their order are Node-API's
// statuses, napi_ok through napi_no_external_buffers_allowed, so that a failed Node-API call
// reports its own status; this header needs no Node-API, for the conversions that a WebAssembly
// build shares.
enum class ErrorCode : std::uint8_t {
  Ok,
  InvalidArg,
  ObjectExpected,
  StringExpected,
  NameExpected,
  FunctionExpected,
  NumberExpected,
  BooleanExpected,
  ArrayExpected,
  GenericFailure,
  PendingException,
  Cancelled,
  EscapeCalledTwice,
  HandleScopeMismatch,
  CallbackScopeMismatch,
  QueueFull,
  Closing,
  BigintExpected,
  DateExpected,
  ArrayBufferExpected,
  DetachableArraybufferExpected,
  WouldDeadlock,
  NoExternalBuffersAllowed,
  Unknown,  // a status of a newer Node-API than this binding knows
};

// "GenericFailure", the code's name.
std::string_view errorCodeName(ErrorCode code);

// A failure of the binding layer: the code it is reported with and the message that the thrown
// Error carries. PendingException means a JavaScript exception, such as a getter's, is already
// on its way and is thrown unchanged.
struct BindingError {
  ErrorCode code;
  std::string reason;

  // The same failure, its message extended by `suffix` (for example " on Options.cache").
  BindingError withSuffix(std::string_view suffix) && {
    reason.append(suffix);
    return std::move(*this);
  }
};

// A value or the BindingError that prevented it.
template <class T>
using BindingResult = Expected<T, BindingError>;

}  // namespace parvane::binding
