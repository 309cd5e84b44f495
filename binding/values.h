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

namespace parvane::binding {

// Text in storage that is not cleared before it is written, since Node-API and the transcoders
// write it whole, and that a later text may reuse.
template <class Unit>
class TextStorage {
 public:
  TextStorage() = default;
  TextStorage(TextStorage&& other) noexcept
      : units_(std::move(other.units_)),
        capacity_(std::exchange(other.capacity_, 0)),
        size_(std::exchange(other.size_, 0)) {}
  TextStorage& operator=(TextStorage&& other) noexcept {
    units_ = std::move(other.units_);
    capacity_ = std::exchange(other.capacity_, 0);
    size_ = std::exchange(other.size_, 0);
    return *this;
  }

  std::basic_string_view<Unit> view() const { return {units_.get(), size_}; }
  const Unit* data() const { return units_.get(); }
  // In bytes, as the kept buffers are counted.
  std::size_t capacity() const { return capacity_ * sizeof(Unit); }

  // Room for `capacity` units, holding nothing yet.
  Unit* prepare(std::size_t capacity) {
    size_ = 0;
    if (capacity > capacity_) {
      units_.reset();
      units_ = std::make_unique_for_overwrite<Unit[]>(capacity);
      capacity_ = capacity;
    }
    return units_.get();
  }
  void setSize(std::size_t size) { size_ = size; }

 private:
  std::unique_ptr<Unit[]> units_;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
};

// The UTF-8 bytes of a JavaScript string.
using TextBuffer = TextStorage<char>;
// A JavaScript string's UTF-16 units, or those of a result.
using Utf16Buffer = TextStorage<char16_t>;

// The JavaScript type of a value, as napi_typeof reports it.
BindingResult<napi_valuetype> typeOf(napi_env env, napi_value value);
// The type as JavaScript's typeof names it, except that null is "null".
std::string_view typeName(napi_valuetype type);

// The conversions below fail with the Node-API status of the failed conversion (for a value of
// the wrong type: StringExpected, BooleanExpected) and a message that names the expected type
// and the type found.

// The UTF-8 text of a JavaScript string, read into `into` in one pass, for the long texts of a
// call.
BindingResult<void> readText(napi_env env, napi_value value, TextBuffer& into);
// readText in two steps, for a call that runs on a pool thread: the string's UTF-16 units are
// copied into `units` (true), a plain copy that leaves the JavaScript thread sooner, and
// transcodeText, on any thread, turns them into UTF-8 later. A string longer than
// kTranscodedUnits is read as UTF-8 into `into` at once (false).
BindingResult<bool> readTextUnits(napi_env env, napi_value value, Utf16Buffer& units,
                                  TextBuffer& into);
void transcodeText(std::u16string_view units, TextBuffer& into);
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

// Texts up to this many UTF-16 units cross between JavaScript and the add-on through a UTF-16
// copy that the code here transcodes, which is faster than V8's own UTF-8 reading and writing.
// Larger ones are left to V8, which needs no copy beside the string: for them the copy would cost
// more memory than the transcoding saves time.
inline constexpr std::size_t kTranscodedUnits = std::size_t{1} << 20;

// The calling thread's buffer for such a copy, kept from one call to the next: what it holds is
// good until the next use of it.
Utf16Buffer& threadUtf16Buffer();

// Writes the UTF-16 form of `text`, which must be valid UTF-8, to `out`, which holds at least
// text.size() units (no character takes more UTF-16 units than UTF-8 bytes); returns the number
// of units written. A sequence cut short by the end of the text becomes U+FFFD.
std::size_t utf8ToUtf16(std::string_view text, char16_t* out);

// Writes the UTF-8 form of `units`, a JavaScript string's UTF-16 code units, to `out`, which holds
// at least 3 * units.size() bytes; returns the number of bytes written. A lone surrogate becomes
// U+FFFD, as V8's own UTF-8 writing makes it.
std::size_t utf16ToUtf8(std::u16string_view units, char* out);

// The JavaScript string of an inline call's output, which the inliner leaves valid UTF-8. The
// output is used up: a result that fits Latin-1 is rewritten as Latin-1 over it.
BindingResult<napi_value> createOutputString(napi_env env, std::string& output);

// createOutputString in two steps, for a call that runs on a pool thread: prepareOutput, on any
// thread, chooses the form the string is made from, rewrites the output as Latin-1 when it fits
// or transcodes it into `units` when UTF-16 is needed, so that only the making of the string is
// left to the JavaScript thread.
enum class OutputForm { Latin1, Utf16, Utf8 };
struct PreparedOutput {
  OutputForm form = OutputForm::Utf8;
  // The Latin-1 bytes at the start of the output, or the UTF-16 units of the buffer.
  std::size_t length = 0;
};
PreparedOutput prepareOutput(std::string& output, Utf16Buffer& units);
BindingResult<napi_value> createOutputString(napi_env env, const std::string& output,
                                             PreparedOutput prepared, const Utf16Buffer& units);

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
