// pyeval's reader: the lexer and the recursive-descent parser.
//
// [SECTION] Tokens
// [SECTION] Syntax tree and parser
#include "reader.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <utility>

#include "json_escape.h"
#include "utf8.h"

namespace pyeval {

namespace {

// [SECTION] Tokens

bool is_digit(char c) { return c >= '0' && c <= '9'; }
// Any byte from 0x80 up counts as a name byte, so the bytes of a UTF-8 encoded letter lex as part
// of a name one byte at a time, with no check that they form valid UTF-8.
bool is_name_start(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}
bool is_name_char(char c) { return is_name_start(c) || is_digit(c); }

// Scans one line left to right with i_ as the cursor; each token records the 1-based column where
// it starts, which the error messages quote.
class Lexer {
 public:
  explicit Lexer(std::string_view s) : s_(s) {}

  // Every token of the line, or the first problem.
  std::optional<std::string> run(std::vector<Token>& out) {
    // Each pass skips spaces and tabs, then reads one token; the End token is pushed at the end of
    // the line or at a '#', so a comment ends the line and lex always yields at least one token.
    while (true) {
      while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
      Token t;
      t.col = i_ + 1;
      if (i_ >= s_.size() || s_[i_] == '#') {
        out.push_back(t);
        return std::nullopt;
      }
      char c = s_[i_];
      std::optional<std::string> problem;
      // A '.' starts a number only when a digit follows, so '.5' is a float while in 'x.y' the '.'
      // is an operator.
      if (is_digit(c) || (c == '.' && i_ + 1 < s_.size() && is_digit(s_[i_ + 1]))) {
        problem = number(t);
      } else if (c == '\'' || c == '"' ||
                 ((c == 'r' || c == 'R') && i_ + 1 < s_.size() && (s_[i_ + 1] == '\'' || s_[i_ + 1] == '"'))) {
        // Reached also for r or R right before a quote, which string() reads as a raw prefix; an r
        // followed by anything else is a name.
        problem = string(t);
      } else if (is_name_start(c)) {
        std::size_t start = i_;
        while (i_ < s_.size() && is_name_char(s_[i_])) ++i_;
        t.kind = Tok::Name;
        t.text = std::string(s_.substr(start, i_ - start));
      } else {
        problem = op(t);
      }
      // The first problem ends the scan; the column reported is the token's start, not the place
      // inside the token where reading failed.
      if (problem) return "syntax error at column " + std::to_string(t.col) + ": " + *problem;
      out.push_back(std::move(t));
    }
  }

 private:
  std::string_view s_;
  std::size_t i_ = 0;

  // Digits with single underscores between them.
  bool digits(std::string& out, bool (*ok)(char)) {
    // Copies the characters accepted by ok into out, dropping underscores; an underscore fails
    // when it is first, last, or not followed by an accepted character, so '1_000' gives 1000
    // while '1__0' and '1_' fail. Stops at the first other character and answers true even when
    // nothing was read, so callers check for emptiness.
    std::size_t start = i_;
    while (i_ < s_.size() && (ok(s_[i_]) || s_[i_] == '_')) {
      if (s_[i_] == '_' && (i_ == start || i_ + 1 >= s_.size() || !ok(s_[i_ + 1]))) return false;
      if (s_[i_] != '_') out += s_[i_];
      ++i_;
    }
    return true;
  }

