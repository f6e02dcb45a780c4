// The question reader's words: the tokenizer through which every stage of the reader and the
// search ranking sees a text, the matching form of one word, the content words of a text, the
// stop words, and the trimming of a tokenized question (leading fillers, trailing punctuation).
//
// [SECTION] Tokens
// [SECTION] Words
// [SECTION] Trimming
//
// Texts are UTF-8. Bytes that are not UTF-8 read as U+FFFD, one per maximal ill-formed subpart;
// nothing reads past the text. Lengths and limits count Unicode scalar values. Case mapping is
// ICU's full lower-case mapping in the root locale; white space, Alphabetic and Numeric are ICU's
// Unicode properties.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// [SECTION] Tokens

// A text is read up to its first ASK_MAX_CHARS characters and gives at most ASK_MAX_TOKENS
// tokens; a list of exactly ASK_MAX_TOKENS tokens may have lost the rest of the text.
inline constexpr std::size_t ASK_MAX_CHARS = 2000;
inline constexpr std::size_t ASK_MAX_TOKENS = 400;

enum class TokenKind : unsigned char {
  Word = 0,    // letters, digits after the first letter, inner "-" and "'" ("x-ray", "co2", "don't")
  Number = 1,  // a decimal number with its sign and exponent ("-5", "1.5e3")
  List = 2,    // a parenthesised list of numbers "(1, 2)" or a bracketed list "[...]"
  Other = 3,   // one character that begins nothing else: punctuation, operators, "°", a lone bracket
};

struct QuestionToken {
  std::string text;  // raw lower-cased (full mapping); a parenthesised list: its rebuilt raw text
  std::string raw;   // the characters after the typographic clean-up, case kept
  double value;      // a number token's value (never NaN); NaN for every other kind
  bool after_space;  // the token begins the text or follows a white-space character
  TokenKind kind;
};

// The tokens of `text` in text order, at most ASK_MAX_TOKENS. Typographic variants are cleaned
// first: U+2212, U+2013, U+2014 to "-"; U+2018, U+2019 to "'"; U+201C, U+201D to '"'; U+00A0 to a
// space; U+00B7, U+00D7, U+22C5 to "*"; U+2264 to "<=" and U+2265 to ">=".
std::vector<QuestionToken> ask_tokenize(std::string_view text);

// The number a number token's raw text reads as: the nearest double, ±infinity beyond the range,
// ±0 below it. The text is a decimal number with an optional sign and exponent.
double ask_read_decimal(std::string_view text);

// [SECTION] Words

// The 110 stop words that every reader skips.
extern const std::array<std::string_view, 110> ASK_STOP_WORDS;
bool ask_is_stop_word(std::string_view word);

// The matching form of a lower-cased word: single Greek letters spelled out ("σ" -> "sigma"),
// plural endings removed ("densities" -> "density", "waves" -> "wave"; "mass", "radius", "axis"
// and words of up to 3 characters stay; "times" stays).
std::string ask_normalize_word(std::string_view word);

// The content words of `text` in text order, repeats kept: each word token without its
// apostrophes, normalised, unless the bare or the normalised form is a stop word; a word with
// "-" is followed by the normalised form of each non-empty piece that is not itself a stop word.
std::vector<std::string> ask_content_words(std::string_view text);

// [SECTION] Trimming

// The 19 lead-in phrases that trimming removes from the front of a question, in the order tried.
extern const std::array<std::pair<std::string_view, std::string_view>, 19> LEADING_FILLERS;

// The core of a tokenized question as the token range [first, second): leading filler phrases
// removed (each needs a token after it), then trailing ".", "?" and "!" tokens.
std::pair<std::size_t, std::size_t> ask_strip_fillers(const std::vector<QuestionToken>& tokens);
