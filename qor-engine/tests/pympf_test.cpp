// Arbitrary-precision floats: the layer's edge cases through pyeval, conversions, rounding to a
// precision and to a double, the per-thread precision, and the operators against mpmath at the
// layer's working precision, rounded to a double as mpf_to_f64 rounds.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "py/compare.h"
#include "py/mpf.h"
#include "py/numeric.h"
#include "pympf/number.h"
#include "support/pyeval_support.h"
#include "support/python_oracle.h"

namespace {

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

std::string hex(double x) {
  char text[40];
  std::snprintf(text, sizeof text, "%a", x);
  return text;
}

// A number from a binary text such as "1.0000000001p-3" (MPFR's base-2 reader), at p bits.
MpfNumber binary(const char* text, mpfr_prec_t p) {
  MpfNumber x(p);
  mpfr_set_str(x.get(), text, 2, MPFR_RNDN);
  return x;
}

// Sets this thread's working precision for the lifetime of the guard.
class PrecisionGuard {
 public:
  explicit PrecisionGuard(std::uint32_t p) : saved_(mpf_precision()) { mpf_precision() = p; }
  ~PrecisionGuard() { mpf_precision() = saved_; }

 private:
  std::uint32_t saved_;
};

// [SECTION] The layer's edge cases

TEST(PympfLayer, EdgeCases) {
  expect_pyeval({
      {"mpf('1.5') + 1", "2.5"},
      {"mpf('0.1') + mpf('0.2')", "0.30000000000000004"},
      {"mpf(2) + 1j", "(2+1j)"},  // NotHandled: the complex kinds answer
      {"1j * mpf(2)", "2j"},
      {"mpf(2) / 0", "!ZeroDivision"},
      {"mpf(2) / 0.0", "!ZeroDivision"},
      {"mpf(2) / float('nan')", "nan"},
      {"mpf(2) / float('inf')", "0.0"},
      {"mpf(0) ** -1", "!ZeroDivision"},
      {"mpf(0) ** 0.5", "0.0"},
      {"mpf(0) ** -0.5", "!ZeroDivision"},
      {"mpf(0) ** float('-inf')", "!ZeroDivision"},
      {"mpf(0) ** float('inf')", "0.0"},
      {"mpf(0) ** float('nan')", "0.0"},
      {"mpf(0) ** 0", "1.0"},
      {"mpf(-8) ** Fraction(1, 3)", "!Unsupported: a complex power (mpc) of a negative mpf"},
      {"mpf(-8) ** 3", "-512.0"},
      {"mpf(-2) ** -2", "0.25"},
      {"mpf(-2) ** 1e9", "!Unsupported: a complex power (mpc) of a negative mpf"},
      {"mpf(-0.0) ** 0.5", "!Unsupported: a complex power (mpc) of a negative mpf"},
      {"mpf(float('-inf')) ** 0.5", "!Unsupported: a complex power (mpc) of a negative mpf"},
      {"mpf(float('inf')) ** 0.5", "inf"},
      {"mpf(float('nan')) ** 0.5", "nan"},
      {"mpf(2) ** 0.5", "1.4142135623730951"},
      {"2 ** mpf('0.5')", "1.4142135623730951"},
      {"mpf(1) + 'a'", "!Type: unsupported operand type(s) for +"},
      {"'a' * mpf(1)", "!Type: unsupported operand type(s) for *"},
      {"mpf(1) ** None", "!Type: unsupported operand type(s) for **"},
      {"mpf(1) / [1]", "!Type: unsupported operand type(s) for /"},
      {"mpf(10**400) / 10**399", "10.0"},
      // 1/3 is rounded at 64 bits (upwards) before the subtraction.
      {"mpf(1) - Fraction(1, 3)", "0.6666666666666666"},
      {"mpf(True) * 3", "3.0"},
      {"mpf(-0.0) * 1", "0.0"},
      {"mpf('1e400') * 1", "inf"},
      {"mpf('1e-320') * 1", "1e-320"},
      {"-mpf('1.5')", "-1.5"},
      {"abs(mpf('-2.5'))", "2.5"},
      {"mpf('0.5') == Fraction(1, 2)", "True"},
      {"mpf('abc')", "!Driver: mpf() of a text that is no number"},
      {"mpf('0x10')", "!Driver: mpf() of a text that is no number"},
  });
}

// [SECTION] Conversions

TEST(PympfConvert, ToMpf) {
  struct Case {
    Value v;
    const char* expected;  // binary text, or nullptr for nothing
  };
  mpz_class big = (mpz_class(1) << 70) + 1;  // rounds to 2^70 at 64 bits
  const Case cases[] = {
      {Value::from_bool(true), "1"},
      {Value::from_int(INT64_MIN), "-1p63"},
      {Value::from_int(0x7fffffffffffffff), "111111111111111111111111111111111111111111111111111111111111111"},
      {Value::from_float(0.1), "1.100110011001100110011001100110011001100110011001101p-4"},
      {py_int_from_big(big), "1p70"},
      // 1/3: both parts exact at 64 bits, then one rounding of the quotient.
      {py_fraction_new(mpq_class(1, 3)), "1.010101010101010101010101010101010101010101010101010101010101011p-2"},
      {py_str_new("1"), nullptr},
      {Value::from_complex(1, 0), nullptr},
      {Value::none(), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(py_type_name(c.v.kind()));
    std::optional<MpfNumber> x = py_to_mpf(c.v);
    if (!c.expected) {
      EXPECT_FALSE(x.has_value());
      continue;
    }
    ASSERT_TRUE(x.has_value());
    EXPECT_EQ(mpfr_get_prec(x->get()), 64);
    EXPECT_EQ(mpfr_cmp(x->get(), binary(c.expected, 64).get()), 0);
  }
  // A huge integer rounds once at 64 bits (its decimal text would be refused beyond 4300 digits).
  std::optional<MpfNumber> h = py_to_mpf(py_int_from_big((mpz_class(1) << 20000) - 1));
  ASSERT_TRUE(h);
  EXPECT_EQ(mpfr_cmp(h->get(), binary("1p20000", 64).get()), 0);
}

TEST(PympfConvert, FromText) {
  EXPECT_EQ(mpfr_get_si(mpf_from_text("-12345678901234567890", 64)->get(), MPFR_RNDN), LONG_MIN);  // saturates
  EXPECT_EQ(mpf_to_f64(mpf_from_text("123", 64)->get()), 123.0);
  EXPECT_EQ(mpf_to_f64(mpf_from_text("0.1", 53)->get()), 0.1);
  EXPECT_EQ(mpf_to_f64(mpf_from_text("1e400", 64)->get()), HUGE_VAL);
  EXPECT_TRUE(mpfr_number_p(mpf_from_text("1e400", 64)->get()));
  EXPECT_FALSE(mpf_from_text("", 64));
  EXPECT_FALSE(mpf_from_text("12a", 64));
  EXPECT_FALSE(mpf_from_text("0x10", 64));
  EXPECT_FALSE(mpf_from_text(" 1", 64));
  // 2^64 + 1 rounds to 2^64 at 64 bits.
  EXPECT_EQ(mpfr_cmp(mpf_from_text("18446744073709551617", 64)->get(), binary("1p64", 64).get()), 0);
}

// [SECTION] Rounding and doubles

TEST(PympfRound, ToPrecision) {
  struct Case {
    const char* x;
    mpfr_prec_t p;
    const char* expected;
  };
  const Case cases[] = {
      {"1.0011", 4, "1.010"},     // above half: up
      {"1.0001", 4, "1.000"},     // below half: down
      {"1.0010", 3, "1.00"},      // a tie to even (kept bit 0)
      {"1.0110", 3, "1.10"},      // a tie to even (kept bit 1): up
      {"1.00101", 3, "1.01"},     // sticky bit beyond the tie
      {"1.1111", 3, "10.0"},      // carry into a new exponent
      {"1.0011", 0, "1.0011"},    // p = 0: unchanged
      {"1.0011", 200, "1.0011"},  // p beyond the mantissa: unchanged
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.x) + " to " + std::to_string(c.p));
    MpfNumber r = mpf_round(binary(c.x, 100).get(), c.p);
    EXPECT_EQ(mpfr_cmp(r.get(), binary(c.expected, 100).get()), 0);
  }
  MpfNumber nan(100);
  EXPECT_TRUE(mpfr_nan_p(mpf_round(nan.get(), 10).get()));
  // A carry past the largest exponent gives the infinity of the number's sign.
  MpfNumber top(100);
  mpfr_set_inf(top.get(), 1);
  mpfr_nextbelow(top.get());  // the largest finite number: all mantissa bits set
  mpfr_neg(top.get(), top.get(), MPFR_RNDN);
  MpfNumber r = mpf_round(top.get(), 10);
  EXPECT_TRUE(mpfr_inf_p(r.get()) && mpfr_signbit(r.get()));
}

