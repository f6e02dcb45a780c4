// Unit expressions.
//
// [SECTION] Exponent arithmetic
// [SECTION] Characters
// [SECTION] The symbol table, special names and prefixes
// [SECTION] Exponent texts
// [SECTION] Tokens
// [SECTION] Products and factors
// [SECTION] unit_parse
#include "units/units.h"

#include <unicode/uchar.h>

#include <cmath>
#include <cstring>

#include "pymath/routines.h"
#include "utf8.h"

// [SECTION] Exponent arithmetic
//
// Each step computes exactly in 128 bits (a product of two 64-bit values, or the sum of two such
// products, always fits), reduces, and answers nothing when the reduced fraction does not fit.

namespace {

using Wide = __int128;

Wide wide_gcd(Wide a, Wide b) {
  if (a < 0) a = -a;
  if (b < 0) b = -b;
  while (b != 0) {
    Wide t = a % b;
    a = b;
    b = t;
  }
  return a;
}

std::optional<DimExponent> reduce(Wide num, Wide den) {
  if (den == 0) return std::nullopt;
  if (den < 0) {
    num = -num;
    den = -den;
  }
  if (num == 0) return DimExponent{0, 1};
  Wide g = wide_gcd(num, den);
  num /= g;
  den /= g;
  constexpr Wide LO = INT64_MIN, HI = INT64_MAX;
  if (num < LO || num > HI || den > HI) return std::nullopt;
  return DimExponent{static_cast<std::int64_t>(num), static_cast<std::int64_t>(den)};
}

}  // namespace

// Whole exponents, the common case, take 64-bit fast paths with an overflow check.

std::optional<DimExponent> unit_exp_add(DimExponent a, DimExponent b) {
  if (a.den == 1 && b.den == 1) {
    std::int64_t sum;
    if (__builtin_add_overflow(a.num, b.num, &sum)) return std::nullopt;
    return DimExponent{sum, 1};
  }
  return reduce(Wide(a.num) * b.den + Wide(b.num) * a.den, Wide(a.den) * b.den);
}

std::optional<DimExponent> unit_exp_sub(DimExponent a, DimExponent b) {
  if (a.den == 1 && b.den == 1) {
    std::int64_t diff;
    if (__builtin_sub_overflow(a.num, b.num, &diff)) return std::nullopt;
    return DimExponent{diff, 1};
  }
  return reduce(Wide(a.num) * b.den - Wide(b.num) * a.den, Wide(a.den) * b.den);
}

std::optional<DimExponent> unit_exp_mul(DimExponent a, DimExponent b) {
  if (a.num == 0 || b.num == 0) return DimExponent{0, 1};
  if (a.den == 1 && b.den == 1) {
    std::int64_t product;
    if (__builtin_mul_overflow(a.num, b.num, &product)) return std::nullopt;
    return DimExponent{product, 1};
  }
  return reduce(Wide(a.num) * b.num, Wide(a.den) * b.den);
}

// [SECTION] Characters

namespace {

// A byte that does not begin a well-formed UTF-8 sequence decodes as this value, one byte at a
// time; no rule of the grammar accepts it.
constexpr char32_t BAD_CHAR = 0x110000;

// The character at byte i, and its length in bytes.
inline char32_t decode(std::string_view s, std::size_t i, std::size_t& len) {
  unsigned char b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) {
    len = 1;
    return b;
  }
  std::size_t next = i;
  char32_t c = utf8_next_checked(s, next, BAD_CHAR);
  len = next - i;
  return c;
}

// Unicode letters and numbers: the Alphabetic property, or the general categories Nd, Nl, No.
bool is_alphanumeric(char32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
  if (c == BAD_CHAR) return false;
  UChar32 u = static_cast<UChar32>(c);
  if (u_isUAlphabetic(u)) return true;
  int8_t t = u_charType(u);
  return t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
}

bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }

