// The figure driver: one solved capability request in, at most 4 figures out. It sets up the
// request's budget, starts from the given SOLVED outcome or solves once, decides what every
// figure follows (watched outputs, text answer, headline), describes the declared inputs, derives
// the numbers a sweep can vary, keeps and orders those that move the answer, and tries the figure
// kinds in their fixed order.
//
// [SECTION] Driver
// [SECTION] Sweep axes
// [SECTION] Axis ranking
// [SECTION] Figure order and the driver's own figures
// [SECTION] Figure kinds
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_input.h"
#include "figures/budget.h"
#include "figures/records.h"
#include "pack/pack.h"

// [SECTION] Driver

// An outcome already computed for exactly this request, with the work steps it took.
struct FigureGiven {
  Outcome outcome;
  std::uint64_t work = 0;
};

// The figures of one request, reading the monotonic clock. Never fails: every problem gives a
// shorter (possibly empty) list.
std::vector<Figure> build_figures(const Model& model, std::string_view key, const InputList& inputs,
                                  std::optional<std::string> target, std::optional<std::uint64_t> points,
                                  std::optional<double> ms, std::optional<FigureGiven> given);

// The same with the clock to read (tests pass a manual one).
std::vector<Figure> build_figures_with_clock(const Model& model, std::string_view key, const InputList& inputs,
                                             std::optional<std::string> target, std::optional<std::uint64_t> points,
                                             std::optional<double> ms, std::optional<FigureGiven> given,
                                             FigureClock& clock);

// What build_figures spent, for drivers and benchmarks: the budget after the request.
struct FigureStats {
  std::uint64_t solves = 0;
  std::uint64_t work_used = 0;
  std::uint64_t cost = 0;
};
std::vector<Figure> build_figures_stats(const Model& model, std::string_view key, const InputList& inputs,
                                        std::optional<std::string> target, std::optional<std::uint64_t> points,
                                        std::optional<double> ms, std::optional<FigureGiven> given,
                                        FigureClock& clock, FigureStats* stats);

// The watched outputs: the primary (or first) numeric output, with up to two more of its exact
// unit within a ratio of 30; without numeric outputs, entries 0..3 of the first list of 1 to 6
// numbers (the primary's first).
std::vector<WatchedOutput> fig_watched_outputs(std::span<const FigureOutput> outputs, std::string_view primary);

// The first yes/no or short text output whose symbol neither ends in "_exact" nor holds "form".
std::optional<std::string> fig_text_answer_symbol(std::span<const FigureOutput> outputs);

// One or two output summaries, at most 64 characters.
std::string fig_headline(std::span<const FigureOutput> outputs, std::string_view primary,
                         std::span<const WatchedOutput> watched);

// One InputView per declared input of the capability (procedure or formula); empty for an
// unknown key.
std::vector<InputView> fig_input_views(const Model& model, std::string_view key);

// The view of the declared input named `symbol`, or nullptr when no input has that name.
const InputView* fig_find_view(std::span<const InputView> views, std::string_view symbol);

// " Your inputs: a = 1, b = 2." for the first 8 inputs; empty without inputs.
std::string fig_caption_suffix(const InputList& inputs);

// [SECTION] Sweep axes

// The axes of the request in order of preference, at most 10, cut by the solves left.
std::vector<SweepAxis> fig_derive_axes(const FigureContext& context, const FigureBudget& budget);

// A copy of the inputs with the axis's place set to v (as text).
InputList fig_inputs_at_axis(const InputList& inputs, const SweepAxis& axis, double v);

// False when the axis's entered value is an integer naming one of the given nodes and its input
// is a number or vector; true otherwise.
bool fig_axis_allowed(std::span<const std::string> names, std::span<const InputView> views, const SweepAxis& axis);

// [SECTION] Axis ranking

// The axes that move the answer, probed under the budget, each with its sweep fields, watched
// outputs and text answer, highest score first.
std::vector<SweepAxis> fig_rank_axes(std::vector<SweepAxis> axes, const FigureContext& context, FigureBudget& budget);

// [SECTION] Figure order and the driver's own figures

// The point counts of the first and the second sweep with n solves left: min(max(min(n, 9),
// floor(0.4 n)), 41), and max(min(n, 9), floor(0.6 n)) (tried only from 5, then capped at 29).
std::uint64_t fig_first_sweep_points(std::uint64_t n);
std::uint64_t fig_second_sweep_points(std::uint64_t n);

void fig_figure_order(const FigureContext& context, std::vector<SweepAxis> axes, FigureBudget& budget,
                      std::string_view suffix, std::string_view slug_base, std::vector<Figure>& figures);

std::optional<FigureBody> fig_choice_bars(const FigureContext& context, FigureBudget& budget);
std::optional<FigureBody> fig_matrix_heat_map(const FigureContext& context);
std::optional<FigureBody> fig_letter_shift(const FigureContext& context);

// [SECTION] Figure kinds

std::optional<FigureBody> fig_sweep(FigureBudget& budget, const FigureContext& context, const SweepAxis& axis,
                                    std::uint64_t points);
std::optional<FigureBody> fig_grid(FigureBudget& budget, const FigureContext& context, const SweepAxis& first,
                                   const SweepAxis& second);
std::vector<double> fig_pick_evenly(std::span<const double> values, std::size_t n);
std::optional<FigureBody> fig_unit_answer_bars(const FigureContext& context, std::size_t min_count);
std::optional<FigureBody> fig_record_bars(const FigureContext& context, std::size_t min_count);
std::string fig_computed_title(std::string_view label);

// The kinds for inputs of words, logic, genotypes, networks, points and complex numbers, and for
// list outputs (their pieces in figures/kinds.h).
std::optional<FigureBody> fig_truth_table(FigureBudget& budget, const FigureContext& context);
std::vector<FigureBody> fig_genotypes(FigureBudget& budget, const FigureContext& context);
std::optional<FigureBody> fig_graph(const FigureContext& context);
std::optional<FigureBody> fig_points(const FigureContext& context);
std::optional<FigureBody> fig_roots(FigureBudget& budget, const FigureContext& context,
                                    const SweepAxis* first_axis);
std::optional<FigureBody> fig_series(const FigureContext& context);
std::optional<FigureBody> fig_prefix_figure(const FigureContext& context, FigureBudget& budget);
