#pragma once

#include <cstdint>

#include "options.h"

namespace parvane::wasm {

// The handle the wrapper passes for an undefined value, which is then known without asking the
// host: most of a call's option fields are not set.
inline constexpr std::uint32_t kUndefinedHandle = 0xFFFFFFFF;

// The JavaScript values of the running call, read through the host: a ValueRef is an index into
// the wrapper's table of the call's values. A getter or proxy that throws leaves its exception
// with the host, which throws it once the call returns (PendingException).
class HostValueSource final : public binding::ValueSource {
 public:
  binding::BindingResult<binding::ValueKind> kind(binding::ValueRef value) override;
  binding::BindingResult<bool> boolean(binding::ValueRef value) override;
  binding::BindingResult<double> number(binding::ValueRef value) override;
  binding::BindingResult<std::string> text(binding::ValueRef value) override;
  std::string primitiveText(binding::ValueRef value) override;
  binding::BindingResult<bool> isArray(binding::ValueRef value) override;
  binding::BindingResult<std::uint32_t> arrayLength(binding::ValueRef array) override;
  binding::BindingResult<binding::ValueRef> element(binding::ValueRef array,
                                                    std::uint32_t index) override;
  binding::BindingResult<binding::ValueRef> property(binding::ValueRef object,
                                                     const char* name) override;
  binding::BindingResult<bool> isAbortSignal(binding::ValueRef object) override;
};

}  // namespace parvane::wasm
