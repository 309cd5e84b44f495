/*
 * Keeps one Environment for each JavaScript environment in Node-API's instance data. The first
 * request for it compiles the Latin-1 test and stores the new object; later requests return the
 * same pointer, which the environment owns and frees through a finalizer.
 */
#include "environment.h"

#include <memory>

#include "values.h"

namespace parvane::binding {

namespace {

// The functions it calls are taken when it is made, so that a program that replaces
// RegExp.prototype.exec later cannot make a wider text pass for Latin-1.
constexpr char kFitsLatin1Source[] =
    "(() => { const wider = /[^\\x00-\\xff]/; const exec = RegExp.prototype.exec; "
    "const apply = Reflect.apply; return (text) => apply(exec, wider, [text]) === null; })()";

void deleteEnvironment(napi_env, void* data, void*) {
  delete static_cast<Environment*>(data);
}

BindingResult<napi_ref> compileFitsLatin1(napi_env env) {
  BindingResult<napi_value> source = createString(env, kFitsLatin1Source);
  if (!source) return std::move(source).error();
  napi_value function;
  // The script's value is the inner arrow function, since the outer one is called at once to
  // capture what it needs.
  if (napi_status status = napi_run_script(env, source.value(), &function); status != napi_ok) {
    return BindingError{errorCodeOf(status), "Failed to compile the Latin-1 test"};
  }
  napi_ref reference;
  // An initial count of 1 makes the reference strong, so the function is not collected between
  // calls.
  if (napi_status status = napi_create_reference(env, function, 1, &reference); status != napi_ok) {
    return BindingError{errorCodeOf(status), "Failed to keep the Latin-1 test"};
  }
  return reference;
}

}  // namespace

BindingResult<Environment*> environmentOf(napi_env env) {
  void* data = nullptr;
  if (napi_status status = napi_get_instance_data(env, &data); status != napi_ok) {
    return BindingError{errorCodeOf(status), "Failed to find the add-on's environment data"};
  }
  if (data != nullptr) return static_cast<Environment*>(data);
  // Stored only once complete: if a step fails, the unique_ptr frees it, no instance data is set,
  // and the next call tries again.
  auto environment = std::make_unique<Environment>();
  BindingResult<napi_ref> fitsLatin1 = compileFitsLatin1(env);
  if (!fitsLatin1) return std::move(fitsLatin1).error();
  environment->fitsLatin1 = fitsLatin1.value();
  if (napi_status status =
          napi_set_instance_data(env, environment.get(), deleteEnvironment, nullptr);
      status != napi_ok) {
    return BindingError{errorCodeOf(status), "Failed to keep the add-on's environment data"};
  }
  return environment.release();
}

}  // namespace parvane::binding
