// A mutex that remembers that a holder left its locked region by an exception (a panic among them): the data it
// guards may then be half-changed, and every later holder can see so and leave the data alone.
#pragma once

#include <atomic>
#include <exception>
#include <mutex>

class PoisonMutex {
 public:
  class Guard {
   public:
    explicit Guard(PoisonMutex& m) : m_(m), exceptions_(std::uncaught_exceptions()) { m_.mutex_.lock(); }
    ~Guard() {
      if (std::uncaught_exceptions() > exceptions_) m_.poisoned_.store(true, std::memory_order_relaxed);
      m_.mutex_.unlock();
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    // Whether an earlier holder left by an exception.
    bool poisoned() const { return m_.poisoned(); }

   private:
    PoisonMutex& m_;
    int exceptions_;
  };

  Guard lock() { return Guard(*this); }
  bool poisoned() const { return poisoned_.load(std::memory_order_relaxed); }

 private:
  std::mutex mutex_;
  std::atomic<bool> poisoned_{false};
};