TEST(PympfRound, ToDouble) {
  struct Case {
    const char* x;  // binary, at 200 bits
    double expected;
  };
  const Case cases[] = {
      // Exactly halfway between 1 and 1 + 2^-52: the even one.
      {"1.00000000000000000000000000000000000000000000000000001", 1.0},
      // Halfway above an odd last bit: up to even.
      {"1.00000000000000000000000000000000000000000000000000011", 1.0 + 0x1p-51},
      // A set bit far below the halfway point (beyond the top 64 bits): up.
      {"1.000000000000000000000000000000000000000000000000000010000000000000000000000000000000000000000000001",
       1.0 + 0x1p-52},
      {"-1.1p1", -3.0},
      {"1p1024", HUGE_VAL},
      {"-1p5000", -HUGE_VAL},
      {"1p-1080", 0.0},
      // Subnormal results are rounded twice: first to 53 bits (1.5 * 2^-1074 + tiny rounds up to
      // 53 bits exactly halfway), then by the scaling.
      {"1.1000000000000000000000000000000000000000000000000001p-1074", 0x1p-1073},
      {"1.01p-1074", 0x1p-1074},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(bits(mpf_to_f64(binary(c.x, 200).get())), bits(c.expected)) << hex(mpf_to_f64(binary(c.x, 200).get()));
  }
  MpfNumber z(64);
  mpfr_set_zero(z.get(), -1);
  EXPECT_EQ(bits(mpf_to_f64(z.get())), bits(0.0));  // a zero has no sign here
  mpfr_set_nan(z.get());
  EXPECT_TRUE(std::isnan(mpf_to_f64(z.get())));
  mpfr_set_inf(z.get(), -1);
  EXPECT_EQ(mpf_to_f64(z.get()), -HUGE_VAL);
}

