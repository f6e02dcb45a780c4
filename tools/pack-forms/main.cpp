// pack-forms [--check] PACK: makes the documented questions of the pack document PACK anew and
// writes the document back in its layout; with --check it writes nothing and exits with 1 when
// the document differs from what it would write.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "pack_forms.h"

int main(int argc, char** argv) {
  bool check = false;
  std::string path;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--check")
      check = true;
    else
      path = arg;
  }
  if (path.empty()) {
    std::fputs("usage: pack-forms [--check] PACK\n", stderr);
    return 2;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "pack-forms: cannot read %s\n", path.c_str());
    return 2;
  }
  std::stringstream text;
  text << in.rdbuf();
  const std::string before = text.str();
  PackRewritten rewritten = pack_forms_rewrite(before);
  if (!rewritten.error.empty()) {
    std::fprintf(stderr, "pack-forms: %s\n", rewritten.error.c_str());
    return 2;
  }
  if (!check)
    for (const std::string& note : rewritten.notes) std::fprintf(stderr, "pack-forms: note: %s\n", note.c_str());
  if (check) {
    if (rewritten.text == before) return 0;
    std::fprintf(stderr, "pack-forms: %s differs from what its generator writes\n", path.c_str());
    return 1;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << rewritten.text;
  return out ? 0 : 2;
}
