#pragma once

#include <string>

#include "text_buffer.h"

namespace parvane::binding {

// The buffers of a synchronous call: the html argument's UTF-8 text and the output. Each thread
// keeps them from one call to the next, so that a run of calls writes into memory already mapped
// instead of having fresh pages zeroed by the kernel on every call. The call holds them while it
// runs, so a call made from inside another (an options getter that calls inline) takes fresh ones.
class ThreadScratch {
 public:
  // Takes the buffers this thread kept.
  ThreadScratch();
  // Gives them back, except one larger than a few MiB: a huge document's memory is not held
  // once its call is done.
  ~ThreadScratch();

  ThreadScratch(const ThreadScratch&) = delete;
  ThreadScratch& operator=(const ThreadScratch&) = delete;

  TextBuffer input;
  std::string output;
};

}  // namespace parvane::binding
