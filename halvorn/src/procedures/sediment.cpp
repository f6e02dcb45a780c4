// Sediment settling and stream power procedures: the power a river spends per unit length of
// channel (and per unit bed area when the width is given) and Stokes' settling velocity of a
// small grain with the grain Reynolds number that bounds the law.
#include "procedures/procedure.h"

namespace {

// Omega = rho g Q S; omega = Omega / w only when the width is given.
PyResult stream_power(Num Q, Num S, Num w, Num rho) {
  PY_CHECK(check_finite({{"Q", Q}, {"S", S}, {"rho", rho}}));
  PY_CHECK(require(0 < Q, "the discharge must be positive"));
  PY_CHECK(require(0 < S && S <= 1, "the slope must be between 0 and 1 (m/m)"));
  PY_CHECK(require(0 < rho, "the water density must be positive"));
  Num Omega = ((rho * G0()) * Q) * S;
  Answer out;
  out.add("Omega", Omega);
  PY_TRY(bool absent, test(is_none(w)));
  if (!absent) {
    // A given width is checked only now, and a bad one refuses the whole answer.
    PY_CHECK(check_finite({{"w", w}}));
    PY_CHECK(require(0 < w, "the channel width must be positive"));
    out.add("omega", Omega / w);
  }
  return std::move(out).result();
}

// w = (rho_s - rho_f) g d^2 / (18 mu), valid while the grain Reynolds number stays at most 1.
PyResult stokes_settling_velocity(Num d, Num rho_s, Num rho_f, Num mu) {
  PY_CHECK(check_finite({{"d", d}, {"rho_s", rho_s}, {"rho_f", rho_f}, {"mu", mu}}));
  PY_CHECK(require(0 < d && d <= 0.001, "grain diameter must be between 0 and 1 mm"));
  PY_CHECK(require(rho_f < rho_s && 0 < rho_f && 0 < mu, "need rho_s > rho_f > 0 and mu > 0"));
  Num a = rho_s - rho_f;
  Num b = a * G0();
  Num c = b * d;
  Num e = c * d;
  Num f = 18 * mu;
  Num w = e / f;
  Num Re = ((rho_f * w) * d) / mu;
  PY_CHECK(require(Re <= 1.0, "the grain Reynolds number exceeds 1: Stokes' law does not apply"));
  return answer({{"w", w}, {"Re", Re}});
}

}  // namespace

std::span<const ProcedureBinding> procedures_sediment() {
  static constexpr ProcedureBinding BOUND[] = {
      bind<stream_power>("stream_power"),
      bind<stokes_settling_velocity>("stokes_settling_velocity"),
  };
  return BOUND;
}
