// format(value, spec) through the pyeval driver: tables of the formatter's texts and failures for
// every kind, and differential runs against CPython's format() with this formatter's own rules
// written as explicit deviations.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "num.h"
#include "support/pyeval_support.h"

namespace {

const char* INT_TEXT_LIMIT =
    "!Value: Exceeds the limit (4300 digits) for integer string conversion; use sys.set_int_max_str_digits() to "
    "increase the limit";

TEST(FormatPyeval, FloatTexts) {
  expect_pyeval({
      {"format(2.5, '')", "'2.5'"},
      {"format(2.0, '.12g')", "'2'"},
      {"format(0.1 + 0.2, '.12g')", "'0.3'"},
      {"format(1e16, 'g')", "'1e+16'"},
      {"format(100000.0, 'g')", "'100000'"},
      {"format(1000000.0, 'g')", "'1e+06'"},
      {"format(0.00001, 'g')", "'1e-05'"},
      {"format(1234567.0, ',')", "'1,234,567'"},
      {"format(0.1 + 0.2, '+')", "'+0.3'"},
      {"format(1234.5678, '10.3')", "'  1.23e+03'"},
      {"format(3.14159, '.2f')", "'3.14'"},
      {"format(1234567.891, ',.2f')", "'1,234,567.89'"},
      {"format(0.5, '.0%')", "'50%'"},
      {"format(12345.0, '.0e')", "'1e+04'"},
      {"format(12345.6789, 'e')", "'1.234568e+04'"},
      {"format(-0.0, '.1f')", "'-0.0'"},
      {"format(float('nan'), '+.2f')", "'+nan'"},
      {"format(-1.5, '08.2f')", "'-0001.50'"},
      {"format(1.5, '*^8.1f')", "'**1.5***'"},
      {"format(3.0, '>6')", "'   3.0'"},
      {"format(2.5, ' ')", "' 2.5'"},
      {"format(1e10, 'E')", "'1.000000e+10'"},
      {"format(float('inf'), 'F')", "'inf'"},
      {"format(1234.5, 'n')", "'1234.5'"},
      {"format(float('inf'), '08.2f')", "'00000inf'"},
      {"format(float('nan'), '%')", "'nan%'"},
      {"format(1.5, '.70000f')", "!Value: precision too big"},
      {"format(1.5, '.65536e')", "!Value: precision too big"},
      {"format(1.5, '.70000g')", "'1.5'"},
      {"format(1.5, '1048577')", "'1.5'"},
  });
}

TEST(FormatPyeval, IntegerTexts) {
  expect_pyeval({
      {"format(5, '<05')", "'5    '"},
      {"format(255, '#x')", "'0xff'"},
      {"format(255, '#X')", "'0XFF'"},
      {"format(-255, '#08x')", "'-0x000ff'"},
      {"format(5, '08b')", "'00000101'"},
      {"format(1234567, ',')", "'1,234,567'"},
      {"format(1234567, '_')", "'1_234_567'"},
      {"format(11259375, '_x')", "'ab_cdef'"},
      {"format(1234, '010,')", "'000001,234'"},
      {"format(65, 'c')", "'A'"},
      {"format(233, '*>3c')", "'**é'"},
      {"format(1234, 'n')", "'1234'"},
      {"format(5, '.2f')", "'5.00'"},
      {"format(5, 'abc')", "'5.0'"},
      {"format(5, '1048577')", "'5'"},
      {"format(1, '10000000000')", "'1'"},
      {"format(2**53 + 1, '.1f')", "'9007199254740992.0'"},
      {"format(5, ',b')", "!Value: Cannot specify ',' with 'b'."},
      {"format(5, '.2')", "!Value: Precision not allowed in integer format specifier"},
      {"format(-1, 'c')", "!Value: %c arg not in range(0x110000)"},
      {"format(55296, 'c')", "!Value: %c arg not in range(0x110000)"},
      {"format(True, '')", "'True'"},
      {"format(True, 'd')", "'1'"},
      {"format(False, '>3')", "'  0'"},
      {"format(10**20, ',d')", "'100,000,000,000,000,000,000'"},
      {"format(-10**20, '#x')", "'-0x56bc75e2d63100000'"},
      {"format(10**20 + 1, 'e')", "'1.000000e+20'"},
      {"format(10**4300, '')", INT_TEXT_LIMIT},
      {"format(10**4300, 'd')", INT_TEXT_LIMIT},
      {"format(10**4300, ',')", INT_TEXT_LIMIT},
      {"format(-10**4300, '+')", INT_TEXT_LIMIT},
      {"format(10**400, '.2f')", "!Overflow"},
  });
}

TEST(FormatPyeval, OtherKinds) {
  expect_pyeval({
      {"format(complex(1, -2), '.1f')", "'1.0-2.0j'"},
      {"format(complex(1, 2), '')", "'(1+2j)'"},
      {"format(complex(0.0, -0.0), '')", "'-0j'"},
      {"format(complex(1.5, 2.5), '7.2f')", "'   1.50+   2.50j'"},  // the width applies to each part
      {"format(complex(1, float('nan')), 'g')", "'1+nanj'"},
      {"format(complex(1, 2), '.70000f')", "!Value: precision too big"},
      {"format(Fraction(1, 8), '.2f')", "'0.12'"},
      {"format(Fraction(3, 8), '.2f')", "'0.38'"},
      {"format(Fraction(-2, 3), '.1f')", "'-0.7'"},
      {"format(Fraction(-1, 1000), '.2f')", "'-0.00'"},
      {"format(Fraction(1, 3), '10.2f')", "'      0.33'"},
      {"format(Fraction(1, 3), 'e')", "'3.333333e-01'"},
      {"format(Fraction(6, 3), '')", "'2'"},
      {"format(Fraction(-1, 2), '')", "'-1/2'"},
      {"format(None, '')", "'None'"},
      {"format(None, 'x')", "!Unsupported: format spec x for this value"},
      {"format('x', '')", "'x'"},
      {"format('x', '<5')", "!Unsupported: format spec <5 for this value"},
      {"format([1, 'a'], '')", "\"[1, 'a']\""},
      {"format({1: 2}, '>9')", "!Unsupported: format spec >9 for this value"},
      {"format(mpf('1.5'), '')", "\"mpf('1.5')\""},
      {"format(mpf('1.5'), '.2f')", "!Unsupported: format spec .2f for this value"},
  });
}

// Lines where this formatter's rules differ from CPython's format(), with the text it gives.
const std::map<std::string, std::string> DEVIATIONS = {
    // A float text without a type writes %g with 12 figures (CPython: the repr's digits).
    {"format(2.0, '.12')", "'2'"},
    {"format(1234567.0, ',')", "'1,234,567'"},
    {"format(0.1 + 0.2, '+')", "'+0.3'"},
    {"format(1234567.5, '_')", "'1_234_567.5'"},
    // The 0 flag fills with plain zeros, without separators.
    {"format(1234.5, '010,.1f')", "'0001,234.5'"},
    {"format(1234, '010,')", "'000001,234'"},
    // With an alignment given the 0 flag leaves the fill alone.
    {"format(5, '<05')", "'5    '"},
    {"format(-1.5, '^09.1f')", "'  -1.5   '"},
    // Upper-case float types write what their lower-case twins write.
    {"format(1e10, 'E')", "'1.000000e+10'"},
    {"format(float('inf'), 'F')", "'inf'"},
    {"format(1e-10, 'G')", "'1e-10'"},
    {"format(float('nan'), '12E')", "'         nan'"},
    {"format(1e300, '.3G')", "'1e+300'"},
    // The float formatter never refuses a text: unknown types give the repr, an invalid text is
    // read by the inner form, '#' and 'z' have no effect on floats.
    {"format(1234.5, 'n')", "'1234.5'"},
    {"format(1234.5, 'd')", "'1234.5'"},
    {"format(5.0, 'abc')", "'5.0'"},
    {"format(1.5, '1048577.2f')", "'1.500000'"},
    {"format(1.0, '#g')", "'1'"},
    {"format(1.0, '#.0f')", "'1'"},
    {"format(-0.0, 'z.1f')", "'-0.0'"},
    {"format(5, 'abc')", "'5.0'"},
    // A width above 1048576, or one beyond 64 bits, makes the text invalid: an Int's integer
    // formatter declines and the float formatter reads the text by the inner form (CPython pads
    // to the width, or refuses with "Too many decimal digits in format string").
    {"format(5, '1048577')", "'5'"},
    {"format(1, '99999999999999999999')", "'1'"},
    {"format(1.5, '99999999999999999999')", "'1.5'"},
    {"format(-7, '>99999999999999999999')", "'-7'"},
    // The c type ignores sign and grouping, aligns left by default, and refuses surrogates and
    // numbers out of range with Value.
    {"format(65, '+c')", "'A'"},
    {"format(65, '3c')", "'A  '"},
    {"format(-1, 'c')", "!Value: %c arg not in range(0x110000)"},
    {"format(55296, 'c')", "!Value: %c arg not in range(0x110000)"},
    {"format(10**20, 'c')", "!Value: %c arg not in range(0x110000)"},
    // n is the decimal type for integers and takes grouping; z is skipped.
    {"format(1234, ',n')", "'1,234'"},
    {"format(5, 'z')", "'5'"},
    // Complex parts are formatted one by one; the width applies to each.
    {"format(complex(1, -2), '8.1f')", "'     1.0+    -2.0j'"},
    {"format(complex(1, 2), '')", "'(1+2j)'"},
    // Fractions take the exact fixed form (CPython 3.11 has no Fraction format).
    {"format(Fraction(1, 8), '.2f')", "'0.12'"},
    {"format(Fraction(-1, 1000), '.2f')", "'-0.00'"},
    {"format(Fraction(1, 3), '10.2f')", "'      0.33'"},
    {"format(Fraction(1, 3), '.3e')", "'3.333e-01'"},
    // Texts on the other kinds are refused.
    {"format('x', '<5')", "!Unsupported: format spec <5 for this value"},
    {"format(None, '>6')", "!Unsupported: format spec >6 for this value"},
};

TEST(FormatPyeval, SameAsCPythonExceptTheDeliberateRules) {
  std::vector<std::string> lines = {
      "format(2.5, '')",           "format(-0.0, '')",      "format(1e16, '')",     "format(1e-05, '')",
      "format(12345.6789, '.3e')", "format(0.125, '.2f')",  "format(0.375, '.2f')", "format(2.5, '.0f')",
      "format(-1.5, '+08.3f')",    "format(1.5, '=+9.2f')", "format(42, '+')",      "format(-42, '=6')",
      "format(42, '*^7')",         "format(255, '#010b')",  "format(8, '#o')",      "format(-2**63, ',')",
      "format(2**64, '_x')",       "format(10**30, ',')",   "format(True, '')",     "format(1e100, ',.2f')",
  };
  for (const auto& [line, expected] : DEVIATIONS) lines.push_back(line);
  CpythonDiffOptions options;
  options.deviations = DEVIATIONS;
  EXPECT_EQ(expect_same_as_cpython(lines, options), lines.size());
}

// A grid of specs on floats and integers, seeded. The grid keeps to what the two formatters share:
// no 0 flag with grouping or with an alignment, no n type, no '#' or 'z' on floats, the c type
// only on code points with an explicit alignment. A float text without a type but with a sign,
// grouping or precision is compared with CPython's g type (12 figures when no precision is
// given), and the upper-case float types with their lower-case twins.
struct GridSpec {
  std::string spec;    // what format() is given here
  std::string oracle;  // what CPython is given
};

GridSpec random_spec(std::mt19937_64& rng, bool for_float) {
  auto pick = [&](std::initializer_list<const char*> xs) { return std::string(xs.begin()[rng() % xs.size()]); };
  std::string type = for_float ? pick({"", "", "e", "E", "f", "F", "g", "G", "%"})
                               : pick({"", "", "d", "b", "o", "x", "X", "c", "e", "f", "g", "%", "E", "G"});
  bool int_type = !for_float && std::string("dbxXoc").find(type) != std::string::npos;
  bool float_path = !int_type;
  std::string alt = int_type ? pick({"", "", "#"}) : "";
  std::string fill_align = pick({"", "", "<", ">", "^", "=", "*<", "*>", "*^", "*=", "0>", "é^"});
  std::string sign = pick({"", "", "+", " ", "-"});
  std::string zero = pick({"", "", "0"});
  std::string width = pick({"", "", "1", "5", "9", "14", "22"});
  std::string group = pick({"", "", ",", "_"});
  std::string precision = for_float ? pick({"", "", ".0", ".1", ".2", ".3", ".6", ".12", ".17", ".25"}) : "";
  if (!zero.empty() && (!group.empty() || !fill_align.empty())) zero = "";
  if (type == "c") {
    sign = alt = group = zero = "";
    if (fill_align.empty() || fill_align.find('=') != std::string::npos) fill_align = "^";
  }
  if (int_type && !group.empty() && type != "d" && type != "" && rng() % 4 != 0) group = "";
  GridSpec g;
  g.spec = fill_align + sign + alt + zero + width + group + precision + type;
  std::string otype = type, oprecision = precision;
  if (float_path && (type == "E" || type == "F" || type == "G")) otype = std::string(1, char(type[0] + 32));
  if (float_path && type.empty() && (sign == "+" || !group.empty() || !precision.empty())) {
    otype = "g";
    if (oprecision.empty()) oprecision = ".12";
  }
  g.oracle = fill_align + sign + alt + zero + width + group + oprecision + otype;
  return g;
}

// A literal that reads back as exactly x.
std::string literal(double x) {
  if (std::isnan(x)) return "float('nan')";
  if (std::isinf(x)) return x > 0 ? "float('inf')" : "-float('inf')";
  return fmt_float_repr(x);
}

TEST(FormatPyeval, GridOfSpecsAgreesWithCPython) {
  std::vector<std::string> floats;
  for (double x : std::initializer_list<double>{0.0,
                                                -0.0,
                                                1.0,
                                                -1.5,
                                                2.5,
                                                0.125,
                                                0.375,
                                                1234567.891,
                                                0.1 + 0.2,
                                                1e16,
                                                1e-5,
                                                1e-4,
                                                12345.6789,
                                                99999.5,
                                                100000.0,
                                                1e6,
                                                -1234.5,
                                                5e-324,
                                                1.7976931348623157e308,
                                                123456789012345680.0,
                                                0.5,
                                                9.995,
                                                double(NAN),
                                                double(INFINITY),
                                                -double(INFINITY),
                                                -0.001,
                                                6.02214076e23,
                                                1e-300})
    floats.push_back(literal(x));
  std::mt19937_64 rng(4242);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int i = 0; i < 20; ++i) floats.push_back(literal(std::ldexp(unit(rng), int(rng() % 80) - 40)));
  const std::vector<std::string> ints = {"0",    "1",       "-1",        "5",      "65",     "255",        "-255",
                                         "1234", "1234567", "2**63 - 1", "-2**63", "128512", "10**30 + 7", "-10**20"};

