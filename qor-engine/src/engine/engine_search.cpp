// Formula value search: the value of a relation's target from its solved forms.
//
// [SECTION] Residual
// [SECTION] One form
// [SECTION] Search
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/engine.h"
#include "expr/eval.h"
#include "pack/pack.h"
#include "pymath/routines.h"

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
// SMALLEST_NORMAL is the smallest positive normal double; a nonzero real value below it is
// subnormal and is recorded as out of range instead of being accepted.
constexpr double SMALLEST_NORMAL = 2.2250738585072014e-308;

bool finite(Cx z) { return std::isfinite(z.re) && std::isfinite(z.im); }

// Whether x breaks a sign rule: "nonnegative" forbids values below 0, "positive" values at or
// below 0; a NaN breaks neither.
bool breaks_sign(std::string_view sign, double x) {
  if (sign == "nonnegative") return x < 0.0;
  if (sign == "positive") return x <= 0.0;
  return false;
}

// What the search keeps across the forms of its target.
struct SearchRecords {
  // Values that kept the sign rule and satisfied the relation, each with its error bound;
  // check_constraints reports one of them as the answer and two or more as ambiguous.
  std::vector<CheckValue> accepted;
  // Finite real values rejected only because they break the target's sign rule.
  std::vector<double> violating;
  // A log10 estimate of a magnitude beyond the normal double range; a later form overwrites an
  // earlier one.
  std::optional<double> out_of_range;
  // The sign and log10 estimate of an overflowing value whose sign the target's sign rule forbids.
  std::optional<std::pair<int, double>> impossible;
  // Set when an overflow or a zero could not be judged from any variant.
  bool unreliable = false;
};

struct Candidate {
  const ExprNode* node = nullptr;
  Cx value;
};

// The first of the main expression and the variants whose decimal exponent is certain.
const ExprNode* exponent_certain_node(const RelationForm& form, const ExprEnv& env) {
  if (expr_exponent_certain(form.form, env)) return &form.form;
  for (const ExprNode& v : form.variants)
    if (expr_exponent_certain(v, env)) return &v;
  return nullptr;
}

}  // namespace

// [SECTION] Residual

const RelationSymbol* relation_find_symbol(const Relation& relation, std::string_view name) {
  for (const RelationSymbol& s : relation.symbols)
    if (s.name == name) return &s;
  return nullptr;
}

// The relative residual is the magnitude of the summed residual terms over a scale: the larger of
// the summed term magnitudes and the summed residual_bounded magnitudes. The error bounds are
// summed and scaled the same way. Terms 3 and -2.999 give 0.001/5.999, about 1.7e-4. Any term that
// fails or is not finite gives nothing.
std::optional<RelationResidual> relation_residual(const Relation& relation, const ExprEnv& env) {
  Cx sum{0.0, 0.0};
  double size = 0.0, err = 0.0;
  for (const ExprNode& term : relation.residual_terms) {
    ExprBounded t = expr_eval_bounded(term, env);
    if (!t.ok() || !std::isfinite(t.value->re) || !std::isfinite(t.value->im)) return std::nullopt;
    sum.re += t.value->re;
    sum.im += t.value->im;
    size += cx_abs({t.value->re, t.value->im});
    err += t.value->err;
  }
  double bounded = 0.0;
  for (const ExprNode& term : relation.residual_bounded) {
    ExprValue t = expr_eval(term, env);
    if (!t.ok() || !finite(*t.value)) return std::nullopt;
    bounded += cx_abs(*t.value);
  }
  double scale = std::isnan(bounded) ? size : std::max(size, bounded);
  // A zero or NaN scale, as when every term is zero, counts as an exact fit.
  if (!(scale > 0.0)) return RelationResidual{0.0, 0.0};
  return RelationResidual{cx_abs(sum) / scale, err / scale};
}

bool relation_satisfied(const RelationResidual& residual) {
  // Example: r = 3e-8 with err = 1e-8 holds through the second test, since 3e-8 <= 4e-8.
  return residual.r <= 1e-9 || residual.r <= 4.0 * residual.err;
}

// [SECTION] One form

