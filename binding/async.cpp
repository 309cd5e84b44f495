/*
 * Runs one inlining call on a pool thread and settles its JavaScript promise. startAsyncInline
 * makes the promise and the shared call state, listens for an abort where a signal was given, and
 * posts a job. The job's run step fills in the output and outcome on the pool thread; its finish
 * step then settles the promise on the JavaScript thread. An abort may reject the promise while
 * the job is still running, so both paths check one flag, and only the finish step hands back the
 * buffers and drops the listener.
 */
#include "async.h"

#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <stop_token>
#include <string>

#include "job_pool.h"
#include "report_object.h"
#include "request.h"
#include "values.h"

namespace parvane::binding {

namespace {

// One asynchronous call. The pool thread reads `request` and writes `output`, `report` and
// `outcome`; everything else is touched on the JavaScript thread only. Shared by the pool job
// and the abort listener, so that whichever finishes last frees it.
struct AsyncInline {
  InlineRequest request;
  // Requested by onAbort; the running request sees it through the token that execute hands over.
  std::stop_source stop;
  std::string output;
  PreparedOutput preparedOutput;
  // Empty until execute has ended, which settle reports as a call that did not run; otherwise it
  // holds success or the failure to reject with.
  std::optional<BindingResult<void>> outcome;
  InlineReport report;

  napi_deferred deferred = nullptr;
  // Set as the promise is resolved or rejected. Node-API frees a deferred when it is settled, so a
  // second use of it would be invalid.
  bool settled = false;
  // Both references stay null for a call without a signal, and complete relies on that to skip the
  // listener's removal.
  napi_ref signal = nullptr;
  napi_ref listener = nullptr;
};

using SharedCall = std::shared_ptr<AsyncInline>;

void reject(napi_env env, AsyncInline& call, napi_value error) {
  call.settled = true;
  napi_reject_deferred(env, call.deferred, error);
}

void rejectWithBindingError(napi_env env, AsyncInline& call, const BindingError& failure) {
  napi_value error = createBindingError(env, failure.code, failure.reason);
  // If not even the Error object can be made, the promise is rejected with undefined, so that it
  // does not stay pending forever.
  if (error == nullptr) napi_get_undefined(env, &error);
  reject(env, call, error);
}

void rejectAborted(napi_env env, AsyncInline& call, napi_value signal) {
  BindingResult<napi_value> error = createAbortError(env, signal);
  if (error) return reject(env, call, error.value());
  rejectWithBindingError(env, call, error.error());
}

napi_value referenced(napi_env env, napi_ref reference) {
  napi_value value = nullptr;
  napi_get_reference_value(env, reference, &value);
  return value;
}

// Runs on a pool thread: no JavaScript value may be touched here.
void execute(AsyncInline& call) {
  call.request.stop = call.stop.get_token();
  try {
    Result<void> inlined = runInlineRequest(call.request, call.output, &call.report);
    releaseUnkeptBlocks(call.request.html);
    if (inlined) {
      // The request's units have been read: they hold the output's now.
      if (!call.request.withReport) {
        call.preparedOutput =
            prepareOutput(call.output, call.request.htmlUnits, resultAdoption(call.output));
      }
      // An emplace without arguments stores a successful result, which differs from leaving the
      // optional empty.
      call.outcome.emplace();
    } else {
      call.outcome.emplace(inlinerFailure(inlined.error()));
    }
  } catch (const std::bad_alloc&) {
    // Exceptions become outcomes here, since one that left a pool thread could not reach
    // JavaScript; the finish step turns them into rejections.
    call.outcome.emplace(
        BindingError{ErrorCode::GenericFailure, "Not enough memory to complete the call"});
  } catch (const std::exception& exception) {
    call.outcome.emplace(BindingError{ErrorCode::GenericFailure, exception.what()});
  } catch (...) {
    call.outcome.emplace(BindingError{ErrorCode::GenericFailure, "Unknown native failure"});
  }
}

void settle(napi_env env, AsyncInline& call) {
  // After an abort has rejected the promise, the outcome is dropped, whether it is a success or a
  // failure.
  if (call.settled) return;
  if (!call.outcome) {
    return rejectWithBindingError(env, call, {ErrorCode::GenericFailure, "The call did not run"});
  }
  if (!*call.outcome) return rejectWithBindingError(env, call, call.outcome->error());
  // A report may view the input, so its input stays until the report is built.
  if (!call.request.withReport) releaseUnkeptInput(call.request.html);
  BindingResult<napi_value> text =
      call.request.withReport
          ? createReportedResult(env, call.output, call.report)
          : createOutputString(env, call.output, call.preparedOutput, call.request.htmlUnits);
  if (!text) return rejectWithBindingError(env, call, text.error());
  call.settled = true;
  napi_resolve_deferred(env, call.deferred, text.value());
}

void complete(napi_env env, AsyncInline& call) {
  // Settling comes first because it still reads the output and the units, which the next statement
  // moves away.
  settle(env, call);
  keepBuffers(
      {std::move(call.request.html), std::move(call.output), std::move(call.request.htmlUnits)});
  if (call.signal != nullptr) {
    // A failure here leaves a listener that finds the call settled; nothing else depends on it.
    (void)removeAbortListener(env, referenced(env, call.signal), referenced(env, call.listener));
    napi_delete_reference(env, call.signal);
    napi_delete_reference(env, call.listener);
  }
}

class InlineJob final : public PoolJob {
 public:
  explicit InlineJob(SharedCall call) : call_(std::move(call)) {}
  void run() override { execute(*call_); }
  void finish(napi_env env) override { complete(env, *call_); }

