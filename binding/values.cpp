/*
 * Moves values between JavaScript and C++ over Node-API, turning a failed call into a BindingError
 * that carries the status as its code. A string comes in by two steps: copyText takes its
 * characters from the engine in one of three forms, and completeText turns that copy into UTF-8
 * without calling the engine. A result goes out the other way: prepareOutput picks a form, and
 * createOutputString has the engine adopt the buffer or copies it. A per-thread UTF-16 buffer
 * serves both directions, so its content must be used before the next request. Errors and abort
 * signals are handled by the functions at the end.
 */
#include "values.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "environment.h"
#include "external_strings.h"
#include "request.h"

namespace parvane::binding {

namespace {

// A unit takes at most three bytes, a surrogate pair four for its two units; Node-API writes a
// terminating NUL after the UTF-8 it reads.
std::size_t utf8Capacity(std::size_t units) {
  // Two units get 2 * 3 + 1 = 7 bytes: enough for two three-byte characters and the NUL, and more
  // than a surrogate pair's four bytes need.
  return units * 3 + 1;
}

// "number 42", "boolean true": the content of a primitive is shown where it is short and cannot
// run JavaScript code; objects are described by their type alone.
std::string describeValue(napi_env env, napi_value value) {
  BindingResult<napi_valuetype> type = typeOf(env, value);
  if (!type) return "a value of unknown type";
  std::string description(typeName(type.value()));
  if (type.value() != napi_number && type.value() != napi_boolean && type.value() != napi_bigint) {
    return description;
  }
  napi_value text;
  std::size_t length = 0;
  if (napi_coerce_to_string(env, value, &text) != napi_ok ||
      napi_get_value_string_utf8(env, text, nullptr, 0, &length) != napi_ok) {
    return description;
  }
  std::string content(length, '\0');
  // The size passed counts the NUL, which lands on the string's own terminator at content[length].
  // A failure here or above costs the message its content, not its type.
  if (napi_get_value_string_utf8(env, text, content.data(), length + 1, &length) != napi_ok) {
    return description;
  }
  return description + " " + content;
}

// Names the type without the content, so that no coercion takes place while the message is built.
std::string typeFound(napi_env env, napi_value value) {
  BindingResult<napi_valuetype> type = typeOf(env, value);
  return type ? std::string(typeName(type.value())) : "a value of unknown type";
}

}  // namespace

BindingResult<napi_valuetype> typeOf(napi_env env, napi_value value) {
  napi_valuetype type;
  if (napi_status status = napi_typeof(env, value, &type); status != napi_ok) {
    return BindingError{errorCodeOf(status), "Failed to read the type of a JavaScript value"};
  }
  return type;
}

std::string_view typeName(napi_valuetype type) {
  switch (type) {
    case napi_undefined:
      return "undefined";
    case napi_null:
      return "null";
    case napi_boolean:
      return "boolean";
    case napi_number:
      return "number";
    case napi_string:
      return "string";
    case napi_symbol:
      return "symbol";
    case napi_object:
      return "object";
    case napi_function:
      return "function";
    case napi_external:
      return "external";
    case napi_bigint:
      return "bigint";
  }
  // Reached by a type value that has no case above; the text still fits into an error message.
  return "unknown";
}

namespace {

// Below this many units the test for Latin-1, a call into JavaScript, costs more than widening
// the string to UTF-16 does.
constexpr std::size_t kLatin1TestedUnits = 1024;

// Asks a JavaScript function, held by a reference in the environment, whether the string fits
// Latin-1. If that function throws, the code is still GenericFailure, but the exception stays
// pending and throwBindingError throws it again in place of this error.
BindingResult<bool> fitsLatin1(napi_env env, napi_value text) {
  BindingResult<Environment*> environment = environmentOf(env);
  if (!environment) return std::move(environment).error();
  napi_value test;
  napi_value receiver;
  napi_value fits;
  bool result = false;
  if (napi_get_reference_value(env, environment.value()->fitsLatin1, &test) != napi_ok ||
      napi_get_undefined(env, &receiver) != napi_ok ||
      napi_call_function(env, receiver, test, 1, &text, &fits) != napi_ok ||
      napi_get_value_bool(env, fits, &result) != napi_ok) {
    return BindingError{ErrorCode::GenericFailure, "Failed to test a string for Latin-1"};
  }
  return result;
}

}  // namespace

// Leaves `into` and `units` half done on purpose: for Latin1 the size of `into` is still 0 until
// completeText runs with the returned form and length. The caller must hand the same buffers on,
// unchanged, between the two steps.
BindingResult<CopiedText> copyText(napi_env env, napi_value value, Utf16Buffer& units,
                                   TextBuffer& into) {
  // The length in UTF-16 units is known without a pass over the text, unlike the UTF-8 length.
  std::size_t length = 0;
  // With a null buffer the call reports the length alone. It is also the type check: a value that
  // is not a string fails here, before a buffer is touched.
  if (napi_status status = napi_get_value_string_utf16(env, value, nullptr, 0, &length);
      status != napi_ok) {
    return BindingError{errorCodeOf(status), "Expected a string, got " + describeValue(env, value)};
  }
  if (length >= kLatin1TestedUnits) {
    BindingResult<bool> latin1 = fitsLatin1(env, value);
    if (!latin1) return std::move(latin1).error();
    if (latin1.value()) {
      // A character takes at most two bytes in UTF-8; Node-API writes a terminating NUL.
      char* buffer = into.prepare(2 * length + 1);
      // The Latin-1 bytes go into the second half, which lets completeText widen them from the
      // front of the same buffer. For 2000 units the buffer has room for 4001 bytes: the copy
      // takes bytes 2000 to 3999 and the NUL byte 4000. The offset is the length itself, so
      // completeText can find the copy again from the returned length.
      if (napi_status status =
              napi_get_value_string_latin1(env, value, buffer + length, length + 1, &length);
          status != napi_ok) {
        return BindingError{errorCodeOf(status), "Failed to read a JavaScript string"};
      }
      return CopiedText{CopiedForm::Latin1, length};
    }
  }
  // Strings under kLatin1TestedUnits arrive here untested, longer ones after failing the test. The
  // limit is inclusive: 1,048,576 units still take the UTF-16 path, one more goes to V8's UTF-8
  // writer.
  if (length <= kTranscodedUnits) {
    // Node-API writes a terminating NUL, so the copy holds one unit more than the text.
    if (napi_status status =
            napi_get_value_string_utf16(env, value, units.prepare(length + 1), length + 1, &length);
        status != napi_ok) {
      return BindingError{errorCodeOf(status), "Failed to read a JavaScript string"};
    }
    units.setSize(length);
    return CopiedText{CopiedForm::Utf16, length};
  }
  // Node-API cuts a text short when the buffer is too small, so room is made for the worst case
  // instead of measuring first: 2,000,000 units ask for 6,000,001 bytes.
  std::size_t capacity = utf8Capacity(length);
  if (napi_status status =
          napi_get_value_string_utf8(env, value, into.prepare(capacity), capacity, &length);
      status != napi_ok) {
    return BindingError{errorCodeOf(status), "Failed to read a JavaScript string"};
  }
  into.setSize(length);
  return CopiedText{CopiedForm::Utf8, length};
}

// The second half of a read. It takes no napi_env and calls nothing in the engine; it needs just
// the buffers copyText filled. The Utf8 form is already complete, so nothing is done for it.
void completeText(CopiedText copied, const Utf16Buffer& units, TextBuffer& into) {
  if (copied.form == CopiedForm::Utf16) {
    into.setSize(utf16ToUtf8(units.view(), into.prepare(utf8Capacity(units.view().size()))));
  } else if (copied.form == CopiedForm::Latin1) {
    // The buffer must be the very one copyText prepared, since the source bytes lie inside it;
    // calling prepare here could replace it and lose them. An 0xE9 byte becomes 0xC3 0xA9, so 1500
    // of them grow to 3000 bytes and end exactly where the Latin-1 copy ended.
    into.setSize(latin1ToUtf8InPlace(into.data(), copied.length));
    // What is left of the Latin-1 copy behind the UTF-8 form is spent: a buffer that is not
    // kept after the call gives its pages back for the rest of the call.
    if (into.capacity() > kKeptCapacity) {
      // For ten million ASCII units in a fresh buffer of 20,000,001 bytes, the UTF-8 form fills
      // the first ten million and the whole pages after it are released. The range starts at the
      // end of the view, so setSize has to come first.
      givePagesBack(into.data() + into.view().size(), into.data() + into.capacity());
    }
  }
}

BindingResult<void> readText(napi_env env, napi_value value, TextBuffer& into) {
  // The shared buffer is filled and read within this call. copyText makes its call into JavaScript
  // for the Latin-1 test before it writes the units, so code run by that call cannot overwrite
  // them.
  Utf16Buffer& units = threadUtf16Buffer();
  BindingResult<CopiedText> copied = copyText(env, value, units, into);
  if (!copied) return std::move(copied).error();
  completeText(copied.value(), units, into);
  return {};
}

BindingResult<bool> toBool(napi_env env, napi_value value) {
  bool result = false;
  // There is no truthiness here: 0, "true" or undefined is an error, not a converted boolean.
  if (napi_status status = napi_get_value_bool(env, value, &result); status != napi_ok) {
    return BindingError{errorCodeOf(status), "Expected a boolean, got " + typeFound(env, value)};
  }
  return result;
}

BindingResult<std::uint32_t> toUint32(napi_env env, napi_value value) {
  std::uint32_t result = 0;
  if (napi_status status = napi_get_value_uint32(env, value, &result); status != napi_ok) {
    return BindingError{
        errorCodeOf(status),
        "Expected a number (an unsigned 32-bit integer), got " + typeFound(env, value)};
  }
  return result;
}

BindingResult<napi_value> namedProperty(napi_env env, napi_value object, const char* name) {
  napi_value result;
  // Reading a property may run a getter. If it throws, the status becomes the PendingException
  // code, which throwBindingError recognises and lets the getter's own exception through. A
  // property that does not exist is no failure: the result is undefined.
  if (napi_status status = napi_get_named_property(env, object, name, &result); status != napi_ok) {
    return BindingError{errorCodeOf(status),
                        std::string("Failed to get property with field `") + name + "`"};
  }
  return result;
}

BindingResult<napi_value> createString(napi_env env, std::string_view text) {
  napi_value result;
  // The size is passed explicitly, so the view need not end in a NUL.
  if (napi_status status = napi_create_string_utf8(env, text.data(), text.size(), &result);
      status != napi_ok) {
    return BindingError{errorCodeOf(status), "Failed to create the result string"};
  }
  return result;
}

BindingResult<ValueKind> NapiValueSource::kind(ValueRef value) {
  BindingResult<napi_valuetype> type = typeOf(env_, napiValueOf(value));
  if (!type) return std::move(type).error();
  switch (type.value()) {
    case napi_undefined:
      return ValueKind::Undefined;
    case napi_null:
      return ValueKind::Null;
    case napi_boolean:
      return ValueKind::Boolean;
    case napi_number:
      return ValueKind::Number;
    case napi_string:
      return ValueKind::String;
    case napi_symbol:
      return ValueKind::Symbol;
    case napi_object:
      return ValueKind::Object;
    case napi_function:
      return ValueKind::Function;
    case napi_external:
      return ValueKind::External;
    case napi_bigint:
      return ValueKind::BigInt;
  }
  // Where typeName answers "unknown", a type without a ValueKind is a failure, as there is no kind
  // to return for it.
  return BindingError{ErrorCode::GenericFailure, "A JavaScript value of an unknown type"};
}

BindingResult<bool> NapiValueSource::boolean(ValueRef value) {
  bool result = false;
  if (napi_status status = napi_get_value_bool(env_, napiValueOf(value), &result);
      status != napi_ok) {
    return BindingError{errorCodeOf(status), "Failed to read a JavaScript boolean"};
  }
  return result;
}

BindingResult<double> NapiValueSource::number(ValueRef value) {
  double result = 0;
  if (napi_status status = napi_get_value_double(env_, napiValueOf(value), &result);
      status != napi_ok) {
    return BindingError{errorCodeOf(status), "Failed to read a JavaScript number"};
  }
  return result;
}

// Reads the text in two calls, one for the UTF-8 length and one for the bytes, so the string has
// its exact size with no spare capacity to reserve. The length is in bytes: "é" gives 2.
BindingResult<std::string> NapiValueSource::text(ValueRef value) {
  std::size_t length = 0;
  if (napi_status status =
          napi_get_value_string_utf8(env_, napiValueOf(value), nullptr, 0, &length);
      status != napi_ok) {
    return BindingError{errorCodeOf(status), "Failed to read a JavaScript string"};
  }
  // Node-API writes a terminating NUL, so the buffer holds one byte more than the text.
  std::string result(length, '\0');
  if (napi_status status =
          napi_get_value_string_utf8(env_, napiValueOf(value), result.data(), length + 1, &length);
      status != napi_ok) {
    return BindingError{errorCodeOf(status), "Failed to read a JavaScript string"};
  }
  return result;
}

// Meant for primitives, since coercing an object can run its own toString. Failures are swallowed
// and give an empty string, which the caller cannot tell from a value whose text is empty.
std::string NapiValueSource::primitiveText(ValueRef value) {
  napi_value text;
  if (napi_coerce_to_string(env_, napiValueOf(value), &text) != napi_ok) return {};
  BindingResult<std::string> content = this->text(refOf(text));
  return content ? std::move(content).value() : std::string();
}

BindingResult<bool> NapiValueSource::isArray(ValueRef value) {
  bool result = false;
  if (napi_status status = napi_is_array(env_, napiValueOf(value), &result); status != napi_ok) {
    return BindingError{errorCodeOf(status), "Failed to check for an array"};
  }
  return result;
}

BindingResult<std::uint32_t> NapiValueSource::arrayLength(ValueRef array) {
  std::uint32_t length = 0;
  if (napi_status status = napi_get_array_length(env_, napiValueOf(array), &length);
      status != napi_ok) {
    return BindingError{errorCodeOf(status), "Failed to read the length of an array"};
  }
  return length;
}

BindingResult<ValueRef> NapiValueSource::element(ValueRef array, std::uint32_t index) {
  napi_value result;
  // A hole or an index past the end normally reads as undefined and not as a failure, so bounds
  // are the caller's concern, through arrayLength.
  if (napi_status status = napi_get_element(env_, napiValueOf(array), index, &result);
      status != napi_ok) {
    return BindingError{errorCodeOf(status), "Failed to read an array element"};
  }
  return refOf(result);
}

BindingResult<ValueRef> NapiValueSource::property(ValueRef object, const char* name) {
  BindingResult<napi_value> result = namedProperty(env_, napiValueOf(object), name);
  if (!result) return std::move(result).error();
  return refOf(result.value());
}

BindingResult<bool> NapiValueSource::isAbortSignal(ValueRef object) {
  // The qualification is needed: inside the class the plain name finds this one-argument member
  // and hides the free function.
  return binding::isAbortSignal(env_, napiValueOf(object));
}

namespace {

// One buffer per thread, so no lock is needed. copyText and prepareOutput ask it for at most
// 1,048,577 units, about 2 MiB, because larger texts take other paths; that bounds what a thread
// holds on to between calls.
thread_local Utf16Buffer utf16Scratch;

}  // namespace

Utf16Buffer& threadUtf16Buffer() {
  return utf16Scratch;
}

// `prepared` must come from prepareOutput on this same `output` and `units`. By then `output` may
// hold Latin-1 or spent bytes instead of UTF-8, so the form decides which buffer is read and how.
BindingResult<napi_value> createOutputString(napi_env env, std::string& output,
                                             PreparedOutput& prepared, const Utf16Buffer& units) {
  if (prepared.adopted) {
    std::optional<BindingResult<napi_value>> adopted =
        prepared.form == OutputForm::Latin1 ? adoptLatin1(env, output, prepared.length)
                                            : adoptUtf16(env, prepared.adoptedUnits);
    // An empty optional means that no adoption took place, and the string is made by copying
    // below. A held error is returned as it is, without a second attempt.
    if (adopted) return std::move(*adopted);
  }
  napi_value result;
  napi_status status;
  if (prepared.form == OutputForm::Latin1) {
    // The length comes from `prepared`, because rewriting in place does not shrink `output`: "é"
    // leaves it at 2 bytes, of which 1 is the Latin-1 text.
    status = napi_create_string_latin1(env, output.data(), prepared.length, &result);
  } else if (prepared.form == OutputForm::Utf16) {
    // When adoption was planned, prepareOutput wrote the units to `adoptedUnits` and left the
    // shared buffer alone, so the fallback copy must read from there.
    const Utf16Buffer& from = prepared.adopted ? prepared.adoptedUnits : units;
    status = napi_create_string_utf16(env, from.data(), prepared.length, &result);
  } else {
    status = napi_create_string_utf8(env, output.data(), output.size(), &result);
  }
  if (status != napi_ok)
    return BindingError{errorCodeOf(status), "Failed to create the result string"};
  return result;
}

ResultAdoption resultAdoption(const std::string& output) {
  // Capacity counts here, not size: a short result in a huge buffer is not kept after the call
  // either. Setting outputSpent allows prepareOutput to destroy the bytes of `output` while it
  // transcodes them.
  return {.adopts = adoptsStrings(), .outputSpent = output.capacity() > kKeptCapacity};
}

// Does both steps at once on the JavaScript thread. Afterwards `output` is good as storage for a
// later call but no longer as the text.
BindingResult<napi_value> createOutputString(napi_env env, std::string& output) {
  Utf16Buffer& units = threadUtf16Buffer();
  PreparedOutput prepared = prepareOutput(output, units, resultAdoption(output));
  return createOutputString(env, output, prepared, units);
}

void throwBindingError(napi_env env, ErrorCode code, std::string_view reason) noexcept {
  // The exception that caused the failure is still pending in the engine and propagates once the
  // native function returns, so creating another error would only get in its way.
  if (code == ErrorCode::PendingException) return;

  bool pending = false;
  if (napi_is_exception_pending(env, &pending) == napi_ok && pending) {
    napi_value exception;
    // The order matters: napi_throw is refused while an exception is pending, so it has to be
    // taken out before it can be thrown again.
    if (napi_get_and_clear_last_exception(env, &exception) == napi_ok) napi_throw(env, exception);
    return;
  }

  if (napi_value error = createBindingError(env, code, reason)) napi_throw(env, error);
}

napi_value createBindingError(napi_env env, ErrorCode code, std::string_view reason) noexcept {
  std::string_view name = errorCodeName(code);
  napi_value codeName;
  napi_value message;
  napi_value error;
  if (napi_create_string_utf8(env, name.data(), name.size(), &codeName) != napi_ok) return nullptr;
  if (napi_create_string_utf8(env, reason.data(), reason.size(), &message) != napi_ok) {
    return nullptr;
  }
  // Node-API stores the first string as the error's `code` property. Nothing is thrown here, so
  // the value can also serve where an error is handed over, such as a promise rejection.
  if (napi_create_error(env, codeName, message, &error) != napi_ok) return nullptr;
  return error;
}

namespace {

constexpr std::string_view kAbortMessage = "The operation was aborted";

// Looks the name up afresh at each call. A global that does not exist comes back as undefined with
// success; the failure then shows up where the caller uses it as a constructor.
BindingResult<napi_value> globalNamed(napi_env env, const char* name) {
  napi_value global;
  if (napi_status status = napi_get_global(env, &global); status != napi_ok) {
    return BindingError{errorCodeOf(status), "Failed to read the global object"};
  }
  return namedProperty(env, global, name);
}

BindingResult<void> callListenerMethod(napi_env env, napi_value signal, const char* method,
                                       napi_value listener) {
  BindingResult<napi_value> function = namedProperty(env, signal, method);
  if (!function) return std::move(function).error();
  BindingResult<napi_value> type = createString(env, "abort");
  if (!type) return std::move(type).error();
  std::array<napi_value, 2> arguments = {type.value(), listener};
  napi_value ignored;
  // The signal is passed as the receiver, because the event methods work on their `this` and would
  // not find the signal if called detached.
  if (napi_status status = napi_call_function(env, signal, function.value(), arguments.size(),
                                              arguments.data(), &ignored);
      status != napi_ok) {
    return BindingError{errorCodeOf(status), std::string("Failed to call AbortSignal.") + method};
  }
  return {};
}

}  // namespace

BindingResult<bool> isAbortSignal(napi_env env, napi_value object) {
  // The test is instanceof against the current global, so a plain object that merely has `aborted`
  // and addEventListener does not count as a signal.
  BindingResult<napi_value> constructor = globalNamed(env, "AbortSignal");
  if (!constructor) return std::move(constructor).error();
  bool isSignal = false;
  if (napi_status status = napi_instanceof(env, object, constructor.value(), &isSignal);
      status != napi_ok) {
    return BindingError{errorCodeOf(status), "Failed to test for an AbortSignal"};
  }
  return isSignal;
}

BindingResult<bool> isAborted(napi_env env, napi_value signal) {
  BindingResult<napi_value> aborted = namedProperty(env, signal, "aborted");
  if (!aborted) return std::move(aborted).error();
  return toBool(env, aborted.value());
}

// Builds a DOMException named "AbortError" for the caller to throw or reject with. If a later step
// fails, the BindingError is returned and the half-built exception is dropped.
BindingResult<napi_value> createAbortError(napi_env env, napi_value signal) {
  BindingResult<napi_value> constructor = globalNamed(env, "DOMException");
  if (!constructor) return std::move(constructor).error();
  BindingResult<napi_value> message = createString(env, kAbortMessage);
  if (!message) return std::move(message).error();
  BindingResult<napi_value> name = createString(env, "AbortError");
  if (!name) return std::move(name).error();
  std::array<napi_value, 2> arguments = {message.value(), name.value()};
  napi_value error;
  if (napi_status status =
          napi_new_instance(env, constructor.value(), arguments.size(), arguments.data(), &error);
      status != napi_ok) {
    return BindingError{errorCodeOf(status), "Failed to create the AbortError"};
  }
  BindingResult<napi_value> reason = namedProperty(env, signal, "reason");
  if (!reason) return std::move(reason).error();
  // The constructor's second argument is taken by the name, so the cause is set as a property
  // afterwards. After controller.abort(e) the cause is e; after abort() it is the signal's default
  // reason.
  if (napi_status status = napi_set_named_property(env, error, "cause", reason.value());
      status != napi_ok) {
    return BindingError{errorCodeOf(status), "Failed to set the cause of the AbortError"};
  }
  return error;
}

BindingResult<void> addAbortListener(napi_env env, napi_value signal, napi_value listener) {
  return callListenerMethod(env, signal, "addEventListener", listener);
}

// Removal matches on the function's identity, so `listener` must be the same function that
// addAbortListener was given; with another one the call succeeds and removes nothing.
BindingResult<void> removeAbortListener(napi_env env, napi_value signal, napi_value listener) {
  return callListenerMethod(env, signal, "removeEventListener", listener);
}

}  // namespace parvane::binding