// The characters a word token is made of: ASCII letters, "°", "µ" (micro sign), "Ω", "μ" (mu).
bool is_word_char(char32_t c) {
  return (c < 0x80 && (c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == 0xB0 || c == 0xB5 || c == 0x3A9 || c == 0x3BC;
}

// The normal text of one character: superscript two and three as powers, the middle dot and the
// dot operator as "*", the minus sign as "-"; every other character stays. Answers nullptr for a
// character that stays.
const char* unit_normalize_char(char32_t c) {
  switch (c) {
    case 0xB2:
      return "^2";
    case 0xB3:
      return "^3";
    case 0xB7:
    case 0x22C5:
      return "*";
    case 0x2212:
      return "-";
    default:
      return nullptr;
  }
}

// [SECTION] The symbol table, special names and prefixes

// A unit's dimension as small integer exponents of kg, m, s, A, K, mol, cd, rad.
using SmallDim = std::array<std::int8_t, UNIT_DIMS>;

struct SymbolEntry {
  std::string_view symbol;
  SmallDim dim;
  double scale;
  bool prefixable;
};

//                                       kg  m   s   A   K mol cd rad
constexpr SmallDim D_NONE{};
constexpr SmallDim D_A{0, 0, 0, 1, 0, 0, 0, 0};
constexpr SmallDim D_C{0, 0, 1, 1, 0, 0, 0, 0};
constexpr SmallDim D_F{-1, -2, 4, 2, 0, 0, 0, 0};
constexpr SmallDim D_H{1, 2, -2, -2, 0, 0, 0, 0};
constexpr SmallDim D_J{1, 2, -2, 0, 0, 0, 0, 0};
constexpr SmallDim D_K{0, 0, 0, 0, 1, 0, 0, 0};
constexpr SmallDim D_M3{0, 3, 0, 0, 0, 0, 0, 0};
constexpr SmallDim D_N{1, 1, -2, 0, 0, 0, 0, 0};
constexpr SmallDim D_S{-1, -2, 3, 2, 0, 0, 0, 0};
constexpr SmallDim D_T{1, 0, -2, -1, 0, 0, 0, 0};
constexpr SmallDim D_V{1, 2, -3, -1, 0, 0, 0, 0};
constexpr SmallDim D_W{1, 2, -3, 0, 0, 0, 0, 0};
constexpr SmallDim D_KG{1, 0, 0, 0, 0, 0, 0, 0};
constexpr SmallDim D_SEC{0, 0, 1, 0, 0, 0, 0, 0};
constexpr SmallDim D_M{0, 1, 0, 0, 0, 0, 0, 0};
constexpr SmallDim D_OHM{1, 2, -3, -2, 0, 0, 0, 0};
constexpr SmallDim D_HZ{0, 0, -1, 0, 0, 0, 0, 0};
constexpr SmallDim D_PA{1, -1, -2, 0, 0, 0, 0, 0};
constexpr SmallDim D_WB{1, 2, -2, -1, 0, 0, 0, 0};
constexpr SmallDim D_CD{0, 0, 0, 0, 0, 0, 1, 0};
constexpr SmallDim D_MOL{0, 0, 0, 0, 0, 1, 0, 0};
constexpr SmallDim D_SPEED{0, 1, -1, 0, 0, 0, 0, 0};
constexpr SmallDim D_RAD{0, 0, 0, 0, 0, 0, 0, 1};
constexpr SmallDim D_RPM{0, 0, -1, 0, 0, 0, 0, 1};

// Grouped by the byte length of the symbol, so a lookup compares only symbols of its length.
constexpr SymbolEntry SYMBOLS_1[] = {
    {"%", D_NONE, 0.01, false}, {"A", D_A, 1.0, true},      {"C", D_C, 1.0, true},       {"F", D_F, 1.0, true},
    {"H", D_H, 1.0, true},      {"J", D_J, 1.0, true},      {"K", D_K, 1.0, true},       {"L", D_M3, 0.001, true},
    {"N", D_N, 1.0, true},      {"S", D_S, 1.0, true},      {"T", D_T, 1.0, true},       {"V", D_V, 1.0, true},
    {"W", D_W, 1.0, true},      {"g", D_KG, 0.001, true},   {"h", D_SEC, 3600.0, false}, {"m", D_M, 1.0, true},
    {"s", D_SEC, 1.0, true},    {"t", D_KG, 1000.0, false},
};
constexpr SymbolEntry SYMBOLS_2[] = {
    {"\u03A9", D_OHM, 1.0, true},  // Ω
    {"Hz", D_HZ, 1.0, true},          {"Nm", D_J, 1.0, false},
    {"Pa", D_PA, 1.0, true},          {"VA", D_W, 1.0, true},
    {"Wb", D_WB, 1.0, true},          {"Wh", D_J, 3600.0, true},
    {"cd", D_CD, 1.0, false},         {"eV", D_J, 1.602176634e-19, true},
    {"ft", D_M, 0.3048, false},       {"hp", D_W, 745.6998715822702, false},
    {"hr", D_SEC, 3600.0, false},     {"kg", D_KG, 1.0, false},
    {"mi", D_M, 1609.344, false},     {"yd", D_M, 0.9144, false},
    {"yr", D_SEC, 31557600.0, false},
};
constexpr SymbolEntry SYMBOLS_3[] = {
    {"Cal", D_J, 4184.0, false},
    {"VAr", D_W, 1.0, true},
    {"atm", D_PA, 101325.0, false},
    {"bar", D_PA, 100000.0, true},
    {"cal", D_J, 4.184, true},
    {"day", D_SEC, 86400.0, false},
    {"mho", D_S, 1.0, false},
    {"min", D_SEC, 60.0, false},
    {"mol", D_MOL, 1.0, true},
    {"mph", D_SPEED, 0.44704, false},
    {"ohm", D_OHM, 1.0, true},
    {"rad", D_RAD, 1.0, true},
    {"rpm", D_RPM, 0.10471975511965977, false},
    {"var", D_W, 1.0, true},
};
constexpr SymbolEntry SYMBOLS_4[] = {
    {"mmHg", D_PA, 133.322387415, false},
};

// The bytes of a symbol of at most four bytes as one integer, so a lookup compares integers.
constexpr std::uint32_t pack_bytes(std::string_view t) {
  std::uint32_t k = 0;
  for (char c : t) k = (k << 8) | static_cast<unsigned char>(c);
  return k;
}

template <std::size_t N>
constexpr std::array<std::uint32_t, N> keys_of(const SymbolEntry (&group)[N]) {
  std::array<std::uint32_t, N> keys{};
  for (std::size_t i = 0; i < N; ++i) keys[i] = pack_bytes(group[i].symbol);
  return keys;
}

constexpr auto KEYS_1 = keys_of(SYMBOLS_1);
constexpr auto KEYS_2 = keys_of(SYMBOLS_2);
constexpr auto KEYS_3 = keys_of(SYMBOLS_3);
constexpr auto KEYS_4 = keys_of(SYMBOLS_4);

const SymbolEntry* unit_symbol(std::string_view token) {
  auto find = [&](const auto& keys, const SymbolEntry* group) -> const SymbolEntry* {
    std::uint32_t key = pack_bytes(token);
    for (std::size_t i = 0; i < keys.size(); ++i)
      if (keys[i] == key) return &group[i];
    return nullptr;
  };
  switch (token.size()) {
    case 1:
      return find(KEYS_1, SYMBOLS_1);
    case 2:
      return find(KEYS_2, SYMBOLS_2);
    case 3:
      return find(KEYS_3, SYMBOLS_3);
    case 4:
      return find(KEYS_4, SYMBOLS_4);
    default:
      return nullptr;
  }
}

struct SpecialName {
  std::string_view name;
  SmallDim dim;
  double scale;
  double offset;
};

// Tried only when the table has no entry; none takes a prefix. There is no Fahrenheit scale.
constexpr SpecialName SPECIAL_NAMES[] = {
    {"\u00B0", D_RAD, 0.017453292519943295, 0.0},  // °
    {"deg", D_RAD, 0.017453292519943295, 0.0},
    {"rev", D_RAD, 6.283185307179586, 0.0},
    {"\u00B0C", D_K, 1.0, 273.15},  // °C
    {"degC", D_K, 1.0, 273.15},
};

const SpecialName* special_name(std::string_view token) {
  for (const SpecialName& e : SPECIAL_NAMES)
    if (e.name == token) return &e;
  return nullptr;
}

// The factor of an SI prefix character, or 0 for a character that is none.
double prefix_factor(char32_t c) {
  switch (c) {
    case 'G':
      return 1e9;
    case 'M':
      return 1e6;
    case 'k':
      return 1000.0;
    case 'c':
      return 0.01;
    case 'm':
      return 0.001;
    case 'u':
    case 0xB5:   // µ micro sign
    case 0x3BC:  // μ Greek mu
      return 1e-6;
    case 'n':
      return 1e-9;
    case 'p':
      return 1e-12;
    case 'f':
      return 1e-15;
    default:
      return 0.0;
  }
}

bool set_unit(Unit& u, const SmallDim& dim, double scale, double offset) {
  for (std::size_t i = 0; i < UNIT_DIMS; ++i) u.dim[i] = DimExponent{dim[i], 1};
  u.scale = scale;
  u.offset = offset;
  return true;
}

// [SECTION] Exponent texts

// A signed 64-bit integer: an optional "+" or "-", then one or more ASCII digits.
std::optional<std::int64_t> read_i64(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  // Accumulate the magnitude negatively, so INT64_MIN reads as well.
  std::int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    int d = c - '0';
    if (v < (INT64_MIN + d) / 10) return std::nullopt;
    v = v * 10 - d;
  }
  if (!negative) {
    if (v == INT64_MIN) return std::nullopt;
    v = -v;
  }
  return v;
}

}  // namespace

