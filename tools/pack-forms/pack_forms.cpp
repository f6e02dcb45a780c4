// pack-forms: the pack's documented questions, made from the procedures' templates.

#include "pack_forms.h"

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ask/forms.h"
#include "ask/literal.h"
#include "ask/words.h"
#include "engine/engine.h"
#include "engine/engine_input.h"
#include "json.h"
#include "model/dispatch.h"
#include "num.h"
#include "units/units.h"
#include "utf8.h"

namespace {

// One argument of a structured example: solve('key', name=value, ...).
struct ExampleArg {
  // The argument's name as written before '='.
  std::string name;
  // The value text exactly as written, including quotes or brackets.
  std::string raw;
};

// Parses "solve('key', a=3, b=[1, 2], c='x y')" into name and raw-value pairs in order; any other
// shape gives none. A quoted value ends at the next quote (no escapes), a list at the first ']',
// anything else at the next ", ". Example: the rest ", a=3, b=[1, 2]" yields {a, "3"} then {b,
// "[1, 2]"}. A call with no arguments yields an empty list.
std::optional<std::vector<ExampleArg>> example_args(std::string_view text, std::string_view key) {
  std::string head = "solve('" + std::string(key) + "'";
  if (!text.starts_with(head) || !text.ends_with(")")) return std::nullopt;
  // Drops the head and the closing parenthesis, leaving ", name=value" repeats.
  std::string_view rest = text.substr(head.size(), text.size() - head.size() - 1);
  std::vector<ExampleArg> args;
  while (!rest.empty()) {
    if (!rest.starts_with(", ")) return std::nullopt;
    rest.remove_prefix(2);
    std::size_t eq = rest.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    ExampleArg arg{std::string(rest.substr(0, eq)), ""};
    rest.remove_prefix(eq + 1);
    std::size_t end;
    if (rest.starts_with("'")) {
      end = rest.find('\'', 1);
      if (end == std::string_view::npos) return std::nullopt;
      ++end;
    } else if (rest.starts_with("[")) {
      end = rest.find(']');
      if (end == std::string_view::npos) return std::nullopt;
      ++end;
    } else {
      end = rest.find(", ");
      if (end == std::string_view::npos) end = rest.size();
    }
    arg.raw = std::string(rest.substr(0, end));
    rest.remove_prefix(end);
    args.push_back(std::move(arg));
  }
  return args;
}

// One stated input of a template: "{label} = {value}".
struct TemplateItem {
  std::string label;
  std::string value;
};

// The items of "{Title} with {label} = {value}, ... and {label} = {value}.".
std::optional<std::vector<TemplateItem>> template_items(std::string_view text) {
  if (!text.ends_with(".")) return std::nullopt;
  text.remove_suffix(1);
  std::size_t with = text.find(" with ");
  if (with == std::string_view::npos) return std::nullopt;
  std::string_view body = text.substr(with + 6);
  // Starts with one empty piece so the first characters have a piece to join; separators[k - 1] is
  // the text that stood between pieces k - 1 and k.
  std::vector<std::string> pieces{""}, separators;
  for (std::size_t i = 0; i < body.size();) {
    std::size_t len = body.compare(i, 2, ", ") == 0 ? 2 : body.compare(i, 5, " and ") == 0 ? 5 : 0;
    if (len) {
      separators.emplace_back(body.substr(i, len));
      pieces.emplace_back();
      i += len;
    } else {
      pieces.back() += body[i++];
    }
  }
  // The first piece is always kept, even without " = ", and then fails the check below.
  std::vector<std::string> merged{pieces[0]};
  for (std::size_t k = 1; k < pieces.size(); ++k) {
    if (pieces[k].find(" = ") != std::string::npos)
      merged.push_back(pieces[k]);
    else
      merged.back() += separators[k - 1] + pieces[k];
  }
  std::vector<TemplateItem> items;
  for (const std::string& m : merged) {
    std::size_t eq = m.find(" = ");
    // Both label and value must be non-empty: eq + 3 >= size means nothing follows " = ".
    if (eq == std::string::npos || eq == 0 || eq + 3 >= m.size()) return std::nullopt;
    items.push_back({m.substr(0, eq), m.substr(eq + 3)});
  }
  return items;
}

// The length of the decimal number at the start of a text (optional minus, digits, point,
// exponent), 0 when there is none.
std::size_t number_prefix(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && s[i] == '-') ++i;
  std::size_t digits = 0;
  // Points are consumed but not counted, so "-", "." or "-." give 0.
  while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.')) {
    digits += s[i] != '.';
    ++i;
  }
  if (digits == 0) return 0;
  // An exponent is taken only when at least one digit follows: "3e" gives 1, "2e-5 m" gives 4.
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
      while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
      i = j;
    }
  }
  return i;
}

