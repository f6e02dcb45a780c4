/*
 * Tests the double-to-text formatters from num.h: the shortest round-trip digits, a Python-style
 * repr, '%g'-style significant digits, the fixed and exponent layouts rounded on the exact binary
 * value, and JSON and plain layouts. Table-driven cases cover the edge values: both zeros, NaN of
 * either sign, infinities, subnormals, the largest double and rounding ties. Two differential
 * tests write a sample of doubles as hex bit patterns to a Python script through python_run. They
 * split each returned line on blanks and compare it, field by field, with the same formatters
 * called in the same order. Decimal counts outside the limit are expected to throw Panic.
 */
#include "num.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "panic.h"
#include "support/python_oracle.h"

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
// The trailing underscore keeps the name apart from the NAN macro that <cmath> defines.
constexpr double NAN_ = std::numeric_limits<double>::quiet_NaN();
constexpr double MAX = std::numeric_limits<double>::max();
// MIN_NORMAL is the smallest positive normal double and TRUE_MIN the smallest positive subnormal,
// so together they bracket the subnormal boundary.
constexpr double MIN_NORMAL = std::numeric_limits<double>::min();
constexpr double TRUE_MIN = std::numeric_limits<double>::denorm_min();

// The exponent is the decimal power of the first digit, and the sign is dropped: -123.456 gives
// "123456" with exponent 2. The literal 9007199254740993.0 rounds to 2^53, so its digits are those
// of 9007199254740992.
TEST(NumShortestDigits, DigitsAndExponentOfTheShortestRoundTripString) {
  struct Case {
    double x;
    const char* digits;
    int exponent;
  } cases[] = {
      {0.3, "3", -1},
      {-123.456, "123456", 2},
      {0.1 + 0.2, "30000000000000004", -1},
      {TRUE_MIN, "5", -324},
      {MAX, "17976931348623157", 308},
      {1e23, "1", 23},
      {9007199254740993.0, "9007199254740992", 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.digits);
    // The digits are read through their count, so the check does not depend on any terminator
    // after them.
    FloatDigits d = fmt_shortest_digits(c.x);
    EXPECT_EQ(std::string(d.digits, d.count), c.digits);
    EXPECT_EQ(d.exponent, c.exponent);
  }
}

// Both signs of NaN print as "nan", and integral values in the fixed range keep a ".0". Outside
// the fixed range the exponent carries a sign and at least two digits, as in "1e-05" and "1e+16".
TEST(NumFloatRepr, LayoutFollowsPythonsRepr) {
  struct Case {
    double x;
    const char* text;
  } cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {NAN_, "nan"},
      {-NAN_, "nan"},
      {INF, "inf"},
      {-INF, "-inf"},
      {1.0, "1.0"},
      {-2.5, "-2.5"},
      {100.0, "100.0"},
      {123.456, "123.456"},
      {0.1 + 0.2, "0.30000000000000004"},
      // The fixed range is 1e-4 <= |x| < 1e16.
      {0.0001, "0.0001"},
      {0.00123, "0.00123"},
      {9.999999999999999e-05, "9.999999999999999e-05"},
      {1e-05, "1e-05"},
      {1234567890123456.0, "1234567890123456.0"},
      {9999999999999998.0, "9999999999999998.0"},
      {9007199254740992.0, "9007199254740992.0"},
      {1e16, "1e+16"},
      {-1.5e16, "-1.5e+16"},
      {1e22, "1e+22"},
      {1.5e300, "1.5e+300"},
      {1e100, "1e+100"},
      {1e-100, "1e-100"},
      {TRUE_MIN, "5e-324"},
      {-TRUE_MIN, "-5e-324"},
      {MIN_NORMAL, "2.2250738585072014e-308"},
      {2.225073858507201e-308, "2.225073858507201e-308"},
      {MAX, "1.7976931348623157e+308"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(fmt_float_repr(c.x), c.text);
    std::string appended = "x=";
    // The append form must add after text that is already there, so each case also runs with a
    // "x=" prefix.
    fmt_float_repr_append(appended, c.x);
    EXPECT_EQ(appended, std::string("x=") + c.text);
  }
}

