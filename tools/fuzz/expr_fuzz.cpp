// Any bytes as JSON, then as an expression object: expr_parse answers a well-formed tree or one of
// its error texts, never crashes, and walks of the tree stay within its depth bound.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "expr/expr.h"
#include "json.h"

namespace {

// Checks each node's arity: Pow exactly two arguments, Func at least one and at most two for
// either LambertW, Add and Mul any number, every other kind none. Returns the tree's height, a
// leaf counting 1 and a Pow of two leaves 2; any height above EXPR_MAX_DEPTH aborts.
std::size_t check_tree(const ExprNode& n) {
  switch (n.kind) {
    case ExprKind::Pow:
      if (n.args.size() != 2) std::abort();
      break;
    case ExprKind::Func:
      if (n.args.empty()) std::abort();
      if ((n.func == NodeFunc::LambertW0 || n.func == NodeFunc::LambertWm1) && n.args.size() > 2) std::abort();
      break;
    case ExprKind::Add:
    case ExprKind::Mul:
      break;
    default:
      if (!n.args.empty()) std::abort();
  }
  std::size_t depth = 0;
  for (const ExprNode& c : n.args) depth = std::max(depth, check_tree(c));
  if (depth + 1 > EXPR_MAX_DEPTH) std::abort();
  return depth + 1;
}

bool starts_with(const std::string& s, std::string_view prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// Accepts only these exact texts or a text starting with one of three prefixes; any other failure
// text aborts the run.
bool known_error(const std::string& e) {
  for (const char* t : {"an expression node must be an object", "bad number", "bad complex", "bad symbol", "bad list",
                        "bad power", "unknown expression node", "bad LambertW arguments", "bad LambertW branch",
                        "bad ratio", "a function needs an argument", "an expression is nested too deeply"})
    if (e == t) return true;
  return starts_with(e, "unknown constant ") || starts_with(e, "unsupported function ") ||
         starts_with(e, "unsupported LambertW branch ");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  JsonParsed doc = json_parse(std::string_view(reinterpret_cast<const char*>(data), size));
  // Bytes that are not JSON end the run here; only parsed documents reach expr_parse.
  if (!doc.ok()) return 0;
  ExprParsed p = expr_parse(*doc.value);
  if (p.ok()) {
    check_tree(*p.node);
    (void)expr_uses_log1p(*p.node);
    // A copy must compare equal to its source, which runs operator== over every parsed tree.
    ExprNode copy = *p.node;
    if (!(copy == *p.node)) std::abort();
  } else if (!known_error(p.error)) {
    std::abort();
  }
  // The same document is also read as a list; only the error text of a failed list read is
  // checked.
  ExprListParsed l = expr_parse_list(*doc.value);
  if (!l.ok() && !known_error(l.error)) std::abort();
  return 0;
}