// The value a template item states for an input, as the form records it.
std::optional<Json> item_value(const Model& model, const InputSpec& spec, const std::string& text, std::string& why) {
  if (spec.type == "vector") {
    if (!text.starts_with("[")) return why = "a list input without brackets: " + text, std::nullopt;
    std::size_t close = text.find(']');
    if (close == std::string::npos || (close + 1 != text.size() && text[close + 1] != ' '))
      return why = "no list: " + text, std::nullopt;
    return Json::string(text.substr(1, close - 1));
  }
  if (spec.type == "choice") return Json::string(text);
  std::size_t n = number_prefix(text);
  if (n == 0) return why = "no number: " + text, std::nullopt;
  std::string number = text.substr(0, n);
  std::string unit = n < text.size() ? text.substr(n + 1) : "";
  if (n < text.size() && text[n] != ' ') return why = "no space after the number: " + text, std::nullopt;
  if (spec.type == "integer") {
    std::optional<std::int64_t> i = engine_read_i64(number);
    if (!i) return why = "not a whole number: " + text, std::nullopt;
    return Json::integer(*i);
  }
  std::optional<double> x = engine_read_decimal(number);
  if (!x) return why = "not a number: " + text, std::nullopt;
  if (spec.kind == "number") {
    // After a plain number a word is a label ("45 °", "50 Myr"); only "%" scales.
    if (unit != "%") return json_float_repr(*x);
    UnitParsed percent = unit_parse("%");
    return json_float_repr(*x * percent.unit->scale);
  }
  const Kind* kind = pack_find_kind(model, spec.kind);
  if (!kind) return why = "unknown kind " + spec.kind, std::nullopt;
  UnitParsed parsed = unit_parse(unit);
  // The unit must parse and have the kind's dimension; a kind marked as a difference gets only the
  // scale, any other kind also the unit's offset.
  if (!parsed.ok() || parsed.unit->dim != kind->dim) return why = "unit of another kind: " + text, std::nullopt;
  double si = *x * parsed.unit->scale;
  if (!kind->difference) si = si + parsed.unit->offset;
  return json_float_repr(si);
}

// The inputs a template states, in input order.
std::optional<Json> template_inputs(const Model& model, const Procedure& p, std::string_view q,
                                    const std::vector<ExampleArg>& args, std::string& why) {
  // The k-th stated item belongs to the k-th example argument; the template's labels themselves
  // are never compared with the names.
  std::optional<std::vector<TemplateItem>> items = template_items(q);
  if (!items || items->size() != args.size()) return why = "the template does not state its inputs", std::nullopt;
  // Indexed by the procedure's input order, so the result object follows that order whatever the
  // template's order; inputs no argument names are left out, and a repeated name keeps its last
  // value.
  std::vector<std::optional<Json>> by_input(p.inputs.size());
  for (std::size_t k = 0; k < args.size(); ++k) {
    std::size_t at = 0;
    while (at < p.inputs.size() && p.inputs[at].symbol != args[k].name) ++at;
    if (at == p.inputs.size()) return why = "undeclared input " + args[k].name, std::nullopt;
    by_input[at] = item_value(model, p.inputs[at], (*items)[k].value, why);
    if (!by_input[at]) return std::nullopt;
  }
  Json inputs = Json::object();
  for (std::size_t at = 0; at < p.inputs.size(); ++at)
    if (by_input[at]) inputs.set(p.inputs[at].symbol, std::move(*by_input[at]));
  return inputs;
}

