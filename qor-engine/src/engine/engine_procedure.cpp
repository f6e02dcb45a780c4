// Procedure solving: the branch of solve that answers a capability of the pack's procedures.
//
// [SECTION] Units and refusals
// [SECTION] Inputs
// [SECTION] Checks before the call
// [SECTION] Native and expression procedures
// [SECTION] Finishing
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/coerce.h"
#include "engine/engine.h"
#include "engine/engine_data.h"
#include "engine/engine_input.h"
#include "engine/native.h"
#include "expr/eval.h"
#include "json.h"
#include "pack/pack.h"

namespace {

// Largest relative residual that still counts as solved; finish compares with <=, so a NaN
// residual fails.
constexpr double RESIDUAL_LIMIT = 1e-9;
// Relative bound on an imaginary part, scaled by max(|re|, 1), so near zero it acts as an absolute
// bound of 1e-12.
constexpr double IMAGINARY_TOLERANCE = 1e-12;

// The real part of an evaluation when its imaginary part is negligible beside it.
std::optional<double> real_value(const ExprValue& v) {
  if (!v.ok()) return std::nullopt;
  const Cx& z = *v.value;
  // For example 3 + 2e-12i counts as real because 2e-12 <= 3e-12, but 0 + 2e-12i does not, since
  // the scale never drops below 1.
  if (std::fabs(z.im) <= IMAGINARY_TOLERANCE * std::max(std::fabs(z.re), 1.0)) return z.re;
  return std::nullopt;
}

// The first declared input or output with the symbol. A procedure declares a handful, so a scan
// beats hashing the symbol; long lists go through the pack's indexes.
constexpr std::size_t SCAN_LIMIT = 16;

const InputSpec* find_input(const Procedure& procedure, std::string_view symbol) {
  // Exactly 16 declarations are still scanned; 17 or more go to the pack's index.
  if (procedure.inputs.size() > SCAN_LIMIT) return pack_find_input(procedure, symbol);
  for (const InputSpec& spec : procedure.inputs)
    if (spec.symbol == symbol) return &spec;
  return nullptr;
}

const OutputSpec* find_output(const Procedure& procedure, std::string_view symbol) {
  if (procedure.outputs.size() > SCAN_LIMIT) return pack_find_output(procedure, symbol);
  for (const OutputSpec& spec : procedure.outputs)
    if (spec.symbol == symbol) return &spec;
  return nullptr;
}

}  // namespace

// [SECTION] Units and refusals

std::string kind_si_unit(const Model& model, std::string_view kind) {
  // The plain kind "number" carries no unit, and an unknown kind also gives an empty unit instead
  // of a failure.
  if (kind == "number") return {};
  const Kind* k = pack_find_kind(model, kind);
  return k ? k->unit : std::string();
}

// Builds "<procedure name>: <message>." as an InvalidInput error that still carries the SI inputs
// and the primary symbol, so a refusal reports what it was computed from.
Outcome outcome_refusal(const Procedure& procedure, std::vector<std::pair<std::string, double>> si,
                        std::string_view message) {
  std::string text = procedure.name;
  text += ": ";
  text += message;
  text += '.';
  Outcome out = outcome_error(OutcomeCode::InvalidInput, std::move(text));
  out.si = std::move(si);
  out.solved_for = procedure.primary;
  return out;
}

std::vector<OutcomeValue> native_outputs_with_units(std::vector<std::pair<std::string, Json>> outputs,
                                                    const Procedure& procedure, const Model& model) {
  std::vector<OutcomeValue> out;
  out.reserve(outputs.size());
  for (auto& [symbol, value] : outputs) {
    // Each output takes the SI unit of its first matching declared output's kind; an undeclared
    // output gets an empty unit.
    const OutputSpec* spec = find_output(procedure, symbol);
    std::string unit = spec ? kind_si_unit(model, spec->kind) : std::string();
    out.push_back({std::move(symbol), std::move(value), std::move(unit)});
  }
  return out;
}

// [SECTION] Finishing