namespace {

// The magnitude of a form without a finite value: an overflowing value of known sign is out of
// range (or of impossible magnitude for its sign rule); one of unknown sign is unreliable.
void magnitude_step(const RelationForm& form, const ExprEnv& env, std::string_view sign, SearchRecords& records) {
  const ExprNode* node = exponent_certain_node(form, env);
  if (!node) {
    if (expr_uses_log1p(form.form)) records.unreliable = true;
    return;
  }
  std::optional<double> estimate = expr_log10_estimate(*node, env);
  // Only an estimate above 307, a magnitude near the double limit, is recorded; any other
  // non-finite form adds nothing.
  if (!estimate || !(*estimate > 307.0)) return;
  std::optional<int> s = expr_sign(*node, env);
  if (!s) {
    records.unreliable = true;
  } else if (*s < 0 && (sign == "nonnegative" || sign == "positive")) {
    records.impossible = std::pair{*s, *estimate};
  } else {
    records.out_of_range = *estimate;
  }
}

// The polishing bound of x: Newton steps on the residual terms as a function of the target, and
// the remaining residual over the slope. x moves to the polished value.
double polish(const Relation& relation, std::string_view target, const ExprEnv& env, double& x) {
  auto at = [&](double t) { return expr_residual_at(relation.residual_terms, env, target, t); };
  std::optional<ResidualSum> r = at(x);
  if (!r) return INF;
  double slope = 0.0;
  for (int step = 0; step < 6; ++step) {
    // A central-difference step of 1e-7 relative to x; the 1e-300 floor still gives x = 0 a step.
    double h = std::max(std::fabs(x), 1e-300) * 1e-7;
    std::optional<ResidualSum> up = at(x + h);
    std::optional<ResidualSum> down = at(x - h);
    if (!up || !down) return INF;
    slope = (up->value - down->value) / (2.0 * h);
    // Newton stops once the residual is zero, lies within twice its own error, or the slope cannot
    // be used.
    if (r->value == 0.0 || std::fabs(r->value) <= 2.0 * r->err || slope == 0.0 || !std::isfinite(slope)) break;
    double next = x - r->value / slope;
    // A step that would move x by more than 0.1% of its magnitude is refused, so the polish stays
    // local to the solved value.
    if (!std::isfinite(next) || std::fabs(next - x) > 1e-3 * std::max(std::fabs(x), 1e-300)) break;
    std::optional<ResidualSum> rn = at(next);
    if (!rn) return INF;
    // Only steps that shrink the residual are taken, so x never gets worse than the form's own
    // value.
    if (!(std::fabs(rn->value) < std::fabs(r->value))) break;
    x = next;
    r = rn;
  }
  if (slope == 0.0 || !std::isfinite(slope)) return INF;
  // Example: a residual of 2e-12 with error 1e-12 and slope 4 gives a bound of 7.5e-13.
  return (r->err + std::fabs(r->value)) / std::fabs(slope);
}

void examine_form(const Relation& relation, const RelationForm& form, std::string_view target, std::string_view sign,
                  const ExprEnv& env, SearchRecords& records) {
  ExprValue main = expr_eval(form.form, env);
  if (!main.ok()) return;
  Candidate candidate{&form.form, *main.value};
  // When the main value is not finite, a finite alt expression is preferred over the first finite
  // variant; with neither, only the magnitude can be judged.
  if (!finite(candidate.value)) {
    std::optional<Candidate> noted;
    for (const ExprNode& v : form.variants) {
      ExprValue value = expr_eval(v, env);
      if (value.ok() && finite(*value.value)) {
        noted = Candidate{&v, *value.value};
        break;
      }
    }
    std::optional<Candidate> chosen;
    if (form.alt) {
      ExprValue value = expr_eval(*form.alt, env);
      if (value.ok() && finite(*value.value)) chosen = Candidate{&*form.alt, *value.value};
    }
    if (!chosen) chosen = noted;
    if (!chosen) {
      magnitude_step(form, env, sign, records);
      return;
    }
    candidate = *chosen;
  }

  // A variant with a smaller relative error bound is the more trustworthy way to compute it.
  for (const ExprNode& v : form.variants) {
    // The candidate is evaluated again on each pass because an earlier variant may already have
    // replaced it.
    ExprBounded mine = expr_eval_bounded(*candidate.node, env);
    ExprBounded theirs = expr_eval_bounded(v, env);
    if (!mine.ok() || !theirs.ok()) continue;
    Cx tv{theirs.value->re, theirs.value->im};
    double tm = cx_abs(tv);
    if (!finite(tv) || !(tm > 0.0)) continue;
    double cm = cx_abs({mine.value->re, mine.value->im});
    double mine_relative = cm == 0.0 ? INF : mine.value->err / cm;
    // Example: mine 10 with error 1e-6 against theirs 10 with error 1e-9 switches to theirs.
    if (theirs.value->err / tm < mine_relative) candidate = Candidate{&v, tv};
  }
  // A variant with a certain decimal exponent then replaces a candidate whose exponent is
  // uncertain, even if its relative error is larger.
  if (!expr_exponent_certain(*candidate.node, env)) {
    for (const ExprNode& v : form.variants) {
      if (!expr_exponent_certain(v, env)) continue;
      ExprValue value = expr_eval(v, env);
      if (value.ok() && finite(*value.value)) {
        candidate = Candidate{&v, *value.value};
        break;
      }
    }
  }

  Cx z = candidate.value;
  // A subnormal real value gives its log10 as the out-of-range estimate; for example, 1e-310 gives
  // -310.
  if (z.im == 0.0 && z.re != 0.0 && std::fabs(z.re) < SMALLEST_NORMAL) {
    records.out_of_range = math_log10(std::fabs(z.re));
    return;
  }
  if (z.re == 0.0 && z.im == 0.0) {
    // A zero may be an underflow, or what is left after cancellation.
    if (!expr_exponent_certain(*candidate.node, env) && expr_uses_log1p(*candidate.node)) {
      const ExprNode* trusted = exponent_certain_node(form, env);
      if (!trusted) {
        records.unreliable = true;
        return;
      }
      if (sign == "positive") {
        std::optional<double> estimate = expr_log10_estimate(*trusted, env);
        if (estimate && *estimate < -307.0) {
          records.out_of_range = *estimate;
        } else {
          records.unreliable = true;
        }
        return;
      }
    }
    // For a positive target, a zero whose estimated magnitude is below 1e-307 is an underflow and
    // not a real zero.
    if (sign == "positive") {
      std::optional<double> estimate = expr_log10_estimate(*candidate.node, env);
      if (estimate && *estimate < -307.0) {
        records.out_of_range = *estimate;
        return;
      }
    }
  }
  // Values that are not nearly real are dropped: 2 + 1e-9i passes as 2, while 5 + 1e-8i fails its
  // 5e-9 limit.
  if (std::fabs(z.im) > 1e-9 * std::max(std::fabs(z.re), 1.0)) return;
  double x = z.re;

  ExprBounded own = expr_eval_bounded(*candidate.node, env);
  double own_bound = own.ok() ? own.value->err : INF;
  double polished = INF;
  // Polishing runs only on a nonzero x whose own error is below |x|, and it may move x before the
  // checks that follow.
  if (x != 0.0 && own.ok() && !(own.value->err >= std::fabs(x))) polished = polish(relation, target, env, x);

  if (breaks_sign(sign, x)) {
    records.violating.push_back(x);
    return;
  }
  ExprEnv with = env;
  // The relation is checked with the target set to the candidate, on a copy so the caller's
  // environment stays unchanged.
  with.set(target, x);
  std::optional<RelationResidual> residual = relation_residual(relation, with);
  if (!residual || !relation_satisfied(*residual)) return;
  // A value within 1e-6 relative of one already accepted is a duplicate; the first one is kept
  // with its bound.
  for (const CheckValue& v : records.accepted)
    if (std::fabs(x - v.value) <= 1e-6 * std::max(std::fabs(v.value), 1.0)) return;
  // The smaller of the two bounds is used; a NaN on either side falls back to the other.
  double bound = std::isnan(polished) ? own_bound : std::isnan(own_bound) ? polished : std::min(polished, own_bound);
  records.accepted.push_back({x, bound});
}

}  // namespace