// A number text with one digit stepped one up (up) or one down: its last significant digit, or
// its last written digit (last_written); the carry or borrow carried, leading zeros of the whole
// part dropped; the exponent and the sign kept. None when the step would cross zero.
std::optional<std::string> step_number(const std::string& text, bool up, bool last_written = false) {
  std::size_t e = text.find_first_of("eE");
  std::string mantissa = text.substr(0, e), exponent = e == std::string::npos ? "" : text.substr(e);
  std::size_t first = mantissa.find_first_of("0123456789");
  if (first == std::string::npos) return std::nullopt;
  std::size_t k = last_written ? mantissa.find_last_of("0123456789") : mantissa.find_last_of("123456789");
  // A mantissa of only zeros has no significant digit: stepping down would cross zero, stepping up
  // steps the last written digit ("0.0" gives "0.1").
  if (k == std::string::npos) {
    if (!up) return std::nullopt;
    k = mantissa.find_last_of("0123456789");
  }
  const char keep = up ? '9' : '0', wrap = up ? '0' : '9';
  while (true) {
    // A decimal point is passed over so the carry or borrow reaches the whole part.
    if (mantissa[k] == '.') {
      --k;
      continue;
    }
    if (mantissa[k] != keep) {
      mantissa[k] = static_cast<char>(mantissa[k] + (up ? 1 : -1));
      break;
    }
    mantissa[k] = wrap;
    if (k == first) {
      if (!up) return std::nullopt;
      mantissa.insert(first, "1");
      break;
    }
    --k;
  }
  // Leading zeros go only while a digit follows, so "0.05" keeps its zero before the point.
  while (first + 1 < mantissa.size() && mantissa[first] == '0' && std::isdigit(static_cast<unsigned char>(mantissa[first + 1])))
    mantissa.erase(first, 1);
  if (mantissa.find_first_of("123456789") == std::string::npos) return std::nullopt;
  return mantissa + exponent;
}

// The list text with element `index` (the last when none) stepped.
std::optional<std::string> step_list_element(const std::string& inner, std::optional<std::size_t> index, bool up,
                                             bool last_written) {
  std::vector<std::pair<std::size_t, std::size_t>> spans;  // each element's number
  for (std::size_t i = 0; i < inner.size();) {
    while (i < inner.size() && (inner[i] == ' ' || inner[i] == ',')) ++i;
    std::size_t n = number_prefix(std::string_view(inner).substr(i));
    if (n == 0) return std::nullopt;
    spans.emplace_back(i, n);
    i += n;
  }
  if (spans.empty()) return std::nullopt;
  std::size_t k = index ? *index : spans.size() - 1;
  if (k >= spans.size()) return std::nullopt;
  std::optional<std::string> stepped = step_number(inner.substr(spans[k].first, spans[k].second), up, last_written);
  if (!stepped) return std::nullopt;
  return inner.substr(0, spans[k].first) + *stepped + inner.substr(spans[k].first + spans[k].second);
}

// Byte offsets of the question's tokens: each raw text found in order.
std::optional<std::vector<std::size_t>> token_offsets(const std::string& q, const std::vector<QuestionToken>& tokens) {
  std::vector<std::size_t> out;
  std::size_t at = 0;
  for (const QuestionToken& t : tokens) {
    std::size_t found = q.find(t.raw, at);
    if (found == std::string::npos) return std::nullopt;
    out.push_back(found);
    at = found + t.raw.size();
  }
  return out;
}

// Hands each member of the inputs object to the engine in object order.
Outcome solve_inputs(const Model& model, const std::string& key, const Json& inputs) {
  InputList list;
  for (const Json::Member& m : inputs.members()) list.emplace_back(m.first, json_to_input(m.second));
  return solve(model, key, list);
}

