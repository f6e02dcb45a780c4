// qor-figures: reads figure lines from standard input to the end and prints what each answers.
//
//   qor-figures [--check] [--pack FILE] [--stats] [--svg-dir DIR] [--real-clock]
//
// A render line ({"render": ...}) answers the renderer's body and document; a request line
// ({"key": ...}, see figure_requests.h) answers the figures of the request, on the Halvorn model or,
// with --pack, on a figures fixture pack answered by the fixture's fake dispatcher.
//
// With --check every document an answer holds goes through the strict SVG check (and the ids of
// one answer must differ across its documents); a fault prints "!Check: {fault}" after the
// answer's line and the program ends with status 1. --stats prints "!Stats: solves {}, work {},
// cost {}" after each request's answer; --svg-dir writes each figure to DIR/{line}-{slug}.svg;
// --real-clock reads the monotonic clock instead of the request's manual one.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "figure_requests.h"
#include "model/registry.h"
#include "qor_figures.h"
#include "support/figures_fixture.h"
#include "svg_check.h"

namespace {

int usage() {
  std::fputs("usage: qor-figures [--check] [--pack FILE] [--stats] [--svg-dir DIR] [--real-clock]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool check = false, stats = false;
  std::string pack_file, svg_dir;
  FigureRequestOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--check") {
      check = true;
    } else if (arg == "--stats") {
      stats = true;
    } else if (arg == "--real-clock") {
      options.real_clock = true;
    } else if ((arg == "--pack" || arg == "--svg-dir") && i + 1 < argc) {
      (arg == "--pack" ? pack_file : svg_dir) = argv[++i];
    } else {
      return usage();
    }
  }
  std::optional<Model> fixture;
  if (!pack_file.empty()) {
    std::ifstream in(pack_file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    PackLoaded loaded = pack_load_text(text.str());
    if (!in || !loaded.ok()) {
      std::fprintf(stderr, "qor-figures: cannot load the pack %s: %s\n", pack_file.c_str(), loaded.error.c_str());
      return 2;
    }
    fixture = std::move(*loaded.model);
    fixture->native = figures_fixture_native;
    options.clock_slot = &fixture_clock();
  }
  int status = 0;
  std::string line;
  std::uint64_t line_number = 0;
  while (std::getline(std::cin, line)) {
    ++line_number;
    std::size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos || line[start] == '#') continue;
    JsonParsed parsed = json_parse(line);
    if (parsed.ok() && qor_figures_is_request(*parsed.value)) {
      const Model& model = fixture ? *fixture : shared_model();
      FigureRequestAnswer answer = qor_figures_request(model, *parsed.value, options);
      std::cout << answer.line << '\n';
      if (stats && answer.ok)
        std::cout << "!Stats: solves " << answer.stats.solves << ", work " << answer.stats.work_used << ", cost "
                  << answer.stats.cost << '\n';
      std::vector<std::string> documents;
      for (const Figure& f : answer.figures) {
        documents.push_back(f.svg);
        if (!svg_dir.empty()) {
          std::ofstream out(svg_dir + "/" + std::to_string(line_number) + "-" + f.slug + ".svg", std::ios::binary);
          out << f.svg;
        }
      }
      if (check && !documents.empty()) {
        std::string fault = svg_check_answer(documents);
        if (!fault.empty()) {
          std::cout << "!Check: " << fault << '\n';
          status = 1;
        }
      }
      continue;
    }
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
