// Regular expressions as runtime values: Match values from the engine's spans, split and findall
// lists, group access with character offsets, and the Pattern and Match methods by name.
//
// [SECTION] Matching
// [SECTION] Match access
// [SECTION] Methods by name
#include <string>

#include "pycore/value.h"
#include "pyre/internal.h"
#include "pyre/pyre.h"
#include "utf8.h"

namespace {

const PatternBody& pattern_of(const Value& pattern) { return pattern.as<PatternBody>(); }

// Spans hold byte offsets into the text, so the result is the bytes from start up to, but not
// including, end.
Value span_text(std::string_view text, const ReSpan& s) { return py_str_new(text.substr(s.start, s.end - s.start)); }

// A group's text as a Str, or `absent` when it took no part.
Value group_or(std::string_view text, const ReSpan& s, const Value& absent) {
  // A group that took no part in the match has a span whose present() is false.
  return s.present() ? span_text(text, s) : absent;
}

}  // namespace

// [SECTION] Matching

PyResult re_match(const Value& pattern, ReMethod method, const Value& text) {
  // Engine errors pass straight to the caller. An empty result means the pattern did not match,
  // which gives None rather than a Match.
  PY_TRY(auto found, re_first_match(pattern_of(pattern), method, text.str()));
  if (!found) return Value::none();
  // The Match keeps the spans, the pattern and the text, so that later group, start and groupdict
  // calls can slice the text and look up group names.
  auto* body = new MatchBody(std::move(*found), pattern, text);
  return Value::from_body(ValueKind::Match, body);
}

PyResult re_split(const Value& pattern, const Value& text) {
  const PatternBody& p = pattern_of(pattern);
  std::string_view s = text.str();
  // The spans come flat: for each match there are groups + 1 entries, the whole match first and
  // then each group in number order. The loops below step by that stride.
  PY_TRY(std::vector<ReSpan> spans, re_all_matches(p, s));
  const std::size_t stride = p.groups + 1;
  std::vector<Value> items;
  items.reserve(spans.size() + 1);
  std::size_t last = 0;
  for (std::size_t k = 0; k < spans.size(); k += stride) {
    // This is the text between the end of the previous match and the start of this one. For
    // pattern "," on "a,b" the spans are {1,2}, so this pushes "a", last becomes 2, and the tail
    // pushes "b".
    items.push_back(span_text(s, {last, spans[k].start}));
    // Captured groups go between the pieces, and a group that took no part gives None.
    for (std::size_t g = 1; g < stride; ++g) items.push_back(group_or(s, spans[k + g], Value::none()));
    last = spans[k].end;
  }
  // The tail is pushed unconditionally. With no matches the result is a one-item list holding the
  // whole text, and empty text gives [""].
  items.push_back(span_text(s, {last, s.size()}));
  return py_list_new(std::move(items));
}

PyResult re_findall(const Value& pattern, const Value& text) {
  const PatternBody& p = pattern_of(pattern);
  std::string_view s = text.str();
  PY_TRY(std::vector<ReSpan> spans, re_all_matches(p, s));
  const std::size_t stride = p.groups + 1;
  const Value empty = py_str_new(std::string_view());
  std::vector<Value> items;
  items.reserve(spans.size() / stride);
  for (std::size_t k = 0; k < spans.size(); k += stride) {
    // The item's shape depends on the group count: with no groups it is the whole match, with one
    // group it is that group's text, and with more it is a tuple. Groups that took no part give ""
    // here, not None.
    if (p.groups == 0) {
      items.push_back(span_text(s, spans[k]));
    } else if (p.groups == 1) {
      items.push_back(group_or(s, spans[k + 1], empty));
    } else {
      std::vector<Value> groups;
      groups.reserve(p.groups);
      for (std::size_t g = 1; g < stride; ++g) groups.push_back(group_or(s, spans[k + g], empty));
      items.push_back(py_tuple_new(std::move(groups)));
    }
  }
  return py_list_new(std::move(items));
}

// [SECTION] Match access

