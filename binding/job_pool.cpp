#include "job_pool.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "environment.h"
#include "uv_loop.h"
#include "values.h"

namespace parvane::binding {

namespace {

using Clock = std::chrono::steady_clock;

// How long a pool thread waits for a next job before it sleeps, and a JavaScript thread's loop
// polls for a finished job before it blocks, after each call it starts or settles. Waking a
// sleeping thread costs tens of microseconds on a virtual machine (the round trip of an empty
// job through libuv's pool, which bench/scaling.js shows, takes 15 to 60), as much as a call on
// a template of 20 KB; the loop's wait covers such a call. Each wait costs at most this much CPU
// time, and none once the calls are done.
constexpr auto kPoolSpin = std::chrono::microseconds(50);
constexpr auto kLoopSpin = std::chrono::microseconds(100);

void spinPause() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#endif
}

// libuv's own limits for UV_THREADPOOL_SIZE.
constexpr long kDefaultThreads = 4;
constexpr long kMaxThreads = 1024;

std::size_t poolSize() {
  const char* value = std::getenv("UV_THREADPOOL_SIZE");
  long count = value != nullptr ? std::atol(value) : kDefaultThreads;
  if (count < 1) count = 1;
  if (count > kMaxThreads) count = kMaxThreads;
  return static_cast<std::size_t>(count);
}

template <class Handle>
Handle* allocateHandle(int type) {
  return static_cast<Handle*>(::operator new(uv_handle_size(type)));
}

uv_handle_s* handleOf(void* handle) {
  return static_cast<uv_handle_s*>(handle);
}

}  // namespace

// The finished jobs of one JavaScript thread wait here to be settled on it. The thread's event
// loop learns of them through an async handle, or, while it polls (an idle handle keeps it from
// blocking), by looking. Owned by the jobs in flight and by the thread's environment until its
// cleanup has closed the handles.
class PoolChannel {
 public:
  static BindingResult<PoolChannel*> of(napi_env env);

  // On the JavaScript thread, for each job posted and for one that could not be posted.
  void jobPosted();
  void jobRefused();
  std::shared_ptr<PoolChannel> share() { return self_; }

  // On a pool thread.
  void jobFinished(std::unique_ptr<PoolJob> job);

 private:
  explicit PoolChannel(napi_env env) : env_(env) {}
  BindingResult<void> open();
  void settleFinished();
  void startPolling();
  void stopPolling();
  void close(napi_async_cleanup_hook_handle hook);

  static void onAsync(uv_async_s* async);
  static void onIdle(uv_idle_s* idle);
  static void onCleanup(napi_async_cleanup_hook_handle hook, void* data);
  static void onClosed(uv_handle_s* handle);

  napi_env env_;
  std::shared_ptr<PoolChannel> self_;
  uv_async_s* async_ = nullptr;
  uv_idle_s* idle_ = nullptr;
  napi_ref resource_ = nullptr;
  napi_async_context context_ = nullptr;
  napi_async_cleanup_hook_handle cleanupHook_ = nullptr;
  int openHandles_ = 0;

  // JavaScript thread only.
  std::size_t pending_ = 0;
  bool polling_ = false;
  Clock::time_point pollUntil_{};
  unsigned idleTurns_ = 0;
  std::vector<std::unique_ptr<PoolJob>> settling_;

  std::mutex mutex_;
  std::vector<std::unique_ptr<PoolJob>> finished_;  // guarded by mutex_
  bool closed_ = false;                             // guarded by mutex_
  // A pool thread that finds the loop polling leaves it to look; the loop, when it stops, looks
  // once more, so that one of the two always sees the other's write.
  std::atomic<bool> hasFinished_{false};
  std::atomic<bool> loopPolling_{false};
};

BindingResult<PoolChannel*> PoolChannel::of(napi_env env) {
  BindingResult<Environment*> environment = environmentOf(env);
  if (!environment) return std::move(environment).error();
  PoolChannel*& channel = environment.value()->poolChannel;
  if (channel != nullptr) return channel;
  std::shared_ptr<PoolChannel> opened(new PoolChannel(env));
  if (BindingResult<void> open = opened->open(); !open) return std::move(open).error();
  opened->self_ = opened;
  channel = opened.get();
  return channel;
}

