// The model engine: a capability key and its named inputs in, an `Outcome` out.
//
// [SECTION] Outcomes
// [SECTION] Solving
// [SECTION] Formula value search
// [SECTION] Procedure solving
// [SECTION] Number inputs
// [SECTION] Figure memo
//
// `solve` finds the capability among the model's procedures (the procedure branch) or its
// relations (the formula branch). The procedure branch matches each input to its declared input,
// converts numbers to SI through their kind and unit and coerces every other input to its declared
// type, requires the required inputs, checks whole-number kinds and the procedure's conditions,
// then calls the model's native dispatcher or evaluates the procedure's own output expressions
// and equations. Every failure is an Outcome; nothing is thrown for any input.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/engine_input.h"
#include "expr/eval.h"
#include "json.h"
#include "pack/pack.h"

// [SECTION] Outcomes

// The outcome codes. NO_SOLUTION and MISSING_INPUT are produced nowhere; the desktop's result
// titles recognise them.
enum class OutcomeCode : std::uint8_t {
  Solved,
  InvalidInput,
  NeedsInput,
  OutOfScope,
  Ambiguous,
  InternalError,
  UnrecognizedFormat,
  NoSolution,
  MissingInput,
};

// "SOLVED", "INVALID_INPUT", "NEEDS_INPUT", "OUT_OF_SCOPE", "AMBIGUOUS", "INTERNAL_ERROR",
// "UNRECOGNIZED_FORMAT", "NO_SOLUTION", "MISSING_INPUT".
std::string_view outcome_code_text(OutcomeCode code);
std::optional<OutcomeCode> outcome_code_from_text(std::string_view text);

// One computed output: its symbol, its value as the procedure produced it, and the SI unit of its
// kind (empty for a dimensionless or unknown kind).
struct OutcomeValue {
  std::string symbol;
  Json value;
  std::string unit;
  bool operator==(const OutcomeValue&) const = default;
};

// One input record of an outcome made after the procedure answered: a number input carries the SI
// unit of its kind, its SI value and an empty text; a text-valued input (choice, text) an empty
// unit, NaN and its text.
struct OutcomeInput {
  std::string name;
  std::string unit;
  double value = 0.0;
  std::string text;
};

// The result of one solve. Members in the order of the JSON form; input_records is never written.
struct Outcome {
  OutcomeCode outcome = OutcomeCode::InternalError;
  std::string message;                             // empty for SOLVED
  std::optional<double> value;                     // the primary output as a number
  std::optional<std::string> unit;                 // SI unit of the primary output
  std::optional<std::string> solved_for;           // the primary output's symbol
  std::vector<std::pair<std::string, double>> si;  // number inputs in SI, in first-given order
  std::vector<OutcomeValue> values;
  std::optional<std::string> target;  // the primary output's symbol
  std::string phrase;                 // meaning of the procedure's first output
  std::vector<std::string> assumptions;
  std::string name;      // the procedure's name
  std::string equation;  // the procedure's method text
  std::vector<OutcomeInput> input_records;
};

// An error outcome carrying only its code and message.
Outcome outcome_error(OutcomeCode code, std::string message);

// The engine-defect outcome: INTERNAL_ERROR "Internal error: this is a defect in the engine, not
// a property of your question. Please report it with the question."
Outcome outcome_internal_error();

// The parts with the separator between each two, as the engine's messages, the question reader's
// notes and the figures' captions list symbols, meanings and values: {"T", "p"} with ", " gives
// "T, p".
std::string engine_join(std::span<const std::string> parts, std::string_view separator);

// The outcome's compact JSON object: "outcome", "message", "value" (null when absent or not
// finite), "unit" (null when absent) always; then "solved_for", "si", "values", "target",
// "phrase", "assumptions", "name", "equation" only when present and not empty. Doubles are the
// shortest round-trip digits, without an exponent when the power of ten of the first digit lies
// in -5..15 (else "1e-7", "1e16"), negative zero as -0.0; a non-finite SI value is null.
std::string outcome_json(const Outcome& outcome);
void outcome_json_append(std::string& out, const Outcome& outcome);
// The ,"assumptions":[...] member, only when the list is not empty.
void outcome_write_assumptions(std::string& out, std::span<const std::string> assumptions);

// [SECTION] Solving

// The engine entry: the procedure with exactly this key (byte for byte, the first in pack order)
// answers through the procedure branch, else the relation with this key through the formula
// branch (which alone reads `target`), else INVALID_INPUT "unknown capability '{key}'".
Outcome solve(const Model& model, std::string_view key, std::span<const std::pair<std::string, InputValue>> inputs,
              std::optional<std::string_view> target = std::nullopt);

