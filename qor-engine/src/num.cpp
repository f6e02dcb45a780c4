// [SECTION] Shortest digits
// [SECTION] Correctly rounded significant digits
// [SECTION] Layouts: the shortest digits and %g
// [SECTION] Fixed and exponent forms
//
// The digits come from std::to_chars: its shortest form is the shortest round-trip string nearest
// to the value, and its forms with a precision are exact decimal conversions of the binary value
// with ties to even. Texts are assembled in stack buffers and copied out once.
#include "num.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "panic.h"

namespace {

// Past this many significant figures every double's digits are exact (at most 767 are nonzero)
// and the exponent threshold e >= p can no longer be reached, so %g's text stops changing.
constexpr int SIG_EXACT_FIGURES = 800;

// Writes "nan", "inf" or "-inf" for a non-finite x and answers the length; 0 for a finite x.
int write_nonfinite(char* p, double x) {
  if (std::isnan(x)) {
    std::memcpy(p, "nan", 3);
    return 3;
  }
  if (std::isinf(x)) {
    if (x < 0) {
      std::memcpy(p, "-inf", 4);
      return 4;
    }
    std::memcpy(p, "inf", 3);
    return 3;
  }
  return 0;
}

// "e", the exponent's sign and at least two digits of |e| (|e| < 1000 for every double).
char* write_exponent(char* p, int e) {
  *p++ = 'e';
  *p++ = e < 0 ? '-' : '+';
  unsigned a = e < 0 ? -e : e;
  if (a >= 100) {
    *p++ = char('0' + a / 100);
    a %= 100;
  }
  *p++ = char('0' + a / 10);
  *p++ = char('0' + a % 10);
  return p;
}

// Reads the exponent of a to_chars scientific text, starting just after its 'e'.
int read_exponent(const char* p, const char* end) {
  bool negative = *p == '-';
  ++p;
  int e = 0;
  for (; p < end; ++p) e = e * 10 + (*p - '0');
  return negative ? -e : e;
}

char* write_zeros(char* p, int count) {
  if (count > 0) {
    std::memset(p, '0', count);
    p += count;
  }
  return p;
}

}  // namespace

// [SECTION] Shortest digits

FloatDigits fmt_shortest_digits(double x) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific);
  FloatDigits d;
  d.digits[0] = buf[0];
  d.count = 1;
  const char* p = buf + 1;
  if (*p == '.') {
    for (++p; *p != 'e'; ++p) d.digits[d.count++] = *p;
  }
  d.exponent = read_exponent(p + 1, r.ptr);
  return d;
}

// [SECTION] Correctly rounded significant digits

namespace {

// The digits of finite, nonzero |x| correctly rounded to p figures (1 <= p <= SIG_EXACT_FIGURES)
// with trailing zeros dropped, and the exponent of the first digit after rounding. `digits` holds
// at least p characters; answers the count of digits kept.
int sig_digits(double x, int p, char* digits, int& exponent) {
  FloatDigits s = fmt_shortest_digits(x);
  if (s.count > p) {
    // Rounding the shortest string gives the rounding of the exact value unless the shortest string
    // is itself a midpoint of two p-figure candidates: any midpoint lying strictly between x and
    // the shortest string would be a round-trip string no longer and nearer to x.
    bool midpoint = s.count == p + 1 && s.digits[p] == '5';
    if (!midpoint) {
      std::memcpy(digits, s.digits, p);
      exponent = s.exponent;
      if (s.digits[p] >= '5') {
        int i = p - 1;
        while (i >= 0 && digits[i] == '9') --i;
        if (i < 0) {  // 9.99… carries into a new leading digit
          digits[0] = '1';
          exponent += 1;
          return 1;
        }
        digits[i] += 1;
        return i + 1;
      }
      int n = p;
      while (digits[n - 1] == '0') --n;
      return n;
    }
  } else if (p <= 15 && std::fabs(x) >= 0x1p-1022) {
    // With at most 15 figures the spacing of p-figure decimals exceeds the spacing of normal
    // doubles, so the shortest string, padded with zeros, is the only p-figure decimal within half
    // a unit in the last place of x: it is the correctly rounded one.
    std::memcpy(digits, s.digits, s.count);
    exponent = s.exponent;
    return s.count;
  }
  char buf[SIG_EXACT_FIGURES + 16];
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, p - 1);
  digits[0] = buf[0];
  int n = 1;
  const char* q = buf + 1;
  if (*q == '.') {
    for (++q; *q != 'e'; ++q) digits[n++] = *q;
  }
  exponent = read_exponent(q + 1, r.ptr);
  while (n > 1 && digits[n - 1] == '0') --n;
  return n;
}

