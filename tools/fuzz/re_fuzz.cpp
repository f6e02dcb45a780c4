// Any bytes as a pattern (with any flags) and a text: compiling answers a Pattern or an error of
// the documented kinds, every match stays inside the text on character boundaries, split and
// findall agree with the matches, and no pattern runs past the engine's limits. The same text
// also goes through the string methods with the pattern bytes as their argument.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "py/strmethods.h"
#include "pyre/pyre.h"
#include "utf8.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

bool is_boundary(std::string_view s, std::size_t i) {
  return i <= s.size() && (i == s.size() || !utf8_is_continuation(static_cast<unsigned char>(s[i])));
}

// The bytes as valid UTF-8: every byte that does not start a well-formed character becomes "?".
std::string as_utf8(std::string_view bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t n = utf8_sequence_length(bytes, i);
    if (n == 0) {
      out += '?';
      ++i;
      continue;
    }
    out.append(bytes.substr(i, n));
    i += n;
  }
  return out;
}

bool is_re_error(const PyError& e) {
  return (e.kind == PyErrorKind::Other && e.message.rfind("re.error: ", 0) == 0) ||
         (e.kind == PyErrorKind::Unsupported && e.message.rfind("re flags ", 0) == 0);
}

void check_spans(const std::vector<ReSpan>& spans, std::string_view text) {
  for (const ReSpan& s : spans) {
    if (!s.present()) continue;
    check(s.start <= s.end && is_boundary(text, s.start) && is_boundary(text, s.end));
  }
}

void fuzz_regex(std::string_view pattern, std::uint32_t flags, const Value& text) {
  PyResult compiled = re_compile(pattern, flags);
  if (!compiled.ok()) {
    check(is_re_error(compiled.error()));
    return;
  }
  const Value& p = compiled.value();
  const PatternBody& body = p.as<PatternBody>();
  std::string_view s = text.str();
  for (ReMethod m : {ReMethod::Match, ReMethod::Search, ReMethod::Fullmatch}) {
    PyResult r = re_match(p, m, text);
    if (!r.ok()) {
      check(is_re_error(r.error()));
      continue;
    }
    if (r.value().is(ValueKind::None)) continue;
    const MatchBody& match = r.value().as<MatchBody>();
    check(match.spans.size() == body.groups + 1 && match.spans[0].present());
    check_spans(match.spans, s);
    // Anchored forms end where they must; "\K" may move the reported start past 0.
    if (m == ReMethod::Fullmatch) check(match.spans[0].end == s.size());
    for (const char* name : {"groups", "groupdict", "start", "group"}) {
      PyResult x = re_match_method(r.value(), name, nullptr);
      check(x.ok());
    }
  }
  PyOr<std::vector<ReSpan>> all = re_all_matches(body, s);
  if (!all.ok()) {
    check(is_re_error(all.error()));
    return;
  }
  check_spans(all.value(), s);
  const std::size_t stride = body.groups + 1;
  std::size_t last_end = 0, count = 0;
  for (std::size_t k = 0; k < all.value().size(); k += stride, ++count) {
    check(all.value()[k].start >= last_end);
    last_end = all.value()[k].end;
  }
  PyResult split = re_split(p, text);
  PyResult found = re_findall(p, text);
  if (!split.ok() || !found.ok()) return;  // a limit met on a later run
  check(split.value().list().items.size() == count * stride + 1);
  check(found.value().list().items.size() == count);
  if (body.groups == 0) {
    // The pieces between the matches and the matches themselves make up the text again.
    std::string joined;
    const auto& pieces = split.value().list().items;
    const auto& matches = found.value().list().items;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      joined += pieces[i].str();
      if (i < matches.size()) joined += matches[i].str();
    }
    check(joined == s);
  }
}

void fuzz_str_methods(const Value& text, std::string_view argument) {
  const Value arg = py_str_new(argument);
  const Value width = Value::from_int(static_cast<std::int64_t>(argument.size() % 64));
  const char* one_text[] = {"split", "index", "count", "strip", "startswith", "endswith"};
  const char* no_args[] = {"upper",   "lower",   "capitalize", "title",   "split",   "splitlines", "isdigit",
                           "isascii", "isalpha", "isupper",    "islower", "isspace", "strip"};
  std::string_view s = text.str();
  for (const char* name : no_args) check(str_method(s, name, {}).ok());
  for (const char* name : one_text) {
    std::vector<Value> args = {arg};
    PyResult r = str_method(s, name, args);
    check(r.ok() || r.error().message == "substring not found");
  }
  for (const char* name : {"zfill", "ljust", "rjust", "center"}) {
    std::vector<Value> args = {width};
    check(str_method(s, name, args).ok());
  }
  std::vector<Value> replace_args = {arg, py_str_new(std::string_view("<>"))};
  check(str_method(s, "replace", replace_args).ok());
}

}  // namespace

// Layout: one byte of flags, then the pattern up to the first NUL byte, then the text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  // Mostly the allowed flags; now and then any bits, which must be refused.
  std::uint32_t flags = data[0] & 0x80 ? data[0] : data[0] & RE_FLAGS_ALLOWED;
  std::size_t nul = bytes.find('\0');
  std::string_view pattern = bytes.substr(0, nul);
  std::string_view rest = nul == std::string_view::npos ? std::string_view() : bytes.substr(nul + 1);
  Value text = py_str_new(as_utf8(rest));
  fuzz_regex(pattern, flags, text);
  fuzz_str_methods(text, as_utf8(pattern));
  return 0;
}
