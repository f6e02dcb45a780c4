#include "lib/heat_index.h"

#include "pycore/error.h"

namespace {

// The Rothfusz regression; the terms in RH carry a factor 100, those in RH^2 a factor 10000, as the
// humidity is a fraction here, not a percentage.
Num rothfusz(const Num& T, const Num& RH) {
  return -F(42.379) + 2.04901523 * T + 1014.333127 * RH - 22.475541 * T * RH - 0.00683783 * T * T - 548.1717 * RH * RH +
         0.122874 * T * T * RH + 8.5282 * T * RH * RH - 0.0199 * T * T * RH * RH;
}

}  // namespace

Num heat_index_nws(const Num& T, const Num& RH) {
  Num A = -F(10.3) + 1.1 * T + 4.7 * RH;
  PY_TRY(bool cold, test(T <= 40));
  Num HI;
  if (cold) {
    HI = T;
  } else {
    PY_TRY(bool mild, test(A < 79));
    HI = mild ? A : rothfusz(T, RH);
  }
  PY_TRY(bool dry, test(RH <= 0.13 && 80 <= T && T <= 112));
  if (dry) {
    Num r = RH * 100.0;
    Num adj = (13.0 - r) / 4.0 * sqrt((17.0 - abs(T - 95.0)) / 17.0);
    HI = HI - adj;
  }
  PY_TRY(bool humid, test(0.85 < RH && 80 <= T && T <= 87));
  if (humid) {
    Num r = RH * 100.0;
    HI += 0.02 * (r - 85.0) * (87.0 - T);
  }
  return HI;
}
