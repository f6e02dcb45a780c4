// [SECTION] Value   construction, accessors, member editing
// [SECTION] Reader  strict RFC 8259 over UTF-8, errors with line and column
// [SECTION] Writer  compact and two-space indented text
// [SECTION] Typed reading
#include "json.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "json_escape.h"
#include "num.h"
#include "panic.h"
#include "utf8.h"

// [SECTION] Value

Json Json::boolean(bool b) {
  Json j;
  j.data_ = b;
  return j;
}

// Panics unless the whole text matches the JSON number grammar (see json_is_number_text). The text
// is kept verbatim, so a parsed number keeps its exact digits, such as "1.50" or "1e400", until a
// typed reader converts it.
Json Json::number(std::string text) {
  qor_assert(json_is_number_text(text), "a JSON number is built from a JSON number text");
  Json j;
  j.data_ = NumberText{std::move(text)};
  return j;
}

// std::to_string of an int64 always gives an optional minus and decimal digits with no leading
// zeros, which is valid number text, so the check in Json::number is not needed here.
Json Json::integer(std::int64_t i) {
  Json j;
  j.data_ = NumberText{std::to_string(i)};
  return j;
}

// JSON has no NaN or infinity, so non-finite doubles become null. Finite values are written as the
// text that fmt_float_repr produces.
Json json_float_repr(double x) { return std::isfinite(x) ? Json::number(fmt_float_repr(x)) : Json::null(); }

Json Json::string(std::string text) {
  Json j;
  j.data_ = std::move(text);
  return j;
}

Json Json::array(Array items) {
  Json j;
  j.data_ = std::move(items);
  return j;
}

Json Json::object(Object members) {
  Json j;
  j.data_ = std::move(members);
  return j;
}

namespace {
// Returns the held alternative T by reference, or panics with `what` when the variant holds a
// different type. The members below use this, so calling as_bool on a string stops the program
// instead of returning a default.
template <class T, class Variant>
auto& json_get(Variant& data, const char* what) {
  auto* p = std::get_if<T>(&data);
  if (!p) qor_panic(what);
  return *p;
}
}  // namespace

bool Json::as_bool() const { return json_get<bool>(data_, "JSON value is a boolean"); }
const std::string& Json::number_text() const { return json_get<NumberText>(data_, "JSON value is a number").text; }
const std::string& Json::as_string() const { return json_get<std::string>(data_, "JSON value is a string"); }
const Json::Array& Json::items() const { return json_get<Array>(data_, "JSON value is an array"); }
Json::Array& Json::items() { return json_get<Array>(data_, "JSON value is an array"); }
const Json::Object& Json::members() const { return json_get<Object>(data_, "JSON value is an object"); }
Json::Object& Json::members() { return json_get<Object>(data_, "JSON value is an object"); }

// Unlike members(), this returns nullptr rather than panicking when the value is not an object. It
// is a linear scan that returns the first matching member, which matters because parsed objects
// can hold duplicate keys.
const Json* Json::find(std::string_view key) const {
  const Object* o = std::get_if<Object>(&data_);
  if (!o) return nullptr;
  for (const Member& m : *o)
    if (m.first == key) return &m.second;
  return nullptr;
}

// The non-const overload reuses the const search; the pointer it returns points into this object's
// own members, which are non-const in this overload.
Json* Json::find(std::string_view key) { return const_cast<Json*>(std::as_const(*this).find(key)); }

// Panics through members() if the value is not an object. An existing key has only its first
// occurrence replaced in place, so member order is kept; a new key is appended at the end.
void Json::set(std::string key, Json value) {
  Object& o = members();
  for (Member& m : o) {
    if (m.first == key) {
      m.second = std::move(value);
      return;
    }
  }
  o.emplace_back(std::move(key), std::move(value));
}

// Erases every member with this key, not only the first, and returns how many were removed. For
// example, parsed text {"a":1,"a":2} gives 2. Panics if the value is not an object.
std::size_t Json::remove(std::string_view key) {
  Object& o = members();
  return std::erase_if(o, [&](const Member& m) { return m.first == key; });
}

void Json::push(Json value) { items().push_back(std::move(value)); }

// [SECTION] Reader

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Scans the JSON number at the start of `s`. On success `end` is its length; on failure `end` is
// the place of the first character that breaks the grammar (possibly the end of `s`).
struct NumberScan {
  std::size_t end;
  bool ok;
};

