// The figure driver on the figures fixture: the context it builds (watched outputs, text answer,
// headline, caption suffix, input views), the sweep axes and writing a value at their place, the
// axis ranking's probe plans, the figure order's point counts, the sweep figure's notes, the answer
// and record bars, the two-input grid and the driver's own figures.
#include <gtest/gtest.h>

#include <cmath>

#include "figures/driver.h"
#include "figures/outputs.h"
#include "figures/plot.h"
#include "num.h"
#include "pycore/value.h"
#include "support/figure_kinds.h"
#include "support/figures_fixture.h"
#include "svg_check.h"

namespace {

// Wraps x as a JSON number written in the text fmt_float_repr gives for it, so fixture outputs
// carry the same number text a solved outcome would.
Json num(double x) { return Json::number(fmt_float_repr(x)); }

// The parameters come in the order symbol, unit, value, meaning, while the aggregate is filled as
// symbol, unit, meaning, value; meaning defaults to empty for the many outputs that need none.
FigureOutput out(std::string symbol, std::string unit, Json value, std::string meaning = "") {
  return FigureOutput{std::move(symbol), std::move(unit), std::move(meaning), std::move(value)};
}

// Turns watched outputs into comparable strings: a plain name, or name[k] when the output watches
// entry k of a list, so entry 0 of L reads "L[0]".
std::vector<std::string> names(const std::vector<WatchedOutput>& ws) {
  std::vector<std::string> out;
  for (const auto& w : ws) out.push_back(w.entry ? w.name + "[" + std::to_string(*w.entry) + "]" : w.name);
  return out;
}

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

// Builds an input view by hand for the axis and choice tests; unit and meaning default to empty.
InputView view(std::string symbol, std::string type, std::string unit = "", std::string meaning = "") {
  InputView v;
  v.symbol = std::move(symbol);
  v.type = std::move(type);
  v.unit = std::move(unit);
  v.meaning = std::move(meaning);
  // Every type other than number, integer and text (vector, matrix, edges and so on) gets an
  // InputSpec of kind "number" under the same symbol and type, so such views have a spec while
  // plain numbers and text have none.
  if (v.type != "number" && v.type != "integer" && v.type != "text") {
    InputSpec spec;
    spec.symbol = v.symbol;
    spec.type = v.type;
    spec.kind = "number";
    v.spec = spec;
  }
  return v;
}

// The context the driver builds for a request on the fixture, from its own solve.
FigureContext context_for(std::string_view key, const InputList& inputs) {
  // The steps run in dependency order: watched outputs need the outputs and the primary, and the
  // headline needs the watched list, so moving a line up would feed a later call an empty field.
  FigureContext c;
  Outcome o = solve(figures_fixture_model(), key, inputs);
  // Every test built on this context assumes a solved request; a failed solve shows its message
  // here rather than as an odd figure later.
  EXPECT_EQ(o.outcome, OutcomeCode::Solved) << o.message;
  c.outputs = fig_outcome_outputs(figures_fixture_model(), key, o);
  const Procedure* p = pack_find_procedure(figures_fixture_model(), key);
  // The primary comes from the procedure found under the key; without one it falls back to what
  // the outcome solved for, and then to the empty string.
  c.primary = p ? p->primary : o.solved_for.value_or("");
  c.watched = fig_watched_outputs(c.outputs, c.primary);
  c.text_answer = fig_text_answer_symbol(c.outputs);
  c.headline = fig_headline(c.outputs, c.primary, c.watched);
  c.views = fig_input_views(figures_fixture_model(), key);
  c.inputs = inputs;
  return c;
}

// An axis over a whole input at value v, labelled with the input's own name; unit, bounds, samples
// and watched outputs stay at their defaults for each test to set.
SweepAxis whole_axis(std::string input, double v, bool integer = false) {
  SweepAxis a;
  a.input = std::move(input);
  a.value = v;
  a.integer = integer;
  a.label = a.input;
  return a;
}

// Runs the whole driver on the fixture model with a manual clock; points is passed through as the
// solve allowance, and each test compares stats.solves against it.
std::vector<Figure> figures_for(std::string_view key, const InputList& inputs, std::optional<std::uint64_t> points,
                                bool reuse = true, FigureStats* stats = nullptr, std::uint64_t work = 0) {
  std::optional<FigureGiven> given;
  // With reuse the request's own solve is handed in as the given outcome, charged at work; without
  // it the driver has to solve the request itself.
  if (reuse) given = FigureGiven{solve(figures_fixture_model(), key, inputs), work};
  FigureManualClock clock;
  std::vector<Figure> figures = build_figures_stats(figures_fixture_model(), key, inputs, std::nullopt, points,
                                                    std::nullopt, std::move(given), clock, stats);
  std::vector<std::string> documents;
  for (const auto& f : figures) documents.push_back(f.svg);
  // The documents are checked together, and an empty answer from svg_check_answer means every
  // figure passed.
  EXPECT_EQ(svg_check_answer(documents), "");
  return figures;
}

}  // namespace

// [SECTION] Driver

TEST(FigureDriver, GivenOutcomeAndItsCost) {
  FixtureReset reset;
  // The identity step makes y equal x, so every probed value gives a distinct answer.
  fixture_step() = [](double x) { return x; };
  const InputList in = {{"x", InputValue::text("2 m")}};
  struct Case {
    std::uint64_t work, cost;
  };
  // The two cases show how the given outcome's work is charged: 1500 is counted as 2000, while
  // 2500 is counted as it stands.
  for (const Case& c : {Case{1500, 2000}, Case{2500, 2500}}) {
    SCOPED_TRACE(c.work);
    FigureStats stats;
    // One point leaves room for a single solve, which the assertion below expects to go to a
    // figure since the outcome is given.
    auto figures = figures_for("step", in, 1, true, &stats, c.work);
    EXPECT_EQ(stats.cost, c.cost);
    EXPECT_LE(stats.solves, 1u);  // the one solve allowed went to a figure, none to the outcome
    EXPECT_FALSE(figures.empty());
  }
  // A given outcome that is not SOLVED is ignored: the request is solved afresh.
  FigureStats stats;
  FigureManualClock clock;
  // An outcome marked InvalidInput is handed in as if it were given, charged at 100.
  std::optional<FigureGiven> bad = FigureGiven{outcome_error(OutcomeCode::InvalidInput, "no"), 100};
  auto figures = build_figures_stats(figures_fixture_model(), "step", in, std::nullopt, std::nullopt, std::nullopt,
                                     bad, clock, &stats);
  EXPECT_GE(stats.solves, 1u);
  EXPECT_FALSE(figures.empty());
  // When that solve is refused, no figures.
  fixture_step() = [](double) { return std::nan(""); };
  EXPECT_TRUE(figures_for("step", in, std::nullopt, false).empty());
  EXPECT_TRUE(figures_for("no_such_key", in, std::nullopt, false).empty());
}

