// The figures on the Halvorn model: every worked example as the desktop writes its request, drawn
// from the reused outcome with the clock standing still; every figure passes the strict SVG check
// and rasterises; the answers' digests stay as recorded; no figure text says a unit twice; and the cases derived
// by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "figure_requests.h"
#include "figures/driver.h"
#include "model/registry.h"
#include "platform/svg.h"
#include "pycore/value.h"
#include "svg_check.h"

namespace {

const Json& model_document() {
  static const Json doc = [] {
    std::ifstream in(std::string(QOR_SOURCE_DIR) + "/assets/halvorn.model.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    JsonParsed parsed = json_parse(text.str());
    if (!parsed.ok()) throw std::runtime_error("model document: " + parsed.error);
    return *parsed.value;
  }();
  return doc;
}

// The worked example's request inputs as the desktop writes them: each declared input with an
// example entry, "{value} {unit}" when its kind has a unit other than "1", else the value alone.
InputList worked_example(const Procedure& p) {
  InputList inputs;
  const Json* caps = model_document().find("caps");
  const Json* cap = caps ? caps->find(p.key) : nullptr;
  const Json* example = cap ? cap->find("example") : nullptr;
  for (const auto& spec : p.inputs) {
    const Json* entry = example ? example->find(spec.symbol) : nullptr;
    if (!entry || !entry->is_array() || entry->items().size() != 2) continue;
    std::string v = entry->items()[0].as_string();
    std::string unit = entry->items()[1].as_string();
    const std::string hint = kind_si_unit(shared_model(), spec.kind);
    if (unit.empty()) unit = hint;
    std::string text = (hint.empty() || hint == "1" || unit.empty()) ? v : v + " " + unit;
    inputs.emplace_back(spec.symbol, InputValue::text(text));
  }
  return inputs;
}

// The figures of a request as the program's figure job draws them: the user's own solve first,
// its outcome and work reused, the clock standing still.
std::vector<Figure> draw(std::string_view key, const InputList& inputs, std::optional<std::uint64_t> points = {},
                         FigureStats* stats = nullptr) {
  const std::uint64_t c0 = work_budget().steps;
  Outcome outcome = solve(shared_model(), key, inputs);
  const std::uint64_t work = work_budget().steps - c0;
  std::optional<FigureGiven> given;
  if (outcome.outcome == OutcomeCode::Solved) given = FigureGiven{std::move(outcome), work};
  FigureManualClock clock;
  return build_figures_stats(shared_model(), key, inputs, std::nullopt, points, std::nullopt, std::move(given), clock,
                             stats);
}

std::uint64_t fnv1a(std::string_view text) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string hex(std::uint64_t x) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(x));
  return buf;
}

bool rasterises(const std::string& svg, float scale, std::uint32_t w, std::uint32_t h) {
  std::string error;
  auto image = svg_render(svg, scale, &error);
  if (!image) {
    ADD_FAILURE() << "render: " << error;
    return false;
  }
  EXPECT_EQ(image->width, w);
  EXPECT_EQ(image->height, h);
  for (std::size_t i = 3; i < image->pixels.size(); i += 4)
    if (image->pixels[i] != 0) return true;
  return false;
}

std::vector<std::string> titles(const std::vector<Figure>& figures) {
  std::vector<std::string> out;
  for (const auto& f : figures) out.push_back(f.title);
  return out;
}

InputList with(InputList inputs, const std::string& name, const std::string& text) {
  for (auto& [n, v] : inputs)
    if (n == name) v = InputValue::text(text);
  return inputs;
}

const Procedure& procedure(std::string_view key) {
  const Procedure* p = pack_find_procedure(shared_model(), key);
  if (!p) throw std::runtime_error("no procedure " + std::string(key));
  return *p;
}

const char* const DIGESTS = "/tools/qor-figures/golden/worked_example_digests.txt";

// Every text a reader sees on a figure: its title, its caption and the text elements of its document (axis titles,
// legend labels, notes).
std::vector<std::string> figure_texts(const Figure& f) {
  std::vector<std::string> out = {f.title, f.caption};
  SvgChecked checked = svg_check(f.svg);
  if (checked.ok())
    for (const SvgNode* t : checked.root->named("text")) out.push_back(t->text);
  return out;
}