// Does not reject leading zeros itself: for "01" it stops after the '0' with ok and end 1, and
// each caller decides what to do. Other traces: "-0.5e+3" gives end 7 and ok; "1." gives end 2 and
// not ok, which equals the size, so the caller reports EOF.
NumberScan scan_number(std::string_view s) {
  std::size_t i = 0;
  auto digits = [&] {
    while (i < s.size() && is_digit(s[i])) ++i;
  };
  if (i < s.size() && s[i] == '-') ++i;
  if (i >= s.size() || !is_digit(s[i])) return {i, false};
  // A number that starts with '0' takes only that digit as its integer part, so the digits that
  // follow are left unscanned for the callers to reject.
  if (s[i] == '0')
    ++i;
  else
    digits();
  if (i < s.size() && s[i] == '.') {
    ++i;
    if (i >= s.size() || !is_digit(s[i])) return {i, false};
    digits();
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (i >= s.size() || !is_digit(s[i])) return {i, false};
    digits();
  }
  return {i, true};
}

class Reader {
 public:
  explicit Reader(std::string_view text) : s_(text) {}

  // The whole input must be one value with optional whitespace around it. Anything after that
  // value, such as "1 2", fails as trailing characters at the '2'.
  JsonParsed run() {
    JsonParsed out;
    skip_ws();
    Json v;
    if (!value(v, 0)) return fail_result();
    skip_ws();
    if (pos_ != s_.size()) {
      fail("trailing characters");
      return fail_result();
    }
    out.value = std::move(v);
    return out;
  }

 private:
  std::string_view s_;
  std::size_t pos_ = 0;
  // Points at a string literal passed to fail or fail_at. It is read only by fail_result, after a
  // parsing method has returned false.
  const char* error_ = nullptr;
  std::size_t error_pos_ = 0;

  bool fail(const char* message) { return fail_at(message, pos_); }
  bool fail_at(const char* message, std::size_t at) {
    error_ = message;
    error_pos_ = at;
    return false;
  }

