/*
 * Turns a callback's arguments into an InlineRequest and runs such a request. Whole documents take
 * html and options, fragments take html, css and options, and both may be followed by option
 * values that the package's JavaScript read already. Reading needs the JavaScript thread;
 * runInlineRequest and inlinerFailure take no napi_env, so the asynchronous form can call them on
 * a pool thread.
 */
#include "inline_request.h"

#include <algorithm>
#include <array>
#include <span>

#include "js_values.h"
#include "options.h"

namespace parvane::binding {

namespace {

// The arguments of a call: the first N, missing ones undefined, and how many were given.
template <std::size_t N>
struct Arguments {
  std::array<napi_value, N> values{};
  // Holds the capacity going in; napi_get_cb_info overwrites it with the number of arguments
  // given, which may exceed N.
  std::size_t count = N;

  // The values given after the first `leading` ones.
  std::span<const napi_value> after(std::size_t leading) const {
    // The span stops at the given arguments, because ReadAhead would take an undefined filler for
    // a field's value. With N = 10 and `leading` = 2, a count of 1 gives 0 values, 5 gives 3 and
    // 14 gives 8.
    return std::span<const napi_value>(values).subspan(leading).first(
        count > leading ? std::min(count, N) - leading : 0);
  }
};

template <std::size_t N>
BindingResult<Arguments<N>> readArguments(napi_env env, napi_callback_info info) {
  Arguments<N> arguments;
  if (napi_status status =
          napi_get_cb_info(env, info, &arguments.count, arguments.values.data(), nullptr, nullptr);
      status != napi_ok) {
    return BindingError{status, "Failed to initialize napi function call."};
  }
  return arguments;
}

BindingResult<InlineRequest> completeRequest(napi_env env, TextBuffer html,
                                             std::optional<TextBuffer> css,
                                             napi_value optionsArgument,
                                             std::span<const napi_value> optionFields) {
  BindingResult<std::optional<Options>> options =
      convertOptions(env, optionsArgument, optionFields);
  if (!options) return std::move(options).error();
  Options converted = std::move(options).value().value_or(Options{});
  // Copied out first, because buildInlinerOptions consumes the options and does not pass the
  // signal on.
  std::optional<napi_value> signal = converted.signal;
  BindingResult<InlinerOptions> inlinerOptions = buildInlinerOptions(std::move(converted));
  if (!inlinerOptions) return std::move(inlinerOptions).error();
  return InlineRequest{std::move(html), std::move(css), std::move(inlinerOptions).value(), signal};
}

}  // namespace

BindingResult<InlineRequest> readInlineRequest(napi_env env, napi_callback_info info,
                                               ParseMode mode, TextBuffer html) {
  if (mode == ParseMode::WholeDocument) {
    BindingResult<Arguments<2 + kMaxReadAheadValues>> arguments =
        readArguments<2 + kMaxReadAheadValues>(env, info);
    if (!arguments) return std::move(arguments).error();
    const auto& values = arguments.value().values;
    if (BindingResult<void> read = readText(env, values[0], html); !read) {
      return std::move(read).error();
    }
    return completeRequest(env, std::move(html), std::nullopt, values[1],
                           arguments.value().after(2));
  }
  BindingResult<Arguments<3 + kMaxReadAheadValues>> arguments =
      readArguments<3 + kMaxReadAheadValues>(env, info);
  if (!arguments) return std::move(arguments).error();
  const auto& values = arguments.value().values;
  if (BindingResult<void> read = readText(env, values[0], html); !read) {
    return std::move(read).error();
  }
  TextBuffer css;
  if (BindingResult<void> read = readText(env, values[1], css); !read) {
    return std::move(read).error();
  }
  return completeRequest(env, std::move(html), std::move(css), values[2],
                         arguments.value().after(3));
}

Result<void> runInlineRequest(InlineRequest& request, std::string& output, InlineReport* report) {
  // The options are moved out, so a request can be run only once; html and css are merely viewed,
  // and the caller can reclaim their buffers afterwards.
  Inliner inliner(std::move(request.options));
  // A css that is present, even an empty one, marks a fragment; the request does not store its
  // ParseMode.
  if (request.css) {
    return inliner.inlineFragmentInto(request.html.view(), request.css->view(), output);
  }
  return inliner.inlineDocumentInto(request.html.view(), output,
                                    request.withReport ? report : nullptr);
}

BindingError inlinerFailure(const InlinerError& error) {
  return BindingError{napi_generic_failure, error.display()};
}

}  // namespace parvane::binding