namespace {

// solve_finish, with the SI units of the number inputs in the numbers' order when the caller
// already knows them.
Outcome finish(const Procedure& procedure, std::vector<OutcomeValue> values, double residual,
               std::vector<std::pair<std::string, double>> si, const ExprEnv& numbers, const SolveTexts& texts,
               const Model& model, const std::vector<std::string_view>* number_units) {
  const bool passed = residual <= RESIDUAL_LIMIT;  // NaN fails
  Outcome out;
  if (passed) {
    out.outcome = OutcomeCode::Solved;
    for (const OutcomeValue& v : values) {
      if (v.symbol != procedure.primary) continue;
      // Only the first output of the primary symbol counts.
      if (v.value.is_number()) {
        // The value is reread from the JSON number's text; a non-number or non-finite primary
        // leaves out.value unset while the outcome stays Solved.
        std::optional<double> x = engine_read_decimal(v.value.number_text());
        if (x && std::isfinite(*x)) out.value = *x;
      }
      break;
    }
  } else {
    // A failed residual withholds every value: out.values stays empty, though the SI list and
    // input records are still filled in below.
    out.outcome = OutcomeCode::InternalError;
    out.message = "I computed a value but it did not pass the checks, so I am not showing it.";
  }
  const OutputSpec* primary = find_output(procedure, procedure.primary);
  out.unit = primary ? kind_si_unit(model, primary->kind) : std::string();
  out.solved_for = procedure.primary;
  out.target = procedure.primary;
  out.si = std::move(si);
  if (passed) out.values = std::move(values);
  // The phrase comes from the first declared output, which need not be the primary one.
  if (!procedure.outputs.empty()) out.phrase = procedure.outputs.front().meaning;
  out.assumptions = procedure.assumptions;
  out.name = procedure.name;
  out.equation = procedure.method;
  out.input_records.reserve(numbers.values.size() + texts.size());
  // Number records pair each number with its unit by index, so number_units, when given, must
  // match numbers.values in length and order, as Tables keeps them.
  for (std::size_t k = 0; k < numbers.values.size(); ++k) {
    const auto& [name, value] = numbers.values[k];
    std::string unit;
    if (number_units) {
      unit = (*number_units)[k];
    } else if (const InputSpec* spec = find_input(procedure, name)) {
      unit = kind_si_unit(model, spec->kind);
    }
    out.input_records.push_back({name, std::move(unit), value, {}});
  }
  // Text inputs follow the numbers, with an empty unit and a NaN value, carrying their text
  // instead.
  for (const auto& [name, text] : texts)
    out.input_records.push_back({name, {}, std::numeric_limits<double>::quiet_NaN(), text});
  return out;
}

}  // namespace

Outcome solve_finish(const Procedure& procedure, std::vector<OutcomeValue> values, double residual,
                     std::vector<std::pair<std::string, double>> si, const ExprEnv& numbers, const SolveTexts& texts,
                     const Model& model) {
  // No units table is passed, so each number's unit is looked up from the procedure's
  // declarations.
  return finish(procedure, std::move(values), residual, std::move(si), numbers, texts, model, nullptr);
}

namespace {

// The tables of one call: the number inputs (SI values in first-given order, with their kinds'
// SI units beside them), the text inputs, and the dispatcher's arguments.
struct Tables {
  ExprEnv numbers;
  // Parallel to numbers.values: set_number always writes both at the same index, and finish relies
  // on that pairing.
  std::vector<std::string_view> units;
  SolveTexts texts;
  // Every accepted input, numbers and coerced values alike, keyed by name; the required-input
  // check reads it.
  NativeArgs args;

