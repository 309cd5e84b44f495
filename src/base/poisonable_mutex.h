#pragma once

#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>

namespace parvane {

// Taking the stylesheet cache's lock after an earlier holder failed while holding it. This is not
// an InlinerError: no input causes it, and the inline pipeline lets it pass to the caller.
class CachePoisonedError : public std::runtime_error {
 public:
  CachePoisonedError() : std::runtime_error("Cache lock is poisoned") {}
};

// A lock around a value that marks itself poisoned when a holder leaves by an exception, because
// the value may then be half updated. Every later attempt to take it throws CachePoisonedError.
template <class T>
class PoisonableMutex {
 public:
  class Guard {
   public:
    Guard(Guard&& other) noexcept
        : owner_(std::exchange(other.owner_, nullptr)),
          exceptionsAtEntry_(other.exceptionsAtEntry_) {}
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    Guard& operator=(Guard&&) = delete;

    ~Guard() {
      if (owner_ == nullptr) return;
      // More exceptions in flight than when the lock was taken: the holder is failing.
      if (std::uncaught_exceptions() > exceptionsAtEntry_) owner_->poisoned_ = true;
      owner_->mutex_.unlock();
    }

    T& operator*() const { return owner_->value_; }
    T* operator->() const { return &owner_->value_; }

   private:
    friend class PoisonableMutex;
    explicit Guard(PoisonableMutex* owner)
        : owner_(owner), exceptionsAtEntry_(std::uncaught_exceptions()) {}

    PoisonableMutex* owner_;
    int exceptionsAtEntry_;
  };

  template <class... Args>
  explicit PoisonableMutex(Args&&... args) : value_(std::forward<Args>(args)...) {}

  // Takes the lock, or throws CachePoisonedError when an earlier holder failed while holding it.
  Guard lock() {
    mutex_.lock();
    if (poisoned_) {
      mutex_.unlock();
      throw CachePoisonedError();
    }
    return Guard(this);
  }

  // Takes the lock when it is free at once; none when another holder has it. Throws
  // CachePoisonedError as lock() does.
  std::optional<Guard> tryLock() {
    if (!mutex_.try_lock()) return std::nullopt;
    if (poisoned_) {
      mutex_.unlock();
      throw CachePoisonedError();
    }
    return Guard(this);
  }

  // Whether an earlier holder failed while holding the lock; once set it stays set.
  bool poisoned() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return poisoned_;
  }

 private:
  mutable std::mutex mutex_;
  bool poisoned_ = false;  // guarded by mutex_
  T value_;
};

}  // namespace parvane