// What a figure text says twice, or the empty text: a parenthesised group followed by the same group, directly or
// after an entry number ("Potential temperature (K) (K)", "Wind speeds (m/s), entry 1 (m/s)"), or a quantity
// that keeps its unit group before " as " ("Potential temperature (K) as T runs from ..."). The same unit in two
// places of a sentence ("from 0.6 to 4.4 W/(m*K) ... your k = 2.5 W/(m*K)") is no fault.
std::string said_twice(std::string_view text) {
  std::vector<std::size_t> open;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '(') {
      open.push_back(i);
    } else if (text[i] == ')' && !open.empty()) {
      const std::string_view group = text.substr(open.back(), i + 1 - open.back());
      open.pop_back();
      std::string_view rest = text.substr(i + 1);
      if (rest.starts_with(", entry ")) {
        rest.remove_prefix(8);
        while (!rest.empty() && rest.front() >= '0' && rest.front() <= '9') rest.remove_prefix(1);
      }
      if (rest.starts_with(" ") && rest.substr(1).starts_with(group)) return "the group " + std::string(group) + " twice";
    }
  }
  if (text.find(") as ") != std::string_view::npos) return "a group before \" as \"";
  return "";
}

}  // namespace

TEST(FiguresModel, TheFaultsOfDoubledTexts) {
  struct Case {
    std::string text, fault;
  };
  const Case cases[] = {
      {"Potential temperature (K) (K)", "the group (K) twice"},
      {"Wind speeds (m/s), entry 1 (m/s)", "the group (m/s) twice"},
      {"Normal crustal thickness (optional) (optional)", "the group (optional) twice"},
      {"Potential temperature (K) as air temperature varies", "a group before \" as \""},
      {"Potential temperature as air temperature varies", ""},
      {"Zonal phase speed (m/s; negative = westward)", ""},
      {"Sea pressure (0 at the surface) (dbar)", ""},
      {"depth (seafloor depth (m)) = 5008; subsidence (subsidence below the ridge (m)) = 2508", ""},
      {"k runs from 0.625 to 4.375 W/(m*K). Marked: your k = 2.5 W/(m*K)", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(said_twice(c.text), c.fault);
  }
}

// The output meanings of the model end in their unit: no title, caption or text of any worked example's figures
// shows a parenthesised group twice or a unit group before " as ".
TEST(FiguresModel, NoWorkedExampleFigureSaysAUnitTwice) {
  std::size_t texts = 0;
  for (const Procedure& p : shared_model().procedures) {
    SCOPED_TRACE(p.key);
    for (const Figure& f : draw(p.key, worked_example(p))) {
      for (const std::string& text : figure_texts(f)) {
        EXPECT_EQ(said_twice(text), "") << f.slug << ": " << text;
        ++texts;
      }
    }
  }
  EXPECT_GT(texts, 85u * 3);
}

TEST(FiguresModel, EveryWorkedExampleDrawsCheckedFigures) {
  std::map<std::string, std::string> recorded;
  {
    std::ifstream in(std::string(QOR_SOURCE_DIR) + DIGESTS);
    std::string key, digest;
    while (in >> key >> digest) recorded[key] = digest;
  }
  const bool write = std::getenv("QOR_FIGURES_WRITE_DIGESTS") != nullptr;
  std::ostringstream written;
  std::size_t total = 0;
  ASSERT_EQ(shared_model().procedures.size(), 85u);
  for (const Procedure& p : shared_model().procedures) {
    SCOPED_TRACE(p.key);
    FigureStats stats;
    const std::vector<Figure> figures = draw(p.key, worked_example(p), std::nullopt, &stats);
    EXPECT_GE(figures.size(), 1u);
    EXPECT_LE(figures.size(), 4u);
    std::vector<std::string> documents;
    for (const Figure& f : figures) {
      SvgChecked checked = svg_check(f.svg);
      EXPECT_TRUE(checked.ok()) << f.slug << ": " << checked.error;
      EXPECT_TRUE(rasterises(f.svg, 1.0f, 520, 340)) << f.slug;
      documents.push_back(f.svg);
      EXPECT_NE(f.caption.find(" Your inputs: "), std::string::npos);
    }
    EXPECT_EQ(svg_check_answer(documents), "");
    EXPECT_LE(stats.solves, 400u);
    const std::string digest = hex(fnv1a(qor_figures_answer_text(figures)));
    written << p.key << ' ' << digest << '\n';
    if (!write) {
      EXPECT_EQ(recorded[p.key], digest);
    }
    total += figures.size();
  }
  if (write) {
    std::ofstream out(std::string(QOR_SOURCE_DIR) + DIGESTS);
    out << written.str();
  }
  EXPECT_GE(total, 85u);
}

TEST(FiguresModel, DrawsAtScaleTwo) {
  const std::vector<Figure> figures = draw("heat_index", worked_example(procedure("heat_index")));
  ASSERT_FALSE(figures.empty());
  for (const Figure& f : figures) EXPECT_TRUE(rasterises(f.svg, 2.0f, 1040, 680)) << f.slug;
}

// Vg > |f| R / 4 has no anticyclonic solution: with f = 2 Ω sin 45° ≈ 1.031e-4 s⁻¹ and R = 500 km,
// |f| R / 4 ≈ 12.9 m/s. At 20 m/s only the cyclonic flow solves: no choice bars. At 10 m/s both
// solve and the bars are drawn, the entered cyclonic flow highlighted.
TEST(FiguresModel, GradientWindChoiceBars) {
  const InputList example = worked_example(procedure("gradient_wind"));
  ASSERT_EQ(example.size(), 4u);
  EXPECT_EQ(solve(shared_model(), "gradient_wind", with(example, "flow", "anticyclonic")).outcome,
            OutcomeCode::InvalidInput);
  const std::string choice_title = "Gradient wind speed for each choice of flow";
  auto has_choice = [&](const std::vector<Figure>& figures) -> const Figure* {
    for (const auto& f : figures)
      if (f.title.find("for each choice of") != std::string::npos) return &f;
    return nullptr;
  };
  EXPECT_FALSE(has_choice(draw("gradient_wind", example)));
  const InputList slow = with(example, "Vg", "10.0 m/s");
  ASSERT_EQ(solve(shared_model(), "gradient_wind", with(slow, "flow", "anticyclonic")).outcome, OutcomeCode::Solved);
  const std::vector<Figure> figures = draw("gradient_wind", slow);
  const Figure* bars = has_choice(figures);
  ASSERT_TRUE(bars) << ::testing::PrintToString(titles(figures));
  SvgChecked checked = svg_check(bars->svg);
  ASSERT_TRUE(checked.ok()) << checked.error;
  // Two bars, the first (cyclonic, the entered choice) highlighted, the other plain.
  auto highlighted = checked.root->with_class("qorp-b");
  ASSERT_EQ(highlighted.size(), 1u);
  EXPECT_EQ(highlighted[0]->attr("x"), "168.0");
  EXPECT_EQ(checked.root->with_class("qorp-b4").size(), 1u);
  EXPECT_NE(bars->caption.find("for every choice of flow"), std::string::npos);
  EXPECT_NE(bars->caption.find("cyclonic: "), std::string::npos);
  EXPECT_NE(bars->caption.find("anticyclonic: "), std::string::npos);
}

TEST(FiguresModel, NmoVelocityEntryAxes) {
  const Procedure& p = procedure("nmo_velocity");
  FigureContext context;
  context.inputs = worked_example(p);
  context.views = fig_input_views(shared_model(), p.key);
  FigureManualClock clock;
  FigureBudget budget = fig_budget_new(shared_model(), p.key, std::nullopt, std::nullopt, std::nullopt, clock);
  const std::vector<SweepAxis> axes = fig_derive_axes(context, budget);
  std::vector<std::string> labels;
  for (const auto& a : axes) labels.push_back(a.input + "[" + std::to_string(a.index + 1) + "]");
  EXPECT_EQ(labels, (std::vector<std::string>{"x[1]", "x[2]", "x[3]", "x[4]", "x[5]", "t[1]", "t[2]", "t[3]"}));
  for (const auto& a : axes) EXPECT_EQ(a.place, AxisPlace::Entry);
  const std::vector<Figure> figures = draw(p.key, context.inputs);
  ASSERT_FALSE(figures.empty());
  EXPECT_NE(figures[0].title.find(" as "), std::string::npos);
}

// One input, two dimensionless outputs: its sweep first, then the answer bars of both outputs.
TEST(FiguresModel, PaleolatitudeSweepThenAnswerBars) {
  const std::vector<Figure> figures = draw("paleolatitude", worked_example(procedure("paleolatitude")));
  ASSERT_EQ(figures.size(), 2u) << ::testing::PrintToString(titles(figures));
  EXPECT_NE(figures[0].title.find(" varies"), std::string::npos);
  EXPECT_EQ(figures[1].title, "The computed values side by side");
  EXPECT_EQ(figures[1].caption.rfind("Every answer of one unit for your inputs: paleolatitude (", 0), 0u);
}

TEST(FiguresModel, GreenhouseLayersSweepNAsAnInteger) {
  const Procedure& p = procedure("greenhouse_n_layers");
  const InputList example = worked_example(p);
  const std::vector<Figure> figures = draw(p.key, example);
  const Figure* sweep = nullptr;
  for (const auto& f : figures)
    if (f.caption.find(" as N runs from ") != std::string::npos) sweep = &f;
  ASSERT_TRUE(sweep) << ::testing::PrintToString(titles(figures));
  // An integer sweep from N = 1 upward; every sample a whole number.
  EXPECT_NE(sweep->caption.find(" as N runs from 1 to "), std::string::npos) << sweep->caption;
  // From N = 12 the integer range is 12 +- 20, cut at the bound 1: every whole N from 1 to 32.
  const std::vector<Figure> wider = draw(p.key, with(example, "N", "12"));
  bool found = false;
  for (const auto& f : wider)
    if (f.caption.find(" as N runs from ") != std::string::npos) {
      found = true;
      EXPECT_NE(f.caption.find(" as N runs from 1 to 32, every other input as you entered it (32 solutions)."),
                std::string::npos)
          << f.caption;
    }
  EXPECT_TRUE(found) << ::testing::PrintToString(titles(wider));
}

namespace {

// Runs the qor-figures program on the lines with the arguments; its standard output.
std::string run_program(const std::string& args, const std::string& lines) {
  const std::string input = std::string(QOR_BINARY_DIR) + "/qor_figures_test_input.txt";
  {
    std::ofstream out(input, std::ios::binary);
    out << lines;
  }
  const std::string command = std::string(QOR_FIGURES_PROGRAM) + " " + args + " < " + input;
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) output.append(buf, n);
    pclose(pipe);
  }
  return output;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  std::string line;
  while (std::getline(ss, line)) out.push_back(line);
  return out;
}

}  // namespace