  // A name given twice keeps its first position but takes the later value and unit, so the order
  // stays first-given.
  void set_number(const std::string& name, double si, std::string_view unit) {
    for (std::size_t k = 0; k < numbers.values.size(); ++k)
      if (numbers.values[k].first == name) {
        numbers.values[k].second = si;
        units[k] = unit;
        return;
      }
    numbers.values.emplace_back(name, si);
    units.push_back(unit);
  }
  // The same later-value-wins rule for text inputs, without a units column.
  void set_text(const std::string& name, const std::string& text) {
    for (auto& [n, t] : texts)
      if (n == name) {
        t = text;
        return;
      }
    texts.emplace_back(name, text);
  }
};

// [SECTION] Checks before the call

// The whole-number kinds and the conditions; a refusal outcome when one fails.
std::optional<Outcome> check_inputs(const Procedure& procedure, const ExprEnv& numbers,
                                    const std::vector<std::pair<std::string, double>>& si) {
  for (const InputSpec& spec : procedure.inputs) {
    // Only "integer" kinds are checked, and an input that was not given is skipped.
    if (spec.kind != "integer") continue;
    const double* v = numbers.find(spec.symbol);
    // Written as a negated equality so a NaN is refused as not whole; an infinity equals its own
    // trunc and passes.
    if (v && !(*v == std::trunc(*v))) return outcome_refusal(procedure, si, spec.symbol + " must be a whole number");
  }
  for (const Condition& condition : procedure.conditions) {
    // A condition is a difference compared with zero; a failed or non-real evaluation becomes NaN,
    // every comparison with NaN is false, and so the condition does not hold.
    double v = real_value(expr_eval(condition.diff, numbers)).value_or(std::numeric_limits<double>::quiet_NaN());
    bool holds = false;
    if (condition.op == ">") {
      holds = v > 0.0;
    } else if (condition.op == "<") {
      holds = v < 0.0;
    } else if (condition.op == ">=") {
      holds = v >= 0.0;
    } else if (condition.op == "<=") {
      holds = v <= 0.0;
    } else if (condition.op == "!=") {
      // Nonzero here means |v| > 1e-12, an absolute bound, unlike the scaled test of real_value.
      holds = std::fabs(v) > IMAGINARY_TOLERANCE;
    }
    // An operator other than the five listed leaves holds false, so it refuses as well.
    if (!holds)
      return outcome_refusal(procedure, si, "the condition " + condition.text + " does not hold for these inputs");
  }
  return std::nullopt;
}

// [SECTION] Native and expression procedures

// A native procedure, answered by the dispatcher the model's procedure library put in its native slot.
Outcome solve_through_native_slot(const Model& model, const Procedure& procedure, std::string_view key,
                                  const Tables& tables, std::vector<std::pair<std::string, double>> si) {
  // A native procedure with no dispatcher installed is an internal error, not a refusal.
  if (!model.native) return outcome_internal_error();
  NativeResult result = model.native(std::string(key), tables.args);
  // A dispatcher refusal becomes an InvalidInput outcome prefixed with the procedure name; a
  // result that is neither refused nor outputs is internal.
  if (NativeRefused* refused = std::get_if<NativeRefused>(&result.data))
    return outcome_refusal(procedure, std::move(si), refused->message);
  NativeOutputs* outputs = std::get_if<NativeOutputs>(&result.data);
  if (!outputs) return outcome_internal_error();
  std::vector<OutcomeValue> values = native_outputs_with_units(std::move(outputs->values), procedure, model);
  // Native outputs get no checks here; the dispatcher's own residual decides whether finish shows
  // them.
  return finish(procedure, std::move(values), outputs->residual, std::move(si), tables.numbers, tables.texts, model,
                &tables.units);
}

// A procedure that carries its own output expressions and residual equations.
Outcome solve_expressions(const Model& model, const Procedure& procedure, const Tables& tables,
                          std::vector<std::pair<std::string, double>> si) {
  const ExprEnv& numbers = tables.numbers;
  std::vector<OutcomeValue> values;
  values.reserve(procedure.outputs.size());
  // Outputs are evaluated against the inputs only, so one output cannot use another; extended
  // gathers inputs and outputs for the residual equations.
  ExprEnv extended = numbers;
  for (const OutputSpec& output : procedure.outputs) {
    // A missing expression, a failed evaluation or a non-finite part is an internal error, not a
    // refusal.
    if (!output.expr) return outcome_internal_error();
    ExprValue v = expr_eval(*output.expr, numbers);
    if (!v.ok() || !std::isfinite(v.value->re) || !std::isfinite(v.value->im)) return outcome_internal_error();
    double re = v.value->re;
    if (std::fabs(v.value->im) > IMAGINARY_TOLERANCE * std::max(std::fabs(re), 1.0))
      return outcome_refusal(procedure, std::move(si), output.symbol + " has no real value for these inputs");
    int cls = std::fpclassify(re);
    // A zero or subnormal result may be an underflow: when the log10 estimate lies below -307 it
    // refuses instead of reporting zero; an estimate of -400.3 floors to -401 and the message says
    // about 1e-401.
    if (cls == FP_ZERO || cls == FP_SUBNORMAL) {
      std::optional<double> estimate = expr_log10_estimate(*output.expr, numbers);
      if (estimate && std::isfinite(*estimate) && *estimate < -307.0) {
        // The refusal's full stop ends the sentence.
        double exponent = std::floor(*estimate);
        return outcome_refusal(procedure, std::move(si),
                               "with these inputs, " + output.symbol + " comes out at about 1e" +
                                   std::to_string(static_cast<long long>(exponent)) +
                                   ", smaller than the smallest number this program can represent (about 1e-308): it "
                                   "is effectively zero");
      }
    }
    double value = re + 0.0;  // a negative zero becomes zero
    values.push_back({output.symbol, value_float_json(value), kind_si_unit(model, output.kind)});
    // Each output is added for the equations below, after its own value was computed from the
    // inputs alone.
    extended.set(output.symbol, value);
  }
  // The residual is the largest relative gap over all equations; with no equations it stays 0 and
  // passes.
  double residual = 0.0;
  for (const Equation& equation : procedure.equations) {
    ExprValue lhs = expr_eval(equation.lhs, extended);
    ExprValue rhs = expr_eval(equation.rhs, extended);
    if (!lhs.ok() || !rhs.ok()) {
      // A failing side makes the residual infinite, and no later share can lower it, so the solve
      // fails the check.
      residual = std::numeric_limits<double>::infinity();
      continue;
    }
    Cx l = *lhs.value, r = *rhs.value;
    // For example l = 10 and r = 10.000001 give a gap of 1e-6 over about 20, a share near 5e-8,
    // above the 1e-9 limit.
    double share = cx_abs({l.re - r.re, l.im - r.im}) / std::max(cx_abs(l) + cx_abs(r), 1.0);
    if (share > residual) residual = share;  // a NaN share leaves the residual unchanged
  }
  return finish(procedure, std::move(values), residual, std::move(si), numbers, tables.texts, model, &tables.units);
}

}  // namespace

