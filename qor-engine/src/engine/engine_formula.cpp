// The formula branch: capabilities answered from the pack's relations.
//
// [SECTION] Texts about symbols
// [SECTION] Name resolution
// [SECTION] Failure sentences
// [SECTION] The branch
//
// Messages of the branch (INVALID_INPUT unless said):
//   "'{name}' is not an input of {key}. It takes: {symbol list}."
//   the number-input messages ("cannot read ...", "{name} is a {kind}: its unit must be like ...")
//   "target '{text}' is not a quantity of {key}. It has: {symbol list}."
//   "{symbol} is given as an input and asked for as the target."
//   "every quantity of {key} is given; leave out the one to compute (or pass target=)."
//   NEEDS_INPUT "{key} needs {missing}. Example: solve('{key}', {name}='... {unit}', ...)."
//   by the failure's kind "{relation name}: {failure sentence}"
//   OUT_OF_SCOPE the two cancellation messages
//   INTERNAL_ERROR the engine-defect sentence, when the value does not satisfy the relation or the
//   relation is not dimensionally consistent.
#include <cmath>

#include "engine/engine.h"
#include "engine/engine_input.h"
#include "expr/eval.h"
#include "num.h"
#include "pack/pack.h"
#include "py/strmethods.h"
#include "py/text.h"
#include "pymath/routines.h"
#include "units/units.h"
#include "utf8.h"

namespace {

using TextMap = std::vector<std::pair<std::string, std::string>>;

// [SECTION] Texts about symbols

std::string underscores_as_blanks(std::string_view text) {
  // "mass_flow" becomes "mass flow".
  std::string out(text);
  for (char& c : out)
    if (c == '_') c = ' ';
  return out;
}

std::string formula_kind_unit(const Model& model, std::string_view kind) {
  // A kind the model lacks gives an empty unit, so the texts that show it still read.
  const Kind* k = pack_find_kind(model, kind);
  return k ? k->unit : std::string();
}

// The description wins; without one the kind is shown with blanks, e.g. "mass flow".
std::string display_name(const RelationSymbol& s) { return s.desc.empty() ? underscores_as_blanks(s.kind) : s.desc; }

// "{display name} ({name})"
std::string display_and_name(const RelationSymbol& s) { return display_name(s) + " (" + s.name + ")"; }

// A blank and the unit, or nothing for an empty or dimensionless unit.
std::string unit_suffix(std::string_view unit) {
  // "1" counts as dimensionless: "1" gives nothing, "m" gives " m".
  if (unit.empty() || unit == "1") return {};
  return " " + std::string(unit);
}

std::string value_text(double v, std::string_view unit) {
  // Four significant digits, then the unit when there is one.
  std::string out = fmt_sig(v, 4);
  if (!unit.empty()) {
    out += ' ';
    out += unit;
  }
  return out;
}

// floor(estimate) written without decimals.
std::string whole_text(double estimate) {
  // floor rounds toward minus infinity: -307.3 gives "-308", 15.9 gives "15". A non-finite value
  // or one of 1e18 or more is written with fmt_float_repr instead of the integer cast.
  double f = std::floor(estimate);
  if (!std::isfinite(f) || std::fabs(f) >= 1e18) return fmt_float_repr(f);
  return std::to_string(static_cast<long long>(f));
}

const char* sign_word(std::string_view sign) {
  // Any other sign rule text gives "valid".
  if (sign == "nonnegative") return "zero or more";
  if (sign == "positive") return "greater than zero";
  return "valid";
}

const char* const CANNOT_ALL_HOLD = "These inputs cannot all hold at once: check each value and its unit.";

// A symbol p of kind pressure with role "plain" and unit Pa gives "p (pressure, Pa)"; with role
// "gauge" it gives "p (pressure/gauge, Pa)".
std::string symbol_list(const Relation& relation, const Model& model) {
  std::vector<std::string> parts;
  for (const RelationSymbol& s : relation.symbols) {
    std::string text = s.name + " (" + underscores_as_blanks(s.kind);
    if (s.role != "plain") text += "/" + s.role;
    text += ", " + formula_kind_unit(model, s.kind) + ")";
    parts.push_back(std::move(text));
  }
  return engine_join(parts, ", ");
}

const std::string* text_of(const TextMap& texts, std::string_view name) {
  // The first pair with this name, or nullptr when the name has no text.
  for (const auto& [n, t] : texts)
    if (n == name) return &t;
  return nullptr;
}

// The symbols whose fields pass the test; the name when exactly one does.
template <class Test>
std::optional<std::string> the_one(const Relation& relation, Test test) {
  // Returns nothing both when no symbol passes and when two or more do, so a caller cannot tell
  // those cases apart.
  const RelationSymbol* found = nullptr;
  for (const RelationSymbol& s : relation.symbols) {
    if (!test(s)) continue;
    if (found) return std::nullopt;
    found = &s;
  }
  if (!found) return std::nullopt;
  return found->name;
}

template <class Test>
std::size_t count_of(const Relation& relation, Test test) {
  // Lets a caller tell "none matches" from "several match", which the_one alone does not show.
  std::size_t n = 0;
  for (const RelationSymbol& s : relation.symbols) n += test(s) ? 1 : 0;
  return n;
}

}  // namespace

