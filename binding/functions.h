#pragma once

#include <node_api.h>

#include "errors.h"

namespace parvane::binding {

// The module's functions (module.cpp lists them); each turns every failure into a JavaScript
// exception or a rejected Promise.
napi_value inlineCallback(napi_env env, napi_callback_info info);
napi_value inlineFragmentCallback(napi_env env, napi_callback_info info);
napi_value inlineAsyncCallback(napi_env env, napi_callback_info info);
napi_value inlineFragmentAsyncCallback(napi_env env, napi_callback_info info);
napi_value inlineReportCallback(napi_env env, napi_callback_info info);
napi_value inlineReportAsyncCallback(napi_env env, napi_callback_info info);
napi_value toPlainTextCallback(napi_env env, napi_callback_info info);
napi_value versionCallback(napi_env env, napi_callback_info info);

// The options' field names in the order the functions take their values after their own
// arguments (optionFieldNames), frozen.
BindingResult<napi_value> createOptionFieldsArray(napi_env env);

}  // namespace parvane::binding