  std::vector<std::string> ours, theirs;
  auto add = [&](const std::string& value, const GridSpec& g) {
    ours.push_back("format(" + value + ", '" + g.spec + "')");
    theirs.push_back("format(" + value + ", '" + g.oracle + "')");
  };
  for (int i = 0; i < 900; ++i) {
    GridSpec g = random_spec(rng, true);
    for (const std::string& x : floats) add(x, g);
  }
  for (int i = 0; i < 400; ++i) {
    GridSpec g = random_spec(rng, false);
    for (const std::string& n : ints) {
      bool code_point = n.find_first_not_of("0123456789") == std::string::npos && std::stol(n) <= 0x10FFFF;
      if (!g.spec.empty() && g.spec.back() == 'c' && !code_point) continue;
      add(n, g);
    }
  }
  std::vector<std::string> got = pyeval_per_line(ours);
  std::vector<std::string> want = cpython_per_line(theirs);
  ASSERT_EQ(want.size(), ours.size());
  std::size_t agreed = 0, reported = 0;
  for (std::size_t i = 0; i < ours.size(); ++i) {
    if (got[i] == want[i]) {
      ++agreed;
    } else if (reported++ < 20) {
      ADD_FAILURE() << ours[i] << "\n  pyeval:  " << got[i] << "\n  CPython: " << want[i] << " (for " << theirs[i]
                    << ")";
    }
  }
  EXPECT_EQ(agreed, ours.size());
  std::printf("format grid: %zu lines compared with CPython, %zu agreed\n", ours.size(), agreed);
}

}  // namespace
