// pyeval's registry and evaluator; the reader is reader.cpp.
//
// [SECTION] Registry
// [SECTION] Outcomes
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
#include "pyfmt/pyfmt.h"
#include "reader.h"
#include "utf8.h"

// [SECTION] Registry

namespace {

// Each call is kept with the priority it was registered at. std::less<> lets string_view names be
// looked up without building a std::string. The duplicates list holds Normal names registered
// twice, and the session reports them later.
struct Registry {
  std::map<std::string, std::pair<PyevalCallSpec, PyevalPriority>, std::less<>> calls;
  std::vector<std::string> duplicates;
};

// A function-local static is built on first use, so registrars in other files' static initializers
// can add calls whatever the initialization order across translation units.
Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

// A new name is inserted. A Normal spec replaces an earlier Fallback. A second Normal spec is
// recorded as a duplicate, and the first one is kept. A Fallback arriving after any existing entry
// is silently ignored.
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

// The returned pointer stays valid across later inserts, because std::map never moves its
// elements.
const PyevalCallSpec* pyeval_find_call(std::string_view name) {
  Registry& r = registry();
  auto it = r.calls.find(name);
  return it == r.calls.end() ? nullptr : &it->second.first;
}

// A ZeroDivision error prints as just "!" and its kind name. A Value error adds ": " and its
// message.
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

using namespace pyeval;

// [SECTION] Outcomes

// A value, a runtime failure or a driver problem.
class Ev {
 public:
  Ev(Value v) : v_(std::move(v)) {}
  Ev(PyError e) : state_(State::Py), error_(std::move(e)) {}
  Ev(PyevalDriverError d) : state_(State::Driver), driver_(std::move(d.message)) {}
  // Splits a runtime result into an Ok value or a Py error; the state defaults to Ok.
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
  // An Ok value is printed by its checked repr. If that repr itself fails, the repr's error line
  // is printed instead.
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

// The Ev gets a unique name from the line number, so two uses on one source line would collide. On
// failure it returns from the enclosing function, which must return Ev. decl may declare a
// variable or name an existing one, as the Compare and And/Or cases do.
#define EV_TRY(decl, expr)                                               \
  Ev QOR_CONCAT(ev_, __LINE__) = (expr);                                 \
  if (!QOR_CONCAT(ev_, __LINE__).ok()) return QOR_CONCAT(ev_, __LINE__); \
  decl = QOR_CONCAT(ev_, __LINE__).take()

Ev driver_error(std::string message) { return Ev(PyevalDriverError{std::move(message)}); }

Ev from_outcome(PyevalOutcome o) {
  if (auto* d = std::get_if<PyevalDriverError>(&o)) return Ev(std::move(*d));
  return Ev(std::move(std::get<PyResult>(o)));
}

// [SECTION] Evaluator

using Names = std::map<std::string, Value, std::less<>>;

Ev eval(const Node& n, const Names& names);

// An arity mismatch names the range, e.g. "sum takes 1 to 2 arguments, not 3" or "len takes 1
// argument, not 2". "argument" is singular only when max_args is 1.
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

// Nodes are evaluated left to right from index from. Evaluation stops at the first failure,
// leaving the earlier values in out. None is only a placeholder for success.
Ev eval_all(const std::vector<NodePtr>& nodes, std::size_t from, const Names& names, std::vector<Value>& out) {
  for (std::size_t i = from; i < nodes.size(); ++i) {
    EV_TRY(Value v, eval(*nodes[i], names));
    out.push_back(std::move(v));
  }
  return Value::none();
}

// `m.name` where m is not a bound name: the registered "m.name".
std::optional<std::string> module_name(const Node& attr, const Names& names) {
  // A bound name shadows a module. If re was assigned, re.compile(...) becomes a method call on
  // that value.
  const Node& base = *attr.kids[0];
  if (base.kind != NodeKind::Name || names.count(base.text)) return std::nullopt;
  return base.text + "." + attr.text;
}

Ev eval_call(const Node& n, const Names& names) {
  const Node& callee = *n.kids[0];
  std::vector<Value> args;
  if (callee.kind == NodeKind::Name) {
    // A bound callee is a function value and goes through "operator call" with itself as the first
    // argument. Since that call takes exactly two arguments, f(x) works but f() and f(x, y) are
    // arity errors.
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
      // The math fallback is tried only when nothing is registered under the name, so the
      // registered math.atan2 and math.hypot win. A name without the "math." prefix gets nullopt
      // and falls through to the unknown-name error.
      if (!pyeval_find_call(*name))
        if (std::optional<PyevalOutcome> math = pyeval_math_call(*name, args)) return from_outcome(std::move(*math));
      return call_registered(*name, args);
    }
    // The receiver is evaluated before the arguments, keeping left-to-right order.
    EV_TRY(Value receiver, eval(*callee.kids[0], names));
    EV_TRY(Value unused, eval_all(n.kids, 1, names, args));
    return Ev(call_method(receiver, callee.text, args));
  }
  return driver_error("only names, module functions and methods can be called");
}

// Only "-" reaches the runtime; any other operator text is handled as unary plus. A Bool becomes
// an Int 0 or 1, the numeric and symbolic kinds are cloned, and everything else is a driver
// problem.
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
  // Both operators share one checked equality, so a failing == also fails for !=.
  if (op == "==" || op == "!=") {
    PY_TRY(bool equal, py_eq_checked(a, b));
    return Value::from_bool(equal == (op == "=="));
  }
  if (op == "<") return from_bool(py_lt(a, b));
  if (op == "<=") return from_bool(py_le(a, b));
  // > and >= swap the operands onto py_lt and py_le.
  if (op == ">") return from_bool(py_lt(b, a));
  if (op == ">=") return from_bool(py_le(b, a));
  if (op == "is") return Value::from_bool(py_is(a, b));
  if (op == "is not") return Value::from_bool(!py_is(a, b));
  // What is left is membership. "operator in" takes the container first: 2 in [1, 2] calls it with
  // ([1, 2], 2). not in negates the truthiness of that answer.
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
      // The comparison chains as in Python. Each middle operand is evaluated once, and the first
      // false result is returned without evaluating the rest. For 1 < 3 < 2, 1 < 3 is True, left
      // becomes 3, and 3 < 2 returns False.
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
        // And returns the first falsy operand and Or the first truthy one. Otherwise the last
        // operand is returned.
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
      // A set display drops equal items through py_unique before the set is built.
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
      // A bare m.name with m unbound is a zero-argument registered call. This is how constants
      // such as re.IGNORECASE or sym.pi are read.
      if (std::optional<std::string> name = module_name(n, names)) return call_registered(*name, {});
      return driver_error("attribute ." + n.text + " is read only through a call");
    }
    case NodeKind::Subscript: {
      std::vector<Value> args;
      // The kids are the container and the index, so "operator []" receives exactly two arguments.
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
  // An assignment needs a name, the operator and at least one more token. == lexes as a different
  // operator, so comparisons never split here. A line starting with a keyword is never an
  // assignment.
  if (toks.size() < 3 || toks[0].kind != Tok::Name || toks[1].kind != Tok::Op) return std::nullopt;
  if (toks[1].text != "=" && toks[1].text != "+=") return std::nullopt;
  static const char* const KEYWORDS[] = {"None", "True", "False", "and", "or", "not", "in", "is"};
  for (const char* k : KEYWORDS) {
    if (toks[0].text == k) return std::nullopt;
  }
  // col is 1-based. For "x = 1" the "=" has col 3, so after is 2 + 1 = 3 and rest is " 1".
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
  // A duplicate registration makes every session panic at construction, naming the first
  // duplicate.
  if (!r.duplicates.empty()) qor_panic("pyeval: call registered twice: " + r.duplicates.front());
}

