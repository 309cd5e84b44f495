// The module: its functions, each of which turns every failure into a JavaScript exception or a
// rejected Promise, and one table of the exports, defined on the exports object when Node-API
// initialises the module.

#include <node_api.h>

#include <array>
#include <cstdint>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "async.h"
#include "options.h"
#include "parvane/parvane.h"
#include "report_object.h"
#include "request.h"
#include "values.h"

namespace parvane::binding {

namespace {

// The project version of CMakeLists.txt, which a test checks against package.json.
constexpr std::string_view kVersion = PARVANE_VERSION;

// Runs the body of a native callback. A failure, a C++ exception included (a poisoned cache lock,
// an exhausted allocator), becomes a JavaScript exception: no exception crosses into the host.
template <class Body>
napi_value runCallback(napi_env env, Body body) noexcept {
  try {
    BindingResult<napi_value> result = body();
    if (result) return result.value();
    throwBindingError(env, result.error().code, result.error().reason);
  } catch (const std::bad_alloc&) {
    throwBindingError(env, ErrorCode::GenericFailure, "Not enough memory to complete the call");
  } catch (const std::exception& exception) {
    throwBindingError(env, ErrorCode::GenericFailure, exception.what());
  } catch (...) {
    throwBindingError(env, ErrorCode::GenericFailure, "Unknown native failure");
  }
  return nullptr;
}

// A signal already aborted when a synchronous call starts stops it before any work, as it would
// the asynchronous form; the synchronous call cannot be aborted once it runs.
BindingResult<void> refuseAbortedSignal(napi_env env, const InlineRequest& request) {
  if (!request.signal) return {};
  BindingResult<bool> aborted = isAborted(env, *request.signal);
  if (!aborted) return std::move(aborted).error();
  if (!aborted.value()) return {};
  BindingResult<napi_value> error = createAbortError(env, *request.signal);
  if (!error) return std::move(error).error();
  napi_throw(env, error.value());
  return BindingError{ErrorCode::PendingException, "The operation was aborted"};
}

BindingResult<napi_value> inlineNow(napi_env env, napi_callback_info info, InputKind kind,
                                    bool withReport) {
  ThreadScratch scratch;
  BindingResult<InlineRequest> request =
      readInlineRequest(env, info, kind, std::move(scratch.input()));
  if (!request) return std::move(request).error();
  InlineRequest& call = request.value();
  if (BindingResult<void> open = refuseAbortedSignal(env, call); !open) {
    return std::move(open).error();
  }
  call.withReport = withReport;
  InlineReport report;
  Result<void> inlined = runInlineRequest(call, scratch.output(), &report);
  releaseUnkeptBlocks(call.html);
  scratch.input() = std::move(call.html);
  if (!inlined) return inlinerFailure(inlined.error());
  if (withReport) return createReportedResult(env, scratch.output(), report);
  releaseUnkeptInput(scratch.input());
  return createOutputString(env, scratch.output());
}

BindingResult<napi_value> inlineLater(napi_env env, napi_callback_info info, InputKind kind,
                                      bool withReport) {
  CallBuffers buffers = takeKeptBuffers();
  BindingResult<InlineRequest> request =
      readInlineRequest(env, info, kind, std::move(buffers.input), std::move(buffers.units));
  if (!request) return std::move(request).error();
  request.value().withReport = withReport;
  return startAsyncInline(env, std::move(request).value(), std::move(buffers.output));
}

// toPlainText(html, wordwrap): the package checks the options and passes the width.
BindingResult<napi_value> plainTextNow(napi_env env, napi_callback_info info) {
  std::array<napi_value, 2> values{};
  std::size_t count = values.size();
  if (napi_status status = napi_get_cb_info(env, info, &count, values.data(), nullptr, nullptr);
      status != napi_ok) {
    return BindingError{errorCodeOf(status), "Failed to initialize napi function call."};
  }
  TextBuffer html;
  if (BindingResult<void> read = readText(env, values[0], html); !read) {
    return std::move(read).error();
  }
  BindingResult<std::uint32_t> wordwrap = toUint32(env, values[1]);
  if (!wordwrap) return std::move(wordwrap).error();
  Result<std::string> text =
      toPlainText(html.view(), PlainTextOptions{.wordwrap = wordwrap.value()});
  if (!text) return inlinerFailure(text.error());
  return createOutputString(env, text.value());
}

// The callback of one inline function: now or on the thread pool, of a document or a fragment,
// with or without the report.
template <bool later, InputKind kind, bool withReport>
napi_value inlineCallback(napi_env env, napi_callback_info info) {
  return runCallback(env, [&] {
    return later ? inlineLater(env, info, kind, withReport)
                 : inlineNow(env, info, kind, withReport);
  });
}

napi_value toPlainTextCallback(napi_env env, napi_callback_info info) {
  return runCallback(env, [&] { return plainTextNow(env, info); });
}

napi_value versionCallback(napi_env env, napi_callback_info) {
  return runCallback(env, [&] { return createString(env, kVersion); });
}

BindingResult<napi_value> createOptionFieldsArray(napi_env env) {
  std::span<const std::string_view> names = optionFieldNames();
  napi_value array;
  if (napi_status status = napi_create_array_with_length(env, names.size(), &array);
      status != napi_ok) {
    return BindingError{errorCodeOf(status), "Failed to create the option field list"};
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    BindingResult<napi_value> name = createString(env, names[i]);
    if (!name) return std::move(name).error();
    if (napi_status status = napi_set_element(env, array, i, name.value()); status != napi_ok) {
      return BindingError{errorCodeOf(status), "Failed to create the option field list"};
    }
  }
  if (napi_status status = napi_object_freeze(env, array); status != napi_ok) {
    return BindingError{errorCodeOf(status), "Failed to create the option field list"};
  }
  return array;
}

// One export: a function, or, without a callback, the option field list.
struct Export {
  const char* name;
  napi_callback callback;
};

// The order of the table is the order of the properties on the exports object.
constexpr std::array kExports = {
    Export{"inline", inlineCallback<false, InputKind::Document, false>},
    Export{"inlineFragment", inlineCallback<false, InputKind::Fragment, false>},
    Export{"version", versionCallback},
    Export{"inlineAsync", inlineCallback<true, InputKind::Document, false>},
    Export{"inlineFragmentAsync", inlineCallback<true, InputKind::Fragment, false>},
    Export{"inlineReport", inlineCallback<false, InputKind::Document, true>},
    Export{"inlineReportAsync", inlineCallback<true, InputKind::Document, true>},
    Export{"inlineFragmentReport", inlineCallback<false, InputKind::Fragment, true>},
    Export{"inlineFragmentReportAsync", inlineCallback<true, InputKind::Fragment, true>},
    Export{"toPlainText", toPlainTextCallback},
    Export{"optionFields", nullptr},
};

// The export's value. Functions are created by name, which napi_define_properties would not give
// them.
BindingResult<napi_value> exportValue(napi_env env, const Export& entry) {
  if (entry.callback == nullptr) return createOptionFieldsArray(env);
  napi_value function;
  if (napi_status status = napi_create_function(env, entry.name, NAPI_AUTO_LENGTH, entry.callback,
                                                nullptr, &function);
      status != napi_ok) {
    return BindingError{errorCodeOf(status), std::string("Failed to create `") + entry.name + "`"};
  }
  return function;
}

// A failure is thrown into the code that loads the module.
napi_value defineExports(napi_env env, napi_value exports) noexcept {
  try {
    std::array<napi_property_descriptor, kExports.size()> properties{};
    for (std::size_t i = 0; i < kExports.size(); ++i) {
      BindingResult<napi_value> value = exportValue(env, kExports[i]);
      if (!value) {
        throwBindingError(env, value.error().code, value.error().reason);
        return nullptr;
      }
      properties[i] = {kExports[i].name,        nullptr, nullptr, nullptr, nullptr, value.value(),
                       napi_default_jsproperty, nullptr};
    }
    if (napi_status status =
            napi_define_properties(env, exports, properties.size(), properties.data());
        status != napi_ok) {
      throwBindingError(env, errorCodeOf(status), "Failed to define the module's exports");
      return nullptr;
    }
  } catch (const std::exception& exception) {
    throwBindingError(env, ErrorCode::GenericFailure, exception.what());
    return nullptr;
  }
  return exports;
}

}  // namespace

}  // namespace parvane::binding

extern "C" NAPI_MODULE_EXPORT napi_value napi_register_module_v1(napi_env env, napi_value exports) {
  return parvane::binding::defineExports(env, exports);
}
