// Formula expression trees: reading the pack's JSON expression objects.
#include "expr/expr.h"

#include <cmath>
#include <string_view>
#include <utility>

#include "num.h"

// Builds `ExprNode` trees from the pack's JSON expression objects and answers two questions about
// finished trees. The three public entry points start `parse_node` at depth zero. `parse_node`
// tests members in a fixed order ("n", "k", "q", "c", "s", "+", "*", "^", then "f" with "a"), so
// an object carrying several of these keys is read by the first that matches. List members go
// through `parse_list` and `parse_items`, which call back into `parse_node` with the
// already-raised depth, and function objects go through `parse_func`. Any failure returns an error
// text with no node and ends the whole parse, and each factory sets only the fields its variant
// uses.
ExprNode ExprNode::num(double v) {
  ExprNode n;
  n.kind = ExprKind::Num;
  n.x = v;
  return n;
}

ExprNode ExprNode::ratio(double numerator, double denominator) {
  ExprNode n;
  n.kind = ExprKind::Ratio;
  n.x = numerator;
  n.y = denominator;
  return n;
}

ExprNode ExprNode::complex(double re, double im) {
  ExprNode n;
  n.kind = ExprKind::Complex;
  n.x = re;
  n.y = im;
  return n;
}

ExprNode ExprNode::sym(std::string name) {
  ExprNode n;
  n.kind = ExprKind::Sym;
  n.name = std::move(name);
  return n;
}

ExprNode ExprNode::add(std::vector<ExprNode> terms) {
  ExprNode n;
  n.kind = ExprKind::Add;
  n.args = std::move(terms);
  return n;
}

ExprNode ExprNode::mul(std::vector<ExprNode> factors) {
  ExprNode n;
  n.kind = ExprKind::Mul;
  n.args = std::move(factors);
  return n;
}

ExprNode ExprNode::pow(ExprNode base, ExprNode exponent) {
  ExprNode n;
  n.kind = ExprKind::Pow;
  // A Pow node always has exactly these two children, because `base()` and `exponent()` read
  // `args[0]` and `args[1]` unchecked.
  n.args.reserve(2);
  n.args.push_back(std::move(base));
  n.args.push_back(std::move(exponent));
  return n;
}

ExprNode ExprNode::call(NodeFunc f, std::vector<ExprNode> args) {
  ExprNode n;
  n.kind = ExprKind::Func;
  n.func = f;
  n.args = std::move(args);
  return n;
}

