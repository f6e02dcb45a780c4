/*
 * Runs the Python replays as an oracle and compares their answers with solve_native. Each
 * replay_compare variant builds stdin text for one Python driver. run_replays runs that text
 * through python_run and expects a request line and an answer line per request. It rebuilds each
 * request's arguments with replay_request_args and checks the native result with agrees, which
 * also counts the kind of agreement. replay_formulas and formula_text form a separate path: lib.py
 * functions are called directly, and native formula results are rendered as the same lines, so the
 * two lists compare entry by entry.
 */
#include "support/replay_oracle.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>

#include "lib/dispatch.h"
#include "lib/finish.h"
#include "py/text.h"
#include "support/python_oracle.h"

namespace {

// Reads request lines, or "key<TAB>n<TAB>seed<TAB>share" lines that generate requests, and writes
// for each request the request line and the replay's answer line.
constexpr const char* DRIVER = R"(import json, sys
sys.path.insert(0, REPLAYS)
import gen_inputs, registry
def emit(req):
    print(json.dumps(req, separators=(",", ":")))
    answer = registry.run(req["key"], req.get("inputs", {}))
    print(json.dumps(answer, separators=(",", ":"), ensure_ascii=False))
for line in sys.stdin:
    if line.startswith("{"):
        emit(json.loads(line))
        continue
    key, n, seed, share = line.rstrip("\n").split("\t")
    for req in gen_inputs.generate(key, int(n), seed, float(share)):
        emit(req)
)";

// Compares the bit patterns, so 0.0 and -0.0 differ while two NaNs with the same bits agree; a
// member that does not read as a double makes the pair disagree.
bool same_double(const Json& a, const Json& b) {
  std::optional<double> x = json_number_f64(a), y = json_number_f64(b);
  return x && y && std::bit_cast<std::uint64_t>(*x) == std::bit_cast<std::uint64_t>(*y);
}

// Our answer in the replay's format, for the report.
std::string describe(const NativeResult& r) {
  if (r.is_refused()) return json_write(Json::object({{"refused", Json::string(std::get<NativeRefused>(r.data).message)}}));
  if (r.is_none()) return "{\"none\"}";
  Json::Object outputs;
  for (const auto& [symbol, value] : std::get<NativeOutputs>(r.data).values) outputs.emplace_back(symbol, value);
  return json_write(Json::object({{"outputs", Json::object(std::move(outputs))}}));
}

// Tries the replay's answer kinds in order: outputs, then refused, then failed. Outputs must match
// pair by pair in order, in symbol and bits, and any other answer needs a native refusal. For a
// failure the refusal must be the bare constant or a message ending in the matching phrase; for
// NonFinite with output "T" it must be FINISH_NOT_FINITE + "T". Only an agreement bumps one of
// tally's counters.
bool agrees(const Json& want, const NativeResult& got, ReplayComparison& tally) {
  if (const Json* outputs = want.find("outputs")) {
    if (!got.is_outputs()) return false;
    const auto& values = std::get<NativeOutputs>(got.data).values;
    const Json::Object& expected = outputs->members();
    if (values.size() != expected.size()) return false;
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (values[i].first != expected[i].first || !same_double(values[i].second, expected[i].second)) return false;
    }
    ++tally.solved;
    return true;
  }
  if (!got.is_refused()) return false;
  const std::string& message = std::get<NativeRefused>(got.data).message;
  if (const Json* refused = want.find("refused")) {
    if (!refused->is_string() || refused->as_string() != message) return false;
    ++tally.refused;
    return true;
  }
  // A want with none of the three members, a failed member that is not text, or a failure kind not
  // listed below is a disagreement.
  const Json* failed = want.find("failed");
  if (!failed || !failed->is_string()) return false;
  const std::string& kind = failed->as_string();
  bool ok = false;
  if (kind == "ZeroDivisionError") {
    ok = message == FINISH_DIVIDES_BY_ZERO || message.ends_with(" makes the formula divide by zero");
  } else if (kind == "OverflowError") {
    ok = message == FINISH_TOO_LARGE || message.ends_with(" makes the result too large to compute");
  } else if (kind == "NonFinite") {
    const Json* output = want.find("output");
    ok = output && output->is_string() && message == FINISH_NOT_FINITE + output->as_string();
  }
  if (ok) ++tally.failed;
  return ok;
}

}  // namespace

