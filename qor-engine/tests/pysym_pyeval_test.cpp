// Symbolic algebra as the runtime's users meet it: pyeval lines over Expr and Poly values, one
// table per concern. Every case starts with the symbols x, y, z, the constants pi, E, zoo, nan
// and h = Fraction(1, 2) bound.
#include <gtest/gtest.h>

#include "support/pyeval_support.h"

namespace {

// The names every case uses. expect_sym prepends them to each line, so a case's own text holds
// only the code under test. h is the exact one half, so x**h is sqrt(x).
const char* PRELUDE =
    "x = Symbol('x')\ny = Symbol('y')\nz = Symbol('z')\npi = sym.pi\nE = sym.E\nzoo = sym.zoo\n"
    "nan = sym.nan\nh = Fraction(1, 2)\n";

// Builds full scripts from the prelude and each case's line, and runs them through expect_pyeval.
// The expected text is passed on unchanged; expected texts beginning with "!" are error results
// written as kind and message.
void expect_sym(const std::vector<PyevalCase>& cases) {
  // One full case per input case.
  std::vector<PyevalCase> full;
  full.reserve(cases.size());
  for (const PyevalCase& c : cases) full.push_back({PRELUDE + c.line, c.expected});
  expect_pyeval(full);
}

// Products print in a canonical order whatever the operand order: numbers, then constants
// (7*pi*E*x), then other factors. Symbol names order as X before x before x1. Equality is
// structural after this ordering, so x*y == y*x. Unlike float NaN, nan == nan is True here, and
// zoo*0 is nan.
TEST(SymPyeval, CanonicalOrderShowsInProducts) {
  expect_sym({
      {"y * x", "x*y"},
      {"x * 7 * pi * E", "7*pi*E*x"},
      {"x**2 * y", "y*x**2"},
      {"sym.cos(x) * sym.sin(y)", "sin(y)*cos(x)"},
      {"sym.sin(y) * sym.sin(x)", "sin(x)*sin(y)"},
      {"Symbol('x1') * Symbol('X') * x", "X*x*x1"},
      {"(x + 1) * x * x**2", "(x + 1)*x**3"},
      {"zoo * 0", "nan"},
      {"x * y == y * x", "True"},
      {"nan == nan", "True"},
      {"zoo == zoo", "True"},
      {"x + 1 == 1 + x", "True"},
      {"x == y", "False"},
      {"x * 0 == 0", "True"},
      {"x - x == 0.0", "True"},
      {"sym.S(3) == Fraction(3, 1)", "True"},
  });
}

// Like terms merge (2*x*y + 3*x*y is 5*x*y) and numbers fold (1 + x + 2 is x + 3). zoo absorbs
// finite terms, but zoo + zoo is nan, and nan absorbs everything. A float becomes an exact
// rational, True counts as 1, and 2**70 stays exact.
TEST(SymPyeval, Sums) {
  expect_sym({
      {"x + 0", "x"},
      {"x - x", "0"},
      {"sym.S(2) - 2", "0"},
      {"sym.S(1) / 2 + Fraction(1, 3)", "5/6"},
      {"1 + x + 2", "x + 3"},
      {"x + y + x", "y + 2*x"},
      {"(x + 1) + (x - 1)", "2*x"},
      {"2*x*y + 3*x*y", "5*x*y"},
      {"zoo + x", "zoo"},
      {"zoo + 1", "zoo"},
      {"zoo + zoo", "nan"},
      {"nan + x", "nan"},
      {"x + 0.5", "x + 1/2"},
      {"x + True", "x + 1"},
      {"x + 2**70", "x + 1180591620717411303424"},
  });
}

// Powers of one base add exponents: x*x**-1 is 1 and sqrt(2)*sqrt(2) is 2. E times exp(x) merges
// into exp(x + 1). A number distributes over a sum, as in 2*(x + 1), but not over a product that
// has another factor, as in 2*x*(x + 1). Dividing by zero gives zoo, and zero times zoo is nan.
TEST(SymPyeval, Products) {
  expect_sym({
      {"2 * x", "2*x"},
      {"x * 0", "0"},
      {"x * x", "x**2"},
      {"x * x**-1", "1"},
      {"sym.S(2)**h * sym.S(2)**h", "2"},
      {"2 * sym.S(2)**h", "2*sqrt(2)"},
      {"E * sym.exp(x)", "exp(x + 1)"},
      {"sym.exp(x) * sym.exp(-x)", "1"},
      {"x * (x*y)**h * (x*y)**h", "x*x*y"},
      {"2 * (x + 1)", "2*x + 2"},
      {"(x + 1) * (x + 1)", "(x + 1)**2"},
      {"2 * x * (x + 1)", "2*x*(x + 1)"},
      {"-(x + 1)", "-x - 1"},
      {"x / x", "1"},
      {"x / 2", "x/2"},
      {"x / 0", "zoo"},
      {"x / 0.0", "zoo"},
      {"(x - x) / 0", "zoo"},
      {"(x - x) * zoo", "nan"},
      {"x * zoo", "zoo"},
  });
}

// Rational powers of integers pull out perfect-power factors: 12**(3/2) is 12*sqrt(12) =
// 24*sqrt(3), while 9**(1/3) has no cube factor and stays. A negative base with a fractional
// exponent stays unevaluated. (x**2)**h is Abs(x), (x**4)**h is x**2, and odd powers stay under
// sqrt. sqrt(2*100003**2) stays as sqrt(20001200018) without extracting 100003. A float equal to
// an integer acts as that integer.
TEST(SymPyeval, Powers) {
  expect_sym({
      {"sym.S(8)**h", "2*sqrt(2)"},
      {"sym.S(12)**Fraction(3, 2)", "24*sqrt(3)"},
      {"sym.S(4)**h", "2"},
      {"sym.S(16)**Fraction(1, 4)", "2"},
      {"sym.S(27)**Fraction(2, 3)", "9"},
      {"sym.S(9)**Fraction(1, 3)", "9**(1/3)"},
      {"sym.S(2)**-h", "sqrt(2)/2"},
      {"sym.S(h)**h", "1/sqrt(2)"},
      {"sym.S(2)**Fraction(-3, 2)", "sqrt(2)/4"},
      {"sym.S(Fraction(4, 9))**h", "2/3"},
      {"sym.S(Fraction(4, 3))**h", "2/sqrt(3)"},
      {"sym.S(Fraction(3, 2))**h", "sqrt(3)/sqrt(2)"},
      {"sym.S(Fraction(2, 3))**h", "sqrt(2)/sqrt(3)"},
      {"sym.S(-2)**3", "-8"},
      {"sym.S(-2)**-2", "1/4"},
      {"sym.S(-1)**-3", "-1"},
      {"sym.S(-8)**Fraction(1, 3)", "(-8)**(1/3)"},
      {"sym.S(-1)**h", "sqrt(-1)"},
      {"2**x", "2**x"},
      {"sym.S(2)**zoo", "2**(zoo)"},
      {"sym.S(0)**3", "0"},
      {"sym.S(0)**-1", "zoo"},
      {"sym.S(0)**h", "0"},
      {"sym.S(0)**-h", "zoo"},
      {"sym.S(0)**0", "1"},
      {"sym.S(0)**x", "0**x"},
      {"zoo**0", "1"},
      {"zoo**2", "zoo"},
      {"zoo**-1", "0"},
      {"zoo**x", "nan"},
      {"zoo**pi", "nan"},
      {"nan**0", "nan"},
      {"1**nan", "nan"},
      {"1**x", "1"},
      {"sym.S(1)**zoo", "1"},
      {"x**1", "x"},
      {"x**0", "1"},
      {"E**x", "exp(x)"},
      {"E**2", "exp(2)"},
      {"E**1", "E"},
      {"(x**2)**3", "x**6"},
      {"(x**h)**2", "x"},
      {"(x**2)**Fraction(1, 3)", "(x**2)**(1/3)"},
      {"(x**2)**h", "Abs(x)"},
      {"(x**4)**h", "x**2"},
      {"(pi**2)**h", "sqrt(pi**2)"},
      {"(x**3)**h", "sqrt(x**3)"},
      {"sym.Abs(x)**2", "x**2"},
      {"sym.Abs(x)**-2", "x**(-2)"},
      {"sym.Abs(x)**3", "Abs(x)**3"},
      {"sym.exp(x)**2", "exp(2*x)"},
      {"sym.sin(x)**2", "sin(x)**2"},
      {"(2*x)**2", "4*x**2"},
      {"(x*y)**-1", "1/(x*y)"},
      {"(2*x)**h", "sqrt(2*x)"},
      {"(x + 1)**2", "(x + 1)**2"},
      {"sym.S(2)**Fraction(2**32 + 1, 2**32)", "2**(4294967297/4294967296)"},
      {"sym.S(2)**Fraction(2**32, 2**32 - 1)", "2*2**(1/4294967295)"},
      {"sym.S(100003**2)**h", "100003"},
      {"sym.S(2 * 100003**2)**h", "sqrt(20001200018)"},
      {"x**2.0", "x**2"},
      {"2.0**x", "2**x"},
  });
}

// A huge exponent fails unless the base makes the result trivial: (-1)**odd is -1 and 1**n is 1. A
// symbol or 2 raised to a huge exponent stays unevaluated, even 2**(2**63), which is past 64 bits.
// h**-4194305 is 2**4194305, which fails like 3**4194305.
TEST(SymPyeval, PowerSizeLimits) {
  expect_sym({
      {"sym.S(3)**(2**62)", "!Unsupported: an integer beyond 64 bits"},
      {"sym.S(3)**4194305", "!Unsupported: an integer beyond 64 bits"},
      {"sym.S(h)**-4194305", "!Unsupported: an integer beyond 64 bits"},
      {"sym.S(7)**Fraction(2**41 + 1, 2)", "!Unsupported: an integer beyond 64 bits"},
      {"(sym.S(2**70000) + 1)**h", "!Unsupported: an integer beyond 64 bits"},
      {"((2**70000 * x + 1)**64).expand()", "!Unsupported: an integer beyond 64 bits"},
      {"Poly(2**70000 * x, x)**100", "!Unsupported: an integer beyond 64 bits"},
      {"sym.S(-1)**(2**62 + 1)", "-1"},
      {"sym.S(1)**(2**62)", "1"},
      {"x**(2**62)", "x**4611686018427387904"},
      {"sym.S(2)**(2**63)", "2**9223372036854775808"},
      {"sym.S(5)**Fraction(1, 2**32 - 1)", "5**(1/4294967295)"},
      {"sym.S(2**65536 + 1)**h", "!Unsupported: an integer beyond 64 bits"},
  });
}

// Exact values at multiples of pi/6 and pi/4; poles such as csc(0) and tan(pi/2) give zoo. Odd
// functions pull out a sign (sin(-x) is -sin(x)) and even ones drop it, so sin(1 - x) becomes
// -sin(x - 1). Inverses cancel: exp(log(x)) and log(exp(x)) are both x. Abs drops signs and even
// powers. At zoo, sin and exp give nan, while log and Abs give zoo.
TEST(SymPyeval, Functions) {
  expect_sym({
      {"sym.sin(0), sym.cos(0), sym.tan(0), sym.sec(0), sym.csc(0), sym.cot(0)", "(0, 1, 0, 1, zoo, zoo)"},
      {"sym.sin(pi), sym.cos(pi), sym.tan(pi), sym.sec(pi), sym.csc(pi), sym.cot(pi)", "(0, -1, 0, -1, zoo, zoo)"},
      {"sym.sin(100*pi)", "0"},
      {"sym.sin(pi/6), sym.cos(pi/6), sym.tan(pi/6)", "(1/2, sqrt(3)/2, sqrt(3)/3)"},
      {"sym.sin(pi/4), sym.cos(pi/4), sym.tan(pi/4), sym.cot(pi/4)", "(sqrt(2)/2, sqrt(2)/2, 1, 1)"},
      {"sym.sin(pi/3), sym.cos(pi/3), sym.tan(pi/3), sym.sec(pi/3)", "(sqrt(3)/2, 1/2, sqrt(3), 2)"},
      {"sym.sin(pi/2), sym.cos(pi/2), sym.tan(pi/2), sym.cot(pi/2)", "(1, 0, zoo, 0)"},
      {"sym.sin(7*pi/6), sym.sin(-pi/6), sym.cos(2*pi/3), sym.cos(5*pi/4)", "(-1/2, -1/2, -1/2, -sqrt(2)/2)"},
      {"sym.sin(pi/5), sym.sin(-pi/5), sym.sin(pi*x), sym.sin(2*pi*x)",
       "(sin(pi/5), -sin(pi/5), sin(pi*x), sin(2*pi*x))"},
      {"sym.sin(-x), sym.cos(-x), sym.tan(-x), sym.sec(-x)", "(-sin(x), cos(x), -tan(x), sec(x))"},
      {"sym.sin(1 - x), sym.sin(x - 1)", "(-sin(x - 1), sin(x - 1))"},
      {"sym.asin(0), sym.asin(1), sym.asin(-1), sym.asin(h), sym.asin(-h)", "(0, pi/2, -pi/2, asin(1/2), -asin(1/2))"},
      {"sym.acos(0), sym.acos(1), sym.acos(-1), sym.acos(-x)", "(pi/2, 0, pi, acos(-x))"},
      {"sym.atan(0), sym.atan(1), sym.atan(-1)", "(0, pi/4, -pi/4)"},
      {"sym.sinh(0), sym.sinh(-x), sym.sinh(-2), sym.tanh(-x)", "(0, -sinh(x), -sinh(2), -tanh(x))"},
      {"sym.cosh(0), sym.cosh(-x)", "(1, cosh(x))"},
      {"sym.exp(0), sym.exp(1), sym.exp(sym.log(x)), sym.exp(2)", "(1, E, x, exp(2))"},
      {"sym.log(1), sym.log(0), sym.log(E), sym.log(sym.exp(x)), sym.log(2), sym.log(-1)",
       "(0, zoo, 1, x, log(2), log(-1))"},
      {"sym.Abs(Fraction(-3, 2)), sym.Abs(-x), sym.Abs(-2*x), sym.Abs(sym.Abs(x))", "(3/2, Abs(x), Abs(2*x), Abs(x))"},
      {"sym.Abs(x**2), sym.Abs(x**-2), sym.Abs(x**3), sym.Abs(pi)", "(x**2, x**(-2), Abs(x**3), Abs(pi))"},
      {"sym.sin(zoo), sym.exp(zoo), sym.log(zoo), sym.Abs(zoo), sym.cosh(nan)", "(nan, nan, zoo, zoo, nan)"},
      {"sym.sin(-2*x + 3*y)", "-sin(-3*y + 2*x)"},
  });
}

// Sums print by the canonical term order, so y**3 comes before x**2. Negative coefficients print
// as subtraction (-x + 1). A negative exponent prints as a denominator inside a product (x/y**2),
// but x**-2 alone prints as x**(-2). Half powers print as sqrt. A non-trivial exponent of a number
// is parenthesised, as in 2**(x + 1) and 2**(sin(x)).
TEST(SymPyeval, PrintedForms) {
  expect_sym({
      {"x**2 + 2*x + 1", "x**2 + 2*x + 1"},
      {"1 - x", "-x + 1"},
      {"x - 1", "x - 1"},
      {"x*y + x", "x*y + x"},
      {"x**2 + y**3", "y**3 + x**2"},
      {"x + sym.sin(x)", "x + sin(x)"},
      {"sym.sin(x) + 1", "sin(x) + 1"},
      {"pi + 1", "pi + 1"},
      {"x + x**h", "x + sqrt(x)"},
      {"sym.S(2)**h + 1", "sqrt(2) + 1"},
      {"-x - y", "-x - y"},
      {"x/2 + Fraction(1, 3)", "x/2 + 1/3"},
      {"x - y/2", "x - y/2"},
      {"-x, -2*x, x/2, -x/2, 2/x", "(-x, -2*x, x/2, -x/2, 2/x)"},
      {"1/(x*y), x/(2*y), x*y**-2", "(1/(x*y), x/(2*y), x/y**2)"},
      {"y/(x + 1)**2, x*(x + 1)", "(y/(x + 1)**2, x*(x + 1))"},
      {"y*x**-h, 2*x**-h", "(y/sqrt(x), 2/sqrt(x))"},
      {"sym.S(3)/2 * sym.S(2)**h", "3*sqrt(2)/2"},
      {"pi/2, -pi/2", "(pi/2, -pi/2)"},
      {"x**-1, x**-2, x**-h, x**Fraction(1, 3)", "(1/x, x**(-2), 1/sqrt(x), x**(1/3))"},
      {"sym.S(-2)**x, sym.S(h)**x", "((-2)**x, (1/2)**x)"},
      {"(x + 1)**h, sym.sin(x)**2, sym.exp(x), sym.Abs(x)", "(sqrt(x + 1), sin(x)**2, exp(x), Abs(x))"},
      {"-sym.sin(x - 1)", "-sin(x - 1)"},
      {"sym.S(0), sym.S(-7)/3, zoo, nan", "(0, -7/3, zoo, nan)"},
      {"2**(x + 1), 2**-x, 2**sym.sin(x), x**pi, x**E", "(2**(x + 1), 2**(-x), 2**(sin(x)), x**pi, x**E)"},
      {"x**Fraction(3, 2) * y**Fraction(-3, 2)", "x**(3/2)/y**(3/2)"},
      {"-3 * x / (4 * y * z)", "-3*x/(4*y*z)"},
      {"str(x + 1)", "'x + 1'"},
      {"[x, Poly(x, x)]", "[x, Poly(x, x, domain='QQ')]"},
  });
}

// float() fails unless the value is real and numeric: free symbols, zoo, sqrt(-2), asin(2),
// exp(1000) and pi**(2**40) all fail. pi**1000 gives inf, but 1 + pi**1000 fails. evalf in these
// rows never errors: it gives nan for symbols, complex nan for complex values, and inf on
// overflow. An ordering comparison needs float(), so x + 1.0 < 3 fails while numeric expressions
// compare.
TEST(SymPyeval, FloatAndEvalf) {
  expect_sym({
      {"float(sym.S(1)/3)", "0.3333333333333333"},
      {"float(pi), float(E)", "(3.141592653589793, 2.718281828459045)"},
      {"float(sym.S(2)**h)", "1.4142135623730951"},
      {"float(x)", "!Type: Cannot convert expression to float"},
      {"float(zoo)", "!Type: Cannot convert expression to float"},
      {"float(sym.S(-2)**h)", "!Type: Cannot convert expression to float"},
      {"float(sym.asin(2))", "!Type: Cannot convert expression to float"},
      {"float(sym.exp(1000))", "!Type: Cannot convert expression to float"},
      {"float(pi**1000)", "inf"},
      {"float(1 + pi**1000)", "!Type: Cannot convert expression to float"},
      {"float(pi**(2**40))", "!Type: Cannot convert expression to float"},
      {"float(pi**-1)", "0.3183098861837907"},
      {"float(sym.log(pi - 3))", "-1.9548009804964201"},
      {"x.evalf(), zoo.evalf(), nan.evalf()", "(nan, nan, nan)"},
      {"sym.S(-2)**h", "sqrt(-2)"},
      {"(sym.S(-2)**h).evalf(), sym.asin(2).evalf()", "((nan+nanj), (nan+nanj))"},
      {"sym.exp(1000).evalf(), (pi**(2**40)).evalf()", "(inf, inf)"},
      {"pi.evalf()", "3.141592653589793"},
      {"(sym.S(3)**Fraction(2, 3) + 1).evalf()", "3.080083823051904"},
      {"(1 + sym.csc(pi + x - x)).evalf()", "nan"},
      {"sym.log(x - x).evalf()", "nan"},
      {"x + 1.0 < 3", "!Type: Cannot convert expression to float"},
      {"sym.S(1)/3 < 0.5", "True"},
      {"pi > 3", "True"},
  });
}

// The zero Poly has degree -inf and is falsy, while a nonzero constant has degree 0 and is truthy.
// monic divides by the leading coefficient (2x + 4 becomes x + 2). integrate ignores its argument.
// sqf_list orders factors by rising multiplicity: (x**2 + 1, 1), (x + 2, 2), (x - 1, 3). Poly
// equality needs the same generator, and the generators x and 'x' count as the same.
// Non-polynomial input is a Driver error.
TEST(SymPyeval, Polynomials) {
  expect_sym({
      {"p = Poly(3*x**2 + 1, x)\np.all_coeffs(), p.degree()", "([3, 0, 1], 2)"},
      {"p = Poly(x - x, x)\np, p.all_coeffs(), p.degree(), not p", "(Poly(0, x, domain='QQ'), [0], -inf, True)"},
      {"Poly(5, x).degree(), not Poly(5, x)", "(0, False)"},
      {"Poly(x + 1, x) + Poly(-x, x)", "Poly(1, x, domain='QQ')"},
      {"Poly(x + 1, x) * 0", "Poly(0, x, domain='QQ')"},
      {"Poly(x + 1, x)**2", "Poly(x**2 + 2*x + 1, x, domain='QQ')"},
      {"Poly(x - x, x)**0, Poly(x - x, x)**3", "(Poly(1, x, domain='QQ'), Poly(0, x, domain='QQ'))"},
      {"Poly(2*x + 4, x).monic(), Poly(5, x).monic()", "(Poly(x + 2, x, domain='QQ'), Poly(1, x, domain='QQ'))"},
      {"Poly(3*x**2 + 1, x).integrate(), Poly(1, x).integrate(y)",
       "(Poly(x**3 + x, x, domain='QQ'), Poly(x, x, domain='QQ'))"},
      {"Poly(x**3 - x**2, x).sqf_part(), Poly(2*x + 2, x).sqf_part(), Poly(5, x).sqf_part()",
       "(Poly(x**2 - x, x, domain='QQ'), Poly(x + 1, x, domain='QQ'), Poly(1, x, domain='QQ'))"},
      {"Poly(2*x**2 + 4*x + 2, x).sqf_list()", "(2, [(Poly(x + 1, x, domain='QQ'), 2)])"},
      {"Poly(x**3 - x**2, x).sqf_list()", "(1, [(Poly(x - 1, x, domain='QQ'), 1), (Poly(x, x, domain='QQ'), 2)])"},
      {"Poly(7, x).sqf_list(), Poly(x - x, x).sqf_list()", "((7, []), (0, []))"},
      {"Poly((x - 1)**3 * (x + 2)**2 * (x**2 + 1), x).sqf_list()",
       "(1, [(Poly(x**2 + 1, x, domain='QQ'), 1), (Poly(x + 2, x, domain='QQ'), 2), "
       "(Poly(x - 1, x, domain='QQ'), 3)])"},
      {"Poly(3*x**2 + 1, x).as_expr(), Poly(h, x).as_expr()", "(3*x**2 + 1, 1/2)"},
      {"Poly(x**2 + 1, x).roots()", "!Unsupported: polynomial method .roots"},
      {"Poly(x, x) == Poly(x, 'x'), Poly(x, x) == Poly(y, y), Poly(x, x) == x", "(True, False, False)"},
      {"-Poly(x - 2, x)", "Poly(-x + 2, x, domain='QQ')"},
      {"Poly(sym.sin(x), x)", "!Driver: Poly() needs a polynomial in x with rational coefficients"},
  });
}

// Through pyeval, P**512 stays a Poly and P**513 gives an Expr, and both equal the directly
// computed power. Subtracting x*y from a Poly in x gives an Expr. x**2.5 becomes x**(5/2). % and
// abs are not the layer's, so they fail as the runtime's Type errors.
TEST(SymPyeval, OperatorLayer) {
  expect_sym({
      {"P = Poly(x + 1, x)\nP**2, P**2.0, P**True, P**512 == Poly((x + 1)**512, x)",
       "(Poly(x**2 + 2*x + 1, x, domain='QQ'), Poly(x**2 + 2*x + 1, x, domain='QQ'), Poly(x + 1, x, domain='QQ'), "
       "True)"},
      {"P = Poly(x + 1, x)\nP**513 == (x + 1)**513, P**-1, P**h, P**0",
       "(True, 1/(x + 1), sqrt(x + 1), Poly(1, x, domain='QQ'))"},
      {"2**Poly(x + 1, x)", "2**(x + 1)"},
      {"Poly(x + 1, x) + x, Poly(x + 1, x) + y", "(Poly(2*x + 1, x, domain='QQ'), x + y + 1)"},
      {"Poly(x + 1, x) / 2", "x/2 + 1/2"},
      {"Poly(x, x) + Poly(y, y)", "x + y"},
      {"Poly(x, x) - x * y", "-x*y + x"},
      {"x + 'a'", "!Type: unsupported operand for +"},
      {"Poly(x + 1, x) + 'a'", "!Type: cannot use str as an expression"},
      {"x * float('nan')", "!Type: unsupported operand for *"},
      {"x - 1j", "!Type: unsupported operand for -"},
      {"Poly(x, x) * float('inf')", "!Type: cannot use float as an expression"},
      {"x % 2", "!Type: unsupported operand for %"},
      {"abs(x)", "!Type: unsupported operand for abs"},
      {"x + [1]", "!Type: unsupported operand for +"},
      {"-x, -(x - x)", "(-x, 0)"},
      {"x**2.5", "x**(5/2)"},
      {"x + Fraction(1, 3)", "x + 1/3"},
      {"x * 2**100", "1267650600228229401496703205376*x"},
  });
}

// expand multiplies out small powers but leaves (x + 1)**65, negative powers and fractional powers
// as they are. Integration covers polynomials, sin, cos and exp of linear arguments (cos(3*x)
// gives sin(3*x)/3), and other symbols as constants. Definite integrals substitute bounds: from y
// to 2*y, x**2 gives (8y**3 - y**3)/3 = 7*y**3/3, and 1.5 gives 3.375/3 = 9/8. The variable is
// checked before the bounds, and the bounds are converted before the integrand is examined, as the
// 'a' rows show.
TEST(SymPyeval, SubstitutionExpansionIntegration) {
  expect_sym({
      {"((x + 1)**2).expand(), (x*(y + 1)).expand()", "(x**2 + 2*x + 1, x*y + x)"},
      {"((x + 1)**65).expand(), ((x + 1)**-1).expand(), ((x + 1)**h).expand()",
       "((x + 1)**65, 1/(x + 1), sqrt(x + 1))"},
      {"sym.sin(x*(y + 1)).expand(), x.expand(), sym.S(7).expand()", "(sin(x*y + x), x, 7)"},
      {"((x + y)**2 * (x - y)).expand()", "-x*y**2 - y**3 + y*x**2 + x**3"},
      {"(x**2).integrate(x), (x**2).integrate('x')", "(x**3/3, x**3/3)"},
      {"sym.S(3).integrate(x), y.integrate(x), sym.S(0).integrate(x)", "(3*x, x*y, 0)"},
      {"(x*(x + 1)).integrate(x)", "x**3/3 + x**2/2"},
      {"sym.cos(3*x).integrate(x)", "sin(3*x)/3"},
      {"(y*sym.exp(2*x + 1)).integrate(x)", "y*exp(2*x + 1)/2"},
      {"sym.sin(x*y).integrate(x)", "-cos(x*y)/y"},
      {"(x + sym.sin(x)).integrate(x)", "x**2/2 - cos(x)"},
      {"sym.sin(sym.S(2)).integrate(x)", "x*sin(2)"},
      {"(x**2).integrate((x, 0, 1)), (x**2).integrate((x, 0, 3))", "(1/3, 9)"},
      {"(x**2).integrate((x, y, 2*y))", "7*y**3/3"},
      {"sym.cos(x).integrate((x, 0, pi/2))", "1"},
      {"sym.exp(x).integrate((x, 0, 1))", "E - 1"},
      {"(x**2).integrate((x, 0, 1.5))", "9/8"},
      {"(x**2).integrate((x, 0, Poly(y, y)))", "y**3/3"},
      {"(x**2).integrate()", "!Unsupported: integrate without a variable"},
      {"(x**2).integrate(3)", "!Type: a variable is expected"},
      {"(x**2).integrate((x, 0))", "!Type: a variable is expected"},
      {"(x**2).integrate([x, 0, 3])", "!Type: a variable is expected"},
      {"(x**2).integrate((x, 'a', 3))", "!Type: cannot use str as an expression"},
      {"(x**2).integrate((2, 'a', 3))", "!Type: a variable is expected"},
      {"(1/x).integrate((x, 'a', 3))", "!Type: cannot use str as an expression"},
      {"(1/x).integrate((x, 0, 3))", "!Unsupported: integrate of a non-polynomial"},
      {"(1/x).integrate(x)", "!Unsupported: integrate of a non-polynomial"},
      {"(x*sym.exp(x)).integrate(x)", "!Unsupported: integrate of a non-polynomial"},
      {"(sym.sin(x)*sym.cos(x)).integrate(x)", "!Unsupported: integrate of a non-polynomial"},
      {"(sym.sin(x)**2).integrate(x)", "!Unsupported: integrate of a non-polynomial"},
      {"sym.exp(x**2).integrate(x)", "!Unsupported: integrate of a non-polynomial"},
      {"sym.tan(x).integrate(x)", "!Unsupported: integrate of a non-polynomial"},
      {"sym.log(x).integrate(x)", "!Unsupported: integrate of a non-polynomial"},
      {"sym.sin(x).integrate(x)", "-cos(x)"},
      {"x.as_expr(), (x + 1).Expand()", "!Unsupported: expression method .Expand"},
      {"x.simplify()", "!Unsupported: expression method .simplify"},
  });
}

// Equality of these Polys compares the expression coefficients, so pi*x + 1 and E*x + 1 differ.
TEST(SymPyeval, IrrationalPolynomials) {
  expect_sym({
      {"p = sym.poly_irrational(pi*x**2 + sym.S(2)**h * x, x)\np.degree(), p.as_expr(), p.all_coeffs()",
       "(2, pi*x**2 + x*sqrt(2), [pi, sqrt(2), 0])"},
      {"p = sym.poly_irrational(pi*x**2 + 1, x)\np.monic()",
       "!Unsupported: method .monic of a polynomial with irrational coefficients"},
      {"sym.poly_irrational(pi*x + 1, x) == sym.poly_irrational(pi*x + 1, x)", "True"},
      {"sym.poly_irrational(pi*x + 1, x) == sym.poly_irrational(E*x + 1, x)", "False"},
      {"sym.poly_irrational(pi*x + 1, x) == Poly(1, x)", "False"},
  });
}

// Expressions nest at most 1,000 levels: an operation that would build a deeper one fails with the
// depth limit's error, so the printer, the evaluators and the coefficient lists never recurse
// without bound. The deepest expressions still print, evaluate and integrate.
TEST(SymPyeval, NestingPastTheLimit) {
  // The error every over-deep operation returns.
  const std::string deep = "!Unsupported: value nested too deeply";
  // chain builds a script that starts with e = x and then reassigns e with step on n further
  // lines.
  auto chain = [](const char* step, int n) {
    std::string lines = "e = x";
    for (int i = 0; i < n; ++i) lines += std::string("\ne = ") + step;
    return lines + "\n";
  };
  // sin(...) 999 times around x: 1,000 levels.
  std::string sines = chain("sym.sin(e)", 999);
  // ((e + 1)*x) adds two levels.
  std::string products = chain("(e + 1) * x", 499);
  // 999 sin wraps sit exactly at the limit: the repr is 999*4 + 1 + 999 = 4996 characters, and
  // evalf still works. One more sin, a sum on top, or building a coefficient list then fails. The
  // product chain likewise stops one step short, and one more step fails.
  expect_sym({
      {sines + "len(repr(e))", "4996"},
      {sines + "e.evalf()", "nan"},
      {sines + "sym.sin(e)", deep},
      {sines + "e + 1", deep},
      {sines + "Poly(e + 1, 'y')", deep},
      {products + "len(repr(e.integrate(x)))", "6285"},
      {products + "(e + 1) * x", deep},
  });
  // Built step by step far past the limit, every step past it fails and the value stays as it
  // was.
  std::vector<std::string> lines = {"x = Symbol('x')", "e = x"};
  for (int i = 0; i < 20000; ++i) lines.push_back("e = sym.sin(e)");
  lines.push_back("len(repr(e))");
  std::vector<std::string> out = pyeval_per_line(lines);
  EXPECT_EQ(out[1000], "");
  EXPECT_EQ(out[1001], deep);
  EXPECT_EQ(out.back(), "4996");
  // Here out[500] is the 499th product step and out[501] the first to fail. The final integral
  // matches the 6285-character result of the 499-step table row.
  lines = {"x = Symbol('x')", "e = x"};
  for (int i = 0; i < 3000; ++i) lines.push_back("e = (e + 1) * x");
  lines.push_back("len(repr(e.integrate(x)))");
  out = pyeval_per_line(lines);
  EXPECT_EQ(out[500], "");
  EXPECT_EQ(out[501], deep);
  EXPECT_EQ(out.back(), "6285");
}

// A power that is no polynomial is found from the expanded form's shape, before the coefficient
// lists of its other terms are computed.
TEST(SymPyeval, NonPolynomialIntegrandsAreFoundFromTheirForm) {
  // The first row prints unexpanded. Integrating it in y fails as non-polynomial from the
  // half-integer power of a y-dependent sum in its expanded form. (x**h + 1)*(x**h - 1) expands to
  // x - 1, so its square roots cancel and it integrates. A sum integrates term by term.
  expect_sym({
      {"(x + (-9*y/8 + y*sym.sin(59) + 6)**Fraction(45, 2))**5", "(x + (-9*y/8 + y*sin(59) + 6)**(45/2))**5"},
      {"((x + (-9*y/8 + y*sym.sin(59) + 6)**Fraction(45, 2))**5).integrate(y)",
       "!Unsupported: integrate of a non-polynomial"},
      {"((x**h + 1) * (x**h - 1)).integrate(x)", "x**2/2 - x"},
      {"(x**h * sym.sin(x)).integrate(x)", "!Unsupported: integrate of a non-polynomial"},
      {"(y * sym.cos(2*x) + x**2).integrate(x)", "x**3/3 + y*sin(2*x)/2"},
  });
}

}  // namespace
