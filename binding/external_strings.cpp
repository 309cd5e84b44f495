#include "external_strings.h"

#include <memory>
#include <utility>

#if defined(__unix__) || defined(__APPLE__)
#include <dlfcn.h>
#endif

namespace parvane::binding {

namespace {

// node_api_create_external_string_latin1 and _utf16, which Node offers from 18.18 and 20.4
// before the Node-API version the add-on is built for has them: found at run time.
template <class Unit>
using CreateExternalString = napi_status (*)(napi_env env, Unit* str, std::size_t length,
                                             napi_finalize finalize, void* hint, napi_value* result,
                                             bool* copied);

struct ExternalStringMakers {
  CreateExternalString<char> latin1 = nullptr;
  CreateExternalString<char16_t> utf16 = nullptr;
};

template <class Function>
Function hostFunction(const char* name) {
#if defined(__unix__) || defined(__APPLE__)
  return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
#else
  (void)name;
  return nullptr;
#endif
}

const ExternalStringMakers& makers() {
  static const ExternalStringMakers found{
      hostFunction<CreateExternalString<char>>("node_api_create_external_string_latin1"),
      hostFunction<CreateExternalString<char16_t>>("node_api_create_external_string_utf16")};
  return found;
}

// Runs when the string is collected, or its environment torn down (then without one), on the
// JavaScript thread: frees the buffer, nothing more.
template <class Owner>
void freeOwner(napi_env /*env*/, void* /*data*/, void* hint) {
  delete static_cast<Owner*>(hint);
}

char* unitsOf(std::string& text) {
  return text.data();
}
char16_t* unitsOf(Utf16Buffer& units) {
  return units.data();
}

template <class Owner, class Unit>
std::optional<BindingResult<napi_value>> adopt(napi_env env, CreateExternalString<Unit> make,
                                               Owner& buffer, std::size_t length) {
  if (make == nullptr) return std::nullopt;
  // A large buffer's units stay where they are when it moves.
  auto owner = std::make_unique<Owner>(std::move(buffer));
  napi_value result = nullptr;
  bool copied = false;
  napi_status status =
      make(env, unitsOf(*owner), length, freeOwner<Owner>, owner.get(), &result, &copied);
  // Adopted, or copied with the buffer already freed: the finalizer owns it. Whether Node keeps
  // the finalizer of a string it refuses is not said, so the buffer is left to it then too,
  // rather than freed twice (a string V8 refuses is longer than any it can make).
  (void)owner.release();
  if (status != napi_ok) {
    return BindingResult<napi_value>{
        BindingError{errorCodeOf(status), "Failed to create the result string"}};
  }
  return BindingResult<napi_value>{result};
}

}  // namespace

bool adoptsStrings() {
  return makers().latin1 != nullptr && makers().utf16 != nullptr;
}

std::optional<BindingResult<napi_value>> adoptLatin1(napi_env env, std::string& text,
                                                     std::size_t length) {
  return adopt(env, makers().latin1, text, length);
}

std::optional<BindingResult<napi_value>> adoptUtf16(napi_env env, Utf16Buffer& units) {
  std::size_t length = units.view().size();
  return adopt(env, makers().utf16, units, length);
}

}  // namespace parvane::binding
