// Value texts: Python's repr and str for every kind.
#include "py/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "num.h"
#include "py/mpf.h"
#include "py/symbolic.h"
#include "pympf/number.h"
#include "pyre/pyre.h"
#include "pysym/sym.h"

namespace {

// Lowercase hex digits for the \xNN escapes in repr_str_append, indexed by one nibble in 0..15.
constexpr char HEX_DIGITS[] = "0123456789abcdef";

// mpz_sizeinbase reports 1 for zero, so zero is special-cased to 0; the sign is ignored, so 8 and
// -8 both give 4.
std::uint64_t bit_length(const mpz_class& n) { return sgn(n) == 0 ? 0 : mpz_sizeinbase(n.get_mpz_t(), 2); }

void append_int(std::string& out, std::int64_t i) {
  char buf[24];
  // 24 bytes hold the longest int64 text, "-9223372036854775808" at 20 characters, so to_chars
  // cannot run out of room and its error code is dropped.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, i);
  (void)ec;
  out.append(buf, end);
}

void append_mpz(std::string& out, const mpz_class& n) {
  std::size_t start = out.size();
  // mpz_sizeinbase in base 10 may be one digit too large; the +2 leaves room for a minus sign and
  // the NUL that mpz_get_str writes.
  out.resize(start + mpz_sizeinbase(n.get_mpz_t(), 10) + 2);
  mpz_get_str(out.data() + start, 10, n.get_mpz_t());
  // Trims to the real length found at the NUL, dropping the spare byte or bytes reserved above.
  out.resize(start + std::char_traits<char>::length(out.data() + start));
}

// One container entered by the repr, for the guard's lifetime. A List, Dict or Set met again
// inside itself prints as "[...]" or "{...}", as Python prints it, instead of recursing without
// end; a container one level past the depth limit prints as its placeholder too, and the thread's
// depth mark is set (DepthGuard). A refused entry has written the placeholder.
class ReprGuard {
 public:
  // `body` is the List, Dict or Set to print, or nullptr for a Tuple, which holds itself only
  // through one of them.
  ReprGuard(std::string& out, const Body* body, std::string_view placeholder) {
    // Self-reference is checked before the depth guard, so a container met again costs no level
    // and leaves the depth mark untouched.
    if (body != nullptr && printing(body)) {
      out += placeholder;
      return;
    }
    // The DepthGuard lives as long as this object, so nested entries count up; a refused entry
    // still gives its level back when destroyed.
    depth_.emplace();
    if (depth_->exceeded()) {
      out += placeholder;
      return;
    }
    // body_ is set only on a successful entry, so the destructor pops only what was pushed.
    body_ = body;
    if (body_ != nullptr) active().push_back(body_);
    entered_ = true;
  }
  ~ReprGuard() {
    // Guards live on the stack and nest strictly, so the top entry is this guard's own body.
    if (body_ != nullptr) active().pop_back();
  }
  ReprGuard(const ReprGuard&) = delete;
  ReprGuard& operator=(const ReprGuard&) = delete;
  bool entered() const { return entered_; }

 private:
  // The containers being printed on this thread.
  static std::vector<const Body*>& active() {
    // Thread-local, so reprs running on different threads keep separate stacks.
    static thread_local std::vector<const Body*> bodies;
    return bodies;
  }
  static bool printing(const Body* body) {
    const std::vector<const Body*>& a = active();
    return std::find(a.begin(), a.end(), body) != a.end();
  }

  std::optional<DepthGuard> depth_;
  const Body* body_ = nullptr;
  bool entered_ = false;
};

// An empty vector appends nothing, so "[]" and "()" come out bare.
void append_joined(std::string& out, const std::vector<Value>& items) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ", ";
    py_repr_append(out, items[i]);
  }
}

void append_complex_part(std::string& out, double x) {
  std::size_t start = out.size();
  fmt_float_repr_append(out, x);
  // "2.0" becomes "2", giving "2j" as Python does; "nan", "inf" and "1e+16" have no trailing ".0"
  // and are kept whole.
  if (out.size() - start >= 2 && out.compare(out.size() - 2, 2, ".0") == 0) out.resize(out.size() - 2);
}

