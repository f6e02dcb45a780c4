// The printer: powers with "**", roots and reciprocals, a product as one fraction with its sign in
// front, the terms of a sum ordered by degree.
#include <algorithm>

#include "pysym/sym.h"

namespace {

// The numerator carries the sign; "/den" is written only for non-integers.
void put_rational(std::string& out, const mpq_class& q) {
  out += q.get_num().get_str();
  if (q.get_den() != 1) {
    out += '/';
    out += q.get_den().get_str();
  }
}

// Declared ahead because the helpers below recurse back into it.
void put(std::string& out, const Expr& e);

void put_bracketed(std::string& out, const Expr& e) {
  out += '(';
  put(out, e);
  out += ')';
}

void put_pow(std::string& out, const Expr& e) {
  const Expr& b = e.base();
  const Expr& c = e.exponent();
  // Sums, products, powers, negative rationals and fractions are bracketed as a base, e.g. (-2)**3
  // and (1/2)**3.
  bool bracket = b.is(SymKind::Add) || b.is(SymKind::Mul) || b.is(SymKind::Pow) ||
                 (b.is(SymKind::Rational) && (sgn(b.rational()) < 0 || b.rational().get_den() != 1));
  auto put_base = [&] { bracket ? put_bracketed(out, b) : put(out, b); };
  auto put_call = [&](const char* head) {
    out += head;
    put(out, b);
    out += ')';
  };
  // Exponents 1/2, -1 and -1/2 print as sqrt(b), 1/b and 1/sqrt(b); other non-negative integers
  // print bare, e.g. x**3, and the rest in brackets, e.g. x**(-2) or x**(3/2).
  if (c.is(SymKind::Rational)) {
    const mpq_class& q = c.rational();
    if (q == mpq_class(1, 2)) return put_call("sqrt(");
    if (q == -1) {
      out += "1/";
      return put_base();
    }
    if (q == mpq_class(-1, 2)) return put_call("1/sqrt(");
    put_base();
    if (sgn(q) >= 0 && q.get_den() == 1) {
      out += "**";
      put_rational(out, q);
    } else {
      out += "**(";
      put_rational(out, q);
      out += ')';
    }
    return;
  }
  put_base();
  // Only a symbol, pi or E is left bare as an exponent; anything else, e.g. y+1, is bracketed.
  if (c.is(SymKind::Symbol) || c.is(SymKind::Pi) || c.is(SymKind::E)) {
    out += "**";
    put(out, c);
  } else {
    out += "**";
    put_bracketed(out, c);
  }
}

// One factor of a product's numerator or denominator.
std::string factor_text(const Expr& f) {
  std::string s;
  // A sum is bracketed because "*" binds tighter than " + ".
  f.is(SymKind::Add) ? put_bracketed(s, f) : put(s, f);
  return s;
}

void join(std::string& out, const std::vector<std::string>& parts) {
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '*';
    out += parts[i];
  }
}

// Factors with a negative rational exponent move to the denominator with the exponent negated,
// e.g. -2/3*x*y**(-2) prints "-2*x/(3*y**2)".
void put_mul(std::string& out, const Expr& e) {
  auto [coeff, rest] = sym_split_coeff(e);
  std::vector<Expr> factors;
  if (rest.is(SymKind::Mul)) {
    factors = rest.items();
  } else {
    factors.push_back(rest);
  }
  std::vector<std::string> num, den;
  mpz_class p = abs(coeff.get_num());
  const mpz_class& q = coeff.get_den();
  std::vector<Expr> num_factors, den_factors;
  for (const Expr& f : factors) {
    if (f.is(SymKind::Pow) && f.exponent().is(SymKind::Rational) && sgn(f.exponent().rational()) < 0) {
      den_factors.push_back(sym_pow(f.base(), sym_rational(-f.exponent().rational())));
    } else {
      num_factors.push_back(f);
    }
  }
  // A magnitude of 1 is dropped only when some numerator factor remains, so 1/(x*y) keeps its "1".
  if (!(p == 1 && !num_factors.empty())) num.push_back(p.get_str());
  for (const Expr& f : num_factors) num.push_back(factor_text(f));
  if (q != 1) den.push_back(q.get_str());
  for (const Expr& f : den_factors) den.push_back(factor_text(f));
  if (sgn(coeff) < 0) out += '-';
  join(out, num);
  if (den.size() == 1) {
    out += '/';
    out += den.front();
  } else if (den.size() > 1) {
    out += "/(";
    join(out, den);
    out += ')';
  }
}

// Terms are ordered by falling print degree, with numbers after other terms of equal degree; the
// stable sort keeps the original order otherwise. A term text starting with '-' becomes " - ", so
// x**2, 1, -x prints "x**2 - x + 1".
void put_add(std::string& out, const Expr& e) {
  struct Term {
    mpq_class degree;
    bool number;
    std::string text;
  };
  std::vector<Term> terms;
  terms.reserve(e.items().size());
  for (const Expr& t : e.items()) terms.push_back({sym_print_degree(t), t.is(SymKind::Rational), sym_repr(t)});
  sym_stable_sort(terms, [](const Term& a, const Term& b) {
    if (a.degree != b.degree) return a.degree > b.degree;
    return !a.number && b.number;
  });
  for (std::size_t i = 0; i < terms.size(); ++i) {
    const std::string& s = terms[i].text;
    if (i == 0) {
      out += s;
    } else if (!s.empty() && s[0] == '-') {
      out += " - ";
      out.append(s, 1, std::string::npos);
    } else {
      out += " + ";
      out += s;
    }
  }
}

// A function prints its name followed by its argument in brackets.
void put(std::string& out, const Expr& e) {
  switch (e.kind()) {
    case SymKind::Rational:
      return put_rational(out, e.rational());
    case SymKind::Pi:
      out += "pi";
      return;
    case SymKind::E:
      out += "E";
      return;
    case SymKind::ComplexInfinity:
      out += "zoo";
      return;
    case SymKind::NaN:
      out += "nan";
      return;
    case SymKind::Symbol:
      out += e.name();
      return;
    case SymKind::Function:
      out += sym_func_name(e.func());
      put_bracketed(out, e.arg());
      return;
    case SymKind::Pow:
      return put_pow(out, e);
    case SymKind::Mul:
      return put_mul(out, e);
    case SymKind::Add:
      return put_add(out, e);
  }
}

}  // namespace

std::string sym_repr(const Expr& e) {
  std::string out;
  put(out, e);
  return out;
}

// A symbol counts 1, symbol**rational counts its exponent, a product counts the sum over its
// factors and everything else 0, e.g. 3*x**2*y has degree 3.
mpq_class sym_print_degree(const Expr& e) {
  switch (e.kind()) {
    case SymKind::Symbol:
      return 1;
    case SymKind::Pow:
      if (e.base().is(SymKind::Symbol) && e.exponent().is(SymKind::Rational)) return e.exponent().rational();
      return 0;
    case SymKind::Mul: {
      mpq_class d = 0;
      for (const Expr& f : e.items()) d += sym_print_degree(f);
      return d;
    }
    default:
      return 0;
  }
}
