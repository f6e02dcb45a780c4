// The question reader's entry; see ask.h.
#include "ask/ask.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "ask/build.h"
#include "ask/formula_pending.h"
#include "ask/literal.h"
#include "ask/match.h"
#include "ask/order.h"
#include "ask/phrases.h"
#include "ask/search.h"
#include "engine/engine.h"
#include "utf8.h"

// Turns a free-text question into a JSON reply that names a capability and either solves it, asks
// for more input or refuses. ask() first checks length, then tries the documented question forms:
// one agreeing match is solved or refused at once, and disagreeing matches are reported as
// AMBIGUOUS. Otherwise it scores capabilities by the question's words and builds one reading per
// strong candidate, from formulas and procedures. It then adds doubts and hands the sorted
// readings to ask_decide, which chooses among solving, NEEDS_INPUT, AMBIGUOUS and OUT_OF_SCOPE.
// ask_solve_reading builds every reply that carries a reading, and ask_refusal builds every reply
// that does not.
const std::vector<std::string_view> ASK_MEANING_CHANGING_WORDS = {
    "no",       "not",       "nor",      "cant",      "dont",     "isnt",      "wont",
    "omit",     "never",     "arent",    "except",    "ignore",   "rather",    "cannot",
    "doesnt",   "without",   "neither",  "instead",   "neglect",  "ignoring",  "shouldnt",
    "omitting", "excluding", "clockwise", "neglecting", "anticlockwise", "counterclockwise"};

namespace {

// A text as the debug line of a reading quotes it, character by character: double-quoted, with
// \" \\ \n \r \t, and \u{hex} for every other C0 control (NUL too), DEL and the C1 controls.
// The procedure library's QOR_DEBUG line quotes with append_debug_quoted in
// halvorn/src/lib/finish.cpp, byte by byte, NUL as \0 and the bytes from 0x80 as they are. A
// pack's texts can hold both kinds of character (qor-ask --pack reads any pack), so the two quoters
// stay apart: each debug line keeps the text it writes.
std::string debug_quote(std::string_view text) {
  std::string out = "\"";
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t from = i;
    char32_t c = utf8_next(text, i);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // Tab, newline and carriage return were handled above, so this covers the other C0
        // controls, DEL (0x7f) and the C1 range 0x80–0x9f.
        if (c < 0x20 || (c >= 0x7f && c < 0xa0)) {
          char buf[16];
          std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(c));
          out += buf;
        } else {
          out.append(text.substr(from, i - from));
        }
    }
  }
  return out + "\"";
}

// {"a", "b"} is written as ["a", "b"], each item quoted by debug_quote; an empty list gives [].
std::string debug_list(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ", ";
    out += debug_quote(items[i]);
  }
  return out + "]";
}

// The words of the meaning of the output a reading asks for.
std::optional<std::vector<std::string>> target_words(const Model& model, const ReaderCandidate& reading) {
  // Gives nothing when the key is not a procedure (a formula's key, for one) or the reading has no
  // target. It also gives nothing when no output has the target symbol or when the head of its
  // meaning's noun phrase is empty. Only the first output with the symbol is used.
  auto it = model.procedure_index.find(reading.key);
  if (it == model.procedure_index.end() || !reading.target) return std::nullopt;
  const Procedure& p = model.procedures[it->second];
  for (const OutputSpec& o : p.outputs) {
    if (o.symbol != *reading.target) continue;
    std::vector<QuestionToken> tokens = ask_tokenize(o.meaning);
    std::vector<std::string> words = ask_noun_phrase(tokens, 0, tokens.size()).head;
    for (std::string& w : words) w = ask_normalize_word(w);
    if (words.empty()) return std::nullopt;
    return words;
  }
  return std::nullopt;
}

// r is a complete reading ranked after b, the chosen best. Any reading within 20% is a rival: with
// b at 10, r at 8.4 gives 10.08 >= 10. A reading with the same target symbol, or whose target
// means the same head words, is a rival within a factor of 2: r at 5 gives exactly 10.
bool is_rival(const Model& model, const ReaderCandidate& r, const ReaderCandidate& b) {
  if (r.score * 1.2f >= b.score) return true;
  if (r.target && b.target && *r.target == *b.target) return r.score * 2.0f >= b.score;
  std::optional<std::vector<std::string>> rw = target_words(model, r);
  if (!rw) return false;
  std::optional<std::vector<std::string>> bw = target_words(model, b);
  return bw && *rw == *bw && r.score * 2.0f >= b.score;
}