void append_complex(std::string& out, double re, double im) {
  std::string i;
  append_complex_part(i, im);
  // Only a positive-zero real part gives the bare form; a -0.0 real part keeps the parentheses, as
  // in "(-0+3j)".
  if (re == 0.0 && !std::signbit(re)) {
    out += i;
    out += 'j';
    return;
  }
  out += '(';
  append_complex_part(out, re);
  // The imaginary text carries its own minus, so a '+' is added only for a non-negative part: 1-2j
  // prints "(1-2j)".
  if (i[0] != '-') out += '+';
  out += i;
  out += "j)";
}

}  // namespace

PyOr<std::string> repr_bigint(const mpz_class& n) {
  std::uint64_t bits = bit_length(n);
  auto refuse = [] {
    return py_err_value("Exceeds the limit (" + std::to_string(PY_INT_MAX_STR_DIGITS) +
                        " digits) for integer string conversion; use sys.set_int_max_str_digits() to increase the "
                        "limit");
  };
  // Past 14288 bits the number is refused before any conversion; at 14284 bits or fewer the digits
  // are not counted; only in between is the text built and measured.
  if (bits > 14288) return refuse();
  std::string text;
  append_mpz(text, n);
  if (bits > 14284) {
    // The sign is not counted, so "-123" counts as 3 digits.
    std::size_t digits = text.size() - (text[0] == '-' ? 1 : 0);
    if (digits > static_cast<std::size_t>(PY_INT_MAX_STR_DIGITS)) return refuse();
  }
  return text;
}

void repr_str_append(std::string& out, std::string_view text) {
  bool has_single = text.find('\'') != std::string_view::npos;
  bool has_double = text.find('"') != std::string_view::npos;
  // Double quotes only for text with a single quote and no double quote: it's gives "it's", while
  // text with both quotes keeps single quotes and escapes the single ones.
  char q = has_single && !has_double ? '"' : '\'';
  out += q;
  for (char ch : text) {
    // Unsigned, so UTF-8 bytes of 0x80 and up compare above 0x7f and pass through unchanged.
    unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        // Only the chosen quote is escaped; the other quote appears literally.
        if (c == static_cast<unsigned char>(q)) {
          out += '\\';
          out += ch;
        } else if (c < 0x20 || c == 0x7f) {
          // Example: the byte 0x1b writes "\x1b", high nibble then low.
          out += "\\x";
          out += HEX_DIGITS[c >> 4];
          out += HEX_DIGITS[c & 15];
        } else {
          out += ch;
        }
    }
  }
  out += q;
}

std::string repr_str(std::string_view text) {
  std::string out;
  repr_str_append(out, text);
  return out;
}

std::string repr_complex_part(double x) {
  std::string out;
  append_complex_part(out, x);
  return out;
}