// [SECTION] Precision

TEST(PympfPrecision, PerThreadAndWorking) {
  EXPECT_EQ(mpf_precision(), 53u);
  EXPECT_EQ(mpf_working_precision(), 117);
  PrecisionGuard g(100);
  EXPECT_EQ(mpf_working_precision(), 164);
  std::uint32_t other = 0;
  std::thread([&] { other = mpf_precision(); }).join();
  EXPECT_EQ(other, 53u);
  // At 100 bits a result is an Mpf rounded to 100 bits.
  Value one = Value::from_body(ValueKind::Mpf, new MpfBody(100));
  mpfr_set_ui(one.as<MpfBody>().v, 1, MPFR_RNDN);
  PyResult r = py_truediv(one, Value::from_int(3));
  ASSERT_TRUE(r.ok());
  ASSERT_TRUE(r.value().is(ValueKind::Mpf));
  mpfr_srcptr q = r.value().as<MpfBody>().v;
  EXPECT_EQ(mpfr_get_prec(q), 100);
  MpfNumber third(100);
  mpfr_set_ui(third.get(), 3, MPFR_RNDN);
  mpfr_ui_div(third.get(), 1, third.get(), MPFR_RNDN);
  EXPECT_EQ(mpfr_cmp(q, third.get()), 0);
}

