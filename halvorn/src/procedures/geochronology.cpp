// Geochronology procedures: the age of a closed system from its daughter/parent ratio, the
// conventional radiocarbon age, the fraction of a radioactive parent left after a time and the
// potassium-argon age with branched decay. Times are in years, decay constants per year.
#include "procedures/procedure.h"

namespace {

// t = ln(1 + D/P) / lambda, lambda = ln 2 / half-life.
PyResult radiometric_age(Num ratio, Num half_life) {
  PY_CHECK(check_finite({{"ratio", ratio}, {"half_life", half_life}}));
  PY_CHECK(require(0 < half_life, "the half-life must be positive"));
  PY_CHECK(require(0 < ratio && ratio <= 1000000.0, "the daughter/parent ratio must be positive"));
  Num l2 = log(I(2));
  Num lam = l2 / half_life;
  // A half-life below about 4e-309 years leaves no finite decay constant (and an age of zero).
  PY_CHECK(require(isfinite(lam), "the half-life is too small to give a finite decay constant"));
  Num a = log1p(ratio);
  Num age = a / lam;
  return answer({{"age", age}, {"lambda", lam}});
}

// t = -8033 ln F, with 8033 years the Libby mean life.
PyResult radiocarbon_age(Num fraction_modern) {
  PY_CHECK(check_finite({{"F", fraction_modern}}));
  PY_CHECK(
      require(1e-05 <= fraction_modern && fraction_modern <= 1.0, "the fraction modern must be between 1e-5 and 1"));
  Num m = -F(8033.0);
  Num l = log(fraction_modern);
  Num age = m * l;
  return answer({{"age", age}});
}

// N/N0 = 2 ** (-t / half-life); the decayed part through expm1, so that a tiny one keeps its
// precision (the two need not add up to exactly 1).
PyResult radioactive_decay_remaining(Num half_life, Num t) {
  PY_CHECK(check_finite({{"half_life", half_life}, {"t", t}}));
  PY_CHECK(require(0 < half_life, "the half-life must be positive"));
  // 60 half-lives are computed only when t is not negative.
  PY_TRY(bool within, test(0 <= t));
  if (within) {
    Num m = 60 * half_life;
    PY_TRY(within, test(t <= m));
  }
  PY_CHECK(require(within, "time must be between 0 and 60 half-lives"));
  Num l2 = log(I(2));
  Num lam = l2 / half_life;
  // As for radiometric_age: an infinite decay constant would answer no meaningful fraction decayed.
  PY_CHECK(require(isfinite(lam), "the half-life is too small to give a finite decay constant"));
  Num nt = -t;
  Num x = nt / half_life;
  Num fraction = pow(F(2.0), x);
  Num nl = -lam;
  Num y = nl * t;
  Num em = expm1(y);
  Num decayed = -em;
  return answer({{"fraction", fraction}, {"decayed", decayed}, {"lambda", lam}});
}

// t = (1 / lambda) ln(1 + (lambda / lambda_e) Ar*/K).
PyResult potassium_argon_age(Num ratio, Num lam, Num lam_e) {
  PY_CHECK(check_finite({{"ratio", ratio}, {"lam", lam}, {"lam_e", lam_e}}));
  PY_CHECK(require(0 < ratio && ratio <= 100, "the 40Ar*/40K ratio must be positive"));
  PY_CHECK(require(0 < lam_e && lam_e < lam && lam <= 1e-06, "need 0 < lambda_e < lambda"));
  Num q = lam / lam_e;
  Num b = q * ratio;
  Num c = log1p(b);
  Num age = c / lam;
  // Decay constants near the bottom of the double range (lam_e below about 1e-308 per year, or
  // both) make lam / lam_e or the age itself infinite.
  PY_CHECK(require(isfinite(age), "the decay constants are too small to give a finite age"));
  return answer({{"age", age}});
}

}  // namespace

std::span<const ProcedureBinding> procedures_geochronology() {
  static constexpr ProcedureBinding BOUND[] = {
      bind<radiometric_age>("radiometric_age"),
      bind<radiocarbon_age>("radiocarbon_age"),
      bind<radioactive_decay_remaining>("radioactive_decay_remaining"),
      bind<potassium_argon_age>("potassium_argon_age"),
  };
  return BOUND;
}
