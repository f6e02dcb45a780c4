// Procedures over sample lists: the normal-moveout velocity from reflection picks, the isochron
// age of cogenetic samples and the Gutenberg-Richter b-value of an event catalogue. Each reduces
// its lists with the runtime's sum (compensated over floats) in list order; the first two share
// one ordinary least-squares line fit. Every list of terms is built completely before it is
// summed, and building one stops at the first term whose step fails.
#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "procedures/procedure.h"

namespace {

// A list and its items, read once.
struct Sample {
  Num list;
  std::vector<Value> items;
};

PyOr<Sample> sample_of(const Num& list) {
  if (!list.ok()) return list.error();
  PY_TRY(std::vector<Value> items, py_iter(list.value()));
  return Sample{list, std::move(items)};
}

// [term(item) for item in items], or the failure of the first term that fails.
template <class Term>
PyOr<std::vector<Value>> terms_of(const std::vector<Value>& items, Term term) {
  std::vector<Value> terms;
  terms.reserve(items.size());
  for (const Value& item : items) {
    PyResult t = term(Num(item)).result();
    if (!t.ok()) return t.take_error();
    terms.push_back(t.take());
  }
  return terms;
}

// [term(a, b) for a, b in zip(as, bs)]: the pairs in order, as many as the shorter list has (the
// pairs zip() would make, without making them); or the failure of the first term that fails.
template <class Term>
PyOr<std::vector<Value>> zip_terms_of(const std::vector<Value>& as, const std::vector<Value>& bs, Term term) {
  std::size_t n = std::min(as.size(), bs.size());
  std::vector<Value> terms;
  terms.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    PyResult t = term(Num(as[i]), Num(bs[i])).result();
    if (!t.ok()) return t.take_error();
    terms.push_back(t.take());
  }
  return terms;
}

// sum() of a list of terms.
Num sum_of(std::vector<Value> terms) { return sum(Num(py_list_new(std::move(terms)))); }

// The means of u and v and the slope of the least-squares line of v on u (lists of equal length).
// The spread sum((u - mu) ** 2) must be positive, else the refusal `no_spread`.
struct LineFit {
  Num mu, mv, slope;
};

PyOr<LineFit> line_fit(const Sample& u, const Sample& v, std::string_view no_spread) {
  Num n = len(u.list);
  Num mu = sum(u.list) / n;
  PY_CHECK(mu.status());
  Num mv = sum(v.list) / n;
  PY_CHECK(mv.status());
  PY_TRY(std::vector<Value> squares, terms_of(u.items, [&](const Num& ui) { return pow(ui - mu, 2); }));
  Num suu = sum_of(std::move(squares));
  PY_CHECK(require(0 < suu, no_spread));
  PY_TRY(std::vector<Value> products,
         zip_terms_of(u.items, v.items, [&](const Num& ui, const Num& vi) { return (ui - mu) * (vi - mv); }));
  Num suv = sum_of(std::move(products));
  Num slope = suv / suu;
  PY_CHECK(slope.status());
  return LineFit{std::move(mu), std::move(mv), std::move(slope)};
}

// The result of clean_number, or the failure of x.
PyResult rounded(const Num& x) {
  if (!x.ok()) return x.error();
  return clean_number(x.value());
}

// t^2 = t0^2 + x^2 / V^2: the least-squares line of the squared times on the squared offsets has
// the slope 1 / V^2 and the intercept t0^2.
PyResult nmo_velocity(Num x, Num t) {
  PY_CHECK(require(eq(len(x), len(t)) && 2 <= len(x), "give as many offsets as times (at least two)"));
  PY_TRY(Sample xs, sample_of(x));
  PY_TRY(std::vector<Value> x2, terms_of(xs.items, [](const Num& xi) { return xi * xi; }));
  Sample X{py_list_new(x2), std::move(x2)};
  PY_TRY(Sample ts, sample_of(t));
  PY_TRY(std::vector<Value> t2, terms_of(ts.items, [](const Num& ti) { return ti * ti; }));
  Sample T{py_list_new(t2), std::move(t2)};
  PY_TRY(LineFit fit, line_fit(X, T, "at least two different offsets are needed"));
  Num intercept = fit.mv - (fit.slope * fit.mu);
  PY_CHECK(require(0 < fit.slope && 0 < intercept,
                   "the picks do not fit a reflection hyperbola (t^2 must grow with x^2 from t0^2 > 0)"));
  Num V = 1 / sqrt(fit.slope);
  Num t0 = sqrt(intercept);
  return answer({{"V_nmo", V}, {"t0", t0}, {"depth", (V * t0) / 2}});
}

