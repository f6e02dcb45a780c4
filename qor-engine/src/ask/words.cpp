// The question reader's words: tokenizer, word normalisation, content words, stop words, trimming.
//
// [SECTION] Characters
// [SECTION] Numbers
// [SECTION] Tokenizer
// [SECTION] Words
// [SECTION] Trimming
#include "ask/words.h"

#include <locale.h>
#include <unicode/uchar.h>

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <unordered_set>

#include "py/strmethods.h"
#include "utf8.h"

// [SECTION] Characters

namespace {

// ASCII digits only: a number token can begin only with these, while other Numeric characters can
// appear only inside a word.
bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }
bool is_ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// An ASCII letter, or a character from U+00AA on with the Alphabetic property.
bool is_alpha(char32_t c) {
  // ASCII takes the letter test directly and skips the property lookup.
  if (c < 0x80) return is_ascii_letter(c);
  return str_is_alphabetic(c);
}

// The Numeric property: general categories Nd, Nl and No.
bool is_numeric(char32_t c) {
  if (c < 0x80) return is_digit(c);
  int8_t t = u_charType(static_cast<UChar32>(c));
  return t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
}

// A digit cannot begin a word, so "2x" reads as the number 2 followed by the word "x".
bool word_start(char32_t c) { return c == '_' || is_alpha(c); }

bool word_inner(char32_t c) { return c == '_' || is_alpha(c) || is_numeric(c); }

// Only ASCII characters can match, which also keeps the narrowing cast to char from turning a
// wider character into a set member.
bool in_set(char32_t c, std::string_view set) { return c < 0x80 && set.find(static_cast<char>(c)) != set.npos; }

// The first ASK_MAX_CHARS characters of `text` after the typographic clean-up. Invalid bytes read
// as U+FFFD first. Valid or not, a character takes at most 4 bytes, so the first 4 × ASK_MAX_CHARS
// bytes hold every character that is read.
std::vector<char32_t> clean_characters(std::string_view text) {
  std::string_view head = text.substr(0, std::min(text.size(), 4 * ASK_MAX_CHARS));
  // Declared outside the branch because head views it after the branch when the input had invalid
  // bytes.
  std::string lossy;
  if (!utf8_valid(head)) {
    lossy = utf8_lossy(head);
    head = lossy;
  }
  std::vector<char32_t> out;
  out.reserve(std::min<std::size_t>(head.size(), ASK_MAX_CHARS) + 8);
  std::size_t i = 0;
  // k counts characters read, not pushed: U+2264 and U+2265 push two each, so out may hold more
  // than ASK_MAX_CHARS entries.
  for (std::size_t k = 0; k < ASK_MAX_CHARS && i < head.size(); ++k) {
    // ASCII bytes are taken in place; otherwise utf8_next decodes one character and advances i
    // itself.
    char32_t c =
        static_cast<unsigned char>(head[i]) < 0x80 ? static_cast<unsigned char>(head[i++]) : utf8_next(head, i);
    switch (c) {
      case 0x2212:
      case 0x2013:
      case 0x2014:
        out.push_back('-');
        break;
      case 0x2018:
      case 0x2019:
        out.push_back('\'');
        break;
      case 0x201C:
      case 0x201D:
        out.push_back('"');
        break;
      case 0x00A0:
        out.push_back(' ');
        break;
      case 0x00B7:
      case 0x00D7:
      case 0x22C5:
        out.push_back('*');
        break;
      case 0x2264:
        out.push_back('<'), out.push_back('=');
        break;
      case 0x2265:
        out.push_back('>'), out.push_back('=');
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

// Encodes the half-open range [from, to) of c; the reserve of one byte per character is only a
// lower bound for non-ASCII text.
std::string encode(const std::vector<char32_t>& c, std::size_t from, std::size_t to) {
  std::string out;
  out.reserve(to - from);
  for (std::size_t k = from; k < to; ++k) {
    if (c[k] < 0x80) {
      out.push_back(static_cast<char>(c[k]));
    } else {
      utf8_append(out, c[k]);
    }
  }
  return out;
}

// Only text with a byte of 0x80 or more needs the full mapping; pure ASCII takes the byte-wise
// lowering.
std::string lower(const std::string& raw) {
  for (unsigned char b : raw) {
    if (b >= 0x80) return str_lower(raw);
  }
  return utf8_ascii_lower(raw);
}

}  // namespace

// [SECTION] Numbers

double ask_read_decimal(std::string_view text) {
  std::string_view t = text;
  bool negative = false;
  // from_chars accepts no leading '+', so either sign is stripped here and applied at the end,
  // which also turns "-0" into -0.0.
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  double x = 0.0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), x, std::chars_format::general);
  // A text that from_chars stops short of, not only one out of range, also goes to the fallback.
  if (ec != std::errc() || end != t.data() + t.size()) {
    // Beyond the range from_chars answers out_of_range and leaves x unset; the C library's reader
    // in the "C" locale gives the correctly rounded value there: an infinity, a subnormal or zero.
    static locale_t const c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    // strtod_l needs a NUL-terminated string, which a string_view does not guarantee.
    std::string copy(t);
    char* stop = nullptr;
    x = strtod_l(copy.c_str(), &stop, c_locale);
    if (stop != copy.c_str() + copy.size()) x = 0.0;  // not a decimal text: never reached by the tokenizer
  }
  return negative ? -x : x;
}

