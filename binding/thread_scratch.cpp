#include "thread_scratch.h"

#include <cstddef>
#include <utility>

namespace parvane::binding {

namespace {

// Above this, a buffer is given back to the allocator after its call: a megabyte document's
// buffers are kept, a ten-megabyte one's are not.
constexpr std::size_t kKeptCapacity = std::size_t{8} << 20;

thread_local CallBuffers kept;

}  // namespace

CallBuffers takeKeptBuffers() {
  return CallBuffers{std::exchange(kept.input, TextBuffer()),
                     std::exchange(kept.output, std::string())};
}

void releaseUnkeptInput(TextBuffer& input) {
  if (input.capacity() > kKeptCapacity) input = TextBuffer();
}

void keepBuffers(CallBuffers buffers) {
  if (buffers.input.capacity() <= kKeptCapacity) kept.input = std::move(buffers.input);
  if (buffers.output.capacity() <= kKeptCapacity) kept.output = std::move(buffers.output);
}

}  // namespace parvane::binding
