#pragma once

#include <node_api.h>

#include <memory>

#include "errors.h"

namespace parvane::binding {

// A piece of work for the add-on's own threads: `run` on one of them, then `finish` on the
// JavaScript thread that posted it. A job whose JavaScript thread has gone (a worker thread
// ended) is destroyed without `finish`, on whichever thread holds it last, so neither its
// destructor nor `run` may touch a JavaScript value.
class PoolJob {
 public:
  virtual ~PoolJob() = default;
  virtual void run() = 0;
  // Called inside a callback scope: the microtasks its promises queue run once the finished jobs
  // of a wake-up are all settled.
  virtual void finish(napi_env env) = 0;
};

// Runs `job` on the add-on's thread pool. The pool is the process's, shared by the main thread
// and the workers, and has as many threads as libuv's (UV_THREADPOOL_SIZE, 4 when unset),
// started as calls need them. Its threads wait for the next job a few tens of microseconds
// before they sleep, and the posting JavaScript thread polls for the job's end for as long
// before its event loop blocks, so that a run of calls is handed over without the wake-ups of a
// sleeping thread. While a job is pending, the event loop stays alive.
BindingResult<void> runOnPool(napi_env env, std::unique_ptr<PoolJob> job);

}  // namespace parvane::binding
