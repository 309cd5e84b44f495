/*
 * Answers the option conversion's questions about JavaScript values by calling functions that the
 * WebAssembly host provides. Each method passes the number inside a ValueRef as the handle and
 * turns the plain number that comes back into a typed result. Where the code looks for a failure,
 * a negative reply becomes a PendingException error. Strings take two steps: the host is told to
 * keep the text as its result, and takeHostResult then fetches it.
 */
#include "host_value_source.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/host_bytes_wasm.h"

// The host's side of HostValueSource. A call that can run JavaScript code (a getter, a proxy)
// returns -1 when that code threw.
extern "C" {
// The module and import names are the link to the host: an engine refuses to instantiate the
// module when a function it imports is not supplied, so a rename has to be made on both sides.
__attribute__((import_module("parvane"), import_name("value_kind"))) std::int32_t
parvaneHostValueKind(std::uint32_t value);
__attribute__((import_module("parvane"), import_name("value_boolean"))) std::int32_t
parvaneHostValueBoolean(std::uint32_t value);
__attribute__((import_module("parvane"), import_name("value_number"))) double
parvaneHostValueNumber(std::uint32_t value);
// Keeps the text as the host's result: a String's own, or String(value) of another primitive.
__attribute__((import_module("parvane"), import_name("value_text"))) void parvaneHostValueText(
    std::uint32_t value);
__attribute__((import_module("parvane"), import_name("value_is_array"))) std::int32_t
parvaneHostValueIsArray(std::uint32_t value);
// A double, which holds every length an array has and -1.
__attribute__((import_module("parvane"), import_name("value_array_length"))) double
parvaneHostValueArrayLength(std::uint32_t array);
// The new value's handle comes back signed, which leaves the negative numbers free to report a
// throw and limits handles to 31 bits.
__attribute__((import_module("parvane"), import_name("value_element"))) std::int32_t
parvaneHostValueElement(std::uint32_t array, std::uint32_t index);
__attribute__((import_module("parvane"), import_name("value_property"))) std::int32_t
parvaneHostValueProperty(std::uint32_t object, const char* name, std::size_t length);
__attribute__((import_module("parvane"), import_name("value_is_abort_signal"))) std::int32_t
parvaneHostValueIsAbortSignal(std::uint32_t object);
}

namespace parvane::wasm {

using binding::BindingError;
using binding::BindingResult;
using binding::ErrorCode;
using binding::ValueKind;
using binding::ValueRef;

namespace {

std::uint32_t handle(ValueRef value) {
  return static_cast<std::uint32_t>(value);
}

BindingError thrown() {
  return BindingError{ErrorCode::PendingException, "A getter threw"};
}

// Zero is an ordinary handle, so only negative replies fail: 0 gives ValueRef 0, and -1 gives the
// thrown error.
BindingResult<ValueRef> reference(std::int32_t handle) {
  if (handle < 0) return thrown();
  return static_cast<ValueRef>(handle);
}

}  // namespace

BindingResult<ValueKind> HostValueSource::kind(ValueRef value) {
  // Only the wrapper passes this handle. It cannot come back from element or property, because
  // 0xFFFFFFFF read as a signed number is -1, which reference takes for a throw.
  if (handle(value) == kUndefinedHandle) return ValueKind::Undefined;
  // The reply is cast straight to the enumeration, so the host's numbers must follow the values of
  // ValueKind.
  return static_cast<ValueKind>(parvaneHostValueKind(handle(value)));
}

BindingResult<bool> HostValueSource::boolean(ValueRef value) {
  return parvaneHostValueBoolean(handle(value)) != 0;
}

BindingResult<double> HostValueSource::number(ValueRef value) {
  return parvaneHostValueNumber(handle(value));
}

BindingResult<std::string> HostValueSource::text(ValueRef value) {
  // The fetch has to follow at once, before another call makes the host keep a different result.
  parvaneHostValueText(handle(value));
  return takeHostResult();
}

std::string HostValueSource::primitiveText(ValueRef value) {
  parvaneHostValueText(handle(value));
  return takeHostResult();
}

BindingResult<bool> HostValueSource::isArray(ValueRef value) {
  return parvaneHostValueIsArray(handle(value)) != 0;
}

BindingResult<std::uint32_t> HostValueSource::arrayLength(ValueRef array) {
  // The longest array has 4294967295 elements, which fits the unsigned result but would read as -1
  // in a signed 32-bit reply.
  double length = parvaneHostValueArrayLength(handle(array));
  if (length < 0) return thrown();
  return static_cast<std::uint32_t>(length);
}

BindingResult<ValueRef> HostValueSource::element(ValueRef array, std::uint32_t index) {
  return reference(parvaneHostValueElement(handle(array), index));
}

BindingResult<ValueRef> HostValueSource::property(ValueRef object, const char* name) {
  // The host gets an address and a byte count, and strlen needs the name to end in a NUL.
  return reference(parvaneHostValueProperty(handle(object), name, std::strlen(name)));
}

BindingResult<bool> HostValueSource::isAbortSignal(ValueRef object) {
  return parvaneHostValueIsAbortSignal(handle(object)) != 0;
}

}  // namespace parvane::wasm