// [SECTION] Tokenizer

namespace {

// Reads the cleaned characters once, left to right, through run(); each helper returns the index
// just past its token, and push or paren_list appends to out. c and out are borrowed from
// ask_tokenize for one call.
struct Scanner {
  const std::vector<char32_t>& c;
  std::vector<QuestionToken>& out;
  // Initialised from c, which is declared first, so the reference is bound before n reads it.
  std::size_t n = c.size();

  bool at(std::size_t i, bool (*p)(char32_t)) const { return i < n && p(c[i]); }

  void push(std::size_t from, std::size_t to, TokenKind kind, bool after_space, double value) {
    QuestionToken t;
    t.raw = encode(c, from, to);
    t.text = lower(t.raw);
    t.value = value;
    t.after_space = after_space;
    t.kind = kind;
    out.push_back(std::move(t));
  }

  // A sign begins a number only before a digit or ".digit" and only at the start, after white
  // space or after one of "([{,=:;<>": "x-1" gives the word "x", the Other "-" and the number 1,
  // while "(-1" keeps -1 whole.
  bool number_starts(std::size_t i) const {
    char32_t ch = c[i];
    if (is_digit(ch)) return true;
    if (ch == '.') return at(i + 1, is_digit);
    if (ch != '+' && ch != '-') return false;
    bool digit_follows = at(i + 1, is_digit) || (i + 1 < n && c[i + 1] == '.' && at(i + 2, is_digit));
    if (!digit_follows) return false;
    return i == 0 || utf8_is_space(c[i - 1]) || in_set(c[i - 1], "([{,=:;<>");
  }

  // The end of the number that starts at i.
  std::size_t number_end(std::size_t i) const {
    if (c[i] == '+' || c[i] == '-') ++i;
    while (at(i, is_digit)) ++i;
    if (i < n && c[i] == '.' && at(i + 1, is_digit)) {
      ++i;
      while (at(i, is_digit)) ++i;
    }
    if (i < n && (c[i] == 'e' || c[i] == 'E')) {
      std::size_t j = i + 1;
      if (j < n && (c[j] == '+' || c[j] == '-')) ++j;
      if (at(j, is_digit)) {
        while (at(j, is_digit)) ++j;
        if (!at(j, is_alpha)) i = j;
      }
    }
    return i;
  }

  // c[i] already passed word_start. A "-" or "'" stays inside only when a letter follows it, so
  // "x-ray" and "don't" are single words, but "x-2" ends the word at "x".
  std::size_t word_end(std::size_t i) const {
    ++i;
    while (i < n) {
      char32_t ch = c[i];
      if (word_inner(ch)) {
        ++i;
      } else if ((ch == '-' || ch == '\'') && at(i + 1, is_alpha)) {
        ++i;
      } else {
        break;
      }
    }
    return i;
  }

