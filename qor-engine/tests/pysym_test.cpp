// The symbolic kernel, driven directly: canonical order, sums, products, powers, functions,
// printer, numeric evaluation, polynomials, substitution, expansion and integration.
#include <gtest/gtest.h>

#include <cmath>

#include "py/symbolic.h"
#include "pysym/sym.h"
#include "support/sym_parse.h"

namespace {

// Parses text into an expression. Inputs already pass through the builders here, so "x - x"
// arrives as 0, not as a sum. No test sees an unsimplified tree unless it calls a raw builder.
Expr P(std::string_view text) { return sym_parse(text); }
// Compares only printed forms. Two trees that print alike cannot be told apart through it, so the
// shape tests use tree() where stored order matters.
std::string R(std::string_view text) { return sym_repr(P(text)); }

// A structural dump that shows the stored order: Add[...], Mul[...], Pow(b, e), f(a).
std::string tree(const Expr& e) {
  // Add and Mul list their items in stored order, and powers and functions recurse into their
  // parts. This shows the canonical order that the printer may rearrange, e.g. "1 - x" prints as
  // "-x + 1".
  switch (e.kind()) {
    case SymKind::Add:
    case SymKind::Mul: {
      std::string s = e.is(SymKind::Add) ? "Add[" : "Mul[";
      // The separator goes before every item but the first. Each child is dumped recursively, so
      // nesting such as Mul[2, x] inside an Add stays visible.
      for (std::size_t i = 0; i < e.items().size(); ++i) s += (i ? ", " : "") + tree(e.items()[i]);
      return s + "]";
    }
    case SymKind::Pow:
      return "Pow(" + tree(e.base()) + ", " + tree(e.exponent()) + ")";
    case SymKind::Function:
      return std::string(sym_func_name(e.func())) + "(" + tree(e.arg()) + ")";
    // Leaves fall back to the printer, so rationals appear as "5/6", negatives as "-3" and the
    // specials as "zoo" and "nan".
    default:
      return sym_repr(e);
  }
}
std::string T(std::string_view text) { return tree(P(text)); }

// [SECTION] Canonical order and equality

TEST(SymOrder, ChainsAreAscending) {
  // Each chain lists expressions in ascending canonical order: numbers before constants before
  // symbols, "X" before "x", sin(y) before cos(x). Only neighbours are compared, so transitivity
  // across a whole chain is implied rather than checked.
  const std::vector<std::vector<const char*>> chains = {
      {"1/2", "1", "7", "pi", "E", "x"},
      {"X", "x", "x1", "y"},
      {"x + 1", "2*x", "x**2"},
      {"x**2", "x**3", "y**2"},
      {"sin(y)", "cos(x)"},
      {"sin(x)", "sin(y)"},
      {"1 + x", "1 + x + y"},
  };
  for (const auto& chain : chains) {
    // Because size() is unsigned, the bound is written as i + 1 < size rather than i < size - 1,
    // which would wrap around for an empty chain.
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
      SCOPED_TRACE(std::string(chain[i]) + " < " + chain[i + 1]);
      // Only the sign of sym_order is checked, in both directions, so any negative or positive
      // magnitude satisfies the test.
      EXPECT_LT(sym_order(P(chain[i]), P(chain[i + 1])), 0);
      EXPECT_GT(sym_order(P(chain[i + 1]), P(chain[i])), 0);
    }
  }
}

TEST(SymOrder, SpecialValuesAndEquality) {
  // zoo and nan compare equal to themselves under both sym_order and sym_eq, unlike an IEEE NaN.
  EXPECT_EQ(sym_order(sym_zoo(), sym_zoo()), 0);
  EXPECT_EQ(sym_order(sym_nan(), sym_nan()), 0);
  EXPECT_TRUE(sym_eq(sym_nan(), sym_nan()));
  // Both inputs build the same stored tree under canonical order, so structural equality is enough
  // here.
  EXPECT_TRUE(sym_eq(P("x*y + 1"), P("1 + y*x")));
  EXPECT_FALSE(sym_eq(P("x"), P("y")));
  // The same factors in other positions are not equal (the builders never make such a pair).
  Expr xy = sym_raw_mul({P("x"), P("y")}), yx = sym_raw_mul({P("y"), P("x")});
  // sym_raw_mul skips sorting. This shows that sym_eq compares positions item by item and depends
  // on the builders having sorted first.
  EXPECT_FALSE(sym_eq(xy, yx));
  EXPECT_TRUE(sym_eq(sym_clone(xy), xy));
}

TEST(SymSymbols, FirstOccurrenceOrder) {
  Expr e = P("x*y + x**z");
  // The names view strings inside e's nodes, so e must outlive every read of names below.
  auto names = sym_symbols(e);  // views into e's nodes
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0], "x");
  EXPECT_EQ(names[1], "y");
  EXPECT_EQ(names[2], "z");
  // pi is a constant, not a symbol, so a product with a number and pi has no symbols.
  EXPECT_TRUE(sym_symbols(P("2*pi")).empty());
  EXPECT_TRUE(sym_has_symbol(P("sin(x) + 1"), "x"));
  // Matching is by whole name: "x1" is absent even though "x" is present.
  EXPECT_FALSE(sym_has_symbol(P("sin(x) + 1"), "x1"));
}

// [SECTION] Builders: stored structure

struct Shape {
  // input is parsed with P; tree is the expected structural dump.
  const char* input;
  const char* tree;
};

// The trace names the failing input, since one assertion runs for every row.
void expect_shapes(const std::vector<Shape>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(T(c.input), c.tree);
  }
}

