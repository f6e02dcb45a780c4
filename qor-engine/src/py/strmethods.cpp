// Text values: the string methods called by name, translate, and the text primitives under them.
//
// [SECTION] Characters
// [SECTION] Case mapping
// [SECTION] Substring search
// [SECTION] Arguments
// [SECTION] Methods
// [SECTION] Method table
// [SECTION] translate
#include "py/strmethods.h"

#include <unicode/ucasemap.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <unordered_map>
#include <vector>

#include "panic.h"
#include "py/compare.h"
#include "py/containers.h"
#include "py/kind_methods.h"
#include "utf8.h"

namespace {

bool is_ascii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

std::size_t char_count(std::string_view text) { return utf8_length(text); }

}  // namespace

// [SECTION] Characters

bool str_is_alphabetic(char32_t c) {
  if (c < 0x80) return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
  return c >= 0xAA && u_isUAlphabetic(static_cast<UChar32>(c));
}

namespace {

bool is_uppercase(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z';
  return u_isUUppercase(static_cast<UChar32>(c));
}

bool is_lowercase(char32_t c) {
  if (c < 0x80) return c >= 'a' && c <= 'z';
  return u_isULowercase(static_cast<UChar32>(c));
}

// The text without its longest prefix (from_start) and suffix (from_end) of characters that
// `strip` takes: str.strip, lstrip and rstrip with a chars argument.
template <class Pred>
std::string_view strip_by(std::string_view text, bool from_start, bool from_end, Pred strip) {
  std::size_t begin = 0, end = text.size();
  if (from_start) {
    while (begin < end) {
      std::size_t next = begin;
      if (!strip(utf8_next(text, next))) break;
      begin = next;
    }
  }
  if (from_end) {
    while (end > begin) {
      std::size_t lead = end - 1;
      while (lead > begin && utf8_is_continuation(static_cast<unsigned char>(text[lead]))) --lead;
      std::size_t k = lead;
      if (!strip(utf8_next(text, k))) break;
      end = lead;
    }
  }
  return text.substr(begin, end - begin);
}

}  // namespace

// [SECTION] Case mapping