// [SECTION] Name resolution

std::optional<std::string> relation_resolve_name(const Relation& relation, const Model& model, std::string_view name) {
  // An exact name always wins over the looser rules below.
  for (const RelationSymbol& s : relation.symbols)
    if (s.name == name) return s.name;
  // The trimmed, lower-cased text with underscores as blanks; the label and description steps use
  // it.
  std::string normal = underscores_as_blanks(str_lower(utf8_trim_space(name)));
  // The slash test uses the raw text, and its kind and role are compared exactly. Once a slash is
  // present no later rule is tried, so "pressure/" asks for the plain pressure.
  if (std::size_t slash = name.find('/'); slash != std::string_view::npos) {
    std::string_view kind = name.substr(0, slash);
    std::string_view role = name.substr(slash + 1);
    if (role.empty()) role = "plain";
    return the_one(relation, [&](const RelationSymbol& s) { return s.kind == kind && s.role == role; });
  }
  // Blanks go back to underscores: " Mass Flow " becomes "mass flow", then "mass_flow".
  std::string as_kind = normal;
  for (char& c : as_kind)
    if (c == ' ') c = '_';
  // Only a kind held by exactly one symbol answers here; when two symbols share the kind, the
  // label step is tried next.
  if (auto one = the_one(relation, [&](const RelationSymbol& s) { return s.kind == as_kind; })) return one;
  if (const PackLabel* label = pack_find_label(model, normal)) {
    auto kind_and_role = [&](const RelationSymbol& s) { return s.kind == label->kind && s.role == label->role; };
    // When the label's kind and role match any symbol, that rule decides, and several matches give
    // nothing. Only when none matches does the kind alone count.
    if (count_of(relation, kind_and_role) > 0) return the_one(relation, kind_and_role);
    return the_one(relation, [&](const RelationSymbol& s) { return s.kind == label->kind; });
  }
  // The description is lower-cased but not trimmed before the comparison.
  return the_one(relation, [&](const RelationSymbol& s) { return !s.desc.empty() && str_lower(s.desc) == normal; });
}

// [SECTION] Failure sentences

