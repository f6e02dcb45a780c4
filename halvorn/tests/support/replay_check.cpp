/*
 * Compares native_dispatch with the Python replays on generated requests, and reads the embedded
 * pack's worked examples into native inputs. replay_tally runs a script that prints two lines per
 * request: the inputs, then the replay's answer. replay_args decodes each pair, native_dispatch
 * answers it, and replay_agrees judges it; replay_tally_add then sorts the result into the tally.
 * pack_example_args parses an entry's structured example into SI numbers, and pack_output_symbols
 * lists the entry's output order, both from a model loaded once.
 */
#include "support/replay_check.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "lib/finish.h"
#include "model/dispatch.h"
#include "pack/pack.h"
#include "support/python_oracle.h"
#include "support/replay_runner.h"

namespace {

// A non-number gives no value, and each caller picks its own fallback, such as 0.0 in replay_args.
std::optional<double> number(const Json& j) { return j.is_number() ? json_number_f64(j) : std::nullopt; }

// A number literal counts as integer text when it has no '.', 'e' or 'E': "3" does, "3.0" and
// "1e3" do not.
bool integer_text(std::string_view text) { return text.find_first_of(".eE") == std::string_view::npos; }

// The library's refusal for a failure of the formula that the replay reports.
bool library_refusal(const Json& want, const std::string& got) {
  // For a division by zero or an overflow, either the generic finish text or a per-input message
  // with the matching ending is accepted. NonFinite needs the exact text with the output's name,
  // and any other failure name never agrees.
  std::string_view failed = json_text(want, "failed");
  auto ends_with = [&](std::string_view tail) {
    return got.size() >= tail.size() && got.compare(got.size() - tail.size(), tail.size(), tail) == 0;
  };
  if (failed == "ZeroDivisionError")
    return got == FINISH_DIVIDES_BY_ZERO || ends_with(" makes the formula divide by zero");
  if (failed == "OverflowError") return got == FINISH_TOO_LARGE || ends_with(" makes the result too large to compute");
  if (failed == "NonFinite") return got == FINISH_NOT_FINITE + std::string(json_text(want, "output"));
  return false;
}

}  // namespace

// Strings become text and {"float": repr} objects become non-finite numbers. Only symbol N with
// integer text becomes an integer, so N=3 is an integer but N=3.0 a double. Numbers that cannot be
// read fall back to zero.
NativeArgs replay_args(const Json& inputs) {
  NativeArgs args;
  for (const auto& [symbol, value] : inputs.members()) {
    if (value.is_string()) {
      args.emplace(symbol, CoercedValue::text(value.as_string()));
    } else if (value.is_object()) {
      args.emplace(symbol, CoercedValue::number(std::strtod(std::string(json_text(value, "float")).c_str(), nullptr)));
    } else if (value.is_array()) {
      std::vector<double> xs;
      for (const Json& x : value.items()) xs.push_back(number(x).value_or(0.0));
      args.emplace(symbol, CoercedValue::vector(std::move(xs)));
    } else if (symbol == "N" && value.is_number() && integer_text(value.number_text())) {
      args.emplace(symbol, CoercedValue::integer(json_number_i64(value).value_or(0)));
    } else {
      args.emplace(symbol, CoercedValue::number(number(value).value_or(0.0)));
    }
  }
  return args;
}

bool replay_agrees(const Json& want, const NativeResult& got, std::string& why) {
  why.clear();
  if (const Json* outputs = want.find("outputs")) {
    if (got.is_outputs()) {
      const auto& values = std::get<NativeOutputs>(got.data).values;
      bool same = values.size() == outputs->members().size();
      // Doubles are compared by bit pattern, which is stricter than ==: 0.0 and -0.0 differ, NaNs
      // agree only with identical bits, and a missing number fails.
      for (std::size_t i = 0; same && i < values.size(); ++i) {
        const auto& [symbol, value] = outputs->members()[i];
        std::optional<double> a = number(value), b = number(values[i].second);
        same =
            values[i].first == symbol && a && b && std::bit_cast<std::uint64_t>(*a) == std::bit_cast<std::uint64_t>(*b);
      }
      if (same) return true;
    }
  } else if (want.find("refused")) {
    if (got.is_refused() && std::get<NativeRefused>(got.data).message == json_text(want, "refused")) return true;
  } else if (got.is_refused() && library_refusal(want, std::get<NativeRefused>(got.data).message)) {
    return true;
  }
  // Every path that does not return true ends here, including answers of different kinds, so why
  // always shows both answers.
  why = "replay " + json_write(want) + ", native " + native_answer_text(got);
  return false;
}

