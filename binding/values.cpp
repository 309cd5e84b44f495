#include "values.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace parvane::binding {

namespace {

// A unit takes at most three bytes, a surrogate pair four for its two units; Node-API writes a
// terminating NUL after the UTF-8 it reads.
std::size_t utf8Capacity(std::size_t units) {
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
  if (napi_get_value_string_utf8(env, text, content.data(), length + 1, &length) != napi_ok) {
    return description;
  }
  return description + " " + content;
}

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
  return "unknown";
}

BindingResult<bool> readTextUnits(napi_env env, napi_value value, Utf16Buffer& units,
                                  TextBuffer& into) {
  // The length in UTF-16 units is known without a pass over the text, unlike the UTF-8 length.
  std::size_t length = 0;
  if (napi_status status = napi_get_value_string_utf16(env, value, nullptr, 0, &length);
      status != napi_ok) {
    return BindingError{errorCodeOf(status), "Expected a string, got " + describeValue(env, value)};
  }
  if (length <= kTranscodedUnits) {
    // Node-API writes a terminating NUL, so the copy holds one unit more than the text.
    if (napi_status status =
            napi_get_value_string_utf16(env, value, units.prepare(length + 1), length + 1, &length);
        status != napi_ok) {
      return BindingError{errorCodeOf(status), "Failed to read a JavaScript string"};
    }
    units.setSize(length);
    return true;
  }
  std::size_t capacity = utf8Capacity(length);
  if (napi_status status =
          napi_get_value_string_utf8(env, value, into.prepare(capacity), capacity, &length);
      status != napi_ok) {
    return BindingError{errorCodeOf(status), "Failed to read a JavaScript string"};
  }
  into.setSize(length);
  return false;
}

void transcodeText(std::u16string_view units, TextBuffer& into) {
  into.setSize(utf16ToUtf8(units, into.prepare(utf8Capacity(units.size()))));
}

BindingResult<void> readText(napi_env env, napi_value value, TextBuffer& into) {
  Utf16Buffer& units = threadUtf16Buffer();
  BindingResult<bool> copied = readTextUnits(env, value, units, into);
  if (!copied) return std::move(copied).error();
  if (copied.value()) transcodeText(units.view(), into);
  return {};
}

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

BindingResult<napi_value> namedProperty(napi_env env, napi_value object, const char* name) {
  napi_value result;
  if (napi_status status = napi_get_named_property(env, object, name, &result); status != napi_ok) {
    return BindingError{errorCodeOf(status),
                        std::string("Failed to get property with field `") + name + "`"};
  }
  return result;
}

BindingResult<napi_value> createString(napi_env env, std::string_view text) {
  napi_value result;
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
  return binding::isAbortSignal(env_, napiValueOf(object));
}

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
constexpr char16_t kReplacement = 0xFFFD;

unsigned continuation(unsigned char byte) {
  return byte & 0x3Fu;
}

thread_local Utf16Buffer utf16Scratch;

}  // namespace

Utf16Buffer& threadUtf16Buffer() {
  return utf16Scratch;
}