std::string formula_check_message(const Relation& relation, const Model& model, const CheckFailure& failure,
                                  const TextMap& texts) {
  const RelationSymbol* s = relation_find_symbol(relation, failure.symbol);
  // A failure about a symbol the relation does not have gets a short sentence with its bare name
  // and no unit.
  if (!s) {
    switch (failure.kind) {
      case CheckKind::InputViolates:
        return failure.symbol + " = " + fmt_sig(failure.value, 6) + " violates its sign rule.";
      case CheckKind::Ambiguous: {
        std::vector<std::string> values;
        for (double v : failure.values) values.push_back(fmt_sig(v, 6));
        return std::to_string(failure.values.size()) + " admissible values for " + failure.symbol + " (" +
               engine_join(values, ", ") + "); the branch is not determined.";
      }
      case CheckKind::Unreliable:
        return failure.symbol + " cannot be computed reliably.";
      default:
        return "no admissible real value for " + failure.symbol + ".";
    }
  }
  // who reads like "pressure (p)".
  const std::string who = display_and_name(*s);
  const std::string unit = formula_kind_unit(model, s->kind);
  switch (failure.kind) {
    case CheckKind::InputViolates: {
      // The input's text as given, e.g. "25 km", when one was recorded, so the user sees their own
      // value and unit; otherwise the SI value with the kind's unit.
      const std::string* given = text_of(texts, s->name);
      return who + " must be " + sign_word(s->sign) + ", but it was given as " +
             (given ? *given : value_text(failure.value, unit)) + ". Check this input.";
    }
    case CheckKind::ValuesViolate:
      // Only the first computed value is shown; an empty list shows 0.
      return "with these inputs, " + who + " would come out as " +
             value_text(failure.values.empty() ? 0.0 : failure.values.front(), unit) +
             ", which is impossible: it must be " + sign_word(s->sign) + ". " + CANNOT_ALL_HOLD;
    case CheckKind::NoRealValue:
      return "with these inputs, no real value of " + who +
             " satisfies the formula (it would need, for example, the square root or logarithm of a negative "
             "number, or a division by zero). " +
             CANNOT_ALL_HOLD;
    case CheckKind::Ambiguous: {
      std::vector<std::string> values;
      for (double v : failure.values) values.push_back(value_text(v, unit));
      return "these inputs allow " + std::to_string(failure.values.size()) + " values of " + who + ": " +
             engine_join(values, ", ") +
             ". The formula alone cannot choose between them; use a capability or a condition that tells them "
             "apart.";
    }
    case CheckKind::OutOfRange:
      // A negative estimate means underflow: -400.2 gives "about 1e-401".
      if (failure.estimate < 0.0)
        return "with these inputs, " + who + " comes out at about 1e" + whole_text(failure.estimate) +
               unit_suffix(unit) +
               ", smaller than the smallest number this program can represent (about 1e-308): it is effectively "
               "zero.";
      return "with these inputs, " + who + " comes out at about 1e" + whole_text(failure.estimate) + unit_suffix(unit) +
             ", larger than the largest number this program can represent (about 1e308).";
    case CheckKind::Unreliable:
      return "with these inputs " + who +
             " cannot be computed reliably: nearly equal quantities cancel in the formula and no digit of the "
             "result survives in double precision. Check each value and its unit.";
    case CheckKind::ImpossibleMagnitude:
      return "with these inputs, " + who + " would come out at about " + (failure.sign < 0 ? "-" : "") + "1e" +
             whole_text(failure.estimate) + unit_suffix(unit) + ", which is impossible: it must be " +
             sign_word(s->sign) + ". " + CANNOT_ALL_HOLD;
  }
  // Reached only for a kind the switch does not cover.
  return {};
}

// [SECTION] The branch

namespace {

OutcomeCode failure_code(CheckKind kind) {
  // Ambiguous keeps its own code, range and cancellation failures are OUT_OF_SCOPE, and every
  // other kind means the inputs cannot all hold, so INVALID_INPUT.
  switch (kind) {
    case CheckKind::Ambiguous:
      return OutcomeCode::Ambiguous;
    case CheckKind::OutOfRange:
    case CheckKind::Unreliable:
      return OutcomeCode::OutOfScope;
    default:
      return OutcomeCode::InvalidInput;
  }
}

// A failure about the target that keeps the target and the known values.
Outcome target_failure(OutcomeCode code, std::string message, std::string_view target,
                       std::vector<std::pair<std::string, double>> si) {
  // Unlike a plain error, this keeps solved_for and the known SI values, so the result still shows
  // what was asked and given.
  Outcome out = outcome_error(code, std::move(message));
  out.solved_for = std::string(target);
  out.si = std::move(si);
  return out;
}

}  // namespace

