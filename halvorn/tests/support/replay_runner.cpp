/*
 * Compares native_dispatch with the Python replays on requests from the replays' generator, some
 * with one number input moved. replay_compare sends one line to SCRIPT, which prints a request
 * line and the replay's answer line per request. Each pair is parsed, turned into NativeArgs by
 * native_args, counted by the replay's answer kind, dispatched and checked by agrees.
 * native_answer_text renders the native side of a reported disagreement, and replay_count reads a
 * request count from the environment.
 */
#include "support/replay_runner.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "json.h"
#include "lib/finish.h"
#include "model/dispatch.h"
#include "support/python_oracle.h"

namespace {

// Generates the requests and the replay's answers: one request line, then its answer line. A share
// of the requests has one number input moved anywhere, inside or outside its range, so that the
// checks and their order are compared too.
constexpr const char* SCRIPT = R"PY(
import json, random, sys
sys.path.insert(0, REPLAYS)
import gen_inputs, registry
key, n, seed, share = sys.stdin.read().split()
rng = random.Random(f"{seed}:{key}:moved")
for req in gen_inputs.generate(key, int(n), seed):
    inputs = req["inputs"]
    numbers = sorted(s for s, v in inputs.items() if isinstance(v, float))
    if numbers and rng.random() < float(share):
        s = rng.choice(numbers)
        v = inputs[s]
        inputs[s] = rng.choice([-v, v * rng.uniform(1.0, 3.0), v * rng.uniform(-3.0, 1.0),
                                v + rng.uniform(-100.0, 100.0), rng.uniform(-1e9, 1e9), 1e308, -1e308,
                                0.0, -5e-324, 5e-324])
    print(json.dumps(req, separators=(",", ":")))
    print(json.dumps(registry.run(key, inputs), separators=(",", ":"), ensure_ascii=False))
)PY";

std::optional<double> number_of(const Json& j) {
  if (!j.is_number()) return std::nullopt;
  return json_number_f64(j);
}

// The request's inputs as the engine would hand them over.
bool native_args(const Json& inputs, NativeArgs& args) {
  // Any member the engine could not take (null, a boolean, an object, or a list with a non-number)
  // makes the whole request unreadable. Any symbol named N whose number reads as an i64 becomes an
  // Integer, whatever the key; other numbers become Numbers.
  if (!inputs.is_object()) return false;
  for (const auto& [symbol, value] : inputs.members()) {
    if (value.is_number()) {
      std::optional<std::int64_t> i = json_number_i64(value);
      if (symbol == "N" && i) {
        args[symbol] = CoercedValue::integer(*i);
      } else {
        std::optional<double> x = number_of(value);
        if (!x) return false;
        args[symbol] = CoercedValue::number(*x);
      }
    } else if (value.is_string()) {
      args[symbol] = CoercedValue::text(value.as_string());
    } else if (value.is_array()) {
      std::vector<double> xs;
      for (const Json& item : value.items()) {
        std::optional<double> x = number_of(item);
        if (!x) return false;
        xs.push_back(*x);
      }
      args[symbol] = CoercedValue::vector(std::move(xs));
    } else {
      return false;
    }
  }
  return true;
}

// Equal values with the same sign bit, so -0.0 and 0.0 differ and a NaN never agrees, not even
// with a NaN.
bool same_double(double a, double b) { return a == b && std::signbit(a) == std::signbit(b); }