std::size_t utf8ToUtf16(std::string_view text, char16_t* out) {
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* end = in + text.size();
  char16_t* written = out;
  while (in < end) {
    // Markup is mostly ASCII between its few other characters: sixteen bytes at a time there
    // where SSE2 is available, else eight.
#if defined(__SSE2__)
    while (end - in >= 16) {
      __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
      if (_mm_movemask_epi8(chunk) != 0) break;
      __m128i zero = _mm_setzero_si128();
      _mm_storeu_si128(reinterpret_cast<__m128i*>(written), _mm_unpacklo_epi8(chunk, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(written + 8), _mm_unpackhi_epi8(chunk, zero));
      in += 16;
      written += 16;
    }
    if (in == end) break;
#endif
    if (end - in >= 8) {
      std::uint64_t word;
      std::memcpy(&word, in, sizeof(word));
      if ((word & kHighBits) == 0) {
        for (int i = 0; i < 8; ++i) written[i] = in[i];
        in += 8;
        written += 8;
        continue;
      }
    }
    unsigned lead = *in;
    if (lead < 0x80) {
      *written++ = static_cast<char16_t>(lead);
      in += 1;
      continue;
    }
    std::size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (static_cast<std::size_t>(end - in) < length) {
      *written++ = kReplacement;
      break;
    }
    if (length == 2) {
      *written++ = static_cast<char16_t>(((lead & 0x1Fu) << 6) | continuation(in[1]));
    } else if (length == 3) {
      *written++ = static_cast<char16_t>(((lead & 0x0Fu) << 12) | (continuation(in[1]) << 6) |
                                         continuation(in[2]));
    } else {
      std::uint32_t point = ((lead & 0x07u) << 18) | (continuation(in[1]) << 12) |
                            (continuation(in[2]) << 6) | continuation(in[3]);
      point -= 0x10000;
      *written++ = static_cast<char16_t>(0xD800 + (point >> 10));
      *written++ = static_cast<char16_t>(0xDC00 + (point & 0x3FFu));
    }
    in += length;
  }
  return static_cast<std::size_t>(written - out);
}

std::size_t utf16ToUtf8(std::u16string_view units, char* out) {
  const char16_t* in = units.data();
  const char16_t* end = in + units.size();
  char* written = out;
  while (in < end) {
#if defined(__SSE2__)
    // Eight ASCII units at a time: their high bits are all clear, and they narrow to bytes.
    const __m128i nonAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
    while (end - in >= 8) {
      __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
      __m128i high = _mm_and_si128(chunk, nonAscii);
      if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) != 0xFFFF) break;
      _mm_storel_epi64(reinterpret_cast<__m128i*>(written), _mm_packus_epi16(chunk, chunk));
      in += 8;
      written += 8;
    }
    if (in == end) break;
#endif
    std::uint32_t unit = *in++;
    if (unit < 0x80) {
      *written++ = static_cast<char>(unit);
      continue;
    }
    if (unit < 0x800) {
      *written++ = static_cast<char>(0xC0 | (unit >> 6));
      *written++ = static_cast<char>(0x80 | (unit & 0x3F));
      continue;
    }
    std::uint32_t point = unit;
    if (unit >= 0xD800 && unit <= 0xDFFF) {
      bool pairs = unit <= 0xDBFF && in < end && *in >= 0xDC00 && *in <= 0xDFFF;
      if (pairs) {
        point = 0x10000 + ((unit - 0xD800) << 10) + (*in++ - 0xDC00);
      } else {
        point = kReplacement;
      }
    }
    if (point < 0x10000) {
      *written++ = static_cast<char>(0xE0 | (point >> 12));
      *written++ = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
      *written++ = static_cast<char>(0x80 | (point & 0x3F));
    } else {
      *written++ = static_cast<char>(0xF0 | (point >> 18));
      *written++ = static_cast<char>(0x80 | ((point >> 12) & 0x3F));
      *written++ = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
      *written++ = static_cast<char>(0x80 | (point & 0x3F));
    }
  }
  return static_cast<std::size_t>(written - out);
}

namespace {

constexpr std::uint64_t kLowBits = 0x7F7F7F7F7F7F7F7Full;
// Added to a byte's low seven bits, carries into its high bit exactly from 0x44 up: with the
// high bit set, the byte is 0xC4 or more, the lead of a character above U+00FF.
constexpr std::uint64_t kAboveLatin1Lead = 0x3C3C3C3C3C3C3C3Cull;

std::uint64_t wordAt(std::string_view text, std::size_t i) {
  std::uint64_t value;
  std::memcpy(&value, text.data() + i, sizeof(value));
  return value;
}

bool isAscii(std::string_view text) {
  // Thirty-two bytes a step: the words are or-ed together and tested once.
  std::size_t i = 0;
  for (; i + 32 <= text.size(); i += 32) {
    std::uint64_t words =
        wordAt(text, i) | wordAt(text, i + 8) | wordAt(text, i + 16) | wordAt(text, i + 24);
    if ((words & kHighBits) != 0) return false;
  }
  for (; i + sizeof(std::uint64_t) <= text.size(); i += sizeof(std::uint64_t)) {
    if ((wordAt(text, i) & kHighBits) != 0) return false;
  }
  for (; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
  }
  return true;
}

// Whether every character of `text`, valid UTF-8, is at most U+00FF: its only leads are then
// 0xC2 and 0xC3.
bool fitsLatin1(std::string_view text) {
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time: their unsigned maximum with 0xC3 is 0xC3 exactly when none is more.
  const __m128i highestLead = _mm_set1_epi8(static_cast<char>(0xC3));
  for (; i + 16 <= text.size(); i += 16) {
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    __m128i fits = _mm_cmpeq_epi8(_mm_max_epu8(chunk, highestLead), highestLead);
    if (_mm_movemask_epi8(fits) != 0xFFFF) return false;
  }
#endif
  for (; i + sizeof(std::uint64_t) <= text.size(); i += sizeof(std::uint64_t)) {
    std::uint64_t word = wordAt(text, i);
    if ((((word & kLowBits) + kAboveLatin1Lead) & word & kHighBits) != 0) return false;
  }
  for (; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) >= 0xC4) return false;
  }
  // A lead cut short by the end of the text is left to the UTF-16 form, which replaces it.
  return text.empty() || static_cast<unsigned char>(text.back()) < 0xC0;
}

