// pyeval's registry, reader and evaluator.
//
// [SECTION] Registry
// [SECTION] Outcomes
// [SECTION] Tokens
// [SECTION] Syntax tree and parser
// [SECTION] Evaluator
// [SECTION] Session
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "panic.h"
#include "py/compare.h"
#include "py/methods.h"
#include "py/numeric.h"
#include "py/text.h"
#include "pyeval.h"
#include "pyfmt.h"
#include "utf8.h"

// [SECTION] Registry

namespace {

struct Registry {
  std::map<std::string, std::pair<PyevalCallSpec, PyevalPriority>, std::less<>> calls;
  std::vector<std::string> duplicates;
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

PyevalRegistrar::PyevalRegistrar(std::initializer_list<PyevalCallSpec> calls, PyevalPriority priority) {
  Registry& r = registry();
  for (const PyevalCallSpec& spec : calls) {
    auto it = r.calls.find(spec.name);
    if (it == r.calls.end()) {
      r.calls.emplace(spec.name, std::pair{spec, priority});
    } else if (it->second.second == PyevalPriority::Fallback && priority == PyevalPriority::Normal) {
      it->second = {spec, priority};
    } else if (priority == PyevalPriority::Normal) {
      r.duplicates.push_back(spec.name);
    }
  }
}

const PyevalCallSpec* pyeval_find_call(std::string_view name) {
  Registry& r = registry();
  auto it = r.calls.find(name);
  return it == r.calls.end() ? nullptr : &it->second.first;
}

std::string pyeval_error_line(const PyError& error) {
  std::string line = "!";
  line += py_error_kind_name(error.kind);
  switch (error.kind) {
    case PyErrorKind::ZeroDivision:
    case PyErrorKind::Overflow:
    case PyErrorKind::Index:
      break;
    default:
      line += ": ";
      line += error.message;
  }
  return line;
}

namespace {

// [SECTION] Outcomes

// A value, a runtime failure or a driver problem.
class Ev {
 public:
  Ev(Value v) : v_(std::move(v)) {}
  Ev(PyError e) : state_(State::Py), error_(std::move(e)) {}
  Ev(PyevalDriverError d) : state_(State::Driver), driver_(std::move(d.message)) {}
  Ev(PyResult r) {
    if (r.ok()) {
      v_ = r.take();
    } else {
      state_ = State::Py;
      error_ = r.take_error();
    }
  }
  bool ok() const { return state_ == State::Ok; }
  Value take() { return std::move(v_); }
  std::string line() const {
    if (state_ == State::Py) return pyeval_error_line(error_);
    if (state_ == State::Driver) return "!Driver: " + driver_;
    PyOr<std::string> text = py_repr_checked(v_);
    return text.ok() ? text.take() : pyeval_error_line(text.error());
  }

 private:
  enum class State { Ok, Py, Driver };
  State state_ = State::Ok;
  Value v_;
  PyError error_;
  std::string driver_;
};

#define EV_TRY(decl, expr)                                               \
  Ev QOR_CONCAT(ev_, __LINE__) = (expr);                                 \
  if (!QOR_CONCAT(ev_, __LINE__).ok()) return QOR_CONCAT(ev_, __LINE__); \
  decl = QOR_CONCAT(ev_, __LINE__).take()

Ev driver_error(std::string message) { return Ev(PyevalDriverError{std::move(message)}); }

Ev from_outcome(PyevalOutcome o) {
  if (auto* d = std::get_if<PyevalDriverError>(&o)) return Ev(std::move(*d));
  return Ev(std::move(std::get<PyResult>(o)));
}

// [SECTION] Tokens

enum class Tok { End, Int, Float, Imag, Str, Name, Op };

struct Token {
  Tok kind = Tok::End;
  std::string text;  // the literal's digits, the decoded string, the name or the operator
  std::size_t col = 0;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_name_start(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}
bool is_name_char(char c) { return is_name_start(c) || is_digit(c); }

class Lexer {
 public:
  explicit Lexer(std::string_view s) : s_(s) {}

