/*
 * Exposes the inliner to JavaScript as three functions: one for a whole document, one for a
 * fragment with separate CSS, and one that returns the version. The create functions at the end
 * fit ExportCreator and wrap the callbacks above them. An inlining call reads its argument
 * handles, converts the texts, builds its own Inliner from the options, runs it and turns the
 * output into a JavaScript string. These steps return results rather than throw, so the first
 * failure ends the call and runCallback raises it as an exception.
 */
#include "functions.h"

#include <array>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "js_values.h"
#include "options.h"
#include "parvane/parvane.h"
#include "throw_error.h"

namespace parvane::binding {

namespace {

constexpr std::string_view kVersion = "0.18.0";

// Runs the body of a native callback. A failure, a C++ exception included (a poisoned cache lock,
// an exhausted allocator), becomes a JavaScript exception: no exception crosses into the host.
template <class Body>
napi_value runCallback(napi_env env, Body body) noexcept {
  try {
    BindingResult<napi_value> result = body();
    if (result) return result.value();
    throwBindingError(env, result.error().status, result.error().reason);
  } catch (const std::bad_alloc&) {
    // Must stand before the handler for std::exception, its base class, which would otherwise
    // catch it first.
    throwBindingError(env, napi_generic_failure, "Not enough memory to complete the call");
  } catch (const std::exception& exception) {
    throwBindingError(env, napi_generic_failure, exception.what());
  } catch (...) {
    throwBindingError(env, napi_generic_failure, "Unknown native failure");
  }
  // Reached only after a failure was handed to throwBindingError; with an exception pending, the
  // host ignores the return value.
  return nullptr;
}

// Reads the first N arguments; missing ones are undefined and further ones are ignored.
template <std::size_t N>
BindingResult<std::array<napi_value, N>> readArguments(napi_env env, napi_callback_info info) {
  std::array<napi_value, N> arguments{};
  // Goes in as the room in the array and comes back as the number of arguments passed, which is
  // not needed: for N = 2, a call with one argument still gets undefined in the second slot.
  std::size_t count = N;
  if (napi_status status = napi_get_cb_info(env, info, &count, arguments.data(), nullptr, nullptr);
      status != napi_ok) {
    return BindingError{status, "Failed to initialize napi function call."};
  }
  return arguments;
}

BindingResult<Inliner> makeInliner(napi_env env, napi_value optionsArgument) {
  BindingResult<std::optional<Options>> options = convertOptions(env, optionsArgument);
  if (!options) return std::move(options).error();
  // Absent options become a default Options and go through the same build step as given ones.
  BindingResult<InlinerOptions> inlinerOptions =
      buildInlinerOptions(std::move(options).value().value_or(Options{}));
  if (!inlinerOptions) return std::move(inlinerOptions).error();
  return Inliner(std::move(inlinerOptions).value());
}

// A failure of the inliner itself is reported under the generic status, with its display() text as
// the reason.
BindingResult<napi_value> toJavaScript(napi_env env, Result<std::string> inlined) {
  if (!inlined) return BindingError{napi_generic_failure, inlined.error().display()};
  return createString(env, inlined.value());
}

napi_value inlineCallback(napi_env env, napi_callback_info info) {
  return runCallback(env, [&]() -> BindingResult<napi_value> {
    BindingResult<std::array<napi_value, 2>> arguments = readArguments<2>(env, info);
    if (!arguments) return std::move(arguments).error();
    auto [htmlArgument, optionsArgument] = arguments.value();
    // The text is converted before the options are looked at, so when both are wrong the exception
    // is about the text.
    BindingResult<std::string> html = toText(env, htmlArgument);
    if (!html) return std::move(html).error();
    BindingResult<Inliner> inliner = makeInliner(env, optionsArgument);
    if (!inliner) return std::move(inliner).error();
    return toJavaScript(env, inliner.value().inlineDocument(html.value()));
  });
}

napi_value inlineFragmentCallback(napi_env env, napi_callback_info info) {
  return runCallback(env, [&]() -> BindingResult<napi_value> {
    BindingResult<std::array<napi_value, 3>> arguments = readArguments<3>(env, info);
    if (!arguments) return std::move(arguments).error();
    auto [htmlArgument, cssArgument, optionsArgument] = arguments.value();
    BindingResult<std::string> html = toText(env, htmlArgument);
    if (!html) return std::move(html).error();
    // Converted only once the HTML has been accepted: errors surface in argument order.
    BindingResult<std::string> css = toText(env, cssArgument);
    if (!css) return std::move(css).error();
    BindingResult<Inliner> inliner = makeInliner(env, optionsArgument);
    if (!inliner) return std::move(inliner).error();
    return toJavaScript(env, inliner.value().inlineFragment(html.value(), css.value()));
  });
}

napi_value versionCallback(napi_env env, napi_callback_info) {
  // With a single return, the lambda's result type can be deduced; the other callbacks return
  // errors and values, so they spell theirs out.
  return runCallback(env, [&] { return createString(env, kVersion); });
}

BindingResult<napi_value> createFunction(napi_env env, std::string_view name,
                                         napi_callback callback, std::string_view failure) {
  napi_value function;
  if (napi_status status =
          napi_create_function(env, name.data(), name.size(), callback, nullptr, &function);
      status != napi_ok) {
    return BindingError{status, std::string(failure)};
  }
  return function;
}

}  // namespace

BindingResult<napi_value> createInlineFunction(napi_env env) {
  return createFunction(env, "inline", inlineCallback, "Failed to register function `inline`");
}

BindingResult<napi_value> createInlineFragmentFunction(napi_env env) {
  return createFunction(env, "inlineFragment", inlineFragmentCallback,
                        "Failed to register function `inline_fragment`");
}

BindingResult<napi_value> createVersionFunction(napi_env env) {
  return createFunction(env, "version", versionCallback, "Failed to register function `version`");
}

}  // namespace parvane::binding