// [SECTION] Operators it does not take

// The layer takes the operator as an enumeration: an operator it does not take, or a text that
// names no operator, is not handled (it is never computed as a power).
TEST(PympfLayer, OperatorsItDoesNotTakeAreNotHandled) {
  auto* body = new MpfBody(53);
  mpfr_set_d(body->v, -2.5, MPFR_RNDN);
  Value m = Value::from_body(ValueKind::Mpf, body);
  Value two = Value::from_int(2);
  for (PyOp o : {PyOp::Mod, PyOp::Lt, PyOp::Le, PyOp::Neg, PyOp::Abs}) {
    SCOPED_TRACE(py_op_text(o));
    EXPECT_FALSE(mpf_binop(m, two, o));
  }
  for (const char* text : {"^", "", "//", "%", "pow"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(mpf_binop(m, two, text));
  }
  struct Case {
    PyOp op;
    double expected;
  };
  for (const Case& c : {Case{PyOp::Add, -0.5}, Case{PyOp::Sub, -4.5}, Case{PyOp::Mul, -5.0}, Case{PyOp::TrueDiv, -1.25},
                        Case{PyOp::Pow, 6.25}}) {
    SCOPED_TRACE(py_op_text(c.op));
    LayerResult r = mpf_binop(m, two, c.op);
    ASSERT_TRUE(r && r->ok());
    EXPECT_EQ(r->value().as_float(), c.expected);
  }
  EXPECT_EQ(mpf_binop(m, py_str_new("a"), PyOp::Sub)->error(), py_err_type("unsupported operand type(s) for -"));
  // Unary minus and abs go through the layer.
  EXPECT_EQ(mpf_unop(m, PyOp::Neg)->value().as_float(), 2.5);
  EXPECT_EQ(mpf_unop(m, PyOp::Abs)->value().as_float(), 2.5);
  EXPECT_FALSE(mpf_unop(m, PyOp::Pow));
  EXPECT_FALSE(mpf_unop(two, PyOp::Neg));
}

// [SECTION] Order

// < and <= order an Mpf exactly: for values that differ beyond double precision, a <= b and b < a
// are never both true.
TEST(PympfOrder, LessEqualIsExact) {
  auto mpf_at = [](const char* binary_text) {
    auto* body = new MpfBody(100);
    mpfr_set_str(body->v, binary_text, 2, MPFR_RNDN);
    return Value::from_body(ValueKind::Mpf, body);
  };
  Value above_one = mpf_at("1.00000000000000000000000000000000000000000000000000000000000000000000000000000001");
  Value below_one = mpf_at("0.11111111111111111111111111111111111111111111111111111111111111111111111111111111");
  Value nan = mpf_at("@NaN@");
  struct Case {
    const char* name;
    Value a, b;
    bool lt, le;
  };
  const Case cases[] = {
      {"1+2^-80 vs 1.0", above_one, Value::from_float(1.0), false, false},
      {"1.0 vs 1+2^-80", Value::from_float(1.0), above_one, true, true},
      {"1+2^-80 vs 1", above_one, Value::from_int(1), false, false},
      {"1 vs 1-2^-80", Value::from_int(1), below_one, false, false},
      {"True vs 1-2^-80", Value::from_bool(true), below_one, false, false},
      {"1-2^-80 vs 1+2^-80", below_one, above_one, true, true},
      {"1+2^-80 vs 1-2^-80", above_one, below_one, false, false},
      {"1+2^-80 vs itself", above_one, above_one, false, true},
      {"nan vs 1.0", nan, Value::from_float(1.0), false, false},
      {"1.0 vs nan", Value::from_float(1.0), nan, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PyOr<bool> lt = py_lt(c.a, c.b), le = py_le(c.a, c.b);
    ASSERT_TRUE(lt.ok() && le.ok());
    EXPECT_EQ(lt.value(), c.lt);
    EXPECT_EQ(le.value(), c.le);
    PyOr<bool> reverse_lt = py_lt(c.b, c.a);
    ASSERT_TRUE(reverse_lt.ok());
    EXPECT_FALSE(le.value() && reverse_lt.value());
  }
}

// [SECTION] Operators against mpmath

// Operands of every numeric kind, as a pyeval expression and as the oracle reads them.
struct Operand {
  std::string expr;    // pyeval text
  std::string oracle;  // "m <hex>" an mpf of a double, "f <hex>", "i <decimal>", "q <n> <d>"
  Value value;
};

std::vector<Operand> operand_pool(std::mt19937_64& rng) {
  std::vector<Operand> pool;
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  auto mpf_of = [](double x) {
    auto* body = new MpfBody(53);
    mpfr_set_d(body->v, x, MPFR_RNDN);
    return Value::from_body(ValueKind::Mpf, body);
  };
  for (int i = 0; i < 60; i++) {
    double x = std::ldexp(uniform(-1.0, 1.0), std::uniform_int_distribution<int>(-40, 40)(rng));
    pool.push_back({"mpf(" + hex(x) + ")", "m " + hex(x), mpf_of(x)});
  }
  for (double x : {0.0, -0.0, 1.0, -1.0, 2.0, 0.5, 3.0, 1e-300, 1e300}) pool.push_back({"", "m " + hex(x), mpf_of(x)});
  for (int i = 0; i < 30; i++) {
    double x = uniform(-1e6, 1e6);
    pool.push_back({"", "f " + hex(x), Value::from_float(x)});
  }
  for (std::int64_t n : {0L, 1L, -1L, 2L, 3L, -5L, 7L, 1000003L, -(1L << 62), 9007199254740993L})
    pool.push_back({"", "i " + std::to_string(n), Value::from_int(n)});
  for (const char* big : {"18446744073709551617", "-340282366920938463463374607431768211457",
                          "1000000000000000000000000000000000000000000000000001"}) {
    mpz_class n(big);
    pool.push_back({"", std::string("i ") + big, py_int_from_big(n)});
  }
  for (auto [n, d] : std::vector<std::pair<const char*, const char*>>{
           {"1", "3"}, {"-7", "2"}, {"22", "7"}, {"36893488147419103233", "3"}, {"1", "36893488147419103231"}}) {
    mpq_class q{mpz_class(n), mpz_class(d)};
    q.canonicalize();
    pool.push_back({"", std::string("q ") + n + " " + d, py_fraction_new(q)});
  }
  return pool;
}

constexpr const char* MPMATH_ORACLE = R"PY(
import sys, math, mpmath
from mpmath import mp, mpf
W = 117

# The operand as an mpf, and whether it is a negative zero (mpmath's zero has no sign).
def operand(tokens):
    kind = tokens[0]
    with mpmath.workprec(64):
        if kind in ("m", "f"):
            v = float.fromhex(tokens[1])
            return mpf(v), v == 0 and math.copysign(1, v) < 0
        if kind == "i": return mpf(int(tokens[1])), False
        return mpf(int(tokens[1])) / mpf(int(tokens[2])), False

def to_f64(x):
    if mpmath.isnan(x): return "nan"
    if mpmath.isinf(x): return "inf" if x > 0 else "-inf"
    if x == 0: return (0.0).hex()
    sign, man, exp, bc = x._mpf_
    e = exp + bc
    if bc <= 64:
        g, sticky = man << (64 - bc), False
    else:
        g, sticky = man >> (bc - 64), (man & ((1 << (bc - 64)) - 1)) != 0
    n, d = g >> 11, g & 0x7ff
    if d > 0x400 or (d == 0x400 and (sticky or n & 1)): n += 1
    y, k = float(n), e - 53
    if k > 1023:
        y *= 2.0 ** 1023; k -= 1023
        if k > 1023:
            y *= 2.0 ** 1023; k -= 1023
            k = min(k, 1023)
    elif k < -1022:
        y *= 2.0 ** -969; k += 969
        if k < -1022:
            y *= 2.0 ** -969; k += 969
            k = max(k, -1022)
    y *= 2.0 ** k
    return (-y if sign else y).hex()

def power(x, y, x_negative_zero):
    if mpmath.isfinite(y) and y == int(y) and abs(float(y)) < 1e9:
        n = int(y)
        if x == 0 and n < 0: return "E ZeroDivision"
        if n >= 0: return mpmath.power(x, n)
        return 1 / mpmath.power(x, -n)
    if mpmath.isnan(x) or (x > 0):
        return mpmath.power(x, y)
    if x == 0 and not x_negative_zero:
        if y == mpmath.ninf or (mpmath.isfinite(y) and y < 0): return "E ZeroDivision"
        return mpf(1) if y == 0 else mpf(0)
    return "E Unsupported"

out = []
for line in sys.stdin:
    t = line.split()
    op = t[0]
    n1 = {"m": 2, "f": 2, "i": 2, "q": 3}[t[1]]
    a, a_negzero = operand(t[1:1 + n1])
    b, _ = operand(t[1 + n1:])
    mp.prec = W
    if op == "/" and b == 0: r = "E ZeroDivision"
    elif op == "+": r = a + b
    elif op == "-": r = a - b
    elif op == "*": r = a * b
    elif op == "/": r = a / b
    else: r = power(a, b, a_negzero)
    out.append(r if isinstance(r, str) else "v " + to_f64(r))
print("\n".join(out))
)PY";

TEST(PympfOperators, AgainstMpmathAtTheWorkingPrecision) {
  std::mt19937_64 rng(1111);
  std::vector<Operand> pool = operand_pool(rng);
  std::vector<std::tuple<std::string, std::size_t, std::size_t>> ops;
  const char* names[] = {"+", "-", "*", "/", "**"};
  for (int i = 0; i < 6000; i++) {
    std::size_t a = rng() % pool.size(), b = rng() % pool.size();
    // One operand at least is an Mpf (the first 69 of the pool).
    if (!pool[a].value.is(ValueKind::Mpf) && !pool[b].value.is(ValueKind::Mpf)) a = rng() % 69;
    ops.emplace_back(names[rng() % 5], a, b);
  }
  std::string input;
  for (auto& [op, a, b] : ops) input += op + " " + pool[a].oracle + " " + pool[b].oracle + "\n";
  std::vector<std::string> theirs;
  ASSERT_EQ(python_run(MPMATH_ORACLE, input, [&](std::string_view line) { theirs.emplace_back(line); }), 0);
  ASSERT_EQ(theirs.size(), ops.size());
  int compared = 0;
  for (std::size_t i = 0; i < ops.size(); i++) {
    auto& [op, a, b] = ops[i];
    LayerResult r = mpf_binop(pool[a].value, pool[b].value, op);
    ASSERT_TRUE(r.has_value());
    std::string ours;
    if (!r->ok()) {
      ours = std::string("E ") + py_error_kind_name(r->error().kind);
    } else {
      ASSERT_TRUE(r->value().is(ValueKind::Float));
      double x = r->value().as_float();
      ours = std::isnan(x) ? "v nan" : std::isinf(x) ? (x > 0 ? "v inf" : "v -inf") : "v " + hex(x);
    }
    std::string expected = theirs[i];
    if (expected.rfind("v 0x", 0) == 0 || expected.rfind("v -0x", 0) == 0)
      expected = "v " + hex(std::strtod(expected.c_str() + 2, nullptr));
    EXPECT_EQ(ours, expected) << pool[a].oracle << " " << op << " " << pool[b].oracle;
    compared++;
  }
  EXPECT_EQ(compared, 6000);
}

}  // namespace
