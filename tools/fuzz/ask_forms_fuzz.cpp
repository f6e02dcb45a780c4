// A documented question and a question: the bytes up to the first line break are read as a form
// (JSON), the rest as a question. The template builder answers a template or none; a template's
// slots point inside its tokens and its mask is as long as its tokens; the question matched
// against it answers none or one value per slot; the template's own question matches it when it
// has no slot that reads a list element. Seeds: the pack's forms, each with its question or one
// of its checks' questions. Runs on a fixture model with a formula capability.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

#include "ask/forms.h"
#include "ask/match.h"
#include "ask/words.h"
#include "json.h"
#include "pack/pack.h"

namespace {

const Model& fixture_model() {
  static const Model model = [] {
    std::ifstream in(QOR_SOURCE_DIR "/qor-engine/tests/fixtures/ask_forms_pack.json");
    std::stringstream text;
    text << in.rdbuf();
    PackLoaded loaded = pack_load_text(text.str());
    if (!loaded.ok()) std::abort();
    return std::move(*loaded.model);
  }();
  return model;
}

std::vector<QuestionToken> trimmed(std::string_view q) {
  std::vector<QuestionToken> tokens = ask_tokenize(q);
  auto [start, end] = ask_strip_fillers(tokens);
  return {tokens.begin() + static_cast<std::ptrdiff_t>(start), tokens.begin() + static_cast<std::ptrdiff_t>(end)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::size_t cut = bytes.find('\n');
  std::string_view form_text = bytes.substr(0, cut);
  std::string_view q = cut == std::string_view::npos ? std::string_view() : bytes.substr(cut + 1);
  JsonParsed parsed = json_parse(form_text);
  if (!parsed.ok()) return 0;
  std::optional<FormTemplate> form = ask_build_forms(fixture_model(), *parsed.value);
  if (!form) return 0;
  if (form->unit_mask.size() != form->tokens.size()) std::abort();
  if (form->outcome != "SOLVED" && (!form->key.empty() || !form->slots.empty() || form->target)) std::abort();
  for (const FormSlot& slot : form->slots)
    if (const auto* from = std::get_if<SlotFromToken>(&slot.binding); from && from->token >= form->tokens.size())
      std::abort();
  std::optional<InputList> read = ask_match_form(*form, trimmed(q));
  if (read && read->size() != form->slots.size()) std::abort();
  std::optional<InputList> own = ask_match_form(*form, form->tokens);
  if (own && own->size() != form->slots.size()) std::abort();
  return 0;
}
