#pragma once

#include <string>

#include "text_buffer.h"

namespace parvane::binding {

// The buffers of a call: the html argument's UTF-8 text and the output.
struct CallBuffers {
  TextBuffer input;
  std::string output;
};

// Each JavaScript thread keeps the buffers of its last call for the next one, so that a run of
// calls writes into memory already mapped instead of having fresh pages zeroed by the kernel on
// every call. A call holds them while it runs: a call started meanwhile (an asynchronous one in
// flight, or one made from an options getter) takes fresh ones.
CallBuffers takeKeptBuffers();
// Keeps the buffers for this thread's next call, except one larger than a few MiB: a huge
// document's memory is not held once its call is done.
void keepBuffers(CallBuffers buffers);
// Frees an input buffer that keepBuffers would not keep, once its call has read it: a huge
// document's bytes are then gone before its result string is made, which is the call's other
// peak of memory.
void releaseUnkeptInput(TextBuffer& input);

// The kept buffers for the span of a synchronous call, given back when it ends.
class ThreadScratch {
 public:
  ThreadScratch() : buffers_(takeKeptBuffers()) {}
  ~ThreadScratch() { keepBuffers(std::move(buffers_)); }

  ThreadScratch(const ThreadScratch&) = delete;
  ThreadScratch& operator=(const ThreadScratch&) = delete;

  TextBuffer& input() { return buffers_.input; }
  std::string& output() { return buffers_.output; }

 private:
  CallBuffers buffers_;
};

}  // namespace parvane::binding
