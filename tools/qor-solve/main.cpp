// qor-solve: reads request lines from standard input to the end and prints what each answers.
//
//   qor-solve [--pack FILE [--native echo]]
//
// Without --pack the requests go to the program's own model (shared_model: the embedded pack
// document with the procedure library's native dispatcher); --pack loads a pack document from a file instead (its
// native slot empty, so native procedures answer the engine-defect outcome); --native echo fills the slot with the
// echoing test dispatcher.
#include <cstdio>
#include <string>
#include <string_view>

#include "line_driver.h"
#include "model/registry.h"
#include "qor_solve.h"

namespace {

int usage() {
  std::fputs("usage: qor-solve [--pack FILE [--native echo]]\n", stderr);
  return 2;
}

int qor_solve_run(int argc, char** argv) {
  std::optional<std::string> pack_file;
  bool echo = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--pack" && i + 1 < argc) {
      pack_file = argv[++i];
    } else if (arg == "--native" && i + 1 < argc && std::string_view(argv[i + 1]) == "echo") {
      echo = true;
      ++i;
    } else {
      return usage();
    }
  }
  const Model* model = nullptr;
  std::optional<Model> loaded;
  if (pack_file) {
    loaded = driver_load_pack("qor-solve", *pack_file);
    if (!loaded) return 2;
    if (echo) loaded->native = qor_solve_echo_native;
    model = &*loaded;
  } else if (echo) {
    return usage();
  } else {
    model = &shared_model();
  }
  return driver_lines("qor-solve", [model](std::string_view line, std::string& out) -> std::optional<std::string> {
    if (std::optional<std::string> answer = qor_solve_line(*model, line)) {
      out += *answer;
      out += '\n';
    }
    return std::nullopt;
  });
}

}  // namespace

int main(int argc, char** argv) { return driver_main("qor-solve", argc, argv, qor_solve_run); }
