#pragma once

#include <node_api.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "errors.h"
#include "options.h"
#include "text_forms.h"

namespace parvane::binding {

// The JavaScript type of a value, as napi_typeof reports it.
BindingResult<napi_valuetype> typeOf(napi_env env, napi_value value);
// The type as JavaScript's typeof names it, except that null is "null".
std::string_view typeName(napi_valuetype type);

// The conversions below fail with the Node-API status of the failed conversion (for a value of
// the wrong type: StringExpected, BooleanExpected) and a message that names the expected type
// and the type found.

// The UTF-8 text of a JavaScript string, read into `into`, for the long texts of a call.
BindingResult<void> readText(napi_env env, napi_value value, TextBuffer& into);

// readText in two steps, for a call that runs on a pool thread: copyText leaves the JavaScript
// thread as soon as it can with a plain copy of the string, and completeText, on any thread,
// turns the copy into UTF-8. A string whose characters all fit Latin-1 is copied one byte a
// character to the end of `into`, room for its UTF-8 form; another one up to kTranscodedUnits
// long as UTF-16 units into `units`; a longer one is read as UTF-8 at once.
enum class CopiedForm { Utf8, Utf16, Latin1 };
struct CopiedText {
  CopiedForm form = CopiedForm::Utf8;
  // In characters, for the Latin-1 form.
  std::size_t length = 0;
};
BindingResult<CopiedText> copyText(napi_env env, napi_value value, Utf16Buffer& units,
                                   TextBuffer& into);
void completeText(CopiedText copied, const Utf16Buffer& units, TextBuffer& into);

BindingResult<bool> toBool(napi_env env, napi_value value);
// A JavaScript number as an unsigned 32-bit integer, by Node-API's rules (ToUint32).
BindingResult<std::uint32_t> toUint32(napi_env env, napi_value value);

// The property `name` of `object`; undefined when it does not exist. A throwing getter leaves its
// exception pending and fails with status PendingException.
BindingResult<napi_value> namedProperty(napi_env env, napi_value object, const char* name);

BindingResult<napi_value> createString(napi_env env, std::string_view text);

// The options' conversions read JavaScript values through this.
inline ValueRef refOf(napi_value value) {
  return static_cast<ValueRef>(reinterpret_cast<std::uintptr_t>(value));
}
inline napi_value napiValueOf(ValueRef value) {
  return reinterpret_cast<napi_value>(static_cast<std::uintptr_t>(value));
}

class NapiValueSource final : public ValueSource {
 public:
  explicit NapiValueSource(napi_env env) : env_(env) {}

  BindingResult<ValueKind> kind(ValueRef value) override;
  BindingResult<bool> boolean(ValueRef value) override;
  BindingResult<double> number(ValueRef value) override;
  BindingResult<std::string> text(ValueRef value) override;
  std::string primitiveText(ValueRef value) override;
  BindingResult<bool> isArray(ValueRef value) override;
  BindingResult<std::uint32_t> arrayLength(ValueRef array) override;
  BindingResult<ValueRef> element(ValueRef array, std::uint32_t index) override;
  BindingResult<ValueRef> property(ValueRef object, const char* name) override;
  BindingResult<bool> isAbortSignal(ValueRef object) override;

 private:
  napi_env env_;
};

// The calling thread's buffer for such a copy, kept from one call to the next: what it holds is
// good until the next use of it.
Utf16Buffer& threadUtf16Buffer();

// The JavaScript string of an inline call's output, which the inliner leaves valid UTF-8. The
// output is used up: a result that fits Latin-1 is rewritten as Latin-1 over it.
BindingResult<napi_value> createOutputString(napi_env env, std::string& output);

// createOutputString in two steps, for a call that runs on a pool thread: prepareOutput, on any
// thread, given resultAdoption(output), chooses the form the string is made from, rewrites the
// output as Latin-1 when it fits or transcodes it into `units` when UTF-16 is needed, so that
// only the making of the string is left to the JavaScript thread. A large result's buffer goes
// to the string where Node adopts it: the output, or the prepared units, are then used up.
ResultAdoption resultAdoption(const std::string& output);
BindingResult<napi_value> createOutputString(napi_env env, std::string& output,
                                             PreparedOutput& prepared, const Utf16Buffer& units);

// The code of a failed Node-API call.
inline ErrorCode errorCodeOf(napi_status status) {
  auto index = static_cast<unsigned>(status);
  return index < static_cast<unsigned>(ErrorCode::Unknown) ? static_cast<ErrorCode>(index)
                                                           : ErrorCode::Unknown;
}
static_assert(static_cast<unsigned>(napi_generic_failure) ==
              static_cast<unsigned>(ErrorCode::GenericFailure));
static_assert(static_cast<unsigned>(napi_no_external_buffers_allowed) ==
              static_cast<unsigned>(ErrorCode::NoExternalBuffersAllowed));

// Raises a binding failure in JavaScript. A failure caused by a JavaScript exception (code
// PendingException, such as a throwing property getter) lets that exception propagate
// unchanged; any other pending exception is taken and thrown again; otherwise a new Error with
// `code` = the code's name and message = `reason` is thrown. Never fails in C++.
void throwBindingError(napi_env env, ErrorCode code, std::string_view reason) noexcept;

// The Error that throwBindingError throws for a failure that is not a JavaScript exception:
// `code` = the code's name, message = `reason`. Null when it cannot be created.
napi_value createBindingError(napi_env env, ErrorCode code, std::string_view reason) noexcept;

// Whether an object is an AbortSignal.
BindingResult<bool> isAbortSignal(napi_env env, napi_value object);

// Whether the signal has been aborted (its `aborted` property).
BindingResult<bool> isAborted(napi_env env, napi_value signal);

// What an aborted call rejects or throws with, as Node's own APIs do: a DOMException named
// "AbortError" whose `cause` is the signal's reason.
BindingResult<napi_value> createAbortError(napi_env env, napi_value signal);

// Calls signal.addEventListener or signal.removeEventListener for the "abort" event.
BindingResult<void> addAbortListener(napi_env env, napi_value signal, napi_value listener);
BindingResult<void> removeAbortListener(napi_env env, napi_value signal, napi_value listener);

}  // namespace parvane::binding