std::optional<DimExponent> unit_read_exponent(std::string_view text) {
  text = utf8_trim_space(text);
  if (std::size_t slash = text.find('/'); slash != std::string_view::npos) {
    auto num = read_i64(utf8_trim_space(text.substr(0, slash)));
    auto den = read_i64(utf8_trim_space(text.substr(slash + 1)));
    if (!num || !den || *den == 0) return std::nullopt;
    return reduce(*num, *den);
  }
  if (std::size_t point = text.find('.'); point != std::string_view::npos) {
    std::string_view int_part = text.substr(0, point), frac = text.substr(point + 1);
    bool negative = text[0] == '-';
    while (!int_part.empty() && (int_part[0] == '+' || int_part[0] == '-')) int_part.remove_prefix(1);
    // The digits of both parts read as one integer over 10^(fraction digits).
    if (int_part.size() + frac.size() == 0 || frac.size() > 18) return std::nullopt;
    std::int64_t v = 0;
    for (std::string_view part : {int_part, frac}) {
      for (char c : part) {
        if (c < '0' || c > '9') return std::nullopt;
        int d = c - '0';
        if (v > (INT64_MAX - d) / 10) return std::nullopt;
        v = v * 10 + d;
      }
    }
    std::int64_t den = 1;
    for (std::size_t i = 0; i < frac.size(); ++i) den *= 10;
    return reduce(negative ? -Wide(v) : Wide(v), den);
  }
  auto v = read_i64(text);
  if (!v) return std::nullopt;
  return DimExponent{*v, 1};
}

