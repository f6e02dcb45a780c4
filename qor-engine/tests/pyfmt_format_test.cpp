/*
 * Unit tests for the format-spec layer. parse_format_spec splits a spec text into a FormatSpec.
 * fmt_int_spec, fmt_fraction_fixed and fmt_float_spec render values from a spec text. fmt_pad,
 * fmt_group_commas and fmt_fixed are the layout helpers. Results pass through shown(), which turns
 * a success, a failure or a declined text into one comparable string. The last test sends 4000
 * seeded fractions to a Python script through python_run and compares each fixed-form text with
 * exact rounding, matching output lines to items in the order they were sent.
 */
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

#include "pyfmt/pyfmt.h"
#include "support/python_oracle.h"

namespace {

// "!Kind: message" for a failure, the text otherwise; "<declined>" when the integer formatter
// declines the text.
std::string shown(const PyOr<std::string>& r) {
  if (r.ok()) return r.value();
  // A failure becomes "!" + kind name + ": " + message. For example, a Value error with message
  // "Precision not allowed in integer format specifier" shows as "!Value: Precision not allowed in
  // integer format specifier".
  return std::string("!") + py_error_kind_name(r.error().kind) + ": " + r.error().message;
}
// An empty optional means the integer formatter declined the text (".2f" on an int, for example),
// which is shown apart from both a success and a failure.
std::string shown(const std::optional<PyOr<std::string>>& r) { return r ? shown(*r) : "<declined>"; }

TEST(FormatSpecParse, FieldsInOrder) {
  // One spec exercises each field in grammar order: a two-byte UTF-8 fill, '^', '+', 'z', '#',
  // '0', width 12, ',' grouping, precision 3 and type f.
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

  // A leading 0 with no alignment sets fill '0' and '=' alignment, and the sign defaults to '-'.
  std::optional<FormatSpec> z = parse_format_spec("08");
  ASSERT_TRUE(z);
  EXPECT_EQ(z->fill, "0");
  EXPECT_EQ(z->align, '=');
  EXPECT_EQ(z->sign, '-');

  // With an explicit alignment, the 0 flag leaves the fill as a space.
  std::optional<FormatSpec> aligned = parse_format_spec("<05");
  ASSERT_TRUE(aligned);
  EXPECT_EQ(aligned->fill, " ");
  EXPECT_EQ(aligned->align, '<');

  // A lone character with no alignment after it is read as the type, not as a fill, even when it
  // is multi-byte.
  std::optional<FormatSpec> e = parse_format_spec("\xC3\xA9");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->type, "\xC3\xA9");
  // 1048576 is accepted as a width; InvalidTexts shows that 1048577 is refused.
  EXPECT_TRUE(parse_format_spec("1048576"));
}

TEST(FormatSpecParse, InvalidTexts) {
  // The texts are a width one above 1048576, a width beyond 64 bits, a point with no digits,
  // letters that form no spec, a doubled type, a precision beyond 64 bits, and repeated alignment
  // characters.
  for (const char* text :
       {"1048577", "99999999999999999999", ".", ".f", "abc", "10.2ff", ".99999999999999999999f", "<<<<"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parse_format_spec(text));
  }
}

// Each case gives a value, a spec text and the shown() form of the result; the '<declined>' rows
// are texts fmt_int_spec returns no result for.
TEST(FormatInt, FlagsExtremesAndDeclinedTexts) {
  struct Case {
    std::int64_t n;
    const char* text;
    const char* expected;
  } cases[] = {
      {8, "#o", "0o10"},
      {42, "+", "+42"},
      {42, " ", " 42"},
      {-42, "+", "-42"},
      {42, "*^7", "**42***"},
      {-42, "=6", "-   42"},
      {65, "+#,.2c", "A"},  // sign, alternate, grouping and precision are not looked at
      {0xE9, "*>3c", "**\xC3\xA9"},
      {0x1F600, "c", "\xF0\x9F\x98\x80"},
      {0x10FFFF, "c", "\xF4\x8F\xBF\xBF"},
      {0, "z", "0"},
      {std::numeric_limits<std::int64_t>::min(), ",", "-9,223,372,036,854,775,808"},
      {std::numeric_limits<std::int64_t>::min(), "#x", "-0x8000000000000000"},
      {5, ",X", "!Value: Cannot specify ',' with 'X'."},
      {5, ".2d", "!Value: Precision not allowed in integer format specifier"},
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

// mpz_class values go through the same spec paths as int64_t ones. Decimal texts are refused
// beyond 4300 digits, with CPython's sys.set_int_max_str_digits message.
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
  // 10^4300 - 1 is 4300 nines, exactly at the limit, so it still converts.
  EXPECT_EQ(fmt_int_spec(largest_allowed, "d")->value().size(), 4300u);
  EXPECT_EQ(shown(fmt_int_spec(mpz_class(-smallest_refused), "")), limit);
  // 2^20000 has 6021 decimal digits, so decimal forms are refused. In hex it is a 1 followed by
  // 5000 zeros, which is 5001 characters.
  mpz_class huge = mpz_class(1) << 20000;
  EXPECT_EQ(shown(fmt_int_spec(huge, ",")), limit);
  EXPECT_EQ(fmt_int_spec(huge, "x")->value().size(), 5001u);  // the limit is for decimal texts only
}

// fmt_fraction_fixed takes only '.' + digits (optionally after '+') + 'f' and rounds the exact
// rational ties to even. For example, 1/8 = 0.125 gives 0.12, 3/8 = 0.375 gives 0.38, and 5/2 and
// 7/2 give 2 and 4.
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
    // Rows with a null expectation must be declined: a width, an empty precision, a 17-digit
    // precision (16 digits are still read, as 3), type e, and a sign before the point.
    if (c.expected) {
      ASSERT_TRUE(r);
      EXPECT_EQ(*r, c.expected);
    } else {
      EXPECT_FALSE(r);
    }
  }
}