namespace {

enum class CaseTo { Upper, Lower };

// ICU's full case mapping of UTF-8 text in the root locale (never the process locale, which could
// be Turkish or Lithuanian), appended to `out`; lower applies the final-sigma rule within the text.
void icu_case_into(std::string& out, std::string_view text, CaseTo to) {
  static UCaseMap* const root = [] {
    UErrorCode e = U_ZERO_ERROR;
    UCaseMap* m = ucasemap_open("", 0, &e);
    qor_assert(U_SUCCESS(e), "ICU root case map opens");
    return m;
  }();
  qor_assert(text.size() <= INT32_MAX / 3, "text fits ICU's 32-bit lengths");
  // A full mapping at most triples the bytes of a character ("ΐ" upper-cases to three); the
  // scratch buffer is this thread's and only grows.
  static thread_local std::string scratch;
  if (scratch.size() < text.size() * 3 + 8) scratch.resize(text.size() * 3 + 8);
  UErrorCode e = U_ZERO_ERROR;
  auto convert = to == CaseTo::Upper ? ucasemap_utf8ToUpper : ucasemap_utf8ToLower;
  int32_t n = convert(root, scratch.data(), static_cast<int32_t>(scratch.size()), text.data(),
                      static_cast<int32_t>(text.size()), &e);
  if (e == U_BUFFER_OVERFLOW_ERROR) {
    scratch.resize(static_cast<std::size_t>(n));
    e = U_ZERO_ERROR;
    n = convert(root, scratch.data(), n, text.data(), static_cast<int32_t>(text.size()), &e);
  }
  qor_assert(U_SUCCESS(e) || e == U_STRING_NOT_TERMINATED_WARNING, "ICU case mapping of valid UTF-8");
  out.append(scratch.data(), static_cast<std::size_t>(n));
}

void ascii_case_into(std::string& out, std::string_view text, CaseTo to) {
  std::size_t start = out.size();
  out.append(text);
  for (std::size_t i = start; i < out.size(); ++i) {
    char& c = out[i];
    if (to == CaseTo::Upper ? (c >= 'a' && c <= 'z') : (c >= 'A' && c <= 'Z')) c ^= 0x20;
  }
}

void case_into(std::string& out, std::string_view text, CaseTo to) {
  if (is_ascii(text)) {
    ascii_case_into(out, text, to);
  } else {
    icu_case_into(out, text, to);
  }
}

std::string map_case(std::string_view text, CaseTo to) {
  std::string out;
  out.reserve(text.size());
  case_into(out, text, to);
  return out;
}

// The pieces of a text between U+0020 spaces (one piece when `at_spaces` is false).
std::vector<std::string_view> pieces_of(std::string_view text, bool at_spaces) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (at_spaces) {
    std::size_t space = text.find(' ', start);
    if (space == std::string_view::npos) break;
    pieces.push_back(text.substr(start, space - start));
    start = space + 1;
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

// Each piece between U+0020 spaces (the whole text for capitalize) becomes its first character
// upper-cased followed by the rest lower-cased. The whole text is lowered at once, so the
// final-sigma rule sees each character's context; a space neither maps from nor to anything else
// and ends that context, so the lowered text splits into the same pieces. The first characters
// are mapped together too, one per piece between spaces. In the root locale every mapping but
// final sigma is context-free, so a first character's own lowering tells how many characters of
// its lowered piece to skip.
std::string capitalize_pieces(std::string_view text, bool at_spaces) {
  if (is_ascii(text)) {
    std::string out(text);
    bool first = true;
    for (char& c : out) {
      if (first ? (c >= 'a' && c <= 'z') : (c >= 'A' && c <= 'Z')) c ^= 0x20;
      first = at_spaces && c == ' ';
    }
    return out;
  }
  const std::vector<std::string_view> pieces = pieces_of(text, at_spaces);
  std::string firsts;
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    std::size_t after_first = 0;
    if (!pieces[k].empty()) utf8_next(pieces[k], after_first);
    if (k > 0) firsts += ' ';
    firsts.append(pieces[k].substr(0, after_first));
  }
  const std::string lowered = map_case(text, CaseTo::Lower);
  const std::string firsts_upper = map_case(firsts, CaseTo::Upper);
  const std::string firsts_lower = map_case(firsts, CaseTo::Lower);
  const std::vector<std::string_view> low = pieces_of(lowered, at_spaces);
  const std::vector<std::string_view> up = pieces_of(firsts_upper, at_spaces);
  const std::vector<std::string_view> first_low = pieces_of(firsts_lower, at_spaces);
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    if (k > 0) out += ' ';
    out.append(up[k]);
    std::size_t skip = char_count(first_low[k]), i = 0;
    for (std::size_t n = 0; n < skip && i < low[k].size(); ++n) utf8_next(low[k], i);
    out.append(low[k].substr(i));
  }
  return out;
}

}  // namespace

std::string str_upper(std::string_view text) { return map_case(text, CaseTo::Upper); }
std::string str_lower(std::string_view text) { return map_case(text, CaseTo::Lower); }
std::string str_capitalize(std::string_view text) { return capitalize_pieces(text, false); }
std::string str_title(std::string_view text) { return capitalize_pieces(text, true); }

// [SECTION] Substring search

namespace {

// Knuth-Morris-Pratt over bytes, linear in the text whatever the needle; memchr skips to the next
// possible start while nothing is matched. Needles are whole UTF-8 texts, so a byte match is a
// character match.
class Finder {
 public:
  explicit Finder(std::string_view needle) : needle_(needle), fail_(needle.size(), 0) {
    for (std::size_t i = 1, k = 0; i < needle.size(); ++i) {
      while (k > 0 && needle[i] != needle[k]) k = fail_[k - 1];
      if (needle[i] == needle[k]) ++k;
      fail_[i] = k;
    }
  }

  // The first occurrence at or after `from`, or npos. The needle must not be empty.
  std::size_t find(std::string_view hay, std::size_t from) const {
    const std::size_t m = needle_.size();
    std::size_t k = 0;
    for (std::size_t i = from; i < hay.size(); ++i) {
      if (k == 0) {
        const void* hit = std::memchr(hay.data() + i, needle_[0], hay.size() - i);
        if (hit == nullptr) return std::string_view::npos;
        i = static_cast<std::size_t>(static_cast<const char*>(hit) - hay.data());
      }
      while (k > 0 && hay[i] != needle_[k]) k = fail_[k - 1];
      if (hay[i] == needle_[k]) ++k;
      if (k == m) return i + 1 - m;
    }
    return std::string_view::npos;
  }