  std::optional<std::string> number(Token& t) {
    std::string text;
    // The prefixes 0x, 0o and 0b, in either case, select base 16, 8 or 2.
    if (s_[i_] == '0' && i_ + 1 < s_.size() && std::strchr("xXoObB", s_[i_ + 1])) {
      // Setting bit 0x20 lowercases the ASCII letter, so 'X' becomes 'x' and one comparison covers
      // both cases.
      char base = static_cast<char>(s_[i_ + 1] | 0x20);
      i_ += 2;
      // One underscore may sit between the prefix and the first digit, as in '0x_ff'.
      if (i_ < s_.size() && s_[i_] == '_') ++i_;
      // The unary plus turns each captureless lambda into a plain function pointer, giving all
      // three branches one type, the one digits takes.
      auto ok = base == 'x'   ? +[](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
                : base == 'o' ? +[](char c) { return c >= '0' && c <= '7'; }
                              : +[](char c) { return c == '0' || c == '1'; };
      // Also reached by a bare '0x', whose digit string is empty.
      if (!digits(text, ok) || text.empty()) return "bad integer literal";
      mpz_class z;
      z.set_str(text, base == 'x' ? 16 : base == 'o' ? 8 : 2);
      t.kind = Tok::Int;
      // The value is stored as a decimal digit string, so atom reads every Int token in base 10:
      // '0xff' becomes '255'.
      t.text = z.get_str();
      return tail(t);
    }
    bool is_float = false;
    // text collects the digits without underscores, plus '.' and 'e', which is the form strtod
    // reads later; for '.5' the integer part is empty.
    if (!digits(text, is_digit)) return "bad number literal";
    if (i_ < s_.size() && s_[i_] == '.') {
      is_float = true;
      text += '.';
      ++i_;
      // Digits after the point are optional, so '5.' is a float.
      if (i_ < s_.size() && is_digit(s_[i_]) && !digits(text, is_digit)) return "bad number literal";
    }
    if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      is_float = true;
      text += 'e';
      ++i_;
      if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) text += s_[i_++];
      std::string exp;
      // An exponent needs at least one digit: '1e' and '1e+' fail.
      if (!digits(exp, is_digit) || exp.empty()) return "bad exponent";
      text += exp;
    }
    t.text = text;
    // A j or J suffix turns the integer or float text read so far into an imaginary literal, '3j'
    // and '1.5e2j' alike, and skips the leading-zero rule below.
    if (i_ < s_.size() && (s_[i_] == 'j' || s_[i_] == 'J')) {
      ++i_;
      t.kind = Tok::Imag;
      return tail(t);
    }
    // A decimal integer may start with 0 only when every digit is 0: '000' passes and '007' fails,
    // while a float such as '007.5' is exempt.
    if (!is_float && text.size() > 1 && text[0] == '0' && text.find_first_not_of('0') != std::string::npos) {
      return "leading zeros in a decimal integer literal";
    }
    t.kind = is_float ? Tok::Float : Tok::Int;
    return tail(t);
  }

  // A name character straight after a literal, as in '12abc' or '0x1g', fails the whole literal
  // instead of splitting it into two tokens.
  std::optional<std::string> tail(const Token&) {
    if (i_ < s_.size() && is_name_char(s_[i_])) return "bad number literal";
    return std::nullopt;
  }

