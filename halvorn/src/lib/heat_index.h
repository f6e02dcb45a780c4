// The heat index of the US National Weather Service: the Rothfusz regression with its simpler
// formula for mild conditions and its adjustments for dry and for humid air.
#pragma once

#include "lib/formula.h"

// The heat index in °F of a temperature T in °F and a relative humidity RH as a fraction (0 to 1),
// unrounded. Below 40 °F it is T itself; where the simple value
// -10.3 + 1.1 T + 4.7 RH is below 79 it is that value; otherwise the Rothfusz regression
// (coefficients rescaled for a fraction). Then, whichever was chosen, for RH <= 0.13 and
// 80 <= T <= 112 it is lowered by (13 - 100 RH)/4 sqrt((17 - |T - 95|)/17), and for RH > 0.85 and
// 80 <= T <= 87 raised by 0.02 (100 RH - 85)(87 - T). No checks and no refusal of its own: the
// caller bounds T and RH.
Num heat_index_nws(const Num& T, const Num& RH);
