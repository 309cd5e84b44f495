#include "thread_scratch.h"

#include <cstddef>
#include <utility>

namespace parvane::binding {

namespace {

// Above this, a buffer is given back to the allocator after its call: a megabyte document's
// buffers are kept, a ten-megabyte one's are not.
constexpr std::size_t kKeptCapacity = std::size_t{8} << 20;

struct KeptBuffers {
  TextBuffer input;
  std::string output;
};

thread_local KeptBuffers kept;

}  // namespace

ThreadScratch::ThreadScratch()
    : input(std::exchange(kept.input, TextBuffer())),
      output(std::exchange(kept.output, std::string())) {}

ThreadScratch::~ThreadScratch() {
  if (input.capacity() <= kKeptCapacity) kept.input = std::move(input);
  if (output.capacity() <= kKeptCapacity) kept.output = std::move(output);
}

}  // namespace parvane::binding
