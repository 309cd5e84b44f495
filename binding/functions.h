#pragma once

#include <node_api.h>

#include "errors.h"

namespace parvane::binding {

// Creators of the module's exported functions, one per export.
BindingResult<napi_value> createInlineFunction(napi_env env);
BindingResult<napi_value> createInlineFragmentFunction(napi_env env);
BindingResult<napi_value> createInlineAsyncFunction(napi_env env);
BindingResult<napi_value> createInlineFragmentAsyncFunction(napi_env env);
BindingResult<napi_value> createInlineReportFunction(napi_env env);
BindingResult<napi_value> createInlineReportAsyncFunction(napi_env env);
BindingResult<napi_value> createToPlainTextFunction(napi_env env);
BindingResult<napi_value> createVersionFunction(napi_env env);
// The options' field names in the order the functions take their values after their own
// arguments (optionFieldNames), frozen.
BindingResult<napi_value> createOptionFieldsArray(napi_env env);

}  // namespace parvane::binding