// The isochron y = y0 + (e^(lam t) - 1) x: t = ln(1 + slope) / lam, the intercept the initial ratio.
PyResult isochron_age(Num x, Num y, Num lam) {
  PY_CHECK(check_finite({{"lam", lam}}));
  PY_CHECK(require(eq(len(x), len(y)) && 3 <= len(x), "give at least three samples, as many x as y values"));
  PY_CHECK(require(0 < lam && lam <= 0.001, "the decay constant must be positive"));
  PY_TRY(Sample xs, sample_of(x));
  PY_TRY(Sample ys, sample_of(y));
  PY_TRY(LineFit fit, line_fit(xs, ys, "the parent/daughter ratios must differ between samples"));
  PY_CHECK(require(0 < fit.slope, "the isochron slope must be positive"));
  Num age = log1p(fit.slope) / lam;
  PY_CHECK(age.status());
  Num initial_ratio = fit.mv - (fit.slope * fit.mu);
  return answer({{"age", age}, {"slope", fit.slope}, {"initial_ratio", initial_ratio}});
}

// Aki's maximum-likelihood b = log10(e) / (mean(M) - (Mc - dM/2)) over the magnitudes at or above
// the completeness magnitude, with Utsu's correction for magnitudes binned at width dM.
PyResult gutenberg_richter_b_value(Num mags, Num Mc, Num dM) {
  PY_CHECK(check_finite({{"Mc", Mc}, {"dM", dM}}));
  PY_CHECK(require(0 <= dM && dM <= 0.5, "the magnitude bin width must be between 0 and 0.5"));
  PY_TRY(std::vector<Value> ms, py_iter(mags.value()));
  std::vector<Value> kept;
  kept.reserve(ms.size());
  for (Value& m : ms) {
    // Each entry is compared with the lowered completeness magnitude formed anew, and kept as it is.
    PY_TRY(bool complete, test((Mc - 1e-09) <= Num(m)));
    if (complete) kept.push_back(std::move(m));
  }
  Num M = py_list_new(std::move(kept));
  PY_CHECK(require(10 <= len(M), "at least 10 magnitudes at or above the completeness magnitude are needed"));
  Num mean = sum(M) / len(M);
  Num denom = mean - (Mc - (dM / 2));
  PY_CHECK(require(0 < denom, "the mean magnitude must exceed Mc - dM/2"));
  Num b = log10(F(2.718281828459045)) / denom;
  // The count is answered as a float, without rounding.
  PY_TRY(Value b_out, rounded(b));
  PY_TRY(Value a_out, rounded(log10(len(M)) + b * Mc));
  PY_TRY(Value n_out, to_float(len(M)).result());
  PY_TRY(Value mean_out, rounded(mean));
  std::vector<std::pair<Value, Value>> outputs;
  outputs.reserve(4);
  outputs.emplace_back(py_str_new("b"), std::move(b_out));
  outputs.emplace_back(py_str_new("a"), std::move(a_out));
  outputs.emplace_back(py_str_new("n"), std::move(n_out));
  outputs.emplace_back(py_str_new("mean"), std::move(mean_out));
  return py_dict_new(std::move(outputs));
}

}  // namespace

std::span<const ProcedureBinding> procedures_sample_lists() {
  static constexpr ProcedureBinding BOUND[] = {
      bind<nmo_velocity>("nmo_velocity"),
      bind<isochron_age>("isochron_age"),
      bind<gutenberg_richter_b_value>("gutenberg_richter_b_value"),
  };
  return BOUND;
}