TEST(SymAdd, CollectsLikeTerms) {
  // Numeric terms are gathered into a single leading constant: 1 + x + 2 gives Add[3, x]. A sum
  // that collects to a single term is returned without an Add around it. zoo absorbs finite terms,
  // zoo + zoo is nan, and nan absorbs everything.
  expect_shapes({
      {"x - x", "0"},
      {"2 - 2", "0"},
      {"1/2 + 1/3", "5/6"},
      {"1 + x + 2", "Add[3, x]"},
      {"x + y + x", "Add[y, Mul[2, x]]"},
      {"(x + 1) + (x - 1)", "Mul[2, x]"},
      {"2*x*y + 3*x*y", "Mul[5, x, y]"},
      {"y + 2*x", "Add[y, Mul[2, x]]"},
      {"zoo + x", "zoo"},
      {"zoo + 1", "zoo"},
      {"zoo + zoo", "nan"},
      {"nan + x", "nan"},
  });
  // An empty sum is 0, and a one-term sum is that term itself.
  EXPECT_EQ(tree(sym_add({})), "0");
  EXPECT_EQ(tree(sym_add({P("2*x")})), "Mul[2, x]");
}

TEST(SymAdd, SplitAndScale) {
  struct Case {
    const char* term;
    const char* coeff;
    const char* rest;
  };
  for (const auto& c : std::vector<Case>{{"3*x", "3", "x"},
                                         {"3*x*y", "3", "Mul[x, y]"},
                                         {"x*y", "1", "Mul[x, y]"},
                                         {"7", "7", "1"},
                                         {"pi", "1", "pi"}}) {
    SCOPED_TRACE(c.term);
    // A term splits into its rational coefficient and the remaining factor. A bare number gives
    // the rest 1, a term without a number gives the coefficient 1, and two or more remaining
    // factors stay a Mul.
    auto [k, rest] = sym_split_coeff(P(c.term));
    EXPECT_EQ(k.get_str(), c.coeff);
    EXPECT_EQ(tree(rest), c.rest);
  }
  // Scaling by 0 gives 0 and scaling by 1 returns the input. A sum is scaled term by term, and a
  // product gets the coefficient as its leading factor.
  EXPECT_EQ(tree(sym_scale(0, P("x"))), "0");
  EXPECT_EQ(tree(sym_scale(3, P("1"))), "3");
  EXPECT_EQ(tree(sym_scale(1, P("x"))), "x");
  EXPECT_EQ(tree(sym_scale(2, P("x + y"))), "Add[Mul[2, x], Mul[2, y]]");
  EXPECT_EQ(tree(sym_scale(-1, P("x*y"))), "Mul[-1, x, y]");
}

TEST(SymMul, CombinesBases) {
  // Equal bases add exponents: x*x gives Pow(x, 2), and 2**(1/2)*2**(1/2) gives 2. E times exp(x)
  // merges into exp(1 + x). A rational times a sum distributes over the sum, but a symbol times a
  // sum stays a product.
  expect_shapes({
      {"2 * (1/2)", "1"},
      {"0 * x", "0"},
      {"0 * zoo", "nan"},
      {"2 * zoo", "zoo"},
      {"x * zoo", "zoo"},
      {"nan * 0", "nan"},
      {"y * x", "Mul[x, y]"},
      {"x * y * 2", "Mul[2, x, y]"},
      {"x * x", "Pow(x, 2)"},
      {"x * x**(-1)", "1"},
      {"2**(1/2) * 2**(1/2)", "2"},
      {"2 * 2**(1/2)", "Mul[2, Pow(2, 1/2)]"},
      {"E * exp(x)", "exp(Add[1, x])"},
      {"exp(x) * exp(-x)", "1"},
      {"x * (x*y)**(1/2) * (x*y)**(1/2)", "Mul[x, x, y]"},
      {"2 * (x + 1)", "Add[2, Mul[2, x]]"},
      {"(x + 1) * (x + 1)", "Pow(Add[1, x], 2)"},
      {"2 * x * (x + 1)", "Mul[2, x, Add[1, x]]"},
      {"-(x + 1)", "Add[-1, Mul[-1, x]]"},
      {"-3", "-3"},
      {"x / x", "1"},
      {"1 / 2", "1/2"},
      {"x / 0", "zoo"},
  });
  // An empty product is 1.
  EXPECT_EQ(tree(sym_mul({})), "1");
  // A lone power of a rational goes through the exact power again.
  EXPECT_EQ(T("1 * (4/3)**(1/2)"), "Mul[2/3, Pow(3, 1/2)]");
  // Parsed alone, the same value keeps the form 2*3**(-1/2). With a coefficient in front it
  // becomes 2/3*3**(1/2), since 3**(-1/2) equals 3**(1/2)/3.
  EXPECT_EQ(T("(4/3)**(1/2)"), "Mul[2, Pow(3, -1/2)]");
  // sym_raw_pow keeps Pow(3, -1/2) unsimplified. Passing it through sym_mul rewrites it as 1/3
  // times 3**(1/2).
  EXPECT_EQ(tree(sym_mul({sym_raw_pow(sym_integer(3), sym_rational(mpq_class(-1, 2)))})), "Mul[1/3, Pow(3, 1/2)]");
  // A zero numerator with a zero denominator is nan; any other quotient by zero is zoo.
  EXPECT_EQ(tree(sym_div(P("0"), P("0"))), "nan");
  EXPECT_EQ(tree(sym_div(P("x"), P("0"))), "zoo");
}

