#include "platform/console.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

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

void console_exit(int code) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(code);
}
