// Threads on POSIX threads: std::thread cannot set a stack size, so every thread is made with pthread_create and an
// attribute that carries the size.
#include "platform/thread.h"

#include <cxxabi.h>
#include <pthread.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <exception>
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

// Starts `entry(arg)` on a new thread with the given stack; answers whether it started.
bool thread_start(pthread_t* thread, std::size_t stack_size, bool detached, void* (*entry)(void*), void* arg) {
  std::optional<std::size_t> bytes = thread_stack_bytes(stack_size);
  if (!bytes) return false;
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  bool ok = pthread_attr_setstacksize(&attr, *bytes) == 0 &&
            pthread_attr_setdetachstate(&attr, detached ? PTHREAD_CREATE_DETACHED : PTHREAD_CREATE_JOINABLE) == 0 &&
            pthread_create(thread, &attr, entry, arg) == 0;
  pthread_attr_destroy(&attr);
  return ok;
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
  try {
    body();
    return std::nullopt;
  } catch (abi::__forced_unwind&) {
    throw;  // thread cancellation unwinds through here and must go on
  } catch (const Panic& p) {
    return ThreadFailure{true, p.message()};
  } catch (const std::exception& e) {
    return ThreadFailure{false, e.what()};
  } catch (...) {
    return ThreadFailure{false, "an exception of unknown type"};
  }
}

bool thread_spawn(std::function<void()> body, std::size_t stack_size, ThreadFailureReport report) {
  auto job = std::make_unique<Detached>(Detached{std::move(body), std::move(report)});
  pthread_t thread;
  if (!thread_start(&thread, stack_size, true, detached_entry, job.get())) return false;
  job.release();  // the thread owns it now
  return true;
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

ThreadScope::~ThreadScope() { join(); }

bool ThreadScope::spawn(std::function<void()> body, std::size_t stack_size) {
  auto member = std::make_unique<Member>();
  member->body = std::move(body);
  if (!thread_start(&member->thread, stack_size, false, Member::entry, member.get())) return false;
  members_.push_back(std::move(member));
  return true;
}

std::vector<ThreadFailure> ThreadScope::join() {
  std::vector<ThreadFailure> failures;
  for (auto& m : members_) {
    pthread_join(m->thread, nullptr);
    if (m->failure) failures.push_back(std::move(*m->failure));
  }
  members_.clear();
  return failures;
}
