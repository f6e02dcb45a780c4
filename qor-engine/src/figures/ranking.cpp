// Axis ranking: a few probe solves per axis in a fixed sequence of plans; an axis stays when a
// plan moves a followed number by more than 1e-9 relative or changes a yes/no or text answer, and
// that plan decides how the axis is swept. With few solves left only the first axis stays, with a
// short list of samples.
#include <algorithm>
#include <cmath>

#include "figures/driver.h"
#include "figures/outputs.h"
#include "figures/text.h"

namespace {

// The score a plan must exceed for its axis to stay and for a followed output to count as moved.
constexpr double MOVED = 1e-9;

enum class PlanStyle : std::uint8_t { Plain = 0, Signed = 1, Log = 2, List = 3 };

// step is set only by the half and whole step plans and is copied to the axis as it stands.
struct ProbePlan {
  std::optional<double> step;
  std::vector<double> values;
  PlanStyle style = PlanStyle::Plain;
};

// std::round sends halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
double round_half_away(double v) { return std::round(v); }

// The entry index is shown from 1: name p with entry 0 gives "p[1]".
std::string watched_label(const WatchedOutput& w) {
  if (!w.entry) return w.name;
  return w.name + "[" + std::to_string(*w.entry + 1) + "]";
}

// The answer text of the first output with this symbol; nullopt when no output has it.
std::optional<std::string> answer_of(std::span<const FigureOutput> outputs, const std::string& symbol) {
  for (const auto& o : outputs)
    if (o.symbol == symbol) return fig_answer_text(o.value);
  return std::nullopt;
}

// Plans are tried in the order they are pushed, and the first one that moves something decides. A
// non-integer value is scaled by 40%, 10% and then 1% either way, or probed at 0.5 and 0.05 either
// side of 0. An integer value steps by k = max(round(0.4|v|), 1), then by 1, 2, 3, 4 and 6: v = 20
// gives k = 8, so 12 and 28 first.
std::vector<ProbePlan> probe_plans(const SweepAxis& axis) {
  const double v = axis.value;
  const bool whole = axis.place == AxisPlace::Whole;
  std::vector<ProbePlan> plans;
  auto plain = [&](std::vector<double> values) { plans.push_back({std::nullopt, std::move(values), PlanStyle::Plain}); };
  if (!axis.integer) {
    if (v != 0.0) {
      plain({0.6 * v, 1.4 * v});
      plain({0.9 * v, 1.1 * v});
      plain({0.99 * v, 1.01 * v});
    } else {
      plain({-0.5, 0.5});
      plain({-0.05, 0.05});
    }
  } else {
    double k = std::max(round_half_away(0.4 * std::fabs(v)), 1.0);
    for (double d : {k, 1.0, 2.0, 3.0, 4.0, 6.0}) plain({v - d, v + d});
  }
  // Half and whole steps only for a whole, non-text, non-integer axis whose value is a multiple of
  // 0.5 within 50 of zero: 2.5 qualifies, 2.3 does not.
  if (!axis.integer && std::fabs(v) <= 50.0 && 2.0 * v == std::trunc(2.0 * v) && !axis.text && whole) {
    plans.push_back({0.5, {v - 0.5, v + 0.5}, PlanStyle::Plain});
    plans.push_back({1.0, {v - 1.0, v + 1.0}, PlanStyle::Plain});
  }
  if (!axis.integer) {
    // The signed plan spans v plus or minus 2|v|, so it always crosses zero: v = 3 probes -3 and
    // 9, and v = 0 probes -3 and 3.
    double h = v == 0.0 ? 3.0 : 2.0 * std::fabs(v);
    plans.push_back({std::nullopt, {v - h, v + h}, PlanStyle::Signed});
  }
  // Log probes are for positive values only: v = 5 gives 0.5, 50, about 1.667 and 15.
  if (!axis.integer && v > 0.0 && !axis.text && !axis.columns)
    plans.push_back({std::nullopt, {v / 10.0, 10.0 * v, v / 3.0, 3.0 * v}, PlanStyle::Log});
  // The list holds 80 neighbours in the order v-1, v+1, v-2, ..., out to 40 away; the probing loop
  // tries at most 8 of them.
  if (axis.integer && std::fabs(v) >= 10.0 && !axis.text && whole) {
    ProbePlan list{std::nullopt, {}, PlanStyle::List};
    for (int d = 1; d <= 40; ++d) {
      list.values.push_back(v - d);
      list.values.push_back(v + d);
    }
    plans.push_back(std::move(list));
  }
  return plans;
}

// The range an integer axis's plain probes stay within.
std::pair<double, double> integer_probe_range(const SweepAxis& axis) {
  const double v = axis.value;
  double lo, hi;
  // From 10 up the range is v plus or minus 20. Below that the half-width is max(ceil(0.75|v|),
  // 4), and a non-negative value never reaches below 0: v = 3 gives 0 to 7, while v = -3 gives -7
  // to 1. The axis bounds then clip it, and a clip that leaves lo at or above hi resets hi to lo +
  // 4.
  if (v >= 10.0) {
    lo = v - 20.0;
    hi = v + 20.0;
  } else {
    double h = std::max(std::ceil(0.75 * std::fabs(v)), 4.0);
    lo = (v >= 0.0 && v - h <= 0.0) ? 0.0 : v - h;
    hi = v + h;
  }
  if (axis.min) lo = std::max(lo, *axis.min);
  if (axis.max) hi = std::min(hi, *axis.max);
  if (lo >= hi) hi = lo + 4.0;
  return {lo, hi};
}

// The fields pair up by index: base[k] is the user's number for outputs[k], and base_texts[t] is
// the user's answer for texts[t].
struct ProbeSetup {
  std::vector<WatchedOutput> outputs;
  std::vector<std::optional<double>> base;
  std::vector<std::string> texts;
  std::vector<std::optional<std::string>> base_texts;
};

ProbeSetup probe_setup(const FigureContext& context) {
  ProbeSetup s;
  // A watched entry keeps the watched list unchanged; otherwise up to 12 outputs that give a
  // number are followed.
  if (!context.watched.empty() && context.watched[0].entry) {
    s.outputs = context.watched;
  } else {
    for (const auto& o : context.outputs) {
      if (s.outputs.size() >= 12) break;
      if (fig_output_number(std::span<const FigureOutput>(&o, 1), {o.symbol, std::nullopt}))
        s.outputs.push_back({o.symbol, std::nullopt});
    }
  }
  for (const auto& w : s.outputs) s.base.push_back(fig_output_number(context.outputs, w));
  // The text answer comes first, then other text answers up to four symbols in all, leaving out
  // symbols ending in _exact and any repeats.
  if (context.text_answer) s.texts.push_back(*context.text_answer);
  for (const auto& o : context.outputs) {
    if (s.texts.size() >= 4) break;
    if (!fig_answer_text(o.value) || std::string_view(o.symbol).ends_with("_exact")) continue;
    if (std::find(s.texts.begin(), s.texts.end(), o.symbol) == s.texts.end()) s.texts.push_back(o.symbol);
  }
  for (const auto& t : s.texts) s.base_texts.push_back(answer_of(context.outputs, t));
  return s;
}

// s[k] is the largest relative change seen for output k over the plan's probes.
struct PlanScore {
  double score = 0.0;
  std::vector<double> s;              // per probe output
  std::vector<bool> text_changed;     // per text symbol
};

}  // namespace