// The engine itself reads each number with a unit as the template writes it ("3 km"): the form's
// SI value must be the engine's, bit for bit. Plain numbers, choices and lists go as the form has
// them.
std::string engine_disagrees(const Model& model, const Procedure& p, std::string_view q,
                             const std::vector<ExampleArg>& args, const Json& inputs) {
  std::optional<std::vector<TemplateItem>> items = template_items(q);
  if (!items || items->size() != args.size()) return "the template does not state its inputs";
  InputList request;
  std::vector<std::string> kinded;
  for (std::size_t k = 0; k < args.size(); ++k) {
    const InputSpec* spec = pack_find_input(p, args[k].name);
    const Json* value = inputs.find(args[k].name);
    if (!spec || !value) return "undeclared input " + args[k].name;
    if (spec->kind != "number" && value->is_number() && spec->type != "integer") {
      request.emplace_back(spec->symbol, InputValue::text((*items)[k].value));
      kinded.push_back(spec->symbol);
    } else {
      request.emplace_back(spec->symbol, json_to_input(*value));
    }
  }
  Outcome solved = solve(model, p.key, request);
  if (solved.outcome != OutcomeCode::Solved) return "the engine refuses the template's values: " + solved.message;
  for (const std::string& name : kinded) {
    bool found = false;
    // Every reported entry with this name is compared, so repeated entries must all agree.
    for (const auto& [si_name, si] : solved.si) {
      if (si_name != name) continue;
      found = true;
      if (fmt_float_repr(si) != inputs.find(name)->number_text())
        return "the engine reads " + name + " as " + fmt_float_repr(si) + ", not " + inputs.find(name)->number_text();
    }
    if (!found) return "the engine reports no SI value of " + name;
  }
  return "";
}

// The outcome is always SOLVED: pack_forms_make keeps only forms whose inputs solve.
Json make_form(const std::string& q, const std::string& key, const Json& inputs) {
  Json form = Json::object();
  form.set("q", Json::string(q));
  form.set("outcome", Json::string("SOLVED"));
  form.set("key", Json::string(key));
  form.set("inputs", inputs);
  return form;
}

// The check for one slot: the question with the slot token stepped, the input recomputed.
std::optional<Json> make_check(const Model& model, const Procedure& p, const std::vector<ExampleArg>& args,
                               const Json& form, const std::string& name, const SlotFromToken& slot) {
  const std::string& q = form.find("q")->as_string();
  std::vector<QuestionToken> all = ask_tokenize(q);
  // Slot token indexes count from the first token left after stripping fillers, so start is added
  // to reach the full token list.
  auto [start, end] = ask_strip_fillers(all);
  (void)end;
  std::optional<std::vector<std::size_t>> offsets = token_offsets(q, all);
  if (!offsets) return std::nullopt;
  const std::size_t position = start + slot.token;
  const QuestionToken& token = all[position];
  const std::size_t at = (*offsets)[position];
  for (int attempt = 0; attempt < 6; ++attempt) {
    const bool up = attempt % 2 == 0, last_written = attempt >= 2;
    std::optional<std::string> stepped;
    if (attempt >= 4) {
      // Last: the number 10 % smaller, then 10 % larger, in 12 significant figures.
      if (token.kind != TokenKind::Number || !std::isfinite(token.value) || token.value == 0) break;
      stepped = fmt_sig(token.value * (attempt == 4 ? 0.9 : 1.1), 12);
    } else if (token.kind == TokenKind::List) {
      // The first and last bytes are taken as the brackets and kept around the stepped inner text.
      if (token.raw.size() < 2) return std::nullopt;
      std::optional<std::size_t> index;
      if (const auto* element = std::get_if<SlotElement>(&slot.form)) index = element->index;
      std::optional<std::string> inner = step_list_element(token.raw.substr(1, token.raw.size() - 2), index, up, last_written);
      if (inner) stepped = token.raw.substr(0, 1) + *inner + token.raw.substr(token.raw.size() - 1);
    } else {
      stepped = step_number(token.raw, up, last_written);
    }
    if (!stepped) continue;
    // Replaces the text only at this token's own offset, so an equal text elsewhere in the
    // question stays.
    std::string check_q = q.substr(0, at) + *stepped + q.substr(at + token.raw.size());
    std::string why;
    std::optional<Json> inputs = template_inputs(model, p, check_q, args, why);
    if (!inputs) continue;
    std::vector<std::string> changed = ask_changed_inputs(*inputs, *form.find("inputs"), false);
    // Rejects a step that changes no input (the new text reads to the same value) or also changes
    // another input.
    if (changed != std::vector<std::string>{name}) continue;
    if (solve_inputs(model, p.key, *inputs).outcome != OutcomeCode::Solved) continue;
    Json check = Json::object();
    check.set("q", Json::string(check_q));
    check.set("inputs", std::move(*inputs));
    // The check must confirm its slot on its own.
    Json trial = form;
    trial.set("checks", Json::array({check}));
    std::optional<FormTemplate> built = ask_build_forms(model, trial);
    if (!built) continue;
    bool kept = false;
    for (const FormSlot& s : built->slots)
      if (s.name == name && std::holds_alternative<SlotFromToken>(s.binding)) kept = true;
    if (kept) return check;
  }
  return std::nullopt;
}

