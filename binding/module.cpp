// Module registration: one table of the exports, defined on the exports object when Node-API
// initialises the module.

#include <node_api.h>

#include <array>
#include <exception>
#include <string>

#include "functions.h"
#include "throw_error.h"

namespace parvane::binding {

namespace {

// One export: a function, or, without a callback, the option field list.
struct Export {
  const char* name;
  napi_callback callback;
};

// The order of the table is the order of the properties on the exports object.
constexpr std::array kExports = {
    Export{"inline", inlineCallback},
    Export{"inlineFragment", inlineFragmentCallback},
    Export{"version", versionCallback},
    Export{"inlineAsync", inlineAsyncCallback},
    Export{"inlineFragmentAsync", inlineFragmentAsyncCallback},
    Export{"inlineReport", inlineReportCallback},
    Export{"inlineReportAsync", inlineReportAsyncCallback},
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
