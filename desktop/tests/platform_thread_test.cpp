/*
 * Checks the platform thread layer: detached threads from thread_spawn and threads grouped in a
 * ThreadScope get the stack size asked for, exceptions never escape a thread, and starts that fail
 * report an errno and its text without running the body. Each test gets a worker's result back
 * through a std::promise, so the test thread blocks on the future until the worker has set it. A
 * ThreadScope collects the failures of its threads, hands them over in spawn order from join(),
 * and its destructor waits for any threads still running.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

#include "panic.h"
#include "platform/thread.h"

namespace {

// The stack size the calling thread was given.
std::size_t own_stack_size() {
  pthread_attr_t attr;
  std::size_t size = 0;
  // If the attributes cannot be read, size stays 0, so the stack size checks fail instead of
  // passing.
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    pthread_attr_getstacksize(&attr, &size);
    pthread_attr_destroy(&attr);
  }
  return size;
}

// Touches `depth` frames of 64 KiB each: 48 MiB for 768 frames, far beyond a default 8 MiB stack.
int deep(int depth) {
  // The frame is volatile so the compiler keeps the whole 64 KiB buffer, and memset writes every
  // page of it.
  volatile char frame[64 * 1024];
  std::memset(const_cast<char*>(frame), depth & 0xff, sizeof frame);
  if (depth == 0) return frame[100];
  // The addition after the call keeps this from being a tail call, so all frames are live at the
  // deepest point; depth never exceeds 768, so the index stays inside the frame.
  return deep(depth - 1) + frame[depth % sizeof frame];
}

TEST(PlatformThread, DetachedThreadHasTheLargeStackAndSurvivesDeepRecursion) {
  std::promise<std::pair<std::size_t, int>> done;
  ASSERT_TRUE(thread_spawn([&] { done.set_value({own_stack_size(), deep(768)}); }));
  auto [size, value] = done.get_future().get();
  // Reaching this line at all shows the 768-frame recursion fit; the value itself does not matter.
  EXPECT_GE(size, THREAD_STACK_SIZE);
  (void)value;
}

TEST(PlatformThread, AnExceptionNeverLeavesADetachedThread) {
  struct Case {
    const char* what;
    std::function<void()> body;
    ThreadFailure expected;
  } cases[] = {
      {"panic", [] { throw Panic("the bundled model data is valid"); }, {true, "the bundled model data is valid"}},
      {"standard exception", [] { throw std::runtime_error("disk on fire"); }, {false, "disk on fire"}},
      {"anything else", [] { throw 42; }, {false, "an exception of unknown type"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::promise<ThreadFailure> reported;
    // The third argument receives the failure; if it were never called, get() on the next line
    // would block forever.
    ASSERT_TRUE(thread_spawn(c.body, THREAD_STACK_SIZE, [&](const ThreadFailure& f) { reported.set_value(f); }));
    ThreadFailure f = reported.get_future().get();
    EXPECT_EQ(f.panic, c.expected.panic);
    EXPECT_EQ(f.message, c.expected.message);
  }
}

TEST(PlatformThread, ScopedThreadsAllEndInTheScopeAndReportTheirFailuresInOrder) {
  std::atomic<int> ran{0};
  ThreadScope scope;
  for (int i = 0; i < 8; ++i) {
    ASSERT_TRUE(scope.spawn([&ran, i] {
      ran.fetch_add(1);
      if (i == 2) throw Panic("worker two");
      if (i == 5) throw std::logic_error("worker five");
    }));
  }
  // Failures come in spawn order, so worker two comes before worker five even if five finished
  // first.
  std::vector<ThreadFailure> failures = scope.join();
  EXPECT_EQ(ran.load(), 8);
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_TRUE(failures[0].panic);
  EXPECT_EQ(failures[0].message, "worker two");
  EXPECT_FALSE(failures[1].panic);
  EXPECT_EQ(failures[1].message, "worker five");
  // The scope serves again after a join, with the size the caller names.
  std::size_t size = 0;
  // 16 << 20 is 16 MiB; the EXPECT_LT below shows the named size replaces the larger default.
  ASSERT_TRUE(scope.spawn([&] { size = own_stack_size(); }, std::size_t{16} << 20));
  EXPECT_TRUE(scope.join().empty());
  EXPECT_GE(size, std::size_t{16} << 20);
  EXPECT_LT(size, THREAD_STACK_SIZE);
}

TEST(PlatformThread, AThreadThatCannotStartIsDroppedUnrunAndSaysWhy) {
  struct Case {
    const char* what;
    std::size_t stack_size;
    int error;
    const char* reason;
  } cases[] = {
      // More address space than the machine has: the system cannot map the stack.
      {"a stack beyond the address space", std::size_t{1} << 50, EAGAIN, "Resource temporarily unavailable"},
      {"a stack size that cannot be rounded to pages", SIZE_MAX, EINVAL, "Invalid argument"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::atomic<bool> ran{false};
    // A failed start converts to false, carries the errno in error, and gives its text from
    // reason().
    ThreadStart detached = thread_spawn([&] { ran = true; }, c.stack_size);
    EXPECT_FALSE(detached);
    EXPECT_EQ(detached.error, c.error);
    EXPECT_EQ(detached.reason(), c.reason);
    ThreadScope scope;
    ThreadStart scoped = scope.spawn([&] { ran = true; }, c.stack_size);
    EXPECT_FALSE(scoped);
    EXPECT_EQ(scoped.error, c.error);
    // A spawn that failed leaves nothing for join to report, and ran stays false because neither
    // body ran.
    EXPECT_TRUE(scope.join().empty());
    EXPECT_FALSE(ran.load());
  }
}

TEST(PlatformThread, DestroyingAScopeWaitsForItsThreads) {
  std::atomic<int> finished{0};
  {
    ThreadScope scope;
    // Each thread adds 1 after a 16-frame (1 MiB) recursion; the scope's destructor at the closing
    // brace must join all four before finished is read.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(scope.spawn([&] { finished.fetch_add(deep(16) * 0 + 1); }));
  }
  EXPECT_EQ(finished.load(), 4);
}

}  // namespace