  // A decimal number with an optional sign, at least one digit and an optional exponent.
  static bool decimal_piece(const std::vector<char32_t>& p) {
    // The whole piece must be consumed, so "1.2.3" fails at its second "." and "1e" fails for want
    // of exponent digits.
    std::size_t i = 0, m = p.size();
    if (i < m && (p[i] == '+' || p[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < m && is_digit(p[i])) ++i, ++digits;
    if (i < m && p[i] == '.') {
      ++i;
      while (i < m && is_digit(p[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < m && (p[i] == 'e' || p[i] == 'E')) {
      ++i;
      if (i < m && (p[i] == '+' || p[i] == '-')) ++i;
      std::size_t exp = 0;
      while (i < m && is_digit(p[i])) ++i, ++exp;
      if (exp == 0) return false;
    }
    return i == m;
  }

  // A parenthesised list of numbers at i ("("): the end after its ")", or 0 when it is none.
  std::size_t paren_list(std::size_t i, bool after_space) {
    if (i + 1 >= n) return 0;
    // The first "(" or ")" after i must be a ")", so a nested "(" makes this no list.
    std::size_t close = i + 1;
    while (close < n && c[close] != '(' && c[close] != ')') ++close;
    if (close >= n || c[close] != ')') return 0;
    std::vector<std::vector<char32_t>> pieces(1);
    for (std::size_t k = i + 1; k < close; ++k) {
      if (c[k] == ',') {
        if (pieces.size() >= ASK_MAX_CHARS) return 0;
        pieces.emplace_back();
      } else {
        pieces.back().push_back(c[k]);
      }
    }
    // At least one comma is needed: "(5)" is no list, and its "(" goes on to become an Other
    // token.
    if (pieces.size() < 2) return 0;
    for (auto& p : pieces) {
      std::size_t a = 0, b = p.size();
      while (a < b && utf8_is_space(p[a])) ++a;
      while (b > a && utf8_is_space(p[b - 1])) --b;
      p = std::vector<char32_t>(p.begin() + static_cast<std::ptrdiff_t>(a), p.begin() + static_cast<std::ptrdiff_t>(b));
      bool digit = false;
      for (char32_t ch : p) {
        if (is_digit(ch)) {
          digit = true;
        } else if (!in_set(ch, "+-.eE")) {
          return 0;
        }
      }
      if (p.empty() || !digit || !decimal_piece(p)) return 0;
    }
    QuestionToken t;
    t.raw.push_back('(');  // assigning "(" draws GCC 12's false -Wrestrict alarm on one-character literals
    // Every kept character is ASCII after the checks above, so the cast to char is exact; pieces
    // are rejoined with ", ", so "(1,2 )" reads as "(1, 2)".
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      if (k) t.raw += ", ";
      for (char32_t ch : pieces[k]) t.raw.push_back(static_cast<char>(ch));
    }
    t.raw += ")";
    t.text = t.raw;
    t.value = std::numeric_limits<double>::quiet_NaN();
    t.after_space = after_space;
    t.kind = TokenKind::List;
    out.push_back(std::move(t));
    return close + 1;
  }

  // A bracketed list at i ("["): the end after its closing "]", or 0 when the depth never returns to 0.
  std::size_t bracket_list(std::size_t i) const {
    // c[i] is '[', so the first step raises depth to 1 and the scan returns the moment it falls
    // back to 0; the decrement never wraps. "[1, [2]] x" ends after the second "]"; an unclosed
    // "[1" gives 0 and its "[" becomes an Other token.
    std::size_t depth = 0;
    for (std::size_t k = i; k < n; ++k) {
      if (c[k] == '[') {
        ++depth;
      } else if (c[k] == ']') {
        if (--depth == 0) return k + 1;
      }
    }
    return 0;
  }

  void run() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::size_t i = 0;
    // Stops once ASK_MAX_TOKENS tokens exist, leaving the rest unread. Lists are tried before
    // numbers, numbers before words, and a character that begins none of them becomes a
    // one-character Other token.
    while (i < n && out.size() < ASK_MAX_TOKENS) {
      char32_t ch = c[i];
      if (utf8_is_space(ch)) {
        ++i;
        continue;
      }
      // White space never becomes a token, so after_space is its only trace; i == 0 covers the
      // first character of the text.
      bool after_space = i == 0 || utf8_is_space(c[i - 1]);
      if (ch == '(') {
        if (std::size_t end = paren_list(i, after_space)) {
          i = end;
          continue;
        }
      } else if (ch == '[') {
        if (std::size_t end = bracket_list(i)) {
          push(i, end, TokenKind::List, after_space, nan);
          i = end;
          continue;
        }
      }
      if (number_starts(i)) {
        std::size_t end = number_end(i);
        push(i, end, TokenKind::Number, after_space, nan);
        // The value is read from the encoded raw text, so "-1.5e3" gives -1500.
        out.back().value = ask_read_decimal(out.back().raw);
        i = end;
      } else if (word_start(ch)) {
        std::size_t end = word_end(i);
        push(i, end, TokenKind::Word, after_space, nan);
        i = end;
      } else {
        push(i, i + 1, TokenKind::Other, after_space, nan);
        ++i;
      }
    }
  }
};

}  // namespace

std::vector<QuestionToken> ask_tokenize(std::string_view text) {
  std::vector<char32_t> chars = clean_characters(text);
  std::vector<QuestionToken> out;
  Scanner{chars, out}.run();
  return out;
}

// [SECTION] Words

const std::array<std::string_view, 110> ASK_STOP_WORDS = {
    "a",     "an",     "the",     "of",        "in",        "on",      "at",       "to",     "for",      "and",
    "or",    "is",     "are",     "was",       "were",      "be",      "been",     "by",     "with",     "from",
    "as",    "that",   "this",    "these",     "those",     "it",      "its",      "what",   "which",    "who",
    "whom",  "find",   "compute", "calculate", "determine", "given",   "give",     "using",  "use",      "how",
    "does",  "do",     "if",      "when",      "where",     "there",   "then",     "than",   "into",     "per",
    "has",   "have",   "had",     "will",      "would",     "can",     "could",    "should", "must",     "we",
    "you",   "your",   "our",     "i",         "me",        "my",      "they",     "their",  "he",       "she",
    "his",   "her",    "them",    "so",        "such",      "each",    "any",      "all",    "some",     "about",
    "after", "before", "over",    "under",     "between",   "through", "during",   "out",    "up",       "down",
    "off",   "not",    "no",      "only",      "also",      "very",    "just",     "please", "evaluate", "obtain",
    "get",   "whats",  "what's",  "let",       "suppose",   "assume",  "consider", "value",  "result",   "answer"};

bool ask_is_stop_word(std::string_view word) {
  static const std::unordered_set<std::string_view> set(ASK_STOP_WORDS.begin(), ASK_STOP_WORDS.end());
  // No stop word is longer than 9 bytes, so longer words are rejected without hashing.
  return word.size() <= 9 && set.count(word) != 0;
}

std::string ask_normalize_word(std::string_view word) {
  // "times" is kept whole, where the plural rule below would make it "time".
  if (word == "times") return std::string(word);
  struct Greek {
    std::string_view letter, name;
  };
  static constexpr Greek GREEK[] = {{"\u03C3", "sigma"}, {"\u03BC", "mu"},    {"\u00B5", "mu"},    {"\u03BB", "lambda"},
                                    {"\u03B1", "alpha"}, {"\u03B2", "beta"},  {"\u03C1", "rho"},   {"\u03B8", "theta"},
                                    {"\u03C9", "omega"}, {"\u03B4", "delta"}, {"\u0394", "delta"}, {"\u03C0", "pi"}};
  // Every listed letter is two bytes of UTF-8, so only two-byte words are compared.
  if (word.size() == 2) {
    for (const Greek& g : GREEK) {
      if (word == g.letter) return std::string(g.name);
    }
  }
  std::size_t chars = 0;
  // Counts characters by skipping continuation bytes, so the limits below are in characters, not
  // bytes.
  for (unsigned char b : word) chars += !utf8_is_continuation(b);
  if (chars <= 3) return std::string(word);
  // "ies" needs 5 or more characters: "densities" gives "density", while the 4-character "ties"
  // falls to the rule below and gives "tie".
  if (chars >= 5 && word.ends_with("ies")) return std::string(word.substr(0, word.size() - 3)) + "y";
  if (word.ends_with('s') && !word.ends_with("ss") && !word.ends_with("us") && !word.ends_with("is"))
    return std::string(word.substr(0, word.size() - 1));
  return std::string(word);
}

std::vector<std::string> ask_content_words(std::string_view text) {
  std::vector<std::string> out;
  for (const QuestionToken& t : ask_tokenize(text)) {
    if (t.kind != TokenKind::Word) continue;
    std::string bare;
    bare.reserve(t.text.size());
    // Apostrophes are dropped before any check, so "don't" is kept as "dont".
    for (char b : t.text) {
      if (b != '\'') bare.push_back(b);
    }
    std::string normal = ask_normalize_word(bare);
    // The bare form is tested too, so a stop word whose normalised form is not one, such as "does"
    // -> "doe", is still skipped.
    if (!ask_is_stop_word(bare) && !ask_is_stop_word(normal)) out.push_back(std::move(normal));
    // A hyphenated word also adds its pieces after its own whole form: "half-lives" gives
    // "half-live", "half" and "live".
    if (bare.find('-') == std::string::npos) continue;
    std::string_view rest = bare;
    while (true) {
      std::size_t dash = rest.find('-');
      std::string_view piece = rest.substr(0, dash);
      // Pieces are checked for stop words before normalising, unlike the whole word, which is
      // checked in both forms.
      if (!piece.empty() && !ask_is_stop_word(piece)) out.push_back(ask_normalize_word(piece));
      if (dash == std::string_view::npos) break;
      rest.remove_prefix(dash + 1);
    }
  }
  return out;
}

// [SECTION] Trimming

const std::array<std::pair<std::string_view, std::string_view>, 19> LEADING_FILLERS = {{
    {"please", ""},    {"can", "you"},   {"could", "you"}, {"what", "is"},  {"what", "are"},
    {"what's", ""},    {"whats", ""},    {"find", ""},     {"compute", ""}, {"calculate", ""},
    {"determine", ""}, {"evaluate", ""}, {"give", ""},     {"get", ""},     {"obtain", ""},
    {"tell", "me"},    {"work", "out"},  {"me", ""},       {"the", ""},
}};

std::pair<std::size_t, std::size_t> ask_strip_fillers(const std::vector<QuestionToken>& tokens) {
  const std::size_t count = tokens.size();
  auto word_is = [&](std::size_t i, std::string_view w) {
    return tokens[i].kind == TokenKind::Word && tokens[i].text == w;
  };
  std::size_t start = 0;
  bool removed = true;
  // Each match restarts the table from its top, so phrases are removed in any order and
  // repeatedly: "please can you find the x" keeps only "x".
  while (removed && start < count) {
    removed = false;
    for (const auto& [first, second] : LEADING_FILLERS) {
      std::size_t words = second.empty() ? 1 : 2;
      // A phrase is removed only when at least one token follows it, so "find" alone stays; start
      // < count holds here, so the subtraction never wraps.
      if (count - start <= words) continue;
      if (!word_is(start, first) || (words == 2 && !word_is(start + 1, second))) continue;
      start += words;
      removed = true;
      break;
    }
  }
  std::size_t end = count;
  // Other tokens hold one character, so finding raw in ".?!" matches exactly those three; stopping
  // at start keeps the range from inverting, and a lone "?" gives the empty range [0, 0).
  while (end > start && tokens[end - 1].kind == TokenKind::Other &&
         std::string_view(".?!").find(tokens[end - 1].raw) != std::string_view::npos)
    --end;
  return {start, end};
}