 private:
  std::string_view needle_;
  std::vector<std::size_t> fail_;
};

// The byte positions of the non-overlapping occurrences of a non-empty needle, from the left.
std::vector<std::size_t> occurrences(std::string_view text, std::string_view needle) {
  std::vector<std::size_t> at;
  Finder f(needle);
  for (std::size_t p = f.find(text, 0); p != std::string_view::npos; p = f.find(text, p + needle.size()))
    at.push_back(p);
  return at;
}

// The byte positions of every character boundary: where the empty text occurs.
std::vector<std::size_t> boundaries(std::string_view text) {
  std::vector<std::size_t> at;
  at.reserve(text.size() + 1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!utf8_is_continuation(static_cast<unsigned char>(text[i]))) at.push_back(i);
  }
  at.push_back(text.size());
  return at;
}

// [SECTION] Arguments

// The width argument of zfill, ljust, rjust and center, or `missing` (a Type text) without one.
PyOr<std::int64_t> width_arg(std::span<const Value> args, const char* missing) {
  if (args.empty()) return py_err_type(missing);
  return py_index(args[0]);
}

}  // namespace

PyOr<std::string_view> str_arg(std::span<const Value> args, std::size_t i) {
  if (args.size() <= i) return py_err_type("missing argument");
  if (!args[i].is(ValueKind::Str)) return py_err_type("a str is required");
  return args[i].str();
}

// [SECTION] Methods

namespace {

Value str_value(std::string_view text) { return py_str_new(text); }
Value str_value(std::string&& text) { return py_str_new(std::move(text)); }

PyResult strip_method(std::string_view text, std::span<const Value> args, bool from_start, bool from_end) {
  if (args.empty()) {
    if (!from_end) return str_value(utf8_trim_space_start(text));
    return str_value(from_start ? utf8_trim_space(text) : utf8_trim_space_end(text));
  }
  PY_TRY(std::string_view chars, str_arg(args, 0));
  if (is_ascii(chars)) {
    bool table[128] = {};
    for (char c : chars) table[static_cast<unsigned char>(c)] = true;
    return str_value(strip_by(text, from_start, from_end, [&](char32_t c) { return c < 128 && table[c]; }));
  }
  std::vector<char32_t> set;
  for (std::size_t i = 0; i < chars.size();) set.push_back(utf8_next(chars, i));
  return str_value(strip_by(text, from_start, from_end,
                            [&](char32_t c) { return std::find(set.begin(), set.end(), c) != set.end(); }));
}

// Whether the character at byte `i` is white space; `i` moves past it either way.
bool space_at(std::string_view text, std::size_t& i) {
  auto b = static_cast<unsigned char>(text[i]);
  if (b < 0x80) {
    ++i;
    return b == ' ' || (b >= 0x09 && b <= 0x0D);
  }
  return utf8_is_space(utf8_next(text, i));
}

Value pieces_between(std::string_view text, const std::vector<std::size_t>& at, std::size_t sep_size) {
  std::vector<Value> items;
  items.reserve(at.size() + 1);
  std::size_t last = 0;
  for (std::size_t p : at) {
    items.push_back(str_value(text.substr(last, p - last)));
    last = p + sep_size;
  }
  items.push_back(str_value(text.substr(last)));
  return py_list_new(std::move(items));
}

PyResult split_method(std::string_view text, std::span<const Value> args) {
  if (args.empty()) {
    std::vector<Value> items;
    std::size_t i = 0;
    while (i < text.size()) {
      std::size_t start = i;
      if (space_at(text, i)) continue;
      std::size_t end = i;
      while (end < text.size() && !space_at(text, i)) end = i;
      items.push_back(str_value(text.substr(start, end - start)));
      i = end;
    }
    return py_list_new(std::move(items));
  }
  PY_TRY(std::string_view sep, str_arg(args, 0));
  // Every piece is a new Str: the pieces are counted and their size checked before any is built.
  constexpr std::uint64_t PIECE_BYTES = sizeof(Value) + sizeof(StrBody);
  if (sep.empty()) {
    PY_CHECK(py_check_size((char_count(text) + 2) * PIECE_BYTES));
    return pieces_between(text, boundaries(text), 0);
  }
  Finder f(sep);
  std::uint64_t count = 0;
  for (std::size_t p = f.find(text, 0); p != std::string_view::npos; p = f.find(text, p + sep.size())) ++count;
  PY_CHECK(py_check_size((count + 1) * PIECE_BYTES));
  return pieces_between(text, occurrences(text, sep), sep.size());
}

Value splitlines(std::string_view text) {
  std::vector<Value> items;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) {
      items.push_back(str_value(text.substr(start)));
      break;
    }
    std::size_t end = nl > start && text[nl - 1] == '\r' ? nl - 1 : nl;
    items.push_back(str_value(text.substr(start, end - start)));
    start = nl + 1;
  }
  return py_list_new(std::move(items));
}