BindingResult<void> PoolChannel::open() {
  uv_loop_s* loop = nullptr;
  if (napi_status status = napi_get_uv_event_loop(env_, &loop); status != napi_ok) {
    return BindingError{errorCodeOf(status), "Failed to find the thread's event loop"};
  }
  napi_value resource;
  napi_value name;
  if (napi_status status = napi_create_object(env_, &resource); status != napi_ok) {
    return BindingError{errorCodeOf(status), "Failed to create the async resource"};
  }
  if (BindingResult<napi_value> text = createString(env_, "parvane.inline"); text) {
    name = text.value();
  } else {
    return std::move(text).error();
  }
  if (napi_status status = napi_async_init(env_, resource, name, &context_); status != napi_ok) {
    return BindingError{errorCodeOf(status), "Failed to create the async context"};
  }
  if (napi_status status = napi_create_reference(env_, resource, 1, &resource_);
      status != napi_ok) {
    return BindingError{errorCodeOf(status), "Failed to keep the async resource"};
  }
  if (napi_status status = napi_add_async_cleanup_hook(env_, onCleanup, this, &cleanupHook_);
      status != napi_ok) {
    return BindingError{errorCodeOf(status), "Failed to register the pool channel's cleanup"};
  }
  async_ = allocateHandle<uv_async_s>(kUvAsyncHandle);
  idle_ = allocateHandle<uv_idle_s>(kUvIdleHandle);
  if (uv_async_init(loop, async_, onAsync) != 0 || uv_idle_init(loop, idle_) != 0) {
    // Neither initialisation fails on an open loop; a handle that did start is left open.
    napi_remove_async_cleanup_hook(cleanupHook_);
    return BindingError{ErrorCode::GenericFailure, "Failed to open the thread's pool channel"};
  }
  openHandles_ = 2;
  uv_handle_set_data(handleOf(async_), this);
  uv_handle_set_data(handleOf(idle_), this);
  // Only a pending job keeps the loop alive.
  uv_unref(handleOf(async_));
  return {};
}

void PoolChannel::jobPosted() {
  if (pending_++ == 0) uv_ref(handleOf(async_));
  startPolling();
}

void PoolChannel::jobRefused() {
  if (--pending_ == 0) {
    uv_unref(handleOf(async_));
    stopPolling();
  }
}

void PoolChannel::startPolling() {
  pollUntil_ = Clock::now() + kLoopSpin;
  if (polling_) return;
  polling_ = true;
  loopPolling_.store(true);
  uv_idle_start(idle_, onIdle);
}

void PoolChannel::stopPolling() {
  if (!polling_) return;
  polling_ = false;
  uv_idle_stop(idle_);
  loopPolling_.store(false);
  if (hasFinished_.load()) settleFinished();
}

void PoolChannel::jobFinished(std::unique_ptr<PoolJob> job) {
  std::unique_ptr<PoolJob> dropped;
  {
    std::lock_guard lock(mutex_);
    if (closed_) {
      dropped = std::move(job);
    } else {
      finished_.push_back(std::move(job));
      hasFinished_.store(true);
      // Under the lock, so that the handle is not closed meanwhile.
      if (!loopPolling_.load()) uv_async_send(async_);
    }
  }
}

void PoolChannel::settleFinished() {
  {
    std::lock_guard lock(mutex_);
    settling_.swap(finished_);
    hasFinished_.store(false, std::memory_order_relaxed);
  }
  if (settling_.empty()) return;
  pending_ -= settling_.size();
  if (pending_ == 0) {
    uv_unref(handleOf(async_));
  } else {
    pollUntil_ = Clock::now() + kLoopSpin;
  }
  napi_handle_scope handles = nullptr;
  napi_callback_scope scope = nullptr;
  napi_value resource = nullptr;
  napi_open_handle_scope(env_, &handles);
  napi_get_reference_value(env_, resource_, &resource);
  bool scoped = napi_open_callback_scope(env_, resource, context_, &scope) == napi_ok;
  std::vector<std::unique_ptr<PoolJob>> jobs = std::move(settling_);
  for (std::unique_ptr<PoolJob>& job : jobs) job->finish(env_);
  jobs.clear();
  settling_ = std::move(jobs);
  // The polling stops before the continuations run: the calls they start poll again.
  if (pending_ == 0) stopPolling();
  // Closing the scope runs the microtasks of the settled promises.
  if (scoped) napi_close_callback_scope(env_, scope);
  if (handles != nullptr) napi_close_handle_scope(env_, handles);
}

void PoolChannel::onAsync(uv_async_s* async) {
  static_cast<PoolChannel*>(uv_handle_get_data(handleOf(async)))->settleFinished();
}

void PoolChannel::onIdle(uv_idle_s* idle) {
  auto& channel = *static_cast<PoolChannel*>(uv_handle_get_data(handleOf(idle)));
  if (channel.hasFinished_.load(std::memory_order_acquire)) return channel.settleFinished();
  // A turn of the loop takes about a microsecond; reading the clock on each would be a tenth of
  // it.
  if (++channel.idleTurns_ % 16 == 0 && Clock::now() >= channel.pollUntil_) channel.stopPolling();
}

void PoolChannel::onCleanup(napi_async_cleanup_hook_handle hook, void* data) {
  static_cast<PoolChannel*>(data)->close(hook);
}

