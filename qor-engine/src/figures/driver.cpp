// The figure driver: budget, first outcome, the context every figure kind reads, and the run of
// the figure order.
#include "figures/driver.h"

#include <cmath>

#include "engine/engine_input.h"
#include "figures/outputs.h"
#include "figures/text.h"
#include "json.h"
#include "pack/pack.h"
#include "utf8.h"

namespace {

// Accepts arrays of 1 to 400 items that fig_collect_numbers reads as numbers; count reports how
// many it collected.
bool is_list_of_numbers(const Json& value, std::size_t* count) {
  if (!value.is_array()) return false;
  const auto& items = value.items();
  if (items.empty() || items.size() > 400) return false;
  auto numbers = fig_collect_numbers(items);
  if (!numbers) return false;
  *count = numbers->size();
  return true;
}

}  // namespace

// Picks at most three scalar outputs to follow: the primary when it is a finite number, else the
// first finite one. Companions must share its unit (neither empty nor "1") and lie within a factor
// of 30 of its magnitude. With a = 2, b = 50 gives a ratio of 25 and is kept, while b = 70 gives
// 35 and is dropped. A zero magnitude keeps no companion.
std::vector<WatchedOutput> fig_watched_outputs(std::span<const FigureOutput> outputs, std::string_view primary) {
  std::vector<WatchedOutput> watched;
  const FigureOutput* chosen = nullptr;
  double a = 0.0;
  for (const auto& o : outputs) {
    auto x = json_finite_number(o.value);
    if (x && o.symbol == primary) {
      chosen = &o;
      a = std::fabs(*x);
      break;
    }
  }
  if (!chosen) {
    for (const auto& o : outputs) {
      if (auto x = json_finite_number(o.value)) {
        chosen = &o;
        a = std::fabs(*x);
        break;
      }
    }
  }
  if (chosen) {
    watched.push_back({chosen->symbol, std::nullopt});
    const std::string& u = chosen->unit;
    if (!u.empty() && u != "1") {
      for (const auto& o : outputs) {
        if (watched.size() >= 3) break;
        auto x = json_finite_number(o.value);
        if (!x || o.symbol == chosen->symbol || o.unit != u) continue;
        double b = std::fabs(*x);
        if (a > 0.0 && b > 0.0 && std::max(a / b, b / a) <= 30.0) watched.push_back({o.symbol, std::nullopt});
      }
    }
    return watched;
  }
  // Without a scalar, a list output of at most 6 numbers is followed entry by entry: the primary's
  // list first, else the first other list that qualifies.
  auto try_list = [&](const FigureOutput& o) {
    std::size_t count = 0;
    if (!is_list_of_numbers(o.value, &count) || count > 6) return false;
    // The entry count comes from the array's item count, capped at 4.
    std::size_t n = std::min<std::size_t>(o.value.items().size(), 4);
    for (std::size_t i = 0; i < n; ++i) watched.push_back({o.symbol, i});
    return true;
  };
  for (const auto& o : outputs)
    if (o.symbol == primary && try_list(o)) return watched;
  for (const auto& o : outputs)
    if (o.symbol != primary && try_list(o)) return watched;
  return watched;
}

// Takes the first output with a text answer, passing over symbols ending in "_exact" or containing
// "form".
std::optional<std::string> fig_text_answer_symbol(std::span<const FigureOutput> outputs) {
  for (const auto& o : outputs) {
    if (!fig_answer_text(o.value)) continue;
    std::string_view s = o.symbol;
    if (s.ends_with("_exact") || s.find("form") != std::string_view::npos) continue;
    return o.symbol;
  }
  return std::nullopt;
}

// The main output is the primary with a summary, else the first watched whole output, else the
// first output. The 60 and 55 limits leave out the three-character separator, so summaries of 30
// and 25 join into 58 characters before the final cut at 64.
std::string fig_headline(std::span<const FigureOutput> outputs, std::string_view primary,
                         std::span<const WatchedOutput> watched) {
  if (outputs.empty()) return "";
  const FigureOutput* m = nullptr;
  for (const auto& o : outputs)
    if (o.symbol == primary && fig_output_summary(o)) {
      m = &o;
      break;
    }
  if (!m && !watched.empty() && !watched[0].entry) {
    for (const auto& o : outputs)
      if (o.symbol == watched[0].name) {
        m = &o;
        break;
      }
  }
  if (!m) m = &outputs[0];
  std::string d = fig_output_summary(*m).value_or("");
  std::string text = d;
  const std::string sep = ";  ";
  // A non-numeric main output is paired with the first other finite-number output. That output is
  // put first when the two together exceed 60, and the search stops at it even when it has no
  // summary.
  if (!json_finite_number(m->value)) {
    for (const auto& o : outputs) {
      if (o.symbol == m->symbol || !json_finite_number(o.value)) continue;
      if (auto s = fig_output_summary(o)) {
        if (utf8_length(d) + utf8_length(*s) <= 60)
          text = d + sep + *s;
        else
          text = *s + sep + d;
      }
      break;
    }
  } else if (utf8_length(d) <= 34) {
    for (const auto& o : outputs) {
      if (o.symbol == m->symbol) continue;
      if (auto s = fig_output_summary(o)) {
        if (utf8_length(d) + utf8_length(*s) <= 55) text = d + sep + *s;
        break;
      }
    }
  }
  return fig_truncate(text, 64);
}