TEST(SymPow, Rules) {
  // Rational roots move perfect-power factors outside. For example, 12**(3/2) = 12*12**(1/2) =
  // 12*2*3**(1/2) = 24*3**(1/2). Negative bases with fractional exponents stay powers,
  // (x**2)**(1/2) becomes Abs(x), and (x**2)**(1/3) stays nested. A denominator of 2**32 leaves
  // the power whole. With 2**32 - 1, the largest uint32_t degree, the whole part 1 is split off.
  // 20001200018 is twice 100003**2, yet it stays unsplit, matching the perfect-power test.
  expect_shapes({
      {"8**(1/2)", "Mul[2, Pow(2, 1/2)]"},
      {"12**(3/2)", "Mul[24, Pow(3, 1/2)]"},
      {"4**(1/2)", "2"},
      {"16**(1/4)", "2"},
      {"27**(2/3)", "9"},
      {"9**(1/3)", "Pow(9, 1/3)"},
      {"2**(-1/2)", "Mul[1/2, Pow(2, 1/2)]"},
      {"(1/2)**(1/2)", "Pow(2, -1/2)"},
      {"2**(-3/2)", "Mul[1/4, Pow(2, 1/2)]"},
      {"(4/9)**(1/2)", "2/3"},
      {"(4/3)**(1/2)", "Mul[2, Pow(3, -1/2)]"},
      {"(3/2)**(1/2)", "Mul[Pow(3, 1/2), Pow(2, -1/2)]"},
      {"(2/3)**(1/2)", "Mul[Pow(2, 1/2), Pow(3, -1/2)]"},
      {"(-2)**3", "-8"},
      {"(-2)**(-2)", "1/4"},
      {"(-1)**(-3)", "-1"},
      {"(-8)**(1/3)", "Pow(-8, 1/3)"},
      {"(-1)**(1/2)", "Pow(-1, 1/2)"},
      {"2**x", "Pow(2, x)"},
      {"2**zoo", "Pow(2, zoo)"},
      {"0**3", "0"},
      {"0**(-1)", "zoo"},
      {"0**(1/2)", "0"},
      {"0**(-1/2)", "zoo"},
      {"0**0", "1"},
      {"0**x", "Pow(0, x)"},
      {"zoo**0", "1"},
      {"zoo**2", "zoo"},
      {"zoo**(-1)", "0"},
      {"zoo**x", "nan"},
      {"zoo**pi", "nan"},
      {"nan**0", "nan"},
      {"1**nan", "nan"},
      {"1**x", "1"},
      {"1**zoo", "1"},
      {"x**1", "x"},
      {"x**0", "1"},
      {"E**x", "exp(x)"},
      {"E**2", "exp(2)"},
      {"E**1", "E"},
      {"(x**2)**3", "Pow(x, 6)"},
      {"(x**(1/2))**2", "x"},
      {"(x**2)**(1/3)", "Pow(Pow(x, 2), 1/3)"},
      {"(x**2)**(1/2)", "Abs(x)"},
      {"(x**4)**(1/2)", "Pow(x, 2)"},
      {"(pi**2)**(1/2)", "Pow(Pow(pi, 2), 1/2)"},
      {"(x**3)**(1/2)", "Pow(Pow(x, 3), 1/2)"},
      {"Abs(x)**2", "Pow(x, 2)"},
      {"Abs(x)**(-2)", "Pow(x, -2)"},
      {"Abs(x)**3", "Pow(Abs(x), 3)"},
      {"exp(x)**2", "exp(Mul[2, x])"},
      {"sin(x)**2", "Pow(sin(x), 2)"},
      {"(2*x)**2", "Mul[4, Pow(x, 2)]"},
      {"(x*y)**(-1)", "Mul[Pow(x, -1), Pow(y, -1)]"},
      {"(2*x)**(1/2)", "Pow(Mul[2, x], 1/2)"},
      {"(x + 1)**2", "Pow(Add[1, x], 2)"},
      {"2**((4294967296 + 1)/4294967296)", "Pow(2, 4294967297/4294967296)"},
      {"2**(4294967296/(4294967296 - 1))", "Mul[2, Pow(2, 1/4294967295)]"},
      {"10000600009**(1/2)", "100003"},
      {"20001200018**(1/2)", "Pow(20001200018, 1/2)"},
  });
}

// Each row expects n = outside**d * inside. For example, 72 = 6**2 * 2, 96 = 2**3 * 12 and 1024 =
// 4**5 * 1.
TEST(SymPow, PerfectPowerSplit) {
  struct Case {
    const char* n;
    std::uint32_t d;
    const char* outside;
    const char* inside;
  };
  for (const auto& c : std::vector<Case>{{"72", 2, "6", "2"},
                                         {"1", 2, "1", "1"},
                                         {"1024", 5, "4", "1"},
                                         {"10000600009", 2, "100003", "1"},
                                         {"20001200018", 2, "1", "20001200018"},
                                         {"96", 3, "2", "12"}}) {
    SCOPED_TRACE(c.n);
    auto [out, in] = sym_split_perfect_power(mpz_class(c.n), c.d);
    EXPECT_EQ(out.get_str(), c.outside);
    EXPECT_EQ(in.get_str(), c.inside);
  }
}