// Whether the native answer agrees with the replay's answer `want`.
bool agrees(const Json& want, const NativeResult& got) {
  // Outputs must match in count, order, symbol and value. Any other replay answer needs a native
  // refusal: the same text for a refusal, and FINISH_NOT_FINITE plus the output symbol for
  // NonFinite. For division by zero and overflow only the message's ending is checked, and an
  // unknown failure kind disagrees.
  if (const Json* outputs = want.find("outputs")) {
    if (!got.is_outputs()) return false;
    const auto& values = std::get<NativeOutputs>(got.data).values;
    const Json::Object& members = outputs->members();
    if (values.size() != members.size()) return false;
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (values[i].first != members[i].first) return false;
      std::optional<double> a = number_of(values[i].second), b = number_of(members[i].second);
      if (!a || !b || !same_double(*a, *b)) return false;
    }
    return true;
  }
  if (!got.is_refused()) return false;
  const std::string& message = std::get<NativeRefused>(got.data).message;
  if (const Json* refused = want.find("refused")) return refused->is_string() && refused->as_string() == message;
  std::string_view failure = json_text(want, "failed");
  if (failure == "NonFinite") return message == FINISH_NOT_FINITE + std::string(json_text(want, "output"));
  auto ends_with = [&](std::string_view tail) { return message.ends_with(tail); };
  if (failure == "ZeroDivisionError") return ends_with("divide by zero");
  if (failure == "OverflowError") return ends_with("too large to compute");
  return false;
}

}  // namespace

// Outputs are joined by single spaces, with no leading or trailing space.
std::string native_answer_text(const NativeResult& r) {
  if (r.is_refused()) return "refused: " + std::get<NativeRefused>(r.data).message;
  if (r.is_none()) return "none";
  std::string out;
  for (const auto& [symbol, value] : std::get<NativeOutputs>(r.data).values) {
    if (!out.empty()) out += ' ';
    out += symbol + "=" + json_write(value);
  }
  return out;
}

// An unset or empty variable, a value with trailing characters such as "20k", or zero all give
// fallback.
std::size_t replay_count(std::size_t fallback) {
  const char* env = std::getenv("QOR_REPLAY_N");
  if (env == nullptr || *env == '\0') return fallback;
  char* end = nullptr;
  unsigned long long n = std::strtoull(env, &end, 10);
  return (end && *end == '\0' && n > 0) ? static_cast<std::size_t>(n) : fallback;
}

// The four fields are sent space-separated and the script splits on whitespace, so key and seed
// must hold none. Fewer or more than two lines per request ends the run with one disagreement and
// no counts.
ReplayComparison replay_compare(std::string_view key, std::size_t n, std::string_view seed, double moved_share) {
  ReplayComparison result;
  std::string script = "REPLAYS = " + json_quote(QOR_SOURCE_DIR "/halvorn/tests/support/replays") + "\n" + SCRIPT;
  std::string input =
      std::string(key) + " " + std::to_string(n) + " " + std::string(seed) + " " + std::to_string(moved_share) + "\n";
  std::vector<std::string> lines;
  int status = python_run(script, input, [&](std::string_view line) { lines.emplace_back(line); });
  if (status != 0 || lines.size() != 2 * n) {
    result.disagreements.push_back("the replay run failed (status " + std::to_string(status) + ", " +
                                   std::to_string(lines.size()) + " lines)");
    return result;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& request = lines[2 * i];
    const std::string& answer = lines[2 * i + 1];
    ++result.requests;
    JsonParsed req = json_parse(request), want = json_parse(answer);
    NativeArgs args;
    const Json* inputs = req.ok() ? req.value->find("inputs") : nullptr;
    if (!want.ok() || !inputs || !native_args(*inputs, args)) {
      result.disagreements.push_back("unreadable: " + request + " -> " + answer);
      continue;
    }
    // Counted by the replay's kind before dispatch, so outputs + refused + failed equals the
    // readable requests, whether they agree or not.
    if (want.value->find("outputs")) {
      ++result.outputs;
    } else if (want.value->find("refused")) {
      ++result.refused;
    } else {
      ++result.failed;
    }
    NativeResult got = native_dispatch(std::string(key), args);
    if (agrees(*want.value, got)) {
      ++result.agree;
    } else if (result.disagreements.size() < 10) {
      result.disagreements.push_back(request + "\n  replay: " + answer + "\n  native: " + native_answer_text(got));
    }
  }
  return result;
}