  // Every token of the line, or the first problem.
  std::optional<std::string> run(std::vector<Token>& out) {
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
      if (is_digit(c) || (c == '.' && i_ + 1 < s_.size() && is_digit(s_[i_ + 1]))) {
        problem = number(t);
      } else if (c == '\'' || c == '"' ||
                 ((c == 'r' || c == 'R') && i_ + 1 < s_.size() && (s_[i_ + 1] == '\'' || s_[i_ + 1] == '"'))) {
        problem = string(t);
      } else if (is_name_start(c)) {
        std::size_t start = i_;
        while (i_ < s_.size() && is_name_char(s_[i_])) ++i_;
        t.kind = Tok::Name;
        t.text = std::string(s_.substr(start, i_ - start));
      } else {
        problem = op(t);
      }
      if (problem) return "syntax error at column " + std::to_string(t.col) + ": " + *problem;
      out.push_back(std::move(t));
    }
  }

 private:
  std::string_view s_;
  std::size_t i_ = 0;

  // Digits with single underscores between them.
  bool digits(std::string& out, bool (*ok)(char)) {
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
    if (s_[i_] == '0' && i_ + 1 < s_.size() && std::strchr("xXoObB", s_[i_ + 1])) {
      char base = static_cast<char>(s_[i_ + 1] | 0x20);
      i_ += 2;
      if (i_ < s_.size() && s_[i_] == '_') ++i_;
      auto ok = base == 'x'   ? +[](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
                : base == 'o' ? +[](char c) { return c >= '0' && c <= '7'; }
                              : +[](char c) { return c == '0' || c == '1'; };
      if (!digits(text, ok) || text.empty()) return "bad integer literal";
      mpz_class z;
      z.set_str(text, base == 'x' ? 16 : base == 'o' ? 8 : 2);
      t.kind = Tok::Int;
      t.text = z.get_str();
      return tail(t);
    }
    bool is_float = false;
    if (!digits(text, is_digit)) return "bad number literal";
    if (i_ < s_.size() && s_[i_] == '.') {
      is_float = true;
      text += '.';
      ++i_;
      if (i_ < s_.size() && is_digit(s_[i_]) && !digits(text, is_digit)) return "bad number literal";
    }
    if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      is_float = true;
      text += 'e';
      ++i_;
      if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) text += s_[i_++];
      std::string exp;
      if (!digits(exp, is_digit) || exp.empty()) return "bad exponent";
      text += exp;
    }
    t.text = text;
    if (i_ < s_.size() && (s_[i_] == 'j' || s_[i_] == 'J')) {
      ++i_;
      t.kind = Tok::Imag;
      return tail(t);
    }
    if (!is_float && text.size() > 1 && text[0] == '0' && text.find_first_not_of('0') != std::string::npos) {
      return "leading zeros in a decimal integer literal";
    }
    t.kind = is_float ? Tok::Float : Tok::Int;
    return tail(t);
  }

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
    char q = s_[i_++];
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
      if (raw) {
        out += '\\';
        out += e;
        continue;
      }
      switch (e) {
        case '\\':
          out += '\\';
          break;
        case '\'':
          out += '\'';
          break;
        case '"':
          out += '"';
          break;
        case 'a':
          out += '\a';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'v':
          out += '\v';
          break;
        case 'x':
        case 'u':
        case 'U': {
          std::size_t n = e == 'x' ? 2 : e == 'u' ? 4 : 8;
          if (i_ + n > s_.size()) return "truncated escape";
          std::uint32_t cp = 0;
          for (std::size_t k = 0; k < n; ++k) {
            char h = s_[i_ + k];
            if (!std::isxdigit(static_cast<unsigned char>(h))) return "truncated escape";
            cp = cp * 16 + static_cast<std::uint32_t>(
                               std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : (h | 0x20) - 'a' + 10);
          }
          i_ += n;
          if (cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return "escape outside Unicode scalar values";
          utf8_append(out, cp);
          break;
        }
        default:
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

struct Node;
using NodePtr = std::unique_ptr<Node>;

enum class NodeKind {
  Const,
  Name,
  Unary,
  Binary,
  Compare,
  And,
  Or,
  Not,
  List,
  Tuple,
  Set,
  Dict,
  Call,
  Attr,
  Subscript
};

struct Node {
  NodeKind kind;
  Value value;                   // Const
  std::string text;              // Name, Attr: the name; Unary, Binary: the operator
  std::vector<std::string> ops;  // Compare: the operators
  std::vector<NodePtr> kids;     // operands, items, (key, value) pairs, callee then arguments

  Node() = default;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  // Frees the subtrees one after another: a chain of operators nests as deep as it is long.
  ~Node() {
    std::vector<NodePtr> pending = std::move(kids);
    while (!pending.empty()) {
      NodePtr n = std::move(pending.back());
      pending.pop_back();
      for (NodePtr& k : n->kids) pending.push_back(std::move(k));
      n->kids.clear();
    }
  }
};

// The levels of a tree, counted without recursion.
std::size_t tree_height(const Node& root) {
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

constexpr int MAX_DEPTH = 100;
// The most levels of a whole syntax tree: operator chains (1 + 1 + ... + 1, x[0][0]...) nest one
// level per operator, and the evaluator recurses once per level.
constexpr std::size_t MAX_TREE_HEIGHT = 1000;

class Parser {
 public:
  explicit Parser(std::vector<Token> toks) : t_(std::move(toks)) {}

  // A whole expression line (a bare tuple allowed), or the first problem.
  NodePtr parse_line(std::string& problem) {
    NodePtr n = testlist();
    if (!problem_.empty()) {
      problem = problem_;
      return nullptr;
    }
    if (peek().kind != Tok::End) {
      problem = "syntax error at column " + std::to_string(peek().col) + ": unexpected '" + peek().text + "'";
      return nullptr;
    }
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

  const Token& peek(std::size_t k = 0) const { return t_[std::min(p_ + k, t_.size() - 1)]; }
  bool is_op(const char* o, std::size_t k = 0) const { return peek(k).kind == Tok::Op && peek(k).text == o; }
  bool is_name(const char* n, std::size_t k = 0) const { return peek(k).kind == Tok::Name && peek(k).text == n; }
  bool accept(const char* o) {
    if (!is_op(o)) return false;
    ++p_;
    return true;
  }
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
    while (left && (is_op("*") || is_op("/") || is_op("%") || is_op("//"))) {
      std::string o = peek().text;
      ++p_;
      NodePtr r = factor();
      if (!r) return nullptr;
      left = binary(std::move(left), o, std::move(r));
    }
    return left;
  }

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

  NodePtr power() {
    NodePtr base = primary();
    if (!base || !accept("**")) return base;
    Depth d(*this);
    if (depth_ > MAX_DEPTH) return fail("too deeply nested");
    NodePtr exponent = factor();
    if (!exponent) return nullptr;
    return binary(std::move(base), "**", std::move(exponent));
  }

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
        n->value = py_int_from_big(mpz_class(t.text));
        ++p_;
        return n;
      }
      case Tok::Float:
      case Tok::Imag: {
        NodePtr n = make(NodeKind::Const);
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
      if (accept("}")) return set;
      if (!expect(",")) return nullptr;
      if (!items_until("}", set->kids)) return nullptr;
      return set;
    }
    return fail("unexpected '" + t.text + "'");
  }
};

// [SECTION] Evaluator

using Names = std::map<std::string, Value, std::less<>>;

Ev eval(const Node& n, const Names& names);

Ev call_registered(const std::string& name, std::span<const Value> args) {
  const PyevalCallSpec* spec = pyeval_find_call(name);
  if (!spec) return driver_error("unknown name " + name);
  if (args.size() < spec->min_args || args.size() > spec->max_args) {
    std::string want = spec->min_args == spec->max_args
                           ? std::to_string(spec->min_args)
                           : std::to_string(spec->min_args) + " to " + std::to_string(spec->max_args);
    return driver_error(name + " takes " + want + " argument" + (spec->max_args == 1 ? "" : "s") + ", not " +
                        std::to_string(args.size()));
  }
  return from_outcome(spec->fn(args));
}

Ev eval_all(const std::vector<NodePtr>& nodes, std::size_t from, const Names& names, std::vector<Value>& out) {
  for (std::size_t i = from; i < nodes.size(); ++i) {
    EV_TRY(Value v, eval(*nodes[i], names));
    out.push_back(std::move(v));
  }
  return Value::none();
}

// `m.name` where m is not a bound name: the registered "m.name".
std::optional<std::string> module_name(const Node& attr, const Names& names) {
  const Node& base = *attr.kids[0];
  if (base.kind != NodeKind::Name || names.count(base.text)) return std::nullopt;
  return base.text + "." + attr.text;
}

Ev eval_call(const Node& n, const Names& names) {
  const Node& callee = *n.kids[0];
  std::vector<Value> args;
  if (callee.kind == NodeKind::Name) {
    if (names.count(callee.text)) {
      EV_TRY(Value f, eval(callee, names));
      EV_TRY(Value unused, eval_all(n.kids, 1, names, args));
      args.insert(args.begin(), std::move(f));
      return call_registered("operator call", args);
    }
    EV_TRY(Value unused, eval_all(n.kids, 1, names, args));
    return call_registered(callee.text, args);
  }
  if (callee.kind == NodeKind::Attr) {
    if (std::optional<std::string> name = module_name(callee, names)) {
      EV_TRY(Value unused, eval_all(n.kids, 1, names, args));
      return call_registered(*name, args);
    }
    EV_TRY(Value receiver, eval(*callee.kids[0], names));
    EV_TRY(Value unused, eval_all(n.kids, 1, names, args));
    return Ev(call_method(receiver, callee.text, args));
  }
  return driver_error("only names, module functions and methods can be called");
}

Ev unary(const std::string& op, const Value& v) {
  if (op == "-") return Ev(py_neg(v));
  switch (v.kind()) {
    case ValueKind::Bool:
      return Value::from_int(v.as_bool() ? 1 : 0);
    case ValueKind::Int:
    case ValueKind::BigInt:
    case ValueKind::Float:
    case ValueKind::Complex:
    case ValueKind::Fraction:
    case ValueKind::Mpf:
    case ValueKind::Expr:
    case ValueKind::Poly:
      return value_clone(v);
    default:
      return driver_error(std::string("unary + is not in the runtime for ") + py_type_name(v.kind()));
  }
}

Ev binary(const std::string& op, const Value& a, const Value& b) {
  if (op == "+") return Ev(py_add(a, b));
  if (op == "-") return Ev(py_sub(a, b));
  if (op == "*") return Ev(py_mul(a, b));
  if (op == "/") return Ev(py_truediv(a, b));
  if (op == "%") return Ev(py_mod(a, b));
  if (op == "**") return Ev(py_pow(a, b));
  return driver_error("operator " + op + " is not in the runtime");
}

Ev compare(const std::string& op, const Value& a, const Value& b) {
  auto from_bool = [](PyOr<bool> r) -> Ev {
    if (!r.ok()) return Ev(r.take_error());
    return Value::from_bool(r.value());
  };
  if (op == "==" || op == "!=") {
    PY_TRY(bool equal, py_eq_checked(a, b));
    return Value::from_bool(equal == (op == "=="));
  }
  if (op == "<") return from_bool(py_lt(a, b));
  if (op == "<=") return from_bool(py_le(a, b));
  if (op == ">") return from_bool(py_lt(b, a));
  if (op == ">=") return from_bool(py_le(b, a));
  if (op == "is") return Value::from_bool(py_is(a, b));
  if (op == "is not") return Value::from_bool(!py_is(a, b));
  Value pair[2] = {b, a};
  EV_TRY(Value found, call_registered("operator in", pair));
  if (op == "in") return found;
  return Value::from_bool(!py_truthy(found));
}

Ev eval(const Node& n, const Names& names) {
  switch (n.kind) {
    case NodeKind::Const:
      return value_clone(n.value);
    case NodeKind::Name: {
      auto it = names.find(n.text);
      if (it == names.end()) return driver_error("unknown name " + n.text);
      return value_clone(it->second);
    }
    case NodeKind::Unary: {
      EV_TRY(Value v, eval(*n.kids[0], names));
      return unary(n.text, v);
    }
    case NodeKind::Binary: {
      EV_TRY(Value a, eval(*n.kids[0], names));
      EV_TRY(Value b, eval(*n.kids[1], names));
      return binary(n.text, a, b);
    }
    case NodeKind::Compare: {
      EV_TRY(Value left, eval(*n.kids[0], names));
      Value result = Value::from_bool(true);
      for (std::size_t i = 0; i < n.ops.size(); ++i) {
        EV_TRY(Value right, eval(*n.kids[i + 1], names));
        EV_TRY(result, compare(n.ops[i], left, right));
        if (!py_truthy(result)) return result;
        left = std::move(right);
      }
      return result;
    }
    case NodeKind::And:
    case NodeKind::Or: {
      Value v;
      for (const NodePtr& k : n.kids) {
        EV_TRY(v, eval(*k, names));
        if (py_truthy(v) == (n.kind == NodeKind::Or)) return v;
      }
      return v;
    }
    case NodeKind::Not: {
      EV_TRY(Value v, eval(*n.kids[0], names));
      return Value::from_bool(!py_truthy(v));
    }
    case NodeKind::List:
    case NodeKind::Tuple:
    case NodeKind::Set: {
      std::vector<Value> items;
      EV_TRY(Value unused, eval_all(n.kids, 0, names, items));
      if (n.kind == NodeKind::List) return py_list_new(std::move(items));
      if (n.kind == NodeKind::Tuple) return py_tuple_new(std::move(items));
      return py_set_from_distinct(py_unique(std::move(items)));
    }
    case NodeKind::Dict: {
      // As Python builds a display: a later equal key replaces the value and keeps the first key.
      std::vector<std::pair<Value, Value>> pairs;
      for (std::size_t i = 0; i + 1 < n.kids.size(); i += 2) {
        EV_TRY(Value k, eval(*n.kids[i], names));
        EV_TRY(Value v, eval(*n.kids[i + 1], names));
        bool replaced = false;
        for (auto& pair : pairs) {
          if (py_eq(pair.first, k)) {
            pair.second = std::move(v);
            replaced = true;
            break;
          }
        }
        if (!replaced) pairs.emplace_back(std::move(k), std::move(v));
      }
      return py_dict_new(std::move(pairs));
    }
    case NodeKind::Call:
      return eval_call(n, names);
    case NodeKind::Attr: {
      if (std::optional<std::string> name = module_name(n, names)) return call_registered(*name, {});
      return driver_error("attribute ." + n.text + " is read only through a call");
    }
    case NodeKind::Subscript: {
      std::vector<Value> args;
      EV_TRY(Value unused, eval_all(n.kids, 0, names, args));
      return call_registered("operator []", args);
    }
  }
  return driver_error("unknown syntax");
}

// `name = rest` or `name += rest`: the name, the operator and the expression text.
struct Assignment {
  std::string name;
  bool in_place;
  std::string_view rest;
};

std::optional<Assignment> split_assignment(std::string_view line, const std::vector<Token>& toks) {
  if (toks.size() < 3 || toks[0].kind != Tok::Name || toks[1].kind != Tok::Op) return std::nullopt;
  if (toks[1].text != "=" && toks[1].text != "+=") return std::nullopt;
  static const char* const KEYWORDS[] = {"None", "True", "False", "and", "or", "not", "in", "is"};
  for (const char* k : KEYWORDS) {
    if (toks[0].text == k) return std::nullopt;
  }
  std::size_t after = toks[1].col - 1 + toks[1].text.size();
  return Assignment{toks[0].text, toks[1].text == "+=", line.substr(after)};
}

}  // namespace

// [SECTION] Session

struct PyevalSession::Names {
  ::Names values;
};

PyevalSession::PyevalSession() : names_(new Names) {
  const Registry& r = registry();
  if (!r.duplicates.empty()) qor_panic("pyeval: call registered twice: " + r.duplicates.front());
}

PyevalSession::~PyevalSession() { delete names_; }

std::optional<std::string> PyevalSession::run_line(std::string_view line) {
  std::size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string_view::npos || line[first] == '#') return std::nullopt;
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  if (!utf8_valid(line)) return "!Driver: the line is not UTF-8 text";

