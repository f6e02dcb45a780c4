// Differential test of the symbolic kernel against SymPy (Debian's python3-sympy) over generated
// expressions, restricted to the forms where both print and compute alike, with the known
// differences written out as explicit cases.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

#include "py/symbolic.h"
#include "pysym/sym.h"
#include "support/python_oracle.h"
#include "support/sym_parse.h"

namespace {

// Generates the cases with a fixed seed and answers SymPy's results, one tab-separated line each:
//   poly <text> <expanded> <integral> <point> <value at point> <expanded agrees> <integral agrees>
//   num <text> <float repr or "fail">
//   exact <text>
// Texts use only syntax that both sides read alike: integer literals, "a/b" of integers as exact
// rationals, + - * / **, parentheses, x, y, pi, E and the function names.
const char* GENERATE = R"PY(
import random, sys
from sympy import sympify, expand, integrate, Symbol, Add, Rational, Poly, S
x = Symbol('x')
r = random.Random(20240611)

def rat(lo=-9, hi=9):
    p = r.randint(lo, hi)
    q = r.choice([1, 1, 1, 2, 3, 4, 7])
    return str(p) if q == 1 and p >= 0 else '(%d/%d)' % (p, q)

def poly(d):
    if d == 0 or r.random() < 0.3:
        return r.choice(['x', 'x', rat()])
    op = r.choice(['+', '-', '*', '*', '**'])
    if op == '**':
        return '(%s)**%d' % (poly(d - 1), r.randint(0, 3))
    return '(%s %s %s)' % (poly(d - 1), op, poly(d - 1))

# SymPy writes a two-term sum whose leading term is negative with the positive constant first
# ("1 - x"); the canonical printer keeps degree order ("-x + 1").
def agrees(e):
    if not e.is_Add or len(e.args) != 2:
        return 1
    p = Poly(e, x)
    lc, const = p.LC(), p.nth(0)
    return 0 if (lc < 0 and const > 0) else 1

def pos_leaf():
    return r.choice(['pi', 'E', rat(1, 9), 'sqrt(%d)' % r.randint(2, 30), 'exp(%s)' % rat(-3, 3),
                     '(%d/%d)' % (r.randint(1, 20), r.randint(1, 9))])

def num(d):
    if d == 0 or r.random() < 0.25:
        f = r.choice(['sin', 'cos', 'tan', 'atan', 'exp', 'sinh', 'cosh', 'tanh', 'log', 'asin', 'acos', 'Abs'])
        if f in ('log',):
            return '%s(%s)' % (f, pos_leaf())
        if f in ('asin', 'acos'):
            return '%s((%d/%d))' % (f, r.randint(-9, 9), 10)
        return r.choice([pos_leaf(), rat(), '%s(%s)' % (f, rat(-5, 5))])
    op = r.choice(['+', '-', '*', '/', '**'])
    if op == '/':
        return '(%s / %s)' % (num(d - 1), pos_leaf())
    if op == '**':
        return '(%s)**%s' % (pos_leaf(), r.choice(['2', '3', '-1', '-2', '(1/2)', '(3/2)', '(-1/2)']))
    return '(%s %s %s)' % (num(d - 1), op, num(d - 1))

def exact():
    k = r.randint(0, 3)
    if k == 0:
        return '(%d/%d)**(%d/%d)' % (r.randint(1, 60), r.randint(1, 30), r.randint(-5, 5), r.randint(2, 4))
    if k == 1:
        f = r.choice(['sin', 'cos', 'tan', 'sec', 'csc', 'cot'])
        return '%s(%d*pi/%d)' % (f, r.randint(-13, 13), r.choice([1, 2, 3, 4, 6]))
    if k == 2:
        f = r.choice(['asin', 'acos', 'atan', 'sinh', 'tanh', 'cosh', 'exp', 'log', 'Abs'])
        args = ['0', '1', '(-1)', 'x', '(-x)', '(1 - x)', '(2*x - 3)', 'E', 'log(x)'] + (['exp(x)'] if f != 'log' else [])
        return '%s(%s)' % (f, r.choice(args))
    return '%s * (%d/%d)**(1/2) + (%s)**2' % (rat(), r.randint(1, 50), r.randint(1, 50), rat())

out = []
for i in range(400):
    t = poly(r.randint(1, 4))
    e = sympify(t)
    E = expand(e)
    I = integrate(E, x)
    a = Rational(r.randint(-7, 7), r.randint(1, 5))
    out.append('\t'.join(['poly', t, str(E), str(I), str(a), str(e.subs(x, a)), str(agrees(E)), str(agrees(I))]))
for i in range(300):
    t = num(r.randint(1, 4))
    try:
        v = repr(float(sympify(t)))
    except TypeError:
        v = 'fail'
    out.append('\t'.join(['num', t, v]))
for i in range(300):
    out.append('\t'.join(['exact', exact()]))
print('\n'.join(out))
)PY";

