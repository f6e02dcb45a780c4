// Everything a procedure file needs: the formula layer, the checks, the constants, the rounding,
// the binding. How a procedure is written:
//
//   PyResult potential_temperature(Num T, Num p) {
//     PY_CHECK(check_temperature(T, 150, 350, "temperature"));
//     PY_CHECK(check_pressure(p, 100, 110000, "pressure"));
//     Num theta = T * pow(P_REF() / p, KAPPA());
//     return answer({{"theta", theta}});
//   }
//   ... bind<potential_temperature>("potential_temperature") in the topic's binding list.
//
// 1. The procedure takes one Num (or Value) per pack input, in pack input order, and owns them.
// 2. Tests first, in the order the procedure's description gives, each returned at once when it
//    fails: PY_CHECK(check_...(...)); check_finite over the other inputs in pack order; then each
//    inline condition as PY_CHECK(require(<condition>, "<fixed message>")), where a condition is
//    written as the description writes it, left operand first: `0 < gamma && gamma <= 0.0098`
//    (computed left to right, stopping at the first false comparison).
// 3. The formula, with the description's literal kinds (C++ `1` is the Int 1, `1.0` the Float 1.0),
//    parentheses and operand order: no step merged, reordered or simplified. Two literals never
//    meet in one C++ operator (`I(11) / 72`, not `11 / 72`); math functions take a Num
//    (`exp(F(1.0))`). Constants through their getters: `R_D()`. A test between steps:
//    compute the steps on their own lines, then PY_CHECK(require(...)).
//    A branch on a comparison: PY_TRY(bool cold, test(T <= 40)); an absent optional input:
//    PY_TRY(bool absent, test(is_none(tc))).
// 4. The answer: return answer({{"p", p}, {"T", T}}); in pack output order; every output is
//    rounded by clean_number there, and the first failing output (in output order) is the answer;
//    where outputs are computed in another order than they are answered and each could fail on
//    its own, PY_CHECK(x.status()) each right after computing it. For an
//    output that exists only with an optional input, build an Answer: out.add("w", w) ... and
//    return std::move(out).result().
// Procedures live in an anonymous namespace of their topic file; one that another topic calls
// directly (epicentral_distance) is declared in procedures/procedures.h instead.
// Errors are never caught or rewritten by the procedure: a refusal is a Value error (the user
// reads "{name}: {message}."); a division by zero or overflow that the checks let through becomes
// a refusal in finish_native, every other kind an internal error.
#pragma once

#include <span>

#include "lib/answer.h"
#include "lib/binding.h"
#include "lib/checks.h"
#include "lib/constants.h"
#include "lib/formula.h"
#include "lib/rounding.h"
#include "procedures/procedures.h"