// The environment is going: jobs still running are dropped when they finish, and the handles
// close, after which the environment's share of the channel goes.
void PoolChannel::close(napi_async_cleanup_hook_handle hook) {
  std::vector<std::unique_ptr<PoolJob>> dropped;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(finished_);
  }
  cleanupHook_ = hook;
  napi_async_destroy(env_, context_);
  napi_delete_reference(env_, resource_);
  polling_ = false;
  uv_close(handleOf(async_), onClosed);
  uv_close(handleOf(idle_), onClosed);
}

void PoolChannel::onClosed(uv_handle_s* handle) {
  auto* channel = static_cast<PoolChannel*>(uv_handle_get_data(handle));
  ::operator delete(handle);
  if (--channel->openHandles_ > 0) return;
  std::shared_ptr<PoolChannel> last = std::move(channel->self_);
  napi_remove_async_cleanup_hook(channel->cleanupHook_);
}

namespace {

struct PostedJob {
  std::unique_ptr<PoolJob> job;
  std::shared_ptr<PoolChannel> channel;
};

// The process's threads for jobs. Never destroyed: at exit a thread may still be running one.
class ThreadPool {
 public:
  static ThreadPool& instance() {
    static ThreadPool* pool = new ThreadPool(poolSize());
    return *pool;
  }

  BindingResult<void> post(PostedJob posted);

 private:
  explicit ThreadPool(std::size_t size) : size_(size) {}
  void work();
  bool spinForJob();
  static void run(PostedJob posted);

  const std::size_t size_;
  std::mutex mutex_;
  std::condition_variable wake_;
  // Guarded by mutex_. A posted job wakes a sleeping thread (with a ticket) or starts one only
  // when the threads spinning, woken and starting are fewer than the jobs waiting.
  std::deque<PostedJob> queue_;
  std::size_t threads_ = 0;
  std::size_t starting_ = 0;
  std::size_t spinning_ = 0;
  std::size_t sleeping_ = 0;
  std::size_t tickets_ = 0;
  // The queue's length, which spinning threads read without the lock.
  std::atomic<std::size_t> queued_{0};
};

BindingResult<void> ThreadPool::post(PostedJob posted) {
  PoolJob* job = posted.job.get();
  bool wakeOne = false;
  bool startOne = false;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(posted));
    queued_.store(queue_.size(), std::memory_order_release);
    if (queue_.size() > spinning_ + tickets_ + starting_) {
      if (sleeping_ > tickets_) {
        ++tickets_;
        wakeOne = true;
      } else if (threads_ < size_) {
        ++threads_;
        ++starting_;
        startOne = true;
      }
    }
  }
  if (wakeOne) wake_.notify_one();
  if (!startOne) return {};
  try {
    std::thread(&ThreadPool::work, this).detach();
    return {};
  } catch (const std::exception&) {
  }
  std::lock_guard lock(mutex_);
  --threads_;
  --starting_;
  if (threads_ > 0) return {};
  // No thread would ever run it.
  for (auto it = queue_.begin(); it != queue_.end(); ++it) {
    if (it->job.get() != job) continue;
    queue_.erase(it);
    queued_.store(queue_.size(), std::memory_order_release);
    return BindingError{ErrorCode::GenericFailure, "Failed to start a thread for the call"};
  }
  return {};
}

bool ThreadPool::spinForJob() {
  const Clock::time_point until = Clock::now() + kPoolSpin;
  for (unsigned round = 1;; ++round) {
    if (queued_.load(std::memory_order_acquire) != 0) return true;
    spinPause();
    if (round % 64 == 0 && Clock::now() >= until) return false;
  }
}

void ThreadPool::run(PostedJob posted) {
  posted.job->run();
  std::shared_ptr<PoolChannel> channel = std::move(posted.channel);
  channel->jobFinished(std::move(posted.job));
}

void ThreadPool::work() {
  std::unique_lock lock(mutex_);
  --starting_;
  for (;;) {
    if (!queue_.empty()) {
      PostedJob posted = std::move(queue_.front());
      queue_.pop_front();
      queued_.store(queue_.size(), std::memory_order_release);
      lock.unlock();
      run(std::move(posted));
      lock.lock();
      continue;
    }
    ++spinning_;
    lock.unlock();
    bool seen = spinForJob();
    lock.lock();
    --spinning_;
    if (seen || !queue_.empty()) continue;
    ++sleeping_;
    wake_.wait(lock, [&] { return tickets_ > 0; });
    --tickets_;
    --sleeping_;
  }
}

}  // namespace

BindingResult<void> runOnPool(napi_env env, std::unique_ptr<PoolJob> job) {
  BindingResult<PoolChannel*> channel = PoolChannel::of(env);
  if (!channel) return std::move(channel).error();
  channel.value()->jobPosted();
  BindingResult<void> posted =
      ThreadPool::instance().post(PostedJob{std::move(job), channel.value()->share()});
  if (!posted) channel.value()->jobRefused();
  return posted;
}

}  // namespace parvane::binding
