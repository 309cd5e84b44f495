#pragma once

#include <node_api.h>

#include "errors.h"

namespace parvane::binding {

class PoolChannel;

// What the add-on keeps for each JavaScript environment (the main thread's, each worker's),
// made on its first use there.
struct Environment {
  // (text) => whether every character of the string is at most U+00FF. A regular expression
  // finds that at once for a string that V8 holds one byte a character.
  napi_ref fitsLatin1 = nullptr;
  // The end of the environment's asynchronous calls, opened by their first (job_pool.cpp).
  PoolChannel* poolChannel = nullptr;
};

BindingResult<Environment*> environmentOf(napi_env env);

}  // namespace parvane::binding
