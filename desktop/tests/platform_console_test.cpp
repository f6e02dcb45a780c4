#include <glib.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/thread.h"

namespace {

std::string to_hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

TEST(PlatformConsole, ArgumentsSkipTheProgramNameAndKeepValidTextAsItIs) {
  const char* argv[] = {"qorven", "--ask", "wind speed at 10 m/s \xE2\x80\x93 \xCE\xB1", "", "--theme", nullptr};
  std::vector<std::string> args = console_args(5, argv);
  EXPECT_EQ(args, (std::vector<std::string>{"--ask", "wind speed at 10 m/s \xE2\x80\x93 \xCE\xB1", "", "--theme"}));
  EXPECT_TRUE(console_args(1, argv).empty());
  EXPECT_TRUE(console_args(0, argv).empty());
}

TEST(PlatformConsole, InvalidBytesBecomeOneReplacementPerMaximalSubpart) {
  const std::string R = "\xEF\xBF\xBD";
  struct Case {
    std::string bytes, text;
  } cases[] = {
      {"--he\xFFlp", "--he" + R + "lp"},
      {"\xC0\xAF", R + R},                  // overlong form of "/"
      {"\xE0\x80\xAF", R + R + R},          // overlong three-byte form
      {"\xED\xA0\x80", R + R + R},          // a surrogate
      {"\xF4\x90\x80\x80", R + R + R + R},  // above U+10FFFF
      {"\xE2\x82", R},                      // cut short: one maximal subpart
      {"\xF0\x9F\x98", R},                  // cut short four-byte form
      {"\xE2\x82x", R + "x"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},  // valid four-byte form
      {"\x80\x80", R + R},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(to_hex(c.bytes));
    EXPECT_EQ(console_utf8_lossy(c.bytes), c.text);
  }
}

// Python's bytes.decode("utf-8", "replace") replaces the same maximal subparts: it is the oracle for random bytes.
TEST(PlatformConsole, LossyTextAgreesWithPythonOnRandomBytes) {
  std::mt19937 rng(20240611);
  // Bytes drawn mostly from the lead and continuation ranges, so that near-valid sequences are common.
  const unsigned char pool[] = {'a',  '-',  0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2,
                                0xDF, 0xE0, 0xE2, 0xED, 0xEF, 0xF0, 0xF3, 0xF4, 0xF5, 0xFF};
  std::vector<std::string> inputs;
  for (int i = 0; i < 3000; ++i) {
    std::string s;
    int n = 1 + static_cast<int>(rng() % 12);
    for (int k = 0; k < n; ++k) s += static_cast<char>(pool[rng() % sizeof pool]);
    inputs.push_back(s);
  }
  std::string path = ::testing::TempDir() + "qor-utf8-cases.txt";
  {
    std::ofstream out(path);
    for (const std::string& s : inputs) out << to_hex(s) << "\n";
  }
  std::string command = std::string(QOR_PYTHON3) +
                        " -c \"import sys\nfor line in open(sys.argv[1]): "
                        "print(bytes.fromhex(line.strip()).decode('utf-8', 'replace').encode('utf-8').hex())\" " +
                        path;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::vector<std::string> expected;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe)) {
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    expected.push_back(s);
  }
  ASSERT_EQ(pclose(pipe), 0);
  ASSERT_EQ(expected.size(), inputs.size());
  int disagreements = 0;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    if (to_hex(console_utf8_lossy(inputs[i])) != expected[i] && ++disagreements <= 5)
      ADD_FAILURE() << "input " << to_hex(inputs[i]) << ": ours " << to_hex(console_utf8_lossy(inputs[i]))
                    << ", python " << expected[i];
  }
  EXPECT_EQ(disagreements, 0);
}