  // Converts the byte offset of the error to a 1-based line and column. Only '\n' starts a new
  // line. UTF-8 continuation bytes are skipped, so columns count code points: in "é!" an error at
  // byte 2 gets column 2, not column 3.
  JsonParsed fail_result() const {
    JsonParsed out;
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < error_pos_ && i < s_.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(s_[i]);
      if (c == '\n') {
        ++line;
        column = 1;
      } else if (!utf8_is_continuation(c)) {
        ++column;
      }
    }
    out.line = line;
    out.column = column;
    out.error = std::string(error_) + " at line " + std::to_string(line) + " column " + std::to_string(column);
    return out;
  }

  bool at_end() const { return pos_ >= s_.size(); }
  char peek() const { return s_[pos_]; }

  void skip_ws() {
    while (!at_end()) {
      char c = peek();
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
      ++pos_;
    }
  }

  // If the input runs out partway, pos_ is moved to the end so the EOF error is reported there.
  // For example, "nul" fails at column 4. A wrong letter is reported at that letter, so "nulx"
  // gives "expected value" at the 'x'.
  bool literal(std::string_view word) {
    for (std::size_t k = 0; k < word.size(); ++k) {
      if (pos_ + k >= s_.size()) {
        pos_ = s_.size();
        return fail("EOF while parsing a value");
      }
      if (s_[pos_ + k] != word[k]) return fail_at("expected value", pos_ + k);
    }
    pos_ += word.size();
    return true;
  }

  // Depth counts open containers and goes up by one as each '[' or '{' is entered. The check
  // against JSON_MAX_DEPTH happens inside array and object, so scalars never hit the limit.
  bool value(Json& out, std::size_t depth) {
    if (at_end()) return fail("EOF while parsing a value");
    switch (peek()) {
      case 'n':
        if (!literal("null")) return false;
        out = Json::null();
        return true;
      case 't':
        if (!literal("true")) return false;
        out = Json::boolean(true);
        return true;
      case 'f':
        if (!literal("false")) return false;
        out = Json::boolean(false);
        return true;
      case '"': {
        std::string text;
        if (!string(text)) return false;
        out = Json::string(std::move(text));
        return true;
      }
      case '[':
        return array(out, depth + 1);
      case '{':
        return object(out, depth + 1);
      default:
        if (peek() == '-' || is_digit(peek())) return number(out);
        return fail("expected value");
    }
  }

  // When the scan fails, the error is placed at the offending character, or reported as EOF when
  // the scan ran off the end: "-" gives EOF and "1.x" gives invalid number at the 'x'. pos_ moves
  // only on success.
  bool number(Json& out) {
    NumberScan scan = scan_number(s_.substr(pos_));
    std::size_t end = pos_ + scan.end;
    if (!scan.ok) return fail_at(end >= s_.size() ? "EOF while parsing a value" : "invalid number", end);
    // A leading zero followed by more digits ("01") is not a number.
    if (end < s_.size() && is_digit(s_[end])) return fail_at("invalid number", end);
    out = Json::number(std::string(s_.substr(pos_, scan.end)));
    pos_ = end;
    return true;
  }

  bool hex4(char32_t& out) {
    std::size_t n = json_escape_hex(s_.substr(pos_), 4, out);
    pos_ += n;
    if (n < 4) return fail(at_end() ? "EOF while parsing a string" : "invalid escape");
    return true;
  }

  // Expects pos_ at the opening quote and leaves it just past the closing quote. Escapes are
  // decoded into `out`. Raw bytes are copied only after utf8_sequence_length accepts them as one
  // UTF-8 sequence; it returns 0 for invalid input.
  bool string(std::string& out) {
    ++pos_;  // opening quote
    for (;;) {
      if (at_end()) return fail("EOF while parsing a string");
      unsigned char c = static_cast<unsigned char>(peek());
      if (c == '"') {
        ++pos_;
        return true;
      }
      if (c < 0x20) return fail("control character (\\u0000-\\u001F) found while parsing a string");
      if (c == '\\') {
        std::size_t escape_at = pos_;
        ++pos_;
        if (at_end()) return fail("EOF while parsing a string");
        char e = peek();
        ++pos_;
        if (auto plain = json_escape_char(e)) {
          out += *plain;
          continue;
        }
        if (e != 'u') return fail_at("invalid escape", escape_at);
        char32_t cp;
        if (!hex4(cp)) return false;
        // A low surrogate with no high surrogate before it is rejected at its backslash.
        if (cp >= 0xDC00 && cp <= 0xDFFF) return fail_at("lone trailing surrogate in hex escape", escape_at);
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          if (pos_ + 1 < s_.size() && s_[pos_] == '\\' && s_[pos_ + 1] == 'u') {
            pos_ += 2;
            char32_t low;
            if (!hex4(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) return fail_at("lone leading surrogate in hex escape", escape_at);
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          } else {
            // Input that ends right after a high surrogate is reported as EOF rather than as a
            // lone surrogate, so truncated text reads as truncated.
            if (pos_ >= s_.size()) return fail("EOF while parsing a string");
            return fail_at("lone leading surrogate in hex escape", escape_at);
          }
        }
        utf8_append(out, cp);
        continue;
      }
      std::size_t len = utf8_sequence_length(s_, pos_);
      if (len == 0) return fail("invalid UTF-8");
      out.append(s_.substr(pos_, len));
      pos_ += len;
    }
  }

  // The depth check runs before the '[' is consumed, so "recursion limit exceeded" points at the
  // bracket that goes one level too deep. After each comma, a ']' is rejected as a trailing comma,
  // so "[1,]" fails.
  bool array(Json& out, std::size_t depth) {
    if (depth > JSON_MAX_DEPTH) return fail("recursion limit exceeded");
    ++pos_;  // [
    Json::Array items;
    skip_ws();
    if (at_end()) return fail("EOF while parsing a list");
    if (peek() == ']') {
      ++pos_;
      out = Json::array(std::move(items));
      return true;
    }
    for (;;) {
      Json item;
      if (!value(item, depth)) return false;
      items.push_back(std::move(item));
      skip_ws();
      if (at_end()) return fail("EOF while parsing a list");
      char c = peek();
      if (c == ']') {
        ++pos_;
        out = Json::array(std::move(items));
        return true;
      }
      if (c != ',') return fail("expected `,` or `]`");
      ++pos_;
      skip_ws();
      if (at_end()) return fail("EOF while parsing a value");
      if (peek() == ']') return fail("trailing comma");
    }
  }

  // Keys must be quoted strings. Duplicate keys are all kept in their order as separate members,
  // so find returns the first one and remove erases them all.
  bool object(Json& out, std::size_t depth) {
    if (depth > JSON_MAX_DEPTH) return fail("recursion limit exceeded");
    ++pos_;  // {
    Json::Object members;
    skip_ws();
    if (at_end()) return fail("EOF while parsing an object");
    if (peek() == '}') {
      ++pos_;
      out = Json::object(std::move(members));
      return true;
    }
    for (;;) {
      if (at_end()) return fail("EOF while parsing an object");
      if (peek() != '"') return fail("key must be a string");
      std::string key;
      if (!string(key)) return false;
      skip_ws();
      if (at_end()) return fail("EOF while parsing an object");
      if (peek() != ':') return fail("expected `:`");
      ++pos_;
      skip_ws();
      Json item;
      if (!value(item, depth)) return false;
      members.emplace_back(std::move(key), std::move(item));
      skip_ws();
      if (at_end()) return fail("EOF while parsing an object");
      char c = peek();
      if (c == '}') {
        ++pos_;
        out = Json::object(std::move(members));
        return true;
      }
      if (c != ',') return fail("expected `,` or `}`");
      ++pos_;
      skip_ws();
      if (at_end()) return fail("EOF while parsing an object");
      if (peek() == '}') return fail("trailing comma");
    }
  }
};

}  // namespace