// Sets a member that exists in place.
void set_member(Json& reply, std::string_view key, Json value) { reply.set(std::string(key), std::move(value)); }

}  // namespace

// [SECTION] Replies

Json ask_refusal(std::string_view code, std::string_view message) {
  // Every refusal carries the same members, with a null capability and target and an empty inputs
  // object; callers add reading or alternatives afterwards.
  Json reply = Json::object();
  reply.set("outcome", Json::string(std::string(code)));
  reply.set("capability", Json::null());
  reply.set("inputs", Json::object());
  reply.set("target", Json::null());
  reply.set("message", Json::string(std::string(message)));
  return reply;
}

// Relations are searched before procedures, so a key held by both is reported as a formula. An
// unknown key gives an empty name and kind, which callers then treat as not a formula.
std::pair<std::string, std::string> ask_capability_kind(const Model& model, std::string_view key) {
  for (const Relation& r : model.relations)
    if (r.key == key) return {r.name, "formula"};
  for (const Procedure& p : model.procedures)
    if (p.key == key) return {p.name, "procedure"};
  return {"", ""};
}

// Keeps the order of keys, duplicates included; a key the model lacks gets an empty name.
Json ask_alternatives(const Model& model, const std::vector<std::string>& keys) {
  Json list = Json::array();
  for (const std::string& k : keys) {
    Json alt = Json::object();
    alt.set("capability", Json::string(k));
    alt.set("name", Json::string(ask_capability_kind(model, k).first));
    list.push(std::move(alt));
  }
  return list;
}

// The reply carries the inputs, the request that would be sent to solve and the reading label. It
// is either NEEDS_INPUT, without calling solve, or the solver's outcome with its answer.
Json ask_solve_reading(const Model& model, const ReaderCandidate& reading, std::string_view label,
                       const Json& alternatives) {
  auto [name, kind] = ask_capability_kind(model, reading.key);
  const bool formula = kind == "formula";
  Json inputs = Json::object();
  for (const auto& [symbol, value] : reading.values) inputs.set(symbol, ask_input_to_json(value));
  Json request = Json::object();
  request.set("key", Json::string(reading.key));
  request.set("inputs", inputs);
  // Only formulas send a target in the request; a procedure's reply still reports the reading's
  // target below.
  request.set("target", formula && reading.target ? Json::string(*reading.target) : Json::null());

  Json reply = Json::object();
  reply.set("capability", Json::string(reading.key));
  reply.set("name", Json::string(name));
  reply.set("kind", Json::string(kind));
  reply.set("inputs", std::move(inputs));
  reply.set("target", reading.target ? Json::string(*reading.target) : Json::null());
  reply.set("request", std::move(request));
  reply.set("reading", Json::string(std::string(label)));
  // Callers pass an empty array for none, and then the member is left out.
  if (alternatives.is_array() && !alternatives.items().empty()) reply.set("alternatives", alternatives);

  // An incomplete reading is never solved. Its message lists what it needs, then the unplaced
  // values, then the doubts, for example "it needs: T, V; 1 stated value(s) could not be placed".
  if (!reading.complete()) {
    std::vector<std::string> notes;
    if (!reading.needs.empty()) notes.push_back("it needs: " + engine_join(reading.needs, ", "));
    if (reading.unread > 0) notes.push_back(std::to_string(reading.unread) + " stated value(s) could not be placed");
    for (const std::string& d : reading.doubts) notes.push_back(d);
    Json needs = Json::array();
    for (const std::string& n : reading.needs) needs.push(Json::string(n));
    reply.set("outcome", Json::string("NEEDS_INPUT"));
    reply.set("needs", std::move(needs));
    reply.set("message", Json::string("This looks like " + name + ", but the question could not be read completely (" +
                                      engine_join(notes, "; ") + "). Check the inputs and solve it from the form."));
    return reply;
  }
  std::optional<std::string_view> target;
  if (formula && reading.target) target = *reading.target;
  // The target goes to solve on the same rule as the request above.
  Outcome outcome = solve(model, reading.key, reading.values, target);
  const bool solved = outcome.outcome == OutcomeCode::Solved;
  reply.set("outcome", Json::string(std::string(outcome_code_text(outcome.outcome))));
  reply.set("message", Json::string(solved ? name + "." : outcome.message));
  // The outcome is written as text and parsed back into a Json value; if that parse fails the
  // answer is null rather than an error.
  JsonParsed answer = json_parse(outcome_json(outcome));
  reply.set("answer", answer.ok() ? std::move(*answer.value) : Json::null());
  return reply;
}

