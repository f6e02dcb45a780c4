#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "pyfmt.h"
#include "support/python_oracle.h"

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NAN_ = std::numeric_limits<double>::quiet_NaN();

// "!Kind: message" for a failure, the text otherwise; "<declined>" when the integer formatter
// declines the text.
template <class T>
std::string shown(const PyOr<T>& r) {
  if constexpr (std::is_same_v<T, Value>) {
    if (r.ok()) return r.value().is(ValueKind::Str) ? std::string(r.value().str()) : "<not a Str>";
  }
  if constexpr (std::is_same_v<T, std::string>) {
    if (r.ok()) return r.value();
  }
  const PyError& e = r.error();
  return std::string("!") + py_error_kind_name(e.kind) + (e.message.empty() ? "" : ": " + e.message);
}
std::string shown(const std::optional<PyOr<std::string>>& r) { return r ? shown(*r) : "<declined>"; }

TEST(FormatSpecParse, FieldsInOrder) {
  std::optional<FormatSpec> s = parse_format_spec("\xC3\xA9^+z#012,.3f");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->fill, "\xC3\xA9");
  EXPECT_EQ(s->align, '^');
  EXPECT_EQ(s->sign, '+');
  EXPECT_TRUE(s->alternate);
  EXPECT_TRUE(s->zero);
  EXPECT_EQ(s->width, 12u);
  EXPECT_EQ(s->grouping, ',');
  EXPECT_EQ(s->precision, 3u);
  EXPECT_EQ(s->type, "f");

  std::optional<FormatSpec> z = parse_format_spec("08");
  ASSERT_TRUE(z);
  EXPECT_EQ(z->fill, "0");
  EXPECT_EQ(z->align, '=');
  EXPECT_EQ(z->sign, '-');

  std::optional<FormatSpec> aligned = parse_format_spec("<05");
  ASSERT_TRUE(aligned);
  EXPECT_EQ(aligned->fill, " ");
  EXPECT_EQ(aligned->align, '<');

  std::optional<FormatSpec> e = parse_format_spec("\xC3\xA9");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->type, "\xC3\xA9");
  EXPECT_TRUE(parse_format_spec("1048576"));
}

TEST(FormatSpecParse, InvalidTexts) {
  for (const char* text :
       {"1048577", "99999999999999999999", ".", ".f", "abc", "10.2ff", ".99999999999999999999f", "<<<<"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parse_format_spec(text));
  }
}

