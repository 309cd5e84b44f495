#pragma once

// The texts that cross between JavaScript and the inliner, in the forms a JavaScript engine
// makes strings from: UTF-8, UTF-16 and Latin-1. Free of any engine's API, for the add-on and
// the WebAssembly build alike.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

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
  Unit* data() { return units_.get(); }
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

// Texts up to this many UTF-16 units cross between JavaScript and the add-on through a UTF-16
// copy that the code here transcodes, which is faster than V8's own UTF-8 reading and writing.
// Larger ones are left to V8, which needs no copy beside the string: for them the copy would cost
// more memory than the transcoding saves time. (A text that fits Latin-1 crosses as Latin-1 at
// any size: that copy is the second half of its UTF-8 buffer.)
inline constexpr std::size_t kTranscodedUnits = std::size_t{1} << 20;

// Writes the UTF-16 form of `text`, which must be valid UTF-8, to `out`, which holds at least
// text.size() units (no character takes more UTF-16 units than UTF-8 bytes); returns the number
// of units written. A sequence cut short by the end of the text becomes U+FFFD.
std::size_t utf8ToUtf16(std::string_view text, char16_t* out);

// Writes the UTF-8 form of `units`, a JavaScript string's UTF-16 code units, to `out`, which holds
// at least 3 * units.size() bytes; returns the number of bytes written. A lone surrogate becomes
// U+FFFD, as V8's own UTF-8 writing makes it.
std::size_t utf16ToUtf8(std::u16string_view units, char* out);

// Writes the UTF-8 form of the `length` Latin-1 bytes that start `length` bytes into `buffer`
// over the buffer from its start, which the UTF-8 form never overtakes; returns its length.
std::size_t latin1ToUtf8InPlace(char* buffer, std::size_t length);

// From this many bytes of output on, a result goes to an engine that can adopt a buffer as its
// string's own (an external string) in a buffer it adopts, without the engine's copy beside ours.
// Smaller results are copied, which costs less than an adopted string's upkeep.
inline constexpr std::size_t kAdoptedOutputBytes = std::size_t{1} << 20;

// What the engine can take for a result: whether it adopts buffers, and whether the output's
// buffer is given up after the call, so that its pages may go back while it is read.
struct ResultAdoption {
  bool adopts = false;
  bool outputSpent = false;
};

// Gives the whole pages of [from, to), part of a buffer that holds nothing more of use, back to
// the system where it can: they read as zeros when next touched.
void givePagesBack(const char* from, const char* to);

// The form a result string is made from: prepareOutput chooses it, rewrites the output as
// Latin-1 when it fits or transcodes it into `units` when UTF-16 is needed, or into
// `adoptedUnits`, a buffer of the result's own, when the engine adopts it.
enum class OutputForm { Latin1, Utf16, Utf8 };
struct PreparedOutput {
  OutputForm form = OutputForm::Utf8;
  // The Latin-1 bytes at the start of the output, or the UTF-16 units of the buffer.
  std::size_t length = 0;
  // Whether the engine adopts the Latin-1 output or `adoptedUnits`.
  bool adopted = false;
  Utf16Buffer adoptedUnits;
};
PreparedOutput prepareOutput(std::string& output, Utf16Buffer& units, ResultAdoption adoption = {});

}  // namespace parvane::binding