// [SECTION] Asking

std::string ask_debug_line(const ReaderCandidate& r) {
  // The key is padded to 40 characters counted by utf8_length, so keys with multi-byte characters
  // still line up; longer keys are not padded. A score of 12.5 is printed as " 12.500".
  std::string line = r.key;
  for (std::size_t n = utf8_length(r.key); n < 40; ++n) line += ' ';
  char score[64];
  std::snprintf(score, sizeof score, "%7.3f", static_cast<double>(r.score));
  line += " score ";
  line += score;
  line += " complete ";
  line += r.complete() ? "true" : "false";
  line += " needs " + debug_list(r.needs);
  line += " unread " + std::to_string(r.unread);
  line += " doubt " + debug_list(r.doubts);
  line += " target ";
  line += r.target ? "Some(" + debug_quote(*r.target) + ")" : std::string("None");
  return line;
}

Json ask(std::string_view question) {
  // The limit counts characters, not bytes, and is checked before any tokenizing.
  if (utf8_length(question) > ASK_MAX_CHARS)
    return ask_refusal("INVALID_INPUT", "The question is longer than 2000 characters.");
  const std::vector<QuestionToken> tokens = ask_tokenize(question);
  if (tokens.size() >= ASK_MAX_TOKENS) return ask_refusal("INVALID_INPUT", "The question is too long to read.");
  if (tokens.empty()) return ask_refusal("UNRECOGNIZED_FORMAT", "Type a question, e.g. one of the documented examples.");

  // Holding the shared pointer keeps the index alive for this whole call, while `index` and
  // references into its forms and entries are in use.
  const std::shared_ptr<const AskIndex> held = ask_index();
  const AskIndex& index = *held;
  const Model& model = ask_model();
  const auto [first, last] = ask_strip_fillers(tokens);
  // Form matching and the retrieval terms use this trimmed range. The formula reader, the question
  // words and the word pieces below still get the full token list.
  const std::span<const QuestionToken> range(tokens.data() + first, last - first);

  // Documented questions.
  const FormBuckets buckets = ask_form_buckets(index.forms);
  std::vector<FormMatch> matches = ask_match_forms(index.forms, buckets, range);
  // At most 17 matches are considered, in the order ask_match_forms returned them.
  if (matches.size() > 17) matches.resize(17);
  if (!matches.empty()) {
    std::vector<std::string> texts;
    for (const FormMatch& m : matches) {
      const FormTemplate& f = index.forms[m.position];
      // A form without a key is recorded as "!" plus its outcome, so a refusing form and a solving
      // form never count as the same text.
      texts.push_back(f.key.empty() ? "!" + f.outcome : f.key);
    }
    std::sort(texts.begin(), texts.end());
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    // The matches agree only if they name one distinct text, and every match has the first one's
    // target and the same input symbols and values in the same order, compared as JSON.
    bool agree = texts.size() == 1;
    const FormMatch& m0 = matches[0];
    const FormTemplate& f0 = index.forms[m0.position];
    for (std::size_t k = 1; agree && k < matches.size(); ++k) {
      const FormMatch& m = matches[k];
      const FormTemplate& f = index.forms[m.position];
      if (f.target != f0.target || m.inputs.size() != m0.inputs.size()) agree = false;
      for (std::size_t j = 0; agree && j < m.inputs.size(); ++j)
        agree = m.inputs[j].first == m0.inputs[j].first &&
                ask_input_to_json(m.inputs[j].second) == ask_input_to_json(m0.inputs[j].second);
    }
    if (agree) {
      // When the form's key is a procedure, the target is recomputed from the question's words
      // rather than taken from the form. For any other key the form's target stays.
      if (!f0.key.empty()) {
        ReaderCandidate reading;
        reading.key = f0.key;
        reading.values = m0.inputs;
        reading.target = f0.target;
        auto it = model.procedure_index.find(f0.key);
        if (it != model.procedure_index.end()) {
          const Procedure& p = model.procedures[it->second];
          if (const ProcedureWords* words = ask_index_procedure_words(index, model, p))
            reading.target = ask_asked_target_with(p, *words, ask_question_words(tokens));
          else
            reading.target = ask_asked_target(p, tokens);
        }
        return ask_solve_reading(model, reading, "form", Json::array());
      }
      // The form's own outcome becomes the refusal code, falling back to UNRECOGNIZED_FORMAT when
      // it is empty.
      Json reply = ask_refusal(f0.outcome.empty() ? std::string_view("UNRECOGNIZED_FORMAT") : f0.outcome,
                               "This documented question is not answered by the package: see the capability's "
                               "guide for what it computes.");
      reply.set("reading", Json::string("form"));
      return reply;
    }
    Json reply = ask_refusal("AMBIGUOUS",
                             "This question matches documented questions of different capabilities, or reads its "
                             "values differently: choose one.");
    std::vector<std::string> keys;
    // "!" texts stand for refusing forms, not capabilities, so they are left out of the
    // alternatives.
    for (const std::string& t : texts)
      if (t.empty() || t[0] != '!') keys.push_back(t);
    reply.set("alternatives", ask_alternatives(model, keys));
    reply.set("reading", Json::string("form"));
    return reply;
  }

  // Retrieval.
  std::vector<QueryTerm> terms;
  // Apostrophes are removed before normalizing, so "isn't" is looked up as "isnt". Stop words and
  // repeated words are skipped, each term weighs 1.0, and at most 60 terms are taken.
  std::vector<std::string> seen;
  for (const QuestionToken& t : range) {
    if (terms.size() == 60) break;
    if (t.kind != TokenKind::Word) continue;
    std::string bare;
    for (char c : t.text)
      if (c != '\'') bare.push_back(c);
    std::string w = ask_normalize_word(bare);
    if (ask_is_stop_word(w) || std::find(seen.begin(), seen.end(), w) != seen.end()) continue;
    seen.push_back(w);
    terms.push_back({{w, 1.0f}});
  }
  const std::vector<ScoredEntry> scored = ask_score_capabilities(index, terms);
  if (scored.empty())
    return ask_refusal("UNRECOGNIZED_FORMAT",
                       "No capability of this model matches these words. Search the capabilities or use one of the "
                       "documented examples.");

  std::vector<ReaderCandidate> readings;
  std::vector<std::string> notes;
  // Formula readings, and the notes that go with them, are built only when the model has
  // relations.
  const bool formulas = !model.relations.empty();
  if (formulas) {
    FormulaReadings f = ask_read_formula(index, tokens, scored);
    readings = std::move(f.readings);
    notes = std::move(f.notes);
  }
  const QuestionWords prepared = ask_question_words(tokens);
  // Readings are built for at most 12 entries and stop at the first entry below 30% of the first
  // score. With a first score of 10 an entry at 2.9 ends the loop; the negated test also ends it
  // on NaN.
  const float threshold = scored[0].score * 0.3f;
  for (std::size_t k = 0; k < scored.size() && k < 12; ++k) {
    if (!(scored[k].score >= threshold)) break;
    const AskEntry& entry = index.entries.at(scored[k].entry);
    auto it = model.procedure_index.find(entry.key);
    // Entries that are not procedures are skipped here; formula readings came from
    // ask_read_formula above.
    if (it == model.procedure_index.end()) continue;
    const Procedure& p = model.procedures[it->second];
    const ProcedureWords* words = ask_index_procedure_words(index, model, p);
    ReaderCandidate r = words != nullptr ? ask_read_prepared(index, model, p, *words, prepared)
                                         : ask_read_procedure(index, model, p, tokens);
    // The retrieval score and the reader's own score add up to the reading's rank.
    r.score = scored[k].score + r.reading_score;
    for (const std::string& n : notes)
      if (n.size() >= 11 && n.compare(0, 11, "the wording") == 0) r.doubts.push_back(n);
    readings.push_back(std::move(r));
  }
  // The order matters: ask_decide takes readings[0] as the top reading. Ties are decided by key.
  ask_sort_candidates(readings, [](const ReaderCandidate& r) { return r.score; },
                      [](const ReaderCandidate& r) -> const std::string& { return r.key; });

  // Only the first meaning-changing word found adds a doubt, and it is added to every reading.
  for (const std::string& piece : ask_word_pieces(tokens)) {
    if (std::find(ASK_MEANING_CHANGING_WORDS.begin(), ASK_MEANING_CHANGING_WORDS.end(), piece) ==
        ASK_MEANING_CHANGING_WORDS.end())
      continue;
    for (ReaderCandidate& r : readings)
      r.doubts.push_back("the word '" + piece + "' changes the meaning in a way this reader does not read");
    break;
  }

  // If any complete reading is a formula, every procedure reading is dropped, complete or not.
  if (formulas) {
    auto is_relation = [&](const ReaderCandidate& r) {
      return std::any_of(model.relations.begin(), model.relations.end(),
                         [&](const Relation& rel) { return rel.key == r.key; });
    };
    bool take_over = std::any_of(readings.begin(), readings.end(),
                                 [&](const ReaderCandidate& r) { return r.complete() && is_relation(r); });
    if (take_over) std::erase_if(readings, [&](const ReaderCandidate& r) { return !is_relation(r); });
  }

  // The variable must be exactly "1"; at most 8 lines are written to stderr, and the reply is
  // unchanged.
  const char* debug = std::getenv("QOR_ASK_DEBUG");
  if (debug != nullptr && std::string_view(debug) == "1" && !readings.empty()) {
    std::string out;
    for (std::size_t k = 0; k < readings.size() && k < 8; ++k) out += ask_debug_line(readings[k]) + "\n";
    std::fwrite(out.data(), 1, out.size(), stderr);
  }

  std::vector<std::string> top_keys;
  // Up to 4 retrieval keys are kept to offer as alternatives when no reading survives.
  for (std::size_t k = 0; k < scored.size() && k < 4; ++k) top_keys.push_back(index.entries.at(scored[k].entry).key);
  return ask_decide(model, readings, notes, top_keys);
}

