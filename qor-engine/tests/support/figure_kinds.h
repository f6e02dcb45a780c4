// Shared by the tests of the figure kinds: the context the driver builds for a request on the
// figures fixture, a budget with a manual clock, and small builders of outputs and input views.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "figures/driver.h"
#include "figures/outputs.h"
#include "num.h"
#include "pycore/value.h"
#include "support/figures_fixture.h"
#include "svg_check.h"

inline Json kind_num(double x) { return Json::number(fmt_float_repr(x)); }

inline FigureOutput kind_out(std::string symbol, Json value, std::string unit = "", std::string meaning = "") {
  return FigureOutput{std::move(symbol), std::move(unit), std::move(meaning), std::move(value)};
}

// A JSON value from its text (the test's own literals).
inline Json kind_json(std::string_view text) {
  JsonParsed parsed = json_parse(text);
  EXPECT_TRUE(parsed.ok()) << parsed.error;
  return parsed.ok() ? *parsed.value : Json();
}

// A declared input; the types the engine coerces carry their InputSpec.
inline InputView kind_view(std::string symbol, std::string type, std::string unit = "") {
  InputView v;
  v.symbol = std::move(symbol);
  v.type = std::move(type);
  v.unit = std::move(unit);
  if (v.type != "number") {
    InputSpec spec;
    spec.symbol = v.symbol;
    spec.type = v.type;
    spec.kind = "number";
    v.spec = spec;
  }
  return v;
}

// The context the driver builds for a request on the fixture, from its own solve.
inline FigureContext kind_context(std::string_view key, const InputList& inputs) {
  FigureContext c;
  Outcome o = solve(figures_fixture_model(), key, inputs);
  EXPECT_EQ(o.outcome, OutcomeCode::Solved) << o.message;
  c.outputs = fig_outcome_outputs(figures_fixture_model(), key, o);
  const Procedure* p = pack_find_procedure(figures_fixture_model(), key);
  c.primary = p ? p->primary : "";
  c.watched = fig_watched_outputs(c.outputs, c.primary);
  c.text_answer = fig_text_answer_symbol(c.outputs);
  c.headline = fig_headline(c.outputs, c.primary, c.watched);
  c.views = fig_input_views(figures_fixture_model(), key);
  c.inputs = inputs;
  return c;
}

// A budget on the fixture's procedure with at most `left` solves and a manual clock.
struct KindBudget {
  FigureManualClock clock;
  FigureBudget budget;
  explicit KindBudget(std::string key, std::uint64_t left = 400)
      : budget(fig_budget_new(figures_fixture_model(), std::move(key), std::nullopt, left, std::nullopt, clock)) {
    budget.cost = 2000;
  }
};

// The figures of a request on the fixture, from its own outcome, with the clock standing still.
inline std::vector<Figure> kind_figures(std::string_view key, const InputList& inputs,
                                        std::optional<std::uint64_t> points = std::nullopt) {
  FigureManualClock clock;
  std::optional<FigureGiven> given = FigureGiven{solve(figures_fixture_model(), key, inputs), 0};
  return build_figures_with_clock(figures_fixture_model(), key, inputs, std::nullopt, points, std::nullopt,
                                  std::move(given), clock);
}

inline double kind_attr(const SvgNode* n, const char* key) { return std::stod(n->attr(key).value_or("nan")); }