void py_repr_append(std::string& out, const Value& v) {
  switch (v.kind()) {
    case ValueKind::None:
      out += "None";
      return;
    case ValueKind::Bool:
      out += v.as_bool() ? "True" : "False";
      return;
    case ValueKind::Int:
      append_int(out, v.as_int());
      return;
    case ValueKind::BigInt: {
      PyOr<std::string> text = repr_bigint(v.big());
      if (text.ok()) {
        out += text.value();
      } else {
        out += "<int of ";
        out += std::to_string(bit_length(v.big()));
        out += " bits>";
      }
      return;
    }
    case ValueKind::Float:
      fmt_float_repr_append(out, v.as_float());
      return;
    case ValueKind::Complex:
      append_complex(out, v.real(), v.imag());
      return;
    case ValueKind::Fraction:
      out += "Fraction(";
      append_mpz(out, v.fraction().get_num());
      out += ", ";
      append_mpz(out, v.fraction().get_den());
      out += ')';
      return;
    case ValueKind::Str:
      repr_str_append(out, v.str());
      return;
    case ValueKind::List: {
      ReprGuard guard(out, v.body(), "[...]");
      if (!guard.entered()) return;
      // A read borrow is held while the items are walked; nested reprs of other containers take
      // their own.
      BorrowRead r(v.list().borrow);
      out += '[';
      append_joined(out, v.list().items);
      out += ']';
      return;
    }
    case ValueKind::Tuple: {
      // A Tuple passes nullptr: it still counts a depth level but is never on the active stack.
      ReprGuard guard(out, nullptr, "(...)");
      if (!guard.entered()) return;
      const std::vector<Value>& items = v.tuple().items;
      out += '(';
      append_joined(out, items);
      // One item gets the trailing comma, "(1,)", which tells it apart from a parenthesised value.
      if (items.size() == 1) out += ',';
      out += ')';
      return;
    }
    case ValueKind::Dict: {
      ReprGuard guard(out, v.body(), "{...}");
      if (!guard.entered()) return;
      BorrowRead r(v.dict().borrow);
      out += '{';
      bool first = true;
      for (const auto& [key, value] : v.dict().pairs) {
        if (!first) out += ", ";
        first = false;
        py_repr_append(out, key);
        out += ": ";
        py_repr_append(out, value);
      }
      out += '}';
      return;
    }
    case ValueKind::Set: {
      ReprGuard guard(out, v.body(), "{...}");
      if (!guard.entered()) return;
      BorrowRead r(v.set().borrow);
      if (v.set().items.empty()) {
        // An empty Set prints "set()" because "{}" is the empty Dict's text.
        out += "set()";
        return;
      }
      out += '{';
      append_joined(out, v.set().items);
      out += '}';
      return;
    }
    case ValueKind::Function:
      out += "<function>";
      return;
    case ValueKind::Pattern:
      out += "re.compile(";
      repr_str_append(out, v.as<PatternBody>().pattern);
      out += ')';
      return;
    case ValueKind::Match: {
      const MatchBody& m = v.as<MatchBody>();
      const ReSpan& whole = m.spans[0];
      out += "<re.Match object; span=(";
      // The span numbers pass through re_char_offset, while the match text is cut from the subject
      // using the raw start and end as string indices.
      append_int(out, static_cast<std::int64_t>(re_char_offset(m, whole.start)));
      out += ", ";
      append_int(out, static_cast<std::int64_t>(re_char_offset(m, whole.end)));
      out += "), match=";
      repr_str_append(out, m.text.str().substr(whole.start, whole.end - whole.start));
      out += '>';
      return;
    }
    case ValueKind::Expr:
      out += sym_repr(v.as<ExprBody>().e);
      return;
    case ValueKind::Poly: {
      const Poly& p = v.as<PolyBody>().p;
      out += "Poly(";
      out += sym_repr(poly_as_expr(p));
      out += ", ";
      out += *p.gen;
      out += ", domain='QQ')";
      return;
    }
    case ValueKind::Mpf:
      out += "mpf('";
      // The Mpf is shown through a double, so digits beyond double precision are not printed.
      fmt_float_repr_append(out, mpf_to_f64(v.as<MpfBody>().v));
      out += "')";
      return;
  }
}

std::string py_repr(const Value& v) {
  std::string out;
  py_repr_append(out, v);
  return out;
}

PyOr<std::string> py_repr_checked(const Value& v) {
  // The scope saves and clears any mark left by an enclosing walk, so stopped() reports only
  // levels passed inside this repr; the placeholder text is then discarded for the error.
  DepthMarkScope scope;
  std::string out;
  py_repr_append(out, v);
  if (scope.stopped()) return py_err_too_deep();
  return out;
}

PyOr<std::string> py_str_checked(const Value& v) {
  // The str texts of Str and Fraction do not recurse, so they need no depth check.
  if (v.is(ValueKind::Str) || v.is(ValueKind::Fraction)) return py_str(v);
  return py_repr_checked(v);
}

std::string py_str(const Value& v) {
  if (v.is(ValueKind::Str)) return std::string(v.str());
  if (v.is(ValueKind::Fraction)) {
    const mpq_class& q = v.fraction();
    std::string out;
    append_mpz(out, q.get_num());
    // A whole Fraction prints without a denominator: 3/1 gives "3", 3/4 gives "3/4".
    if (q.get_den() != 1) {
      out += '/';
      append_mpz(out, q.get_den());
    }
    return out;
  }
  return py_repr(v);
}

std::vector<std::string> repr_items(std::span<const Value> items) {
  std::vector<std::string> out;
  out.reserve(items.size());
  // Each item goes through the unchecked py_repr, so a too-deep item yields placeholder text, not
  // an error.
  for (const Value& v : items) out.push_back(py_repr(v));
  return out;
}