// The formula branch for a relation of the model: the inputs are values of the relation's
// symbols (named exactly, by kind, kind/role, label or description), converted to SI; the target
// is the named one, else the single open symbol, else the relation's lhs; symbols with defaults
// are filled in; check_constraints gives the value, which must satisfy the relation and be
// reliable (relative error bound at most 1e-5) to be SOLVED. Messages: see engine_formula.cpp.
Outcome solve_formula(const Model& model, const Relation& relation, std::string_view key,
                      std::span<const std::pair<std::string, InputValue>> inputs,
                      std::optional<std::string_view> target);

// [SECTION] Formula value search

// Why the search found no single value for its target; each names a symbol.
enum class CheckKind : std::uint8_t {
  InputViolates,        // a known value breaks its symbol's sign rule: value
  ValuesViolate,        // every computed value breaks the target's sign rule: values
  NoRealValue,          // no form gives a real value that satisfies the relation
  Ambiguous,            // two or more admissible values: values
  OutOfRange,           // the value under- or overflows the doubles: estimate (log10 of its size)
  Unreliable,           // cancellation leaves no digit of the value
  ImpossibleMagnitude,  // an overflowing value of the wrong sign: sign and estimate
};

struct CheckFailure {
  CheckKind kind = CheckKind::NoRealValue;
  std::string symbol;
  double value = 0.0;          // InputViolates
  std::vector<double> values;  // ValuesViolate, Ambiguous
  double estimate = 0.0;       // OutOfRange, ImpossibleMagnitude
  int sign = 1;                // ImpossibleMagnitude
};

// The target's value with its absolute error bound.
struct CheckValue {
  double value = 0.0;
  double err = 0.0;
};

struct CheckResult {
  std::optional<CheckValue> value;
  CheckFailure failure;  // when there is no value
  bool ok() const { return value.has_value(); }
};

// The target's value from its solved forms, the environment holding every other known quantity
// in SI: each form evaluated (with its alt and variants when the main expression is not finite or
// a variant is more trustworthy), polished by Newton steps on the residual for an error bound,
// kept when real, within the target's sign rule and satisfying the relation; duplicates (within
// 1e-6 relative) count once. Two or more values are Ambiguous.
CheckResult check_constraints(const Relation& relation, std::string_view target, const ExprEnv& env);

// How well a complete set of values satisfies the relation: |sum of residual terms| over the
// larger of the sum of their moduli and the sum of the bounded terms' moduli, with the error bound
// on the same scale; nothing when a term cannot be evaluated or is not finite.
struct RelationResidual {
  double r = 0.0;
  double err = 0.0;
};
std::optional<RelationResidual> relation_residual(const Relation& relation, const ExprEnv& env);

// A residual satisfies the relation when r <= 1e-9 or r <= 4 err.
bool relation_satisfied(const RelationResidual& residual);

// The symbol with exactly this name, or nullptr.
const RelationSymbol* relation_find_symbol(const Relation& relation, std::string_view name);

// The symbol named by a request's input or target text: its exact name; else, for a text with
// "/", the one symbol of that kind and role (an empty role is "plain"); else the one symbol whose
// kind is the text trimmed, in lower case, blanks as "_"; else through the model's labels (kind
// and role, else kind alone); else the one symbol whose description matches in lower case.
std::optional<std::string> relation_resolve_name(const Relation& relation, const Model& model, std::string_view name);

// The sentence for a search failure about a symbol of the relation, as the formula branch's
// message ends ("{relation name}: {sentence}"); texts maps a known symbol to how it was given.
std::string formula_check_message(const Relation& relation, const Model& model, const CheckFailure& failure,
                                  const std::vector<std::pair<std::string, std::string>>& texts);

// [SECTION] Procedure solving

// The procedure branch: the procedure with this key (looked up again) solved for its primary
// output. Failures, in the order they are met:
//   INVALID_INPUT "'{name}' is not an input of {key}. It takes: {symbol (meaning), ...}."
//   INVALID_INPUT "{name}: a {type} input is not supported by this build."   (non-native, other types)
//   INVALID_INPUT the number messages of input_number_road
//   INVALID_INPUT "{refusal}."   /   "{name}: expected a {type}, got {display}."   (coercion)
//   NEEDS_INPUT   "{key} needs {symbols} ({meanings}). Example: {structured example}."
//   INVALID_INPUT "{procedure}: {symbol} must be a whole number."              (kind "integer")
//   INVALID_INPUT "{procedure}: the condition {text} does not hold for these inputs."
//   INTERNAL_ERROR the engine-defect text (no dispatcher, no answer, a failing output expression)
//   INVALID_INPUT "{procedure}: {refusal message}."                           (the procedure refused)
//   INVALID_INPUT "{procedure}: {symbol} has no real value for these inputs."
//   INVALID_INPUT "{procedure}: with these inputs, {symbol} comes out at about 1e{n}, ..."
//   INTERNAL_ERROR "I computed a value but it did not pass the checks, so I am not showing it."
Outcome solve_procedure(const Model& model, std::string_view key,
                        std::span<const std::pair<std::string, InputValue>> inputs);