namespace {

struct FuncName {
  std::string_view name;
  NodeFunc func;
};

// The single-branch functions; "LambertW" is read apart because its branch argument picks the
// member.
constexpr FuncName FUNCS[] = {
    {"sin", NodeFunc::Sin},   {"cos", NodeFunc::Cos},     {"tan", NodeFunc::Tan}, {"asin", NodeFunc::Asin},
    {"acos", NodeFunc::Acos}, {"atan", NodeFunc::Atan},   {"exp", NodeFunc::Exp}, {"expm1", NodeFunc::Expm1},
    {"log", NodeFunc::Log},   {"log1p", NodeFunc::Log1p}, {"Abs", NodeFunc::Abs}, {"sinh", NodeFunc::Sinh},
    {"cosh", NodeFunc::Cosh}, {"tanh", NodeFunc::Tanh},
};

// An empty optional makes `ok()` false, so callers see only the error text.
ExprParsed fail(std::string text) { return {std::nullopt, std::move(text)}; }

// The double in plain decimal notation with the fewest digits that read back to it, never with
// an exponent: 1, 0.5, 0.0000001, 100000000000000000000.
std::string plain_decimal(double x) {
  // The NaN that `parse_func` substitutes for an unreadable branch number is spelled out here
  // rather than handed to the formatter.
  if (std::isnan(x)) return "NaN";
  std::string out;
  fmt_float_plain_append(out, x);
  return out;
}

// Declared ahead because `parse_items` and `parse_func` recurse into it.
ExprParsed parse_node(const Json& value, std::size_t depth);

ExprListParsed parse_items(std::span<const Json> values, std::size_t depth) {
  std::vector<ExprNode> nodes;
  nodes.reserve(values.size());
  // The first failing element ends the loop, and the nodes built so far are discarded. An empty
  // span gives an empty, successful list.
  for (const Json& v : values) {
    ExprParsed p = parse_node(v, depth);
    if (!p.ok()) return {std::nullopt, std::move(p.error)};
    nodes.push_back(std::move(*p.node));
  }
  return {std::move(nodes), {}};
}

ExprListParsed parse_list(const Json& value, std::size_t depth) {
  if (!value.is_array()) return {std::nullopt, "bad list"};
  return parse_items(value.items(), depth);
}

// The function node {"f": name, "a": [...]}.
ExprParsed parse_func(const Json& f, const Json& a, std::size_t depth) {
  // A non-string "f" gives an empty name, which matches no entry and is not "LambertW", so the
  // error reads "unsupported function " with nothing after it.
  std::string_view name = f.is_string() ? std::string_view(f.as_string()) : std::string_view();
  std::optional<NodeFunc> func;
  for (const FuncName& e : FUNCS)
    if (e.name == name) func = e.func;
  if (!func) {
    if (name != "LambertW") return fail("unsupported function " + std::string(name));
    // LambertW takes the argument alone, or the argument plus one branch object.
    if (!a.is_array() || a.items().empty() || a.items().size() > 2) return fail("bad LambertW arguments");
    func = NodeFunc::LambertW0;
    if (a.items().size() == 2) {
      const Json& branch = a.items()[1];
      const Json* n = branch.is_object() ? branch.find("n") : nullptr;
      if (!n || !n->is_number()) return fail("bad LambertW branch");
      // Example: {"n": -1} selects the lower branch, {"n": 0} keeps the principal one, and {"n":
      // 1} fails with "unsupported LambertW branch 1". A number that yields no double becomes NaN,
      // which matches neither branch and is refused.
      double b = json_number_f64(*n).value_or(NAN);
      if (b == -1.0)
        func = NodeFunc::LambertWm1;
      else if (b != 0.0)
        return fail("unsupported LambertW branch " + plain_decimal(b));
    }
  }
  // The whole "a" list is parsed, so a LambertW branch object stays as a second child, read as Num
  // through its "n" member.
  ExprListParsed args = parse_list(a, depth);
  if (!args.ok()) return fail(std::move(args.error));
  // Evaluation reads the first argument; a call without one is malformed.
  if (args.nodes->empty()) return fail("a function needs an argument");
  return {ExprNode::call(*func, std::move(*args.nodes)), {}};
}

ExprParsed parse_node(const Json& value, std::size_t depth) {
  if (!value.is_object()) return fail("an expression node must be an object");
  // The root counts as depth 1 and each child gets its parent's raised depth. A chain of 256
  // nested objects therefore parses, while the 257th level fails.
  if (++depth > EXPR_MAX_DEPTH) return fail("an expression is nested too deeply");

  if (const Json* n = value.find("n")) {
    // Any "n" member decides the variant, even beside other keys. A non-number or non-finite value
    // is "bad number".
    std::optional<double> d = n->is_number() ? json_finite_number(*n) : std::nullopt;
    if (!d) return fail("bad number");
    return {ExprNode::num(*d), {}};
  }
  // A "k" that is not a string is ignored here, and the later members are tried.
  if (const Json* k = value.find("k"); k && k->is_string()) {
    const std::string& name = k->as_string();
    if (name == "e") return {ExprNode::num(2.718281828459045), {}};
    if (name == "pi") return {ExprNode::num(3.141592653589793), {}};
    return fail("unknown constant " + name);
  }
  // Elements 0 and 1 of a "q" or "c" array, each replaced by its default when it is not a finite
  // number. The pack always gives both; a shorter array is refused.
  auto pair = [](const Json& array, double default0, double default1) {
    // Both callers check for at least two elements first, so both indexes are in range, and any
    // further elements are ignored.
    const Json::Array& xs = array.items();
    return std::pair{json_finite_number(xs[0]).value_or(default0), json_finite_number(xs[1]).value_or(default1)};
  };
  if (const Json* q = value.find("q"); q && q->is_array()) {
    if (q->items().size() < 2) return fail("bad ratio");
    // The defaults give 0 over 1. For example, [1, "x"] becomes the ratio 1 over 1.
    auto [num, den] = pair(*q, 0.0, 1.0);
    return {ExprNode::ratio(num, den), {}};
  }
  if (const Json* c = value.find("c")) {
    // Unlike "q", a "c" member that is not an array is an error instead of being skipped.
    if (!c->is_array() || c->items().size() < 2) return fail("bad complex");
    auto [re, im] = pair(*c, 0.0, 0.0);
    return {ExprNode::complex(re, im), {}};
  }
  if (const Json* s = value.find("s")) {
    if (!s->is_string()) return fail("bad symbol");
    return {ExprNode::sym(s->as_string()), {}};
  }
  if (const Json* terms = value.find("+")) {
    // An empty "+" or "*" list is accepted and gives a node with no children.
    ExprListParsed l = parse_list(*terms, depth);
    if (!l.ok()) return fail(std::move(l.error));
    return {ExprNode::add(std::move(*l.nodes)), {}};
  }
  if (const Json* factors = value.find("*")) {
    ExprListParsed l = parse_list(*factors, depth);
    if (!l.ok()) return fail(std::move(l.error));
    return {ExprNode::mul(std::move(*l.nodes)), {}};
  }
  if (const Json* power = value.find("^")) {
    ExprListParsed l = parse_list(*power, depth);
    if (!l.ok()) return fail(std::move(l.error));
    std::vector<ExprNode>& xs = *l.nodes;
    // Every element is parsed, and may fail, before the count is checked.
    if (xs.size() < 2) return fail("bad power");
    // Earlier elements of a longer list are dropped: the last two are base and exponent.
    return {ExprNode::pow(std::move(xs[xs.size() - 2]), std::move(xs.back())), {}};
  }
  const Json* f = value.find("f");
  const Json* a = value.find("a");
  // A function node needs both "f" and "a". Without them, an object that matched none of the keys
  // above ends here.
  if (!f || !a) return fail("unknown expression node");
  return parse_func(*f, *a, depth);
}

}  // namespace

ExprParsed expr_parse(const Json& value) { return parse_node(value, 0); }

ExprListParsed expr_parse_list(const Json& value) { return parse_list(value, 0); }

ExprListParsed expr_parse_items(std::span<const Json> values) { return parse_items(values, 0); }

bool expr_uses_log1p(const ExprNode& node) {
  if (node.kind == ExprKind::Func && node.func == NodeFunc::Log1p) return true;
  // Func nodes are searched through their children too, so a log1p nested inside sin is found.
  // Recursion depth is bounded by `EXPR_MAX_DEPTH` for parsed trees.
  switch (node.kind) {
    case ExprKind::Add:
    case ExprKind::Mul:
    case ExprKind::Pow:
    case ExprKind::Func:
      for (const ExprNode& child : node.args)
        if (expr_uses_log1p(child)) return true;
      return false;
    default:
      return false;
  }
}

const char* expr_func_name(NodeFunc f) {
  if (f == NodeFunc::LambertW0 || f == NodeFunc::LambertWm1) return "LambertW";
  for (const FuncName& e : FUNCS)
    if (e.func == f) return e.name.data();
  return "";
}
