// Documented-question templates: reading a form, finding slot candidates, assigning them and
// confirming them with the form's checks.

#include "ask/forms.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>

#include "ask/literal.h"
#include "ask/match.h"
#include "engine/engine_input.h"
#include "json.h"
#include "utf8.h"

namespace {

// One possible slot: an input carried by a token (and, for a list element, its index).
struct Candidate {
  // The input's name as written in the form's "inputs" object; every slot and check later refers
  // to the input by this name.
  std::string name;
  // An index into the form's filler-stripped tokens, so it lines up with the same position in a
  // check's trimmed tokens.
  std::size_t token = 0;
  // Set only for a list-element candidate; when checking places, an unset element overlaps every
  // element of the same token.
  std::optional<std::size_t> element;
  SlotForm form;
};

// The tokens of a question after filler stripping.
std::vector<QuestionToken> trimmed_tokens(const std::string& q) {
  std::vector<QuestionToken> tokens = ask_tokenize(q);
  auto [start, end] = ask_strip_fillers(tokens);
  // Copies the half-open range [start, end) that filler stripping leaves; forms and their checks
  // are both cut this way, so equal positions mean the same word.
  return std::vector<QuestionToken>(tokens.begin() + static_cast<std::ptrdiff_t>(start),
                                    tokens.begin() + static_cast<std::ptrdiff_t>(end));
}

bool close(double a, double b) { return ask_numbers_within(a, b, ASK_CLOSE_TOLERANCE); }

// A number text that reads as a signed or an unsigned 64-bit integer.
bool integer_text(const std::string& text) {
  // A signed reading is tried first; otherwise the text must be at most 20 plain digits with no
  // sign.
  if (engine_read_i64(text)) return true;
  if (text.empty() || text.size() > 20) return false;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  // Twenty-digit texts compare as strings, which orders like numbers at equal length:
  // 18446744073709551615 passes, 18446744073709551616 fails.
  return text.size() < 20 || text <= "18446744073709551615";
}

// The "si" number of a formula capability's stated value.
std::optional<double> si_of(const Json& value) {
  // A non-object value or a missing "si" gives none; a present "si" counts only if
  // json_finite_number accepts it.
  const Json* si = value.is_object() ? value.find("si") : nullptr;
  return si ? json_finite_number(*si) : std::nullopt;
}

// The kind of a relation's symbol, when the symbol and its kind exist.
const Kind* symbol_kind(const Model& model, const Relation* relation, const std::string& name) {
  if (!relation) return nullptr;
  const RelationSymbol* symbol = pack_find_symbol(*relation, name);
  return symbol ? pack_find_kind(model, symbol->kind) : nullptr;
}

// The candidate of a formula capability's input at a number token.
std::optional<SlotForm> relation_candidate(const Model& model, const Relation* relation,
                                           std::span<const QuestionToken> tokens, std::size_t i,
                                           const std::string& name, const Json& v) {
  // Only number tokens can carry a formula input, and only when both the symbol's kind and the
  // stated "si" are known.
  if (tokens[i].kind != TokenKind::Number) return std::nullopt;
  const Kind* kind = symbol_kind(model, relation, name);
  std::optional<double> s = si_of(v);
  if (!kind || !s) return std::nullopt;
  const double t = tokens[i].value;
  std::optional<UnitReading> unit = ask_read_unit(tokens, tokens.size(), i);
  double x;
  std::string unit_text;
  // A unit of the kind's dimension scales the number to SI, and its offset is added only when the
  // kind is not a difference. For example, 2 with a unit of scale 1000 and offset 0 gives 2000,
  // matching a stated si of 2000.
  if (unit && unit->unit.dim == kind->dim) {
    x = t * unit->unit.scale;
    if (!kind->difference) x = x + unit->unit.offset;
    unit_text = unit->text;
  } else if (ask_unit_dimensionless(kind->dim)) {
    x = t;
  } else {
    return std::nullopt;
  }
  if (close(*s, x)) return SlotWithUnit{unit_text, false};
  // Matching the negated value marks the slot negated, so a question stating only the magnitude of
  // a negative stated value is still slotted.
  if (close(*s, -x)) return SlotWithUnit{unit_text, true};
  return std::nullopt;
}

// The candidate of an input of a procedure's form at a number or list token.
std::optional<SlotForm> plain_candidate(std::span<const QuestionToken> tokens, std::size_t i, const Json& v) {
  const QuestionToken& token = tokens[i];
  if (token.kind == TokenKind::Number && v.is_number()) {
    std::optional<double> value = json_number_f64(v);
    if (!value) return std::nullopt;
    const double t = token.value;
    // Exact number match first; the integer flag comes from the stated value's own text, so "3" is
    // integer and "3.0" is not.
    if (close(*value, t)) return SlotPlain{integer_text(v.number_text())};
    // Tried only after a plain match fails: token 5 followed by "%" matches a stated 0.05 because
    // 5/100 = 0.05.
    if (i + 1 < tokens.size() && tokens[i + 1].raw == "%" && close(*value, t / 100))
      return SlotPercent{};
    std::optional<UnitReading> unit = ask_read_unit(tokens, tokens.size(), i);
    if (unit) {
      double x = t * unit->unit.scale;
      // With no kind known here, the unit's offset is always added.
      x = x + unit->unit.offset;
      if (close(*value, x)) return SlotConverted{unit->text};
    }
    return std::nullopt;
  }
  // A stated text such as "5 kg" must start with the token's number, and the unit read after the
  // token must equal the rest of that text exactly.
  if (token.kind == TokenKind::Number && v.is_string()) {
    std::vector<QuestionToken> parts = ask_tokenize(v.as_string());
    if (parts.empty() || parts[0].kind != TokenKind::Number || !close(parts[0].value, token.value))
      return std::nullopt;
    std::string_view trimmed = utf8_trim_space(v.as_string());
    if (!trimmed.starts_with(parts[0].raw)) return std::nullopt;
    std::string_view rest = utf8_trim_space(trimmed.substr(parts[0].raw.size()));
    if (rest.empty()) return std::nullopt;
    std::optional<UnitReading> unit = ask_read_unit(tokens, tokens.size(), i);
    if (!unit || unit->text != rest) return std::nullopt;
    return SlotWithUnit{std::string(rest), false};
  }
  if (token.kind == TokenKind::List && v.is_string()) {
    std::optional<Json> l1 = ask_parse_list(token.raw);
    std::string_view trimmed = utf8_trim_space(v.as_string());
    const bool bracketed = trimmed.starts_with("[");
    // Brackets are added when the stated text lacks them, so "1, 2, 3" parses as "[1, 2, 3]"; the
    // bracketed flag records which way it was written.
    std::optional<Json> l2 = bracketed ? ask_parse_list(trimmed) : ask_parse_list("[" + std::string(trimmed) + "]");
    if (l1 && l2 && ask_values_close(*l1, *l2)) return SlotListText{bracketed};
    return std::nullopt;
  }
  // An array stated value is matched against the whole list token, element by element within
  // tolerance.
  if (token.kind == TokenKind::List && v.is_array()) {
    std::optional<Json> list = ask_parse_list(token.raw);
    if (list && ask_values_close(*list, v)) return SlotWholeList{};
  }
  return std::nullopt;
}

// Rule (c) of the assignment: no other token, other than an exponent after "^", has the slot
// token's kind and lower-cased text.
bool token_unique(std::span<const QuestionToken> tokens, std::size_t i) {
  for (std::size_t j = 0; j < tokens.size(); ++j) {
    if (j == i) continue;
    // Skips tokens that are exponents, the same tokens the candidate search skips, so a repeated
    // exponent never blocks a slot.
    if (j >= 1 && tokens[j - 1].raw == "^") continue;
    // Tokens of kind Other never count as duplicates.
    if (tokens[j].kind == tokens[i].kind && tokens[j].kind != TokenKind::Other && tokens[j].text == tokens[i].text)
      return false;
  }
  return true;
}

// The assigned slots whose token is `position`.
std::vector<const Candidate*> slots_at(const std::vector<Candidate>& assignment, std::size_t position) {
  std::vector<const Candidate*> out;
  for (const Candidate& c : assignment)
    if (c.token == position) out.push_back(&c);
  return out;
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The JSON a check's slot value stands for: for a formula capability {"si": x} of the number at
// the text's start through the unit after it; otherwise the value's JSON.
std::optional<Json> check_value_json(const Model& model, const Relation* relation, const std::string& name,
                                     const InputValue& value) {
  // For a procedure's form the read value's JSON is compared as it is; for a formula capability
  // the value must be text whose leading number is converted to SI.
  if (!relation) return ask_input_to_json(value);
  const Kind* kind = symbol_kind(model, relation, name);
  if (!kind || value.tag() != InputTag::Text) return std::nullopt;
  std::vector<QuestionToken> parts = ask_tokenize(value.as_text());
  if (parts.empty() || parts[0].kind != TokenKind::Number) return std::nullopt;
  double x = parts[0].value;
  if (std::optional<UnitReading> unit = ask_read_unit(parts, parts.size(), 0)) {
    x = x * unit->unit.scale;
    // The same offset rule as relation_candidate, so both sides of the comparison are in SI.
    if (!kind->difference) x = x + unit->unit.offset;
  }
  if (!std::isfinite(x)) return std::nullopt;
  Json out = Json::object();
  out.set("si", json_float_repr(x));
  return out;
}

bool check_confirms(const Model& model, const Relation* relation, const std::string& key,
                    const std::vector<const Candidate*>& at, const std::vector<QuestionToken>& check_tokens,
                    const Json& check_inputs, const std::vector<std::string>& changed) {
  // Each slot at the changed position must be among the changed inputs; it is then read from the
  // check question by a template holding only that slot.
  for (const Candidate* e : at) {
    if (!contains(changed, e->name)) return false;
    FormTemplate one{check_tokens, std::vector<std::uint8_t>(check_tokens.size(), 0), "SOLVED", key, {}, std::nullopt};
    one.slots.push_back(FormSlot{e->name, SlotFromToken{e->form, e->token}});
    std::optional<InputList> read = ask_match_form(one, check_tokens);
    // The one-slot read must give exactly one value, which must agree with the check's stated
    // value (by "si" for a formula capability).
    if (!read || read->size() != 1) return false;
    std::optional<Json> json = check_value_json(model, relation, e->name, read->front().second);
    if (!json) return false;
    const Json* stated = check_inputs.find(e->name);
    if (!stated || !ask_values_agree(*stated, *json, relation != nullptr)) return false;
  }
  return true;
}

std::string slot_form_text(const SlotForm& form) {
  if (const auto* f = std::get_if<SlotPlain>(&form)) return f->integer ? "Plain(integer)" : "Plain";
  if (std::holds_alternative<SlotPercent>(form)) return "Percent";
  if (const auto* f = std::get_if<SlotWithUnit>(&form))
    return "WithUnit(" + json_quote(f->unit_text) + (f->negated ? ", negated)" : ")");
  if (const auto* f = std::get_if<SlotConverted>(&form)) return "Converted(" + json_quote(f->unit_text) + ")";
  if (const auto* f = std::get_if<SlotElement>(&form))
    return "Element(" + std::to_string(f->index) + (f->integer ? ", integer)" : ")");
  if (std::holds_alternative<SlotWholeList>(form)) return "WholeList";
  // The last remaining alternative; a new SlotForm alternative not handled above would make
  // std::get throw std::bad_variant_access.
  const auto& f = std::get<SlotListText>(form);
  return f.bracketed ? "ListText(bracketed)" : "ListText";
}

}  // namespace

std::vector<std::size_t> ask_token_differences(std::span<const QuestionToken> a, std::span<const QuestionToken> b) {
  std::vector<std::size_t> out;
  // Compares only up to the shorter length; "mass 5 kg" against "mass 7 kg" gives {1}.
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i].raw != b[i].raw) out.push_back(i);
  return out;
}

