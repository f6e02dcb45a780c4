#include "support/figures_fixture.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "panic.h"
#include "py/engine_data.h"
#include "py/value.h"

namespace {

double number_arg(const NativeArgs& args, const char* name, double fallback) {
  auto it = args.find(name);
  if (it == args.end()) return fallback;
  if (const double* d = std::get_if<double>(&it->second.data)) return *d;
  if (const std::int64_t* i = std::get_if<std::int64_t>(&it->second.data)) return static_cast<double>(*i);
  return fallback;
}

Json num(double x) { return value_float_json(x); }

std::string shift_letters(const std::string& text, std::int64_t by) {
  std::string out = text;
  const int k = static_cast<int>(((by % 26) + 26) % 26);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>('a' + (c - 'a' + k) % 26);
    if (c >= 'A' && c <= 'Z') c = static_cast<char>('A' + (c - 'A' + k) % 26);
  }
  return out;
}

NativeResult fake_native(const std::string& key, const NativeArgs& args) {
  NativeOutputs out;
  if (key == "step" || key == "count_step") {
    double x = number_arg(args, key == "step" ? "x" : "n", 0.0);
    fixture_calls().push_back(x);
    double y = fixture_step()(x);
    if (std::isnan(y)) return NativeResult::refused("no level here");
    out.values.emplace_back("y", num(y));
  } else if (key == "spend") {
    // From x = 100 m up to 120 m, a million steps more: more than any allowance of the tests.
    const double x = number_arg(args, "x", 0.0);
    double steps = number_arg(args, "steps", 0.0) + (x >= 100.0 && x < 120.0 ? 1e6 : 0.0);
    for (double i = 0; i < steps; i += 1.0)
      if (!work_tick().ok()) return NativeResult::none();
    out.values.emplace_back("y", num(number_arg(args, "x", 0.0)));
  } else if (key == "pair") {
    out.values.emplace_back("y", num(number_arg(args, "a", 0.0) + 2.0 * number_arg(args, "b", 0.0)));
  } else if (key == "clocked") {
    if (FigureManualClock* clock = fixture_clock())
      clock->advance_us(static_cast<std::uint64_t>(number_arg(args, "us", 0.0)));
    out.values.emplace_back("y", num(2.0 * number_arg(args, "x", 0.0)));
  } else if (key == "boom") {
    for (int i = 0; i < 10; ++i) (void)work_tick();
    auto it = args.find("panic");
    if (it != args.end() && std::get<bool>(it->second.data)) qor_panic("the fixture panics on request");
    out.values.emplace_back("y", num(number_arg(args, "x", 0.0)));
  } else if (key == "regime") {
    double s = number_arg(args, "a", 0.0) + number_arg(args, "b", 0.0);
    if (s < 0) return NativeResult::refused("the sum must not be negative");
    out.values.emplace_back("s", num(s));
    out.values.emplace_back("state", Json::string(s > 10 ? "high" : (s > 5 ? "mid" : "low")));
  } else if (key == "shapes") {
    double t = number_arg(args, "T", 0.0);
    double mode = 1.0;
    if (auto it = args.find("mode"); it != args.end()) {
      const std::string& m = std::get<std::string>(it->second.data);
      mode = m == "low" ? 0.0 : (m == "high" ? 2.0 : 1.0);
    }
    double T = t + 10.0 * mode;
    out.values.emplace_back("T", num(T));
    out.values.emplace_back("Tv", num(T * 1.01));
    out.values.emplace_back("p", num(90000.0));
    out.values.emplace_back("ok", Json::boolean(T > 300.0));
    std::string word = "plain";
    if (auto it = args.find("label"); it != args.end())
      word = shift_letters(std::get<std::string>(it->second.data),
                           static_cast<std::int64_t>(number_arg(args, "n", 1.0)));
    out.values.emplace_back("word", Json::string(word));
    Json list = Json::array();
    if (auto it = args.find("v"); it != args.end()) {
      for (double x : std::get<std::vector<double>>(it->second.data)) list.push(num(x));
    } else {
      for (double x : {1.0, 2.0, 3.0, 4.0, 5.0}) list.push(num(x));
    }
    out.values.emplace_back("list", std::move(list));
    Json rec = Json::object();
    rec.set("a", num(T));
    rec.set("b", num(2.0));
    rec.set("c", Json::string("t"));
    out.values.emplace_back("rec", std::move(rec));
    Json z = Json::object();
    z.set("re", num(1.0));
    z.set("im", num(2.0));
    out.values.emplace_back("z", std::move(z));
    Json m = Json::array();
    CoercedValue::Matrix rows = {{1, 2, 3}, {4, 5, 6}};
    if (auto it = args.find("grid"); it != args.end()) rows = std::get<CoercedValue::Matrix>(it->second.data);
    for (const auto& r : rows) {
      Json row = Json::array();
      for (double x : r) row.push(num(x));
      m.push(std::move(row));
    }
    out.values.emplace_back("m", std::move(m));
  } else {
    return NativeResult::none();
  }
  return NativeResult::outputs(std::move(out));
}

Model load_fixture() {
  std::ifstream in(std::string(QOR_SOURCE_DIR) + "/qor-engine/tests/fixtures/figures_pack.json");
  std::stringstream text;
  text << in.rdbuf();
  PackLoaded loaded = pack_load_text(text.str());
  if (!loaded.ok()) throw std::runtime_error("figures fixture pack: " + loaded.error);
  return std::move(*loaded.model);
}

}  // namespace

NativeResult figures_fixture_native(const std::string& key, const NativeArgs& args) { return fake_native(key, args); }

const Model& figures_fixture_model() {
  static const Model model = [] {
    Model m = load_fixture();
    m.native = fake_native;
    return m;
  }();
  return model;
}

const Model& figures_fixture_model_no_native() {
  static const Model model = load_fixture();
  return model;
}

std::function<double(double)>& fixture_step() {
  static thread_local std::function<double(double)> step = [](double x) { return x < 5 ? 1.0 : 2.0; };
  return step;
}

std::vector<double>& fixture_calls() {
  static thread_local std::vector<double> calls;
  return calls;
}

FigureManualClock*& fixture_clock() {
  static thread_local FigureManualClock* clock = nullptr;
  return clock;
}

FixtureReset::FixtureReset() {
  fixture_step() = [](double x) { return x < 5 ? 1.0 : 2.0; };
  fixture_clock() = nullptr;
  fixture_calls().clear();
}
FixtureReset::~FixtureReset() {
  fixture_step() = [](double x) { return x < 5 ? 1.0 : 2.0; };
  fixture_clock() = nullptr;
}

InputList fixture_inputs(std::string_view json_object) {
  JsonParsed parsed = json_parse(json_object);
  if (!parsed.ok()) throw std::runtime_error("bad fixture inputs: " + parsed.error);
  InputList out;
  for (const auto& [name, value] : parsed.value->members()) out.emplace_back(name, json_to_input(value));
  return out;
}