// The layout switches to an exponent when the rounded exponent is below -4 or at least n, and
// trailing zeros are dropped. 123456 with n=3 has exponent 5 >= 3 and gives "1.23e+05", while with
// n=6 it stays "123456". 9.5 with n=1 ties to the even 10, whose exponent 1 >= 1 gives "1e+01".
TEST(NumSig, PythonPercentGWithTiesToEven) {
  struct Case {
    double x;
    int n;
    const char* text;
  } cases[] = {
      {0.1, 12, "0.1"},
      {0.1 + 0.2, 12, "0.3"},
      {1e16, 6, "1e+16"},
      {9.999, 3, "10"},
      {0.0001234, 3, "0.000123"},
      {0.00001234, 3, "1.23e-05"},
      {0.0001, 6, "0.0001"},
      {1e-05, 6, "1e-05"},
      {123.0, 3, "123"},
      {123456.0, 3, "1.23e+05"},
      {123456.0, 6, "123456"},
      {1234567.0, 6, "1.23457e+06"},
      {100.0, 2, "1e+02"},
      {99999.5, 5, "1e+05"},
      {-1234.5678, 6, "-1234.57"},
      {2.0, 17, "2"},
      // Ties on the exact binary value go to the even digit.
      {1234.5, 4, "1234"},
      {0.125, 2, "0.12"},
      {0.375, 2, "0.38"},
      {2.5, 1, "2"},
      {3.5, 1, "4"},
      {9.5, 1, "1e+01"},
      // Looks like a tie in its shortest digits, but the binary value lies below it.
      {9.995, 3, "9.99"},
      {0.3, 16, "0.3"},
      {0.3, 17, "0.29999999999999999"},
      {0.1, 17, "0.10000000000000001"},
      // Counts of 0 or below count as 1.
      {2.5, 0, "2"},
      {2.5, -3, "2"},
      {TRUE_MIN, 3, "4.94e-324"},
      {TRUE_MIN, 1, "5e-324"},
      {TRUE_MIN, 17, "4.9406564584124654e-324"},
      {MAX, 3, "1.8e+308"},
      {MAX, 17, "1.7976931348623157e+308"},
      {1e16, 17, "10000000000000000"},
      {-0.0, 4, "-0"},
      {0.0, 4, "0"},
      {NAN_, 6, "nan"},
      {-NAN_, 6, "nan"},
      {INF, 6, "inf"},
      {-INF, 6, "-inf"},
  };
  for (const Case& c : cases) {
    // The count goes into the trace because the same text appears for several counts.
    SCOPED_TRACE(std::string(c.text) + " with " + std::to_string(c.n));
    EXPECT_EQ(fmt_sig(c.x, c.n), c.text);
    std::string appended = "=";
    fmt_sig_append(appended, c.x, c.n);
    EXPECT_EQ(appended, std::string("=") + c.text);
  }
}

// Every double has a finite exact decimal expansion, so once n passes its length, larger counts
// must give identical text, up to INT_MAX. 1e300 with n=400 prints its exact 301-digit integer
// value without an exponent, since 300 < 400, and with no decimal point.
TEST(NumSig, LargeCountsGiveTheExactDigitsAndStopChanging) {
  for (double x : {TRUE_MIN, 0.1, 1e300, MAX, 2.2250738585072009e-308, -1.0 / 3}) {
    SCOPED_TRACE(fmt_float_repr(x));
    std::string exact = fmt_sig(x, 800);
    EXPECT_EQ(fmt_sig(x, 65536), exact);
    EXPECT_EQ(fmt_sig(x, std::numeric_limits<int>::max()), exact);
  }
  EXPECT_EQ(fmt_sig(1e300, 400).size(), 301u);
}