// Python's json.dumps of a text with ensure_ascii off.
void quote_text(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          static const char* hex = "0123456789abcdef";
          out += "\\u00";
          out += hex[(c >> 4) & 0xF];
          out += hex[c & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

// Arrays and objects write nothing here; numbers keep their stored text rather than being
// reformatted.
void scalar(std::string& out, const Json& v) {
  switch (v.type()) {
    case JsonType::Null: out += "null"; break;
    case JsonType::Bool: out += v.as_bool() ? "true" : "false"; break;
    case JsonType::Number: out += v.number_text(); break;
    case JsonType::String: quote_text(out, v.as_string()); break;
    default: break;
  }
}

bool is_scalar(const Json& v) { return !v.is_array() && !v.is_object(); }

constexpr std::size_t LINE_LIMIT = 100;

// Objects always put one member per line, indented two spaces per level; empty containers are
// written as {} and []. An array of scalars stays on one line when prefix_len plus its length, in
// UTF-8 characters, is at most 100: after the head `    "inputs": ` (14 characters) a line of up
// to 86 fits. Any other array puts one item per line.
void write(std::string& out, const Json& value, std::size_t indent, std::size_t prefix_len) {
  const std::string pad(2 * indent, ' '), inner(2 * indent + 2, ' ');
  if (value.is_object()) {
    if (value.members().empty()) {
      out += "{}";
      return;
    }
    out += "{\n";
    const auto& members = value.members();
    for (std::size_t i = 0; i < members.size(); ++i) {
      std::string head = inner;
      quote_text(head, members[i].first);
      head += ": ";
      out += head;
      // The key head's length counts as the prefix of a one-line array that follows it.
      write(out, members[i].second, indent + 1, utf8_length(head));
      out += i + 1 < members.size() ? ",\n" : "\n";
    }
    out += pad + "}";
  } else if (value.is_array()) {
    const auto& items = value.items();
    if (items.empty()) {
      out += "[]";
      return;
    }
    bool all_scalar = true;
    for (const Json& item : items) all_scalar = all_scalar && is_scalar(item);
    if (all_scalar) {
      std::string line = "[";
      for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) line += ", ";
        scalar(line, items[i]);
      }
      line += "]";
      if (prefix_len + utf8_length(line) <= LINE_LIMIT) {
        out += line;
        return;
      }
    }
    out += "[\n";
    for (std::size_t i = 0; i < items.size(); ++i) {
      out += inner;
      write(out, items[i], indent + 1, inner.size());
      out += i + 1 < items.size() ? ",\n" : "\n";
    }
    out += pad + "]";
  } else {
    scalar(out, value);
  }
}

}  // namespace

