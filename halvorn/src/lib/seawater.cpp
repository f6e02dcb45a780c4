/*
 * Evaluates the EOS-80 formulas as chains of Num runtime operations; the range check takes kelvin
 * and pascals, while every formula takes t in °C and p in decibars. Each formula converts t to t68
 * itself through to_t68, so formulas that call each other pass ITS-90 temperatures:
 * seawater_density_p0 hands t to pure_water_density_smow, and potential_temperature_sw divides its
 * IPTS-68 stage temperatures by 1.00024 before each of its four calls to adiabatic_gradient. No
 * state is kept between calls.
 */
#include "lib/seawater.h"

#include "lib/checks.h"
#include "pycore/value.h"

PyResult check_seawater(const Num& S, const Num& T, const Num& p) {
  // Each input is tested for None on its own, and a None skips both its finite check and its range
  // check. The kelvin bounds are -2 and 40 °C plus 273.15, and 1e8 Pa divided by 10000 is the
  // 10,000 dbar limit.
  PY_TRY(bool no_salinity, test(is_none(S)));
  if (!no_salinity) {
    PY_CHECK(check_finite({{"S", S}}));
    PY_CHECK(require(0 <= S && S <= 42, "practical salinity must be between 0 and 42"));
  }
  PY_TRY(bool no_temperature, test(is_none(T)));
  if (!no_temperature) {
    PY_CHECK(check_finite({{"T", T}}));
    PY_CHECK(require(271.15 <= T && T <= 313.15, "temperature must be between -2 and 40 °C"));
  }
  PY_TRY(bool no_pressure, test(is_none(p)));
  if (!no_pressure) {
    PY_CHECK(check_finite({{"p", p}}));
    PY_CHECK(require(0 <= p && p <= 100000000.0, "sea pressure must be between 0 and 10,000 dbar"));
  }
  return Value::none();
}

Num to_t68(const Num& t) { return t * 1.00024; }

Num pure_water_density_smow(const Num& t) {
  Num t68 = to_t68(t);
  // Horner form from the highest coefficient inward; at t = 0 every product is zero and the
  // density is the constant 999.842594.
  return 999.842594 +
         (0.06793952 + (-0.00909529 + (1.001685e-4 + (-1.120083e-6 + 6.536332e-9 * t68) * t68) * t68) * t68) * t68;
}

Num seawater_density_p0(const Num& S, const Num& t) {
  Num t68 = to_t68(t);
  // Given t, not t68: the callee converts on its own, and passing t68 would scale by 1.00024
  // twice.
  Num rho_w = pure_water_density_smow(t);
  Num A = 0.824493 + (-0.0040899 + (7.6438e-5 + (-8.2467e-7 + 5.3875e-9 * t68) * t68) * t68) * t68;
  Num B = -0.00572466 + (1.0227e-4 + (-1.6546e-6) * t68) * t68;
  // The S^1.5 term is (B S) sqrt(S) and the S^2 term (c S) S: products, never powers.
  return ((rho_w + A * S) + (B * S) * sqrt(S)) + (4.8314e-4 * S) * S;
}

Num secant_bulk_modulus(const Num& S, const Num& t, const Num& p) {
  Num P = p / 10.0;  // bar
  Num t68 = to_t68(t);
  Num Aw = 3.239908 + (1.43713e-3 + (1.16092e-4 - 5.77905e-7 * t68) * t68) * t68;
  Num Bw = 8.50935e-5 + (-6.12293e-6 + 5.2787e-8 * t68) * t68;
  Num Kw = 19652.21 + (148.4206 + (-2.327105 + (1.360477e-2 - 5.155288e-5 * t68) * t68) * t68) * t68;
  Num A = Aw + ((2.2838e-3 + (-1.0981e-5 - 1.6078e-6 * t68) * t68) + 1.91075e-4 * sqrt(S)) * S;
  Num B = Bw + (-9.9348e-7 + (2.0816e-8 + 9.1697e-10 * t68) * t68) * S;
  Num K0 = Kw + ((54.6746 + (-0.603459 + (1.09987e-2 - 6.167e-5 * t68) * t68) * t68) +
                 (7.944e-2 + (1.6483e-2 - 5.3009e-4 * t68) * t68) * sqrt(S)) *
                    S;
  // K = K0 + A P + B P^2 with P in bars, evaluated as (A + B P) P; for p = 1000 dbar, P = 100 bar.
  return K0 + (A + B * P) * P;
}

