#pragma once

#include <node_api.h>

#include <cstddef>
#include <optional>
#include <stop_token>
#include <string>

#include "errors.h"
#include "parvane/parvane.h"
#include "values.h"

namespace parvane::binding {

// Above this, a buffer is given back to the allocator after its call: a megabyte document's
// buffers are kept, a ten-megabyte one's are not.
inline constexpr std::size_t kKeptCapacity = std::size_t{8} << 20;

// What a call inlines: a whole document, or a fragment with a CSS text of its own.
enum class InputKind { Document, Fragment };

// The converted arguments of one inline or inlineFragment call. Apart from `signal`, it holds no
// JavaScript value, so it can be run on any thread.
struct InlineRequest {
  TextBuffer html;
  std::optional<TextBuffer> css;  // present exactly for a fragment
  InlinerOptions options;
  std::optional<napi_value> signal;
  // Stops the run once the signal aborts (the asynchronous forms only).
  std::stop_token stop{};
  // Whether the call also reports what became of the CSS.
  bool withReport = false;
  // The html as copied from its string (copyText), which runInlineRequest turns into UTF-8 in
  // `html` first: on a pool thread, for an asynchronous call.
  Utf16Buffer htmlUnits;
  CopiedText htmlCopy;
};

// Reads the arguments (html[, css], options) in that order, converting and checking each as the
// synchronous functions always have; the first failure is returned. Arguments after the options
// are the values of its fields, read by the package's JavaScript in the order of
// optionFieldNames(); without them the fields are read here. The html text is read
// into `html`, whose storage the request then holds; with `htmlUnits`, it is only copied
// (copyText), to be transcoded when the request runs.
BindingResult<InlineRequest> readInlineRequest(napi_env env, napi_callback_info info,
                                               InputKind kind, TextBuffer html = {},
                                               std::optional<Utf16Buffer> htmlUnits = {});

// Runs the request, on any thread, writing the output over `output` and filling `report` when
// the request asks for one. The run takes the request's options; its texts stay. May throw what
// the core throws: std::bad_alloc, CachePoisonedError.
Result<void> runInlineRequest(InlineRequest& request, std::string& output,
                              InlineReport* report = nullptr);

// The message an inliner failure carries in JavaScript; its code is GenericFailure.
BindingError inlinerFailure(const InlinerError& error);

// The buffers of a call: the html argument's UTF-8 text, the output, and the UTF-16 units an
// asynchronous call's texts cross in.
struct CallBuffers {
  TextBuffer input;
  std::string output;
  Utf16Buffer units;
};

// Each JavaScript thread keeps the buffers of its last calls for the next ones, so that a run of
// calls writes into memory already mapped instead of having fresh pages zeroed by the kernel on
// every call. A call holds a set while it runs: a call started meanwhile (an asynchronous one in
// flight, or one made from an options getter) takes another kept set, or fresh buffers.
CallBuffers takeKeptBuffers();
// Keeps the buffers for this thread's next calls, except one larger than a few MiB: a huge
// document's memory is not held once its call is done; nor are more sets than a few calls in
// flight use, or than three of those buffers would hold.
void keepBuffers(CallBuffers buffers);
// Frees an input buffer that keepBuffers would not keep, once its call has read it: a huge
// document's bytes are then gone before its result string is made, which is the call's other
// peak of memory.
void releaseUnkeptInput(TextBuffer& input);
// Once a call on an input that keepBuffers would not keep is done, gives the blocks its document
// left in the calling thread's cache back to the system: they would otherwise stay resident while
// the result string is made, for a next call of that size that may never come.
void releaseUnkeptBlocks(const TextBuffer& input);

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
