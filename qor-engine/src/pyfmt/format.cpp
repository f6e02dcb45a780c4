// [SECTION] Text helpers
// [SECTION] Parser
// [SECTION] Padding and grouping
// [SECTION] Integer formatter
// [SECTION] Float formatter
// [SECTION] Exact Fraction form
// [SECTION] format by kind
//
// Floats and integers are formatted from their exact values: the digits come from num.h (float)
// and GMP or std::to_chars (integers). The float formatter reads a format text through its
// "inner form" ([+][,][.precision][type]); a valid spec is first reduced to that form and then
// padded by the outer step, so flags the inner form does not know ('#', 'z') have no effect on
// floats.
#include <charconv>
#include <cmath>
#include <limits>

#include "num.h"
#include "py/numeric.h"
#include "py/text.h"
#include "pycore/rational.h"
#include "pycore/value.h"
#include "pyfmt/pyfmt.h"
#include "utf8.h"

namespace {

// [SECTION] Text helpers

// Bytes of the UTF-8 character starting at text[0] (1 for a stray continuation byte).
std::size_t utf8_char_bytes(std::string_view text) {
  std::size_t n = utf8_lead_size(static_cast<unsigned char>(text[0]));
  return n > text.size() ? text.size() : n;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Reads a run of ASCII digits at text[i] into `value`; false when it overflows 64 bits.
bool read_u64(std::string_view text, std::size_t& i, std::uint64_t& value) {
  value = 0;
  for (; i < text.size() && is_digit(text[i]); ++i) {
    std::uint64_t d = std::uint64_t(text[i] - '0');
    if (value > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return false;
    value = value * 10 + d;
  }
  return true;
}

// Appends `digits` with `sep` between them in groups of `size` counted from the right.
void append_grouped(std::string& out, std::string_view digits, char sep, std::size_t size) {
  std::size_t first = digits.size() % size;
  if (first == 0) first = size;
  out.append(digits.substr(0, first));
  for (std::size_t i = first; i < digits.size(); i += size) {
    out.push_back(sep);
    out.append(digits.substr(i, size));
  }
}

// A number text with `sep` put into the run of digits after an optional leading "-".
std::string group_number_text(std::string_view text, char sep) {
  std::string out;
  out.reserve(text.size() + text.size() / 3 + 1);
  std::size_t i = 0;
  if (!text.empty() && text[0] == '-') {
    out.push_back('-');
    i = 1;
  }
  std::size_t end = i;
  while (end < text.size() && is_digit(text[end])) ++end;
  if (end > i) append_grouped(out, text.substr(i, end - i), sep, 3);
  out.append(text.substr(end));
  return out;
}

}  // namespace

// [SECTION] Parser

std::optional<FormatSpec> parse_format_spec(std::string_view text) {
  FormatSpec spec;
  std::size_t i = 0;
  auto is_align = [](char c) { return c == '<' || c == '=' || c == '>' || c == '^'; };
  if (!text.empty()) {
    std::size_t first = utf8_char_bytes(text);
    if (first < text.size() && is_align(text[first])) {
      spec.fill.assign(text.substr(0, first));
      spec.align = text[first];
      i = first + 1;
    } else if (is_align(text[0])) {
      spec.align = text[0];
      i = 1;
    }
  }
  if (i < text.size() && (text[i] == '+' || text[i] == '-' || text[i] == ' ')) spec.sign = text[i++];
  if (i < text.size() && text[i] == 'z') ++i;
  if (i < text.size() && text[i] == '#') {
    spec.alternate = true;
    ++i;
  }
  if (i < text.size() && text[i] == '0') {
    spec.zero = true;
    ++i;
  }
  if (!read_u64(text, i, spec.width) || spec.width > FMT_MAX_WIDTH) return std::nullopt;
  if (i < text.size() && (text[i] == ',' || text[i] == '_')) spec.grouping = text[i++];
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (i >= text.size() || !is_digit(text[i])) return std::nullopt;
    std::uint64_t precision;
    if (!read_u64(text, i, precision)) return std::nullopt;
    spec.precision = precision;
  }
  std::string_view rest = text.substr(i);
  if (!rest.empty() && utf8_char_bytes(rest) != rest.size()) return std::nullopt;
  spec.type.assign(rest);
  if (spec.zero && spec.align == 0) {
    spec.fill = "0";
    spec.align = '=';
  }
  return spec;
}

// [SECTION] Padding and grouping

std::string fmt_pad(const FormatSpec& spec, std::string_view sign, std::string_view prefix, std::string_view body,
                    char default_align) {
  std::uint64_t length = utf8_length(body) + utf8_length(prefix) + (sign.empty() ? 0 : 1);
  std::string out;
  if (length >= spec.width) {
    out.reserve(sign.size() + prefix.size() + body.size());
    out.append(sign).append(prefix).append(body);
    return out;
  }
  std::uint64_t pad = spec.width - length;
  out.reserve(sign.size() + prefix.size() + body.size() + pad * spec.fill.size());
  auto fill = [&](std::uint64_t count) {
    if (spec.fill.size() == 1) {
      out.append(count, spec.fill[0]);
    } else {
      for (std::uint64_t k = 0; k < count; ++k) out.append(spec.fill);
    }
  };
  switch (spec.align ? spec.align : default_align) {
    case '<':
      out.append(sign).append(prefix).append(body);
      fill(pad);
      break;
    case '=':
      out.append(sign).append(prefix);
      fill(pad);
      out.append(body);
      break;
    case '^':
      fill(pad / 2);
      out.append(sign).append(prefix).append(body);
      fill(pad - pad / 2);
      break;
    default:
      fill(pad);
      out.append(sign).append(prefix).append(body);
      break;
  }
  return out;
}

std::string fmt_group_commas(std::string_view text) { return group_number_text(text, ','); }

// [SECTION] Integer formatter

namespace {

// An integer argument: a 64-bit magnitude, or an integer of unlimited size.
struct IntArg {
  bool negative = false;
  std::uint64_t magnitude = 0;  // when big is null
  const mpz_class* big = nullptr;
};

// The digits of |n| in `base`, lower case.
std::string magnitude_digits(const IntArg& n, int base) {
  if (!n.big) {
    char buf[72];
    auto r = std::to_chars(buf, buf + sizeof buf, n.magnitude, base);
    return std::string(buf, r.ptr);
  }
  std::string digits(mpz_sizeinbase(n.big->get_mpz_t(), base) + 2, '\0');
  mpz_get_str(digits.data(), base, n.big->get_mpz_t());
  digits.resize(std::char_traits<char>::length(digits.c_str()));
  if (digits[0] == '-') digits.erase(0, 1);
  return digits;
}

// The code point of n for the c type, or nothing outside 0..0x10FFFF and the surrogates.
std::optional<std::uint32_t> code_point(const IntArg& n) {
  if (n.negative || n.big || n.magnitude > 0x10FFFF) return std::nullopt;
  if (n.magnitude >= 0xD800 && n.magnitude <= 0xDFFF) return std::nullopt;
  return std::uint32_t(n.magnitude);
}

std::optional<PyOr<std::string>> int_spec(const IntArg& n, std::string_view text) {
  std::optional<FormatSpec> parsed = parse_format_spec(text);
  if (!parsed) return std::nullopt;
  const FormatSpec& spec = *parsed;
  int base;
  const char* prefix = "";
  if (spec.type.empty() || spec.type == "d" || spec.type == "n") {
    base = 10;
  } else if (spec.type.size() != 1) {
    return std::nullopt;
  } else {
    switch (spec.type[0]) {
      case 'b':
        base = 2, prefix = "0b";
        break;
      case 'o':
        base = 8, prefix = "0o";
        break;
      case 'x':
        base = 16, prefix = "0x";
        break;
      case 'X':
        base = 16, prefix = "0X";
        break;
      case 'c': {
        std::optional<std::uint32_t> cp = code_point(n);
        if (!cp) return PyOr<std::string>(py_err_value("%c arg not in range(0x110000)"));
        return PyOr<std::string>(fmt_pad(spec, "", "", utf8_encode(*cp), '<'));
      }
      default:
        return std::nullopt;
    }
  }
  if (spec.precision) return PyOr<std::string>(py_err_value("Precision not allowed in integer format specifier"));
  if (spec.grouping == ',' && base != 10)
    return PyOr<std::string>(py_err_value("Cannot specify ',' with '" + spec.type + "'."));
  std::string digits;
  if (base == 10 && n.big) {
    PyOr<std::string> text = repr_bigint(*n.big);  // refuses a text over the integer text limit
    if (!text.ok()) return text;
    digits = text.take();
    if (digits[0] == '-') digits.erase(0, 1);
  } else {
    digits = magnitude_digits(n, base);
  }
  if (spec.type == "X")
    for (char& c : digits) c = char(std::toupper(static_cast<unsigned char>(c)));
  if (spec.grouping) {
    std::string grouped;
    grouped.reserve(digits.size() + digits.size() / 3 + 1);
    append_grouped(grouped, digits, spec.grouping, base == 10 ? 3 : 4);
    digits.swap(grouped);
  }
  const char* sign = n.negative ? "-" : spec.sign == '+' ? "+" : spec.sign == ' ' ? " " : "";
  return PyOr<std::string>(fmt_pad(spec, sign, spec.alternate ? prefix : "", digits, '>'));
}

}  // namespace

std::optional<PyOr<std::string>> fmt_int_spec(std::int64_t n, std::string_view text) {
  IntArg arg;
  arg.negative = n < 0;
  arg.magnitude = n < 0 ? 0 - std::uint64_t(n) : std::uint64_t(n);
  return int_spec(arg, text);
}

std::optional<PyOr<std::string>> fmt_int_spec(const mpz_class& n, std::string_view text) {
  IntArg arg;
  arg.negative = sgn(n) < 0;
  arg.big = &n;
  return int_spec(arg, text);
}

// [SECTION] Float formatter

namespace {

// The float formatter's inner form: [+][,][.precision][type].
struct InnerForm {
  bool plus = false;
  char grouping = 0;  // ',' or '_'
  std::optional<std::uint64_t> precision;
  std::string_view type;
  bool empty() const { return !plus && !grouping && !precision && type.empty(); }
};

// Reads a text T by the inner form's rules. A "_" where "," may stand groups with underscores.
InnerForm inner_from_text(std::string_view t) {
  InnerForm f;
  std::size_t i = 0;
  if (i < t.size() && t[i] == '+') {
    f.plus = true;
    ++i;
  }
  if (i < t.size() && (t[i] == ',' || t[i] == '_')) f.grouping = t[i++];
  std::size_t type_at = i;
  while (type_at < t.size() && t[type_at] != '%' && !is_ascii_letter(t[type_at])) ++type_at;
  f.type = t.substr(type_at);
  std::string_view p = t.substr(i, type_at - i);
  // "." then an optional "+" then at least one digit, all of the rest digits.
  if (p.size() >= 2 && p[0] == '.') {
    std::size_t k = p[1] == '+' ? 2 : 1;
    std::uint64_t value;
    std::size_t end = k;
    if (end < p.size() && read_u64(p, end, value) && end == p.size()) f.precision = value;
  }
  return f;
}

// The inner form of a valid spec: what the text "[+][grouping][.precision][type]" reads as.
InnerForm inner_from_spec(const FormatSpec& spec) {
  InnerForm f;
  f.plus = spec.sign == '+';
  f.grouping = spec.grouping;
  bool type_readable = spec.type.empty() || spec.type[0] == '%' || is_ascii_letter(spec.type[0]);
  if (type_readable) {
    f.precision = spec.precision;
    f.type = spec.type;
  }
  return f;
}

std::string group_if(std::string text, char grouping) { return grouping ? group_number_text(text, grouping) : text; }

PyError precision_too_big() { return py_err_value("precision too big"); }

PyOr<std::string> render_inner(double x, const InnerForm& f) {
  std::string text;
  std::string_view type = f.type;
  auto decimals = [&]() -> std::optional<int> {
    std::uint64_t p = f.precision.value_or(6);
    if (p > std::uint64_t(FMT_MAX_DECIMALS)) return std::nullopt;
    return int(p);
  };
  if (type.empty() || type == "g" || type == "G") {
    std::uint64_t p = f.precision.value_or(type.empty() ? 12 : 6);
    // From 800 figures on every double's %g text is the same, so any larger count is exact.
    text = group_if(fmt_sig(x, int(std::min<std::uint64_t>(p, 800))), f.grouping);
  } else if (type == "f" || type == "F" || type == "%") {
    std::optional<int> d = decimals();
    if (!d) return precision_too_big();
    if (type == "%") {
      text = fmt_fixed(x * 100, *d, false);
      if (f.grouping) text = group_number_text(text, f.grouping);
      text.push_back('%');
    } else {
      text = fmt_fixed(x, *d, false);
      if (f.grouping) text = group_number_text(text, f.grouping);
    }
  } else if (type == "e" || type == "E") {
    std::optional<int> d = decimals();
    if (!d) return precision_too_big();
    text = fmt_float_exp(x, *d);
  } else {
    text = fmt_float_repr(x);
  }
  if (f.plus && (text.empty() || text[0] != '-')) text.insert(text.begin(), '+');
  return text;
}

}  // namespace

std::string fmt_fixed(double x, int decimals, bool grouping) {
  std::string text = fmt_float_fixed(x, decimals);
  return grouping ? fmt_group_commas(text) : text;
}

PyOr<std::string> fmt_float_spec(double x, std::string_view text) {
  if (text.empty()) return fmt_float_repr(x);
  std::optional<FormatSpec> spec = parse_format_spec(text);
  if (!spec) return render_inner(x, inner_from_text(text));
  InnerForm inner = inner_from_spec(*spec);
  bool outer = spec->width > 0 || spec->align != 0 || spec->sign == ' ';
  if (!outer) return render_inner(x, inner);
  std::string r;
  if (inner.empty()) {
    r = fmt_float_repr(x);
  } else {
    PyOr<std::string> rendered = render_inner(x, inner);
    if (!rendered.ok()) return rendered;
    r = rendered.take();
  }
  std::string_view body = r;
  std::string_view sign;
  if (!body.empty() && (body[0] == '-' || body[0] == '+')) {
    sign = body.substr(0, 1);
    body.remove_prefix(1);
  } else if (spec->sign == ' ') {
    sign = " ";
  }
  return fmt_pad(*spec, sign, "", body, '>');
}

// [SECTION] Exact Fraction form

std::optional<std::string> fmt_fraction_fixed(const mpq_class& q, std::string_view text) {
  if (text.size() < 3 || text[0] != '.' || text.back() != 'f') return std::nullopt;
  std::string_view digits = text.substr(1, text.size() - 2);
  if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
  if (digits.empty() || digits.size() > 16) return std::nullopt;
  std::size_t end = 0;
  std::uint64_t n;
  if (!read_u64(digits, end, n) || end != digits.size() || n > std::uint64_t(FMT_MAX_DECIMALS)) return std::nullopt;

  mpz_class scale;
  mpz_ui_pow_ui(scale.get_mpz_t(), 10, n);
  // m = round(|q| × 10^N) with ties to even: floor division of 2|num|×10^N + den by 2 den,
  // stepping back to even on an exact tie.
  mpz_class num = abs(q.get_num()) * scale;
  const mpz_class& den = q.get_den();
  mpz_class m, r;
  mpz_fdiv_qr(m.get_mpz_t(), r.get_mpz_t(), num.get_mpz_t(), den.get_mpz_t());
  int half = cmp(2 * r, den);
  if (half > 0 || (half == 0 && mpz_odd_p(m.get_mpz_t()))) ++m;

  std::string body = m.get_str();
  if (body.size() < n + 1) body.insert(0, n + 1 - body.size(), '0');
  if (n > 0) body.insert(body.size() - n, 1, '.');
  if (sgn(q) < 0) body.insert(body.begin(), '-');
  return body;
}

// [SECTION] format by kind

namespace {

PyResult str_result(PyOr<std::string> text) {
  if (!text.ok()) return text.take_error();
  return py_str_new(text.take());
}

PyError spec_not_for_value(std::string_view text) {
  return py_err_unsupported("format spec " + std::string(text) + " for this value");
}

PyResult format_bigint(const mpz_class& n, std::string_view text) {
  if (text.empty() || text == "d") return str_result(repr_bigint(n));
  if (text == "," || text == ",d") {
    PyOr<std::string> digits = repr_bigint(n);
    if (!digits.ok()) return digits.take_error();
    return py_str_new(fmt_group_commas(digits.value()));
  }
  if (std::optional<PyOr<std::string>> r = fmt_int_spec(n, text)) return str_result(std::move(*r));
  PyOr<double> x = py_big_to_float(n);
  if (!x.ok()) return x.take_error();
  return str_result(fmt_float_spec(x.value(), text));
}

PyResult format_complex(double re, double im, std::string_view text) {
  PyOr<std::string> real = fmt_float_spec(re, text);
  if (!real.ok()) return real.take_error();
  PyOr<std::string> imag = fmt_float_spec(im, text);
  if (!imag.ok()) return imag.take_error();
  std::string out = real.take();
  const std::string& i = imag.value();
  if (i.empty() || i[0] != '-') out.push_back('+');
  out.append(i).push_back('j');
  return py_str_new(std::move(out));
}

}  // namespace

PyResult py_format(const Value& value, std::string_view text) {
  switch (value.kind()) {
    case ValueKind::Bool:
      if (text.empty()) return py_str_new(value.as_bool() ? "True" : "False");
      return py_format(Value::from_int(value.as_bool() ? 1 : 0), text);
    case ValueKind::Int: {
      if (std::optional<PyOr<std::string>> r = fmt_int_spec(value.as_int(), text)) return str_result(std::move(*r));
      return str_result(fmt_float_spec(double(value.as_int()), text));
    }
    case ValueKind::BigInt:
      return format_bigint(value.big(), text);
    case ValueKind::Float:
      return str_result(fmt_float_spec(value.as_float(), text));
    case ValueKind::Complex:
      if (text.empty()) return py_str_new(py_str(value));
      return format_complex(value.real(), value.imag(), text);
    case ValueKind::Fraction:
      if (text.empty()) return py_str_new(py_str(value));
      if (std::optional<std::string> fixed = fmt_fraction_fixed(value.fraction(), text))
        return py_str_new(std::move(*fixed));
      return str_result(fmt_float_spec(py_ratio_to_float(value.fraction()), text));
    case ValueKind::Str:
      if (text.empty()) return value;
      return spec_not_for_value(text);
    default:
      if (text.empty()) return py_str_new(py_str(value));
      return spec_not_for_value(text);
  }
}