// Exact values are expected at multiples of pi/6, pi/4, pi/3 and pi/2. Odd functions pull a sign
// out and even functions drop it. Poles give zoo, pi/5 stays unevaluated, and zoo and nan
// arguments give the results listed at the end.
TEST(SymFunc, SpecialValues) {
  struct Case {
    const char* input;
    const char* printed;
  };
  const std::vector<Case> cases = {
      {"sin(0)", "0"},
      {"cos(0)", "1"},
      {"tan(0)", "0"},
      {"sec(0)", "1"},
      {"csc(0)", "zoo"},
      {"cot(0)", "zoo"},
      {"sin(pi)", "0"},
      {"cos(pi)", "-1"},
      {"tan(pi)", "0"},
      {"sec(pi)", "-1"},
      {"csc(pi)", "zoo"},
      {"cot(pi)", "zoo"},
      {"sin(100*pi)", "0"},
      {"sin(pi/6)", "1/2"},
      {"cos(pi/6)", "sqrt(3)/2"},
      {"tan(pi/6)", "sqrt(3)/3"},
      {"sin(pi/4)", "sqrt(2)/2"},
      {"cos(pi/4)", "sqrt(2)/2"},
      {"tan(pi/4)", "1"},
      {"cot(pi/4)", "1"},
      {"sin(pi/3)", "sqrt(3)/2"},
      {"cos(pi/3)", "1/2"},
      {"tan(pi/3)", "sqrt(3)"},
      {"sec(pi/3)", "2"},
      {"sin(pi/2)", "1"},
      {"cos(pi/2)", "0"},
      {"tan(pi/2)", "zoo"},
      {"cot(pi/2)", "0"},
      {"sin(7*pi/6)", "-1/2"},
      {"sin(-pi/6)", "-1/2"},
      {"cos(2*pi/3)", "-1/2"},
      {"cos(5*pi/4)", "-sqrt(2)/2"},
      {"sin(pi/5)", "sin(pi/5)"},
      {"sin(-pi/5)", "-sin(pi/5)"},
      {"sin(pi*x)", "sin(pi*x)"},
      {"sin(2*pi*x)", "sin(2*pi*x)"},
      {"sin(-x)", "-sin(x)"},
      {"cos(-x)", "cos(x)"},
      {"tan(-x)", "-tan(x)"},
      {"sec(-x)", "sec(x)"},
      {"sin(1 - x)", "-sin(x - 1)"},
      {"sin(x - 1)", "sin(x - 1)"},
      {"asin(0)", "0"},
      {"asin(1)", "pi/2"},
      {"asin(-1)", "-pi/2"},
      {"asin(1/2)", "asin(1/2)"},
      {"asin(-1/2)", "-asin(1/2)"},
      {"acos(0)", "pi/2"},
      {"acos(1)", "0"},
      {"acos(-1)", "pi"},
      {"acos(-x)", "acos(-x)"},
      {"atan(0)", "0"},
      {"atan(1)", "pi/4"},
      {"atan(-1)", "-pi/4"},
      {"sinh(0)", "0"},
      {"sinh(-x)", "-sinh(x)"},
      {"sinh(-2)", "-sinh(2)"},
      {"tanh(-x)", "-tanh(x)"},
      {"cosh(0)", "1"},
      {"cosh(-x)", "cosh(x)"},
      {"exp(0)", "1"},
      {"exp(1)", "E"},
      {"exp(log(x))", "x"},
      {"exp(2)", "exp(2)"},
      {"log(1)", "0"},
      {"log(0)", "zoo"},
      {"log(E)", "1"},
      {"log(exp(x))", "x"},
      {"log(2)", "log(2)"},
      {"log(-1)", "log(-1)"},
      {"Abs(-3/2)", "3/2"},
      {"Abs(-x)", "Abs(x)"},
      {"Abs(-2*x)", "Abs(2*x)"},
      {"Abs(Abs(x))", "Abs(x)"},
      {"Abs(x**2)", "x**2"},
      {"Abs(x**(-2))", "x**(-2)"},
      {"Abs(x**3)", "Abs(x**3)"},
      {"Abs(pi)", "Abs(pi)"},
      {"sin(zoo)", "nan"},
      {"exp(zoo)", "nan"},
      {"log(zoo)", "zoo"},
      {"Abs(zoo)", "zoo"},
      {"cosh(nan)", "nan"},
      {"sin(-2*x + 3*y)", "-sin(-3*y + 2*x)"},
  };
  // Only printed forms are compared here; the two checks after the loop pin down stored structure.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(R(c.input), c.printed);
  }
  // The negated argument is stored unchanged, and sin is not wrapped in a sign. So the sign rule
  // picks only one of sin(-2*x + 3*y) and sin(-3*y + 2*x) and cannot flip between them.
  EXPECT_EQ(T("sin(-3*y + 2*x)"), "sin(Add[Mul[-3, y], Mul[2, x]])");
  // The printed "-sqrt(2)/2" is stored as the product of -1/2 and 2**(1/2).
  EXPECT_EQ(T("cos(5*pi/4)"), "Mul[-1/2, Pow(2, 1/2)]");
}

// [SECTION] Printer

