// The figures fixture: a small pack (tests/fixtures/figures_pack.json) whose procedures are simple
// functions that make the figure driver's edge cases happen, answered by a fake native dispatcher:
//   step        y = fixture_step(x)                     (probe plans, sweeps)
//   count_step  y = fixture_step(n), n an integer 1..100
//   spend       y = x, after `steps` work steps, a million more for 100 m <= x < 120 m
//   pair        y = a + 2 b                             (two axes)
//   clocked     y = 2 x, advancing the fixture clock by `us` microseconds
//   boom        y = x, or a panic when `panic` is true
//   regime      s = a + b and the text state "low" / "mid" / "high" (grids, shading)
//   shapes      inputs of every type, outputs of every JSON kind
//   logic       holds = f1 and f2 (logic formulas; f3 read, never changing it), pick {a: true, b: 0}
//   assign      y = an assignment list "a=1, b=0" as a binary number
//   cross       y from two or three genotype texts
//   network     path_edges, nearest_node and one value per node of an edges input
//   classify    labels per row of a two-column matrix, its first rows, a direction vector
//   quadratic   the roots z1, z2 of a z^2 + b z + c as re/im objects, the spectral radius rho
//   profile     depth, temperature, T_min, T_max and names of n levels
//   letters     score from one or two words
// and one relation, travel (d = v t).
#pragma once

#include <functional>
#include <vector>

#include "engine/engine.h"
#include "figures/budget.h"

// The fake dispatcher itself, for a fixture pack loaded from elsewhere (the qor-figures driver).
NativeResult figures_fixture_native(const std::string& key, const NativeArgs& args);

// The fixture model with the fake dispatcher in its native slot (built once, read-only).
const Model& figures_fixture_model();

// The fixture model without a native dispatcher: every native solve is an internal error.
const Model& figures_fixture_model_no_native();

// What `step` and `count_step` compute on this thread (default: 1 below 5, else 2).
std::function<double(double)>& fixture_step();

// The x (or n) of every `step` and `count_step` call on this thread, in call order.
std::vector<double>& fixture_calls();

// The clock `clocked` advances on this thread (none: it advances nothing).
FigureManualClock*& fixture_clock();

// Resets the thread's fixture state on construction and destruction.
struct FixtureReset {
  FixtureReset();
  ~FixtureReset();
};

// Inputs from a JSON object text, each value through json_to_input.
InputList fixture_inputs(std::string_view json_object);
