// Literal matching of a question against a documented question's template.

#include "ask/match.h"

#include <unicode/uchar.h>

#include <cmath>
#include <string>

#include "ask/literal.h"
#include "json.h"
#include "units/units.h"
#include "utf8.h"

namespace {

// Whole numbers read into an integer slot stay within this magnitude.
constexpr double ASK_INTEGER_LIMIT = 9e15;

// Only token-bound slots have a position; a fixed slot is never at any token.
bool is_slot_here(const FormSlot& slot, std::size_t position) {
  const auto* from = std::get_if<SlotFromToken>(&slot.binding);
  return from && from->token == position;
}

// The value of a whole number read into an integer slot, or none.
std::optional<InputValue> whole(double x) {
  // Non-finite, fractional and larger values are refused, so the int64 cast is exact (9e15 lies
  // below 2^53): 12.0 gives 12, while 12.5 and 1e16 give none.
  if (!std::isfinite(x) || std::trunc(x) != x || std::fabs(x) > ASK_INTEGER_LIMIT) return std::nullopt;
  return InputValue::integer(static_cast<std::int64_t>(x));
}

// The list of a slot token and the template's list at the same place, of the same depth.
std::optional<Json> slot_list(const QuestionToken& template_token, const QuestionToken& question_token) {
  // The question's list must read and have the same nesting depth as the template's list there:
  // against template [1, 2], the question [[1], [2]] (depth 2 against 1) is refused.
  std::optional<Json> list = ask_parse_list(question_token.raw);
  if (!list) return std::nullopt;
  if (template_token.kind != TokenKind::List) return std::nullopt;
  std::optional<Json> shape = ask_parse_list(template_token.raw);
  if (!shape || ask_list_depth(*shape) != ask_list_depth(*list)) return std::nullopt;
  return list;
}

// The positions of a slot token with Element slots: both lists read and are equally long, every
// element no slot reads equals the template's, and the question's elements are all numbers.
bool elements_fit(const FormTemplate& form, std::size_t position, const QuestionToken& t, const QuestionToken& q) {
  // With a template of [0.79, 1.2, 2.8] and an Element slot at index 1, the question [0.79, 5,
  // 2.8] fits but [0.8, 5, 2.8] does not; a nested element fails even where a slot reads it.
  std::optional<Json> lt = ask_parse_list(t.raw), lq = ask_parse_list(q.raw);
  if (!lt || !lq || lt->items().size() != lq->items().size()) return false;
  for (std::size_t i = 0; i < lq->items().size(); ++i) {
    if (!lq->items()[i].is_number()) return false;
    bool read = false;
    for (const FormSlot& slot : form.slots) {
      const auto* from = std::get_if<SlotFromToken>(&slot.binding);
      const auto* element = from ? std::get_if<SlotElement>(&from->form) : nullptr;
      if (element && from->token == position && element->index == i) read = true;
    }
    if (!read && !ask_values_close(lq->items()[i], lt->items()[i])) return false;
  }
  return true;
}

std::optional<InputValue> read_slot(const FormTemplate& form, const SlotFromToken& from,
                                    std::span<const QuestionToken> question) {
  // The caller has already checked that from.token lies within the question; the numeric forms
  // below read the token's parsed value, not its text.
  const QuestionToken& q = question[from.token];
  const double x = q.value;
  const SlotForm& form_of = from.form;
  if (const auto* f = std::get_if<SlotPlain>(&form_of)) {
    if (f->integer) return whole(x);
    if (!std::isfinite(x)) return std::nullopt;
    return InputValue::floating(x);
  }
  if (std::holds_alternative<SlotPercent>(form_of)) {
    if (!std::isfinite(x)) return std::nullopt;
    // A percent is stored as a fraction: 70 gives 0.7.
    return InputValue::floating(x / 100);
  }
  // The raw text is kept: when negated, leading "+" signs are dropped and "-" put in front, then
  // every "--" pair is removed, so "-5" becomes "--5" and then "5", "+3" becomes "-3", and with
  // unit "km" the result is "-3 km".
  if (const auto* f = std::get_if<SlotWithUnit>(&form_of)) {
    std::string s = q.raw;
    if (f->negated) {
      std::size_t plus = 0;
      while (plus < s.size() && s[plus] == '+') ++plus;
      s = "-" + s.substr(plus);
    }
    std::string cleaned;
    for (std::size_t i = 0; i < s.size();) {
      if (s.compare(i, 2, "--") == 0)
        i += 2;
      else
        cleaned += s[i++];
    }
    if (!f->unit_text.empty()) {
      cleaned += ' ';
      cleaned += f->unit_text;
    }
    return InputValue::text(std::move(cleaned));
  }
  if (const auto* f = std::get_if<SlotConverted>(&form_of)) {
    UnitParsed unit = unit_parse(f->unit_text);
    if (!unit.ok() || !std::isfinite(x)) return std::nullopt;
    // The value goes to SI by scale first and then offset: with scale s and offset o, 20 becomes
    // 20·s + o.
    double si = x * unit.unit->scale;
    si = si + unit.unit->offset;
    return InputValue::floating(si);
  }
  if (const auto* f = std::get_if<SlotElement>(&form_of)) {
    std::optional<Json> list = ask_parse_list(q.raw);
    if (!list || f->index >= list->items().size()) return std::nullopt;
    const Json& item = list->items()[f->index];
    std::optional<double> y = json_finite_number(item);
    if (!y) return std::nullopt;
    if (f->integer) return whole(*y);
    return InputValue::floating(*y);
  }
  if (std::holds_alternative<SlotWholeList>(form_of)) {
    std::optional<Json> list = slot_list(form.tokens[from.token], q);
    if (!list) return std::nullopt;
    return InputValue::list(std::move(list->items()));
  }
  // Inner text: "(1, 2)" gives "1, 2", or "[1, 2]" when bracketed.
  const auto& f = std::get<SlotListText>(form_of);
  if (!slot_list(form.tokens[from.token], q)) return std::nullopt;
  // The first and last characters are the brackets or parentheses, one byte each.
  std::string_view s = utf8_trim_space(q.raw);
  std::string inner(s.size() >= 2 ? s.substr(1, s.size() - 2) : std::string_view());
  if (f.bracketed) return InputValue::text("[" + inner + "]");
  return InputValue::text(std::move(inner));
}

// Tokens of a unit after a slot and exact-case words compare by raw text, so "Pa" and "pa" differ;
// other words compare by their lower-cased text, so "Mass" matches "mass".
bool literal_equal(const FormTemplate& form, std::size_t l, const QuestionToken& t, const QuestionToken& q) {
  // Equal raw texts of one kind are equal under either comparison, and different lower-cased
  // texts under neither; only a difference of case needs the word's case rule.
  if (t.kind == q.kind && t.raw == q.raw) return true;
  const bool same_raw = t.raw == q.raw, same_text = t.kind == q.kind && t.text == q.text;
  if (same_raw || same_text) {
    const bool by_raw = form.unit_mask[l] != 0 || ask_exact_case_word(t) || ask_exact_case_word(q);
    if (by_raw ? same_raw : same_text) return true;
  }
  if (t.kind == TokenKind::List && q.kind == TokenKind::List)
    return ask_strip_spaces(t.text) == ask_strip_spaces(q.text);
  return false;
}

}  // namespace