PyResult index_method(std::string_view text, std::span<const Value> args) {
  PY_TRY(std::string_view sub, str_arg(args, 0));
  if (sub.empty()) return Value::from_int(0);
  std::size_t at = Finder(sub).find(text, 0);
  if (at == std::string_view::npos) return py_err_value("substring not found");
  return Value::from_int(static_cast<std::int64_t>(char_count(text.substr(0, at))));
}

PyResult count_method(std::string_view text, std::span<const Value> args) {
  PY_TRY(std::string_view sub, str_arg(args, 0));
  std::size_t n = 0;
  if (sub.empty()) {
    n = char_count(text) + 1;
  } else {
    Finder f(sub);
    for (std::size_t p = f.find(text, 0); p != std::string_view::npos; p = f.find(text, p + sub.size())) ++n;
  }
  return Value::from_int(static_cast<std::int64_t>(n));
}

PyResult replace_method(std::string_view text, std::span<const Value> args) {
  PY_TRY(std::string_view old_text, str_arg(args, 0));
  PY_TRY(std::string_view new_text, str_arg(args, 1));
  // The occurrences are counted first and found again while the result is built, so the result,
  // sized and checked before it is built, is the only large allocation.
  if (old_text.empty()) {
    std::uint64_t places = char_count(text) + 1;
    PY_CHECK(py_check_size(text.size() + static_cast<std::uint64_t>(new_text.size()) * places));
    std::string out;
    out.reserve(text.size() + new_text.size() * places);
    out += new_text;
    for (std::size_t i = 0; i < text.size();) {
      std::size_t next = i;
      utf8_next(text, next);
      out.append(text, i, next - i);
      out += new_text;
      i = next;
    }
    return str_value(std::move(out));
  }
  Finder f(old_text);
  std::uint64_t count = 0;
  for (std::size_t p = f.find(text, 0); p != std::string_view::npos; p = f.find(text, p + old_text.size())) ++count;
  std::uint64_t size = text.size() - count * old_text.size() + count * new_text.size();
  PY_CHECK(py_check_size(size));
  std::string out;
  out.reserve(size);
  std::size_t last = 0;
  for (std::size_t p = f.find(text, 0); p != std::string_view::npos; p = f.find(text, p + old_text.size())) {
    out.append(text, last, p - last);
    out += new_text;
    last = p + old_text.size();
  }
  out.append(text, last);
  return str_value(std::move(out));
}

PyResult zfill_method(std::string_view text, std::span<const Value> args) {
  PY_TRY(std::int64_t width, width_arg(args, "zfill"));
  auto n = static_cast<std::int64_t>(char_count(text));
  if (width <= n) return str_value(text);
  PY_CHECK(py_check_size(text.size() + static_cast<std::uint64_t>(width - n)));
  std::size_t sign = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  std::string out(text.substr(0, sign));
  out.append(static_cast<std::size_t>(width - n), '0');
  out.append(text.substr(sign));
  return str_value(std::move(out));
}

enum class Justify { Left, Right, Center };

