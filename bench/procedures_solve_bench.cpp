// Every Halvorn procedure through solve, from request text to Outcome text: the worked example's
// request line (tools/solve-golden/requests.jsonl) parsed as JSON, each input through
// json_to_input, solve on the program's own model, the Outcome written as compact JSON.
// Target: at most 10 us per procedure, at most 5 us for potential_temperature.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "json.h"
#include "model/registry.h"

namespace {

std::string answer_line(std::string_view line) {
  JsonParsed parsed = json_parse(line);
  if (!parsed.ok() || !parsed.value->is_object()) return "not a request";
  Json& request = *parsed.value;
  InputList inputs;
  if (Json* members = request.find("inputs"); members && members->is_object()) {
    inputs.reserve(members->members().size());
    for (auto& [name, value] : members->members()) inputs.emplace_back(std::move(name), json_to_input(std::move(value)));
  }
  const Json* key = request.find("key");
  if (!key || !key->is_string()) return "not a request";
  return outcome_json(solve(shared_model(), key->as_string(), inputs));
}

void solve_request(benchmark::State& state, const std::string& line) {
  std::string first = answer_line(line);
  if (first.rfind(R"({"outcome":"SOLVED")", 0) != 0) {
    state.SkipWithError(("not solved: " + first).c_str());
    return;
  }
  for (auto _ : state) {
    std::string out = answer_line(line);
    benchmark::DoNotOptimize(out);
  }
}

// One benchmark per worked example, named for its key, registered before main runs.
const int REGISTERED = [] {
  std::ifstream in(QOR_SOURCE_DIR "/tools/solve-golden/requests.jsonl");
  std::string comment;
  const std::string suffix = ": worked example";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("# ", 0) == 0) {
      comment = line.substr(2);
    } else if (!line.empty() && comment.ends_with(suffix)) {
      std::string key = comment.substr(0, comment.size() - suffix.size());
      benchmark::RegisterBenchmark(("solve/" + key).c_str(), solve_request, line)->Unit(benchmark::kMicrosecond);
      comment.clear();
    }
  }
  return 0;
}();

}  // namespace