// [SECTION] Inputs

Outcome solve_procedure(const Model& model, std::string_view key,
                        std::span<const std::pair<std::string, InputValue>> inputs) {
  const Procedure* found = pack_find_procedure(model, key);
  // A key that names no procedure goes to the general solve with the same inputs.
  if (!found) return solve(model, key, inputs);
  const Procedure& procedure = *found;
  Tables tables;
  tables.numbers.values.reserve(inputs.size());
  tables.units.reserve(inputs.size());
  for (const auto& [name, value] : inputs) {
    const InputSpec* spec = find_input(procedure, name);
    // An unknown input name stops the solve with every declared symbol and its meaning listed.
    if (!spec) {
      std::vector<std::string> takes;
      takes.reserve(procedure.inputs.size());
      for (const InputSpec& s : procedure.inputs) takes.push_back(s.symbol + " (" + s.meaning + ")");
      return outcome_error(OutcomeCode::InvalidInput, "'" + name + "' is not an input of " + std::string(key) +
                                                          ". It takes: " + engine_join(takes, ", ") + ".");
    }
    const std::string& type = spec->type;
    // An empty type counts as number: the number road converts the input to SI by its kind and
    // records it in both numbers and args.
    if (type.empty() || type == "number") {
      NumberRoad road = input_number_road(model, name, value, *spec);
      if (!road.ok()) return std::move(*road.failure);
      // road.kind is null for the plain kind "number", so such inputs carry an empty unit.
      tables.set_number(name, road.si, road.kind ? std::string_view(road.kind->unit) : std::string_view());
      tables.args.insert_or_assign(name, CoercedValue::number(road.si));
      continue;
    }
    // Types other than number and choice are accepted only by native procedures.
    if (type != "choice" && !procedure.native)
      return outcome_error(OutcomeCode::InvalidInput, name + ": a " + type + " input is not supported by this build.");
    CoercionResult coerced = coerce_input(*spec, value);
    if (coerced.is_refused()) return outcome_error(OutcomeCode::InvalidInput, coerced.message() + ".");
    if (coerced.is_wrong_form())
      return outcome_error(OutcomeCode::InvalidInput,
                           name + ": expected a " + type + ", got " + input_display(value) + ".");
    const CoercedValue& v = coerced.value();
    // Only text values enter the texts table shown in the records; every coerced value reaches the
    // dispatcher through args.
    if (v.tag() == CoercedTag::Text) tables.set_text(name, std::get<std::string>(v.data));
    tables.args.insert_or_assign(name, v);
  }

  std::vector<std::string> missing;
  std::vector<std::string> meanings;
  for (const InputSpec& spec : procedure.inputs) {
    // Required inputs are checked after all inputs are read, so every missing one is reported at
    // once, with its meaning and the procedure's example.
    if (!spec.required || tables.args.contains(spec.symbol)) continue;
    missing.push_back(spec.symbol);
    meanings.push_back(spec.meaning);
  }
  if (!missing.empty())
    return outcome_error(OutcomeCode::NeedsInput, std::string(key) + " needs " + engine_join(missing, ", ") + " (" +
                                                      engine_join(meanings, "; ") +
                                                      "). Example: " + procedure.structured_example + ".");

  // A snapshot of the SI numbers in first-given order, handed to refusals and to the result.
  std::vector<std::pair<std::string, double>> si = tables.numbers.values;
  // The whole-number and condition checks run before any output is computed, so a refusal here
  // never reaches the dispatcher.
  if (std::optional<Outcome> refused = check_inputs(procedure, tables.numbers, si)) return std::move(*refused);
  if (procedure.native) return solve_through_native_slot(model, procedure, key, tables, std::move(si));
  return solve_expressions(model, procedure, tables, std::move(si));
}