PyevalSession::~PyevalSession() { delete names_; }

std::optional<std::string> PyevalSession::run_line(std::string_view line) {
  std::size_t first = line.find_first_not_of(" \t\r");
  // Blank lines and comment lines print nothing.
  if (first == std::string_view::npos || line[first] == '#') return std::nullopt;
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  if (!utf8_valid(line)) return "!Driver: the line is not UTF-8 text";

  std::vector<Token> toks;
  if (std::optional<std::string> problem = lex(line, toks)) return "!Driver: " + *problem;
  // The whole line is lexed first only to detect an assignment. The rest is then lexed again
  // alone, so the parser sees just the expression.
  std::optional<Assignment> assign = split_assignment(line, toks);
  std::string_view expr_text = assign ? assign->rest : line;
  if (assign) {
    toks.clear();
    if (std::optional<std::string> problem = lex(expr_text, toks)) return "!Driver: " + *problem;
  }
  std::string problem;
  NodePtr tree = parse(std::move(toks), problem);
  if (!tree) return "!Driver: " + problem;
  // A panic is a defect of the runtime, not an answer: say so on the line and go on, as a compute
  // job's boundary would.
  std::optional<Ev> evaluated;
  // Only evaluation is guarded; lexing and parsing problems are returned above as driver lines.
  try {
    evaluated.emplace(eval(*tree, names_->values));
  } catch (const Panic& p) {
    return "!Driver: panic: " + p.message();
  }
  Ev result = std::move(*evaluated);
  // An expression line prints its value or its error. An assignment prints only on failure, and a
  // failed assignment leaves the name unchanged.
  if (!assign) return result.line();
  if (!result.ok()) return result.line();
  Value v = result.take();
  // += needs the name to be bound already, and the binding becomes what py_iadd returns.
  if (assign->in_place) {
    auto it = names_->values.find(assign->name);
    if (it == names_->values.end()) return "!Driver: unknown name " + assign->name;
    Ev sum(py_iadd(it->second, v));
    if (!sum.ok()) return sum.line();
    it->second = sum.take();
    return std::nullopt;
  }
  // A plain assignment creates the name or overwrites it.
  names_->values[assign->name] = std::move(v);
  return std::nullopt;
}

std::string pyeval_run_text(std::string_view text, bool per_line) {
  // One fresh session serves the whole text, so names carry from line to line but not across
  // calls.
  PyevalSession session;
  std::string out;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A final newline ends the loop without running an empty last line, so "x\n" is one line.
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