namespace {

// [SECTION] Tokens

struct Token {
  std::uint16_t begin;
  std::uint16_t end;
};

// At most one token per character of a text within the length limit.
struct Tokens {
  std::string_view text;  // the normalised text the tokens point into
  std::array<Token, UNIT_MAX_CHARS> items;
  std::size_t count = 0;
  std::size_t pos = 0;

  std::string_view at(std::size_t i) const { return text.substr(items[i].begin, items[i].end - items[i].begin); }
};

// Cuts the normalised, trimmed text (at most UNIT_MAX_CHARS characters) into tokens; false when
// a character does not fit the grammar.
bool tokenize(std::string_view s, Tokens& out) {
  out.text = s;
  std::size_t i = 0, len = 0;
  auto peek = [&](std::size_t at, std::size_t& n) -> char32_t {
    if (at >= s.size()) {
      n = 0;
      return 0;
    }
    return decode(s, at, n);
  };
  auto push = [&](std::size_t b, std::size_t e) {
    out.items[out.count++] = Token{static_cast<std::uint16_t>(b), static_cast<std::uint16_t>(e)};
  };
  while (i < s.size()) {
    char32_t c = decode(s, i, len);
    if (utf8_is_space(c)) {
      i += len;
      continue;
    }
    std::size_t start = i;
    if (c == '(' || c == ')' || c == '*' || c == '/' || c == '%') {
      push(i, i + 1);
      i += 1;
    } else if (c == '1') {
      std::size_t n;
      char32_t next = peek(i + 1, n);
      if (n != 0 && (is_alphanumeric(next) || next == '.' || next == '_')) return false;
      push(i, i + 1);
      i += 1;
    } else if (c == '^') {
      std::size_t j = i + 1, n;
      if (j < s.size() && s[j] == '(') {
        // "^(" [ws] ["-"] digits [ws] ["/" [ws] digits] [ws] ")"
        ++j;
        auto skip_space = [&] {
          while (j < s.size() && utf8_is_space(peek(j, n))) j += n;
        };
        auto digits = [&] {
          std::size_t k = j;
          while (j < s.size() && is_digit(static_cast<unsigned char>(s[j]))) ++j;
          return j > k;
        };
        skip_space();
        if (j < s.size() && s[j] == '-') ++j;
        if (!digits()) return false;
        skip_space();
        if (j < s.size() && s[j] == '/') {
          ++j;
          skip_space();
          if (!digits()) return false;
          skip_space();
        }
        if (j >= s.size() || s[j] != ')') return false;
        ++j;
      } else {
        // "^" ["-"] digits ["." digits]
        if (j < s.size() && s[j] == '-') ++j;
        std::size_t k = j;
        while (j < s.size() && is_digit(static_cast<unsigned char>(s[j]))) ++j;
        if (j == k) return false;
        if (j + 1 < s.size() && s[j] == '.' && is_digit(static_cast<unsigned char>(s[j + 1]))) {
          ++j;
          while (j < s.size() && is_digit(static_cast<unsigned char>(s[j]))) ++j;
        }
      }
      push(start, j);
      i = j;
    } else if (is_word_char(c)) {
      std::size_t j = i, n;
      while (j < s.size() && is_word_char(peek(j, n))) j += n;
      push(start, j);
      i = j;
    } else {
      return false;
    }
  }
  return true;
}

// [SECTION] Products and factors

// A failure of the parse: the message, or, for the messages that name the caller's text, only
// which of them it is (the text is added once, at the end).
enum class Fail : std::uint8_t {
  None,
  NotAUnit,
  Unknown,  // names the token kept in `token`
  Unbalanced,
  OffsetCombined,
  OffsetPower,
  ExponentRange,
  ScaleRange,
};

// The parser writes each factor into the caller's Unit and answers false on a failure, which it
// records in `fail`.
struct Parser {
  Tokens& toks;
  Fail fail = Fail::None;
  std::string_view token;  // the unknown word

