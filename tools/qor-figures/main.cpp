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
// cost {}" after each request's answer; --svg-dir writes each figure to DIR/{line}-{slug}.svg (a folder
// that cannot be written to, or a figure file that cannot be written, is an error);
// --real-clock reads the monotonic clock instead of the request's manual one.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "figure_requests.h"
#include "line_driver.h"
#include "model/registry.h"
#include "qor_figures.h"
#include "support/figures_fixture.h"
#include "svg_check.h"

namespace {

int usage() {
  std::fputs("usage: qor-figures [--check] [--pack FILE] [--stats] [--svg-dir DIR] [--real-clock]\n", stderr);
  return 2;
}

// Writes `text` to a new file at `path`; false when it cannot be written in full.
bool figures_write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  return !out.fail();
}

int qor_figures_run(int argc, char** argv) {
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
  if (!svg_dir.empty()) {
    struct stat folder;
    if (::stat(svg_dir.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode) || ::access(svg_dir.c_str(), W_OK) != 0) {
      std::fprintf(stderr, "qor-figures: cannot write to %s\n", svg_dir.c_str());
      return 2;
    }
  }
  std::optional<Model> fixture;
  if (!pack_file.empty()) {
    fixture = driver_load_pack("qor-figures", pack_file);
    if (!fixture) return 2;
    fixture->native = figures_fixture_native;
    options.clock_slot = &fixture_clock();
  }
  int status = 0;
  std::uint64_t line_number = 0;
  auto answer_line = [&](std::string_view line, std::string& out) -> std::optional<std::string> {
    ++line_number;
    std::size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos || line[start] == '#') return std::nullopt;
    JsonParsed parsed = json_parse(line);
    if (parsed.ok() && qor_figures_is_request(*parsed.value)) {
      const Model& model = fixture ? *fixture : shared_model();
      FigureRequestAnswer answer = qor_figures_request(model, *parsed.value, options);
      out += answer.line;
      out += '\n';
      if (stats && answer.ok)
        out += "!Stats: solves " + std::to_string(answer.stats.solves) + ", work " +
               std::to_string(answer.stats.work_used) + ", cost " + std::to_string(answer.stats.cost) + "\n";
      std::vector<std::string> documents;
      for (const Figure& f : answer.figures) {
        documents.push_back(f.svg);
        if (!svg_dir.empty()) {
          std::string path = svg_dir + "/" + std::to_string(line_number) + "-" + f.slug + ".svg";
          if (!figures_write_file(path, f.svg)) return "cannot write " + path;
        }
      }
      if (check && !documents.empty()) {
        std::string fault = svg_check_answer(documents);
        if (!fault.empty()) {
          out += "!Check: " + fault + "\n";
          status = 1;
        }
      }
      return std::nullopt;
    }
    std::optional<FiguresAnswer> answer = qor_figures_line(line);
    if (!answer) return std::nullopt;
    out += answer->line;
    out += '\n';
    if (check && answer->svg) {
      SvgChecked checked = svg_check(*answer->svg);
      if (!checked.ok()) {
        out += "!Check: " + checked.error + "\n";
        status = 1;
      }
    }
    return std::nullopt;
  };
  int ended = driver_lines("qor-figures", answer_line);
  return ended != 0 ? ended : status;
}

}  // namespace

int main(int argc, char** argv) { return driver_main("qor-figures", argc, argv, qor_figures_run); }