// 1.005 is stored just below 1.005 and so gives "1.00", while 0.125 is an exact tie that goes to
// the even "0.12". 1e23 prints its stored value in full, and -0.04 rounded to "-0.0" keeps its
// sign.
TEST(NumFixed, CorrectlyRoundedOnTheExactBinaryValue) {
  struct Case {
    double x;
    int decimals;
    const char* text;
  } cases[] = {
      {3.14159, 2, "3.14"},
      {0.125, 2, "0.12"},
      {0.375, 2, "0.38"},
      {2.5, 0, "2"},
      {3.5, 0, "4"},
      {0.5, 0, "0"},
      {1.005, 2, "1.00"},
      {-0.0, 2, "-0.00"},
      {-0.04, 1, "-0.0"},
      {0.0, 0, "0"},
      {1e22, 0, "10000000000000000000000"},
      {1e23, 1, "99999999999999991611392.0"},
      {TRUE_MIN, 3, "0.000"},
      {NAN_, 2, "nan"},
      {-NAN_, 2, "nan"},
      {INF, 2, "inf"},
      {-INF, 0, "-inf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(fmt_float_fixed(c.x, c.decimals), c.text);
  }
  // MAX has 309 integer digits, so with the point and 2 decimals it gives 312 characters.
  EXPECT_EQ(fmt_float_fixed(MAX, 2).size(), 312u);
  // At the decimal limit, the text is "0." followed by exactly FMT_MAX_DECIMALS digits. The last
  // nonzero character sits at index 56, which means 0.1's exact expansion has 55 decimals and zero
  // padding follows.
  std::string wide = fmt_float_fixed(0.1, FMT_MAX_DECIMALS);
  EXPECT_EQ(wide.size(), 2u + FMT_MAX_DECIMALS);
  EXPECT_EQ(wide.substr(0, 22), "0.10000000000000000555");
  EXPECT_EQ(wide.find_last_not_of('0'), 56u);
}

// Renormalising after rounding moves the exponent: 9.9996 with 3 decimals becomes "1.000e+01". The
// exponent has at least two digits and three for 1e100, so 1.0 at the limit is "1." plus the
// decimals plus "e+00".
TEST(NumExp, CorrectlyRoundedOnTheExactBinaryValue) {
  struct Case {
    double x;
    int decimals;
    const char* text;
  } cases[] = {
      {12345.6789, 6, "1.234568e+04"}, {12345.0, 0, "1e+04"}, {2.5, 0, "2e+00"},       {0.125, 1, "1.2e-01"},
      {-0.0, 1, "-0.0e+00"},           {0.0, 0, "0e+00"},     {1e100, 2, "1.00e+100"}, {TRUE_MIN, 3, "4.941e-324"},
      {9.9996, 3, "1.000e+01"},        {NAN_, 6, "nan"},      {-INF, 6, "-inf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(fmt_float_exp(c.x, c.decimals), c.text);
  }
  EXPECT_EQ(fmt_float_exp(1.0, FMT_MAX_DECIMALS).size(), 6u + FMT_MAX_DECIMALS);
}

// Only decimal counts from 0 to FMT_MAX_DECIMALS are accepted, and a count just outside either end
// throws Panic.
TEST(NumFixed, PrecisionOutsideTheLimitIsADefect) {
  EXPECT_THROW(fmt_float_fixed(1.0, -1), Panic);
  EXPECT_THROW(fmt_float_exp(1.0, FMT_MAX_DECIMALS + 1), Panic);
}

// ---------------------------------------------------------------------------------------------
// Differential test against CPython: repr(x), '%.*g' % (n, x) for n = 1..17 and a few large n,
// '%.*e' for 0..17 decimals and '%.*f' for a few decimal counts, on a seeded sample of doubles.
// QOR_NUMCHECK_COUNT sets the number of random doubles (the CI run uses the default).

const int SIG_COUNTS[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 25, 1000};
const int EXP_DECIMALS[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
const int FIXED_DECIMALS[] = {0, 1, 2, 3, 6, 12, 20};

// The script's SIG, EXP and FIX lists must match the three arrays above in values and order,
// because the fields are compared by position with our_texts. Each input line is a 16-digit hex
// bit pattern, read back as a little-endian double. None of the printed texts contain a blank, so
// a single space can separate the fields.
const char* PYTHON_FORMATS = R"PY(
import struct, sys
SIG = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 25, 1000]
EXP = list(range(18))
FIX = [0, 1, 2, 3, 6, 12, 20]
out = sys.stdout
for line in sys.stdin:
    x = struct.unpack('<d', struct.pack('<Q', int(line, 16)))[0]
    f = [repr(x)] + ['%.*g' % (n, x) for n in SIG] + ['%.*e' % (n, x) for n in EXP] + ['%.*f' % (n, x) for n in FIX]
    out.write(' '.join(f) + '\n')
)PY";

// The fields come in the script's order: repr, then 19 '%g' texts, 18 '%e' texts and 7 '%f' texts,
// 45 in all.
std::vector<std::string> our_texts(double x) {
  std::vector<std::string> f;
  f.push_back(fmt_float_repr(x));
  for (int n : SIG_COUNTS) f.push_back(fmt_sig(x, n));
  for (int d : EXP_DECIMALS) f.push_back(fmt_float_exp(x, d));
  for (int d : FIXED_DECIMALS) f.push_back(fmt_float_fixed(x, d));
  return f;
}

// Splits at every single space and keeps empty fields, so "a  b" gives three parts. The `<=` bound
// pushes the final field even when it is empty, so an empty line yields one empty part.
std::vector<std::string> split_blanks(const std::string& line) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= line.size()) {
    std::size_t end = line.find(' ', start);
    if (end == std::string::npos) end = line.size();
    parts.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// The sample: bit patterns over the whole range (subnormals, zeros, infinities and NaNs included),
// short decimals (shortest strings and ties), dyadic fractions (exact ties for every precision),
// and every power of ten with its neighbours.
std::vector<double> sample_doubles(std::size_t random_count, std::uint64_t seed) {
  // These fixed values lead every sample, so they are checked whatever the random count is, even
  // zero.
  std::vector<double> xs = {0.0, -0.0, INF, -INF, NAN_, TRUE_MIN, -TRUE_MIN, MIN_NORMAL, MAX, -MAX};
  // For each k, p is the double nearest 10^k, taken together with its neighbour toward zero, its
  // neighbour toward infinity and its negation. At k=-323, p is already subnormal.
  for (int k = -323; k <= 308; ++k) {
    double p = std::strtod(("1e" + std::to_string(k)).c_str(), nullptr);
    xs.insert(xs.end(), {p, std::nextafter(p, 0.0), std::nextafter(p, INF), -p});
  }
  std::mt19937_64 rng(seed);
  for (std::size_t i = 0; i < random_count; ++i) {
    std::uint64_t r = rng();
    // Half the random values are raw bit patterns, which include NaNs, infinities and subnormals.
    // Each of the other four shapes gets one in eight.
    switch (i % 8) {
      case 0:
      case 1:
      case 2:
      case 3:
        xs.push_back(std::bit_cast<double>(r));
        break;
      case 4: {  // subnormal or near the subnormal boundary
        // The mask keeps the sign and mantissa bits, and the exponent field is set to 0, 1 or 2:
        // zero or a subnormal, or one of the two smallest normal binades.
        std::uint64_t exponent = (r >> 52) % 3;
        xs.push_back(std::bit_cast<double>((r & 0x800FFFFFFFFFFFFFull) | (exponent << 52)));
        break;
      }
      case 5: {  // a short decimal m × 10^k
        // The value takes 1 to 17 leading digits of a number below 10^17, or all of its digits
        // when it is shorter, scaled by 10^k for k from -40 to 39.
        int digits = 1 + int(r % 17);
        std::uint64_t m = rng() % 100000000000000000ull;
        std::string text = std::to_string(m).substr(0, digits);
        int k = int((r >> 8) % 80) - 40;
        xs.push_back(std::strtod((text + "e" + std::to_string(k)).c_str(), nullptr));
        break;
      }
      case 6: {  // a dyadic fraction m / 2^k
        // m is below 2^24 and the scale is 2^0 to 2^-39, so the product is exact and its decimal
        // expansion terminates. That gives exact ties for the rounding modes. m may be 0.
        double m = double(r % (1u << 24));
        xs.push_back(std::ldexp(m, -int((r >> 32) % 40)));
        break;
      }
      default: {  // an integer-valued double up to 2^64
        // r >> 11 has at most 53 bits and so is exact as a double. Shifting it left by 0 to 11
        // bits keeps it integral.
        xs.push_back(std::ldexp(double(r >> 11), int((r >> 3) % 12)));
        break;
      }
    }
  }
  return xs;
}

TEST(NumDifferential, AgreesWithCPythonOnASeededSample) {
  std::size_t count = 20000;
  // The environment variable overrides the default count. A value strtoull cannot read yields 0,
  // which leaves only the fixed values.
  if (const char* env = std::getenv("QOR_NUMCHECK_COUNT")) count = std::strtoull(env, nullptr, 10);
  std::vector<double> xs = sample_doubles(count, 20240607);

  std::string input;
  char hex[32];
  for (double x : xs) {
    // The buffer holds the 16 hex digits, the newline and the terminator.
    std::snprintf(hex, sizeof hex, "%016llx\n", (unsigned long long)std::bit_cast<std::uint64_t>(x));
    input += hex;
  }
  std::size_t compared = 0, agreed = 0, failures_shown = 0;
  // Each text the callback receives is paired with the next sampled double in order. Texts beyond
  // the sample are ignored, and the count check afterwards catches texts that never arrived.
  int status = python_run(PYTHON_FORMATS, input, [&](std::string_view text) {
    if (compared >= xs.size()) return;
    double x = xs[compared++];
    std::vector<std::string> theirs = split_blanks(std::string(text));
    std::vector<std::string> ours = our_texts(x);
    if (theirs == ours) {
      ++agreed;
      return;
    }
    // Only the first ten disagreeing doubles are itemised, but every disagreement still fails the
    // check of agreed against compared.
    if (failures_shown++ >= 10) return;
    for (std::size_t i = 0; i < ours.size(); ++i) {
      // A shorter CPython line shows its absent fields as "<missing>" instead of indexing past its
      // end.
      std::string t = i < theirs.size() ? theirs[i] : "<missing>";
      if (ours[i] != t)
        ADD_FAILURE() << std::hex << std::bit_cast<std::uint64_t>(x) << " field " << std::dec << i << ": ours "
                      << ours[i] << ", CPython " << t;
    }
  });
  EXPECT_EQ(status, 0);
  std::printf("num differential: %zu doubles compared, %zu agreed in all %zu texts\n", compared, agreed,
              our_texts(1.0).size());
  EXPECT_EQ(compared, xs.size());
  EXPECT_EQ(agreed, compared);
}

// The JSON layout writes fixed digits with ".0" on integers for 1e-5 <= |x| < 1e16. Outside that
// range it uses a bare exponent with no plus sign or padding, as in "1e16" and "1e-6". The plain
// layout never uses an exponent and never adds ".0". A null plain text skips values whose plain
// form is checked below.
TEST(NumFloatLayouts, JsonAndPlainTexts) {
  struct Case {
    double x;
    const char* json;
    const char* plain;
  } cases[] = {
      {0.0, "0.0", "0"},
      {-0.0, "-0.0", "-0"},
      {1.0, "1.0", "1"},
      {-2.5, "-2.5", "-2.5"},
      {100.0, "100.0", "100"},
      // The JSON text's fixed range is 1e-5 <= |x| < 1e16, with a bare exponent outside.
      {1e-5, "0.00001", "0.00001"},
      {1.25e-5, "0.0000125", "0.0000125"},
      {1e-6, "1e-6", "0.000001"},
      {-1e-7, "-1e-7", "-0.0000001"},
      {1e15, "1000000000000000.0", "1000000000000000"},
      {1e16, "1e16", "10000000000000000"},
      {1.5e17, "1.5e17", "150000000000000000"},
      {1e20, "1e20", "100000000000000000000"},
      {0.1 + 0.2, "0.30000000000000004", "0.30000000000000004"},
      {1.5e300, "1.5e300", nullptr},
      {1.2345e-300, "1.2345e-300", nullptr},
      {TRUE_MIN, "5e-324", nullptr},
      {MAX, "1.7976931348623157e308", nullptr},
      {INF, "inf", "inf"},
      {-INF, "-inf", "-inf"},
      {NAN_, "nan", "nan"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::string json = "x=";
    fmt_float_json_append(json, c.x);
    EXPECT_EQ(json, std::string("x=") + c.json);
    if (c.plain) {
      std::string plain = "x=";
      fmt_float_plain_append(plain, c.x);
      EXPECT_EQ(plain, std::string("x=") + c.plain);
    }
  }
  std::string smallest;
  fmt_float_plain_append(smallest, -TRUE_MIN);
  // The shortest digit of TRUE_MIN is 5 at 10^-324, so its plain text is "0." followed by 323
  // zeros and then 5.
  EXPECT_EQ(smallest, "-0." + std::string(323, '0') + "5");
  std::string largest;
  fmt_float_plain_append(largest, MAX);
  // MAX is the 17 shortest digits followed by 292 zeros: 309 integer digits and no point.
  EXPECT_EQ(largest, "17976931348623157" + std::string(292, '0'));
}

// CPython's repr gives the shortest digits of every layout: the repr itself, the JSON text (its
// digits without an exponent from 1e-5 up to 1e16, a bare exponent outside) and the plain decimal.
const char* PYTHON_LAYOUTS = R"PY(
import math, struct, sys
from decimal import Decimal
def layouts(x):
    r = repr(x)
    if not math.isfinite(x):
        return [r, r, r]
    if x == 0:
        return [r, r, r[:-2]]
    d = Decimal(r)
    sign, digits, exp = d.normalize().as_tuple()
    ds = ''.join(map(str, digits))
    e = exp + len(ds) - 1
    s = '-' if sign else ''
    plain = s + format(abs(d).normalize(), 'f')
    if -5 <= e <= 15:
        json = plain if '.' in plain else plain + '.0'
    else:
        json = s + ds[0] + ('.' + ds[1:] if len(ds) > 1 else '') + 'e' + str(e)
    return [r, json, plain]
for line in sys.stdin:
    x = struct.unpack('<d', struct.pack('<Q', int(line, 16)))[0]
    sys.stdout.write(' '.join(layouts(x)) + '\n')
)PY";

// The named values sit at the edges of the layout ranges, and a second seeded sample follows them.
TEST(NumFloatLayouts, AgreeWithCPythonsRepr) {
  std::vector<double> xs = {
      0.0,  -0.0, INF,   -INF, NAN_,      TRUE_MIN,           -TRUE_MIN, MIN_NORMAL, 2.225073858507201e-308,
      1e16, 1e-5, -1e-5, 1e-4, 0.1 + 0.2, 9999999999999998.0, 1e15,      123.456,    MAX};
  std::vector<double> more = sample_doubles(2000, 20261213);
  xs.insert(xs.end(), more.begin(), more.end());
  std::string input;
  char hex[32];
  for (double x : xs) {
    std::snprintf(hex, sizeof hex, "%016llx\n", (unsigned long long)std::bit_cast<std::uint64_t>(x));
    input += hex;
  }
  std::size_t compared = 0, failures_shown = 0;
  int status = python_run(PYTHON_LAYOUTS, input, [&](std::string_view text) {
    if (compared >= xs.size()) return;
    double x = xs[compared++];
    std::vector<std::string> ours(3);
    fmt_float_repr_append(ours[0], x);
    fmt_float_json_append(ours[1], x);
    fmt_float_plain_append(ours[2], x);
    std::vector<std::string> theirs = split_blanks(std::string(text));
    // failures_shown is incremented only on a mismatch, so it counts every mismatch while only the
    // first ten are reported. The final check therefore requires that no mismatch occurred.
    if (ours != theirs && failures_shown++ < 10)
      ADD_FAILURE() << std::hex << std::bit_cast<std::uint64_t>(x) << ": ours " << ours[0] << " " << ours[1] << " "
                    << ours[2] << ", CPython " << text;
  });
  EXPECT_EQ(status, 0);
  // Equal counts show that the script answered once for every double.
  EXPECT_EQ(compared, xs.size());
  EXPECT_EQ(failures_shown, 0u);
}

}  // namespace
