#include "platform/console.h"

#include <fcntl.h>
#include <glib.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string_view>

#include "utf8.h"

std::string console_utf8_lossy(std::string_view bytes) { return utf8_lossy(bytes); }

std::vector<std::string> console_args(int argc, const char* const* argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i)
    if (argv[i]) args.push_back(console_utf8_lossy(argv[i]));
  return args;
}

void console_attach() {}

void console_keep_running_on_closed_output() { std::signal(SIGPIPE, SIG_IGN); }

std::optional<ConsoleOutputError> console_output_error() {
  // The system's reason is read only right after a flush that failed: errno means nothing after one that worked.
  int error = 0;
  bool was_bad = std::cout.bad();
  std::cout.flush();  // the C++ stream writes through the C one: this flushes stdout
  if (!was_bad && std::cout.bad()) error = errno;
  if (std::fflush(stdout) != 0 && error == 0) error = errno;
  if (!std::cout.bad() && !std::ferror(stdout)) return std::nullopt;
  ConsoleOutputError failed;
  if (error != 0) failed.reason = std::strerror(error);
  return failed;
}

namespace {

// What console_on_memory_fault reads, set before it is installed.
std::string g_memory_line;   // the line and its line feed
std::size_t g_memory_limit;  // bytes of address space
std::size_t g_page_size;

// The process's address space in bytes, from /proc/self/statm with calls a signal handler may make; 0 when unknown.
std::size_t console_address_space() {
  int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[32];
  ssize_t n = ::read(fd, text, sizeof text);
  ::close(fd);
  std::size_t pages = 0;
  for (ssize_t i = 0; i < n && text[i] >= '0' && text[i] <= '9'; ++i) pages = pages * 10 + (text[i] - '0');
  return pages * g_page_size;
}

[[noreturn]] void console_exit_out_of_memory() {
  for (std::size_t done = 0; done < g_memory_line.size();) {
    ssize_t n = ::write(STDERR_FILENO, g_memory_line.data() + done, g_memory_line.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::_exit(1);
}

void console_on_memory_fault(int signal) {
  std::size_t used = console_address_space();
  if (used != 0 && used + CONSOLE_MEMORY_MARGIN > g_memory_limit) console_exit_out_of_memory();
  // The default action ends the process as it would have without the handler.
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// GLib's fatal errors, after GLib's message on its own line: one that says GLib could not allocate or start a
// thread ends the process here, any other returns to GLib, which ends the process with its trap. They are told by
// the message because the address space GLib lacked may have been freed again by another thread by now. (GLib's
// default handler is not called: it ends the process itself.)
void console_on_glib_error(const gchar* domain, GLogLevelFlags, const gchar* message, gpointer) {
  std::string_view text = message ? message : "";
  std::fprintf(stderr, "%s: %.*s\n", domain ? domain : "GLib", static_cast<int>(text.size()), text.data());
  if (text.find("failed to allocate") != std::string_view::npos ||
      text.find("creating thread") != std::string_view::npos)
    console_exit_out_of_memory();
}

}  // namespace

void console_exit_on_memory_faults(std::string line) {
  rlimit limit;
  if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return;
  long page = ::sysconf(_SC_PAGESIZE);
  g_page_size = page > 0 ? static_cast<std::size_t>(page) : 4096;
  g_memory_limit = static_cast<std::size_t>(limit.rlim_cur);
  g_memory_line = std::move(line) + "\n";
  struct sigaction action = {};
  action.sa_handler = console_on_memory_fault;
  action.sa_flags = SA_ONSTACK;  // on a thread's ConsoleFaultStack where it has one
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGSEGV, SIGBUS, SIGABRT, SIGTRAP}) ::sigaction(signal, &action, nullptr);
  g_log_set_handler("GLib", static_cast<GLogLevelFlags>(G_LOG_LEVEL_ERROR | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION),
                    console_on_glib_error, nullptr);
}

ConsoleFaultStack::ConsoleFaultStack() {
  stack_t stack = {};
  stack.ss_sp = stack_;
  stack.ss_size = sizeof stack_;
  installed_ = ::sigaltstack(&stack, nullptr) == 0;
}

ConsoleFaultStack::~ConsoleFaultStack() {
  if (!installed_) return;
  stack_t none = {};
  none.ss_flags = SS_DISABLE;
  ::sigaltstack(&none, nullptr);
}

void console_exit(int code) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(code);
}