// Only a whole positive decimal counts: "500" gives 500, while "", "0", "12x" or an unset variable
// give fallback.
std::size_t replay_samples(std::size_t fallback) {
  const char* text = std::getenv("QOR_REPLAY_SAMPLES");
  if (text == nullptr) return fallback;
  char* end = nullptr;
  unsigned long long n = std::strtoull(text, &end, 10);
  return end != text && *end == '\0' && n > 0 ? static_cast<std::size_t>(n) : fallback;
}

// A request without an inputs object gives empty args. Only greenhouse_n_layers reads N as an
// Integer, and if json_number_i64 gives no value, N is left out. An array item that is not a
// number becomes NaN, so a spoiled list still reaches the library. Inputs of any other JSON type
// are dropped.
NativeArgs replay_request_args(const Json& request) {
  NativeArgs args;
  const Json* key = request.find("key");
  const Json* inputs = request.find("inputs");
  if (!inputs || !inputs->is_object()) return args;
  bool integer_n = key && key->is_string() && key->as_string() == "greenhouse_n_layers";
  for (const auto& [symbol, value] : inputs->members()) {
    if (value.is_number()) {
      if (integer_n && symbol == "N") {
        if (std::optional<std::int64_t> n = json_number_i64(value)) args.emplace(symbol, CoercedValue::integer(*n));
      } else if (std::optional<double> x = json_number_f64(value)) {
        args.emplace(symbol, CoercedValue::number(*x));
      }
    } else if (value.is_string()) {
      args.emplace(symbol, CoercedValue::text(value.as_string()));
    } else if (value.is_array()) {
      std::vector<double> xs;
      for (const Json& item : value.items()) xs.push_back(json_number_f64(item).value_or(NAN));
      args.emplace(symbol, CoercedValue::vector(std::move(xs)));
    }
  }
  return args;
}

namespace {

// Prefixes the driver with REPLAYS, the replays directory as a Python string literal. Anything but
// status 0 with exactly two lines per request is one disagreement with no counts, since lines
// could no longer be paired. Each pair is then parsed and solved with `key`, not the key in the
// line, and unreadable pairs still count as requests.
ReplayComparison run_replays(std::string_view key, const std::string& input, std::size_t n) {
  ReplayComparison out;
  std::string script = std::string("REPLAYS = ") + json_quote(QOR_SOURCE_DIR "/halvorn/tests/support/replays") + "\n" + DRIVER;
  std::vector<std::string> lines;
  int status = python_run(script, input, [&](std::string_view line) { lines.emplace_back(line); });
  if (status != 0 || lines.size() != 2 * n) {
    out.disagreements.push_back("the replay did not run: status " + std::to_string(status) + ", " +
                                std::to_string(lines.size()) + " lines");
    return out;
  }
  for (std::size_t i = 0; i < lines.size(); i += 2) {
    ++out.requests;
    JsonParsed request = json_parse(lines[i]);
    JsonParsed want = json_parse(lines[i + 1]);
    if (!request.ok() || !want.ok()) {
      out.disagreements.push_back("unreadable replay lines: " + lines[i] + " / " + lines[i + 1]);
      continue;
    }
    NativeResult got = solve_native(std::string(key), replay_request_args(*request.value));
    if (!agrees(*want.value, got, out))
      out.disagreements.push_back(lines[i] + "\n  replay: " + lines[i + 1] + "\n  ours:   " + describe(got));
  }
  return out;
}

}  // namespace