  static bool scale_ok(double s) { return std::isfinite(s) && s > 0.0; }

  static bool all_whole(const Dimension& d) {
    bool whole = true;
    for (const DimExponent& e : d) whole &= e.den == 1;
    return whole;
  }

  // Each exponent of `left` plus (or minus) the one of `right`.
  static bool combine_dims(Dimension& left, const Dimension& right, bool subtract) {
    if (all_whole(left) && all_whole(right)) {
      bool overflow = false;
      for (std::size_t i = 0; i < UNIT_DIMS; ++i)
        overflow |= subtract ? __builtin_sub_overflow(left[i].num, right[i].num, &left[i].num)
                             : __builtin_add_overflow(left[i].num, right[i].num, &left[i].num);
      return !overflow;
    }
    for (std::size_t i = 0; i < UNIT_DIMS; ++i) {
      auto r = subtract ? unit_exp_sub(left[i], right[i]) : unit_exp_add(left[i], right[i]);
      if (!r) return false;
      left[i] = *r;
    }
    return true;
  }

  // Every exponent times p.
  static bool unit_dims_pow(Dimension& d, DimExponent p) {
    if (p.den == 1 && all_whole(d)) {
      bool overflow = false;
      for (DimExponent& e : d) overflow |= __builtin_mul_overflow(e.num, p.num, &e.num);
      return !overflow;
    }
    for (DimExponent& e : d) {
      auto r = unit_exp_mul(e, p);
      if (!r) return false;
      e = *r;
    }
    return true;
  }

  bool product(Unit& left) {
    if (!factor(left)) return false;
    while (toks.pos < toks.count) {
      std::string_view op = toks.at(toks.pos);
      if (op != "*" && op != "/") break;
      ++toks.pos;
      Unit right;
      if (!factor(right)) return false;
      if (left.offset != 0.0 || right.offset != 0.0) return failed(Fail::OffsetCombined);
      bool divide = op == "/";
      if (!combine_dims(left.dim, right.dim, divide)) return failed(Fail::ExponentRange);
      left.scale = divide ? left.scale / right.scale : left.scale * right.scale;
      left.offset = 0.0;
      if (!scale_ok(left.scale)) return failed(Fail::ScaleRange);
    }
    return true;
  }