// For each procedure the example is read once; each template then gives inputs, an engine
// agreement check, a form that must solve, and one check per token-bound slot. The first failure
// stops the whole run with an error naming the procedure and a null forms value; a slot no check
// confirms only adds a note.
FormsMade pack_forms_make(const Model& model) {
  FormsMade made{Json::array(), "", {}};
  for (const Procedure& p : model.procedures) {
    std::optional<std::vector<ExampleArg>> args = example_args(p.structured_example, p.key);
    if (!args) return {Json(), p.key + ": the structured example is not a solve call", {}};
    for (const std::string& q : p.templates) {
      std::string why;
      std::optional<Json> inputs = template_inputs(model, p, q, *args, why);
      if (!inputs) return {Json(), p.key + ": " + why + " in " + q, {}};
      if (std::string why_not = engine_disagrees(model, p, q, *args, *inputs); !why_not.empty())
        return {Json(), p.key + ": " + why_not + " in " + q, {}};
      Json form = make_form(q, p.key, *inputs);
      Outcome solved = solve_inputs(model, p.key, *inputs);
      if (solved.outcome != OutcomeCode::Solved) return {Json(), p.key + ": the form does not solve: " + solved.message, {}};
      std::optional<FormTemplate> bare = ask_build_forms(model, form);
      if (!bare) return {Json(), p.key + ": the form does not read: " + q, {}};
      Json checks = Json::array();
      for (const FormSlot& slot : bare->slots) {
        const auto* from = std::get_if<SlotFromToken>(&slot.binding);
        if (!from) continue;
        const InputSpec* spec = pack_find_input(p, slot.name);
        // Integer inputs get no check.
        if (spec && spec->type == "integer") continue;
        std::optional<Json> check = make_check(model, p, *args, form, slot.name, *from);
        if (!check) {
          // No accepted value confirms the slot: the token's number is not what the engine reads
          // from it (a plain 0 before "bar" is 0 Pa, but 1 bar is not 1 Pa). The input stays fixed,
          // and a question must write it as the form does.
          made.notes.push_back(p.key + ": no check confirms the slot of " + slot.name + " in " + q);
          continue;
        }
        checks.push(std::move(*check));
      }
      form.set("checks", checks);
      // Every slot the checks confirm is one the bare form assigns, integers excepted.
      std::optional<FormTemplate> built = ask_build_forms(model, form);
      if (!built) return {Json(), p.key + ": the form with its checks does not read: " + q, {}};
      // Slot k of the bare and checked forms is compared; the checks may only confirm slots that
      // were already token-bound and not integer, never bind a new one.
      for (std::size_t k = 0; k < bare->slots.size(); ++k) {
        const bool was = std::holds_alternative<SlotFromToken>(bare->slots[k].binding);
        const bool is = std::holds_alternative<SlotFromToken>(built->slots[k].binding);
        const InputSpec* spec = pack_find_input(p, bare->slots[k].name);
        const bool integer = spec && spec->type == "integer";
        if (is && !(was && !integer))
          return {Json(), p.key + ": the checks make a slot of " + bare->slots[k].name + " in " + q, {}};

      }
      made.forms.push(std::move(form));
    }
  }
  return made;
}

// The trailing newline and the fixed layout make the text byte-comparable for --check.
std::string pack_forms_layout(const Json& document) {
  std::string out;
  write(out, document, 0, 0);
  out += '\n';
  return out;
}

// The text is read twice: as plain JSON to keep every member for writing back, and as a pack to
// get the model. Only the "forms" member is replaced; any error gives an empty text with its
// reason.
PackRewritten pack_forms_rewrite(std::string_view pack_text) {
  JsonParsed parsed = json_parse(pack_text);
  if (!parsed.ok()) return {"", "the pack document is not JSON: " + parsed.error, {}};
  PackLoaded loaded = pack_load_text(pack_text);
  if (!loaded.ok()) return {"", "the pack document does not load: " + loaded.error, {}};
  Model& model = *loaded.model;
  // Set before pack_forms_make, whose solve calls run with this model.
  model.native = native_dispatch;
  FormsMade made = pack_forms_make(model);
  if (!made.error.empty()) return {"", made.error, {}};
  Json document = std::move(*parsed.value);
  document.set("forms", std::move(made.forms));
  return {pack_forms_layout(document), "", std::move(made.notes)};
}
