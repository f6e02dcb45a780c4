// Threads on POSIX threads: std::thread cannot set a stack size, so every thread is made with pthread_create and an
// attribute that carries the size.
#include "platform/thread.h"

#include <cxxabi.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <exception>
#include <new>
#include <string_view>
#include <system_error>
#include <utility>

#include "panic.h"

namespace {

// The size rounded up to whole pages and to the system's minimum; nothing when rounding would overflow.
std::optional<std::size_t> thread_stack_bytes(std::size_t wanted) {
  long page = sysconf(_SC_PAGESIZE);
  std::size_t unit = page > 0 ? static_cast<std::size_t>(page) : 4096;
  std::size_t minimum = static_cast<std::size_t>(PTHREAD_STACK_MIN);
  std::size_t size = wanted < minimum ? minimum : wanted;
  if (size > SIZE_MAX - (unit - 1)) return std::nullopt;
  return (size + unit - 1) / unit * unit;
}

// Starts `entry(arg)` on a new thread with the given stack; answers 0, or the error number of the step that failed.
int thread_start(pthread_t* thread, std::size_t stack_size, bool detached, void* (*entry)(void*), void* arg) {
  std::optional<std::size_t> bytes = thread_stack_bytes(stack_size);
  if (!bytes) return EINVAL;
  pthread_attr_t attr;
  int error = pthread_attr_init(&attr);
  if (error != 0) return error;
  error = pthread_attr_setstacksize(&attr, *bytes);
  if (error == 0)
    error = pthread_attr_setdetachstate(&attr, detached ? PTHREAD_CREATE_DETACHED : PTHREAD_CREATE_JOINABLE);
  if (error == 0) error = pthread_create(thread, &attr, entry, arg);
  pthread_attr_destroy(&attr);
  return error;
}

struct Detached {
  std::function<void()> body;
  ThreadFailureReport report;
};

void* detached_entry(void* arg) {
  std::unique_ptr<Detached> job(static_cast<Detached*>(arg));
  std::optional<ThreadFailure> failure = thread_run_guarded(job->body);
  if (!failure) return nullptr;
  if (job->report) {
    // The report is the starter's own code: it too must not let an exception end the process.
    thread_run_guarded([&] { job->report(*failure); });
  } else if (!failure->panic) {
    std::fprintf(stderr, "thread stopped: %s\n", failure->message.c_str());
  }
  return nullptr;
}

}  // namespace

std::optional<ThreadFailure> thread_run_guarded(const std::function<void()>& body) {
  // Copying the message allocates; when memory has run out that fails too, and the failure answered is the
  // allocation's own (its text fits a string without allocating), since nothing may leave the thread.
  auto failure = [](bool panic, std::string_view message) {
    try {
      return ThreadFailure{panic, std::string(message)};
    } catch (const std::bad_alloc&) {
      return ThreadFailure{false, "std::bad_alloc"};
    }
  };
  try {
    body();
    return std::nullopt;
  } catch (abi::__forced_unwind&) {
    throw;  // thread cancellation unwinds through here and must go on
  } catch (const Panic& p) {
    return failure(true, p.message());
  } catch (const std::exception& e) {
    return failure(false, e.what());
  } catch (...) {
    return failure(false, "an exception of unknown type");
  }
}

std::string ThreadStart::reason() const { return std::system_category().message(error); }

ThreadStart thread_spawn(std::function<void()> body, std::size_t stack_size, ThreadFailureReport report) {
  std::unique_ptr<Detached> job;
  try {
    job = std::make_unique<Detached>(Detached{std::move(body), std::move(report)});
  } catch (const std::bad_alloc&) {
    return ThreadStart{ENOMEM};
  }
  pthread_t thread;
  if (int error = thread_start(&thread, stack_size, true, detached_entry, job.get())) return ThreadStart{error};
  job.release();  // the thread owns it now
  return ThreadStart{};
}

struct ThreadScope::Member {
  std::function<void()> body;
  pthread_t thread{};
  std::optional<ThreadFailure> failure;

  static void* entry(void* arg) {
    Member* m = static_cast<Member*>(arg);
    m->failure = thread_run_guarded(m->body);
    return nullptr;
  }
};

ThreadScope::ThreadScope() = default;

ThreadScope::~ThreadScope() { join_threads(); }

ThreadStart ThreadScope::spawn(std::function<void()> body, std::size_t stack_size) {
  // The member is listed before its thread starts, so that a running thread's member is never dropped.
  try {
    members_.push_back(std::make_unique<Member>());
  } catch (const std::bad_alloc&) {
    return ThreadStart{ENOMEM};
  }
  Member& member = *members_.back();
  member.body = std::move(body);
  if (int error = thread_start(&member.thread, stack_size, false, Member::entry, &member)) {
    members_.pop_back();
    return ThreadStart{error};
  }
  return ThreadStart{};
}

void ThreadScope::join_threads() {
  for (auto& m : members_) pthread_join(m->thread, nullptr);
}

std::vector<ThreadFailure> ThreadScope::join() {
  join_threads();
  std::vector<std::unique_ptr<Member>> ended = std::move(members_);
  members_.clear();
  std::vector<ThreadFailure> failures;
  for (auto& m : ended)
    if (m->failure) failures.push_back(std::move(*m->failure));
  return failures;
}
