/*
 * Drives the Python replays through one driver script per run and checks each of their answers
 * against native_dispatch. generated and given build command lines for run: either a generate
 * command or literal request objects. The script prints each request and the replay's answer,
 * separated by a tab. run parses both halves, turns the inputs into NativeArgs with args_of,
 * dispatches natively and judges the result with agrees. The Tally counts which kind of answer the
 * replay gave and keeps up to ten disagreeing lines.
 */
#include "support/procedure_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "lib/finish.h"
#include "model/dispatch.h"
#include "pycore/value.h"
#include "support/python_oracle.h"
#include "support/replay_runner.h"

namespace procedure_check {

namespace {

// Reads command lines on standard input: a request object is answered as it stands, an object
// {"generate": key, "n": n, "seed": s, "refused": share, "moved": share} by the generator's
// requests, a share of them with one input moved to an arbitrary value (inside or outside its range,
// zero, the smallest and largest doubles, infinite, NaN). Writes one
// line per request: the request, a tab, the replay's answer. Non-finite inputs travel as strings.
std::string driver_script() {
  // The replays directory is spliced into a single-quoted Python literal. wire writes non-finite
  // floats as their repr strings because JSON has no such numbers, and unwire turns them back
  // before the replay sees them. The moving RNG is seeded from the seed and the key, so the same
  // seed moves the same inputs on every run.
  return std::string(
             "import sys, json, math, random\n"
             "sys.path.insert(0, '") +
         QOR_SOURCE_DIR +
         "/halvorn/tests/support/replays')\n"
         "import gen_inputs, registry\n"
         "def wire(v):\n"
         "    if isinstance(v, float) and not math.isfinite(v):\n"
         "        return repr(v)\n"
         "    return v\n"
         "def unwire(v):\n"
         "    return float(v) if v in ('inf', '-inf', 'nan') else v\n"
         "def emit(req):\n"
         "    inputs = {k: unwire(v) for k, v in req.get('inputs', {}).items()}\n"
         "    want = registry.run(req['key'], inputs)\n"
         "    sent = {'key': req['key'], 'inputs': {k: wire(v) for k, v in inputs.items()}}\n"
         "    print(json.dumps(sent, separators=(',', ':')) + '\\t' +\n"
         "          json.dumps(want, separators=(',', ':'), ensure_ascii=False))\n"
         "def move(rng, v):\n"
         "    if not isinstance(v, float):\n"
         "        return v\n"
         "    m = abs(v) * 4 + 10\n"
         "    return rng.choice([rng.uniform(-m, m), -v, v * (1 + 1e-9), v * (1 - 1e-9), 0.0, -0.0, 5e-324,\n"
         "                       -5e-324, 1e308, -1e308, math.inf, -math.inf, math.nan])\n"
         "for line in sys.stdin:\n"
         "    cmd = json.loads(line)\n"
         "    if 'generate' in cmd:\n"
         "        rng = random.Random(f\"{cmd['seed']}:{cmd['generate']}:moved\")\n"
         "        for req in gen_inputs.generate(cmd['generate'], cmd['n'], cmd['seed'], cmd['refused']):\n"
         "            if req['inputs'] and rng.random() < cmd['moved']:\n"
         "                symbol = rng.choice(sorted(req['inputs']))\n"
         "                req['inputs'][symbol] = move(rng, req['inputs'][symbol])\n"
         "            emit(req)\n"
         "    else:\n"
         "        emit(cmd)\n";
}

double number_of(const Json& v) {
  // A string is a non-finite number written by wire, such as "inf", and strtod reads it back. A
  // value that is not a readable number becomes NaN.
  if (v.is_string()) return std::strtod(v.as_string().c_str(), nullptr);
  return json_number_f64(v).value_or(NAN);
}

// Arrays become vector inputs and every other value a double; there is no text or integer case
// here, unlike replay_args.
NativeArgs args_of(const Json& inputs) {
  NativeArgs args;
  for (const auto& [symbol, v] : inputs.members()) {
    if (v.is_array()) {
      std::vector<double> xs;
      for (const Json& x : v.items()) xs.push_back(number_of(x));
      args.emplace(symbol, CoercedValue::vector(std::move(xs)));
    } else {
      args.emplace(symbol, CoercedValue::number(number_of(v)));
    }
  }
  return args;
}

bool same_double(const Json& a, const Json& b) {
  double x = number_of(a), y = number_of(b);
  // Equal value and equal sign, so 0.0 against -0.0 fails (== alone would accept it), while any
  // two NaNs agree (== alone would reject them).
  return (x == y && std::signbit(x) == std::signbit(y)) || (std::isnan(x) && std::isnan(y));
}

// Whether the native answer agrees with the replay's answer `want`.
bool agrees(const Json& want, const NativeResult& got) {
  // The replay's answer is read as outputs, then refused, then failed. Outputs must match symbol
  // by symbol, in the replay's order.
  if (want.find("outputs")) {
    if (!got.is_outputs()) return false;
    const auto& values = std::get<NativeOutputs>(got.data).values;
    const auto& expected = want.find("outputs")->members();
    if (values.size() != expected.size()) return false;
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (values[i].first != expected[i].first || !same_double(values[i].second, expected[i].second)) return false;
    }
    return true;
  }
  if (want.find("refused"))
    return got.is_refused() && std::get<NativeRefused>(got.data).message == json_text(want, "refused");
  // A replay failure maps to the library's fixed refusal text, with NonFinite adding the output's
  // name. A failure name not listed leaves library empty, and then only a native none agrees.
  std::string_view failure = json_text(want, "failed");
  std::string library;
  if (failure == "ZeroDivisionError") library = FINISH_DIVIDES_BY_ZERO;
  if (failure == "OverflowError") library = FINISH_TOO_LARGE;
  if (failure == "NonFinite") library = std::string(FINISH_NOT_FINITE) + std::string(json_text(want, "output"));
  if (library.empty()) return got.is_none();
  return got.is_refused() && std::get<NativeRefused>(got.data).message == library;
}

Tally run(const std::string& commands) {
  Tally tally;
  std::vector<std::string> lines;
  int status = python_run(driver_script(), commands, [&](std::string_view line) { lines.emplace_back(line); });
  // The failure is recorded, but any lines already produced are still checked.
  EXPECT_EQ(status, 0) << "the replay driver failed";
  for (const std::string& line : lines) {
    std::size_t tab = line.find('\t');
    JsonParsed request = json_parse(std::string_view(line).substr(0, tab));
    JsonParsed want = json_parse(std::string_view(line).substr(tab + 1));
    // Both halves are parsed before the tab is checked; a line counts as a request only when it
    // has a tab and both halves parse.
    if (tab == std::string::npos || !request.ok() || !want.ok()) {
      ADD_FAILURE() << "unreadable replay line: " << line;
      continue;
    }
    ++tally.requests;
    tally.outputs += want.value->find("outputs") != nullptr;
    tally.refused += want.value->find("refused") != nullptr;
    tally.failed += want.value->find("failed") != nullptr;
    NativeResult got =
        native_dispatch(std::string(json_text(*request.value, "key")), args_of(*request.value->find("inputs")));
    if (agrees(*want.value, got)) {
      ++tally.agree;
    } else if (tally.disagreements.size() < 10) {
      tally.disagreements.push_back(line.substr(0, tab) + " replay " + json_write(*want.value) + " native " +
                                    native_answer_text(got));
    }
  }
  return tally;
}

}  // namespace

