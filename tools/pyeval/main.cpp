// pyeval: reads lines from standard input to the end and prints what each prints.
// With --per-line, every input line gives exactly one output line (empty where nothing prints).
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "pyeval.h"

int main(int argc, char** argv) {
  bool per_line = argc > 1 && std::string_view(argv[1]) == "--per-line";
  std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  std::string out = pyeval_run_text(input, per_line);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
