// qor-figures: reads figure lines from standard input to the end and prints what each answers.
//
//   qor-figures [--check]
//
// With --check every document an answer holds goes through the strict SVG check; a fault prints
// "!Check: {fault}" after the answer's line and the program ends with status 1.
#include <cstdio>
#include <iostream>
#include <string>

#include "qor_figures.h"
#include "svg_check.h"

int main(int argc, char** argv) {
  bool check = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--check") {
      check = true;
    } else {
      std::fputs("usage: qor-figures [--check]\n", stderr);
      return 2;
    }
  }
  int status = 0;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::optional<FiguresAnswer> answer = qor_figures_line(line);
    if (!answer) continue;
    std::cout << answer->line << '\n';
    if (check && answer->svg) {
      SvgChecked checked = svg_check(*answer->svg);
      if (!checked.ok()) {
        std::cout << "!Check: " << checked.error << '\n';
        status = 1;
      }
    }
  }
  std::cout.flush();
  return status;
}