std::vector<std::string> ask_changed_inputs(const Json& check_inputs, const Json& form_inputs, bool si_mode) {
  std::vector<std::string> changed;
  // Keeps each name once, in first-met order.
  auto note = [&](const std::string& name) {
    if (!contains(changed, name)) changed.push_back(name);
  };
  for (const Json::Member& m : check_inputs.members()) {
    const Json* other = form_inputs.find(m.first);
    if (!other || !ask_values_agree(*check_inputs.find(m.first), *other, si_mode)) note(m.first);
  }
  // Second pass adds names present only in the form; check {a:1,b:3} against form {a:1,b:2,c:4}
  // gives [b, c].
  for (const Json::Member& m : form_inputs.members())
    if (!check_inputs.find(m.first)) note(m.first);
  return changed;
}

std::optional<FormTemplate> ask_build_forms(const Model& model, const Json& form) {
  if (!form.is_object()) return std::nullopt;
  const Json* q = form.find("q");
  if (!q || !q->is_string()) return std::nullopt;
  FormTemplate out;
  out.tokens = trimmed_tokens(q->as_string());
  const std::size_t n = out.tokens.size();
  out.unit_mask.assign(n, 0);
  out.outcome = std::string(json_text(form, "outcome"));
  // A form with any other outcome keeps its tokens and outcome and is returned with no key or
  // slots.
  if (out.outcome != "SOLVED") return out;
  out.key = std::string(json_text(form, "key"));
  const Json* inputs = form.find("inputs");
  if (out.key.empty() || !inputs || !inputs->is_object()) return std::nullopt;
  // A null relation means the key names a procedure, so plain_candidate reads its inputs.
  const Relation* relation = pack_find_relation(model, out.key);
  std::span<const QuestionToken> tokens = out.tokens;

  // Candidates, position by position, inputs in the form's order.
  std::vector<Candidate> candidates;
  for (std::size_t i = 0; i < n; ++i) {
    const QuestionToken& token = tokens[i];
    if (token.kind != TokenKind::Number && token.kind != TokenKind::List) continue;
    if (i > 0 && tokens[i - 1].raw == "^") continue;
    for (const Json::Member& m : inputs->members()) {
      const std::string& name = m.first;
      const Json& v = m.second;
      std::optional<SlotForm> found = relation ? relation_candidate(model, relation, tokens, i, name, v)
                                               : plain_candidate(tokens, i, v);
      if (found) {
        candidates.push_back(Candidate{name, i, std::nullopt, *found});
        // Once an input has a whole-token candidate here, no element candidates are sought for it.
        continue;
      }
      // Element search is only for procedure forms with a numeric stated value on a list token; a
      // value met twice in the list gives two candidates, and the input is then dropped by the
      // name count.
      if (token.kind != TokenKind::List || relation || !v.is_number()) continue;
      std::optional<Json> list = ask_parse_list(token.raw);
      std::optional<double> value = json_finite_number(v);
      if (!list || !value) continue;
      for (std::size_t j = 0; j < list->items().size(); ++j) {
        std::optional<double> y = json_finite_number(list->items()[j]);
        if (y && close(*value, *y))
          candidates.push_back(
              Candidate{name, i, j, SlotElement{j, integer_text(v.number_text())}});
      }
    }
  }

  // The assignment: candidates alone in their name, alone at their token (or element), on a
  // token whose text occurs once.
  std::vector<Candidate> assignment;
  for (const Candidate& c : candidates) {
    std::size_t same_name = 0, same_place = 0;
    for (const Candidate& d : candidates) {
      if (d.name == c.name) ++same_name;
      // Candidates on different elements of one token do not clash, but an element candidate
      // clashes with a whole-token one there. Two inputs both equal to 3 at token 2 give
      // same_place 2, so neither is assigned and both stay fixed.
      if (d.token == c.token && (d.element == c.element || !d.element || !c.element)) ++same_place;
    }
    if (same_name == 1 && same_place == 1 && token_unique(tokens, c.token)) assignment.push_back(c);
  }

  // Confirmation by the checks.
  const Json* checks = form.find("checks");
  if (checks && checks->is_array()) {
    std::vector<std::string> confirmed, contradicted;
    for (const Json& check : checks->items()) {
      if (!check.is_object()) continue;
      const Json* cq = check.find("q");
      const Json* ci = check.find("inputs");
      if (!cq || !cq->is_string() || !ci || !ci->is_object()) continue;
      std::vector<QuestionToken> check_tokens = trimmed_tokens(cq->as_string());
      // Only checks of the same length that differ at exactly one token, where a slot sits, can
      // confirm or contradict.
      if (check_tokens.size() != n) continue;
      std::vector<std::size_t> differences = ask_token_differences(tokens, check_tokens);
      if (differences.size() != 1) continue;
      std::vector<const Candidate*> at = slots_at(assignment, differences[0]);
      if (at.empty()) continue;
      std::vector<std::string> changed = ask_changed_inputs(*ci, *inputs, relation != nullptr);
      // The slots at that token must cover exactly the changed inputs, no more and no fewer.
      const bool ok = at.size() == changed.size() &&
                      check_confirms(model, relation, out.key, at, check_tokens, *ci, changed);
      for (const Candidate* e : at) {
        std::vector<std::string>& into = ok ? confirmed : contradicted;
        if (!contains(into, e->name)) into.push_back(e->name);
      }
    }
    // When "checks" is an array, a slot survives only if some check confirmed it and none
    // contradicted it; even an empty array removes every slot.
    std::erase_if(assignment, [&](const Candidate& c) {
      return !contains(confirmed, c.name) || contains(contradicted, c.name);
    });
  }

  // The unit after a converted or unit slot is compared by its raw text.
  for (const Candidate& c : assignment) {
    const std::string* unit_text = nullptr;
    if (const auto* w = std::get_if<SlotWithUnit>(&c.form)) unit_text = &w->unit_text;
    if (const auto* v = std::get_if<SlotConverted>(&c.form)) unit_text = &v->unit_text;
    if (!unit_text || unit_text->empty()) continue;
    if (std::optional<UnitReading> unit = ask_read_unit(tokens, n, c.token))
      for (std::size_t k = c.token + 1; k <= c.token + unit->count && k < n; ++k) out.unit_mask[k] = 1;
  }

  // Slots follow the form's input order; an input with no surviving slot is fixed at its stated
  // value.
  for (const Json::Member& m : inputs->members()) {
    auto kept = std::find_if(assignment.begin(), assignment.end(), [&](const Candidate& c) { return c.name == m.first; });
    if (kept != assignment.end()) {
      out.slots.push_back(FormSlot{m.first, SlotFromToken{kept->form, kept->token}});
    } else if (relation) {
      std::optional<double> si = si_of(m.second);
      // A formula capability's fixed input keeps only its "si" member; one without a finite "si"
      // rejects the whole form.
      if (!si) return std::nullopt;
      out.slots.push_back(FormSlot{m.first, SlotFixed{*m.second.find("si")}});
    } else {
      out.slots.push_back(FormSlot{m.first, SlotFixed{m.second}});
    }
  }
  if (const Json* target = form.find("target"); target && target->is_string()) out.target = target->as_string();
  return out;
}

// Produces text such as "m=Plain(integer)@1; g=Fixed", with token positions counted after filler
// stripping.
std::string ask_slots_text(const FormTemplate& form) {
  std::string out;
  for (const FormSlot& slot : form.slots) {
    if (!out.empty()) out += "; ";
    out += slot.name;
    if (std::holds_alternative<SlotFixed>(slot.binding)) {
      out += "=Fixed";
    } else {
      const SlotFromToken& from = std::get<SlotFromToken>(slot.binding);
      out += "=" + slot_form_text(from.form) + "@" + std::to_string(from.token);
    }
  }
  return out;
}
