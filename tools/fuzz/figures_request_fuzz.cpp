// Figure requests on the Halvorn model: a procedure's worked example with its inputs scaled,
// negated or pushed to extremes, written in other units of their kind, vectors of other lengths,
// other choices and whole numbers; a random solve count, user time, reuse and clock step. Every
// answer holds at most 4 figures, every document passes the strict SVG check, the ids of one
// answer differ across its documents, and one request in 50 has its figures rasterised.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "figures/driver.h"
#include "lib/registry.h"
#include "num.h"
#include "platform/svg.h"
#include "py/value.h"
#include "svg_check.h"

namespace {

const Json& model_document() {
  static const Json doc = [] {
    std::ifstream in(std::string(QOR_SOURCE_DIR) + "/assets/halvorn.model.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return *json_parse(text.str()).value;
  }();
  return doc;
}

// Other units of the SI units this model's kinds use.
std::vector<std::string> other_units(const std::string& si) {
  if (si == "K") return {"°C", "degF", "K"};
  if (si == "m") return {"km", "cm", "ft"};
  if (si == "m/s") return {"km/h", "knot", "cm/s"};
  if (si == "Pa") return {"hPa", "kPa", "bar"};
  if (si == "s") return {"min", "h", "ms"};
  if (si == "kg/m^3") return {"g/cm^3", "kg/L"};
  return {si};
}

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "figures fuzz: %s\n", what.c_str());
  std::abort();
}

std::string number_text(double x) { return fmt_float_repr(x); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const Model& model = shared_model();
  const Procedure& p = model.procedures[in.ConsumeIntegralInRange<std::size_t>(0, model.procedures.size() - 1)];
  const Json* caps = model_document().find("caps");
  const Json* cap = caps ? caps->find(p.key) : nullptr;
  const Json* example = cap ? cap->find("example") : nullptr;
  InputList inputs;
  for (const auto& spec : p.inputs) {
    const Json* entry = example ? example->find(spec.symbol) : nullptr;
    if (!entry) continue;
    std::string v = entry->items()[0].as_string();
    const std::string si = kind_si_unit(model, spec.kind);
    std::string unit = (si.empty() || si == "1") ? "" : si;
    const int op = in.ConsumeIntegralInRange<int>(0, 7);
    if (spec.type == "choice" && !spec.choices.empty()) {
      if (op < 4) v = spec.choices[in.ConsumeIntegralInRange<std::size_t>(0, spec.choices.size() - 1)];
    } else if (spec.type == "integer") {
      if (op < 3) v = std::to_string(in.ConsumeIntegralInRange<int>(-5, 120));
    } else if (spec.type == "vector") {
      std::vector<double> xs;
      std::stringstream ss(v);
      std::string item;
      while (std::getline(ss, item, ',')) xs.push_back(std::strtod(item.c_str(), nullptr));
      if (op == 1 && !xs.empty()) xs.pop_back();
      if (op == 2) xs.push_back(xs.empty() ? 1.0 : xs.back() * 1.1);
      if (op == 3) xs.resize(in.ConsumeIntegralInRange<std::size_t>(0, 70), 1.0);
      if (op == 4)
        for (double& x : xs) x *= in.ConsumeFloatingPointInRange<double>(-3.0, 3.0);
      v.clear();
      for (std::size_t i = 0; i < xs.size(); ++i) v += (i ? ", " : "") + number_text(xs[i]);
    } else {
      double x = std::strtod(v.c_str(), nullptr);
      switch (op) {
        case 1: x *= in.ConsumeFloatingPointInRange<double>(0.01, 100.0); break;
        case 2: x = -x; break;
        case 3: {
          const double extremes[] = {0.0, 1e-300, -1e-300, 1e300, -1e300, 1e15, 5e-324};
          x = extremes[in.ConsumeIntegralInRange<int>(0, 6)];
          break;
        }
        case 4:
          if (!unit.empty()) {
            auto units = other_units(unit);
            unit = units[in.ConsumeIntegralInRange<std::size_t>(0, units.size() - 1)];
          }
          break;
        case 5: x = in.ConsumeFloatingPointInRange<double>(-1e6, 1e6); break;
        default: break;
      }
      v = number_text(x);
    }
    if (in.ConsumeBool() && op == 7) continue;  // leave the input out
    inputs.emplace_back(spec.symbol, InputValue::text(unit.empty() ? v : v + " " + unit));
  }
  std::optional<std::uint64_t> points;
  if (in.ConsumeBool()) points = in.ConsumeIntegralInRange<std::uint64_t>(0, 1000);
  std::optional<double> ms;
  if (in.ConsumeBool()) ms = in.ConsumeFloatingPointInRange<double>(-1.0, 2000.0);
  const bool reuse = in.ConsumeBool();
  const std::uint64_t clock_step = in.ConsumeBool() ? in.ConsumeIntegralInRange<std::uint64_t>(0, 300000) : 0;
  const bool render = in.ConsumeIntegralInRange<int>(0, 49) == 0;

  std::optional<FigureGiven> given;
  if (reuse) {
    const std::uint64_t c0 = work_budget().steps;
    Outcome outcome = solve(model, p.key, inputs);
    if (outcome.outcome == OutcomeCode::Solved) given = FigureGiven{std::move(outcome), work_budget().steps - c0};
  }
  FigureManualClock clock(clock_step);
  const std::vector<Figure> figures = build_figures_with_clock(model, p.key, inputs, std::nullopt, points, ms,
                                                               std::move(given), clock);
  if (figures.size() > 4) fail(p.key + ": more than 4 figures");
  if (work_budget().limit != std::numeric_limits<std::uint64_t>::max()) fail("a work limit was left set");
  std::vector<std::string> documents;
  for (const Figure& f : figures) {
    SvgChecked checked = svg_check(f.svg);
    if (!checked.ok()) fail(p.key + " " + f.slug + ": " + checked.error);
    documents.push_back(f.svg);
    if (render && !svg_render(f.svg, 1.0f)) fail(p.key + " " + f.slug + ": does not render");
  }
  std::string fault = svg_check_answer(documents);
  if (!fault.empty()) fail(p.key + ": " + fault);
  return 0;
}