// Stop words and non-words never need exact case; other words do when they have fewer than 3 code
// points or a capital after the first, as "pH" or "kW", while "Mass" does not.
bool ask_exact_case_word(const QuestionToken& token) {
  if (token.kind != TokenKind::Word || ask_is_stop_word(token.text)) return false;
  std::string_view raw = token.raw;
  std::size_t i = 0, count = 0;
  bool upper_after_first = false;
  while (i < raw.size()) {
    char32_t c = utf8_next(raw, i);
    // A capital as the first character alone does not count.
    if (count > 0 && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE)) upper_after_first = true;
    ++count;
  }
  return count < 3 || upper_after_first;
}

// White-space code points are dropped and every other code point keeps its bytes; ill-formed input
// is repaired first.
std::string ask_strip_spaces(std::string_view text) {
  std::string valid;
  if (!utf8_valid(text)) {
    valid = utf8_lossy(text);
    text = valid;
  }
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::size_t start = i;
    char32_t c = utf8_next(text, i);
    if (!utf8_is_space(c)) out.append(text.substr(start, i - start));
  }
  return out;
}

// The question must have exactly as many tokens as the template; slot positions need only the same
// token kind (plus elements_fit for Element slots), and every other position must be literally
// equal. Inputs are then read in slot order, and any slot that fails makes the whole match none.
std::optional<InputList> ask_match_form(const FormTemplate& form, std::span<const QuestionToken> question) {
  const std::size_t n = form.tokens.size();
  if (question.size() != n || form.unit_mask.size() != n) return std::nullopt;
  for (std::size_t l = 0; l < n; ++l) {
    const QuestionToken& t = form.tokens[l];
    const QuestionToken& q = question[l];
    bool slot = false, element = false;
    for (const FormSlot& s : form.slots) {
      if (!is_slot_here(s, l)) continue;
      slot = true;
      if (std::holds_alternative<SlotElement>(std::get<SlotFromToken>(s.binding).form)) element = true;
    }
    if (slot) {
      if (t.kind != q.kind) return std::nullopt;
      if (element && !elements_fit(form, l, t, q)) return std::nullopt;
    } else if (!literal_equal(form, l, t, q)) {
      return std::nullopt;
    }
  }
  InputList read;
  read.reserve(form.slots.size());
  for (const FormSlot& slot : form.slots) {
    if (const SlotFixed* fixed = std::get_if<SlotFixed>(&slot.binding)) {
      read.emplace_back(slot.name, json_to_input(fixed->value));
      continue;
    }
    const SlotFromToken& from = std::get<SlotFromToken>(slot.binding);
    // Guards read_slot's question[from.token], since a slot may name a position past the
    // template's tokens.
    if (from.token >= n) return std::nullopt;
    std::optional<InputValue> value = read_slot(form, from, question);
    if (!value) return std::nullopt;
    read.emplace_back(slot.name, std::move(*value));
  }
  return read;
}

// Forms are grouped by token count, each group keeping form indexes in ascending order, so a
// question is tried only against forms of its own length.
FormBuckets ask_form_buckets(std::span<const FormTemplate> forms) {
  FormBuckets buckets;
  for (std::size_t i = 0; i < forms.size(); ++i) {
    const std::size_t n = forms[i].tokens.size();
    if (buckets.by_count.size() <= n) buckets.by_count.resize(n + 1);
    buckets.by_count[n].push_back(i);
  }
  return buckets;
}

std::vector<FormMatch> ask_match_forms(std::span<const FormTemplate> forms, const FormBuckets& buckets,
                                       std::span<const QuestionToken> question) {
  std::vector<FormMatch> out;
  // A question longer than every form matches nothing; matches come out in form order.
  if (question.size() >= buckets.by_count.size()) return out;
  for (std::size_t position : buckets.by_count[question.size()]) {
    // Skips an index that lies outside these forms, as happens when the buckets were built from
    // another form list.
    if (position >= forms.size()) continue;
    if (std::optional<InputList> inputs = ask_match_form(forms[position], question))
      out.push_back(FormMatch{position, std::move(*inputs)});
  }
  return out;
}
