// Formula expression trees: the JSON expression objects of the pack document (residual terms,
// solved forms, conditions, equations, output formulas) read into trees of `ExprNode`s.
//
// A node is one JSON object; its first recognised member decides its variant:
//   {"n": 2.5}                 Num        {"k": "pi"}, {"k": "e"}   Num (a named constant)
//   {"q": [1, 3]}              Ratio      {"c": [0, 1]}             Complex
//   {"s": "x"}                 Sym        {"+": [...]}, {"*": [...]} Add, Mul
//   {"^": [base, exponent]}    Pow        {"f": "sin", "a": [...]}  Func
// The trees are built once, when the model is loaded, and only read afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "json.h"

enum class ExprKind : std::uint8_t { Num, Ratio, Complex, Sym, Add, Mul, Pow, Func };

// The functions a Func node may name. Both LambertW members come from the name "LambertW"; the
// branch argument picks one.
enum class NodeFunc : std::uint8_t {
  Sin,
  Cos,
  Tan,
  Asin,
  Acos,
  Atan,
  Exp,
  Expm1,
  Log,  // natural logarithm
  Log1p,
  Abs,  // modulus
  Sinh,
  Cosh,
  Tanh,
  LambertW0,   // principal branch
  LambertWm1,  // lower branch (-1)
};

// One node of a tree; the children are owned.
//   Num      x: the number
//   Ratio    x over y (the quotient is taken when the tree is evaluated)
//   Complex  x + y i
//   Sym      name
//   Add, Mul args: the terms or factors, in order (possibly none)
//   Pow      args: exactly two, the base and the exponent
//   Func     func and args: at least one argument; only the first takes part in evaluation (a
//            LambertW keeps its branch node {"n": 0} or {"n": -1} as a second argument)
struct ExprNode {
  ExprKind kind = ExprKind::Num;
  NodeFunc func = NodeFunc::Sin;
  double x = 0.0;
  double y = 0.0;
  std::string name;
  std::vector<ExprNode> args;

  static ExprNode num(double v);
  static ExprNode ratio(double numerator, double denominator);
  static ExprNode complex(double re, double im);
  static ExprNode sym(std::string name);
  static ExprNode add(std::vector<ExprNode> terms);
  static ExprNode mul(std::vector<ExprNode> factors);
  static ExprNode pow(ExprNode base, ExprNode exponent);
  static ExprNode call(NodeFunc f, std::vector<ExprNode> args);

  const ExprNode& base() const { return args[0]; }      // Pow only
  const ExprNode& exponent() const { return args[1]; }  // Pow only

  // Structural equality: same variant and function, doubles compared with ==, same children.
  bool operator==(const ExprNode&) const = default;
};

// Trees deeper than this many nested nodes are refused ("an expression is nested too deeply"), so
// every walk over a tree is bounded. The pack's JSON reader already stops nesting at
// JSON_MAX_DEPTH, which is below this.
inline constexpr std::size_t EXPR_MAX_DEPTH = 256;

// The answers of the parsers: a tree (or a list of trees), or the error text.
struct ExprParsed {
  std::optional<ExprNode> node;
  std::string error;
  bool ok() const { return node.has_value(); }
};
struct ExprListParsed {
  std::optional<std::vector<ExprNode>> nodes;
  std::string error;
  bool ok() const { return nodes.has_value(); }
};

// Reads one JSON expression object. Error texts (the first met ends the parse; no partial tree):
//   "an expression node must be an object", "bad number", "unknown constant {}", "bad complex",
//   "bad symbol", "bad list", "bad power", "unknown expression node", "unsupported function {}",
//   "bad LambertW arguments", "bad LambertW branch", "unsupported LambertW branch {}",
//   "bad ratio" (a "q" array of fewer than two elements), "bad complex" also for a "c" array of
//   fewer than two elements, "a function needs an argument" (an empty "a" list),
//   "an expression is nested too deeply".
ExprParsed expr_parse(const Json& value);

// A JSON array of expression objects, parsed in order ("bad list" when the value is no array).
ExprListParsed expr_parse_list(const Json& value);

// Each value parsed in order; the first failure is the result.
ExprListParsed expr_parse_items(std::span<const Json> values);

// Whether a Func node of log1p occurs anywhere in the tree.
bool expr_uses_log1p(const ExprNode& node);

// The function's name as "f" gives it ("sin", "Abs", "LambertW" for both branches).
const char* expr_func_name(NodeFunc f);