// Returns the axes that some plan moved, highest score first, each carrying its chosen plan's
// style, step, followed outputs and text answer.
std::vector<SweepAxis> fig_rank_axes(std::vector<SweepAxis> axes, const FigureContext& context, FigureBudget& budget) {
  std::vector<std::pair<SweepAxis, double>> kept;
  // With 9 or fewer solves left there is no probing: only the first axis is returned, with the
  // context's watched outputs and text answer.
  if (fig_solves_left(budget) <= 9) {
    if (axes.empty()) return {};
    SweepAxis axis = std::move(axes[0]);
    axis.watched = context.watched;
    axis.text_answer = context.text_answer;
    const double v = axis.value;
    // With 2 or fewer solves left, a whole integer axis of 16 or more gets distinct rounded
    // fractions of v in [min or 0, v) as samples, shown on a log scale: v = 20 gives 10, 5, 15, 3,
    // 8, 1, 18.
    if (axis.place == AxisPlace::Whole && !axis.text && axis.integer && v >= 16.0) {
      if (fig_solves_left(budget) <= 2) {
        std::vector<double> samples;
        const double floor_value = axis.min.value_or(0.0);
        for (double f : {0.5, 0.25, 0.75, 0.125, 0.375, 0.0625, 0.875, 0.03125}) {
          double x = round_half_away(f * v);
          if (x >= floor_value && x < v && std::find(samples.begin(), samples.end(), x) == samples.end())
            samples.push_back(x);
        }
        axis.samples = std::move(samples);
        axis.log = true;
      }
    } else if (!axis.integer && v != 0.0) {
      // A non-zero non-integer axis with 5 or fewer solves left samples only 0.7v and 1.3v.
      if (fig_solves_left(budget) <= 5) axis.samples = std::vector<double>{0.7 * v, 1.3 * v};
    }
    std::vector<SweepAxis> out;
    out.push_back(std::move(axis));
    return out;
  }

  const ProbeSetup setup = probe_setup(context);
  for (auto& axis : axes) {
    // Once fewer than 3 solves are left, the remaining axes are dropped unprobed.
    if (fig_solves_left(budget) < 3) break;
    const auto [lo, hi] = integer_probe_range(axis);
    const double v = axis.value;
    std::uint64_t probe_solves = 0;
    std::optional<PlanScore> chosen;
    const ProbePlan* chosen_plan = nullptr;
    const std::vector<ProbePlan> plans = probe_plans(axis);
    for (const auto& plan : plans) {
      // After 14 probe solves on this axis, only a list plan may still run.
      if (fig_solves_left(budget) < 3 || !(probe_solves < 14 || plan.style == PlanStyle::List)) break;
      PlanScore score;
      score.s.assign(setup.outputs.size(), 0.0);
      score.text_changed.assign(setup.texts.size(), false);
      bool recorded = false;
      std::uint64_t list_tried = 0;
      for (double x : plan.values) {
        if (plan.style == PlanStyle::List) {
          // A list plan stops after 8 in-range values, at fewer than 3 solves left or once the
          // wall time is spent.
          if (list_tried >= 8 || fig_solves_left(budget) < 3 || fig_elapsed_us(budget) >= FIG_WALL_US) break;
          if ((axis.min && x < *axis.min) || (axis.max && x > *axis.max)) continue;
          ++list_tried;
        } else if (axis.integer && (x < lo || x > hi || x == v)) {
          continue;
        }
        // Attempts are counted even when the solve then fails.
        ++probe_solves;
        auto outcome = fig_solve_within_budget(budget, fig_inputs_at_axis(context.inputs, axis, x));
        if (!outcome) continue;
        recorded = true;
        auto outputs = fig_outcome_outputs(*budget.model, budget.key, *outcome);
        for (std::size_t k = 0; k < setup.outputs.size(); ++k) {
          auto y = fig_output_number(outputs, setup.outputs[k]);
          const auto& y0 = setup.base[k];
          if (y && y0) {
            // The relative change is at most 1: 10 going to 11 gives 1/21, about 0.048. The 1e-300
            // keeps the division defined when both values are 0.
            double r = std::fabs(*y - *y0) / (std::fabs(*y0) + std::fabs(*y) + 1e-300);
            score.s[k] = std::max(score.s[k], r);
          }
        }
        for (std::size_t t = 0; t < setup.texts.size(); ++t) {
          if (answer_of(outputs, setup.texts[t]) != setup.base_texts[t]) score.text_changed[t] = true;
        }
      }
      // A plan with no successful solve is not scored, and the next plan is tried.
      if (!recorded) continue;
      for (double s : score.s) score.score = std::max(score.score, s);
      // A changed text answer adds 1, which puts it above any numeric move alone.
      if (std::find(score.text_changed.begin(), score.text_changed.end(), true) != score.text_changed.end())
        score.score += 1.0;
      if (score.score > MOVED) {
        chosen = std::move(score);
        chosen_plan = &plan;
        break;
      }
    }
    // An axis that no plan moved is not kept.
    if (!chosen) continue;
    axis.signed_ = chosen_plan->style == PlanStyle::Signed;
    axis.log = chosen_plan->style == PlanStyle::Log;
    axis.list = chosen_plan->style == PlanStyle::List;
    axis.step = chosen_plan->step;
    axis.watched.clear();
    bool copied = false;
    // The context's watched list stays when its first output moved under the chosen plan, or when
    // it watches an entry. Otherwise the single most-moved output is followed, and on ties the
    // later one wins because of the >= test.
    if (!context.watched.empty()) {
      const std::string first = watched_label(context.watched[0]);
      for (std::size_t k = 0; k < setup.outputs.size(); ++k) {
        if (watched_label(setup.outputs[k]) == first && chosen->s[k] > MOVED) {
          copied = true;
          break;
        }
      }
      if (!copied && context.watched[0].entry) copied = true;
      if (copied) axis.watched = context.watched;
    }
    if (!copied) {
      std::optional<std::size_t> best;
      for (std::size_t k = 0; k < setup.outputs.size(); ++k) {
        if (chosen->s[k] > MOVED && (!best || chosen->s[k] >= chosen->s[*best])) best = k;
      }
      if (best) axis.watched.push_back(setup.outputs[*best]);
    }
    axis.text_answer = context.text_answer;
    // The text answer becomes the first text symbol the chosen plan changed, else the context's
    // own.
    for (std::size_t t = 0; t < setup.texts.size(); ++t) {
      if (chosen->text_changed[t]) {
        axis.text_answer = setup.texts[t];
        break;
      }
    }
    kept.emplace_back(std::move(axis), chosen->score);
  }
  // Highest score first; equal scores keep their derivation order.
  std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  std::vector<SweepAxis> out;
  out.reserve(kept.size());
  for (auto& [axis, score] : kept) out.push_back(std::move(axis));
  return out;
}