PyResult justify_method(std::string_view text, std::span<const Value> args, Justify how) {
  PY_TRY(std::int64_t width, width_arg(args, "width"));
  auto n = static_cast<std::int64_t>(char_count(text));
  if (width <= n) return str_value(text);
  PY_CHECK(py_check_size(text.size() + static_cast<std::uint64_t>(width - n)));
  std::int64_t pad = width - n;
  std::int64_t left = how == Justify::Left ? 0 : how == Justify::Right ? pad : pad / 2 + (pad & width & 1);
  std::string out(static_cast<std::size_t>(left), ' ');
  out.append(text);
  out.append(static_cast<std::size_t>(pad - left), ' ');
  return str_value(std::move(out));
}

bool has_affix(std::string_view text, std::string_view affix, bool at_start) {
  return at_start ? text.starts_with(affix) : text.ends_with(affix);
}

PyResult affix_method(std::string_view text, std::span<const Value> args, bool at_start) {
  if (!args.empty() && args[0].is(ValueKind::Tuple)) {
    for (const Value& item : args[0].tuple().items) {
      if (!item.is(ValueKind::Str)) return py_err_type("a str is required");
      if (has_affix(text, item.str(), at_start)) return Value::from_bool(true);
    }
    return Value::from_bool(false);
  }
  PY_TRY(std::string_view affix, str_arg(args, 0));
  return Value::from_bool(has_affix(text, affix, at_start));
}

// Whether every character (or, with `any`, some character) satisfies the test.
template <class Pred>
bool all_chars(std::string_view text, Pred test) {
  for (std::size_t i = 0; i < text.size();) {
    if (!test(utf8_next(text, i))) return false;
  }
  return true;
}

bool is_digit_text(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// isupper (want_upper) or islower: some character Alphabetic and none of the opposite case.
bool is_cased_text(std::string_view text, bool want_upper) {
  bool alphabetic = false;
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = utf8_next(text, i);
    if (want_upper ? is_lowercase(c) : is_uppercase(c)) return false;
    alphabetic = alphabetic || str_is_alphabetic(c);
  }
  return alphabetic;
}

// [SECTION] Method table

enum class StrOp {
  Upper,
  Lower,
  Capitalize,
  Title,
  Strip,
  Lstrip,
  Rstrip,
  Split,
  Splitlines,
  Index,
  Count,
  Replace,
  Zfill,
  Ljust,
  Rjust,
  Center,
  Startswith,
  Endswith,
  Isdigit,
  Isascii,
  Isalpha,
  Isupper,
  Islower,
  Isspace,
  Translate,
};

struct StrMethodName {
  std::string_view name;
  StrOp op;
};

constexpr StrMethodName STR_METHODS[] = {
    {"upper", StrOp::Upper},         {"lower", StrOp::Lower},           {"capitalize", StrOp::Capitalize},
    {"title", StrOp::Title},         {"strip", StrOp::Strip},           {"lstrip", StrOp::Lstrip},
    {"rstrip", StrOp::Rstrip},       {"split", StrOp::Split},           {"splitlines", StrOp::Splitlines},
    {"index", StrOp::Index},         {"count", StrOp::Count},           {"replace", StrOp::Replace},
    {"zfill", StrOp::Zfill},         {"ljust", StrOp::Ljust},           {"rjust", StrOp::Rjust},
    {"center", StrOp::Center},       {"startswith", StrOp::Startswith}, {"endswith", StrOp::Endswith},
    {"isdigit", StrOp::Isdigit},     {"isascii", StrOp::Isascii},       {"isalpha", StrOp::Isalpha},
    {"isupper", StrOp::Isupper},     {"islower", StrOp::Islower},       {"isspace", StrOp::Isspace},
    {"translate", StrOp::Translate},
};

}  // namespace