 private:
  SharedCall call_;
};

napi_value onAbort(napi_env env, napi_callback_info info) {
  void* data = nullptr;
  if (napi_get_cb_info(env, info, nullptr, nullptr, nullptr, &data) != napi_ok) return nullptr;
  // The data pointer is the listener's own heap-allocated SharedCall, so one dereference gives the
  // shared pointer and the next the call.
  AsyncInline& call = **static_cast<SharedCall*>(data);
  // Only the stop source and JavaScript-thread fields are touched here, because the pool thread
  // may still be writing the output. The job's finish step runs later and finds the call settled.
  call.stop.request_stop();
  if (!call.settled) rejectAborted(env, call, referenced(env, call.signal));
  return nullptr;
}

void releaseListenerShare(napi_env, void* data, void*) {
  delete static_cast<SharedCall*>(data);
}

// Listens for the signal's abort; the listener function holds a share of the call.
BindingResult<void> listenForAbort(napi_env env, const SharedCall& call, napi_value signal) {
  // A separate shared pointer on the heap keeps the call alive for as long as JavaScript can reach
  // the listener, even after the job is gone.
  auto share = std::make_unique<SharedCall>(call);
  napi_value listener;
  if (napi_status status =
          napi_create_function(env, "onAbort", NAPI_AUTO_LENGTH, onAbort, share.get(), &listener);
      status != napi_ok) {
    return BindingError{errorCodeOf(status), "Failed to create the abort listener"};
  }
  if (napi_status status =
          napi_add_finalizer(env, listener, share.get(), releaseListenerShare, nullptr, nullptr);
      status != napi_ok) {
    return BindingError{errorCodeOf(status), "Failed to create the abort listener"};
  }
  // From here the finalizer owns the share. Before it was attached, an early return had to free
  // the share through the unique_ptr.
  share.release();
  if (napi_status status = napi_create_reference(env, signal, 1, &call->signal);
      status != napi_ok) {
    return BindingError{errorCodeOf(status), "Failed to keep the AbortSignal"};
  }
  if (napi_status status = napi_create_reference(env, listener, 1, &call->listener);
      status != napi_ok) {
    return BindingError{errorCodeOf(status), "Failed to keep the abort listener"};
  }
  return addAbortListener(env, signal, listener);
}

}  // namespace

BindingResult<napi_value> startAsyncInline(napi_env env, InlineRequest request,
                                           std::string output) {
  auto call = std::make_shared<AsyncInline>();
  call->request = std::move(request);
  call->output = std::move(output);
  napi_value promise;
  if (napi_status status = napi_create_promise(env, &call->deferred, &promise); status != napi_ok) {
    return BindingError{errorCodeOf(status), "Failed to create a promise"};
  }
  std::optional<napi_value> signal = call->request.signal;
  // The signal is a JavaScript value, valid only on this thread and in this scope, so it is taken
  // out before the request goes to the pool.
  call->request.signal.reset();
  if (signal) {
    BindingResult<bool> aborted = isAborted(env, *signal);
    if (!aborted) return std::move(aborted).error();
    if (aborted.value()) {
      rejectAborted(env, *call, *signal);
      return promise;
    }
  }

  if (signal) {
    if (BindingResult<void> listening = listenForAbort(env, call, *signal); !listening) {
      return std::move(listening).error();
    }
  }
  // Posted after the listener is in place, so that the finish step finds both references set and
  // can remove it.
  if (BindingResult<void> posted = runOnPool(env, std::make_unique<InlineJob>(call)); !posted) {
    return std::move(posted).error();
  }
  return promise;
}

}  // namespace parvane::binding
