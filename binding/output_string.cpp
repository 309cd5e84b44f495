#include "output_string.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "throw_error.h"
#include "utf16_text.h"

namespace parvane::binding {

namespace {

bool isAscii(std::string_view text) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  auto word = [&](std::size_t i) {
    std::uint64_t value;
    std::memcpy(&value, text.data() + i, sizeof(value));
    return value;
  };
  // Thirty-two bytes a step: the words are or-ed together and tested once.
  std::size_t i = 0;
  for (; i + 32 <= text.size(); i += 32) {
    if (((word(i) | word(i + 8) | word(i + 16) | word(i + 24)) & kHighBits) != 0) return false;
  }
  for (; i + sizeof(std::uint64_t) <= text.size(); i += sizeof(std::uint64_t)) {
    if ((word(i) & kHighBits) != 0) return false;
  }
  for (; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
  }
  return true;
}

}  // namespace

BindingResult<napi_value> createOutputString(napi_env env, std::string_view output) {
  napi_value result;
  napi_status status;
  // V8's UTF-8 decoder walks the text after its first non-ASCII byte twice, a byte at a time, to
  // size the string and then to fill it; decoding once into UTF-16 here, where the text is known
  // to be valid, and handing over the units is faster. ASCII is its own Latin-1 form.
  if (isAscii(output)) {
    status = napi_create_string_latin1(env, output.data(), output.size(), &result);
  } else if (output.size() <= kTranscodedUnits) {
    char16_t* units = threadUtf16Room(output.size());
    std::size_t length = utf8ToUtf16(output, units);
    status = napi_create_string_utf16(env, units, length, &result);
  } else {
    status = napi_create_string_utf8(env, output.data(), output.size(), &result);
  }
  if (status != napi_ok)
    return BindingError{errorCodeOf(status), "Failed to create the result string"};
  return result;
}

}  // namespace parvane::binding