JsonParsed json_parse(std::string_view text) { return Reader(text).run(); }

// The whole text must be one number. "01" fails because the scan ends at 1 while the size is 2,
// and "" or " 1" fail at the first character.
bool json_is_number_text(std::string_view text) {
  NumberScan scan = scan_number(text);
  return scan.ok && scan.end == text.size();
}

// [SECTION] Writer

std::optional<char> json_escape_char(char letter) {
  // Maps the letter after a backslash to the character it stands for; 'u' is left to the caller,
  // which reads hex digits. '/' is accepted when reading, but json_quote_append never writes it
  // escaped.
  switch (letter) {
    case '"':
    case '\\':
    case '/':
      return letter;
    case 'b':
      return '\b';
    case 'f':
      return '\f';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    default:
      return std::nullopt;
  }
}

// Reads up to `count` hex digits of either case and returns how many it read. `value` holds the
// digits read so far, so "00e9" gives 4 and 0xE9, while "0g" gives 1 and 0.
std::size_t json_escape_hex(std::string_view text, std::size_t count, char32_t& value) {
  value = 0;
  std::size_t k = 0;
  for (; k < count && k < text.size(); ++k) {
    char c = text[k];
    char32_t d;
    if (c >= '0' && c <= '9')
      d = static_cast<char32_t>(c - '0');
    else if (c >= 'a' && c <= 'f')
      d = static_cast<char32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      d = static_cast<char32_t>(c - 'A' + 10);
    else
      break;
    value = value * 16 + d;
  }
  return k;
}

void json_quote_append(std::string& out, std::string_view text) {
  static const char HEX[] = "0123456789abcdef";
  // Bytes written as they are: everything but the quote, the backslash and control characters.
  static constexpr auto PLAIN = [] {
    // Bytes 0x80 to 0xFF count as plain, so UTF-8 sequences pass through unescaped and their
    // validity is not checked here.
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 256; ++c) plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
    return plain;
  }();
  out += '"';
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    const char* run = p;
    // Eight bytes at a time while none of them needs an escape.
    constexpr std::uint64_t ONES = 0x0101010101010101ULL;
    constexpr std::uint64_t HIGHS = 0x8080808080808080ULL;
    while (end - p >= 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      std::uint64_t quote = w ^ (ONES * '"');
      std::uint64_t backslash = w ^ (ONES * '\\');
      // Each term sets a byte's high bit when that byte equals '"' or '\\', or when it is below
      // 0x20 with its own high bit clear. Any such byte stops the word loop, and the byte loop
      // below then decides byte by byte.
      std::uint64_t special = ((quote - ONES) & ~quote) | ((backslash - ONES) & ~backslash) | ((w - ONES * 0x20) & ~w);
      if (special & HIGHS) break;
      p += 8;
    }
    while (p < end && PLAIN[static_cast<unsigned char>(*p)]) ++p;
    out.append(run, static_cast<std::size_t>(p - run));
    if (p == end) break;
    unsigned char c = static_cast<unsigned char>(*p++);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += "\\u00";
        out += HEX[c >> 4];
        out += HEX[c & 15];
    }
  }
  out += '"';
}

std::string json_quote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  json_quote_append(out, text);
  return out;
}

namespace {

// A negative indent writes compact text with no newlines. Otherwise each element goes on its own
// line, indented by indent × level spaces. Empty containers stay "[]" and "{}". Pretty {"a":[1]}
// becomes {, then   "a": [, then     1, then   ], then }.
void write(std::string& out, const Json& v, int indent, int level) {
  auto newline = [&](int lv) {
    if (indent < 0) return;
    out += '\n';
    out.append(static_cast<std::size_t>(indent * lv), ' ');
  };
  switch (v.type()) {
    case JsonType::Null:
      out += "null";
      break;
    case JsonType::Bool:
      out += v.as_bool() ? "true" : "false";
      break;
    case JsonType::Number:
      out += v.number_text();
      break;
    case JsonType::String:
      json_quote_append(out, v.as_string());
      break;
    case JsonType::Array: {
      const Json::Array& items = v.items();
      out += '[';
      for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ',';
        newline(level + 1);
        write(out, items[i], indent, level + 1);
      }
      if (!items.empty()) newline(level);
      out += ']';
      break;
    }
    case JsonType::Object: {
      const Json::Object& members = v.members();
      out += '{';
      for (std::size_t i = 0; i < members.size(); ++i) {
        if (i) out += ',';
        newline(level + 1);
        json_quote_append(out, members[i].first);
        out += indent < 0 ? ":" : ": ";
        write(out, members[i].second, indent, level + 1);
      }
      if (!members.empty()) newline(level);
      out += '}';
      break;
    }
  }
}

}  // namespace