namespace {

// The group number g names: a Str is looked up among the names in order, an Int must lie in 0 to
// n; anything else, Bool included, is Index.
PyOr<std::size_t> group_number(const MatchBody& m, const Value& g) {
  // Names are searched in their stored order, and an unknown name is an Index error, as a bad
  // number is.
  if (g.is(ValueKind::Str)) {
    for (const auto& [name, number] : pattern_of(m.pattern).names) {
      if (name == g.str()) return std::size_t{number};
    }
    return py_err_index();
  }
  // spans.size() is the group count plus one, so the valid numbers are 0 up to the group count.
  if (g.is(ValueKind::Int) && g.as_int() >= 0 && static_cast<std::uint64_t>(g.as_int()) < m.spans.size())
    return static_cast<std::size_t>(g.as_int());
  return py_err_index();
}

}  // namespace

std::size_t re_char_offset(const MatchBody& m, std::size_t byte) {
  const auto& body = m.text.as<StrBody>();
  // When the character count equals the byte count every character is one byte, so the offsets
  // agree. Otherwise the characters in the prefix are counted: in "éa", byte 2 is character 1.
  if (body.chars == body.text.size()) return byte;
  return utf8_length(std::string_view(body.text).substr(0, byte));
}

PyResult re_group(const Value& match, const Value& g) {
  const MatchBody& m = match.as<MatchBody>();
  PY_TRY(std::size_t n, group_number(m, g));
  return group_or(m.text.str(), m.spans[n], Value::none());
}

PyResult re_match_method(const Value& match, std::string_view method, const Value* argument) {
  const MatchBody& m = match.as<MatchBody>();
  // With no argument, group and start refer to group 0, the whole match.
  const Value group0 = Value::from_int(0);
  if (method == "group") return re_group(match, argument ? *argument : group0);
  if (method == "start") {
    PY_TRY(std::size_t n, group_number(m, argument ? *argument : group0));
    const ReSpan& s = m.spans[n];
    // A group that took no part reports -1.
    return Value::from_int(s.present() ? static_cast<std::int64_t>(re_char_offset(m, s.start)) : -1);
  }
  // For groups and groupdict the argument is not a group number. It is the value given to groups
  // that took no part, and None when it is missing.
  const Value absent = argument ? *argument : Value::none();
  std::string_view text = m.text.str();
  if (method == "groups") {
    std::vector<Value> items;
    items.reserve(m.spans.size() - 1);
    for (std::size_t g = 1; g < m.spans.size(); ++g) items.push_back(group_or(text, m.spans[g], absent));
    return py_tuple_new(std::move(items));
  }
  if (method == "groupdict") {
    std::vector<std::pair<Value, Value>> pairs;
    for (const auto& [name, number] : pattern_of(m.pattern).names)
      pairs.emplace_back(py_str_new(std::string_view(name)), group_or(text, m.spans[number], absent));
    return py_dict_new(std::move(pairs));
  }
  // Any other method name is reported as unsupported under the Match prefix.
  return py_err_unsupported("Match." + std::string(method));
}

// [SECTION] Methods by name

PyResult re_pattern_call(const Value& pattern, std::string_view name, std::span<const Value> args) {
  // op holds either a ReMethod cast to int or one of these two. Split and Findall are tested
  // first, so only the other values are cast back to ReMethod.
  enum { Split = 3, Findall = 4 };
  int op;
  if (name == "match") {
    op = static_cast<int>(ReMethod::Match);
  } else if (name == "search") {
    op = static_cast<int>(ReMethod::Search);
  } else if (name == "fullmatch") {
    op = static_cast<int>(ReMethod::Fullmatch);
  } else if (name == "split") {
    op = Split;
  } else if (name == "findall") {
    op = Findall;
  } else {
    return py_err_unsupported("re." + std::string(name));
  }
  // The name is checked before the arguments, so an unknown method is reported even without
  // arguments. Only the first argument is used.
  if (args.empty()) return py_err_type(std::string(name) + "()");
  if (!args[0].is(ValueKind::Str)) return py_err_type("a str is required");
  if (op == Split) return re_split(pattern, args[0]);
  if (op == Findall) return re_findall(pattern, args[0]);
  return re_match(pattern, static_cast<ReMethod>(op), args[0]);
}

PyResult re_match_call(const Value& match, std::string_view name, std::span<const Value> args) {
  // Only the first argument is passed on, and a null pointer stands for none.
  return re_match_method(match, name, args.empty() ? nullptr : &args[0]);
}