// Sends one tab-separated generator line that the driver splits into four fields, so none may hold
// a tab or newline; std::to_string writes 0.25 as "0.250000".
ReplayComparison replay_compare(std::string_view key, std::size_t n, std::string_view seed, double refused_share) {
  std::string input = std::string(key) + "\t" + std::to_string(n) + "\t" + std::string(seed) + "\t" +
                      std::to_string(refused_share) + "\n";
  return run_replays(key, input, n);
}

ReplayComparison replay_compare_inputs(std::string_view key, const std::vector<ReplayInputs>& requests) {
  std::string input;
  for (const ReplayInputs& inputs : requests) {
    Json::Object members;
    for (const auto& [symbol, x] : inputs) {
      // Python's repr of a finite double is a JSON number that reads back to the same double.
      members.emplace_back(symbol, Json::number(py_repr(Value::from_float(x))));
    }
    input += json_write(Json::object({{"key", Json::string(std::string(key))}, {"inputs", Json::object(std::move(members))}}));
    input += "\n";
  }
  return run_replays(key, input, requests.size());
}

// Each line must start with "{" for the driver to read it as a request, and must hold no newline.
ReplayComparison replay_compare_lines(std::string_view key, const std::vector<std::string>& lines) {
  std::string input;
  for (const std::string& line : lines) input += line + "\n";
  return run_replays(key, input, lines.size());
}

// For each request and each range in order, a first draw u picks lo when u < 0.03 and hi when u <
// 0.06. Otherwise a second draw places x between the bounds, so each bound comes up about 3% of
// the time; u = 0.5 with a second draw of 0.25 on [10, 30] gives 15.
std::vector<ReplayInputs> replay_draw(std::size_t n, std::uint64_t seed, std::initializer_list<ReplayRange> ranges) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<ReplayInputs> out(n);
  for (ReplayInputs& inputs : out) {
    for (const ReplayRange& r : ranges) {
      double u = unit(rng);
      double x = u < 0.03 ? r.lo : u < 0.06 ? r.hi : r.lo + (r.hi - r.lo) * unit(rng);
      inputs.emplace_back(r.symbol, x);
    }
  }
  return out;
}

// Each call goes as one JSON array line with its arguments as Python reprs, so the doubles arrive
// unchanged. A failed run, or a line count that differs from the number of calls, gives an empty
// vector rather than a partial list.
std::vector<std::string> replay_formulas(const std::vector<FormulaCall>& calls) {
  std::string script = std::string("REPLAYS = ") + json_quote(QOR_SOURCE_DIR "/halvorn/tests/support/replays") + "\n" +
                       R"(import json, sys
sys.path.insert(0, REPLAYS)
import lib
for line in sys.stdin:
    name, *args = json.loads(line)
    if name == "theta_e_bolton" and len(args) == 3:
        args.append(True)
    if name == "lcl_exact" and len(args) == 3:
        args.append(None)
    try:
        print(repr(getattr(lib, name)(*args)))
    except ValueError as e:
        print("refused: " + str(e))
    except Exception as e:
        print(type(e).__name__)
)";
  std::string input;
  for (const FormulaCall& c : calls) {
    Json::Array items{Json::string(c.function)};
    for (double x : c.args) items.push_back(Json::number(py_repr(Value::from_float(x))));
    input += json_write(Json::array(std::move(items))) + "\n";
  }
  std::vector<std::string> out;
  int status = python_run(script, input, [&](std::string_view line) { out.emplace_back(line); });
  if (status != 0 || out.size() != calls.size()) out.clear();
  return out;
}

// Mirrors the lines the replay_formulas script prints, so a native result and the replay's line
// for the same call can be compared as plain strings.
std::string formula_text(const PyResult& result) {
  if (result.ok()) return py_repr(result.value());
  const PyError& e = result.error();
  switch (e.kind) {
    case PyErrorKind::Value:
      return "refused: " + e.message;
    case PyErrorKind::ZeroDivision:
      return "ZeroDivisionError";
    case PyErrorKind::Overflow:
      return "OverflowError";
    default:
      return py_error_kind_name(e.kind);
  }
}