std::string json_write(const Json& value) {
  std::string out;
  write(out, value, -1, 0);
  return out;
}

std::string json_write_pretty(const Json& value) {
  std::string out;
  write(out, value, 2, 0);
  return out;
}

// [SECTION] Typed reading

std::string_view json_text(const Json& object, std::string_view key) {
  // A missing key, a non-string value and a non-object `object` all give an empty view, which
  // cannot be told apart from an empty string. The view refers into `object`.
  const Json* m = object.find(key);
  return m && m->is_string() ? std::string_view(m->as_string()) : std::string_view();
}

// The span views the array stored in `object`, so it is valid only while that value is unchanged.
// A missing or non-array member gives an empty span.
std::span<const Json> json_list(const Json& object, std::string_view key) {
  const Json* m = object.find(key);
  if (m && m->is_array()) return m->items();
  return {};
}

bool json_flag(const Json& object, std::string_view key, bool fallback) {
  const Json* m = object.find(key);
  return m && m->is_bool() ? m->as_bool() : fallback;
}

// Gives nullopt for a missing key, or when json_number_f64 gives nullopt for a value that is not a
// number.
std::optional<double> json_f64(const Json& object, std::string_view key) {
  const Json* m = object.find(key);
  return m ? json_number_f64(*m) : std::nullopt;
}

std::optional<std::int64_t> json_i64(const Json& object, std::string_view key) {
  const Json* m = object.find(key);
  return m ? json_number_i64(*m) : std::nullopt;
}

// Converts the kept number text with from_chars, which is locale independent. Text beyond the
// double range is not an error here: it becomes a signed infinity or a signed zero.
std::optional<double> json_number_f64(const Json& value) {
  if (!value.is_number()) return std::nullopt;
  const std::string& t = value.number_text();
  double d = 0;
  auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
  if (ec == std::errc::result_out_of_range) {
    // Beyond the double range: an infinity of the text's sign for a huge magnitude, a zero for a
    // tiny one. The magnitude's decimal exponent is the exponent part plus the place of the first
    // non-zero digit relative to the decimal point.
    std::size_t e = t.find_first_of("eE");
    std::string_view mantissa = std::string_view(t).substr(0, e);
    long long exponent = 0;
    if (e != std::string::npos) {
      std::string_view digits = std::string_view(t).substr(e + 1);
      bool minus = !digits.empty() && digits[0] == '-';
      if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.remove_prefix(1);
      // Saturates at 2^40 so that an exponent with very many digits cannot overflow long long.
      for (char c : digits) exponent = std::min<long long>(exponent * 10 + (c - '0'), 1LL << 40);
      if (minus) exponent = -exponent;
    }
    std::size_t point = mantissa.find('.');
    std::size_t first = mantissa.find_first_of("123456789");
    long long place = 0;
    if (first != std::string_view::npos) {
      std::size_t int_end = point == std::string_view::npos ? mantissa.size() : point;
      // place counts the digits from the first non-zero digit up to the point when that digit is
      // before the point. Otherwise it is minus the zeros between the point and that digit.
      // "1e400" gives 400 + 1 > 0 and so HUGE_VAL; "0.001e-400" gives place -2, total -402, and so
      // zero.
      place = first < int_end ? static_cast<long long>(int_end - first) : -static_cast<long long>(first - int_end - 1);
    }
    d = exponent + place > 0 ? HUGE_VAL : 0.0;
    return t[0] == '-' ? -d : d;
  }
  if (ec != std::errc()) return std::nullopt;
  return d;
}

// Gives a value only when the entire text is an integer that fits in int64. "1.0" stops at '.',
// "1e3" stops at 'e', and "9223372036854775808" is out of range, so each of these gives nullopt.
std::optional<std::int64_t> json_number_i64(const Json& value) {
  if (!value.is_number()) return std::nullopt;
  const std::string& t = value.number_text();
  std::int64_t i = 0;
  auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), i);
  if (ec != std::errc() || ptr != t.data() + t.size()) return std::nullopt;
  return i;
}
