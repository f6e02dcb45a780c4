// The engine's request path: a request line to its Outcome line (reading the JSON, json_to_input,
// solve with a dispatcher that hands its inputs back, the Outcome's compact JSON). Target: at most
// 2 µs a line. The parts are measured alone as well.
#include <benchmark/benchmark.h>

#include "engine/engine.h"
#include "engine/engine_data.h"
#include "engine/native.h"

namespace {

// A pack in the shape of the model's: kinds with units, one native procedure with three number
// inputs and an optional one, one with a choice and an integer.
constexpr std::string_view PACK = R"pack({
  "kinds": {
    "length": {"dim": ["0", "1"], "unit": "m"},
    "density": {"dim": ["1", "-3"], "unit": "kg/m^3"},
    "wind_speed": {"dim": ["0", "1", "-1"], "unit": "m/s"}
  },
  "relations": [],
  "procedures": [
    {"key": "airy_isostasy", "native": true, "name": "Mountain root by Airy isostasy",
     "method": "r = h rho_c/(rho_m - rho_c)", "primary": "h",
     "assumptions": ["Local isostatic compensation."],
     "structured_example": "solve('airy_isostasy', h='3000 m', rho_c='2800 kg/m^3', rho_m='3300 kg/m^3')",
     "inputs": [
       {"symbol": "h", "kind": "length", "meaning": "mountain height", "type": "number"},
       {"symbol": "rho_c", "kind": "density", "meaning": "crustal density", "type": "number"},
       {"symbol": "rho_m", "kind": "density", "meaning": "mantle density", "type": "number"},
       {"symbol": "tc", "kind": "length", "meaning": "normal crustal thickness", "type": "number", "required": false}],
     "outputs": [
       {"symbol": "h", "kind": "length", "meaning": "root depth below the normal crust (m)"},
       {"symbol": "rho_c", "kind": "density", "meaning": "crustal density"},
       {"symbol": "rho_m", "kind": "density", "meaning": "mantle density"}]},
    {"key": "gradient_wind", "native": true, "name": "Gradient wind", "method": "V = ...", "primary": "n",
     "inputs": [
       {"symbol": "rotation", "kind": "number", "meaning": "sense", "type": "choice", "choices": ["cyclonic", "anticyclonic"]},
       {"symbol": "n", "kind": "number", "meaning": "count", "type": "integer", "min": 1, "max": 100}],
     "outputs": [{"symbol": "n", "kind": "number", "meaning": "count"}]}
  ]
})pack";

// Hands every argument back as an output of the same symbol.
NativeResult echo(const std::string&, const NativeArgs& args) {
  NativeOutputs out;
  out.values.reserve(args.size());
  for (const auto& [symbol, value] : args) out.values.emplace_back(symbol, value_to_json(value_from_input(value)));
  return NativeResult::outputs(std::move(out));
}

const Model& model() {
  static const Model m = [] {
    PackLoaded loaded = pack_load_text(PACK);
    if (!loaded.ok()) std::abort();
    Model out = std::move(*loaded.model);
    out.native = echo;
    return out;
  }();
  return m;
}

// The whole path of one line.
std::string answer_line(std::string_view line) {
  JsonParsed parsed = json_parse(line);
  Json& request = *parsed.value;
  InputList inputs;
  Json* members = request.find("inputs");
  inputs.reserve(members->members().size());
  for (auto& [name, value] : members->members()) inputs.emplace_back(std::move(name), json_to_input(std::move(value)));
  const Json* target = request.find("target");
  std::optional<std::string_view> t;
  if (target && target->is_string()) t = target->as_string();
  return outcome_json(solve(model(), request.find("key")->as_string(), inputs, t));
}

void request_line(benchmark::State& state, std::string_view line) {
  std::string expected = answer_line(line);
  for (auto _ : state) {
    std::string out = answer_line(line);
    benchmark::DoNotOptimize(out);
  }
  state.SetLabel(expected.substr(0, 60));
}

void BM_LineNumbersWithUnits(benchmark::State& state) {
  request_line(state,
               R"({"key":"airy_isostasy","inputs":{"h":"3 km","rho_c":"2800 kg/m^3","rho_m":3300},"target":null})");
}
BENCHMARK(BM_LineNumbersWithUnits);

void BM_LineChoiceAndInteger(benchmark::State& state) {
  request_line(state, R"({"key":"gradient_wind","inputs":{"rotation":"Cyclonic","n":"7"},"target":null})");
}
BENCHMARK(BM_LineChoiceAndInteger);

void BM_LineMissingInput(benchmark::State& state) {
  request_line(state, R"({"key":"airy_isostasy","inputs":{"h":"3 km"},"target":null})");
}
BENCHMARK(BM_LineMissingInput);

void BM_LineUnknownKey(benchmark::State& state) { request_line(state, R"({"key":"nope","inputs":{},"target":null})"); }
BENCHMARK(BM_LineUnknownKey);

// The parts: solve alone on ready inputs, and the Outcome's JSON alone.
void BM_SolveOnly(benchmark::State& state) {
  InputList inputs = {{"h", InputValue::text("3 km")},
                      {"rho_c", InputValue::text("2800 kg/m^3")},
                      {"rho_m", InputValue::integer(3300)}};
  for (auto _ : state) {
    Outcome o = solve(model(), "airy_isostasy", inputs);
    benchmark::DoNotOptimize(o);
  }
}
BENCHMARK(BM_SolveOnly);

void BM_OutcomeJsonOnly(benchmark::State& state) {
  InputList inputs = {{"h", InputValue::text("3 km")},
                      {"rho_c", InputValue::text("2800 kg/m^3")},
                      {"rho_m", InputValue::integer(3300)}};
  Outcome o = solve(model(), "airy_isostasy", inputs);
  for (auto _ : state) {
    std::string out = outcome_json(o);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_OutcomeJsonOnly);

void BM_RequestJsonParseOnly(benchmark::State& state) {
  std::string_view line =
      R"({"key":"airy_isostasy","inputs":{"h":"3 km","rho_c":"2800 kg/m^3","rho_m":3300},"target":null})";
  for (auto _ : state) {
    JsonParsed p = json_parse(line);
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_RequestJsonParseOnly);

}  // namespace