// Rewrites `text`, which fitsLatin1, as Latin-1 over itself, from its start: no character takes
// more bytes there than in UTF-8. Returns the number of Latin-1 bytes.
std::size_t toLatin1InPlace(std::string& text) {
  const char* in = text.data();
  const char* end = in + text.size();
  char* written = text.data();
  while (in < end) {
#if defined(__SSE2__)
    // Sixteen ASCII bytes at a time; each chunk is loaded before it is stored at or before where
    // it was.
    while (end - in >= 16) {
      __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
      if (_mm_movemask_epi8(chunk) != 0) break;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(written), chunk);
      in += 16;
      written += 16;
    }
    if (in == end) break;
#endif
    if (end - in >= 8) {
      std::uint64_t word;
      std::memcpy(&word, in, sizeof(word));
      if ((word & kHighBits) == 0) {
        std::memmove(written, in, sizeof(word));
        in += 8;
        written += 8;
        continue;
      }
    }
    auto lead = static_cast<unsigned char>(*in);
    if (lead < 0x80) {
      *written++ = *in++;
      continue;
    }
    *written++ =
        static_cast<char>(((lead & 0x03u) << 6) | (static_cast<unsigned char>(in[1]) & 0x3Fu));
    in += 2;
  }
  return static_cast<std::size_t>(written - text.data());
}

}  // namespace

PreparedOutput prepareOutput(std::string& output, Utf16Buffer& units) {
  // V8's UTF-8 decoder walks the text after its first non-ASCII byte twice, a byte at a time, to
  // size the string and then to fill it; decoding once here, where the text is known to be
  // valid, and handing over the characters is faster. Latin-1, one byte a character, is written
  // over the output itself at any size and copied as it is, where V8 would scan UTF-16 units
  // for whether they fit it before copying them; ASCII is its own Latin-1 form.
  if (isAscii(output)) return {OutputForm::Latin1, output.size()};
  if (fitsLatin1(output)) return {OutputForm::Latin1, toLatin1InPlace(output)};
  if (output.size() > kTranscodedUnits) return {OutputForm::Utf8, output.size()};
  std::size_t length = utf8ToUtf16(output, units.prepare(output.size()));
  return {OutputForm::Utf16, length};
}

BindingResult<napi_value> createOutputString(napi_env env, const std::string& output,
                                             PreparedOutput prepared, const Utf16Buffer& units) {
  napi_value result;
  napi_status status;
  if (prepared.form == OutputForm::Latin1) {
    status = napi_create_string_latin1(env, output.data(), prepared.length, &result);
  } else if (prepared.form == OutputForm::Utf16) {
    status = napi_create_string_utf16(env, units.data(), prepared.length, &result);
  } else {
    status = napi_create_string_utf8(env, output.data(), output.size(), &result);
  }
  if (status != napi_ok)
    return BindingError{errorCodeOf(status), "Failed to create the result string"};
  return result;
}

BindingResult<napi_value> createOutputString(napi_env env, std::string& output) {
  Utf16Buffer& units = threadUtf16Buffer();
  return createOutputString(env, output, prepareOutput(output, units), units);
}

void throwBindingError(napi_env env, ErrorCode code, std::string_view reason) noexcept {
  if (code == ErrorCode::PendingException) return;

  bool pending = false;
  if (napi_is_exception_pending(env, &pending) == napi_ok && pending) {
    napi_value exception;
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
  if (napi_create_error(env, codeName, message, &error) != napi_ok) return nullptr;
  return error;
}

namespace {

constexpr std::string_view kAbortMessage = "The operation was aborted";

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
  if (napi_status status = napi_call_function(env, signal, function.value(), arguments.size(),
                                              arguments.data(), &ignored);
      status != napi_ok) {
    return BindingError{errorCodeOf(status), std::string("Failed to call AbortSignal.") + method};
  }
  return {};
}

}  // namespace

BindingResult<bool> isAbortSignal(napi_env env, napi_value object) {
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
  if (napi_status status = napi_set_named_property(env, error, "cause", reason.value());
      status != napi_ok) {
    return BindingError{errorCodeOf(status), "Failed to set the cause of the AbortError"};
  }
  return error;
}

BindingResult<void> addAbortListener(napi_env env, napi_value signal, napi_value listener) {
  return callListenerMethod(env, signal, "addEventListener", listener);
}

BindingResult<void> removeAbortListener(napi_env env, napi_value signal, napi_value listener) {
  return callListenerMethod(env, signal, "removeEventListener", listener);
}

}  // namespace parvane::binding
