/*
 * Builds symbolic expressions from text by recursive descent, one method per precedence level: sum
 * calls product, product calls unary, unary calls power, and power calls atom, with parentheses
 * re-entering sum. Every node comes from the sym_* builders, so the results are whatever those
 * builders make of them. Errors throw std::runtime_error.
 */
#include "support/sym_parse.h"

#include <cctype>
#include <stdexcept>
#include <string>

namespace {

class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}
  Expr parse() {
    Expr e = sum();
    skip();
    // Without this check, a valid prefix such as "x )" would be accepted and the rest silently
    // dropped.
    if (i_ != s_.size()) throw std::runtime_error("trailing text in " + std::string(s_));
    return e;
  }

 private:
  std::string_view s_;
  std::size_t i_ = 0;

  // Only plain spaces are skipped; tabs and other white space are left in place and cause errors.
  void skip() {
    while (i_ < s_.size() && s_[i_] == ' ') ++i_;
  }
  bool eat(std::string_view tok) {
    skip();
    if (s_.substr(i_, tok.size()) != tok) return false;
    // Stops product from taking the first star of "**", which belongs to power.
    if (tok == "*" && s_.substr(i_, 2) == "**") return false;
    i_ += tok.size();
    return true;
  }
  Expr sum() {
    Expr e = product();
    for (;;) {
      if (eat("+")) {
        e = sym_add2(std::move(e), product());
      } else if (eat("-")) {
        e = sym_sub(std::move(e), product());
      } else {
        return e;
      }
    }
  }
  Expr product() {
    Expr e = unary();
    for (;;) {
      if (eat("*")) {
        e = sym_mul2(std::move(e), unary());
      } else if (eat("/")) {
        Expr d = unary();
        // A divisor that the builders reduce to zero gives complex infinity, so "1/0" and
        // "x/(1-1)" both become zoo.
        e = sym_is_zero(d) ? sym_zoo() : sym_div(std::move(e), std::move(d));
      } else {
        return e;
      }
    }
  }
  Expr unary() {
    // Unary minus sits above power, so "-x**2" parses as -(x**2).
    if (eat("-")) return sym_neg(unary());
    return power();
  }
  Expr power() {
    Expr b = atom();
    // The exponent is read by unary, which allows "2**-3" and makes "2**3**2" group as 2**(3**2).
    if (eat("**")) return sym_pow(std::move(b), unary());
    return b;
  }
  Expr atom() {
    skip();
    if (eat("(")) {
      Expr e = sum();
      if (!eat(")")) throw std::runtime_error("missing )");
      return e;
    }
    std::size_t start = i_;
    // Only digit runs are numbers; there are no decimal points, so "1.5" fails as trailing text.
    if (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) {
      while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) ++i_;
      return sym_integer(mpz_class(std::string(s_.substr(start, i_ - start))));
    }
    while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_')) ++i_;
    std::string name(s_.substr(start, i_ - start));
    // Reached for an operator or closing parenthesis where an operand belongs, such as "+x" or
    // "()".
    if (name.empty()) throw std::runtime_error("unexpected text in " + std::string(s_));
    // The constant names are checked before any call, so "pi" never becomes a symbol.
    if (name == "pi") return sym_pi();
    if (name == "E") return sym_e();
    if (name == "zoo") return sym_zoo();
    if (name == "nan") return sym_nan();
    // eat skips spaces, so "sin (x)" is a call too; a name with no parenthesis after it is a
    // symbol.
    if (eat("(")) {
      Expr a = sum();
      if (!eat(")")) throw std::runtime_error("missing )");
      if (name == "sqrt") return sym_pow(a, sym_rational(mpq_class(1, 2)));
      for (int f = 0; f < EXPR_FUNC_COUNT; ++f) {
        if (name == sym_func_name(static_cast<ExprFunc>(f))) return sym_apply_func(static_cast<ExprFunc>(f), a);
      }
      throw std::runtime_error("unknown function " + name);
    }
    return sym_symbol(name);
  }
};

}  // namespace

Expr sym_parse(std::string_view text) { return Parser(text).parse(); }