TEST(FormatInt, TypesSignsPrefixesAndPadding) {
  struct Case {
    std::int64_t n;
    const char* text;
    const char* expected;
  } cases[] = {
      {1234, "", "1234"},
      {5, "<05", "5    "},
      {255, "#x", "0xff"},
      {255, "#X", "0XFF"},
      {-255, "#08x", "-0x000ff"},
      {5, "08b", "00000101"},
      {8, "#o", "0o10"},
      {1234567, ",", "1,234,567"},
      {1234567, "_", "1_234_567"},
      {0xabcdef, "_x", "ab_cdef"},
      {1234, "010,", "000001,234"},  // plain zero fill, no separators in it
      {1234, "n", "1234"},
      {1234, ",n", "1,234"},
      {42, "+", "+42"},
      {42, " ", " 42"},
      {-42, "+", "-42"},
      {42, "*^7", "**42***"},
      {-42, "=6", "-   42"},
      {65, "c", "A"},
      {65, "3c", "A  "},    // CPython "  A"
      {65, "+#,.2c", "A"},  // sign, alternate, grouping and precision are not looked at
      {0xE9, "*>3c", "**\xC3\xA9"},
      {0x1F600, "c", "\xF0\x9F\x98\x80"},
      {0, "z", "0"},
      {std::numeric_limits<std::int64_t>::min(), ",", "-9,223,372,036,854,775,808"},
      {std::numeric_limits<std::int64_t>::min(), "#x", "-0x8000000000000000"},
      {5, ",b", "!Value: Cannot specify ',' with 'b'."},
      {5, ",X", "!Value: Cannot specify ',' with 'X'."},
      {5, ".2", "!Value: Precision not allowed in integer format specifier"},
      {5, ".2d", "!Value: Precision not allowed in integer format specifier"},
      {-1, "c", "!Value: %c arg not in range(0x110000)"},
      {0xD800, "c", "!Value: %c arg not in range(0x110000)"},  // CPython makes a lone surrogate
      {0x110000, "c", "!Value: %c arg not in range(0x110000)"},
      {5, ".2f", "<declined>"},
      {5, "abc", "<declined>"},
      {5, "e", "<declined>"},
      {5, "1048577", "<declined>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + " with '" + c.text + "'");
    EXPECT_EQ(shown(fmt_int_spec(c.n, c.text)), c.expected);
  }
}

TEST(FormatInt, IntegersOfUnlimitedSize) {
  mpz_class big("123456789012345678901234567890");
  EXPECT_EQ(shown(fmt_int_spec(big, ",")), "123,456,789,012,345,678,901,234,567,890");
  EXPECT_EQ(shown(fmt_int_spec(mpz_class(-big), "#x")), "-0x18ee90ff6c373e0ee4e3f0ad2");
  EXPECT_EQ(shown(fmt_int_spec(big, "c")), "!Value: %c arg not in range(0x110000)");

  const std::string limit =
      "!Value: Exceeds the limit (4300 digits) for integer string conversion; use sys.set_int_max_str_digits() to "
      "increase the limit";
  mpz_class largest_allowed, smallest_refused;
  mpz_ui_pow_ui(smallest_refused.get_mpz_t(), 10, 4300);  // 14285 bits, 4301 digits
  largest_allowed = smallest_refused - 1;                 // 14285 bits, 4300 digits
  EXPECT_EQ(fmt_int_spec(largest_allowed, "d")->value().size(), 4300u);
  EXPECT_EQ(shown(fmt_int_spec(mpz_class(-smallest_refused), "")), limit);
  mpz_class huge = mpz_class(1) << 20000;
  EXPECT_EQ(shown(fmt_int_spec(huge, ",")), limit);
  EXPECT_EQ(fmt_int_spec(huge, "x")->value().size(), 5001u);  // the limit is for decimal texts only
}

TEST(FormatFloat, FormsOfTheFloatFormatter) {
  struct Case {
    double x;
    const char* text;
    const char* expected;
  } cases[] = {
      {2.5, "", "2.5"},
      {2.0, ".12g", "2"},
      {0.1 + 0.2, ".12g", "0.3"},
      {1e16, "g", "1e+16"},
      {100000.0, "g", "100000"},
      {1000000.0, "g", "1e+06"},
      {0.00001, "g", "1e-05"},
      {1234.5678, "10.3", "  1.23e+03"},
      {3.14159, ".2f", "3.14"},
      {1234567.891, ",.2f", "1,234,567.89"},
      {0.5, ".0%", "50%"},
      {0.1234, ",.1%", "12.3%"},
      {12345.6789, "e", "1.234568e+04"},
      {12345.0, ".0e", "1e+04"},
      {-0.0, ".1f", "-0.0"},
      {NAN_, "+.2f", "+nan"},
      {-1.5, "08.2f", "-0001.50"},
      {1.5, "*^8.1f", "**1.5***"},
      {3.0, ">6", "   3.0"},
      {2.5, " ", " 2.5"},
      {-2.5, " ", "-2.5"},
      {2.5, "+", "+2.5"},
      {-1.5, "010", "-0000001.5"},
      {INF, "08.2f", "00000inf"},
      {-INF, "e", "-inf"},
      {NAN_, "%", "nan%"},
      {1234567.5, "_.2f", "1_234_567.50"},
      {1.5, "+.3e", "+1.500e+00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "' -> " + c.expected);
    EXPECT_EQ(shown(fmt_float_spec(c.x, c.text)), c.expected);
  }
}

// Where this formatter's rules differ from CPython's format(); CPython's text in the comment.
TEST(FormatFloat, RulesThatDifferFromCPython) {
  struct Case {
    double x;
    const char* text;
    const char* expected;
  } cases[] = {
      {2.0, ".12", "2"},                  // 2.0: a text without a type is %g with 12 figures
      {1234567.0, ",", "1,234,567"},      // 1,234,567.0
      {0.1 + 0.2, "+", "+0.3"},           // +0.30000000000000004
      {1234.5, "010,.1f", "0001,234.5"},  // 0,001,234.5: zero fill takes no separators
      {1e10, "E", "1.000000e+10"},        // 1.000000E+10: upper-case types write lower case
      {INF, "F", "inf"},                  // INF
      {1e-10, "G", "1e-10"},              // 1E-10
      {NAN_, "12E", "         nan"},      //          NAN
      {1234.5, "n", "1234.5"},            // 1234.5 by locale %g; here any other type is the repr
      {1234.5, "d", "1234.5"},            // ValueError
      {5.0, "abc", "5.0"},                // ValueError: an invalid text is read by the inner form
      {1.5, "1048577.2f", "1.500000"},    // ValueError: width over the limit, read by the inner form
      {1.5, "#.2f", "1.50"},              // the same: '#' has no effect on floats
      {1.0, "#g", "1"},                   // 1.00000
      {-0.0, "z.1f", "-0.0"},             // 0.0: 'z' has no effect
      {1.5, ".70000f", "!Value: precision too big"},
      {1.5, ".70000g", "1.5"},  // %g is exact for any count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "' -> " + c.expected);
    EXPECT_EQ(shown(fmt_float_spec(c.x, c.text)), c.expected);
  }
}

TEST(FormatFraction, ExactFixedFormWithTiesToEven) {
  struct Case {
    long num, den;
    const char* text;
    const char* expected;  // nullptr: not handled
  } cases[] = {
      {1, 8, ".2f", "0.12"},
      {3, 8, ".2f", "0.38"},
      {-2, 3, ".1f", "-0.7"},
      {-1, 1000, ".2f", "-0.00"},
      {5, 2, ".0f", "2"},
      {7, 2, ".0f", "4"},
      {-5, 2, ".0f", "-2"},
      {1, 3, ".+2f", "0.33"},
      {1, 3, ".12f", "0.333333333333"},
      {1, 3, ".0000000000000003f", "0.333"},
      {123456789, 1, ".2f", "123456789.00"},
      {1, 3, "10.2f", nullptr},
      {1, 3, ".f", nullptr},
      {1, 3, ".+f", nullptr},
      {1, 3, ".00000000000000003f", nullptr},
      {1, 3, ".2e", nullptr},
      {1, 3, "+.2f", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<std::string> r = fmt_fraction_fixed(mpq_class(c.num, c.den), c.text);
    if (c.expected) {
      ASSERT_TRUE(r);
      EXPECT_EQ(*r, c.expected);
    } else {
      EXPECT_FALSE(r);
    }
  }
}

TEST(FormatPadding, AlignmentsAndGroupCommas) {
  FormatSpec spec = *parse_format_spec("*^9");
  EXPECT_EQ(fmt_pad(spec, "-", "0x", "ff", '>'), "**-0xff**");
  spec.width = 2;
  EXPECT_EQ(fmt_pad(spec, "-", "", "12", '>'), "-12");
  spec = *parse_format_spec("\xE2\x80\xA2<4");
  EXPECT_EQ(fmt_pad(spec, "", "", "\xC3\xA9", '>'), "\xC3\xA9\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
  EXPECT_EQ(fmt_group_commas("1234567.891"), "1,234,567.891");
  EXPECT_EQ(fmt_group_commas("-1234"), "-1,234");
  EXPECT_EQ(fmt_group_commas("1.23457e+06"), "1.23457e+06");
  EXPECT_EQ(fmt_group_commas("nan"), "nan");
  EXPECT_EQ(fmt_fixed(-1234.5, 1, true), "-1,234.5");
}

Value fraction(long n, long d) {
  mpq_class q(n, d);
  q.canonicalize();
  return py_fraction_new(q);
}
Value big(const char* decimal) { return py_int_from_big(mpz_class(decimal)); }
Value power_of_ten(unsigned long e) {
  mpz_class p;
  mpz_ui_pow_ui(p.get_mpz_t(), 10, e);
  return py_int_from_big(p);
}

TEST(FormatByKind, EachKindWithTheEmptyTextAndWithASpec) {
  const std::string limit =
      "!Value: Exceeds the limit (4300 digits) for integer string conversion; use sys.set_int_max_str_digits() to "
      "increase the limit";
  struct Case {
    Value v;
    const char* text;
    std::string expected;
  } cases[] = {
      {Value::from_bool(true), "", "True"},
      {Value::from_bool(true), "d", "1"},
      {Value::from_bool(false), "4", "   0"},
      {Value::from_bool(true), ".1f", "1.0"},
      {Value::none(), "", "None"},
      {Value::none(), "<5", "!Unsupported: format spec <5 for this value"},
      {py_str_new("x"), "", "x"},
      {py_str_new("x"), "<5", "!Unsupported: format spec <5 for this value"},
      {py_list_new({Value::from_int(1), py_str_new("a")}), "", "[1, 'a']"},
      {py_list_new({}), "s", "!Unsupported: format spec s for this value"},
      {Value::from_int(-42), "", "-42"},
      {Value::from_int(5), ".2f", "5.00"},
      {Value::from_int(5), "abc", "5.0"},
      {Value::from_int(5), "1048577", "5"},  // invalid: the inner form writes 12 figures
      {Value::from_int(9007199254740993), ".1f", "9007199254740992.0"},
      {Value::from_int(5), ",b", "!Value: Cannot specify ',' with 'b'."},
      {big("100000000000000000000"), "", "100000000000000000000"},
      {big("-100000000000000000000"), ",d", "-100,000,000,000,000,000,000"},
      {big("100000000000000000000"), "_", "100_000_000_000_000_000_000"},
      {big("100000000000000000000"), "x", "56bc75e2d63100000"},
      {big("100000000000000000000"), "e", "1.000000e+20"},
      {big("100000000000000000001"), ".1f", "100000000000000000000.0"},
      {power_of_ten(400), ".2f", "!Overflow"},
      {power_of_ten(4300), "", limit},
      {power_of_ten(4300), "d", limit},
      {power_of_ten(4300), ",", limit},
      {power_of_ten(4300), "+", limit},
      {power_of_ten(4300), "x", ""},  // checked by length below
      {Value::from_float(2.5), "", "2.5"},
      {Value::from_float(1.5), ".70000e", "!Value: precision too big"},
      {Value::from_complex(1, -2), ".1f", "1.0-2.0j"},
      {Value::from_complex(1, 2), "", "(1+2j)"},
      {Value::from_complex(0, -0.0), "", "-0j"},
      {Value::from_complex(1.5, 2.5), "7.2f", "   1.50+   2.50j"},  // the width applies to each part
      {Value::from_complex(1, NAN_), "g", "1+nanj"},
      {Value::from_complex(1, -INF), "+.0f", "+1-infj"},
      {fraction(1, 8), ".2f", "0.12"},
      {fraction(3, 8), ".2f", "0.38"},
      {fraction(-2, 3), ".1f", "-0.7"},
      {fraction(1, 3), "10.2f", "      0.33"},
      {fraction(1, 3), "e", "3.333333e-01"},
      {fraction(6, 3), "", "2"},
      {fraction(-1, 2), "", "-1/2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "' -> " + c.expected);
    PyResult r = py_format(c.v, c.text);
    if (c.expected.empty()) {
      ASSERT_TRUE(r.ok());
      EXPECT_EQ(r.value().str().size(), 3572u);
    } else {
      EXPECT_EQ(shown(r), c.expected);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Differential test against CPython's format() over a seeded grid of specs, on floats and
// integers. The grid leaves out what the tables above cover (the 0 flag with grouping or with an
// alignment, the type n, and '#' and 'z' on floats); the upper-case float types are compared with CPython's text of
// their lower-case twin, and a float text without a type (but not empty inside) with CPython's g
// type and 12 figures by default.

struct GridCase {
  bool is_float;
  double x;
  std::string integer;  // decimal text when !is_float
  std::string spec;
  std::string oracle_spec;  // what CPython is asked
};

std::string random_spec(std::mt19937_64& rng, bool for_float, std::string& oracle) {
  auto pick = [&](std::initializer_list<const char*> xs) { return std::string(xs.begin()[rng() % xs.size()]); };
  std::string type = for_float ? pick({"", "", "e", "E", "f", "F", "g", "G", "%"})
                               : pick({"", "", "d", "b", "o", "x", "X", "c", "e", "f", "g", "%", "E", "G"});
  bool int_type = !for_float && std::string("dbxXoc").find(type) != std::string::npos;
  std::string alt = int_type ? pick({"", "", "#"}) : "";
  std::string fill_align = pick({"", "", "<", ">", "^", "=", "*<", "*>", "*^", "*=", "0>", "\xC3\xA9^"});
  std::string sign = pick({"", "", "+", " ", "-"});
  std::string zero = pick({"", "", "0"});
  std::string width = pick({"", "", "1", "5", "9", "14", "22"});
  std::string group = pick({"", "", ",", "_"});
  std::string precision = for_float ? pick({"", "", ".0", ".1", ".2", ".3", ".6", ".12", ".17", ".25"}) : "";
  if (!zero.empty() && (!group.empty() || !fill_align.empty())) zero = "";
  if (!for_float && type == "c") {
    sign = alt = group = "";
    // an explicit alignment: the c type's own default is "<" (CPython's is ">")
    if (fill_align.empty() || fill_align.find('=') != std::string::npos) fill_align = "^";
    zero = "";
  }
  if (!for_float && !group.empty() && (type == "b" || type == "o" || type == "x" || type == "X")) {
    if (rng() % 4 != 0) group = "";  // keep a few for the error text
  }
  std::string spec = fill_align + sign + alt + zero + width + group + precision + type;
  std::string otype = type;
  bool float_path = for_float || type == "e" || type == "f" || type == "g" || type == "%" || type == "E" ||
                    type == "G" || (!precision.empty() && type.empty());
  if (float_path && (type == "E" || type == "F" || type == "G")) otype = std::string(1, char(type[0] + 32));
  std::string oprecision = precision;
  if (float_path && type.empty() && (sign == "+" || !group.empty() || !precision.empty())) {
    otype = "g";
    if (oprecision.empty()) oprecision = ".12";
  }
  oracle = fill_align + sign + alt + zero + width + group + oprecision + otype;
  return spec;
}

const char* FORMAT_ORACLE = R"PY(
import struct, sys
sys.stdout.reconfigure(encoding='utf-8')
for line in sys.stdin:
    kind, value, spec = line.rstrip('\n').split(' ', 2)
    spec = bytes.fromhex(spec).decode('utf-8')
    x = struct.unpack('<d', struct.pack('<Q', int(value, 16)))[0] if kind == 'F' else int(value)
    try:
        out = format(x, spec)
    except (ValueError, OverflowError) as e:
        # CPython raises OverflowError for %c out of range; here every format failure is Value.
        out = '!Value: ' + str(e)
    print(out.encode('utf-8').hex())
)PY";

std::string hex_of(std::string_view s) {
  std::string h;
  char b[3];
  for (unsigned char c : s) {
    std::snprintf(b, sizeof b, "%02x", c);
    h += b;
  }
  return h;
}

TEST(FormatDifferential, AgreesWithCPythonOnAGridOfSpecs) {
  std::vector<double> floats = {0.0,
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
                                NAN_,
                                INF,
                                -INF,
                                -0.001,
                                6.02214076e23,
                                1e-300};
  std::vector<std::string> ints = {"0",
                                   "1",
                                   "-1",
                                   "5",
                                   "65",
                                   "255",
                                   "-255",
                                   "1234",
                                   "1234567",
                                   "9223372036854775807",
                                   "-9223372036854775808",
                                   "1114111",
                                   "123456789012345678901234567890",
                                   "-99999999999999999999"};
  std::mt19937_64 rng(4242);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int i = 0; i < 30; ++i) floats.push_back(std::ldexp(unit(rng), int(rng() % 80) - 40));

  std::vector<GridCase> grid;
  for (int i = 0; i < 1500; ++i) {
    GridCase c;
    c.is_float = true;
    c.spec = random_spec(rng, true, c.oracle_spec);
    for (double x : floats) {
      c.x = x;
      grid.push_back(c);
    }
  }
  for (int i = 0; i < 600; ++i) {
    GridCase c;
    c.is_float = false;
    c.spec = random_spec(rng, false, c.oracle_spec);
    for (const std::string& n : ints) {
      // CPython refuses c on a number beyond a C long with its own OverflowError text.
      if (!c.spec.empty() && c.spec.back() == 'c' && n.size() > 18) continue;
      c.integer = n;
      grid.push_back(c);
    }
  }

  std::string input;
  char bits[32];
  for (const GridCase& c : grid) {
    if (c.is_float) {
      std::snprintf(bits, sizeof bits, "%016llx", (unsigned long long)std::bit_cast<std::uint64_t>(c.x));
      input += std::string("F ") + bits;
    } else {
      input += "I " + c.integer;
    }
    input += " " + hex_of(c.oracle_spec) + "\n";
  }
  std::size_t compared = 0, agreed = 0, shown_failures = 0;
  int status = python_run(FORMAT_ORACLE, input, [&](std::string_view theirs) {  // hex of the UTF-8 text
    if (compared >= grid.size()) return;
    const GridCase& c = grid[compared++];
    std::string ours;
    if (c.is_float) {
      ours = shown(fmt_float_spec(c.x, c.spec));
    } else {
      mpz_class n(c.integer);
      std::optional<PyOr<std::string>> r =
          n.fits_slong_p() ? fmt_int_spec(std::int64_t(n.get_si()), c.spec) : fmt_int_spec(n, c.spec);
      ours = r ? shown(*r) : shown(fmt_float_spec(std::strtod(c.integer.c_str(), nullptr), c.spec));
    }
    if (hex_of(ours) == theirs) {
      ++agreed;
    } else if (shown_failures++ < 20) {
      ADD_FAILURE() << (c.is_float ? std::to_string(c.x) : c.integer) << " with '" << c.spec << "': ours '" << ours
                    << "', CPython (hex) '" << theirs << "' (asked '" << c.oracle_spec << "')";
    }
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(compared, grid.size());
  EXPECT_EQ(agreed, compared);
  std::printf("format differential: %zu cases compared, %zu agreed\n", compared, agreed);
}

// Fraction fixed forms against an exact reference: Python's Fraction rounded with round()
// (ties to even on the exact value) and laid out with N digits after the point.
const char* FRACTION_ORACLE = R"PY(
import sys
from fractions import Fraction
for line in sys.stdin:
    n, d, digits = line.split()
    q = Fraction(int(n), int(d))
    places = int(digits.lstrip('+'))
    m = round(q * 10 ** places)
    body = str(abs(m)).rjust(places + 1, '0')
    if places:
        body = body[:-places] + '.' + body[-places:]
    print(('-' if q < 0 else '') + body)
)PY";

TEST(FormatDifferential, FractionFixedFormsAgreeWithExactRounding) {
  std::mt19937_64 rng(99);
  struct Item {
    mpq_class q;
    std::string digits;
  };
  std::vector<Item> items;
  const char* digit_texts[] = {"0", "1", "2", "3", "5", "9", "12", "17", "25", "40", "99", "+2", "+07", "004", "0016"};
  for (int i = 0; i < 4000; ++i) {
    mpz_class num, den;
    switch (i % 4) {
      case 0:  // a tie at some precision: odd / 2^k
        num = mpz_class(long(rng() % 2001) - 1000) * 2 + 1;
        den = mpz_class(1) << int(1 + rng() % 12);
        break;
      case 1:  // small numbers
        num = long(rng() % 20001) - 10000;
        den = long(1 + rng() % 999);
        break;
      case 2: {  // large numerators and denominators
        num = mpz_class(std::to_string(rng())) * mpz_class(std::to_string(rng()));
        if (rng() % 2) num = -num;
        den = mpz_class(std::to_string(rng() | 1)) * long(1 + rng() % 1000);
        break;
      }
      default:  // near a decimal midpoint: (2k+1)/(2·10^j) plus or minus a little
        num = mpz_class(long(rng() % 100000)) * 2 + 1;
        den = 2;
        for (int j = int(rng() % 6); j > 0; --j) den *= 10;
        num = num * 1000003 + (long(rng() % 3) - 1);
        den *= 1000003;
        break;
    }
    mpq_class q(num, den);
    q.canonicalize();
    items.push_back({q, digit_texts[rng() % std::size(digit_texts)]});
  }
  std::string input;
  for (const Item& it : items)
    input += it.q.get_num().get_str() + " " + it.q.get_den().get_str() + " " + it.digits + "\n";
  std::size_t compared = 0, agreed = 0, failures = 0;
  int status = python_run(FRACTION_ORACLE, input, [&](std::string_view theirs) {
    if (compared >= items.size()) return;
    const Item& it = items[compared++];
    std::string text = "." + it.digits + "f";
    std::optional<std::string> ours = fmt_fraction_fixed(it.q, text);
    if (ours && *ours == theirs) {
      ++agreed;
    } else if (failures++ < 10) {
      ADD_FAILURE() << it.q.get_str() << " with '" << text << "': ours " << (ours ? *ours : "<not handled>")
                    << ", exact " << theirs;
    }
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(compared, items.size());
  EXPECT_EQ(agreed, compared);
}

}  // namespace