// Sizes at the limits. Width 1048576 pads to exactly that length. For '.65535e', "1." + 65535
// digits + "e+00" makes 65541. For -1e308 in fixed form, the sign, 309 digits and the point make
// 311. The '%' form starts with "150." and ends with "%", which adds 5.
TEST(FormatFloat, TheLargestWidthAndPrecisions) {
  EXPECT_EQ(fmt_float_spec(1.5, "1048576").value().size(), 1048576u);
  EXPECT_EQ(fmt_float_spec(1.5, ".65535e").value().size(), 65541u);
  EXPECT_EQ(fmt_float_spec(-1e308, ".65535f").value().size(), 311u + 65535u);
  EXPECT_EQ(fmt_float_spec(1.5, ".65535%").value().size(), 5u + 65535u);
  // Precision 65536 fails for f, while g with the largest 64-bit precision still gives the
  // shortest text "1.5".
  EXPECT_FALSE(fmt_float_spec(1.5, ".65536f").ok());
  EXPECT_EQ(fmt_float_spec(1.5, ".18446744073709551615g").value(), "1.5");
}

TEST(FormatPadding, AlignmentsAndGroupCommas) {
  FormatSpec spec = *parse_format_spec("*^9");
  // With '^', the fill goes outside the sign and prefix: "-0xff" is 5 wide, so centring it in 9
  // adds 2 fill characters each side.
  EXPECT_EQ(fmt_pad(spec, "-", "0x", "ff", '>'), "**-0xff**");
  spec.width = 2;
  // A width below the text's length adds no fill and keeps the whole text.
  EXPECT_EQ(fmt_pad(spec, "-", "", "12", '>'), "-12");
  spec = *parse_format_spec("\xE2\x80\xA2<4");
  // The width counts code points, not bytes: the two-byte é plus three three-byte bullets make
  // width 4.
  EXPECT_EQ(fmt_pad(spec, "", "", "\xC3\xA9", '>'), "\xC3\xA9\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
  EXPECT_EQ(fmt_group_commas("1234567.891"), "1,234,567.891");
  EXPECT_EQ(fmt_group_commas("-1234"), "-1,234");
  // An integer part shorter than four digits, and a text like nan, gain no separators.
  EXPECT_EQ(fmt_group_commas("1.23457e+06"), "1.23457e+06");
  EXPECT_EQ(fmt_group_commas("nan"), "nan");
  EXPECT_EQ(fmt_fixed(-1234.5, 1, true), "-1,234.5");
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

// Fractions are built four ways, chosen by i % 4. Each is paired with a precision text that may
// carry '+' or leading zeros; the oracle strips '+', and int() ignores the zeros.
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
        // Scaling numerator and denominator by 1000003 and moving the numerator by -1, 0 or +1
        // places the value exactly on a decimal midpoint or one part in den beside it. With j = 0,
        // for example, (2k+1)/2 is a half-integer tie.
        num = num * 1000003 + (long(rng() % 3) - 1);
        den *= 1000003;
        break;
    }
    mpq_class q(num, den);
    // canonicalize reduces the pair and makes the denominator positive, as mpq_class requires
    // after direct construction; the oracle then reads the same reduced pair.
    q.canonicalize();
    items.push_back({q, digit_texts[rng() % std::size(digit_texts)]});
  }
  std::string input;
  for (const Item& it : items)
    input += it.q.get_num().get_str() + " " + it.q.get_den().get_str() + " " + it.digits + "\n";
  std::size_t compared = 0, agreed = 0, failures = 0;
  // Each oracle line is matched to the next item in order, so compared doubles as the index;
  // surplus lines are ignored and only the first ten mismatches are reported.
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
  // The script must exit with status 0, produce a line for every item, and agree on every one.
  EXPECT_EQ(status, 0);
  EXPECT_EQ(compared, items.size());
  EXPECT_EQ(agreed, compared);
}

}  // namespace