Tally generated(std::string_view key, std::size_t n, std::string_view seed, double refused_share, double moved_share) {
  std::ostringstream command;
  // Seventeen significant digits write the shares so that Python reads back the same doubles.
  command.precision(17);
  command << "{\"generate\":" << json_quote(key) << ",\"n\":" << n << ",\"seed\":" << json_quote(seed)
          << ",\"refused\":" << refused_share << ",\"moved\":" << moved_share << "}\n";
  return run(command.str());
}

Tally given(const std::vector<std::string>& requests) {
  std::string commands;
  for (const std::string& r : requests) commands += r + "\n";
  return run(commands);
}

void expect_generated_agree(std::initializer_list<const char*> keys, std::string_view seed, std::size_t n) {
  // The request-count expectation uses this adjusted n, so the generator must yield exactly that
  // many requests.
  n = replay_count(n);
  for (const char* key : keys) {
    SCOPED_TRACE(key);
    Tally t = generated(key, n, seed);
    EXPECT_EQ(t.requests, n);
    EXPECT_EQ(t.agree, t.requests);
    for (const std::string& d : t.disagreements) ADD_FAILURE() << d;
    std::printf("[ replays  ] %s: %zu of %zu agree (%zu outputs, %zu refused, %zu failed)\n", key, t.agree, t.requests,
                t.outputs, t.refused, t.failed);
  }
}

}  // namespace procedure_check