Outcome solve_formula(const Model& model, const Relation& relation, std::string_view key,
                      std::span<const std::pair<std::string, InputValue>> inputs,
                      std::optional<std::string_view> target_text) {
  // Built once, because the two name errors below both list it.
  const std::string symbols = symbol_list(relation, model);
  ExprEnv env;
  std::vector<std::string> order;
  TextMap texts;
  std::vector<std::string> assumptions = relation.assumptions;
  // A name that already has a text is overwritten in place and keeps its first position.
  auto set_text = [&](const std::string& name, std::string text) {
    for (auto& [n, t] : texts)
      if (n == name) {
        t = std::move(text);
        return;
      }
    texts.emplace_back(name, std::move(text));
  };

  // Known quantities, in SI through their kinds' rules.
  for (const auto& [name, value] : inputs) {
    // Inputs are resolved in the order given, and the first one that names no symbol ends the
    // solve.
    std::optional<std::string> symbol_name = relation_resolve_name(relation, model, name);
    if (!symbol_name)
      return outcome_error(OutcomeCode::InvalidInput,
                           "'" + name + "' is not an input of " + std::string(key) + ". It takes: " + symbols + ".");
    // The dereference holds because relation_resolve_name only returns names of the relation's own
    // symbols.
    const RelationSymbol& symbol = *relation_find_symbol(relation, *symbol_name);
    // A symbol whose kind the model lacks is read as a plain number, as the procedure path reads
    // its "number" inputs.
    InputSpec spec;
    // Only the symbol and the kind are set, so the number road applies the kind's rules, or the
    // plain rules for a kind the model lacks.
    spec.symbol = symbol.name;
    spec.kind = symbol.kind;
    NumberRoad road = input_number_road(model, name, value, spec);
    if (!road.ok()) return *road.failure;
    std::string text;
    // With a kind, the text is rebuilt from the number and unit as read, e.g. "25 km", with the
    // kind's unit when none was given; with the plain rules it is the SI value to six digits.
    if (road.kind) {
      std::optional<NumberWithUnit> read = input_to_number(value, road.kind->unit);
      text = fmt_sig(read->number, 6) + " " + read->unit;
    } else {
      text = fmt_sig(road.si, 6);
    }
    // order keeps each symbol's first-given position; when two inputs resolve to the same symbol,
    // the later value and text replace the earlier.
    if (!env.find(symbol.name)) order.push_back(symbol.name);
    env.set(symbol.name, road.si);
    set_text(symbol.name, std::string(utf8_trim_space(text)));
  }

  std::optional<std::string> target;
  if (target_text) {
    target = relation_resolve_name(relation, model, *target_text);
    if (!target)
      return outcome_error(OutcomeCode::InvalidInput, "target '" + std::string(*target_text) +
                                                          "' is not a quantity of " + std::string(key) +
                                                          ". It has: " + symbols + ".");
    // A target that is also a known input leaves nothing to compute.
    if (env.find(*target))
      return outcome_error(OutcomeCode::InvalidInput, *target + " is given as an input and asked for as the target.");
  }

  for (const RelationSymbol& s : relation.symbols) {
    // Defaults fill only symbols that are neither given nor the target; a default whose unit does
    // not parse is skipped, leaving the symbol open.
    if (env.find(s.name) || (target && *target == s.name) || !s.default_) continue;
    UnitParsed unit = unit_parse(s.default_->unit);
    if (!unit.ok()) continue;
    // Scale first, then offset: a default of 2 in a unit with scale 1000 and offset 0 gives 2000.
    double si = s.default_->value * unit.unit->scale;
    si = si + unit.unit->offset;
    env.set(s.name, si);
    order.push_back(s.name);
    std::string assumption = s.default_->assumption.value_or(std::string());
    set_text(s.name, "default: " + assumption);
    // The assumption is the default's own text, else "default {name}"; the symbol's text records
    // the same with "default: " in front.
    assumptions.push_back(s.default_->assumption ? assumption : "default " + s.name);
  }

  std::vector<const RelationSymbol*> open;
  for (const RelationSymbol& s : relation.symbols)
    if (!env.find(s.name)) open.push_back(&s);
  // Without a named target, the single open symbol is the target; with several open symbols the
  // relation's lhs is chosen if it is open, else no target is set.
  if (!target) {
    if (open.size() == 1) {
      target = open.front()->name;
    } else {
      for (const RelationSymbol* s : open)
        if (s->name == relation.lhs) target = s->name;
    }
  }
  // Fires only without a named target, since a named target is never known here.
  if (open.empty())
    return outcome_error(OutcomeCode::InvalidInput, "every quantity of " + std::string(key) +
                                                        " is given; leave out the one to compute (or pass target=).");
  // Every open symbol except the target has to be given.
  std::vector<std::string> missing;
  for (const RelationSymbol* s : open)
    if (!target || s->name != *target)
      missing.push_back(s->name + " (" + (s->desc.empty() ? s->kind : s->desc) + ", " +
                        formula_kind_unit(model, s->kind) + ")");
  // NEEDS_INPUT when no target could be chosen or more than one symbol is open. The example lists
  // every symbol except the target, or the lhs when there is none.
  if (!target || !missing.empty()) {
    std::vector<std::string> example;
    const std::string& left_out = target ? *target : relation.lhs;
    for (const RelationSymbol& s : relation.symbols)
      if (s.name != left_out) example.push_back(s.name + "='... " + formula_kind_unit(model, s.kind) + "'");
    return outcome_error(OutcomeCode::NeedsInput, std::string(key) + " needs " + engine_join(missing, ", ") +
                                                      ". Example: solve(" + repr_str(key) + ", " +
                                                      engine_join(example, ", ") + ").");
  }

  std::vector<std::pair<std::string, double>> si;
  // SI values in first-given order, defaults after the inputs that came before them.
  for (const std::string& name : order) si.emplace_back(name, *env.find(name));
  const RelationSymbol* target_symbol = relation_find_symbol(relation, *target);
  CheckResult found = check_constraints(relation, *target, env);
  if (!found.ok())
    return target_failure(failure_code(found.failure.kind),
                          relation.name + ": " + formula_check_message(relation, model, found.failure, texts), *target,
                          std::move(si));
  const double x = found.value->value;
  const double bound = found.value->err;
  ExprEnv solved = env;
  solved.set(*target, x);
  std::optional<RelationResidual> residual = relation_residual(relation, solved);
  // A residual that cannot be evaluated at the found value is reported as no real value of the
  // target.
  if (!residual) {
    CheckFailure none;
    none.kind = CheckKind::NoRealValue;
    none.symbol = *target;
    return target_failure(OutcomeCode::InvalidInput,
                          relation.name + ": " + formula_check_message(relation, model, none, texts), *target,
                          std::move(si));
  }
  const bool satisfied = relation_satisfied(*residual);
  // Relative error bound; an exact zero counts as 0, so it is never unreliable. Example: x = 2.0
  // and err = 4e-4 give 2e-4, above 1e-5, so digits = floor(3.7) = 3 and the message shows x to 3
  // digits.
  const double relative = x == 0.0 ? 0.0 : bound / std::fabs(x);
  const std::string unit = formula_kind_unit(model, target_symbol->kind);
  // A bound that is not a number vouches for no digit of the value.
  if (satisfied && relation.dimensions_consistent && (relative > 1e-5 || std::isnan(relative))) {
    double digits = std::isnan(relative) ? 0.0 : std::max(std::floor(-math_log10(relative)), 0.0);
    const std::string name = display_name(*target_symbol);
    std::string message;
    // Fewer than two certain digits gets no value at all, only the cancellation warning.
    if (digits < 2.0) {
      message = relation.name + ": with these inputs " + name + " (" + *target +
                ") cannot be computed reliably: nearly equal quantities cancel in the formula. Give the inputs with "
                "more significant digits, or check that they are not almost equal by mistake.";
    } else {
      int n = static_cast<int>(digits);
      message = relation.name + ": with these inputs only about " + std::to_string(n) + " significant digits of " +
                name + " (" + *target + ") are certain (nearly equal quantities cancel in the formula): " + name +
                " ≈ " + fmt_sig(x, n) + unit_suffix(unit) +
                ". Give the inputs with more significant digits, or check that they are not almost equal by "
                "mistake.";
    }
    return target_failure(OutcomeCode::OutOfScope, std::move(message), *target, std::move(si));
  }

  Outcome out;
  // Either way the outcome is filled with unit, target, SI values and the other members below;
  // only SOLVED carries the value.
  if (satisfied && relation.dimensions_consistent) {
    out.outcome = OutcomeCode::Solved;
    out.value = x;
  } else {
    out = outcome_internal_error();
  }
  // The relation's required situation is added as one assumption, after the defaults.
  if (!relation.requires_.empty()) {
    std::vector<std::string> situation;
    for (const std::string& r : relation.requires_) situation.push_back(underscores_as_blanks(r));
    assumptions.push_back("the situation is: " + engine_join(situation, ", "));
  }
  out.unit = unit;
  out.solved_for = *target;
  out.target = *target;
  out.si = std::move(si);
  out.phrase = display_name(*target_symbol);
  out.assumptions = std::move(assumptions);
  out.name = relation.name;
  out.equation = relation.equation;
  // One record per known symbol in first-given order: the kind's SI unit, the SI value and the
  // text it was given as.
  for (const std::string& name : order) {
    const RelationSymbol* s = relation_find_symbol(relation, name);
    const std::string* text = text_of(texts, name);
    out.input_records.push_back(
        {name, s ? formula_kind_unit(model, s->kind) : std::string(), *env.find(name), text ? *text : std::string()});
  }
  return out;
}