// [SECTION] Layouts: the shortest digits and %g

// d1, then "." and d2…dn when n > 1.
char* write_exponent_form_mantissa(char* p, const char* digits, int n) {
  *p++ = digits[0];
  if (n > 1) {
    *p++ = '.';
    std::memcpy(p, digits + 1, n - 1);
    p += n - 1;
  }
  return p;
}

// The mantissa, then the exponent: 1e+16, 1.5e-07.
char* write_exponent_form(char* p, const char* digits, int n, int e) {
  return write_exponent(write_exponent_form_mantissa(p, digits, n), e);
}

// "0.", -e-1 zeros, the digits: 0.000123 (for e <= -1).
char* write_below_one(char* p, const char* digits, int n, int e) {
  *p++ = '0';
  *p++ = '.';
  p = write_zeros(p, -e - 1);
  std::memcpy(p, digits, n);
  return p + n;
}

// "e", a "-" for a negative e and the digits of |e| without leading zeros: the bare exponent of
// the JSON float text (1e16, 1e-7).
char* write_bare_exponent(char* p, int e) {
  *p++ = 'e';
  if (e < 0) *p++ = '-';
  unsigned a = e < 0 ? -e : e;
  if (a >= 100) *p++ = char('0' + a / 100);
  if (a >= 10) *p++ = char('0' + a / 10 % 10);
  *p++ = char('0' + a % 10);
  return p;
}

// The ways to lay out the shortest round-trip digits d1…dn of a double with exponent e: fixed form
// for `fixed_from` <= e <= `fixed_to`, else d1, "." and d2…dn when n > 1, and the exponent.
struct ShortestLayout {
  int fixed_from;
  int fixed_to;
  bool python_exponent;  // "e+16", "e-05"; else the bare "e16", "e-5"
  bool point_zero;       // a whole number ends in ".0" and zero is "0.0"; else "100", "0"
};

// Python's repr; the JSON float text; the plain decimal that never takes an exponent.
constexpr ShortestLayout REPR_LAYOUT{-4, 15, true, true};
constexpr ShortestLayout JSON_LAYOUT{-5, 15, false, true};
constexpr ShortestLayout PLAIN_LAYOUT{-400, 400, false, false};

// The longest text of any layout: a sign, "0.", 323 zeros and 17 digits of the plain layout.
constexpr std::size_t SHORTEST_CAPACITY = 352;

// x in `layout` into p, which holds SHORTEST_CAPACITY characters; answers the end. A "-" goes
// before every value with the sign bit set, negative zero included; non-finite values are "nan",
// "inf" and "-inf".
char* write_shortest(char* p, double x, const ShortestLayout& layout) {
  if (int n = write_nonfinite(p, x)) return p + n;
  if (std::signbit(x)) *p++ = '-';
  if (x == 0) {
    const char* zero = layout.point_zero ? "0.0" : "0";
    std::size_t n = std::strlen(zero);
    std::memcpy(p, zero, n);
    return p + n;
  }
  FloatDigits d = fmt_shortest_digits(x);
  int n = d.count, e = d.exponent;
  if (e < layout.fixed_from || e > layout.fixed_to) {
    if (layout.python_exponent) return write_exponent_form(p, d.digits, n, e);
    p = write_exponent_form_mantissa(p, d.digits, n);
    return write_bare_exponent(p, e);
  }
  if (e < 0) return write_below_one(p, d.digits, n, e);
  if (e + 1 < n) {
    std::memcpy(p, d.digits, e + 1);
    p += e + 1;
    *p++ = '.';
    std::memcpy(p, d.digits + e + 1, n - e - 1);
    return p + (n - e - 1);
  }
  std::memcpy(p, d.digits, n);
  p = write_zeros(p + n, e + 1 - n);
  if (layout.point_zero) {
    *p++ = '.';
    *p++ = '0';
  }
  return p;
}

