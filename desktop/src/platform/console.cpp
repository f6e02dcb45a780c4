#include "platform/console.h"

#include <cstdio>
#include <cstdlib>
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

void console_exit(int code) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(code);
}