// Reads lines "<text>\t<ours>" and prints "ok" or "differs\t<text>\t<ours>\t<SymPy's>" for each:
// the same value when SymPy reads our printed form back (exactly, or to 50 digits for numbers).
const char* VERIFY = R"PY(
import sys
from sympy import sympify, expand, zoo, nan, N
for line in sys.stdin.read().splitlines():
    t, ours = line.split('\t')
    theirs, mine = sympify(t), sympify(ours)
    same = theirs == mine
    if not same and not (theirs.has(zoo, nan) or mine.has(zoo, nan)):
        d = expand(theirs - mine)
        same = d == 0 or (d.is_number and abs(N(d, 50)) < 1e-40)
    print('ok' if same else 'differs\t%s\t%s\t%s' % (t, ours, theirs))
)PY";

std::vector<std::string> split_tabs(std::string_view line) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t tab = line.find('\t', start);
    parts.emplace_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) return parts;
    start = tab + 1;
  }
}

// Float texts read back exactly (the repr of a double).
double read_double(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

class SymSympy : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    cases_ = new std::vector<std::vector<std::string>>();
    int status = python_run(GENERATE, "", [](std::string_view line) { cases_->push_back(split_tabs(line)); });
    ASSERT_EQ(status, 0) << "SymPy generator failed";
  }
  static void TearDownTestSuite() {
    delete cases_;
    cases_ = nullptr;
  }
  static std::vector<std::vector<std::string>>* cases_;

  // Runs check on every case of the kind with its text built, then asks SymPy whether each built
  // expression has SymPy's value.
  template <class Check>
  static void check_cases(const char* kind, std::size_t count, Check check) {
    std::vector<std::pair<std::string, std::string>> built;
    for (const auto& c : *cases_) {
      if (c[0] != kind) continue;
      SCOPED_TRACE(c[1]);
      Expr e = sym_parse(c[1]);
      built.emplace_back(c[1], sym_repr(e));
      check(c, e);
    }
    ASSERT_EQ(built.size(), count);
    expect_same_values(built);
  }

  // Asks SymPy whether each (text, our printed form) pair has the same value.
  static void expect_same_values(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string input;
    for (const auto& [t, ours] : pairs) input += t + "\t" + ours + "\n";
    std::size_t checked = 0;
    int status = python_run(VERIFY, input, [&](std::string_view line) {
      ++checked;
      EXPECT_EQ(line, "ok");
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(checked, pairs.size());
  }
};
std::vector<std::vector<std::string>>* SymSympy::cases_ = nullptr;

TEST_F(SymSympy, PolynomialsExpandIntegrateAndSubstitute) {
  std::size_t text_compared = 0;
  check_cases("poly", 400, [&](const std::vector<std::string>& f, const Expr& e) {
    Expr expanded = sym_expand(e);
    auto integral = sym_integrate(e, "x");
    ASSERT_TRUE(integral.ok());
    if (f[6] == "1") {
      EXPECT_EQ(sym_repr(expanded), f[2]);
      ++text_compared;
    }
    if (f[7] == "1") {
      EXPECT_EQ(sym_repr(integral.value()), f[3]);
      ++text_compared;
    }
    EXPECT_EQ(sym_repr(sym_subs(e, "x", sym_parse(f[4]))), f[5]);
    // The expanded form is the polynomial's own printed form.
    auto coeffs = sym_poly_coeffs(expanded, "x");
    ASSERT_TRUE(coeffs.has_value());
    PolyCoeffs q;
    for (const Expr& k : *coeffs) q.push_back(k.rational());
    EXPECT_EQ(sym_repr(poly_as_expr(poly_new(q, std::make_shared<const std::string>("x")))), sym_repr(expanded));
  });
  EXPECT_GT(text_compared, 700u);
}

TEST_F(SymSympy, NumbersEvaluateToTheSameDouble) {
  std::size_t real = 0;
  check_cases("num", 300, [&](const std::vector<std::string>& f, const Expr& e) {
    auto ours = sym_to_f64(e, SymLookup());
    if (f[2] == "fail") {
      EXPECT_FALSE(ours.has_value());
      return;
    }
    ++real;
    ASSERT_TRUE(ours.has_value());
    double theirs = read_double(f[2]);
    EXPECT_NEAR(*ours, theirs, 1e-12 * std::max(1.0, std::fabs(theirs)));
  });
  EXPECT_GT(real, 250u);
}

TEST_F(SymSympy, ExactValuesOfPowersAndFunctions) {
  check_cases("exact", 300, [](const std::vector<std::string>&, const Expr&) {});
}

// Where the printed forms or the rules differ from SymPy's on purpose: our text, and SymPy's
// text for the same input (checked too, so that the list stays true).
TEST(SymSympyDifferences, KnownDifferences) {
  struct Case {
    const char* input;
    const char* ours;
    const char* sympy;
  };
  const std::vector<Case> cases = {
      {"1 - x", "-x + 1", "1 - x"},                      // two-term sum: degree order kept
      {"1/2 - 2*x", "-2*x + 1/2", "1/2 - 2*x"},          //
      {"x**2 + y**3", "y**3 + x**2", "x**2 + y**3"},     // terms by degree, not by symbol
      {"x**2*y", "y*x**2", "x**2*y"},                    // factors in canonical order
      {"sqrt(2)*x", "x*sqrt(2)", "sqrt(2)*x"},           //
      {"(3/2)**(1/2)", "sqrt(3)/sqrt(2)", "sqrt(6)/2"},  // no merging of radicals
      {"(4/3)**(1/2)", "2/sqrt(3)", "2*sqrt(3)/3"},      // no rationalised denominator
      {"(1/2)**(1/2)", "1/sqrt(2)", "sqrt(2)/2"},        //
      {"sin(-2*x + 3*y)", "-sin(-3*y + 2*x)", "-sin(2*x - 3*y)"},
      {"x/0", "zoo", "zoo*x"},                          // any quotient by zero
      {"(-8)**(1/3)", "(-8)**(1/3)", "2*(-1)**(1/3)"},  // negative bases stay powers
      {"(-1)**(1/2)", "sqrt(-1)", "I"},                 // no imaginary unit
      {"log(-1)", "log(-1)", "I*pi"},                   //
      {"9**(1/3)", "9**(1/3)", "3**(2/3)"},             // roots are not re-based
      {"(x**2)**(1/2)", "Abs(x)", "sqrt(x**2)"},        // symbols taken as real
      {"log(exp(x))", "x", "log(exp(x))"},              //
      {"exp(x)**2", "exp(2*x)", "exp(2*x)"},            // (the same; kept as a guard)
  };
  std::string input;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(sym_repr(sym_parse(c.input)), c.ours);
    input += std::string(c.input) + "\n";
  }
  std::vector<std::string> sympy;
  int status = python_run(
      "import sys\nfrom sympy import sympify\nfor t in sys.stdin.read().splitlines():\n"
      "    print(str(sympify(t)))\n",
      input, [&](std::string_view line) { sympy.emplace_back(line); });
  ASSERT_EQ(status, 0);
  ASSERT_EQ(sympy.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].input);
    EXPECT_EQ(sympy[i], cases[i].sympy);
  }
}

}  // namespace
