/*
 * Carries an inline call from its JavaScript arguments to its output, and recycles the buffers
 * such calls use. Reading needs the JavaScript thread: it takes the html, then a fragment's css,
 * then the options, and packs them into an InlineRequest. Running uses no Node-API, completes an
 * html that was only copied, and writes into the caller's output string. The kept buffers are
 * thread-local, so they need no lock, and a set returns to the thread that calls keepBuffers.
 */
#include "request.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "options.h"
#include "values.h"

namespace parvane::binding {

namespace {

// The arguments of a call: the first N, missing ones undefined, and how many were given.
template <std::size_t N>
struct Arguments {
  std::array<napi_value, N> values{};
  std::size_t count = N;

  // The values given after the first `leading` ones.
  std::span<const napi_value> after(std::size_t leading) const {
    // `count` may exceed N, since it is the number of arguments given, while `values` holds only
    // N. With N = 42 and leading = 2, a count of 2 gives 0 values, 5 gives 3, and 50 is cut to 42
    // and gives 40.
    return std::span<const napi_value>(values).subspan(leading).first(
        count > leading ? std::min(count, N) - leading : 0);
  }
};

template <std::size_t N>
BindingResult<Arguments<N>> readArguments(napi_env env, napi_callback_info info) {
  Arguments<N> arguments;
  // `count` goes in as the room in `values` and comes back as the number of arguments the caller
  // passed; Node-API fills unused places with undefined.
  if (napi_status status =
          napi_get_cb_info(env, info, &arguments.count, arguments.values.data(), nullptr, nullptr);
      status != napi_ok) {
    return BindingError{errorCodeOf(status), "Failed to initialize napi function call."};
  }
  return arguments;
}

// The html argument, read now or only copied as units for later.
struct HtmlText {
  TextBuffer bytes;
  std::optional<Utf16Buffer> units;
  CopiedText copy;
};

// The presence of `units` selects the mode: without it the text is converted at once, with it the
// string is only copied and `copy` records what completeText needs later.
BindingResult<void> readHtml(napi_env env, napi_value value, HtmlText& html) {
  if (!html.units) return readText(env, value, html.bytes);
  BindingResult<CopiedText> copied = copyText(env, value, *html.units, html.bytes);
  if (!copied) return std::move(copied).error();
  html.copy = copied.value();
  return {};
}

BindingResult<InlineRequest> completeRequest(napi_env env, HtmlText html,
                                             std::optional<TextBuffer> css,
                                             napi_value optionsArgument,
                                             std::span<const napi_value> optionFields) {
  // Left uninitialized, as only the first optionFields.size() entries are written and passed on.
  // Arguments::after never yields more than kMaxOptionFields values, so the loop stays within the
  // array.
  std::array<ValueRef, kMaxOptionFields> fields;
  for (std::size_t i = 0; i < optionFields.size(); ++i) fields[i] = refOf(optionFields[i]);
  NapiValueSource source(env);
  BindingResult<ConvertedOptions> options = convertOptions(
      source, refOf(optionsArgument), std::span<const ValueRef>(fields).first(optionFields.size()));
  if (!options) return std::move(options).error();
  std::optional<napi_value> signal;
  if (options.value().signal) signal = napiValueOf(*options.value().signal);
  InlineRequest request;
  request.html = std::move(html.bytes);
  request.css = std::move(css);
  request.options = std::move(options).value().inliner;
  request.signal = signal;
  if (html.units) request.htmlUnits = std::move(*html.units);
  request.htmlCopy = html.copy;
  return request;
}

}  // namespace

BindingResult<InlineRequest> readInlineRequest(napi_env env, napi_callback_info info,
                                               InputKind kind, TextBuffer htmlBytes,
                                               std::optional<Utf16Buffer> htmlUnits) {
  HtmlText html{std::move(htmlBytes), std::move(htmlUnits), {}};
  if (kind == InputKind::Document) {
    BindingResult<Arguments<2 + kMaxOptionFields>> arguments =
        readArguments<2 + kMaxOptionFields>(env, info);
    if (!arguments) return std::move(arguments).error();
    const auto& values = arguments.value().values;
    if (BindingResult<void> read = readHtml(env, values[0], html); !read) {
      return std::move(read).error();
    }
    return completeRequest(env, std::move(html), std::nullopt, values[1],
                           arguments.value().after(2));
  }
  BindingResult<Arguments<3 + kMaxOptionFields>> arguments =
      readArguments<3 + kMaxOptionFields>(env, info);
  if (!arguments) return std::move(arguments).error();
  const auto& values = arguments.value().values;
  if (BindingResult<void> read = readHtml(env, values[0], html); !read) {
    return std::move(read).error();
  }
  // Read before the options, so a bad css is reported ahead of a bad option.
  TextBuffer css;
  if (BindingResult<void> read = readText(env, values[1], css); !read) {
    return std::move(read).error();
  }
  return completeRequest(env, std::move(html), std::move(css), values[2],
                         arguments.value().after(3));
}

namespace {

// A thread keeps the buffers of as many calls as are in flight on it at once, up to this many
// sets and, all together, no more than one set of the largest buffers would hold.
constexpr std::size_t kKeptSets = 16;
constexpr std::size_t kKeptTotal = 3 * kKeptCapacity;

std::size_t capacityOf(const CallBuffers& buffers) {
  return buffers.input.capacity() + buffers.output.capacity() + buffers.units.capacity();
}

// `capacity` is the sum of capacityOf over `sets`; whatever adds or removes a set has to adjust it
// too.
struct KeptBuffers {
  std::vector<CallBuffers> sets;
  std::size_t capacity = 0;
};

thread_local KeptBuffers kept;

}  // namespace

Result<void> runInlineRequest(InlineRequest& request, std::string& output, InlineReport* report) {
  // Has to come first: the view and the capacity of `html` used below are those of the completed
  // text.
  completeText(request.htmlCopy, request.htmlUnits, request.html);
  request.htmlCopy = {};
  // Moves the options out, so a request is good for one run.
  Inliner inliner(std::move(request.options));
  // Its blocks are released after the call (releaseUnkeptBlocks), so they may as well go while
  // the output grows.
  const CallOptions call{.output = &output,
                         .report = request.withReport ? report : nullptr,
                         .stop = request.stop,
                         .releaseTreeWhileWriting = request.html.capacity() > kKeptCapacity};
  // The presence of `css` decides, not its length: a fragment with an empty css still runs as a
  // fragment. The text goes to `output` through the call options, so on success the returned
  // string is not used.
  Result<std::string> inlined =
      request.css ? inliner.inlineFragment(request.html.view(), request.css->view(), call)
                  : inliner.inlineDocument(request.html.view(), call);
  if (!inlined) return std::move(inlined).error();
  return {};
}

BindingError inlinerFailure(const InlinerError& error) {
  return BindingError{ErrorCode::GenericFailure, error.display()};
}

// Takes the set kept last. The set leaves the list, so a nested call cannot get the same buffers.
CallBuffers takeKeptBuffers() {
  if (kept.sets.empty()) return {};
  CallBuffers buffers = std::move(kept.sets.back());
  kept.sets.pop_back();
  kept.capacity -= capacityOf(buffers);
  return buffers;
}

void releaseUnkeptInput(TextBuffer& input) {
  if (input.capacity() > kKeptCapacity) input = TextBuffer();
}

// Judges by the input's capacity, so it has to run before releaseUnkeptInput replaces that buffer,
// and on the thread whose blocks are to go.
void releaseUnkeptBlocks(const TextBuffer& input) {
  if (input.capacity() > kKeptCapacity) releaseThreadMemory();
}

// Each buffer is judged alone, so an oversized output is dropped while its input can still be
// kept. The limit itself is kept: only a capacity above kKeptCapacity goes.
void keepBuffers(CallBuffers buffers) {
  if (buffers.input.capacity() > kKeptCapacity) buffers.input = TextBuffer();
  if (buffers.output.capacity() > kKeptCapacity) buffers.output = std::string();
  if (buffers.units.capacity() > kKeptCapacity) buffers.units = Utf16Buffer();
  std::size_t capacity = capacityOf(buffers);
  // A set that would pass the total is dropped whole: with 20 MiB kept and a limit of 24, a set of
  // 5 is freed on return, and the older sets stay.
  if (capacity == 0 || kept.sets.size() == kKeptSets || kept.capacity + capacity > kKeptTotal) {
    return;
  }
  if (kept.sets.capacity() == 0) kept.sets.reserve(kKeptSets);
  kept.capacity += capacity;
  kept.sets.push_back(std::move(buffers));
}

}  // namespace parvane::binding
