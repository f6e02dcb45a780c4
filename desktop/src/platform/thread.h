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

// Starts `body` on a new detached thread. Answers false, without a message, when the thread cannot be started
// (the body is then dropped unrun). With no `report`, a panic has already been reported by the panic hook and
// is dropped; any other exception is written to standard error as "thread stopped: {}".
bool thread_spawn(std::function<void()> body, std::size_t stack_size = THREAD_STACK_SIZE,
                  ThreadFailureReport report = nullptr);

// Threads that all end before the scope does: `join` (or the destructor) waits for every thread spawned in it.
class ThreadScope {
 public:
  ThreadScope();
  ~ThreadScope();
  ThreadScope(const ThreadScope&) = delete;
  ThreadScope& operator=(const ThreadScope&) = delete;

  // Starts `body` on a new thread of this scope; false when it cannot be started (the body is dropped unrun).
  bool spawn(std::function<void()> body, std::size_t stack_size = THREAD_STACK_SIZE);

  // Waits for every thread spawned so far and answers the failures of those whose body stopped with an
  // exception, in the order the threads were spawned. The scope can be used again afterwards.
  std::vector<ThreadFailure> join();

 private:
  struct Member;
  std::vector<std::unique_ptr<Member>> members_;
};

// Runs `body` and answers the failure when an exception left it: the catch-all at the top of every thread.
std::optional<ThreadFailure> thread_run_guarded(const std::function<void()>& body);
