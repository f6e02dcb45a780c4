// qor-solve: reads request lines from standard input to the end and prints what each answers.
//
//   qor-solve [--pack FILE [--native echo]]
//
// Without --pack the requests go to the program's own model (shared_model: the embedded pack
// document with the procedure library's native dispatcher); --pack loads a pack document from a file instead (its
// native slot empty, so native procedures answer the engine-defect outcome); --native echo fills the slot with the
// echoing test dispatcher.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "model/registry.h"
#include "qor_solve.h"

namespace {

int usage() {
  std::fputs("usage: qor-solve [--pack FILE [--native echo]]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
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
  PackLoaded loaded;
  if (pack_file) {
    std::ifstream in(*pack_file, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "qor-solve: cannot read %s\n", pack_file->c_str());
      return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    loaded = pack_load_text(text.str());
    if (!loaded.ok()) {
      std::fprintf(stderr, "qor-solve: the pack does not load: %s\n", loaded.error.c_str());
      return 2;
    }
    if (echo) loaded.model->native = qor_solve_echo_native;
    model = &*loaded.model;
  } else if (echo) {
    return usage();
  } else {
    model = &shared_model();
  }
  std::string line;
  std::string out;
  while (std::getline(std::cin, line)) {
    if (std::optional<std::string> answer = qor_solve_line(*model, line)) {
      out = *answer;
      out += '\n';
      std::fwrite(out.data(), 1, out.size(), stdout);
    }
  }
  return 0;
}