PyResult str_method(std::string_view text, std::string_view name, std::span<const Value> args) {
  const StrMethodName* found = nullptr;
  for (const StrMethodName& m : STR_METHODS) {
    if (m.name == name) {
      found = &m;
      break;
    }
  }
  if (found == nullptr) return py_err_unsupported("str." + std::string(name));
  switch (found->op) {
    case StrOp::Upper:
      return str_value(str_upper(text));
    case StrOp::Lower:
      return str_value(str_lower(text));
    case StrOp::Capitalize:
      return str_value(str_capitalize(text));
    case StrOp::Title:
      return str_value(str_title(text));
    case StrOp::Strip:
      return strip_method(text, args, true, true);
    case StrOp::Lstrip:
      return strip_method(text, args, true, false);
    case StrOp::Rstrip:
      return strip_method(text, args, false, true);
    case StrOp::Split:
      return split_method(text, args);
    case StrOp::Splitlines:
      return splitlines(text);
    case StrOp::Index:
      return index_method(text, args);
    case StrOp::Count:
      return count_method(text, args);
    case StrOp::Replace:
      return replace_method(text, args);
    case StrOp::Zfill:
      return zfill_method(text, args);
    case StrOp::Ljust:
      return justify_method(text, args, Justify::Left);
    case StrOp::Rjust:
      return justify_method(text, args, Justify::Right);
    case StrOp::Center:
      return justify_method(text, args, Justify::Center);
    case StrOp::Startswith:
      return affix_method(text, args, true);
    case StrOp::Endswith:
      return affix_method(text, args, false);
    case StrOp::Isdigit:
      return Value::from_bool(is_digit_text(text));
    case StrOp::Isascii:
      return Value::from_bool(is_ascii(text));
    case StrOp::Isalpha:
      return Value::from_bool(!text.empty() && all_chars(text, str_is_alphabetic));
    case StrOp::Isupper:
      return Value::from_bool(is_cased_text(text, true));
    case StrOp::Islower:
      return Value::from_bool(is_cased_text(text, false));
    case StrOp::Isspace:
      return Value::from_bool(!text.empty() && all_chars(text, utf8_is_space));
    case StrOp::Translate: {
      PY_TRY(Value table, method_arg(args, 0, name));
      return str_translate(text, table);
    }
  }
  return py_err_unsupported("str." + std::string(name));
}

// [SECTION] translate

namespace {

// The first pair whose key equals the code point (numeric equality: 97.0 and True count as the
// numbers they equal), as an index into the pairs, or -1.
std::ptrdiff_t find_key(const DictBody& table, char32_t c) {
  const Value key = Value::from_int(static_cast<std::int64_t>(c));
  for (std::size_t i = 0; i < table.pairs.size(); ++i) {
    if (py_eq(table.pairs[i].first, key)) return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
}

// An integer of unlimited size lies outside the 64-bit range and so outside the code points.
PyStatus append_mapped(std::string& out, const Value& to) {
  switch (to.kind()) {
    case ValueKind::None:
      return py_ok();
    case ValueKind::Int:
    case ValueKind::BigInt: {
      std::int64_t c = to.is(ValueKind::Int) ? to.as_int() : -1;
      if (c < 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return py_err_value("chr() arg not in range");
      utf8_append(out, static_cast<char32_t>(c));
      return py_ok();
    }
    case ValueKind::Str:
      out += to.str();
      return py_ok();
    default:
      return py_err_type("character mapping must return integer, None or str");
  }
}

}  // namespace

PyResult str_translate(std::string_view text, const Value& table) {
  if (text.empty()) return str_value(text);
  if (!table.is(ValueKind::Dict)) return py_err_operand("translate");
  DictBody& dict = table.dict();
  BorrowRead read(dict.borrow);
  // Each distinct character is looked up once: ASCII in a table, the rest in a map.
  std::ptrdiff_t ascii[128];
  std::fill(std::begin(ascii), std::end(ascii), -2);
  std::unordered_map<char32_t, std::ptrdiff_t> others;
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::size_t start = i;
    char32_t c = utf8_next(text, i);
    std::ptrdiff_t at;
    if (c < 128) {
      if (ascii[c] == -2) ascii[c] = find_key(dict, c);
      at = ascii[c];
    } else {
      auto [it, fresh] = others.try_emplace(c, -1);
      if (fresh) it->second = find_key(dict, c);
      at = it->second;
    }
    if (at < 0) {
      out.append(text, start, i - start);
      continue;
    }
    PY_CHECK(append_mapped(out, dict.pairs[static_cast<std::size_t>(at)].second));
  }
  return str_value(std::move(out));
}