TEST(FiguresProgram, RequestLines) {
  const std::string pack = std::string(QOR_SOURCE_DIR) + "/qor-engine/tests/fixtures/figures_pack.json";
  const std::string lines =
      "# the fixture\n"
      "{\"key\": \"pair\", \"inputs\": {\"a\": \"2 m\", \"b\": \"3 m\"}}\n"
      "{\"key\": \"pair\", \"inputs\": [[\"a\", \"2 m\"], [\"b\", \"3 m\"]], \"reuse\": false}\n"
      "{\"key\": \"pair\", \"inputs\": {\"a\": \"2 m\", \"b\": \"3 m\"}, \"budget\": 0}\n"
      "{\"key\": \"clocked\", \"inputs\": {\"x\": \"1 m\", \"us\": 100000}}\n"
      "{\"key\": \"pair\", \"inputs\": {\"a\": \"2 m\", \"b\": \"3 m\"}, \"clock_us\": 125000}\n"
      "{\"key\": \"pair\", \"inputs\": {\"a\": \"-1 m\"}}\n"
      "{\"key\": \"pair\", \"reuse\": 1}\n"
      "\n";
  const std::vector<std::string> out = lines_of(run_program("--check --stats --pack " + pack, lines));
  ASSERT_EQ(out.size(), 13u);
  // Reused: the driver spends nothing on the outcome; measured: one solve more.
  EXPECT_EQ(out[0].rfind("[{\"slug\":\"pair-live-1\",", 0), 0u);
  EXPECT_EQ(out[1].rfind("!Stats: solves ", 0), 0u);
  EXPECT_EQ(out[2], out[0]);
  const auto solves = [](const std::string& stats) { return std::stoull(stats.substr(15)); };
  EXPECT_EQ(solves(out[3]), solves(out[1]) + 1);
  // A solve count of 0 gives 1: the ranking takes its short path and the one solve leaves the sweep too few points.
  EXPECT_EQ(out[5].rfind("!Stats: solves 1,", 0), 0u);
  // 100 ms per solve on the fixture's clock: the wall time ends the request after 3 solves.
  EXPECT_EQ(out[7].rfind("!Stats: solves 3,", 0), 0u) << out[7];
  // 125 ms per admitted solve: two solves fit.
  EXPECT_EQ(out[9].rfind("!Stats: solves 2,", 0), 0u) << out[9];
  // A request that does not solve has no figures: the measuring solve was its only one.
  EXPECT_EQ(out[10], "[]");
  EXPECT_EQ(out[11].rfind("!Stats: solves 1,", 0), 0u) << out[11];
  EXPECT_EQ(out[12], "!Driver: \"reuse\" must be true or false");
  for (const auto& line : out) EXPECT_EQ(line.rfind("!Check", 0), std::string::npos) << line;
}
