/*
 * Builds request inputs as one-line JSON object texts and compares them with the replay of one
 * key. replay_inputs_text and replay_draw_inputs write numbers through number_text, so NaN and
 * infinities travel as {"float": ...} objects. replay_requests sends the key line and then those
 * lines to the driver, pairs each answer with its input, and passes both through replay_args,
 * native_dispatch and replay_tally_add.
 */
#include "support/replay_requests.h"

#include <cmath>
#include <random>

#include "json.h"
#include "model/dispatch.h"
#include "py/text.h"
#include "support/python_oracle.h"

namespace {

// Reads the key, then one inputs object per line; answers each with the replay's answer line.
constexpr const char* DRIVER = R"PY(
import json, sys
sys.path.insert(0, REPLAYS)
import registry
def number(v):
    return float(v["float"]) if isinstance(v, dict) else v
key = sys.stdin.readline().strip()
for line in sys.stdin:
    inputs = {s: number(v) for s, v in json.loads(line).items()}
    print(json.dumps(registry.run(key, inputs), separators=(",", ":"), ensure_ascii=False))
)PY";

// A finite value uses Python's repr, which reads back to the same double; the driver's number()
// turns the {"float": ...} object back into a float.
std::string number_text(double x) {
  if (!std::isfinite(x)) return "{\"float\":\"" + std::string(std::isnan(x) ? "nan" : x > 0 ? "inf" : "-inf") + "\"}";
  return py_repr(Value::from_float(x));
}

}  // namespace

// List inputs are written before number inputs, whatever the caller's order. out.size() > 1 means
// a member is already written and a comma is needed, and with no members the text is "{}".
std::string replay_inputs_text(std::initializer_list<std::pair<const char*, double>> numbers,
                               std::initializer_list<std::pair<const char*, std::vector<double>>> lists) {
  std::string out = "{";
  auto member = [&](const char* symbol) {
    if (out.size() > 1) out += ",";
    out += json_quote(symbol) + ":";
  };
  for (const auto& [symbol, xs] : lists) {
    member(symbol);
    out += "[";
    for (std::size_t i = 0; i < xs.size(); ++i) out += (i ? "," : "") + number_text(xs[i]);
    out += "]";
  }
  for (const auto& [symbol, x] : numbers) {
    member(symbol);
    out += number_text(x);
  }
  return out + "}";
}

// Draws as replay_draw does (3% lo, 3% hi, otherwise uniform with a second draw) but writes the
// text directly rather than through Json.
std::vector<std::string> replay_draw_inputs(std::size_t n, std::uint64_t seed,
                                            std::initializer_list<ReplayDraw> draws) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<std::string> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::string text = "{";
    for (const ReplayDraw& d : draws) {
      double u = unit(rng);
      double x = u < 0.03 ? d.lo : u < 0.06 ? d.hi : d.lo + (d.hi - d.lo) * unit(rng);
      if (text.size() > 1) text += ",";
      text += json_quote(d.symbol) + ":" + number_text(x);
    }
    out.push_back(text + "}");
  }
  return out;
}

// A failed run or a missing answer sets differ to 1 and counts no requests. Each line is parsed as
// an inputs object rather than a whole request, because the key goes once on the first line.
ReplayTally replay_requests(std::string_view key, const std::vector<std::string>& inputs) {
  std::string script = "REPLAYS = " + json_quote(QOR_SOURCE_DIR "/halvorn/tests/support/replays") + "\n" + DRIVER;
  std::string input = std::string(key) + "\n";
  for (const std::string& line : inputs) input += line + "\n";
  std::vector<std::string> answers;
  ReplayTally tally;
  if (python_run(script, input, [&](std::string_view line) { answers.emplace_back(line); }) != 0 ||
      answers.size() != inputs.size()) {
    tally.differ = 1;
    tally.report = "the replay did not answer " + std::to_string(inputs.size()) + " requests";
    return tally;
  }
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    ++tally.requests;
    JsonParsed request = json_parse(inputs[i]), want = json_parse(answers[i]);
    if (!request.ok() || !want.ok()) {
      ++tally.differ;
      tally.report += "unreadable: " + inputs[i] + " -> " + answers[i] + "\n";
      continue;
    }
    replay_tally_add(tally, inputs[i], *want.value, native_dispatch(std::string(key), replay_args(*request.value)));
  }
  return tally;
}
