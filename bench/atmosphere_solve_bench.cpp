// The engine's request path on the program's own model for atmosphere capabilities: a request
// line to its Outcome line (reading the JSON, the inputs, solve with its unit conversions, the
// dispatcher and the procedure, the Outcome's JSON). Target: at most 5 µs for
// potential_temperature, at most 10 µs for each other line here.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "model/registry.h"

namespace {

std::string outcome_line(std::string_view line) {
  JsonParsed parsed = json_parse(line);
  if (!parsed.ok()) return {};
  Json& request = *parsed.value;
  InputList inputs;
  if (Json* members = request.find("inputs"); members && members->is_object()) {
    inputs.reserve(members->members().size());
    for (auto& [name, value] : members->members())
      inputs.emplace_back(std::move(name), json_to_input(std::move(value)));
  }
  const Json* key = request.find("key");
  if (!key || !key->is_string()) return {};
  return outcome_json(solve(shared_model(), key->as_string(), inputs));
}

void request(benchmark::State& state, const char* line) {
  std::string first = outcome_line(line);
  if (first.find("\"SOLVED\"") == std::string::npos) state.SkipWithError(first.c_str());
  for (auto _ : state) {
    std::string out = outcome_line(line);
    benchmark::DoNotOptimize(out);
  }
}

const char* const REQUESTS[][2] = {
    {"potential_temperature", R"({"key":"potential_temperature","inputs":{"T":"298.15 K","p":"85000 Pa"}})"},
    {"temperature_from_potential_temperature",
     R"({"key":"temperature_from_potential_temperature","inputs":{"theta":"300 K","p":"70000 Pa"}})"},
    {"virtual_temperature", R"({"key":"virtual_temperature","inputs":{"T":"303.15 K","w":0.02}})"},
    {"scale_height", R"({"key":"scale_height","inputs":{"T":"288.15 K"}})"},
    {"standard_atmosphere_pressure", R"({"key":"standard_atmosphere_pressure","inputs":{"z":"1500 m"}})"},
    {"standard_atmosphere_height", R"({"key":"standard_atmosphere_height","inputs":{"p":"50000 Pa"}})"},
    {"pressure_with_lapse_rate",
     R"({"key":"pressure_with_lapse_rate","inputs":{"p0":"101325 Pa","T0":"288.15 K","gamma":"0.0065 K/m","z":"3000 m"}})"},
    {"saturation_vapor_pressure", R"({"key":"saturation_vapor_pressure","inputs":{"T":"298.15 K"}})"},
    {"saturation_mixing_ratio", R"({"key":"saturation_mixing_ratio","inputs":{"p":"100000 Pa","T":"298.15 K"}})"},
    {"specific_humidity_from_dewpoint",
     R"({"key":"specific_humidity_from_dewpoint","inputs":{"p":"100000 Pa","Td":"288.15 K"}})"},
    {"relative_humidity_from_dewpoint",
     R"({"key":"relative_humidity_from_dewpoint","inputs":{"T":"298.15 K","Td":"288.15 K"}})"},
};

// With --benchmark_repetitions, the fastest repetition is the one least disturbed by other work.
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

int register_all() {
  for (const auto& r : REQUESTS)
    benchmark::RegisterBenchmark((std::string("solve/") + r[0]).c_str(), request, r[1])
        ->ComputeStatistics("min", fastest);
  return 0;
}
const int REGISTERED = register_all();

}  // namespace