TEST(FigureDriver, WatchedOutputs) {
  struct Case {
    const char* name;
    std::vector<FigureOutput> outputs;
    std::vector<std::string> expected;
  };
  // The cases pin the choice around primary T: other outputs join it only when they share its unit
  // and their values lie within a ratio of 30 (302/300 joins, 20000/300 does not), at most three
  // in all, with the primary first; a primary of unit "1", of empty unit or of value 0 stays
  // alone; with no primary the first numeric output is taken; a list of 2 or 5 numbers is watched
  // entry by entry up to four entries, while a list of 8 yields nothing.
  const std::vector<Case> cases = {
      {"same unit within 30", {out("T", "K", num(300)), out("Tv", "K", num(302)), out("p", "Pa", num(90000))}, {"T", "Tv"}},
      {"ratio above 30", {out("T", "K", num(300)), out("Tv", "K", num(302)), out("Th", "K", num(20000))}, {"T", "Tv"}},
      {"three at most",
       {out("T", "K", num(300)), out("a", "K", num(301)), out("b", "K", num(302)), out("c", "K", num(303))},
       {"T", "a", "b"}},
      {"primary found after others", {out("a", "K", num(1)), out("T", "K", num(2))}, {"T", "a"}},
      {"unit 1 alone", {out("T", "1", num(3)), out("a", "1", num(3))}, {"T"}},
      {"empty unit alone", {out("T", "", num(3)), out("a", "", num(3))}, {"T"}},
      {"zero value alone", {out("T", "K", num(0)), out("a", "K", num(3))}, {"T"}},
      {"no primary: first numeric", {out("s", "", Json::string("x")), out("a", "m", num(3))}, {"a"}},
      {"list of 5", {out("L", "", Json::array({num(1), num(2), num(3), num(4), num(5)}))}, {"L[0]", "L[1]", "L[2]", "L[3]"}},
      {"list of 8", {out("L", "", Json::array({num(1), num(2), num(3), num(4), num(5), num(6), num(7), num(8)}))}, {}},
      {"list of 2", {out("L", "", Json::array({num(1), num(2)}))}, {"L[0]", "L[1]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case is judged against the primary symbol "T", present or not.
    EXPECT_EQ(names(fig_watched_outputs(c.outputs, "T")), c.expected);
  }
}

TEST(FigureDriver, TextAnswer) {
  // The boolean "ok" is chosen over the number before it and the string after it.
  std::vector<FigureOutput> outputs = {out("n", "", num(1)), out("ok", "", Json::boolean(true)),
                                       out("word", "", Json::string("abc"))};
  EXPECT_EQ(fig_text_answer_symbol(outputs), "ok");
  // Neither of these two outputs qualifies, so there is no text answer.
  outputs = {out("ok_exact", "", Json::boolean(true)), out("in_form", "", Json::string("x"))};
  EXPECT_EQ(fig_text_answer_symbol(outputs), std::nullopt);
  // A string of 49 characters is passed over and the short string after it is taken.
  outputs = {out("long", "", Json::string(repeat('a', 49))), out("w", "", Json::string("fine"))};
  EXPECT_EQ(fig_text_answer_symbol(outputs), "w");
}

TEST(FigureDriver, Headline) {
  // "T = 1" is 5 characters; a text value of n characters gives a summary of n + 4.
  auto numeric = [](std::size_t summary_chars) {
    // "x = 1 " + unit of summary_chars - 6 characters
    return out("x", repeat('u', summary_chars - 6), num(1));
  };
  // A text output whose summary "symbol = text" is summary_chars long: four characters go to the
  // symbol and " = ".
  auto text = [](std::string symbol, std::size_t summary_chars) {
    return out(std::move(symbol), "", Json::string(repeat('t', summary_chars - 4)));
  };
  struct Case {
    const char* name;
    std::vector<FigureOutput> outputs;
    std::string expected;
  };
  FigureOutput d20 = out("T", repeat('k', 14), num(1));  // "T = 1 kkkkkkkkkkkkkk": 20 characters
  const std::string d20s = "T = 1 " + repeat('k', 14);
  // Worked lengths for the third case: "x = 1 " plus 14 u is 20, ";  " brings it to 23 and "T = "
  // to 27; 64 - 27 - 3 = 34 t's then fit before "...", ending at exactly 64. In the last case the
  // 30-character text summary comes first, as the primary, followed by the numeric one.
  const std::vector<Case> cases = {
      {"numeric 20 + 35", {d20, text("s", 35)}, d20s + ";  s = " + repeat('t', 31)},
      {"numeric 20 + 36", {d20, text("s", 36)}, d20s},
      {"numeric 35", {out("T", repeat('k', 29), num(1)), text("s", 5)}, "T = 1 " + repeat('k', 29)},
      {"text 50 + numeric 20", {text("T", 50), numeric(20)},
       "x = 1 " + repeat('u', 14) + ";  T = " + repeat('t', 46).substr(0, 64 - 27 - 3) + "..."},
      {"text 30 + numeric 20", {text("T", 30), numeric(20)}, "T = " + repeat('t', 26) + ";  x = 1 " + repeat('u', 14)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<WatchedOutput> watched = fig_watched_outputs(c.outputs, "T");
    std::string h = fig_headline(c.outputs, "T", watched);
    EXPECT_EQ(h, c.expected);
    // Whatever the case, the headline never exceeds 64 characters.
    EXPECT_LE(h.size(), 64u);
  }
}

TEST(FigureDriver, CaptionSuffixAndSlug) {
  InputList eleven;
  for (int i = 0; i < 11; ++i) eleven.emplace_back("i" + std::to_string(i), InputValue::integer(i));
  // Only the first eight of the eleven inputs are named.
  EXPECT_EQ(fig_caption_suffix(eleven),
            " Your inputs: i0 = 0, i1 = 1, i2 = 2, i3 = 3, i4 = 4, i5 = 5, i6 = 6, i7 = 7.");
  InputList mixed = {{"a", InputValue::text(repeat('v', 40))}, {"b", InputValue::list({})}, {"c", InputValue::floating(2.5)}};
  // A 40-character text is cut to 25 characters plus "...", a list input shows as "(list)", and a
  // float prints in its short form.
  EXPECT_EQ(fig_caption_suffix(mixed), " Your inputs: a = " + repeat('v', 25) + "..., b = (list), c = 2.5.");
  EXPECT_EQ(fig_caption_suffix({}), "");

  FixtureReset reset;
  auto figures = figures_for("count_step", {{"n", InputValue::text("4")}}, std::nullopt);
  ASSERT_FALSE(figures.empty());
  // rfind(prefix, 0) == 0 is the starts-with test: the slug is the key with its underscore turned
  // into a hyphen, followed by one more hyphen.
  EXPECT_EQ(figures[0].slug.rfind("count-step-", 0), 0u);
}

TEST(FigureDriver, InputViews) {
  auto views = fig_input_views(figures_fixture_model(), "shapes");
  // The "shapes" procedure has eight inputs; index 4 is the three-way choice and index 5 a boolean
  // whose choices read "true" and "false".
  ASSERT_EQ(views.size(), 8u);
  EXPECT_EQ(views[0].type, "number");
  EXPECT_EQ(views[0].unit, "K");
  EXPECT_EQ(views[5].choices, (std::vector<std::string>{"true", "false"}));
  EXPECT_EQ(views[4].choices, (std::vector<std::string>{"low", "medium", "high"}));
  auto formula = fig_input_views(figures_fixture_model(), "travel");
  ASSERT_EQ(formula.size(), 3u);
  // Formula inputs carry a lower bound of 0 when declared nonnegative or positive and none
  // otherwise; index 2 also keeps its unit "s" and, being a plain number, no spec.
  EXPECT_EQ(formula[0].min, 0.0);  // nonnegative
  EXPECT_EQ(formula[1].min, std::nullopt);
  EXPECT_EQ(formula[2].min, 0.0);  // positive
  EXPECT_EQ(formula[2].unit, "s");
  EXPECT_FALSE(formula[2].spec);
  EXPECT_TRUE(fig_input_views(figures_fixture_model(), "nothing").empty());
}

TEST(FigureDriver, FormulaCapabilityFollowsItsSolvedValue) {
  const InputList in = {{"v", InputValue::text("3 m/s")}, {"t", InputValue::text("4 s")}};
  Outcome o = solve(figures_fixture_model(), "travel", in);
  ASSERT_EQ(o.outcome, OutcomeCode::Solved) << o.message;
  // The formula's single output is d, the value it solves for.
  auto outputs = fig_outcome_outputs(figures_fixture_model(), "travel", o);
  ASSERT_EQ(outputs.size(), 1u);
  EXPECT_EQ(outputs[0].symbol, "d");
  auto figures = figures_for("travel", in, std::nullopt);
  ASSERT_FALSE(figures.empty());
  // Each figure's svg has to open with an svg element, whatever the formula capability draws.
  for (const auto& f : figures) EXPECT_EQ(f.svg.rfind("<svg ", 0), 0u) << f.slug;
}

// [SECTION] Sweep axes

TEST(FigureAxes, Derivation) {
  struct Case {
    const char* name;
    std::vector<InputView> views;
    InputList inputs;
    // unit_text is the unit as entered with the value and stays empty when the value came without
    // one; unit is the view's unit.
    std::vector<std::string> labels;  // "input:value:unit_text:unit"
  };
  // Builds the text "1, 2, ..., n" for a vector input of n entries.
  auto vec = [](std::size_t n) {
    std::string t;
    for (std::size_t i = 0; i < n; ++i) t += (i ? ", " : "") + std::to_string(i + 1);
    return InputValue::text(t);
  };
  // Going by the cases: an input without a view (X) gives no axis; of the integers only the plain
  // "12" is taken, not 12.5, "12 m" or 2e16; a vector gives up to six entry axes but none at 65
  // entries; a matrix gives four entries when alone and none beside another input; text gives at
  // most two of its whole numbers, skipping 1234567, and none for a lone fraction or for
  // assignments.
  const std::vector<Case> cases = {
      {"numbers with units", {view("T", "number", "K"), view("RH", "number")},
       {{"T", InputValue::text("25 °C")}, {"RH", InputValue::text("70 %")}, {"X", InputValue::text("300")}},
       {"T:25:°C:°C", "RH:70:%:%"}},
      {"SI unit", {view("T", "number", "K")}, {{"T", InputValue::integer(300)}}, {"T:300::K"}},
      {"integers", {view("a", "integer"), view("b", "integer"), view("c", "integer"), view("d", "integer")},
       {{"a", InputValue::text("12")}, {"b", InputValue::text("12.5")}, {"c", InputValue::text("12 m")},
        {"d", InputValue::text("2e16")}},
       {"a:12::"}},
      {"vector of 9", {view("v", "vector", "m/s")}, {{"v", vec(9)}},
       {"v:1::m/s", "v:2::m/s", "v:3::m/s", "v:4::m/s", "v:5::m/s", "v:6::m/s"}},
      {"vector of 65", {view("v", "vector")}, {{"v", vec(65)}}, {}},
      {"matrix 2 x 3", {view("g", "matrix")}, {{"g", InputValue::text("1 2 3; 4 5 6")}},
       {"g:1::", "g:2::", "g:3::", "g:4::"}},
      {"matrix only without others", {view("g", "matrix"), view("x", "number")},
       {{"g", InputValue::text("1 2 3; 4 5 6")}, {"x", InputValue::text("5")}}, {"x:5::"}},
      {"text", {view("s", "text")}, {{"s", InputValue::text("use 12 points and 3.5 more")}}, {"s:12::"}},
      {"text skips", {view("s", "text")}, {{"s", InputValue::text("b2 and 1234567 and 8")}}, {"s:2::", "s:8::"}},
      {"text fraction", {view("s", "text")}, {{"s", InputValue::text("0.25")}}, {}},
      {"text two at most", {view("s", "text")}, {{"s", InputValue::text("a 1 b 2 c 3")}}, {"s:1::", "s:2::"}},
      {"text assignments", {view("s", "text")}, {{"s", InputValue::text("a=1, b=0")}}, {}},
      {"no view", {}, {{"x", InputValue::text("5")}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FigureContext context;
    context.views = c.views;
    context.inputs = c.inputs;
    // A fresh budget for the "step" kind on each case, so no case is capped by what an earlier one
    // spent.
    KindBudget b("step");
    std::vector<std::string> got;
    for (const auto& a : fig_derive_axes(context, b.budget))
      got.push_back(a.input + ":" + fmt_sig(a.value, 6) + ":" + a.unit_text + ":" + a.unit);
    EXPECT_EQ(got, c.labels);
  }
}

TEST(FigureAxes, LabelsCombinationAndCaps) {
  FigureContext context;
  context.views = {view("g", "matrix", "", "grid"), view("s", "text", "", "Note"), view("v", "vector", "", "speeds")};
  context.inputs = {{"g", InputValue::text("1 2 3; 4 5 6")}};
  KindBudget b("step");
  // The four axes are the four matrix entries; axis 3 is entry 3 of a row-major matrix with three
  // columns, which is row 2, column 1 in the one-based label.
  auto axes = fig_derive_axes(context, b.budget);
  ASSERT_EQ(axes.size(), 4u);
  EXPECT_EQ(axes[3].label, "grid, row 2 column 1");
  EXPECT_EQ(axes[3].columns, 3u);
  context.inputs = {{"s", InputValue::text("take 12 apples from the big basket")}, {"v", InputValue::text("1, 2")}};
  axes = fig_derive_axes(context, b.budget);
  ASSERT_EQ(axes.size(), 3u);
  // The label quotes the input's meaning and the text cut to 21 characters plus "..."; a number
  // found in text is an integer axis bounded below by 0.
  EXPECT_EQ(axes[0].label, "the number 12 in Note (take 12 apples from t...)");
  EXPECT_EQ(axes[0].min, 0.0);
  EXPECT_TRUE(axes[0].integer);
  EXPECT_EQ(axes[1].label, "speeds, entry 1");

  // Twelve numbers give 10; three numbers and two vectors of 10 give the numbers, 6 + 1 entries;
  // the two vectors alone give 6 + 2.
  std::vector<InputView> views;
  InputList twelve;
  for (int i = 0; i < 12; ++i) {
    views.push_back(view("n" + std::to_string(i), "number"));
    twelve.emplace_back("n" + std::to_string(i), InputValue::integer(i + 1));
  }
  views.push_back(view("v", "vector"));
  views.push_back(view("w", "vector"));
  context.views = views;
  context.inputs = twelve;
  // Twelve plain numbers are capped at ten axes.
  EXPECT_EQ(fig_derive_axes(context, b.budget).size(), 10u);
  const InputValue ten = InputValue::text("1, 2, 3, 4, 5, 6, 7, 8, 9, 10");
  // Three numbers, then six entries of v and one of w make ten, the last being w's entry 0; v and
  // w alone give six entries of v and two of w.
  context.inputs = {twelve[0], twelve[1], twelve[2], {"v", ten}, {"w", ten}};
  auto mixed = fig_derive_axes(context, b.budget);
  ASSERT_EQ(mixed.size(), 10u);
  EXPECT_EQ(mixed[9].input, "w");
  EXPECT_EQ(mixed[9].index, 0u);
  context.inputs = {{"v", ten}, {"w", ten}};
  auto two = fig_derive_axes(context, b.budget);
  ASSERT_EQ(two.size(), 8u);
  EXPECT_EQ(two[7].input, "w");
  EXPECT_EQ(two[7].index, 1u);

  // The solves left cap the list: 25 left give 2 axes, 19 give 1.
  context.inputs = twelve;
  // The solves left cap the axis count: 400 allow the full ten, 25 allow two and 19 only one.
  for (auto [left, count] : {std::pair{25u, 2u}, std::pair{19u, 1u}, std::pair{400u, 10u}}) {
    KindBudget few("step", left);
    EXPECT_EQ(fig_derive_axes(context, few.budget).size(), count);
  }
}

TEST(FigureAxes, EdgeNodesAreNoQuantities) {
  FigureContext context;
  context.views = {view("links", "edges"), view("x", "number"), view("k", "integer")};
  // The edges input names nodes 1, 2 and 3: x = "2" names a node and is dropped, leaving one axis,
  // while 2.5 and 7 name none and x is kept beside k.
  for (auto [value, kept] : {std::pair{"2", 1u}, std::pair{"2.5", 2u}, std::pair{"7", 2u}}) {
    SCOPED_TRACE(value);
    context.inputs = {{"links", InputValue::text("1-2, 2-3")}, {"x", InputValue::text(value)}, {"k", InputValue::text("2")}};
    KindBudget b("step");
    auto axes = fig_derive_axes(context, b.budget);
    EXPECT_EQ(axes.size(), kept);  // the integer input k = 2 is kept: only numbers and vectors name nodes
  }
}

TEST(FigureAxes, InputsAtAxis) {
  InputList in = {{"s", InputValue::text("use 12 points")}, {"m", InputValue::text("1 2; 3 4")},
                  {"x", InputValue::text("2 m")}, {"s", InputValue::integer(3)}};
  // The span covers characters 4 to 6 of the text, where "12" stands.
  SweepAxis text = whole_axis("s", 12, true);
  text.text = "use 12 points";
  text.span = {4, 6};
  // An integer axis rounds 15.5 to 16 before writing it into the span.
  EXPECT_EQ(fig_inputs_at_axis(in, text, 15.5)[0].second, InputValue::text("use 16 points"));
  // Input 3 has the same name s, so it is rewritten too, although it was entered as an integer.
  EXPECT_EQ(fig_inputs_at_axis(in, text, 15.5)[3].second, InputValue::text("use 16 points"));  // every input of the name
  SweepAxis cell = whole_axis("m", 3);
  cell.place = AxisPlace::Entry;
  cell.index = 2;
  cell.columns = 2;
  cell.entries = {1, 2, 3, 4};
  // Entry index 2 with two columns is row 2, column 1; the matrix is written back with every entry
  // in one-decimal form and rows split by "; ".
  EXPECT_EQ(fig_inputs_at_axis(in, cell, 7)[1].second, InputValue::text("1.0 2.0; 7.0 4.0"));
  SweepAxis entry = cell;
  entry.columns.reset();
  // Without a column count the same entries are written as a comma-separated list.
  EXPECT_EQ(fig_inputs_at_axis(in, entry, 0.5)[1].second, InputValue::text("1.0, 2.0, 0.5, 4.0"));
  SweepAxis x = whole_axis("x", 2);
  x.unit_text = "m";
  // The unit text as entered is appended to the written value.
  EXPECT_EQ(fig_inputs_at_axis(in, x, 2.5)[2].second, InputValue::text("2.5 m"));
  SweepAxis n = whole_axis("x", 2, true);
  // Integer axes round halves away from zero (2.5 to 3, -2.5 to -3), write NaN as 0 and clamp
  // 1e300 to the largest 64-bit integer.
  EXPECT_EQ(fig_inputs_at_axis(in, n, 2.5)[2].second, InputValue::text("3"));
  EXPECT_EQ(fig_inputs_at_axis(in, n, -2.5)[2].second, InputValue::text("-3"));
  EXPECT_EQ(fig_inputs_at_axis(in, n, std::nan(""))[2].second, InputValue::text("0"));
  EXPECT_EQ(fig_inputs_at_axis(in, n, 1e300)[2].second, InputValue::text("9223372036854775807"));
  // Inputs not named by the axis come back unchanged.
  EXPECT_EQ(fig_inputs_at_axis(in, n, 4)[0].second, in[0].second);
}

// [SECTION] Axis ranking

TEST(FigureRanking, ProbePlans) {
  FixtureReset reset;
  struct Case {
    const char* name;
    const char* key;
    SweepAxis axis;
    std::function<double(double)> step;
    std::vector<double> solved;  // the values the probes solved, in order
    bool kept;
    bool signed_ = false;
    std::optional<double> step_size = std::nullopt;
  };
  // Each case lists the probes' x values in order. At 2.2 they are 0.6 and 1.4, 0.9 and 1.1, 0.99
  // and 1.01 times the value, then the value minus and plus twice itself (-2.2 and 6.6); only 6.6
  // passes the jump at 6, so the axis is kept. The integer cases step outward from the value and
  // are dropped because y never moves. At 2.5 the neighbouring integers 2 and 3 catch a y that
  // changes only at whole numbers, and the axis gets a step of 0.5.
  const std::vector<Case> cases = {
      {"signed at 2.2", "step", whole_axis("x", 2.2), [](double x) { return x >= 6 ? 2.0 : 1.0; },
       {0.6 * 2.2, 1.4 * 2.2, 0.9 * 2.2, 1.1 * 2.2, 0.99 * 2.2, 1.01 * 2.2, 2.2 - 4.4, 2.2 + 4.4}, true, true},
      {"integer at 3", "count_step", whole_axis("n", 3, true), [](double) { return 1.0; },
       {2, 4, 2, 4, 1, 5, 0, 6, 7}, false},
      {"integer at 25 with its list plan", "count_step", whole_axis("n", 25, true), [](double) { return 1.0; },
       {15, 35, 24, 26, 23, 27, 22, 28, 21, 29, 19, 31, 24, 26, 23, 27, 22, 28, 21, 29}, false},
      {"step plan at 2.5", "step", whole_axis("x", 2.5), [](double x) { return x == std::trunc(x) ? 2.0 : 1.0; },
       {1.5, 3.5, 2.25, 2.75, 0.99 * 2.5, 1.01 * 2.5, 2, 3}, true, false, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixture_step() = c.step;
    // The request text is the value's repr, with " m" added for the non-integer axes.
    const InputList in = {{c.axis.input, InputValue::text(fmt_float_repr(c.axis.value) + (c.axis.integer ? "" : " m"))}};
    InputList request = in;
    // Integer axes are entered as a plain integer text instead, so the fixture reads them as
    // integers.
    if (c.axis.integer) request = {{c.axis.input, InputValue::text(std::to_string(static_cast<int>(c.axis.value)))}};
    FigureContext context = context_for(c.key, request);
    SweepAxis axis = c.axis;
    if (!axis.integer) axis.unit_text = "m";
    // Clearing here leaves only the ranking's probes in the record, not the solve made for the
    // context.
    fixture_calls().clear();
    KindBudget b(c.key);
    auto ranked = fig_rank_axes({axis}, context, b.budget);
    ASSERT_EQ(fixture_calls().size(), c.solved.size());
    for (std::size_t i = 0; i < c.solved.size(); ++i) EXPECT_DOUBLE_EQ(fixture_calls()[i], c.solved[i]) << i;
    ASSERT_EQ(ranked.size(), c.kept ? 1u : 0u);
    if (c.kept) {
      EXPECT_EQ(ranked[0].signed_, c.signed_);
      EXPECT_EQ(ranked[0].step, c.step_size);
      // The fixture's one numeric output y is what a kept axis watches.
      EXPECT_EQ(names(ranked[0].watched), std::vector<std::string>{"y"});
    }
  }
}

TEST(FigureRanking, TextAnswerAndOrder) {
  FixtureReset reset;
  // a = 3, b = 2.5: the sum 5.5 is "mid"; 0.6 a gives 4.3, "low": the state changes.
  FigureContext context = context_for("regime", {{"a", InputValue::text("3 m")}, {"b", InputValue::text("2.5 m")}});
  EXPECT_EQ(context.text_answer, "state");
  KindBudget b("regime");
  auto axes = fig_derive_axes(context, b.budget);
  ASSERT_EQ(axes.size(), 2u);
  // Both axes are kept, and the first carries the text answer "state".
  auto ranked = fig_rank_axes(axes, context, b.budget);
  ASSERT_EQ(ranked.size(), 2u);
  EXPECT_EQ(ranked[0].text_answer, "state");
  EXPECT_EQ(ranked[0].input, "a");  // equal scores keep the derivation order
  // a = 1, b = 10: b moves the sum more and changes the state, so b comes first.
  context = context_for("regime", {{"a", InputValue::text("1 m")}, {"b", InputValue::text("10 m")}});
  KindBudget b2("regime");
  // Ranking on freshly derived axes for the new context; the order now depends on the scores
  // alone.
  ranked = fig_rank_axes(fig_derive_axes(context, b2.budget), context, b2.budget);
  ASSERT_EQ(ranked.size(), 2u);
  EXPECT_EQ(ranked[0].input, "b");
  EXPECT_EQ(ranked[1].input, "a");
}

TEST(FigureRanking, ShortPath) {
  FixtureReset reset;
  FigureContext context = context_for("step", {{"x", InputValue::text("2 m")}});
  struct Case {
    std::uint64_t left;
    SweepAxis axis;
    std::optional<std::vector<double>> samples;
    bool log;
  };
  // With few solves left the ranking spends none and keeps only the first axis. At 5 left the real
  // axis at 2 gets the samples 1.4 and 2.6 (0.7 and 1.3 times 2); at 2 left an integer axis at 40
  // gets a spread list of integers on a log scale; 7 left, or 3 left at 40, or an integer at 15,
  // leave the samples unset.
  const std::vector<Case> cases = {
      {7, whole_axis("x", 2), std::nullopt, false},
      {5, whole_axis("x", 2), std::vector<double>{1.4, 2.6}, false},
      {2, whole_axis("n", 40, true), std::vector<double>{20, 10, 30, 5, 15, 3, 35, 1}, true},
      {3, whole_axis("n", 40, true), std::nullopt, false},
      {2, whole_axis("n", 15, true), std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.left);
    KindBudget b("step", c.left);
    fixture_calls().clear();
    auto ranked = fig_rank_axes({c.axis, whole_axis("other", 1)}, context, b.budget);
    EXPECT_TRUE(fixture_calls().empty());
    ASSERT_EQ(ranked.size(), 1u);
    EXPECT_EQ(ranked[0].input, c.axis.input);
    EXPECT_EQ(ranked[0].samples, c.samples);
    EXPECT_EQ(ranked[0].log, c.log);
    // On this path the axis watches whatever the context watches.
    EXPECT_EQ(names(ranked[0].watched), names(context.watched));
  }
  KindBudget none("step", 5);
  // An empty axis list yields nothing, whatever is left.
  EXPECT_TRUE(fig_rank_axes({}, context, none.budget).empty());
}

// [SECTION] Figure order

TEST(FigureOrder, PointCounts) {
  // The pairs map solves available to first-sweep points: 100 gives 40, 30 gives 12, 200 only 41,
  // 5 all 5 and 0 none.
  for (auto [n, pts] : {std::pair{100u, 40u}, {200u, 41u}, {5u, 5u}, {30u, 12u}, {0u, 0u}}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(fig_first_sweep_points(n), pts);
  }
  // For the second sweep 20 gives 12, 60 gives 36 and 4 all 4.
  for (auto [n, pts] : {std::pair{20u, 12u}, {60u, 36u}, {4u, 4u}}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(fig_second_sweep_points(n), pts);
  }
}

// pair: both axes move y; the ranking spends 2 solves on each, the sweeps take their points from
// the solves left at the moment of use, visible in the captions' solution counts.
TEST(FigureOrder, SweepsTakeTheirShareOfWhatIsLeft) {
  FixtureReset reset;
  const InputList in = {{"a", InputValue::text("2 m")}, {"b", InputValue::text("3 m")}};
  struct Case {
    std::uint64_t points;
    std::vector<std::string> counts;  // "(N solutions)" of each figure
  };
  const std::vector<Case> cases = {
      // 100 left: 40 points and the entered value; then 60 left: 36 capped at 29 (the entered value among them).
      {104, {"(41 solutions)", "(29 solutions)"}},
      // 30 left: 12 points and the entered value; then 18 left: max(9, 10) points and the entered value.
      {34, {"(13 solutions)", "(11 solutions)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    FigureStats stats;
    auto figures = figures_for("pair", in, c.points, true, &stats);
    std::vector<std::string> counts;
    for (const auto& f : figures) {
      auto open = f.caption.find(" solutions)");
      auto start = f.caption.rfind('(', open);
      // open + 11 is the end of " solutions)", and rfind from open finds the opening bracket, so
      // the whole "(N solutions)" is cut out of the caption.
      if (open != std::string::npos) counts.push_back(f.caption.substr(start, open + 11 - start));
    }
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts, c.counts);
    // Neither the ranking nor the sweeps spend more solves than the allowance.
    EXPECT_LE(stats.solves, c.points);
  }
}

TEST(FigureOrder, NoSweepWhenTheBudgetIsClosed) {
  FixtureReset reset;
  const InputList in = {{"a", InputValue::text("2 m")}, {"b", InputValue::text("3 m")}};
  FigureContext context = context_for("pair", in);
  KindBudget b("pair");
  auto axes = fig_rank_axes(fig_derive_axes(context, b.budget), context, b.budget);
  ASSERT_EQ(axes.size(), 2u);
  // Advancing the manual clock by 250000 microseconds closes the budget before any figure is
  // drawn.
  b.clock.advance_us(250000);
  std::vector<Figure> figures;
  fig_figure_order(context, axes, b.budget, "", "pair", figures);
  // No sweep: only the answer bars of the one number remain (minimum 1 as the last resort).
  ASSERT_EQ(figures.size(), 1u);
  EXPECT_EQ(figures[0].title, "The computed weighted sum");
}

// [SECTION] Sweep figure

TEST(FigureSweep, GuardAndMinimumAnswered) {
  FixtureReset reset;
  FigureContext context = context_for("step", {{"x", InputValue::text("2 m")}});
  SweepAxis axis = whole_axis("x", 2);
  axis.unit_text = "m";
  axis.unit = "m";
  axis.label = "Position on the line";
  KindBudget b("step");
  fixture_calls().clear();
  // The axis watches nothing yet, so no sweep is drawn and not a single solve is spent.
  EXPECT_FALSE(fig_sweep(b.budget, context, axis, 10));  // nothing to follow
  EXPECT_TRUE(fixture_calls().empty());
  axis.watched = context.watched;
  // Only the entered value and one more are answered: a real axis needs 3.
  fixture_step() = [](double x) { return x <= 2.0 && x > 1.0 ? x : std::nan(""); };
  axis.samples = std::vector<double>{1.5, 3};
  // From 1.5 and 3 only 1.5 is answered, which with the entered value makes two, below the three a
  // real axis needs.
  EXPECT_FALSE(fig_sweep(b.budget, context, axis, 10));
  axis.step = 0.5;  // with a step 2 suffice
  axis.samples.reset();
  // With the step set, samples come from the three points asked for here.
  auto body = fig_sweep(b.budget, context, axis, 3);
  ASSERT_TRUE(body);
  EXPECT_EQ(body->title, "Level reached as position on the line varies");
  // 2.5 is not answered but lies beyond the answered extent 1.5 .. 2: dropped, not counted.
  EXPECT_EQ(body->caption,
            "Level reached as x runs from 1.5 to 2 m, every other input as you entered it (2 solutions). Marked: your "
            "x = 2 m gives y = 1.");
  // An unanswered value between answered ones is counted.
  axis.step.reset();
  axis.samples = std::vector<double>{1.25, 1.5, 1.75, 3};
  // Only 1.75 inside (1, 2] fails, and 3 lies beyond the answered extent, so the caption counts
  // one of four left out.
  fixture_step() = [](double x) { return x <= 2.0 && x != 1.75 ? x : std::nan(""); };
  body = fig_sweep(b.budget, context, axis, 10);
  ASSERT_TRUE(body);
  EXPECT_EQ(body->caption,
            "Level reached as x runs from 1.25 to 2 m, every other input as you entered it (3 solutions). Values in "
            "this range where the inputs admit no answer (1 of 4) are left out. Marked: your x = 2 m gives y = 1.");
}

TEST(FigureSweep, ShadingOnly) {
  FixtureReset reset;
  FigureContext context = context_for("regime", {{"a", InputValue::text("3 m")}, {"b", InputValue::text("2.5 m")}});
  SweepAxis axis = whole_axis("a", 3);
  axis.unit_text = "m";
  axis.unit = "m";
  axis.label = "first length";
  axis.text_answer = "state";
  // The axis has a text answer and no watched outputs, so the figure is shading alone with no line
  // and no marker.
  axis.samples = std::vector<double>{0, 1, 4, 6, 9};
  KindBudget b("regime");
  auto body = fig_sweep(b.budget, context, axis, 5);
  ASSERT_TRUE(body);
  EXPECT_EQ(body->title, "Regime of the sum as first length varies");
  const std::string tail = " Shaded by regime of the sum: low, mid, high.";
  EXPECT_EQ(body->caption.substr(body->caption.size() - tail.size()), tail);
  EXPECT_EQ(body->caption.find("Marked"), std::string::npos);
  EXPECT_EQ(body->body.find("qorp-c"), std::string::npos);  // no line
}

TEST(FigureSweep, OverBudgetValues) {
  FixtureReset reset;
  const InputList in = {{"x", InputValue::text("60 m")}, {"steps", InputValue::integer(0)}};
  FigureContext context = context_for("spend", in);
  SweepAxis axis = whole_axis("x", 60);
  axis.unit_text = "m";
  axis.unit = "m";
  // The spend fixture makes some values too costly to solve; the cases below count how many of
  // those the caption reports.
  axis.watched = context.watched;
  struct Case {
    std::vector<double> samples;
    std::string note;
  };
  const std::vector<Case> cases = {
      {{20, 40, 80, 100, 130}, " 1 value that would take too long to compute here is left out."},
      {{20, 100, 105, 110, 130}, " 3 values that would take too long to compute here are left out."},
      {{20, 40, 80, 100, 110}, ""},  // beyond the answered extent: not counted
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    axis.samples = c.samples;
    // The upper bound follows the last sample, so no sample falls outside the axis.
    axis.max = c.samples.back();
    KindBudget b("spend");
    auto body = fig_sweep(b.budget, context, axis, 10);
    ASSERT_TRUE(body);
    if (c.note.empty())
      EXPECT_EQ(body->caption.find("too long"), std::string::npos) << body->caption;
    else
      EXPECT_NE(body->caption.find(c.note), std::string::npos) << body->caption;
  }
}

TEST(FigureSweep, WalkOutwardFromTheValue) {
  FixtureReset reset;
  // Squaring makes every n answer with a distinct y.
  fixture_step() = [](double n) { return n * n; };
  FigureContext context = context_for("count_step", {{"n", InputValue::text("100")}});
  SweepAxis axis = whole_axis("n", 100, true);
  // A list axis walks outward from the entered value, one below and one above in turn.
  axis.list = true;
  axis.watched = context.watched;
  KindBudget b("count_step");
  fixture_calls().clear();
  auto body = fig_sweep(b.budget, context, axis, 5);
  ASSERT_TRUE(body);
  const std::vector<double> walked = {99, 101, 98, 102, 97, 103, 96, 104, 95, 105, 94, 106, 93, 107, 92};
  EXPECT_EQ(fixture_calls(), walked);  // the entered value and 15 more: 16 answered
  EXPECT_NE(body->caption.find("(16 solutions)"), std::string::npos);
  // Candidates beyond the bounds cost no attempt.
  axis.min = 98;
  axis.max = 101;
  fixture_calls().clear();
  KindBudget b2("count_step");
  ASSERT_TRUE(fig_sweep(b2.budget, context, axis, 5));
  EXPECT_EQ(fixture_calls(), (std::vector<double>{99, 101, 98}));
}

TEST(FigureSweep, Refinement) {
  FixtureReset reset;
  FigureContext context = context_for("step", {{"x", InputValue::text("2 m")}});
  SweepAxis axis = whole_axis("x", 2);
  axis.unit_text = "m";
  axis.watched = context.watched;
  // The samples the first pass will use for ten points; the test needs 2.0 among them with two
  // samples below it and one above.
  std::vector<double> xs = fig_axis_samples(axis, 10);
  auto at = std::find(xs.begin(), xs.end(), 2.0);
  ASSERT_NE(at, xs.end());
  const std::size_t idx = static_cast<std::size_t>(at - xs.begin());
  ASSERT_GE(idx, 2u);
  ASSERT_LT(idx + 1, xs.size());
  const double below = xs[idx - 1];
  // Only the sample just below 2 gets an answer, so it and the entered value are all the first
  // pass finds.
  fixture_step() = [below](double x) { return x == below ? 1.0 : std::nan(""); };
  // The first pass spends one solve per sample except the entered value, whose answer the context
  // already holds; 20 more remain after it.
  KindBudget b("step", xs.size() - 1 + 20);  // 20 solves left after the first pass
  fixture_calls().clear();
  (void)fig_sweep(b.budget, context, axis, 10);
  // The second pass spends nine solves, the tenths strictly inside xs[idx-2] .. xs[idx+1],
  // whatever order it tries them in.
  ASSERT_EQ(fixture_calls().size(), xs.size() - 1 + 9);
  std::vector<double> second(fixture_calls().begin() + static_cast<std::ptrdiff_t>(xs.size() - 1), fixture_calls().end());
  std::sort(second.begin(), second.end());
  const double lo = xs[idx - 2], hi = xs[idx + 1];
  for (std::size_t j = 1; j <= 9; ++j) EXPECT_DOUBLE_EQ(second[j - 1], (static_cast<double>(j) * (hi - lo)) / 10.0 + lo);
}

// [SECTION] Answer and record bars

TEST(FigureBars, UnitAnswerBars) {
  FigureContext c;
  // RH has unit "1", so only T and Td share a unit; two are required here and two are found.
  c.outputs = {out("T", "K", num(300), "temperature"), out("Td", "K", num(290), "dew point"), out("RH", "1", num(0.5))};
  auto two = fig_unit_answer_bars(c, 2);
  ASSERT_TRUE(two);
  EXPECT_EQ(two->title, "The computed values side by side");
  EXPECT_EQ(two->caption, "Every answer of one unit for your inputs: T (temperature) = 300; Td (dew point) = 290.");
  EXPECT_NE(two->body.find(">Value (K)</text>"), std::string::npos);

  c.outputs = {out("T", "K", num(300), "air temperature"), out("p", "Pa", num(90000))};
  // The two outputs have different units, so none reaches the two required; with one required the
  // single output stands alone and its meaning names the title.
  EXPECT_FALSE(fig_unit_answer_bars(c, 2));
  auto one = fig_unit_answer_bars(c, 1);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->title, "The computed air temperature");
  EXPECT_EQ(one->caption, "The answer for your inputs: T (air temperature) = 300.");

  c.outputs.clear();
  // Fifteen outputs of unit "1": the caption stops after twelve, the value axis reads plain
  // "Value", and a symbol without a meaning repeats itself in brackets.
  for (int i = 0; i < 15; ++i) c.outputs.push_back(out("v" + std::to_string(i), "1", num(i + 1)));
  auto many = fig_unit_answer_bars(c, 2);
  ASSERT_TRUE(many);
  EXPECT_NE(many->caption.find("v11 (v11) = 12."), std::string::npos);
  EXPECT_EQ(many->caption.find("v12"), std::string::npos);
  EXPECT_NE(many->body.find(">Value</text>"), std::string::npos);
  c.outputs = {out("s", "", Json::string("x"))};
  // A text output has no number to draw.
  EXPECT_FALSE(fig_unit_answer_bars(c, 1));
}

TEST(FigureBars, RecordBars) {
  FigureContext c;
  Json complex = Json::object({{"re", num(1)}, {"im", num(2)}});
  Json big = Json::object();
  for (int i = 0; i < 31; ++i) big.set("k" + std::to_string(i), num(i));
  Json three = Json::object({{"a", num(1.5)}, {"b", Json::string("x")}, {"c", Json::boolean(true)}});
  // The complex value and the record of 31 fields are passed over; the record rec has one numeric
  // field, so it qualifies only when one is required.
  c.outputs = {out("z", "", complex), out("big", "", big), out("rec", "1", three, "The lapse rate (K/m)")};
  EXPECT_FALSE(fig_record_bars(c, 2));
  auto one = fig_record_bars(c, 1);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->title, "The lapse rate, as computed");
  // The bracketed unit in the meaning is dropped from the title, and the caption lists only the
  // numeric field a.
  EXPECT_EQ(one->caption, "The lapse rate for your inputs: a 1.5.");
}

TEST(FigureBars, ComputedTitle) {
  struct Case {
    std::string label, title;
  };
  // A label opening with lowercase "the" is capitalised and followed by ", as computed"; any other
  // label follows "The computed ", with its first letter lowered unless the word is all capitals
  // like CO2; "The" alone counts as the other kind; a 75-character label is cut to 67 plus "...".
  const Case cases[] = {
      {"the mixing ratio", "The mixing ratio, as computed"},
      {"Dew point", "The computed dew point"},
      {"CO2 flux", "The computed CO2 flux"},
      {"The", "The computed the"},
      {repeat('a', 75), "The computed " + repeat('a', 67) + "..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(fig_computed_title(c.label), c.title);
  }
}

// [SECTION] Two-input grid

TEST(FigureGrid, SidesAndAnswers) {
  FixtureReset reset;
  FigureContext context = context_for("regime", {{"a", InputValue::text("3 m")}, {"b", InputValue::text("2.5 m")}});
  KindBudget probe("regime");
  auto axes = fig_rank_axes(fig_derive_axes(context, probe.budget), context, probe.budget);
  ASSERT_EQ(axes.size(), 2u);
  ASSERT_EQ(axes[0].text_answer, "state");
  struct Case {
    std::uint64_t left;
    std::uint64_t side;  // 0: no grid
  };
  // The grid side follows the solves left: below 25 there is no grid and nothing is spent, 25
  // gives 5, 60 gives 6, 201 gives 10 and 202 gives 11.
  for (const Case& c : {Case{9, 0}, Case{24, 0}, Case{25, 5}, Case{60, 6}, Case{201, 10}, Case{202, 11}}) {
    SCOPED_TRACE(c.left);
    KindBudget b("regime", c.left);
    fixture_calls().clear();
    auto body = fig_grid(b.budget, context, axes[0], axes[1]);
    if (c.side == 0) {
      EXPECT_FALSE(body);
      EXPECT_EQ(b.budget.solves, 0u);
      continue;
    }
    ASSERT_TRUE(body);
    // side - 1 samples per axis, and the entered value when it is not among them.
    const std::size_t na = fig_axis_samples(axes[0], c.side - 1).size(), nb = fig_axis_samples(axes[1], c.side - 1).size();
    // Each axis has side - 1 samples, plus the entered value when it is not among them.
    EXPECT_TRUE(na == c.side - 1 || na == c.side);
    // Every combination is solved once, so the solves equal na times nb.
    EXPECT_EQ(b.budget.solves, na * nb);
    const std::string size = " " + std::to_string(na) + " x " + std::to_string(nb) + " combinations";
    EXPECT_NE(body->caption.find(size), std::string::npos) << body->caption;
    EXPECT_EQ(body->title, "Regime of the sum over a and b");
    EXPECT_NE(body->caption.find("the ring marks your inputs, which give mid. Blank cells admit no answer."),
              std::string::npos);
    EXPECT_NE(body->body.find("class=\"qorp-b2\""), std::string::npos);
    EXPECT_NE(body->body.find("<circle class=\"qorp-k\""), std::string::npos);
  }
  // One answer everywhere: no grid.
  FigureContext flat = context_for("regime", {{"a", InputValue::text("100 m")}, {"b", InputValue::text("100 m")}});
  SweepAxis a = axes[0], bx = axes[1];
  // At a = b = 100 every cell gives the same answer, so the grid is not drawn.
  a.value = bx.value = 100;
  a.unit_text = bx.unit_text = "m";
  KindBudget b("regime");
  EXPECT_FALSE(fig_grid(b.budget, flat, a, bx));
}

TEST(FigureGrid, PickEvenly) {
  std::vector<double> twelve;
  for (int i = 0; i < 12; ++i) twelve.push_back(i);
  // Picking 11 of 12 keeps both ends and skips a value near the top end.
  EXPECT_EQ(fig_pick_evenly(twelve, 11), (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11}));
  std::vector<double> five = {1, 2, 3, 4, 5};
  // When there are no more values than asked for, all are kept; two picks are the two ends.
  EXPECT_EQ(fig_pick_evenly(five, 11), five);
  EXPECT_EQ(fig_pick_evenly(five, 2), (std::vector<double>{1, 5}));
}

// [SECTION] The driver's own figures

TEST(FigureOwn, ChoiceBars) {
  FixtureReset reset;
  // The choice is entered as " Medium ", padded and capitalised, and is still taken as medium.
  InputList in = {{"T", InputValue::text("300 K")}, {"flag", InputValue::text("true")}, {"mode", InputValue::text(" Medium ")}};
  FigureContext context = context_for("shapes", in);
  ASSERT_EQ(names(context.watched), (std::vector<std::string>{"T", "Tv"}));
  KindBudget b("shapes");
  auto body = fig_choice_bars(context, b.budget);
  ASSERT_TRUE(body);
  // flag moves nothing (one solve, then passed over); mode: two solves, medium from the base value.
  EXPECT_EQ(b.budget.solves, 3u);
  EXPECT_EQ(body->title, "Air temperature out for each choice of mode of operation");
  EXPECT_EQ(body->caption,
            "Air temperature out for every choice of mode, every other input as you entered it (highlighted: your "
            "choice). low: 300; medium: 310; high: 320.");
  // The highlighted bar is the second.
  EXPECT_NE(body->body.find("<rect class=\"qorp-b\" x=\"2"), std::string::npos) << body->body;

  // Too many choices, or too few solves left: no bars.
  FigureContext wide = context;
  for (auto& v : wide.views)
    if (v.symbol == "mode")
      for (int i = 0; i < 10; ++i) v.choices.push_back("c" + std::to_string(i));
  KindBudget b2("shapes");
  EXPECT_FALSE(fig_choice_bars(wide, b2.budget));
  // One solve left is not enough for the two solves mode needs.
  KindBudget one("shapes", 1);
  EXPECT_FALSE(fig_choice_bars(context, one.budget));
}

// The entered choice is recognised trimmed of every White_Space character, as the engine reads it:
// no solve is spent on it and every figure is the one drawn for the plain choice but for the
// inputs repeated as entered.
TEST(FigureOwn, ChoiceBarsReadTheEnteredChoiceAsTheEngineDoes) {
  FixtureReset reset;
  auto request = [](std::string mode) -> InputList {
    return {{"T", InputValue::text("300 K")}, {"flag", InputValue::text("true")}, {"mode", InputValue::text(mode)}};
  };
  FigureStats plain_stats;
  const std::vector<Figure> plain = figures_for("shapes", request("medium"), std::nullopt, true, &plain_stats);
  ASSERT_GE(plain.size(), 2u);
  ASSERT_EQ(plain[1].title, "Air temperature out for each choice of mode of operation");
  // A no-break space, an ideographic space and an em space with a narrow no-break space around a
  // capitalised Medium all count as plain medium.
  for (const char* mode : {"medium\u00a0", "\u3000medium", "\u2003Medium\u202f"}) {
    SCOPED_TRACE(mode);
    KindBudget b("shapes");
    ASSERT_TRUE(fig_choice_bars(context_for("shapes", request(mode)), b.budget));
    EXPECT_EQ(b.budget.solves, 3u);
    FigureStats stats;
    const std::vector<Figure> figures = figures_for("shapes", request(mode), std::nullopt, true, &stats);
    // The solve counts match the plain request, so nothing is spent on the padded choice.
    EXPECT_EQ(stats.solves, plain_stats.solves);
    ASSERT_EQ(figures.size(), plain.size());
    for (std::size_t i = 0; i < figures.size(); ++i) {
      // The description repeats the inputs as entered; everything else is the plain choice's.
      std::string svg = figures[i].svg;
      const std::string entered = "mode = " + std::string(mode) + ".";
      ASSERT_NE(svg.find(entered), std::string::npos) << plain[i].title;
      // Once the one place quoting the entered text reads "mode = medium.", each figure has to
      // match the plain choice's byte for byte.
      svg.replace(svg.find(entered), entered.size(), "mode = medium.");
      EXPECT_EQ(svg, plain[i].svg) << plain[i].title;
    }
  }
}

TEST(FigureOwn, MatrixHeatMap) {
  FigureContext c;
  auto rows = [](int r, int k) {
    Json m = Json::array();
    for (int i = 0; i < r; ++i) {
      Json row = Json::array();
      for (int j = 0; j < k; ++j) row.push(num(i * k + j));
      m.push(std::move(row));
    }
    return m;
  };
  // edges_m and the 1 x 1 output are passed over; M, with its meaning, gives the title and the 3 x
  // 4 size.
  c.outputs = {out("edges_m", "", rows(3, 4)), out("one", "", rows(1, 1)), out("M", "", rows(3, 4), "the stress tensor")};
  auto body = fig_matrix_heat_map(c);
  ASSERT_TRUE(body);
  EXPECT_EQ(body->title, "The stress tensor, as computed (3 x 4)");
  EXPECT_EQ(body->caption, "Each cell is one entry of M for your inputs (row by row; shade by size and sign).");
  c.outputs = {out("one", "", rows(1, 1))};
  // A lone 1 x 1 matrix gives no heat map.
  EXPECT_FALSE(fig_matrix_heat_map(c));
}

TEST(FigureOwn, LetterShift) {
  FigureContext c;
  c.views = {view("s", "text")};
  struct Case {
    std::string in, out;
    std::vector<std::string> labels;
    std::string caption_end;
  };
  // Each label pairs a letter with the letter it became: in "Zebra" Z wraps round to A and e moves
  // back to d; past 40 letters only the first 40 are shown and the caption says so.
  const std::vector<Case> cases = {
      {"abc", "bcd", {">ab<", ">bc<", ">cd<"}, "it moved."},
      {"Zebra", "Adcfs", {">ZA<", ">ed<"}, "it moved."},
      {repeat('a', 45), repeat('c', 45), {">ac<"}, "it moved (first 40 letters)."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.in);
    c.inputs = {{"s", InputValue::text(k.in)}};
    c.outputs = {out("n", "", num(1)), out("w", "", Json::string(k.out))};
    auto body = fig_letter_shift(c);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->title, "How far each letter of s moves");
    EXPECT_EQ(body->caption.substr(body->caption.size() - k.caption_end.size()), k.caption_end);
    for (const auto& l : k.labels) EXPECT_NE(body->body.find(l), std::string::npos) << l;
  }
  c.inputs = {{"s", InputValue::text("a")}};
  c.outputs = {out("w", "", Json::string("b"))};
  // With a one-letter input there is no letter-shift figure.
  EXPECT_FALSE(fig_letter_shift(c));
}

// Inputs of every type and outputs of every JSON kind through the whole driver: at most 4 sound
// figures, in the figure order.
TEST(FigureDriver, EveryInputAndOutputKind) {
  FixtureReset reset;
  const InputList in = {{"T", InputValue::text("300 K")},         {"label", InputValue::text("take 12 apples")},
                        {"grid", InputValue::text("1 2; 3 4")},    {"links", InputValue::text("a-b, b-c")},
                        {"mode", InputValue::text("medium")},      {"flag", InputValue::text("true")},
                        {"v", InputValue::text("1, 2, 3")},        {"n", InputValue::text("3")}};
  // From a generous allowance down to a single solve there are always one to four figures, and the
  // solves never exceed the allowance.
  for (std::uint64_t points : {400u, 40u, 9u, 1u}) {
    SCOPED_TRACE(points);
    FigureStats stats;
    auto figures = figures_for("shapes", in, points, true, &stats);
    EXPECT_LE(figures.size(), 4u);
    EXPECT_GE(figures.size(), 1u);
    EXPECT_LE(stats.solves, points);
  }
  auto figures = figures_for("shapes", in, std::nullopt);
  std::vector<std::string> titles;
  for (const auto& f : figures) titles.push_back(f.title);
  ASSERT_EQ(titles.size(), 4u);
  // The choice bars come second, as in the ChoiceBars test.
  EXPECT_EQ(titles[1], "Air temperature out for each choice of mode of operation");
  // Of the seven of step 5 the network of the edges input and the complex output z come first; the
  // matrix heat map after them is computed but not shown.
  EXPECT_EQ(titles[2], "The network of links (3 nodes, 2 edges)");
  EXPECT_TRUE(titles[3].starts_with("The roots in the complex plane")) << titles[3];
}