// [SECTION] Search

CheckResult check_constraints(const Relation& relation, std::string_view target, const ExprEnv& env) {
  auto failure = [&](CheckKind kind) {
    CheckResult out;
    out.failure.kind = kind;
    out.failure.symbol = std::string(target);
    return out;
  };
  // An input that breaks its own sign rule fails at once, named by itself and not by the target,
  // before any form is tried.
  for (const RelationSymbol& s : relation.symbols) {
    const double* v = env.find(s.name);
    if (v && breaks_sign(s.sign, *v)) {
      CheckResult out;
      out.failure = {CheckKind::InputViolates, s.name, *v, {}, 0.0, 1};
      return out;
    }
  }
  const RelationSymbol* symbol = relation_find_symbol(relation, target);
  // A target without a symbol entry gets the sign "any", which no value breaks.
  std::string_view sign = symbol ? std::string_view(symbol->sign) : std::string_view("any");
  auto forms = relation.forms.find(target);
  if (forms == relation.forms.end() || forms->second.empty()) return failure(CheckKind::NoRealValue);

  SearchRecords records;
  for (const RelationForm& form : forms->second) examine_form(relation, form, target, sign, env, records);

  // Outcomes are ranked: a single value, then ambiguity, out of range, impossible magnitude,
  // unreliable, violating values, and lastly no real value.
  if (records.accepted.size() == 1) {
    CheckValue v = records.accepted.front();
    // Example: 1e-12 with error 3e-12 fails this test. It becomes 0 with error 3e-12, or a
    // violation at 0 for a positive target.
    if (v.err < std::fabs(v.value) || std::isinf(v.err) || std::isnan(v.err)) return {v, {}};
    // The value cannot be told from zero.
    if (sign == "positive") {
      CheckResult out = failure(CheckKind::ValuesViolate);
      out.failure.values = {0.0};
      return out;
    }
    return {CheckValue{0.0, v.err}, {}};
  }
  if (records.accepted.size() >= 2) {
    CheckResult out = failure(CheckKind::Ambiguous);
    for (const CheckValue& v : records.accepted) out.failure.values.push_back(v.value);
    return out;
  }
  if (records.out_of_range) {
    CheckResult out = failure(CheckKind::OutOfRange);
    out.failure.estimate = *records.out_of_range;
    return out;
  }
  if (records.impossible) {
    CheckResult out = failure(CheckKind::ImpossibleMagnitude);
    out.failure.sign = records.impossible->first;
    out.failure.estimate = records.impossible->second;
    return out;
  }
  if (records.unreliable) return failure(CheckKind::Unreliable);
  if (!records.violating.empty()) {
    CheckResult out = failure(CheckKind::ValuesViolate);
    out.failure.values = records.violating;
    return out;
  }
  return failure(CheckKind::NoRealValue);
}
