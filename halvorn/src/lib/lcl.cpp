#include "lib/lcl.h"

#include <utility>

#include "lib/checks.h"
#include "lib/constants.h"
#include "lib/moist.h"
#include "pycore/value.h"

namespace {

constexpr double E_VALUE = 2.718281828459045;

// The start of Halley's iteration: near the branch point the series
// w = -1 + p - p^2/3 + (11/72) p^3 in p = -sqrt(2 (1 + e x)), elsewhere w = L1 - L2 + L2/L1.
Num lambert_start(const Num& x, bool near_branch) {
  if (near_branch) {
    Num p = -sqrt(2 * (1 + E_VALUE * x));
    return -I(1) + p - p * p / 3 + I(11) / 72 * pow(p, 3);
  }
  Num L1 = log(-x);
  Num L2 = log(-L1);
  return L1 - L2 + L2 / L1;
}

}  // namespace

Num lambert_w_m1(const Num& x) {
  Num e = F(E_VALUE);
  Num lo = -I(1) / e;
  PY_CHECK(require(lo <= x && x < 0, LAMBERT_DOMAIN_MESSAGE));
  PY_TRY(bool at_branch_point, test(x <= lo + 1e-300));
  if (at_branch_point) return -F(1.0);
  PY_TRY(bool near_branch, test(x < -F(0.25)));
  Num w = lambert_start(x, near_branch);
  Num wn;
  for (int step = 0; step < LAMBERT_MAX_STEPS; ++step) {
    // Halley: wn = w - f / (e^w (w + 1) - (w + 2) f / (2w + 2)) for f = w e^w - x.
    Num ew = exp(w);
    Num f = w * ew - x;
    wn = w - f / (ew * (w + 1) - (w + 2) * f / (2 * w + 2));
    PY_TRY(bool converged, test(abs(wn - w) <= 4e-16 * abs(wn)));
    if (converged) return wn;
    w = std::move(wn);
  }
  return w;
}

Num lcl_exact(const Num& p, const Num& T, const Num& Td, const Num& exponent) {
  Num r = sat_mixing_ratio(p, Td);
  PY_CHECK(r.status());
  Num q = r / (1 + r);
  // Heat capacity and gas constant of the moist parcel per kg, and their ratio.
  Num cpm = C_PD() + q * (C_PV() - C_PD());
  Num Rm = R_D() + q * (R_V() - R_D());
  Num k = cpm / Rm;
  Num f1 = C_PL() - C_PV();
  Num a = k + f1 / R_V();
  Num b = -(L_V() + f1 * T_TRIPLE()) / (R_V() * T);
  Num c = b / a;
  Num RH = sat_vapor_pressure(Td) / sat_vapor_pressure(T);
  PY_TRY(bool plain, test(is_none(exponent)));
  Num j1 = plain ? I(1) / a : call(exponent, a);
  Num x = pow(RH, j1) * c * exp(c);
  Num T_lcl = c / lambert_w_m1(x) * T;
  Num p_lcl = p * pow(T_lcl / T, k);
  PY_CHECK(p_lcl.status());
  return py_tuple_new({p_lcl.value(), T_lcl.value()});
}