TEST(SymRepr, PrintedForms) {
  // Factors with negative exponents print in the denominator, except that a lone x**(-2) prints as
  // a power while x**(-1) prints as 1/x. 2**(-1/2) prints "sqrt(2)/2" because it is stored as
  // Mul[1/2, Pow(2, 1/2)]. (1/2)**(1/2) prints "1/sqrt(2)" because it is stored as Pow(2, -1/2).
  // Exponents such as zoo and sin(x) get parentheses, but pi does not.
  struct Case {
    const char* input;
    const char* printed;
  };
  const std::vector<Case> cases = {
      {"x**2 + 2*x + 1", "x**2 + 2*x + 1"},
      {"1 - x", "-x + 1"},
      {"x - 1", "x - 1"},
      {"x*y + x", "x*y + x"},
      {"x**2 + y**3", "y**3 + x**2"},
      {"x + sin(x)", "x + sin(x)"},
      {"sin(x) + 1", "sin(x) + 1"},
      {"pi + 1", "pi + 1"},
      {"x + x**(1/2)", "x + sqrt(x)"},
      {"2**(1/2) + 1", "sqrt(2) + 1"},
      {"-x - y", "-x - y"},
      {"x/2 + 1/3", "x/2 + 1/3"},
      {"x - y/2", "x - y/2"},
      {"-x", "-x"},
      {"-2*x", "-2*x"},
      {"x/2", "x/2"},
      {"-x/2", "-x/2"},
      {"2/x", "2/x"},
      {"1/(x*y)", "1/(x*y)"},
      {"x/(2*y)", "x/(2*y)"},
      {"x*y**(-2)", "x/y**2"},
      {"y/(x + 1)**2", "y/(x + 1)**2"},
      {"x*(x + 1)", "x*(x + 1)"},
      {"y*x**(-1/2)", "y/sqrt(x)"},
      {"2*x**(-1/2)", "2/sqrt(x)"},
      {"2**(-1/2)", "sqrt(2)/2"},
      {"(1/2)**(1/2)", "1/sqrt(2)"},
      {"2*2**(1/2)", "2*sqrt(2)"},
      {"(3/2)*2**(1/2)", "3*sqrt(2)/2"},
      {"(2/3)**(1/2)", "sqrt(2)/sqrt(3)"},
      {"pi/2", "pi/2"},
      {"-pi/2", "-pi/2"},
      {"x**(-1)", "1/x"},
      {"x**(-2)", "x**(-2)"},
      {"x**(-1/2)", "1/sqrt(x)"},
      {"x**(1/3)", "x**(1/3)"},
      {"(-2)**x", "(-2)**x"},
      {"(1/2)**x", "(1/2)**x"},
      {"(x**2)**(1/3)", "(x**2)**(1/3)"},
      {"(x + 1)**2", "(x + 1)**2"},
      {"(x + 1)**(1/2)", "sqrt(x + 1)"},
      {"sin(x)**2", "sin(x)**2"},
      {"exp(x)", "exp(x)"},
      {"Abs(x)", "Abs(x)"},
      {"-sin(x - 1)", "-sin(x - 1)"},
      {"0", "0"},
      {"-7/3", "-7/3"},
      {"zoo", "zoo"},
      {"nan", "nan"},
      {"(-1)**(1/2)", "sqrt(-1)"},
      {"2**zoo", "2**(zoo)"},
      {"2**(x + 1)", "2**(x + 1)"},
      {"2**(-x)", "2**(-x)"},
      {"2**sin(x)", "2**(sin(x))"},
      {"x**pi", "x**pi"},
      {"1/(x + 1)", "1/(x + 1)"},
      {"(2*x)**(1/2)", "sqrt(2*x)"},
      {"x**(3/2)", "x**(3/2)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(R(c.input), c.printed);
  }
}

TEST(SymRepr, PrintDegree) {
  // Symbol powers in a monomial add up: 2*x*y gives 2 and x**(1/2) gives 1/2. Factors such as
  // sin(x) or a power of a sum count 0.
  EXPECT_EQ(sym_print_degree(P("x**2")), 2);
  EXPECT_EQ(sym_print_degree(P("2*x*y")), 2);
  EXPECT_EQ(sym_print_degree(P("x**(1/2)")), mpq_class(1, 2));
  EXPECT_EQ(sym_print_degree(P("x/y")), 0);
  EXPECT_EQ(sym_print_degree(P("sin(x)")), 0);
  EXPECT_EQ(sym_print_degree(P("(x + 1)**2")), 0);
}

// [SECTION] Numeric evaluation

TEST(SymEval, FloatAndEvalf) {
  // A default lookup gives no symbol a value, so "x" fails with NoValue.
  const SymLookup none;
  struct Case {
    const char* input;
    std::optional<double> f64;  // none: float() fails
    double evalf;               // NaN: evalf fails with evalf_error
    std::optional<EvalfError> evalf_error;
  };
  const double inf = HUGE_VAL, nan = NAN;
  using V = EvalfError;
  // The infinite rows pin down which results float() accepts as infinite: pi**1000 yes, but
  // exp(1000), 1 + pi**1000 and pi**(2**40) no, while evalf() returns inf for all four. The last
  // row is one rational after parsing. float() is checked against the double sum of its parts, and
  // evalf() against a literal near the exact value.
  const std::vector<Case> cases = {
      {"1/3", 1.0 / 3.0, 1.0 / 3.0, {}},
      {"pi", 3.141592653589793, 3.141592653589793, {}},
      {"E", 2.718281828459045, 2.718281828459045, {}},
      {"2**(1/2)", std::sqrt(2.0), std::sqrt(2.0), {}},
      {"x", {}, nan, V::NoValue},
      {"zoo", {}, nan, V::NoValue},
      {"nan", {}, nan, V::NoValue},
      {"(-2)**(1/2)", {}, nan, V::ComplexResult},
      {"asin(2)", {}, nan, V::ComplexResult},
      {"exp(1000)", {}, inf, {}},
      {"pi**1000", inf, inf, {}},
      {"1 + pi**1000", {}, inf, {}},
      {"pi**(1099511627776)", {}, inf, {}},
      {"pi**(-1)", 1.0 / 3.141592653589793, 1.0 / 3.141592653589793, {}},
      {"log(-2 + pi)", std::log(3.141592653589793 - 2.0), std::log(3.141592653589793 - 2.0), {}},
      {"log(pi - 4)", {}, nan, V::ComplexResult},
      {"1/3 + 12345678901234567890/7", 1.0 / 3.0 + 12345678901234567890.0 / 7.0, 1763668414462081127.0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    Expr e = P(c.input);
    auto f = sym_to_f64(e, none);
    // Success must match first; the values are compared only when both sides have one.
    EXPECT_EQ(f.has_value(), c.f64.has_value());
    if (f && c.f64) {
      EXPECT_EQ(*f, *c.f64);
    }
    auto g = sym_evalf(e, none);
    if (std::isnan(c.evalf)) {
      ASSERT_FALSE(g.ok());
      EXPECT_EQ(*g.error, *c.evalf_error);
    } else {
      ASSERT_TRUE(g.ok());
      EXPECT_EQ(g.value, c.evalf);
    }
  }
}

TEST(SymEval, PowersOfZeroAndPoles) {
  // Unevaluated powers of zero, reached through a symbol's value.
  SymLookup zero = [](std::string_view) -> std::optional<double> { return 0.0; };
  EXPECT_FALSE(sym_to_f64(P("x**(-2)"), zero));
  // A negative power of zero fails float(). evalf() reports it as DivideByZero rather than
  // returning inf.
  EXPECT_EQ(*sym_evalf(P("x**(-2)"), zero).error, EvalfError::DivideByZero);
  EXPECT_EQ(*sym_evalf(P("csc(x)"), zero).error, EvalfError::DivideByZero);
  EXPECT_EQ(*sym_evalf(P("cot(x)"), zero).error, EvalfError::DivideByZero);
  EXPECT_FALSE(sym_to_f64(P("csc(x)"), zero));  // the infinity fails the finiteness test
  // log(0) gives -inf under evalf(), but float() rejects it as not finite.
  EXPECT_EQ(sym_evalf(P("log(x)"), zero).value, -HUGE_VAL);
  EXPECT_FALSE(sym_to_f64(P("log(x)"), zero));
  // A positive exponent of zero is plain 0 under float().
  EXPECT_EQ(*sym_to_f64(P("x**(3/2)"), zero), 0.0);
  // A negative base with an infinite exponent goes to the power function in evalf().
  SymLookup infinite = [](std::string_view) -> std::optional<double> { return HUGE_VAL; };
  EXPECT_EQ(sym_evalf(P("(-2)**x"), infinite).value, HUGE_VAL);
  EXPECT_FALSE(sym_to_f64(P("(-2)**x"), infinite));
  // A sum adds from 0 in float() and from its first term in evalf(): -0.0 shows it.
  SymLookup neg_zero = [](std::string_view) -> std::optional<double> { return -0.0; };
  // In IEEE arithmetic, 0.0 + -0.0 is +0.0 while -0.0 + -0.0 stays -0.0. So the sign bit tells
  // which starting value each path used.
  EXPECT_FALSE(std::signbit(*sym_to_f64(P("x + y"), neg_zero)));
  EXPECT_TRUE(std::signbit(sym_evalf(P("x + y"), neg_zero).value));
  // Constant powers match std::pow with the exponent as a double, 1.5 here.
  EXPECT_EQ(*sym_to_f64(P("pi**(3/2)"), SymLookup()), std::pow(3.141592653589793, 1.5));
}

// [SECTION] Polynomials

Poly poly_of(std::initializer_list<long> ascending) {
  // Coefficients are given in ascending degree, so index i holds the coefficient of x**i, and {1,
  // 0, 3} means 3*x**2 + 1.
  PolyCoeffs c;
  for (long v : ascending) c.emplace_back(v);
  return poly_new(std::move(c), std::make_shared<const std::string>("x"));
}
// Prints through the expression form, so polynomial results are compared as the printer writes
// them.
std::string PR(const Poly& p) { return sym_repr(poly_as_expr(p)); }

TEST(SymPoly, Arithmetic) {
  Poly p = poly_of({1, 0, 3});
  EXPECT_EQ(PR(p), "3*x**2 + 1");
  // poly_all_coeffs lists from the highest degree down: all[0] is 3 and all[2] is 1.
  auto all = poly_all_coeffs(p);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0], 3);
  EXPECT_EQ(all[2], 1);
  // The zero polynomial stores no coefficients, yet its full list has one entry. The sums below
  // show that cancelled top terms are trimmed: (1 + x) + (-x) keeps one coefficient, and x - x
  // keeps none.
  EXPECT_EQ(poly_all_coeffs(poly_of({})).size(), 1u);
  EXPECT_EQ(poly_add(poly_of({1, 1}), poly_of({0, -1}).coeffs).coeffs.size(), 1u);
  EXPECT_TRUE(poly_add(poly_of({0, 1}), poly_of({0, -1}).coeffs).coeffs.empty());
  EXPECT_TRUE(poly_mul(poly_of({1, 1}), {}).coeffs.empty());
  EXPECT_EQ(PR(poly_mul(poly_of({1, 1}), poly_of({1, 1}).coeffs)), "x**2 + 2*x + 1");
  // The zeroth power of zero is 1, and a positive power of zero is 0.
  EXPECT_EQ(PR(poly_pow(poly_of({}), 0)), "1");
  EXPECT_EQ(PR(poly_pow(poly_of({}), 3)), "0");
  EXPECT_EQ(PR(poly_pow(poly_of({1, 1}), 3)), "x**3 + 3*x**2 + 3*x + 1");
  EXPECT_EQ(PR(poly_neg(poly_of({1, -2}))), "2*x - 1");
}