void replay_tally_add(ReplayTally& tally, const std::string& request, const Json& want, const NativeResult& got) {
  std::string why;
  // A disagreement counts only under differ; agreements are counted by the replay's kind of
  // answer. Only the first ten disagreements are written to the report.
  if (!replay_agrees(want, got, why)) {
    if (++tally.differ <= 10) tally.report += request + ": " + why + "\n";
  } else if (want.find("outputs")) {
    ++tally.outputs;
  } else if (want.find("refused")) {
    ++tally.refused;
  } else {
    ++tally.failed;
  }
}

ReplayTally replay_tally(std::string_view key, std::size_t n, std::string_view seed, double refused_share,
                         double spoiled_share) {
  // Non-finite inputs travel as {"float": "nan"} (JSON has no NaN or infinity).
  std::string script =
      "import json, math, random, sys\n"
      "sys.path.insert(0, '" QOR_SOURCE_DIR
      "/halvorn/tests/support/replays')\n"
      "import gen_inputs, registry\n"
      "key, n, seed, share, spoiled = sys.stdin.read().split()\n"
      "BAD = [math.nan, math.inf, -math.inf, -1e308, -1e9, -95.0, -1.0, -5e-324, -0.0, 0.0, 5e-324, 1e-320,\n"
      "       0.5, 1.0, 95.0, 199.99, 283.16, 360.5, 1e9, 1e308]\n"
      "rng = random.Random(f'{seed}:{key}:spoiled')\n"
      "def enc(v):\n"
      "    return {'float': repr(v)} if isinstance(v, float) and not math.isfinite(v) else v\n"
      "for req in gen_inputs.generate(key, int(n), seed, float(share)):\n"
      "    inputs = req['inputs']\n"
      "    numbers = sorted(s for s, v in inputs.items() if isinstance(v, float))\n"
      "    if numbers and rng.random() < float(spoiled):\n"
      "        for s in rng.sample(numbers, min(len(numbers), rng.choice([1, 2]))):\n"
      "            inputs[s] = rng.choice(BAD)\n"
      "    print(json.dumps({s: enc(v) for s, v in inputs.items()}))\n"
      "    print(json.dumps(registry.run(key, inputs), ensure_ascii=False))\n";
  // std::to_string writes each share with six decimals, e.g. 0.2 as "0.200000", so finer shares
  // are rounded before Python sees them.
  std::string input = std::string(key) + " " + std::to_string(n) + " " + std::string(seed) + " " +
                      std::to_string(refused_share) + " " + std::to_string(spoiled_share);
  std::vector<std::string> lines;
  ReplayTally tally;
  if (python_run(script, input, [&](std::string_view line) { lines.emplace_back(line); }) != 0 ||
      lines.size() != 2 * n) {
    tally.differ = 1;
    tally.report = "the replay did not answer " + std::to_string(n) + " requests";
    return tally;
  }
  for (std::size_t i = 0; i < n; ++i) {
    JsonParsed inputs = json_parse(lines[2 * i]), want = json_parse(lines[2 * i + 1]);
    ++tally.requests;
    // An unreadable pair still counts as a request and as a difference, and it is always reported.
    if (!inputs.ok() || !want.ok()) {
      ++tally.differ;
      tally.report += "unreadable replay line " + lines[2 * i] + "\n";
      continue;
    }
    replay_tally_add(tally, lines[2 * i], *want.value, native_dispatch(std::string(key), replay_args(*inputs.value)));
  }
  // The counts are printed only when QOR_REPLAY_N is set, so the default run stays quiet.
  if (std::getenv("QOR_REPLAY_N") != nullptr) {
    std::printf("%.*s: %zu requests, %zu outputs, %zu refused, %zu library refusals, %zu differ\n",
                static_cast<int>(key.size()), key.data(), tally.requests, tally.outputs, tally.refused, tally.failed,
                tally.differ);
  }
  return tally;
}