// Python's %g with p figures (1 <= p <= SIG_EXACT_FIGURES) into out, which holds at least p + 8
// characters; answers the end.
char* write_sig(char* out, double x, int p) {
  if (int n = write_nonfinite(out, x)) return out + n;
  if (std::signbit(x)) *out++ = '-';
  if (x == 0) {
    *out++ = '0';
    return out;
  }
  char digits[SIG_EXACT_FIGURES];
  int e;
  int n = sig_digits(x, p, digits, e);
  if (e < -4 || e >= p) return write_exponent_form(out, digits, n, e);
  if (e < 0) return write_below_one(out, digits, n, e);
  if (n <= e + 1) {
    std::memcpy(out, digits, n);
    return write_zeros(out + n, e + 1 - n);
  }
  std::memcpy(out, digits, e + 1);
  out += e + 1;
  *out++ = '.';
  std::memcpy(out, digits + e + 1, n - e - 1);
  return out + (n - e - 1);
}

int sig_figures(int n) { return n < 1 ? 1 : n > SIG_EXACT_FIGURES ? SIG_EXACT_FIGURES : n; }

// [SECTION] Fixed and exponent forms

// The longest text of '%.*f' (sign, 309 integer digits, point, decimals) or '%.*e'.
std::size_t fixed_capacity(int decimals) { return 312 + std::size_t(decimals); }
std::size_t exp_capacity(int decimals) { return 10 + std::size_t(decimals); }

void check_decimals(int decimals) {
  qor_assert(decimals >= 0 && decimals <= FMT_MAX_DECIMALS, "a fixed or exponent precision within 0..65535");
}

// Appends to_chars' text of x in `format` with `decimals`, or the non-finite text.
void append_precise(std::string& out, double x, std::chars_format format, int decimals, std::size_t capacity) {
  char small[384];
  if (int n = write_nonfinite(small, x)) {
    out.append(small, n);
    return;
  }
  if (capacity <= sizeof small) {
    auto r = std::to_chars(small, small + sizeof small, x, format, decimals);
    out.append(small, r.ptr);
    return;
  }
  std::size_t start = out.size();
  out.resize(start + capacity);
  auto r = std::to_chars(out.data() + start, out.data() + out.size(), x, format, decimals);
  out.resize(r.ptr - out.data());
}

}  // namespace

std::string fmt_float_repr(double x) {
  char buf[SHORTEST_CAPACITY];
  return std::string(buf, write_shortest(buf, x, REPR_LAYOUT));
}

void fmt_float_repr_append(std::string& out, double x) {
  char buf[SHORTEST_CAPACITY];
  out.append(buf, write_shortest(buf, x, REPR_LAYOUT));
}

void fmt_float_json_append(std::string& out, double x) {
  char buf[SHORTEST_CAPACITY];
  out.append(buf, write_shortest(buf, x, JSON_LAYOUT));
}

void fmt_float_plain_append(std::string& out, double x) {
  char buf[SHORTEST_CAPACITY];
  out.append(buf, write_shortest(buf, x, PLAIN_LAYOUT));
}

std::string fmt_sig(double x, int n) {
  char buf[SIG_EXACT_FIGURES + 16];
  return std::string(buf, write_sig(buf, x, sig_figures(n)));
}

void fmt_sig_append(std::string& out, double x, int n) {
  char buf[SIG_EXACT_FIGURES + 16];
  out.append(buf, write_sig(buf, x, sig_figures(n)));
}

std::string fmt_float_fixed(double x, int decimals) {
  std::string out;
  fmt_float_fixed_append(out, x, decimals);
  return out;
}

void fmt_float_fixed_append(std::string& out, double x, int decimals) {
  check_decimals(decimals);
  append_precise(out, x, std::chars_format::fixed, decimals, fixed_capacity(decimals));
}

std::string fmt_float_exp(double x, int decimals) {
  std::string out;
  fmt_float_exp_append(out, x, decimals);
  return out;
}

void fmt_float_exp_append(std::string& out, double x, int decimals) {
  check_decimals(decimals);
  append_precise(out, x, std::chars_format::scientific, decimals, exp_capacity(decimals));
}