// A procedure's inputs keep their bounds, default to type "number", and a boolean gets the choices
// "true" and "false". A relation's symbols are all numbers, with min 0 when their sign is
// nonnegative or positive. A key that matches neither gives no views.
std::vector<InputView> fig_input_views(const Model& model, std::string_view key) {
  std::vector<InputView> views;
  if (const Procedure* p = pack_find_procedure(model, key)) {
    for (const auto& spec : p->inputs) {
      InputView v;
      if (spec.min) v.min = spec.min->value;
      if (spec.max) v.max = spec.max->value;
      v.spec = spec;
      v.symbol = spec.symbol;
      v.meaning = spec.meaning;
      v.type = spec.type.empty() ? "number" : spec.type;
      v.unit = kind_si_unit(model, spec.kind);
      v.choices = spec.type == "boolean" ? std::vector<std::string>{"true", "false"} : spec.choices;
      views.push_back(std::move(v));
    }
    return views;
  }
  if (const Relation* r = pack_find_relation(model, key)) {
    for (const auto& s : r->symbols) {
      InputView v;
      v.symbol = s.name;
      v.meaning = s.desc;
      v.type = "number";
      v.unit = kind_si_unit(model, s.kind);
      if (s.sign == "nonnegative" || s.sign == "positive") v.min = 0.0;
      views.push_back(std::move(v));
    }
  }
  return views;
}

const InputView* fig_find_view(std::span<const InputView> views, std::string_view symbol) {
  for (const InputView& v : views)
    if (v.symbol == symbol) return &v;
  return nullptr;
}

// At most eight inputs are listed, each value cut to 28 characters, and "(list)" stands where no
// value string is given: " Your inputs: a = 1, b = 2."
std::string fig_caption_suffix(const InputList& inputs) {
  if (inputs.empty()) return "";
  std::string items;
  for (std::size_t i = 0; i < inputs.size() && i < 8; ++i) {
    if (i > 0) items += ", ";
    items += inputs[i].first;
    items += " = ";
    items += fig_truncate(fig_value_string(inputs[i].second).value_or("(list)"), 28);
  }
  return " Your inputs: " + items + ".";
}

std::vector<Figure> build_figures_stats(const Model& model, std::string_view key, const InputList& inputs,
                                        std::optional<std::string> target, std::optional<std::uint64_t> points,
                                        std::optional<double> ms, std::optional<FigureGiven> given,
                                        FigureClock& clock, FigureStats* stats) {
  std::vector<Figure> figures;
  // report copies the counters into stats before every return, so callers see the work spent even
  // when no figure results.
  FigureBudget budget = fig_budget_new(model, std::string(key), std::move(target), points, ms, clock);
  auto report = [&] {
    if (stats) *stats = {budget.solves, budget.work_used, budget.cost.value_or(0)};
  };
  std::optional<Outcome> outcome;
  // A given solved outcome skips the first solve and seeds the reference cost, at least
  // FIG_MIN_COST. Without one, the first budgeted solve both measures the cost and supplies the
  // outcome, and a failed solve ends with no figures.
  if (given && given->outcome.outcome == OutcomeCode::Solved) {
    budget.cost = std::max(given->work, FIG_MIN_COST);
    outcome = std::move(given->outcome);
  } else {
    outcome = fig_solve_within_budget(budget, inputs);
    if (!outcome) {
      report();
      return figures;
    }
  }
  FigureContext context;
  context.outputs = fig_outcome_outputs(model, key, *outcome);
  if (context.outputs.empty()) {
    report();
    return figures;
  }
  // The primary comes from the procedure, or for a relation from the symbol the solve was for.
  if (const Procedure* p = pack_find_procedure(model, key))
    context.primary = p->primary;
  else
    context.primary = outcome->solved_for.value_or("");
  context.watched = fig_watched_outputs(context.outputs, context.primary);
  context.text_answer = fig_text_answer_symbol(context.outputs);
  context.headline = fig_headline(context.outputs, context.primary, context.watched);
  context.views = fig_input_views(model, key);
  context.inputs = inputs;
  // The slug base is the key with underscores turned into hyphens.
  std::string slug_base(key);
  for (char& c : slug_base)
    if (c == '_') c = '-';
  const std::string suffix = fig_caption_suffix(inputs);
  // Axes are derived and then ranked before the figure order consumes them and the remaining
  // budget.
  std::vector<SweepAxis> axes = fig_derive_axes(context, budget);
  axes = fig_rank_axes(std::move(axes), context, budget);
  fig_figure_order(context, std::move(axes), budget, suffix, slug_base, figures);
  report();
  return figures;
}

std::vector<Figure> build_figures_with_clock(const Model& model, std::string_view key, const InputList& inputs,
                                             std::optional<std::string> target, std::optional<std::uint64_t> points,
                                             std::optional<double> ms, std::optional<FigureGiven> given,
                                             FigureClock& clock) {
  return build_figures_stats(model, key, inputs, std::move(target), points, ms, std::move(given), clock, nullptr);
}

// The production entry point reads the process's monotonic clock and collects no stats.
std::vector<Figure> build_figures(const Model& model, std::string_view key, const InputList& inputs,
                                  std::optional<std::string> target, std::optional<std::uint64_t> points,
                                  std::optional<double> ms, std::optional<FigureGiven> given) {
  return build_figures_stats(model, key, inputs, std::move(target), points, ms, std::move(given),
                             fig_monotonic_clock(), nullptr);
}