// With no readings it refuses as OUT_OF_SCOPE. With no complete reading, the top one is answered
// as NEEDS_INPUT. A complete best with rivals becomes AMBIGUOUS. Otherwise the best is solved,
// unless an incomplete top reading clearly outscores it.
Json ask_decide(const Model& model, const std::vector<ReaderCandidate>& readings, const std::vector<std::string>& notes,
                const std::vector<std::string>& top_keys) {
  if (readings.empty()) {
    std::string placeholder = notes.empty() ? std::string() : " (" + engine_join(notes, "; ") + ")";
    Json reply = ask_refusal("OUT_OF_SCOPE", "No capability of this model reads this question" + placeholder +
                                                 ". Search the capabilities, or use a documented example.");
    reply.set("alternatives", ask_alternatives(model, top_keys));
    return reply;
  }

  const ReaderCandidate& top = readings[0];
  auto best_it = std::find_if(readings.begin(), readings.end(), [](const ReaderCandidate& r) { return r.complete(); });
  if (best_it == readings.end()) {
    std::vector<std::string> keys;
    // Up to 4 later readings whose key differs from the top's key; two readings of one other
    // capability would both be listed.
    for (std::size_t k = 1; k < readings.size() && keys.size() < 4; ++k)
      if (readings[k].key != top.key) keys.push_back(readings[k].key);
    return ask_solve_reading(model, top, "reader", ask_alternatives(model, keys));
  }
  const ReaderCandidate& best = *best_it;
  std::vector<std::string> rivals;
  // Only complete readings ranked after best can be rivals.
  for (auto it = best_it + 1; it != readings.end(); ++it)
    if (it->complete() && is_rival(model, *it, best)) rivals.push_back(it->key);
  if (!rivals.empty()) {
    // The reading is solved and then overwritten: the outcome becomes AMBIGUOUS, the answer is
    // removed and the message names best and its rivals.
    Json reply = ask_solve_reading(model, best, "reader", ask_alternatives(model, rivals));
    std::vector<std::string> keys{best.key};
    keys.insert(keys.end(), rivals.begin(), rivals.end());
    set_member(reply, "outcome", Json::string("AMBIGUOUS"));
    reply.remove("answer");
    set_member(reply, "message",
               Json::string("This question can be read by several capabilities (" + engine_join(keys, ", ") +
                            "): choose one."));
    return reply;
  }
  // The best is solved when it is the top or scores more than two thirds of it: with top 12, best
  // 9 gives 13.5 > 12 and is solved, while best 8 gives exactly 12 and falls through to AMBIGUOUS.
  if (top.key == best.key || best.score * 1.5f > top.score) return ask_solve_reading(model, best, "reader", Json::array());
  Json reply = ask_solve_reading(model, top, "reader", ask_alternatives(model, {best.key}));
  set_member(reply, "outcome", Json::string("AMBIGUOUS"));
  reply.remove("answer");
  set_member(reply, "message", Json::string("This could be " + ask_capability_kind(model, top.key).first + " or " +
                                            ask_capability_kind(model, best.key).first + ": choose one."));
  return reply;
}

// The same reply as ask, written as JSON text.
std::string ask_json(std::string_view question) { return json_write(ask(question)); }
