// qor-ask --match: one line of matches per question.

#include "qor_ask_match.h"

#include <memory>
#include <vector>

#include "ask/build.h"
#include "ask/literal.h"
#include "ask/words.h"
#include "json.h"
#include "utf8.h"

// Invalid UTF-8 is first replaced by utf8_lossy's output, which is held in valid because line then
// views it. Each match becomes [position, key, inputs]; a form without a key shows '!' followed by
// its outcome instead, and inputs follow the order of match.inputs.
std::string qor_ask_match_line(std::span<const FormTemplate> forms, const FormBuckets& buckets, std::string_view line) {
  std::string valid;
  if (!utf8_valid(line)) {
    valid = utf8_lossy(line);
    line = valid;
  }
  std::vector<QuestionToken> tokens = ask_tokenize(line);
  auto [start, end] = ask_strip_fillers(tokens);
  std::span<const QuestionToken> question(tokens.data() + start, end - start);
  Json out = Json::array();
  for (FormMatch& match : ask_match_forms(forms, buckets, question)) {
    const FormTemplate& form = forms[match.position];
    Json inputs = Json::object();
    for (auto& [name, value] : match.inputs) inputs.members().emplace_back(name, ask_input_to_json(value));
    out.push(Json::array({Json::integer(static_cast<std::int64_t>(match.position)),
                          Json::string(form.key.empty() ? "!" + form.outcome : form.key), std::move(inputs)}));
  }
  return json_write(out);
}

std::string qor_ask_match(std::string_view line) {
  // The buckets of the index in hand, made again only when the cache hands out another index.
  thread_local std::shared_ptr<const AskIndex> held;
  thread_local FormBuckets buckets;
  // Indexes are compared by pointer, so any index handed out anew rebuilds the buckets, even an
  // equal one; each thread keeps its own held index and buckets.
  std::shared_ptr<const AskIndex> index = ask_index();
  if (index != held) {
    held = index;
    buckets = ask_form_buckets(index->forms);
  }
  return qor_ask_match_line(index->forms, buckets, line);
}
