// The builtins float, len, zip and the larger of two, and the float text rule.
#include <charconv>
#include <cmath>

#include "py/compare.h"
#include "py/containers.h"
#include "py/numeric.h"
#include "py/text.h"
#include "pycore/value.h"
#include "utf8.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads digits [.digits] [(e|E)[sign]digits] exactly as a whole; nothing for another shape.
// The value is correctly rounded; past the double range it is an infinity, below it zero.
std::optional<double> read_decimal(std::string_view s) {
  std::size_t i = 0;
  std::size_t int_digits = 0, frac_digits = 0;
  while (i < s.size() && is_digit(s[i])) ++i, ++int_digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && is_digit(s[i])) ++i, ++frac_digits;
  }
  if (int_digits + frac_digits == 0) return std::nullopt;
  std::size_t mantissa_end = i;
  if (i < s.size()) {
    if (s[i] != 'e' && s[i] != 'E') return std::nullopt;
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < s.size() && is_digit(s[i])) ++i, ++exp_digits;
    if (exp_digits == 0 || i != s.size()) return std::nullopt;
  }
  double x = 0.0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), x, std::chars_format::general);
  if (ec == std::errc() && end == s.data() + s.size()) return x;
  if (ec != std::errc::result_out_of_range) return std::nullopt;
  // Out of range: the value is an infinity or a zero; which one follows from the decimal exponent
  // of the first non-zero digit (from_chars reports zero texts as in range).
  std::int64_t lead = 0;  // that digit's power of ten, before the written exponent
  std::size_t k = 0;
  while (k < mantissa_end && (s[k] == '0' || s[k] == '.')) ++k;
  std::size_t point = int_digits;
  lead = k < point ? static_cast<std::int64_t>(point - k) - 1
                   : static_cast<std::int64_t>(point) - static_cast<std::int64_t>(k);
  std::int64_t exp = 0;
  bool neg = false;
  std::size_t j = mantissa_end;
  if (j < s.size()) {
    ++j;
    if (s[j] == '+' || s[j] == '-') neg = s[j++] == '-';
    for (; j < s.size(); ++j) exp = std::min<std::int64_t>(exp * 10 + (s[j] - '0'), 1000000000000);
  }
  std::int64_t magnitude = lead + (neg ? -exp : exp);
  return magnitude > 0 ? HUGE_VAL : 0.0;
}

}  // namespace

std::optional<double> coerce_parse_float(std::string_view text) {
  std::string_view s = utf8_trim_space(text);
  if (s.empty()) return std::nullopt;
  double sign = 1.0;
  if (s[0] == '+' || s[0] == '-') {
    sign = s[0] == '-' ? -1.0 : 1.0;
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  if (utf8_ascii_lower_equals(s, "inf") || utf8_ascii_lower_equals(s, "infinity")) return sign * HUGE_VAL;
  if (utf8_ascii_lower_equals(s, "nan")) return std::nan("");
  if (s[0] == '_') return std::nullopt;
  std::string plain;
  plain.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '_') {
      if (!is_digit(s[i - 1]) || i + 1 >= s.size() || !is_digit(s[i + 1])) return std::nullopt;
      continue;
    }
    if (!is_digit(c) && c != '.' && c != 'e' && c != 'E' && c != '+' && c != '-') return std::nullopt;
    plain += c;
  }
  // The shape check of read_decimal also refuses a text without digits or one that begins with
  // an exponent or a sign.
  std::optional<double> x = read_decimal(plain);
  if (!x) return std::nullopt;
  return sign * *x;
}

PyResult py_float(const Value& v) {
  if (v.is(ValueKind::Str)) {
    std::optional<double> x = coerce_parse_float(v.str());
    if (!x) return py_err_value("could not convert string to float: " + py_repr(v));
    return Value::from_float(*x);
  }
  PY_TRY(double x, py_to_float(v));
  return Value::from_float(x);
}

PyResult py_len(const Value& v) {
  auto count = [](std::size_t n) { return Value::from_int(static_cast<std::int64_t>(n)); };
  switch (v.kind()) {
    case ValueKind::Str:
      return count(v.as<StrBody>().chars);
    case ValueKind::List: {
      BorrowRead r(v.list().borrow);
      return count(v.list().items.size());
    }
    case ValueKind::Tuple:
      return count(v.tuple().items.size());
    case ValueKind::Dict: {
      BorrowRead r(v.dict().borrow);
      return count(v.dict().pairs.size());
    }
    case ValueKind::Set: {
      BorrowRead r(v.set().borrow);
      return count(v.set().items.size());
    }
    default:
      return py_err_type("object has no len()");
  }
}

PyResult py_zip(const Value& a, const Value& b) {
  PY_TRY(std::vector<Value> xs, py_iter(a));
  PY_TRY(std::vector<Value> ys, py_iter(b));
  std::size_t n = std::min(xs.size(), ys.size());
  std::vector<Value> pairs;
  pairs.reserve(n);
  for (std::size_t k = 0; k < n; ++k) pairs.push_back(py_tuple_new({std::move(xs[k]), std::move(ys[k])}));
  return py_list_new(std::move(pairs));
}

PyResult py_max2(const Value& a, const Value& b) {
  PY_TRY(bool less, py_lt(a, b));
  return less ? b : a;
}
