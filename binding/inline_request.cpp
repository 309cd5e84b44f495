#include "inline_request.h"

#include <array>

#include "js_values.h"
#include "options.h"

namespace parvane::binding {

namespace {

// Reads the first N arguments; missing ones are undefined and further ones are ignored.
template <std::size_t N>
BindingResult<std::array<napi_value, N>> readArguments(napi_env env, napi_callback_info info) {
  std::array<napi_value, N> arguments{};
  std::size_t count = N;
  if (napi_status status = napi_get_cb_info(env, info, &count, arguments.data(), nullptr, nullptr);
      status != napi_ok) {
    return BindingError{status, "Failed to initialize napi function call."};
  }
  return arguments;
}

BindingResult<InlineRequest> completeRequest(napi_env env, TextBuffer html,
                                             std::optional<TextBuffer> css,
                                             napi_value optionsArgument) {
  BindingResult<std::optional<Options>> options = convertOptions(env, optionsArgument);
  if (!options) return std::move(options).error();
  Options converted = std::move(options).value().value_or(Options{});
  std::optional<napi_value> signal = converted.signal;
  BindingResult<InlinerOptions> inlinerOptions = buildInlinerOptions(std::move(converted));
  if (!inlinerOptions) return std::move(inlinerOptions).error();
  return InlineRequest{std::move(html), std::move(css), std::move(inlinerOptions).value(), signal};
}

}  // namespace

BindingResult<InlineRequest> readInlineRequest(napi_env env, napi_callback_info info,
                                               ParseMode mode, TextBuffer html) {
  if (mode == ParseMode::WholeDocument) {
    BindingResult<std::array<napi_value, 2>> arguments = readArguments<2>(env, info);
    if (!arguments) return std::move(arguments).error();
    auto [htmlArgument, optionsArgument] = arguments.value();
    if (BindingResult<void> read = readText(env, htmlArgument, html); !read) {
      return std::move(read).error();
    }
    return completeRequest(env, std::move(html), std::nullopt, optionsArgument);
  }
  BindingResult<std::array<napi_value, 3>> arguments = readArguments<3>(env, info);
  if (!arguments) return std::move(arguments).error();
  auto [htmlArgument, cssArgument, optionsArgument] = arguments.value();
  if (BindingResult<void> read = readText(env, htmlArgument, html); !read) {
    return std::move(read).error();
  }
  TextBuffer css;
  if (BindingResult<void> read = readText(env, cssArgument, css); !read) {
    return std::move(read).error();
  }
  return completeRequest(env, std::move(html), std::move(css), optionsArgument);
}

Result<void> runInlineRequest(InlineRequest& request, std::string& output, InlineReport* report) {
  Inliner inliner(std::move(request.options));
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