// The text-valued inputs of one solve (choices and texts), in the order each was first given.
using SolveTexts = std::vector<std::pair<std::string, std::string>>;

// The number inputs of one solve are an ExprEnv: SI values by name in the order each name was
// first given; conditions and equations are evaluated in it.

// The final outcome from the outputs: SOLVED when the residual is at most 1e-9, else INTERNAL_ERROR
// "I computed a value but it did not pass the checks, so I am not showing it." (no value, no
// values). Both carry unit, solved_for, target, si, phrase, assumptions, name, equation and the
// input records: the number inputs in first-given order, then the text inputs in first-given order.
Outcome solve_finish(const Procedure& procedure, std::vector<OutcomeValue> values, double residual,
                     std::vector<std::pair<std::string, double>> si, const ExprEnv& numbers, const SolveTexts& texts,
                     const Model& model);

// INVALID_INPUT "{procedure name}: {message}." with the si list and solved_for (the primary
// symbol), every other member absent or empty.
Outcome outcome_refusal(const Procedure& procedure, std::vector<std::pair<std::string, double>> si,
                        std::string_view message);

// The SI unit text of a kind; empty for "number" and for a name that is not among the kinds.
std::string kind_si_unit(const Model& model, std::string_view kind);

// One OutcomeValue per native output in order: the symbol, the value unchanged, and the SI unit of
// the kind of the first declared output with that symbol (empty when none has it).
std::vector<OutcomeValue> native_outputs_with_units(std::vector<std::pair<std::string, Json>> outputs,
                                                    const Procedure& procedure, const Model& model);

// [SECTION] Number inputs

// A number read from an input with its unit text: an Int or Float with the default unit; a Text
// as an optional sign, digits with an optional point (or a point and digits), an optional
// exponent, then the unit text (trimmed; the default when empty): "25 km", "1e5m", ".5 s",
// "-40 °C"; "2e" is 2 with the unit "e". Nothing for Null, Bool, List, Map and unreadable texts.
struct NumberWithUnit {
  double number = 0.0;
  std::string unit;
};
std::optional<NumberWithUnit> input_to_number(const InputValue& value, std::string_view default_unit);

// The number road of one input: its SI value, or the INVALID_INPUT outcome that ends the solve.
// Plain number rules (kind "number", or a kind the model lacks) read Int, Float, Bool and number
// texts ("3/4", "1 000", "1e3"); kind rules read a number and a unit, check the unit's dimension
// against the kind's and convert (the offset of "°C" left out for a difference kind). Messages:
//   "{name}={display} is not a number."
//   "cannot read {name}={display}: give a number and a unit of {kind} (e.g. '3 {unit}')."
//   "{name} is a {kind}: its unit must be like {unit}, not '{given}'."
// with the kind's name shown with "_" as a blank.
struct NumberRoad {
  double si = 0.0;
  const Kind* kind = nullptr;      // the kind whose rules applied; nullptr for the plain rules
  std::optional<Outcome> failure;  // the outcome that ends the solve, instead of an SI value
  bool ok() const { return !failure; }
};
NumberRoad input_number_road(const Model& model, std::string_view name, const InputValue& value, const InputSpec& spec);

// INVALID_INPUT "cannot read {name}={display}: give a number and a unit of {kind} (e.g. '3 {unit}')."
Outcome outcome_cannot_read(std::string_view name, const InputValue& value, const Kind& kind);

// [SECTION] Figure memo

// The memo key of a request object: the compact JSON text of [key, inputs, target] (a missing
// member as null), so two requests share a key exactly when the three are equal as written. A
// request that is not an object gets a key no other request ever gets.
std::string figure_memo_key(const Json& request);

// The memo of the last SOLVED compute of a thread: the outcome, its request's memo key, and the
// work steps the solve took. A figure job of the same thread reuses the outcome when its request
// has the same memo key.
struct ResultRecord {
  Outcome outcome;
  std::string memo_key;
  std::uint64_t work = 0;
};

// This thread's record; empty at thread start.
std::optional<ResultRecord>& result_record();

// What a compute does with the record: a SOLVED outcome replaces it, any other outcome empties it.
void result_record_store(const Outcome& outcome, std::string memo_key, std::uint64_t work);

// The remembered outcome when it was made for this memo key, else nullptr.
const Outcome* result_record_find(std::string_view memo_key);