  std::optional<std::string> string(Token& t) {
    bool raw = false;
    if (s_[i_] == 'r' || s_[i_] == 'R') {
      raw = true;
      ++i_;
    }
    // q is the opening quote, and only the same character closes the string, so the other kind of
    // quote may appear inside without an escape.
    char q = s_[i_++];
    // Three equal quotes in a row are refused; two quotes followed by anything else make an empty
    // string.
    if (i_ + 1 < s_.size() && s_[i_] == q && s_[i_ + 1] == q) return "triple-quoted strings are not read";
    std::string out;
    while (true) {
      if (i_ >= s_.size()) return "unterminated string";
      char c = s_[i_++];
      if (c == q) break;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (i_ >= s_.size()) return "unterminated string";
      char e = s_[i_++];
      // In a raw string both the backslash and the escaped character are kept, and an escaped
      // quote does not end the string: r'\'' holds a backslash and a quote.
      if (raw) {
        out += '\\';
        out += e;
        continue;
      }
      // JSON's one-letter escapes stand for the same characters here, all but \/.
      if (auto plain = json_escape_char(e); plain && e != '/') {
        out += *plain;
        continue;
      }
      switch (e) {
        case '\'':
          out += '\'';
          break;
        case 'a':
          out += '\a';
          break;
        case 'v':
          out += '\v';
          break;
        case 'x':
        case 'u':
        case 'U': {
          std::size_t n = e == 'x' ? 2 : e == 'u' ? 4 : 8;
          char32_t cp;
          if (json_escape_hex(s_.substr(i_), n, cp) < n) return "truncated escape";
          i_ += n;
          // Code points past 0x10FFFF and those in the surrogate range D800..DFFF are refused, so
          // utf8_append only receives Unicode scalar values.
          if (cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return "escape outside Unicode scalar values";
          utf8_append(out, cp);
          break;
        }
        default:
          // An octal escape takes one to three digits, so the largest, \777, is 511 and always
          // encodes; '\101' gives 'A'.
          if (e >= '0' && e <= '7') {
            std::uint32_t cp = static_cast<std::uint32_t>(e - '0');
            for (int k = 0; k < 2 && i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '7'; ++k) {
              cp = cp * 8 + static_cast<std::uint32_t>(s_[i_++] - '0');
            }
            utf8_append(out, cp);
          } else {
            out += '\\';  // an unknown escape keeps its backslash, as Python does
            out += e;
          }
      }
    }
    t.kind = Tok::Str;
    t.text = std::move(out);
    return std::nullopt;
  }

  std::optional<std::string> op(Token& t) {
    // The two-character operators come before the one-character ones so that the longest match
    // wins: '**' is one token, not two '*'.
    static const char* const OPS[] = {"**", "//", "==", "!=", "<=", ">=", "+=", "(", ")", "[", "]", "{",
                                      "}",  ",",  ":",  ".",  "+",  "-",  "*",  "/", "%", "<", ">", "="};
    for (const char* o : OPS) {
      std::size_t n = std::strlen(o);
      if (s_.substr(i_, n) == o) {
        t.kind = Tok::Op;
        t.text = o;
        i_ += n;
        return std::nullopt;
      }
    }
    return std::string("unexpected character '") + s_[i_] + "'";
  }
};

// [SECTION] Syntax tree and parser

// The levels of a tree, counted without recursion.
std::size_t tree_height(const Node& root) {
  // Walks the tree with an explicit stack of (node, height) pairs, starting with the root at 1, so
  // measuring a very tall tree cannot overflow the call stack; '1 + 2 + 3' nests as
  // Binary(Binary(1, 2), 3), which has height 3.
  std::size_t most = 0;
  std::vector<std::pair<const Node*, std::size_t>> stack{{&root, 1}};
  while (!stack.empty()) {
    auto [n, h] = stack.back();
    stack.pop_back();
    most = std::max(most, h);
    for (const NodePtr& k : n->kids) {
      if (k) stack.emplace_back(k.get(), h + 1);
    }
  }
  return most;
}

NodePtr make(NodeKind kind) {
  auto n = std::make_unique<Node>();
  n->kind = kind;
  return n;
}

// The most Depth guards that may be active at once; it bounds the parser's own recursion, which
// brackets, unary signs, not and ** drive.
constexpr int MAX_DEPTH = 100;
// The most levels of a whole syntax tree: operator chains (1 + 1 + ... + 1, x[0][0]...) nest one
// level per operator, and the evaluator recurses once per level.
constexpr std::size_t MAX_TREE_HEIGHT = 1000;

class Parser {
 public:
  explicit Parser(std::vector<Token> toks) : t_(std::move(toks)) {}

  // A whole expression line (a bare tuple allowed), or the first problem.
  NodePtr parse_line(std::string& problem) {
    // A null subtree always comes with problem_ set by fail, so problem_ is checked before n is
    // used.
    NodePtr n = testlist();
    if (!problem_.empty()) {
      problem = problem_;
      return nullptr;
    }
    // Tokens left over after a complete expression, as in '1 2' or a stray ')', are a syntax error
    // reported at the first of them.
    if (peek().kind != Tok::End) {
      problem = "syntax error at column " + std::to_string(peek().col) + ": unexpected '" + peek().text + "'";
      return nullptr;
    }
    // The height is checked on the finished tree because chains of + - * / % and postfix chains
    // grow through loops rather than recursion, so MAX_DEPTH does not limit them.
    if (tree_height(*n) > MAX_TREE_HEIGHT) {
      problem = "syntax error: too deeply nested (more than " + std::to_string(MAX_TREE_HEIGHT) + " levels)";
      return nullptr;
    }
    return n;
  }

 private:
  std::vector<Token> t_;
  std::size_t p_ = 0;
  int depth_ = 0;
  std::string problem_;

