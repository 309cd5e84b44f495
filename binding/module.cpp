// Module registration: the exports are queued when the library loads and become properties
// of the exports object when Node-API initialises the module.

#include <node_api.h>

#include <string>

#include "export_table.h"
#include "functions.h"
#include "throw_error.h"

namespace parvane::binding {

ExportTable& ExportTable::instance() {
  static ExportTable table;
  return table;
}

namespace {

// The order of the table is the order of the properties on the exports object.
[[maybe_unused]] const bool kExportsQueued = [] {
  ExportTable& table = ExportTable::instance();
  table.add({"inline", createInlineFunction});
  table.add({"inlineFragment", createInlineFragmentFunction});
  table.add({"version", createVersionFunction});
  table.add({"inlineAsync", createInlineAsyncFunction});
  table.add({"inlineFragmentAsync", createInlineFragmentAsyncFunction});
  table.add({"inlineReport", createInlineReportFunction});
  table.add({"inlineReportAsync", createInlineReportAsyncFunction});
  table.add({"toPlainText", createToPlainTextFunction});
  table.add({"optionFields", createOptionFieldsArray});
  return true;
}();

// A failing export is thrown into the code that loads the module; the others are still set.
void registerExport(napi_env env, napi_value exports, const ExportEntry& entry) {
  try {
    BindingResult<napi_value> value = entry.create(env);
    if (!value) return throwBindingError(env, value.error().code, value.error().reason);
    if (napi_status status = napi_set_named_property(env, exports, entry.name, value.value());
        status != napi_ok) {
      throwBindingError(env, errorCodeOf(status),
                        std::string("Failed to set export `") + entry.name + "`");
    }
  } catch (const std::exception& exception) {
    throwBindingError(env, ErrorCode::GenericFailure, exception.what());
  }
}

}  // namespace

}  // namespace parvane::binding

extern "C" NAPI_MODULE_EXPORT napi_value napi_register_module_v1(napi_env env, napi_value exports) {
  for (const parvane::binding::ExportEntry& entry :
       parvane::binding::ExportTable::instance().entries()) {
    parvane::binding::registerExport(env, exports, entry);
  }
  return exports;
}