TEST(SymPoly, DivisionAndGcd) {
  // Division with a rational quotient: x**2 - 1 by x + 1 is x - 1 remainder 0. A divisor of higher
  // degree gives quotient 0 and the dividend as remainder, and x**2 + 1 by 2*x is x/2 remainder 1.
  auto [q1, r1] = poly_divmod(poly_of({-1, 0, 1}), poly_of({1, 1}).coeffs);
  EXPECT_EQ(PR(q1), "x - 1");
  EXPECT_EQ(PR(r1), "0");
  auto [q2, r2] = poly_divmod(poly_of({0, 1}), poly_of({0, 0, 1}).coeffs);
  EXPECT_EQ(PR(q2), "0");
  EXPECT_EQ(PR(r2), "x");
  auto [q3, r3] = poly_divmod(poly_of({1, 0, 1}), poly_of({0, 2}).coeffs);
  EXPECT_EQ(PR(q3), "x/2");
  EXPECT_EQ(PR(r3), "1");
  // Dividing by the leading coefficient turns 2*x + 4 into x + 2 and a constant into 1, while zero
  // stays 0. gcd results are monic too, so gcd(2*x + 2, 2) is 1, and gcd(0, 0) is 0.
  EXPECT_EQ(PR(poly_monic(poly_of({4, 2}))), "x + 2");
  EXPECT_EQ(PR(poly_monic(poly_of({}))), "0");
  EXPECT_EQ(PR(poly_monic(poly_of({5}))), "1");
  EXPECT_EQ(PR(poly_gcd(poly_of({-1, 0, 1}), poly_of({1, 2, 1}))), "x + 1");
  EXPECT_EQ(PR(poly_gcd(poly_of({2, 2}), poly_of({2}))), "1");
  EXPECT_EQ(PR(poly_gcd(poly_of({}), poly_of({}))), "0");
}

TEST(SymPoly, CalculusAndSquareFree) {
  // The antiderivative has no constant term: 3*x**2 + 1 gives x**3 + x.
  EXPECT_EQ(PR(poly_integrate(poly_of({1, 0, 3}))), "x**3 + x");
  EXPECT_EQ(PR(poly_integrate(poly_of({1}))), "x");
  EXPECT_EQ(PR(poly_integrate(poly_of({}))), "0");
  EXPECT_EQ(PR(poly_diff(poly_of({1, 2, 3}))), "6*x + 2");
  // The square-free part is monic: x**3 - x**2 = x**2*(x - 1) gives x**2 - x, and 2*x + 2 gives x
  // + 1.
  EXPECT_EQ(PR(poly_sqf_part(poly_of({0, 0, -1, 1}))), "x**2 - x");
  EXPECT_EQ(PR(poly_sqf_part(poly_of({2, 2}))), "x + 1");
  EXPECT_EQ(PR(poly_sqf_part(poly_of({5}))), "1");

  // Formats the content followed by each factor with its multiplicity, in list order.
  auto show = [](const SqfList& s) {
    std::string out = s.content.get_str() + ":";
    for (const auto& [f, m] : s.factors) out += " (" + PR(f) + ")^" + std::to_string(m);
    return out;
  };
  // 2*x**2 + 4*x + 2 = 2*(x + 1)**2. For x**2*(x - 1), factors come in ascending multiplicity. A
  // constant leaves only the content, and zero leaves content 0 with no factors.
  EXPECT_EQ(show(poly_sqf_list(poly_of({2, 4, 2}))), "2: (x + 1)^2");
  EXPECT_EQ(show(poly_sqf_list(poly_of({0, 0, -1, 1}))), "1: (x - 1)^1 (x)^2");
  EXPECT_EQ(show(poly_sqf_list(poly_of({7}))), "7:");
  EXPECT_EQ(show(poly_sqf_list(poly_of({}))), "0:");
  EXPECT_EQ(PR(poly_of({1, 0, 3})), "3*x**2 + 1");
  // A constant polynomial converts to a bare rational leaf, not to a sum or product.
  EXPECT_EQ(tree(poly_as_expr(poly_new({mpq_class(1, 2)}, std::make_shared<const std::string>("x")))), "1/2");
}