  bool factor(Unit& u) {
    if (toks.pos >= toks.count) return failed(Fail::NotAUnit);
    std::string_view t = toks.at(toks.pos++);
    if (t == "1") {
      u = Unit{};
    } else if (t == "(") {
      if (!product(u)) return false;
      if (toks.pos >= toks.count || toks.at(toks.pos) != ")") return failed(Fail::Unbalanced);
      ++toks.pos;
    } else if (t[0] == ')' || t[0] == '*' || t[0] == '/' || t[0] == '^') {
      return failed(Fail::NotAUnit);
    } else if (!word(t, u)) {
      token = t;
      return failed(Fail::Unknown);
    }
    if (toks.pos < toks.count && toks.at(toks.pos)[0] == '^') {
      std::string_view e = toks.at(toks.pos).substr(1);
      auto strip = [](char c) { return c == ' ' || c == '(' || c == ')'; };
      while (!e.empty() && strip(e.front())) e.remove_prefix(1);
      while (!e.empty() && strip(e.back())) e.remove_suffix(1);
      // Remove every space; the token holds at most UNIT_MAX_CHARS characters.
      char buf[4 * UNIT_MAX_CHARS];
      std::size_t n = 0;
      for (char c : e)
        if (c != ' ') buf[n++] = c;
      std::optional<DimExponent> p = unit_read_exponent(std::string_view(buf, n));
      if (!p) return failed(Fail::NotAUnit);
      if (u.offset != 0.0) return failed(Fail::OffsetPower);
      ++toks.pos;
      // 1 to any power is 1.
      if (u.scale != 1.0) u.scale = math_pow(u.scale, static_cast<double>(p->num) / static_cast<double>(p->den));
      if (!unit_dims_pow(u.dim, *p)) return failed(Fail::ExponentRange);
      if (!scale_ok(u.scale)) return failed(Fail::ScaleRange);
    }
    return true;
  }

  // A table symbol, a special name, or a prefixed symbol that takes a prefix.
  static bool word(std::string_view t, Unit& u) {
    if (const SymbolEntry* e = unit_symbol(t)) return set_unit(u, e->dim, e->scale, 0.0);
    if (const SpecialName* e = special_name(t)) return set_unit(u, e->dim, e->scale, e->offset);
    std::size_t len = 0;
    char32_t first = decode(t, 0, len);
    if (len < t.size()) {
      double factor = prefix_factor(first);
      const SymbolEntry* e = factor != 0.0 ? unit_symbol(t.substr(len)) : nullptr;
      if (e && e->prefixable) return set_unit(u, e->dim, factor * e->scale, 0.0);
    }
    return false;
  }

  bool failed(Fail f) {
    fail = f;
    return false;
  }
};

}  // namespace

// [SECTION] unit_parse

UnitParsed unit_parse(std::string_view text) {
  auto not_a_unit = [&] { return UnitParsed{std::nullopt, "not a unit: " + std::string(text)}; };

  // Normalise each character, then replace "**" with "^" from left to right. ASCII text without
  // "**" is already normal.
  bool ascii = true;
  for (char c : text) ascii &= static_cast<unsigned char>(c) < 0x80;
  std::string norm;
  std::string_view s = text;
  if (!ascii || text.find("**") != std::string_view::npos) {
    norm.reserve(text.size());
    for (std::size_t i = 0, len = 0; i < text.size(); i += len) {
      char32_t c = decode(text, i, len);
      if (const char* r = c >= 0x80 ? unit_normalize_char(c) : nullptr)
        norm += r;
      else
        norm.append(text.substr(i, len));
    }
    std::size_t out = 0;
    for (std::size_t i = 0; i < norm.size(); ++i) {
      if (norm[i] == '*' && i + 1 < norm.size() && norm[i + 1] == '*') {
        norm[out++] = '^';
        ++i;
      } else {
        norm[out++] = norm[i];
      }
    }
    norm.resize(out);
    s = norm;
  }
  s = utf8_trim_space(s);
  std::size_t chars = s.size();
  if (!ascii) {
    chars = 0;
    for (std::size_t i = 0, len = 0; i < s.size(); i += len) {
      decode(s, i, len);
      ++chars;
    }
  }
  if (chars == 0 || chars > UNIT_MAX_CHARS) return {std::nullopt, "empty or oversized unit"};

  Tokens toks;
  if (!tokenize(s, toks)) return not_a_unit();
  Parser p{toks, Fail::None, {}};
  Unit u;
  bool ok = p.product(u);
  if (ok && toks.pos < toks.count) return not_a_unit();
  if (ok) return {u, {}};
  switch (p.fail) {
    case Fail::Unknown:
      return {std::nullopt, "unknown unit: " + std::string(p.token)};
    case Fail::Unbalanced:
      return {std::nullopt, "unbalanced parenthesis"};
    case Fail::OffsetCombined:
      return {std::nullopt, "an offset unit cannot be combined with another unit"};
    case Fail::OffsetPower:
      return {std::nullopt, "an offset unit cannot be raised to a power"};
    case Fail::ExponentRange:
      return {std::nullopt, "unit exponent out of range: " + std::string(text)};
    case Fail::ScaleRange:
      return {std::nullopt, "unit scale out of range: " + std::string(text)};
    case Fail::NotAUnit:
    case Fail::None:
      break;
  }
  return not_a_unit();
}
