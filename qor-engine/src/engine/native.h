// The native call: the function a model registers to run its native procedures, and its answer.
// The engine calls it once per solve of a native procedure, on the solving thread; the model's
// procedure library implements it.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/coerce.h"
#include "json.h"
#include "pack/pack.h"

// The procedure's outputs in its output order, with the residual it reports (0.0 from every
// procedure of this model); the engine adds units and accepts a residual of at most 1e-9.
struct NativeOutputs {
  std::vector<std::pair<std::string, Json>> values;
  double residual = 0.0;
};

// The procedure refused its inputs (its value error): the engine answers INVALID_INPUT with
// "{procedure name}: {message}.".
struct NativeRefused {
  std::string message;
};

// No answer: an unknown key, a missing required input, a procedure that answered something other
// than a dictionary or failed other than by a value error. The engine answers INTERNAL_ERROR.
struct NativeNone {};

struct NativeResult {
  std::variant<NativeOutputs, NativeRefused, NativeNone> data;

  static NativeResult outputs(NativeOutputs o) { return {std::move(o)}; }
  static NativeResult refused(std::string m) { return {NativeRefused{std::move(m)}}; }
  static NativeResult none() { return {NativeNone{}}; }
  bool is_outputs() const { return data.index() == 0; }
  bool is_refused() const { return data.index() == 1; }
  bool is_none() const { return data.index() == 2; }
};

// The arguments table (`NativeArgs`) and the dispatcher's type (`NativeDispatch`) are declared with the model's
// native slot in pack/pack.h.