  // Looking past the end clamps to the last token, which is End, so lookahead never reads out of
  // range; this needs t_ to be non-empty, as lex's output is.
  const Token& peek(std::size_t k = 0) const { return t_[std::min(p_ + k, t_.size() - 1)]; }
  bool is_op(const char* o, std::size_t k = 0) const { return peek(k).kind == Tok::Op && peek(k).text == o; }
  bool is_name(const char* n, std::size_t k = 0) const { return peek(k).kind == Tok::Name && peek(k).text == n; }
  bool accept(const char* o) {
    if (!is_op(o)) return false;
    ++p_;
    return true;
  }
  // Only the first problem is kept, so the failures that follow while the rules unwind do not
  // overwrite its message or column; it answers nullptr so that rules can return it directly.
  NodePtr fail(std::string what) {
    if (problem_.empty()) problem_ = "syntax error at column " + std::to_string(peek().col) + ": " + what;
    return nullptr;
  }
  bool expect(const char* o) {
    if (accept(o)) return true;
    fail(std::string("expected '") + o + "'");
    return false;
  }

  // Guards every recursive rule: the nesting of the input is bounded.
  struct Depth {
    Parser& p;
    explicit Depth(Parser& parser) : p(parser) { ++p.depth_; }
    ~Depth() { --p.depth_; }
  };

  // A comma after the first test makes a tuple: '1, 2' gives Tuple(1, 2) and '1,' a one-item
  // tuple; a trailing comma before End or ')' ends it.
  NodePtr testlist() {
    NodePtr first = test();
    if (!first || !is_op(",")) return first;
    NodePtr tup = make(NodeKind::Tuple);
    tup->kids.push_back(std::move(first));
    while (accept(",")) {
      if (peek().kind == Tok::End || is_op(")")) break;
      NodePtr n = test();
      if (!n) return nullptr;
      tup->kids.push_back(std::move(n));
    }
    return tup;
  }

  NodePtr test() {
    Depth d(*this);
    if (depth_ > MAX_DEPTH) return fail("too deeply nested");
    return or_test();
  }

  // 'a or b or c' builds one Or node with three kids rather than nested pairs; a single operand
  // comes back unwrapped.
  NodePtr or_test() {
    NodePtr left = and_test();
    if (!left || !is_name("or")) return left;
    NodePtr n = make(NodeKind::Or);
    n->kids.push_back(std::move(left));
    while (is_name("or")) {
      ++p_;
      NodePtr r = and_test();
      if (!r) return nullptr;
      n->kids.push_back(std::move(r));
    }
    return n;
  }

  // Works like or_test, building one flat And node per chain; and binds tighter than or because
  // or_test calls this for its operands.
  NodePtr and_test() {
    NodePtr left = not_test();
    if (!left || !is_name("and")) return left;
    NodePtr n = make(NodeKind::And);
    n->kids.push_back(std::move(left));
    while (is_name("and")) {
      ++p_;
      NodePtr r = not_test();
      if (!r) return nullptr;
      n->kids.push_back(std::move(r));
    }
    return n;
  }

  // not recurses, so 'not not x' nests two Not nodes, and it binds looser than comparisons: 'not a
  // == b' negates the comparison.
  NodePtr not_test() {
    if (is_name("not")) {
      ++p_;
      Depth d(*this);
      if (depth_ > MAX_DEPTH) return fail("too deeply nested");
      NodePtr operand = not_test();
      if (!operand) return nullptr;
      NodePtr n = make(NodeKind::Not);
      n->kids.push_back(std::move(operand));
      return n;
    }
    return comparison();
  }

  // Tries the symbol operators first, then the words; 'not' counts only when 'in' follows it, so
  // in 'a not b' the comparison ends and parse_line rejects the 'not'.
  std::optional<std::string> comp_op() {
    static const char* const OPS[] = {"==", "!=", "<=", ">=", "<", ">"};
    for (const char* o : OPS) {
      if (accept(o)) return std::string(o);
    }
    if (is_name("in")) {
      ++p_;
      return "in";
    }
    if (is_name("not") && is_name("in", 1)) {
      p_ += 2;
      return "not in";
    }
    if (is_name("is")) {
      ++p_;
      if (is_name("not")) {
        ++p_;
        return "is not";
      }
      return "is";
    }
    return std::nullopt;
  }

