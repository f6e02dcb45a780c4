// Threads with a settable stack size, detached or scoped, from which no exception ever escapes.
//
// Every thread the desktop starts reserves THREAD_STACK_SIZE unless it names another size. The body runs inside a
// catch-all: a `Panic` (a program defect) or any other exception that reaches the top of the thread is turned into
// a `ThreadFailure` and handed to the starter's report instead of ending the process.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

inline constexpr std::size_t THREAD_STACK_SIZE = std::size_t{64} << 20;

// What stopped a thread body: a panic (its message) or another exception (its what() text).
struct ThreadFailure {
  bool panic = false;
  std::string message;
};

// Receives the failure of a detached thread, on that thread, just before it ends.
using ThreadFailureReport = std::function<void(const ThreadFailure&)>;

// Whether a thread started; when it did not, the system's error number saying why: EAGAIN when the system lacks
// the memory for its stack or the threads for another one, EINVAL for a stack size it refuses, ENOMEM when the
// thread's own records could not be allocated.
struct ThreadStart {
  int error = 0;
  explicit operator bool() const { return error == 0; }
  // The system's text for the error number, e.g. "Resource temporarily unavailable".
  std::string reason() const;
};

// Starts `body` on a new detached thread; when the thread cannot be started the body is dropped unrun. With no
// `report`, a panic has already been reported by the panic hook and is dropped; any other exception is written
// to standard error as "thread stopped: {}".
ThreadStart thread_spawn(std::function<void()> body, std::size_t stack_size = THREAD_STACK_SIZE,
                         ThreadFailureReport report = nullptr);

// Threads that all end before the scope does: `join` (or the destructor) waits for every thread spawned in it.
class ThreadScope {
 public:
  ThreadScope();
  ~ThreadScope();
  ThreadScope(const ThreadScope&) = delete;
  ThreadScope& operator=(const ThreadScope&) = delete;

  // Starts `body` on a new thread of this scope; when it cannot be started the body is dropped unrun.
  ThreadStart spawn(std::function<void()> body, std::size_t stack_size = THREAD_STACK_SIZE);

  // Waits for every thread spawned so far and answers the failures of those whose body stopped with an
  // exception, in the order the threads were spawned. The scope can be used again afterwards. Every thread has
  // ended even when the list itself cannot be allocated (std::bad_alloc).
  std::vector<ThreadFailure> join();

 private:
  struct Member;
  // Waits for every thread spawned so far; allocates nothing, so the destructor cannot fail.
  void join_threads();
  std::vector<std::unique_ptr<Member>> members_;
};

// Runs `body` and answers the failure when an exception left it: the catch-all at the top of every thread.
std::optional<ThreadFailure> thread_run_guarded(const std::function<void()>& body);
