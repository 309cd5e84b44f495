#pragma once

#include <cstddef>
#include <string>

// The WebAssembly build's calls into the JavaScript that runs it. A call that produces bytes
// leaves them with the host, which copies them into memory the core allocates: the host keeps
// the last result only, so it is taken right after the call that made it.
extern "C" {
__attribute__((import_module("parvane"), import_name("result_size"))) std::size_t
parvaneHostResultSize();
__attribute__((import_module("parvane"), import_name("take_result"))) void parvaneHostTakeResult(
    char* into);
}

namespace parvane {

// The host's last result.
inline std::string takeHostResult() {
  std::string bytes(parvaneHostResultSize(), '\0');
  parvaneHostTakeResult(bytes.data());
  return bytes;
}

}  // namespace parvane