  // A chained comparison stays in one node: 'a < b == c' gives the kids a, b, c and the ops '<',
  // '=='; ops always holds one entry fewer than kids.
  NodePtr comparison() {
    NodePtr first = arith();
    if (!first) return nullptr;
    std::optional<std::string> o = comp_op();
    if (!o) return first;
    NodePtr n = make(NodeKind::Compare);
    n->kids.push_back(std::move(first));
    while (o) {
      NodePtr r = arith();
      if (!r) return nullptr;
      n->ops.push_back(*o);
      n->kids.push_back(std::move(r));
      o = comp_op();
    }
    return n;
  }

  NodePtr binary(NodePtr left, std::string op, NodePtr right) {
    NodePtr n = make(NodeKind::Binary);
    n->text = std::move(op);
    n->kids.push_back(std::move(left));
    n->kids.push_back(std::move(right));
    return n;
  }

  // The loop makes these operators left-associative: '1 - 2 - 3' becomes Binary(Binary(1, 2), 3).
  NodePtr arith() {
    NodePtr left = term();
    while (left && (is_op("+") || is_op("-"))) {
      std::string o = peek().text;
      ++p_;
      NodePtr r = term();
      if (!r) return nullptr;
      left = binary(std::move(left), o, std::move(r));
    }
    return left;
  }

  NodePtr term() {
    NodePtr left = factor();
    // The lexer's single '//' token is parsed here at the same level as '/'.
    while (left && (is_op("*") || is_op("/") || is_op("%") || is_op("//"))) {
      std::string o = peek().text;
      ++p_;
      NodePtr r = factor();
      if (!r) return nullptr;
      left = binary(std::move(left), o, std::move(r));
    }
    return left;
  }

  // Unary signs bind looser than **: '-2 ** 2' parses as -(2 ** 2).
  NodePtr factor() {
    if (is_op("-") || is_op("+")) {
      std::string o = peek().text;
      ++p_;
      Depth d(*this);
      if (depth_ > MAX_DEPTH) return fail("too deeply nested");
      NodePtr operand = factor();
      if (!operand) return nullptr;
      NodePtr n = make(NodeKind::Unary);
      n->text = o;
      n->kids.push_back(std::move(operand));
      return n;
    }
    return power();
  }

  // factor reads the exponent, so ** is right-associative and accepts a signed exponent: '2 ** 3
  // ** 2' is 2 ** (3 ** 2), and '2 ** -1' parses.
  NodePtr power() {
    NodePtr base = primary();
    if (!base || !accept("**")) return base;
    Depth d(*this);
    if (depth_ > MAX_DEPTH) return fail("too deeply nested");
    NodePtr exponent = factor();
    if (!exponent) return nullptr;
    return binary(std::move(base), "**", std::move(exponent));
  }

  // Postfix operations apply left to right in a loop, so 'f(x)[0].y' becomes
  // Attr(Subscript(Call(f, x), 0)) with the name y.
  NodePtr primary() {
    NodePtr n = atom();
    while (n) {
      if (accept("(")) {
        NodePtr call = make(NodeKind::Call);
        call->kids.push_back(std::move(n));
        if (!items_until(")", call->kids)) return nullptr;
        n = std::move(call);
      } else if (accept("[")) {
        NodePtr sub = make(NodeKind::Subscript);
        sub->kids.push_back(std::move(n));
        // The index is a single test, so 'x[1, 2]' fails at the expected ']'.
        NodePtr index = test();
        if (!index || !expect("]")) return nullptr;
        sub->kids.push_back(std::move(index));
        n = std::move(sub);
      } else if (accept(".")) {
        if (peek().kind != Tok::Name) return fail("expected a name after '.'");
        NodePtr attr = make(NodeKind::Attr);
        attr->text = peek().text;
        ++p_;
        attr->kids.push_back(std::move(n));
        n = std::move(attr);
      } else {
        break;
      }
    }
    return n;
  }

  // Comma-separated tests up to the closing operator (a trailing comma allowed).
  bool items_until(const char* close, std::vector<NodePtr>& out) {
    // Stops at the closing token and consumes it: '()' yields no items, '(a, b,)' yields two, and
    // '(a b)' fails expecting ')'.
    while (!accept(close)) {
      NodePtr n = test();
      if (!n) return false;
      out.push_back(std::move(n));
      if (!accept(",")) {
        if (!expect(close)) return false;
        break;
      }
    }
    return true;
  }