// [SECTION] Substitution, expansion, integration

TEST(SymTransform, SubsAndExpand) {
  Expr two = P("2"), zero = P("0"), y = P("y");
  // Substitution rebuilds the expression, so results simplify: x**2 + x at 2 gives 6, 1/x at 0
  // gives zoo, and sin(pi/6) gives 1/2. A symbol that does not occur leaves an equal tree.
  EXPECT_EQ(sym_repr(sym_subs(P("x**2 + x"), "x", two)), "6");
  EXPECT_EQ(sym_repr(sym_subs(P("x*y"), "x", y)), "y**2");
  EXPECT_TRUE(sym_eq(sym_subs(P("x*y + 1"), "z", two), P("x*y + 1")));
  EXPECT_EQ(sym_repr(sym_subs(P("1/x"), "x", zero)), "zoo");
  EXPECT_EQ(sym_repr(sym_subs(P("sin(x)"), "x", P("pi/6"))), "1/2");

  struct Case {
    const char* input;
    const char* expanded;
  };
  // Integer powers of sums up to 64 are multiplied out; the power 65 stays. Negative and
  // fractional powers are left alone, and arguments inside functions are expanded.
  for (const auto& c : std::vector<Case>{{"(x + 1)**2", "x**2 + 2*x + 1"},
                                         {"x*(y + 1)", "x*y + x"},
                                         {"(x + 1)**65", "(x + 1)**65"},
                                         {"(x + 1)**(-1)", "1/(x + 1)"},
                                         {"(x + 1)**(1/2)", "sqrt(x + 1)"},
                                         {"sin(x*(y + 1))", "sin(x*y + x)"},
                                         {"x", "x"},
                                         {"7", "7"},
                                         {"(x + 1)**5", "x**5 + 5*x**4 + 10*x**3 + 10*x**2 + 5*x + 1"}}) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(sym_repr(sym_expand(P(c.input))), c.expanded);
  }
}

// Polynomials integrate term by term, and terms free of x gain a factor x. sin, cos and exp of an
// argument linear in x are divided by the argument's coefficient: cos(3*x) gives sin(3*x)/3, and
// sin(x*y) gives -cos(x*y)/y. Everything else fails with the unsupported error.
TEST(SymTransform, Integrate) {
  struct Case {
    const char* input;
    const char* result;  // empty: "integrate of a non-polynomial"
  };
  const std::vector<Case> cases = {
      {"x**2", "x**3/3"},
      {"3", "3*x"},
      {"y", "x*y"},
      {"0", "0"},
      {"x*(x + 1)", "x**3/3 + x**2/2"},
      {"cos(3*x)", "sin(3*x)/3"},
      {"y*exp(2*x + 1)", "y*exp(2*x + 1)/2"},
      {"sin(x*y)", "-cos(x*y)/y"},
      {"x + sin(x)", "x**2/2 - cos(x)"},
      {"sin(2)", "x*sin(2)"},
      {"1/x", ""},
      {"x*exp(x)", ""},
      {"sin(x)*cos(x)", ""},
      {"sin(x)**2", ""},
      {"exp(x**2)", ""},
      {"tan(x)", ""},
      {"log(x)", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    auto r = sym_integrate(P(c.input), "x");
    if (*c.result) {
      ASSERT_TRUE(r.ok()) << r.error().message;
      EXPECT_EQ(sym_repr(r.value()), c.result);
    } else {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error(), py_err_unsupported("integrate of a non-polynomial"));
    }
  }
}

TEST(SymTransform, IntegrateSharedCoefficients) {
  // Beyond 64 the power is not multiplied out; its coefficient list in y shares subtrees among
  // entries, which the final expansion expands once each.
  auto r = sym_integrate(P("(x*y**2 + z*y)**108"), "y");
  ASSERT_TRUE(r.ok());
  Expr e = sym_expand(r.value());
  ASSERT_TRUE(e.is(SymKind::Add));
  EXPECT_EQ(e.items().size(), 109u);
  EXPECT_TRUE(sym_eq(sym_subs(sym_subs(e, "x", P("0")), "z", P("1")), P("y**109/109")));
}

// [SECTION] Size limits

