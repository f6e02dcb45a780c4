/*
 * Reads fixture pack texts from the source tree and loads two Models lazily, on first call. Each
 * Model sits behind a static pointer that is never freed, so every call returns the same address
 * for the whole run.
 */
#include "support/ask_support.h"

#include <fstream>
#include <sstream>

#include "panic.h"

std::string ask_fixture_text(const std::string& name) {
  // If the file cannot be opened, nothing is read and the returned text is empty.
  std::ifstream in(std::string(QOR_SOURCE_DIR) + "/qor-engine/tests/fixtures/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

const Model& ask_fixture_model() {
  static const Model* model = [] {
    PackLoaded loaded = pack_load_text(ask_fixture_text("ask_pack.json"));
    qor_assert(loaded.ok(), "the question reader's fixture pack loads");
    return new Model(std::move(*loaded.model));
  }();
  return *model;
}

const Model& ask_real_model() {
  static const Model* model = [] {
    PackLoaded loaded = load_pack();
    qor_assert(loaded.ok(), "the embedded pack loads");
    return new Model(std::move(*loaded.model));
  }();
  return *model;
}