  std::vector<Token> toks;
  if (std::optional<std::string> problem = Lexer(line).run(toks)) return "!Driver: " + *problem;
  std::optional<Assignment> assign = split_assignment(line, toks);
  std::string_view expr_text = assign ? assign->rest : line;
  if (assign) {
    toks.clear();
    if (std::optional<std::string> problem = Lexer(expr_text).run(toks)) return "!Driver: " + *problem;
  }
  std::string problem;
  NodePtr tree = Parser(std::move(toks)).parse_line(problem);
  if (!tree) return "!Driver: " + problem;
  // A panic is a defect of the runtime, not an answer: say so on the line and go on, as a compute
  // job's boundary would.
  std::optional<Ev> evaluated;
  try {
    evaluated.emplace(eval(*tree, names_->values));
  } catch (const Panic& p) {
    return "!Driver: panic: " + p.message();
  }
  Ev result = std::move(*evaluated);
  if (!assign) return result.line();
  if (!result.ok()) return result.line();
  Value v = result.take();
  if (assign->in_place) {
    auto it = names_->values.find(assign->name);
    if (it == names_->values.end()) return "!Driver: unknown name " + assign->name;
    Ev sum(py_iadd(it->second, v));
    if (!sum.ok()) return sum.line();
    it->second = sum.take();
    return std::nullopt;
  }
  names_->values[assign->name] = std::move(v);
  return std::nullopt;
}

std::string pyeval_run_text(std::string_view text, bool per_line) {
  PyevalSession session;
  std::string out;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    std::optional<std::string> printed = session.run_line(line);
    if (printed) {
      out += *printed;
      out += '\n';
    } else if (per_line) {
      out += '\n';
    }
  }
  return out;
}