Num adiabatic_gradient(const Num& S, const Num& t, const Num& p) {
  Num t68 = to_t68(t);
  // Salinity enters as the anomaly S - 35, so at S = 35 every salinity term is zero.
  Num g0 =
      (3.5803e-5 + (8.5258e-6 + (-6.836e-8 + 6.6228e-10 * t68) * t68) * t68) + (1.8932e-6 - 4.2393e-8 * t68) * (S - 35);
  Num g1 = g0 + ((1.8741e-8 + (-6.7795e-10 + (8.733e-12 - 5.4481e-14 * t68) * t68) * t68) +
                 (-1.1351e-10 + 2.7759e-12 * t68) * (S - 35)) *
                    p;
  return g1 + ((-4.6206e-13 + (1.8676e-14 - 2.1687e-16 * t68) * t68) * p) * p;
}

Num potential_temperature_sw(const Num& S, const Num& t, const Num& p, const Num& pr) {
  // The stage temperatures th1..th3 are on the IPTS-68 scale; adiabatic_gradient converts its
  // temperature itself, so each is handed over divided by 1.00024. The weights are formed anew
  // from sqrt(2.0) at every stage.
  Num s = sqrt(F(2.0));
  // With pr = 0 and p = 1000, dp = -1000, and the gradient is sampled at 1000, 500, 500 and 0
  // dbar.
  Num dp = pr - p;
  Num k1 = dp * adiabatic_gradient(S, t, p);
  Num th1 = to_t68(t) + 0.5 * k1;
  Num k2 = dp * adiabatic_gradient(S, th1 / 1.00024, p + 0.5 * dp);
  Num th2 = th1 + (1 - 1 / s) * (k2 - k1);
  Num q2 = (2 - s) * k2 + (-2 + 3 / s) * k1;
  Num k3 = dp * adiabatic_gradient(S, th2 / 1.00024, p + 0.5 * dp);
  Num th3 = th2 + (1 + 1 / s) * (k3 - q2);
  Num q3 = (2 + s) * k3 + (-2 - 3 / s) * q2;
  Num k4 = dp * adiabatic_gradient(S, th3 / 1.00024, p + dp);  // p + dp, not pr itself
  // th3 and the k4/q3 correction are in IPTS-68 °C; dividing by 1.00024 returns the result to
  // ITS-90.
  return (th3 + (k4 - 2 * q3) / 6) / 1.00024;
}

Num sound_speed_unesco(const Num& S, const Num& t, const Num& p) {
  Num P = p / 10.0;  // bar
  Num t68 = to_t68(t);
  // Pure water; the temperature polynomial C0 without its constant, 1402.388 added last.
  Num C3 = (-2.3643e-12 * t68 + 3.8504e-10) * t68 - 9.7729e-9;
  Num C2 = (((1.0405e-12 * t68 - 2.5335e-10) * t68 + 2.5974e-8) * t68 - 1.7107e-6) * t68 + 3.126e-5;
  Num C1 = ((((-6.1185e-10 * t68 + 1.3621e-7) * t68 - 8.1788e-6) * t68 + 6.8982e-4) * t68) + 0.153563;
  Num C0 = ((((3.1464e-9 * t68 - 1.478e-6) * t68 + 3.342e-4) * t68 - 5.80852e-2) * t68 + 5.03711) * t68;
  // The pressure polynomial nests C3 innermost in P; 1402.388 is added last so the step order
  // follows the published grouping.
  Num Cw = ((((C3 * P + C2) * P + C1) * P) + C0) + 1402.388;
  // The term linear in S, its constant 1.389 added last.
  Num A3 = (-3.389e-13 * t68 + 6.649e-12) * t68 + 1.1e-10;
  Num A2 = ((7.988e-12 * t68 - 1.6002e-10) * t68 + 9.1041e-9) * t68 - 3.9064e-7;
  Num A1 = ((((-2.0122e-10 * t68 + 1.0507e-8) * t68 - 6.4885e-8) * t68 - 1.258e-5) * t68) + 9.4742e-5;
  Num A0 = (((-3.21e-8 * t68 + 2.006e-6) * t68 + 7.164e-5) * t68 - 1.262e-2) * t68;
  Num A = ((((A3 * P + A2) * P + A1) * P) + A0) + 1.389;
  Num B = (-1.922e-2 - 4.42e-5 * t68) + (7.3637e-5 + 1.7945e-7 * t68) * P;
  Num D = 1.727e-3 - 7.9836e-6 * P;
  return ((Cw + A * S) + (B * S) * sqrt(S)) + (D * S) * S;
}