namespace {

const Model& pack_model() {
  // Loaded once; after a failed load the model is empty, so every lookup finds nothing and callers
  // get "no native pack entry".
  static const Model model = [] {
    PackLoaded loaded = load_pack();
    return loaded.ok() ? std::move(*loaded.model) : Model{};
  }();
  return model;
}

const Procedure* pack_procedure(std::string_view key) {
  const Model& model = pack_model();
  auto found = model.procedure_index.find(key);
  return found == model.procedure_index.end() ? nullptr : &model.procedures[found->second];
}

}  // namespace

NativeArgs pack_example_args(std::string_view key, std::string& why) {
  why.clear();
  const Procedure* procedure = pack_procedure(key);
  if (procedure == nullptr || !procedure->native) {
    why = "no native pack entry";
    return {};
  }
  const std::string& example = procedure->structured_example;
  // The example must read solve('key', symbol=value, ...). For solve('k', a='2 m', b=3), rest is
  // ", a='2 m', b=3": the first pass takes symbol a and value '2 m', and the second takes b and 3.
  std::string head = "solve('" + std::string(key) + "'";
  if (!example.starts_with(head) || !example.ends_with(")")) {
    why = "unexpected example " + example;
    return {};
  }
  NativeArgs args;
  std::string_view rest = std::string_view(example).substr(head.size(), example.size() - head.size() - 1);
  while (!rest.empty()) {
    // ", symbol=value" with value 'number unit' or a plain number
    std::size_t eq = rest.find('=');
    // end is searched for after the '=', so it finds the separator that follows the value; when
    // there is none, the value runs to the end.
    std::size_t end = rest.find(", ", eq);
    if (!rest.starts_with(", ") || eq == std::string_view::npos) {
      why = "unexpected example " + example;
      return {};
    }
    std::string symbol(rest.substr(2, eq - 2));
    std::string value(rest.substr(eq + 1, end == std::string_view::npos ? std::string_view::npos : end - eq - 1));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    auto input = procedure->input_index.find(symbol);
    if (input == procedure->input_index.end()) {
      why = "no input " + symbol;
      return {};
    }
    const std::string& kind = procedure->inputs[input->second].kind;
    std::string unit;
    // A quoted value carries its unit after the first space; a bare number has no unit.
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') {
      value = value.substr(1, value.size() - 2);
      std::size_t space = value.find(' ');
      if (space != std::string::npos) unit = value.substr(space + 1), value.resize(space);
    }
    auto k = pack_model().kinds.find(kind);
    // The unit must equal the SI unit the pack gives the input's kind; kind "number" or an unknown
    // kind expects no unit. A value in any other unit is rejected, not converted.
    std::string si = kind == "number" || k == pack_model().kinds.end() ? "" : k->second.unit;
    char* stop = nullptr;
    double x = std::strtod(value.c_str(), &stop);
    // The whole value must parse as a number; empty text or trailing characters are rejected.
    if (value.empty() || *stop != '\0' || unit != si) {
      why = "argument " + symbol + "=" + value + " " + unit + " is not a number in " + (si.empty() ? "no unit" : si);
      return {};
    }
    args.emplace(symbol, CoercedValue::number(x));
  }
  return args;
}

std::vector<std::string> pack_output_symbols(std::string_view key) {
  // Empty when the key has no pack entry; otherwise the symbols are in the entry's output order.
  std::vector<std::string> symbols;
  if (const Procedure* procedure = pack_procedure(key)) {
    for (const OutputSpec& out : procedure->outputs) symbols.push_back(out.symbol);
  }
  return symbols;
}