TEST(SymLimits, HugeExactPowersMarkTheLimit) {
  struct Case {
    const char* input;
    bool limited;
  };
  const std::vector<Case> cases = {
      {"2**4194304", false},        {"2**4194305", true},         {"3**(2**62)", true},
      {"(1/2)**(-4194305)", true},  {"(-1)**(2**62 + 1)", false}, {"1**(2**62)", false},
      {"x**(2**62)", false},        {"2**(2**63)", false},  // beyond 64 bits: stays a plain power
      {"5**(1/4294967295)", false}, {"7**(2**40 + 1/2)", true},   {"(x*2**4000 + 1)**64", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    // sym_limit_take returns the flag and clears it, as the later tests rely on. Clearing first
    // keeps one row's flag from leaking into the next.
    sym_limit_clear();
    // Parsing alone is enough to set the flag, because the exact power is computed while building.
    Expr e = P(c.input);
    EXPECT_EQ(sym_limit_take(), c.limited);
  }
  sym_limit_clear();
  // The exponent 64 is allowed, but the coefficient (2**100000)**64 = 2**6400000 passes the size
  // the power table marks, so expansion sets the flag.
  sym_expand(P("(x*2**100000 + 1)**64"));
  EXPECT_TRUE(sym_limit_take());
}

// A sum of n terms, each the symbol <prefix>i times `common`.
Expr sum_of(const char* prefix, int n, const Expr& common) {
  // Each term is built with sym_mul2, so common's factors join the symbol in a flat product.
  std::vector<Expr> terms;
  for (int i = 0; i < n; ++i) terms.push_back(sym_mul2(sym_symbol(prefix + std::to_string(i)), common));
  return sym_add(std::move(terms));
}

TEST(SymLimits, ExpansionIsBoundedByTheFactorsOfItsProducts) {
  // 64 terms of 511 factors times 64 single symbols: 64*511*64 + 64*64 = 2**21 factors exactly.
  std::vector<Expr> shared;
  for (int i = 0; i < 510; ++i) shared.push_back(sym_symbol("c" + std::to_string(i)));
  Expr common = sym_mul(std::move(shared));
  Expr wide = sum_of("a", 64, common), single = sum_of("b", 64, sym_integer(1));
  // Distributing 64 wide terms over 64 single ones gives 64*64 = 4096 products.
  sym_limit_clear();
  Expr all = sym_distribute(wide, single);
  EXPECT_FALSE(sym_limit_take());
  ASSERT_TRUE(all.is(SymKind::Add));
  EXPECT_EQ(all.items().size(), 4096u);
  // One factor more in one term passes the bound: the plain product stays, with the limit marked.
  Expr wider = sym_add2(sum_of("a", 63, common), sym_mul2(sym_symbol("a63"), sym_mul2(sym_symbol("d"), common)));
  Expr stopped = sym_distribute(wider, single);
  EXPECT_TRUE(sym_limit_take());
  EXPECT_TRUE(stopped.is(SymKind::Mul));

  // Readable expansions stay below it, and an expanded form expands again at no cost.
  Expr cube = sym_expand(P("(x + y + z)**64"));
  EXPECT_FALSE(sym_limit_take());
  ASSERT_TRUE(cube.is(SymKind::Add));
  EXPECT_EQ(cube.items().size(), 2145u);
  EXPECT_TRUE(sym_eq(sym_expand(cube), cube));
  EXPECT_FALSE(sym_limit_take());

  // The product of two powers whose multiplied-out forms have 4,845 terms each: 23 million
  // products before like terms meet, which ran out of memory; alone and inside functions and a
  // reciprocal, as the fuzzer built it. The expansion stops at the bound; integration with it.
  sym_expand(P("(x + y + pi + E + 1)**16*(x*y - x + E*x - pi - 2)**16"));
  EXPECT_TRUE(sym_limit_take());
  // The flag set during expansion also surfaces as the int-limit error from integration.
  auto r = sym_integrate(P("tan(1/tan((x + y + pi + E + 1)**16*(x*y - x + E*x - pi - 2)**16))"), "x");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), py_err_int_limit());
  EXPECT_TRUE(sym_limit_take());
}

TEST(SymLimits, CoefficientListsAreBounded) {
  sym_limit_clear();
  // A power of a binomial with a symbol for a coefficient: one list product per step, all kept.
  auto binomial = sym_poly_coeffs(P("(y + x)**512"), "x");
  ASSERT_TRUE(binomial.has_value());
  EXPECT_EQ(binomial->size(), 513u);
  EXPECT_EQ(sym_repr((*binomial)[1]), "512*y**511");
  // A sparse power: 33,799 entries, of which the products pair only the non-zero ones.
  auto sparse = sym_poly_coeffs(P("(x**262*y + x**131)**129"), "x");
  ASSERT_TRUE(sparse.has_value());
  EXPECT_EQ(sparse->size(), 33799u);
  EXPECT_EQ(sym_repr((*sparse)[131 * 129]), "1");
  EXPECT_EQ(sym_repr((*sparse)[131 * 130]), "129*y");
  EXPECT_EQ(sym_repr(sparse->back()), "y**129");
  // A long sum whose terms share a degree: each entry is collected once, not once per term.
  Expr wide = sym_expand(P("x*(a + b + c + d + e)**16"));
  auto linear = sym_poly_coeffs(wide, "x");
  ASSERT_TRUE(linear.has_value());
  ASSERT_EQ(linear->size(), 2u);
  EXPECT_TRUE(sym_eq((*linear)[1], sym_expand(P("(a + b + c + d + e)**16"))));
  EXPECT_FALSE(sym_limit_take());
  // Entries that are sums in y nest with every product: gigabytes for the first, hours of
  // comparisons for the second. Both stop at the bounds, and integration with them.
  EXPECT_FALSE(sym_poly_coeffs(P("(y + x + x**2)**128"), "x").has_value());
  EXPECT_TRUE(sym_limit_take());
  auto r = sym_integrate(P("(x**2 + x*y + 1)**512"), "x");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), py_err_int_limit());
  EXPECT_TRUE(sym_limit_take());
}

TEST(SymLimits, PerfectPowerSearchIsBounded) {
  mpz_class big = 1;
  big <<= SYM_MAX_ROOT_BITS;  // one bit past the limit
  sym_limit_clear();
  // big + 1 has one bit more than SYM_MAX_ROOT_BITS, so the search stops and sets the flag.
  sym_split_perfect_power(big + 1, 2);
  EXPECT_TRUE(sym_limit_take());
  mpz_class ok = 1;
  ok <<= SYM_MAX_ROOT_BITS - 5;  // times 9: exactly at the limit
  // 9*2**(B - 5), with B = SYM_MAX_ROOT_BITS, splits as (3*2**((B - 6)/2))**2 * 2. The expected
  // values hold when B - 6 is even.
  auto [out, in] = sym_split_perfect_power(ok * 9, 2);
  EXPECT_FALSE(sym_limit_take());
  EXPECT_EQ(in, 2);
  EXPECT_EQ(out, (mpz_class(1) << ((SYM_MAX_ROOT_BITS - 6) / 2)) * 3);
  // A huge root degree finds nothing and computes no huge power.
  auto [o2, i2] = sym_split_perfect_power(mpz_class(5), 4294967295u);
  EXPECT_EQ(o2, 1);
  EXPECT_EQ(i2, 5);
}

}  // namespace
