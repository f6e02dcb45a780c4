// qor-docgen: makes the catalog and the model document from the pack document, or checks that the files in the
// source tree are what it would make.
//
//   qor-docgen PACK TEXTS CATALOG MODEL           writes CATALOG and MODEL
//   qor-docgen --check PACK TEXTS CATALOG MODEL   exit status 1, with the first differing line, when either differs
//
// TEXTS is the written source of the purposes, formulas, conditions and explanations (tools/docgen/halvorn.texts).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "docgen.h"

namespace {

// How the catalog names and describes Halvorn: one line each, from what its 85 capabilities cover.
const DocgenModelTexts HALVORN = {
    "Halvorn",
    "Earth and atmospheric sciences",
    "Atmospheric thermodynamics and moisture, winds and atmospheric dynamics, radiation balance and climate, "
    "seawater properties, ocean dynamics and waves, seismology, geophysics and geothermics, plate tectonics and "
    "isostasy, geomagnetism, geochronology, sediments, rivers and groundwater",
};

bool read_text(const char* path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool write_text(const char* path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

// Compares a file with what it should hold; says where they first differ.
bool same(const char* path, const std::string& expected) {
  std::string actual;
  if (!read_text(path, actual)) {
    std::fprintf(stderr, "%s: cannot read\n", path);
    return false;
  }
  if (actual == expected) return true;
  std::istringstream a(actual), e(expected);
  std::string la, le;
  int line = 0;
  while (true) {
    ++line;
    bool ga = static_cast<bool>(std::getline(a, la)), ge = static_cast<bool>(std::getline(e, le));
    if (!ga || !ge || la != le) {
      std::fprintf(stderr, "%s:%d: is\n  %s\nshould be\n  %s\n(rerun tools/docgen to make it again)\n", path, line,
                   ga ? la.c_str() : "(end of file)", ge ? le.c_str() : "(end of file)");
      return false;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool check = argc == 6 && std::string(argv[1]) == "--check";
  if (argc != 5 && !check) {
    std::fprintf(stderr, "usage: qor-docgen [--check] PACK TEXTS CATALOG MODEL\n");
    return 2;
  }
  const char* pack_path = argv[check ? 2 : 1];
  const char* texts_path = argv[check ? 3 : 2];
  const char* catalog_path = argv[check ? 4 : 3];
  const char* model_path = argv[check ? 5 : 4];
  std::string pack_text;
  if (!read_text(pack_path, pack_text)) {
    std::fprintf(stderr, "%s: cannot read\n", pack_path);
    return 2;
  }
  PackLoaded pack = pack_load_text(pack_text);
  if (!pack.ok()) {
    std::fprintf(stderr, "%s: %s\n", pack_path, pack.error.c_str());
    return 1;
  }
  std::string texts_source;
  if (!read_text(texts_path, texts_source)) {
    std::fprintf(stderr, "%s: cannot read\n", texts_path);
    return 2;
  }
  DocgenTexts texts = docgen_read_texts(texts_source);
  if (!texts.ok()) {
    std::fprintf(stderr, "%s:%s\n", texts_path, texts.error.substr(5).c_str());
    return 1;
  }
  DocgenResult made = docgen_make(*pack.model, HALVORN, texts);
  if (!made.ok()) {
    std::fprintf(stderr, "%s: %s\n", pack_path, made.error.c_str());
    return 1;
  }
  if (check) return same(catalog_path, made.catalog) && same(model_path, made.model) ? 0 : 1;
  if (!write_text(catalog_path, made.catalog) || !write_text(model_path, made.model)) {
    std::fprintf(stderr, "cannot write the documents\n");
    return 1;
  }
  return 0;
}