  NodePtr atom() {
    Depth d(*this);
    if (depth_ > MAX_DEPTH) return fail("too deeply nested");
    const Token& t = peek();
    switch (t.kind) {
      case Tok::End:
        return fail("unexpected end of line");
      case Tok::Int: {
        NodePtr n = make(NodeKind::Const);
        // The text of an Int token is always decimal (see number), so mpz_class reads it in base
        // 10.
        n->value = py_int_from_big(mpz_class(t.text));
        ++p_;
        return n;
      }
      case Tok::Float:
      case Tok::Imag: {
        NodePtr n = make(NodeKind::Const);
        // The underscores are already gone from the text, and strtod answers HUGE_VAL when a value
        // is out of range, so '1e999' reads as infinity; '2j' becomes the complex 0+2j.
        double x = std::strtod(t.text.c_str(), nullptr);
        n->value = t.kind == Tok::Float ? Value::from_float(x) : Value::from_complex(0.0, x);
        ++p_;
        return n;
      }
      case Tok::Str: {
        std::string text;
        while (peek().kind == Tok::Str) text += t_[p_++].text;
        NodePtr n = make(NodeKind::Const);
        n->value = py_str_new(std::move(text));
        return n;
      }
      case Tok::Name: {
        NodePtr n = make(NodeKind::Const);
        if (t.text == "None") {
          n->value = Value::none();
        } else if (t.text == "True" || t.text == "False") {
          n->value = Value::from_bool(t.text == "True");
        } else if (t.text == "and" || t.text == "or" || t.text == "not" || t.text == "in" || t.text == "is") {
          return fail("unexpected '" + t.text + "'");
        } else {
          n = make(NodeKind::Name);
          n->text = t.text;
        }
        ++p_;
        return n;
      }
      case Tok::Op:
        break;
    }
    // '()' is the empty tuple and '(x)' is just x with no node of its own, while '(x,)' and '(x,
    // y)' are tuples.
    if (accept("(")) {
      if (accept(")")) return make(NodeKind::Tuple);
      NodePtr first = test();
      if (!first) return nullptr;
      if (accept(")")) return first;
      if (!expect(",")) return nullptr;
      NodePtr tup = make(NodeKind::Tuple);
      tup->kids.push_back(std::move(first));
      if (!items_until(")", tup->kids)) return nullptr;
      return tup;
    }
    if (accept("[")) {
      NodePtr list = make(NodeKind::List);
      if (!items_until("]", list->kids)) return nullptr;
      return list;
    }
    // '{}' is an empty dict; after the first item, a ':' makes a dict, whose kids alternate key
    // and value, and anything else makes a set.
    if (accept("{")) {
      if (accept("}")) return make(NodeKind::Dict);
      NodePtr first = test();
      if (!first) return nullptr;
      if (accept(":")) {
        NodePtr dict = make(NodeKind::Dict);
        NodePtr value = test();
        if (!value) return nullptr;
        dict->kids.push_back(std::move(first));
        dict->kids.push_back(std::move(value));
        while (accept(",")) {
          if (accept("}")) return dict;
          NodePtr k = test();
          if (!k || !expect(":")) return nullptr;
          NodePtr v = test();
          if (!v) return nullptr;
          dict->kids.push_back(std::move(k));
          dict->kids.push_back(std::move(v));
        }
        if (!expect("}")) return nullptr;
        return dict;
      }
      NodePtr set = make(NodeKind::Set);
      set->kids.push_back(std::move(first));
      // '{a}' is a one-item set.
      if (accept("}")) return set;
      if (!expect(",")) return nullptr;
      if (!items_until("}", set->kids)) return nullptr;
      return set;
    }
    // Any other operator, such as ')' or '**', cannot start an operand.
    return fail("unexpected '" + t.text + "'");
  }
};

}  // namespace

// A fresh Lexer is made for each line, so its cursor starts at the line's first byte.
std::optional<std::string> lex(std::string_view line, std::vector<Token>& out) { return Lexer(line).run(out); }

// problem is written only when parsing fails.
NodePtr parse(std::vector<Token> toks, std::string& problem) { return Parser(std::move(toks)).parse_line(problem); }

}  // namespace pyeval