TEST(PlatformConsoleDeathTest, ExitEndsAtOnceWithTheCodeAfterFlushing) {
  EXPECT_EXIT(
      {
        static char buffer[256];
        std::setvbuf(stderr, buffer, _IOFBF, sizeof buffer);  // held back until something flushes it
        std::fputs("buffered line", stderr);
        console_exit(3);
      },
      ::testing::ExitedWithCode(3), "buffered line");
  EXPECT_EXIT(console_exit(0), ::testing::ExitedWithCode(0), "");
}

#if defined(__SANITIZE_ADDRESS__)
#define QOR_CONSOLE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QOR_CONSOLE_SANITIZED 1
#endif
#endif

// The address space in use, in bytes.
std::size_t address_space() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Recurses until the stack runs out (4 KiB a level; the bound is never reached).
int overflow(int depth) {
  volatile char frame[4096];
  frame[depth % sizeof frame] = static_cast<char>(depth);
  if (depth > (1 << 30)) return frame[0];
  return overflow(depth + 1) + frame[(depth * 7) % sizeof frame];
}

// A thread of 1 MiB of stack whose stack runs out, with or without a fault stack: the stack pointer then points
// where nothing can be pushed, as after a jump through a broken jump buffer.
void overflow_on_a_thread(bool fault_stack) {
  ThreadScope scope;
  scope.spawn(
      [fault_stack] {
        std::optional<ConsoleFaultStack> stack;
        if (fault_stack) stack.emplace();
        overflow(0);
      },
      std::size_t{1} << 20);
  scope.join();
}

// Under a limit of address space, a library's fatal end while (almost) none of it is free, or GLib's error that it
// could not allocate or start a thread, is memory that ran out: the process ends with the line and exit code 1.
// With room left, without a limit, or for another GLib error, the process ends as it would have.
TEST(PlatformConsoleDeathTest, AFatalEndWhenMemoryRanOutEndsWithTheLine) {
#ifdef QOR_CONSOLE_SANITIZED
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::size_t little = std::size_t{8} << 20, much = std::size_t{1} << 30;
  struct Case {
    const char* what;
    std::optional<std::size_t> room;  // the limit: the address space in use and this much; none: no limit
    std::function<void()> end;
    int signal;  // 0: the line and exit code 1
  } cases[] = {
      {"a fault with little room", little, [] { std::raise(SIGSEGV); }, 0},
      {"an abort with little room", little, [] { std::abort(); }, 0},
      {"a trap with little room", little, [] { std::raise(SIGTRAP); }, 0},
      {"a lost stack with little room, on a fault stack", little, [] { overflow_on_a_thread(true); }, 0},
      {"a lost stack with little room, without one", little, [] { overflow_on_a_thread(false); }, SIGSEGV},
      {"a fault with room", much, [] { std::raise(SIGSEGV); }, SIGSEGV},
      {"a fault without a limit", std::nullopt, [] { std::raise(SIGSEGV); }, SIGSEGV},
      {"GLib without memory, with room", much,
       [] { g_log("GLib", G_LOG_LEVEL_ERROR, "gmem.c:136: failed to allocate 4096 bytes"); }, 0},
      {"GLib without a thread, with room", much,
       [] {
         g_log("GLib", G_LOG_LEVEL_ERROR,
               "creating thread 'x': Error creating thread: Resource temporarily unavailable");
       },
       0},
      {"another GLib error, with room", much, [] { g_log("GLib", G_LOG_LEVEL_ERROR, "something else"); }, SIGTRAP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto run = [&] {
      if (c.room) {
        rlimit limit;
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = address_space() + *c.room;
        setrlimit(RLIMIT_AS, &limit);
      }
      console_exit_on_memory_faults("QORVEN: out of memory");
      c.end();
    };
    if (c.signal == 0)
      EXPECT_EXIT(run(), ::testing::ExitedWithCode(1), "QORVEN: out of memory\n$");
    else
      EXPECT_EXIT(run(), ::testing::KilledBySignal(c.signal), "");
  }
#endif
}

}  // namespace
