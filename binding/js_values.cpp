/*
 * Moves values between JavaScript and C++ through Node-API, turning a failed status into a
 * BindingError with a readable message. The free functions work on napi_value handles;
 * NapiValueSource offers similar reads on ValueRef, translating with napiValueOf and refOf at each
 * call and sharing typeOf and namedProperty with them. Strings are read in two calls, the first
 * for the length and the second for the content. The helpers that only produce descriptive text
 * fall back to a shorter or empty one instead of failing. Reading a property or an element can run
 * JavaScript code, so such a failure may leave an exception pending.
 */
#include "js_values.h"

#include "abort_signal.h"
#include "throw_error.h"
#include "utf16_text.h"

namespace parvane::binding {

namespace {

// "number 42", "boolean true": the content of a primitive is shown where it is short and cannot
// run JavaScript code; objects are described by their type alone.
std::string describeValue(napi_env env, napi_value value) {
  BindingResult<napi_valuetype> type = typeOf(env, value);
  if (!type) return "a value of unknown type";
  std::string description(typeName(type.value()));
  // Strings stop here because they can be long, and symbols because coercing one to a string
  // throws a TypeError. For undefined and null the type name already says everything.
  if (type.value() != napi_number && type.value() != napi_boolean && type.value() != napi_bigint) {
    return description;
  }
  napi_value text;
  std::size_t length = 0;
  if (napi_coerce_to_string(env, value, &text) != napi_ok ||
      napi_get_value_string_utf8(env, text, nullptr, 0, &length) != napi_ok) {
    return description;
  }
  // For the number 42 the length is 2 and the capacity passed below is 3: the NUL lands on the
  // string's own terminator, which may be overwritten with a NUL.
  std::string content(length, '\0');
  if (napi_get_value_string_utf8(env, text, content.data(), length + 1, &length) != napi_ok) {
    return description;
  }
  return description + " " + content;
}

// Gives the type without the content, so the number 42 is reported as "number" here and as "number
// 42" by describeValue.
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

// The views point at string literals and so stay valid for the whole run. The switch has no
// default, which lets the compiler warn when an enumerator is not handled; the last return covers
// values outside the enumeration.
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
  return "unknown";
}

BindingResult<void> readText(napi_env env, napi_value value, TextBuffer& into) {
  // The length in UTF-16 units is known without a pass over the text, unlike the UTF-8 length,
  // and bounds it: a unit takes at most three bytes, a surrogate pair four for its two units.
  std::size_t units = 0;
  // This call also serves as the type check: Node-API refuses a value that is not a string,
  // without coercing it.
  if (napi_status status = napi_get_value_string_utf16(env, value, nullptr, 0, &units);
      status != napi_ok) {
    return BindingError{errorCodeOf(status), "Expected a string, got " + describeValue(env, value)};
  }
  // Node-API writes a terminating NUL, so the buffers hold one unit more than the text.
  std::size_t capacity = units * 3 + 1;
  // Texts up to this limit are copied out as UTF-16 and transcoded here; longer ones are left to
  // Node-API's own UTF-8 conversion. Three euro signs are 3 units, so the capacity is 10 for 9
  // bytes of text.
  if (units <= kTranscodedUnits) {
    char16_t* copy = threadUtf16Room(units + 1);
    if (napi_status status = napi_get_value_string_utf16(env, value, copy, units + 1, &units);
        status != napi_ok) {
      return BindingError{errorCodeOf(status), "Failed to read a JavaScript string"};
    }
    // As part of the argument, prepare runs before setSize, which then records the bytes really
    // written rather than the capacity.
    into.setSize(utf16ToUtf8(std::u16string_view(copy, units), into.prepare(capacity)));
    return {};
  }
  std::size_t length = 0;
  if (napi_status status =
          napi_get_value_string_utf8(env, value, into.prepare(capacity), capacity, &length);
      status != napi_ok) {
    return BindingError{errorCodeOf(status), "Failed to read a JavaScript string"};
  }
  into.setSize(length);
  return {};
}

// Nothing is coerced: 0, "true" and undefined all fail.
BindingResult<bool> toBool(napi_env env, napi_value value) {
  bool result = false;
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

// A property that does not exist is no failure: it reads as undefined. A getter may run here, and
// if it throws, its exception is pending when the error is returned.
BindingResult<napi_value> namedProperty(napi_env env, napi_value object, const char* name) {
  napi_value result;
  if (napi_status status = napi_get_named_property(env, object, name, &result); status != napi_ok) {
    return BindingError{errorCodeOf(status),
                        std::string("Failed to get property with field `") + name + "`"};
  }
  return result;
}

// The size is passed along, so the text needs no terminating NUL and may contain NUL characters.
BindingResult<napi_value> createString(napi_env env, std::string_view text) {
  napi_value result;
  if (napi_status status = napi_create_string_utf8(env, text.data(), text.size(), &result);
      status != napi_ok) {
    return BindingError{errorCodeOf(status), "Failed to create the result string"};
  }
  return result;
}

// Null has a kind of its own, but an array comes out as Object; isArray tells the two apart.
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

// NaN and the infinities are numbers too and are returned as they are.
BindingResult<double> NapiValueSource::number(ValueRef value) {
  double result = 0;
  if (napi_status status = napi_get_value_double(env_, napiValueOf(value), &result);
      status != napi_ok) {
    return BindingError{errorCodeOf(status), "Failed to read a JavaScript number"};
  }
  return result;
}

BindingResult<std::string> NapiValueSource::text(ValueRef value) {
  // This is the exact UTF-8 length, so the result fits the text without a spare part, at the price
  // of an extra pass that readText avoids.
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

// Any failure gives an empty string, which a caller cannot tell from a value whose text is empty.
// Passing an object would run its own conversion code, and a symbol would leave a TypeError
// pending.
std::string NapiValueSource::primitiveText(ValueRef value) {
  napi_value text;
  if (napi_coerce_to_string(env_, napiValueOf(value), &text) != napi_ok) return {};
  // The local handle hides the member function of the same name, hence the explicit this.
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

// An index past the end gives undefined rather than an error, which also covers an array that
// shrank after its length was read.
BindingResult<ValueRef> NapiValueSource::element(ValueRef array, std::uint32_t index) {
  napi_value result;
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
  // Without the namespace, the name would find this member function, which takes other arguments.
  return binding::isAbortSignal(env_, napiValueOf(object));
}

}  // namespace parvane::binding
