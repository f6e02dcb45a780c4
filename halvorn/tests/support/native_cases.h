// Table-driven checks of procedures: each case a capability key, its inputs as the engine hands
// them to native_dispatch (SI values), and the answer as one line of native_answer_text
// ("symbol=value ..." or "refused: {message}"); and the same for a direct call of a procedure
// with runtime Values that the engine never passes (a Bool, a Float where an integer belongs).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "lib/finish.h"
#include "model/dispatch.h"
#include "support/pack_entry.h"
#include "support/replay_check.h"
#include "support/replay_requests.h"
#include "support/replay_runner.h"
#include "support/solve_text.h"

namespace native_cases {

inline constexpr double INF = std::numeric_limits<double>::infinity();
inline constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// The neighbouring doubles, for the edges of an accepted range.
inline double above(double x) { return std::nextafter(x, INF); }
inline double below(double x) { return std::nextafter(x, -INF); }

inline CoercedValue num(double x) { return CoercedValue::number(x); }
inline CoercedValue text(std::string t) { return CoercedValue::text(std::move(t)); }
inline CoercedValue integer(std::int64_t n) { return CoercedValue::integer(n); }

inline std::string refused(const std::string& message) { return "refused: " + message; }

inline std::string solve(const std::string& key, const NativeArgs& args) {
  return native_answer_text(native_dispatch(key, args));
}

// One output of an answer as a double (NaN when the answer has no such output).
inline double output(const std::string& key, const NativeArgs& args, const std::string& symbol) {
  NativeResult r = native_dispatch(key, args);
  if (!r.is_outputs()) return std::nan("");
  for (const auto& [s, v] : std::get<NativeOutputs>(r.data).values) {
    if (s == symbol) return std::stod(v.number_text());
  }
  return std::nan("");
}

inline std::string describe(const NativeArgs& args) {
  std::string out;
  for (const auto& [symbol, value] : args) {
    char buf[64];
    if (const double* x = std::get_if<double>(&value.data)) {
      std::snprintf(buf, sizeof buf, "%.17g", *x);
      out += " " + symbol + "=" + buf;
    } else if (const std::int64_t* n = std::get_if<std::int64_t>(&value.data)) {
      out += " " + symbol + "=" + std::to_string(*n);
    } else if (const std::string* t = std::get_if<std::string>(&value.data)) {
      out += " " + symbol + "='" + *t + "'";
    } else {
      out += " " + symbol + "=?";
    }
  }
  return out;
}

struct NativeCase {
  const char* key;
  NativeArgs args;
  std::string want;  // the answer line
};

inline void check_native_cases(std::initializer_list<NativeCase> cases) {
  for (const NativeCase& c : cases) {
    SCOPED_TRACE(std::string(c.key) + describe(c.args));
    EXPECT_EQ(solve(c.key, c.args), c.want);
  }
}

// A case with number inputs only (SI values), answered by solve_text.
struct NumberCase {
  const char* key;
  NumberInputs inputs;
  const char* want;  // the answer line
};

inline void expect_number_cases(std::initializer_list<NumberCase> cases) {
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " -> " + c.want);
    EXPECT_EQ(solve_text(c.key, c.inputs), c.want);
  }
}

// A comparison with the replays in which every one of `n` requests agrees; its counts are printed
// for the record.
inline void expect_agreement(const char* key, const ReplayComparison& c, std::size_t n) {
  EXPECT_EQ(c.requests, n);
  EXPECT_EQ(c.agree, c.requests);
  for (const std::string& d : c.disagreements) ADD_FAILURE() << d;
  std::printf("%s: %zu requests, %zu outputs, %zu refused, %zu library refusals, %zu agree\n", key, c.requests,
              c.outputs, c.refused, c.failed, c.agree);
}

inline void expect_agreement(const char* key, const ReplayTally& t, std::size_t n) {
  EXPECT_EQ(t.requests, n);
  EXPECT_EQ(t.differ, 0u) << t.report;
  std::printf("%s: %zu requests, %zu outputs, %zu refused, %zu library refusals, %zu differ\n", key, t.requests,
              t.outputs, t.refused, t.failed, t.differ);
}

// The work steps native_dispatch counts for these inputs.
inline std::uint64_t native_steps(const std::string& key, const NativeArgs& args) {
  std::uint64_t before = work_budget().steps;
  native_dispatch(key, args);
  return work_budget().steps - before;
}

struct StepCase {
  const char* key;
  NativeArgs args;
  std::uint64_t steps;
};

inline void expect_native_steps(std::initializer_list<StepCase> cases) {
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(native_steps(c.key, c.args), c.steps);
  }
}

// The same on number inputs only (SI values), counted by solve_steps.
struct NumberStepCase {
  const char* key;
  NumberInputs inputs;
  std::uint64_t steps;
};

inline void expect_number_steps(std::initializer_list<NumberStepCase> cases) {
  for (const NumberStepCase& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(solve_steps(c.key, c.inputs), c.steps);
  }
}

// native_dispatch with only `allowed` more work steps; the budget is restored afterwards.
inline NativeResult solve_within(const std::string& key, const NativeArgs& args, std::uint64_t allowed) {
  WorkBudget saved = work_budget();
  work_budget().limit = work_budget().steps + allowed;
  NativeResult r = native_dispatch(key, args);
  work_budget() = saved;
  return r;
}

// The embedded pack's entries and the procedures agree: the inputs in pack order are the
// dispatcher's, and the worked example answers the pack's outputs in the pack's order.
inline void expect_pack_entries_agree(std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    SCOPED_TRACE(key);
    std::string why;
    NativeArgs args = pack_example_args(key, why);
    ASSERT_EQ(why, "");
    const NativeSignature* signature = native_signature(key);
    ASSERT_NE(signature, nullptr);
    ASSERT_EQ(args.size(), signature->count);
    for (std::size_t i = 0; i < signature->count; ++i)
      EXPECT_TRUE(args.count(std::string(signature->inputs[i].symbol)));
    NativeResult r = native_dispatch(key, args);
    ASSERT_TRUE(r.is_outputs()) << native_answer_text(r);
    std::vector<std::string> symbols;
    for (const auto& [symbol, value] : std::get<NativeOutputs>(r.data).values) symbols.push_back(symbol);
    EXPECT_EQ(symbols, pack_output_symbols(key));
  }
}

// A capability's pack entry as its procedure is written for it: the name, the structured worked
// example and that example's inputs.
struct PackEntryCase {
  const char* key;
  const char* name;
  const char* example;
  NativeArgs args;
};

inline void expect_pack_entries(std::initializer_list<PackEntryCase> entries) {
  for (const PackEntryCase& e : entries) {
    SCOPED_TRACE(e.key);
    EXPECT_EQ(pack_entry_mismatches(e.key, e.name, e.example, e.args), std::vector<std::string>{});
  }
}

// Requests of `key` written by the test (inputs object texts), each answered by the replay and by
// native_dispatch: every one agrees, and among them are answers and refusals both.
struct RequestDraw {
  const char* key;
  std::vector<std::string> requests;
};

inline void expect_requests_agree(std::initializer_list<RequestDraw> draws) {
  for (const RequestDraw& d : draws) {
    SCOPED_TRACE(d.key);
    ReplayTally c = replay_requests(d.key, d.requests);
    EXPECT_GT(c.outputs, 0u);
    EXPECT_GT(c.refused, 0u);
    expect_agreement(d.key, c, d.requests.size());
  }
}

// A direct call of the bound procedure with these Values in pack order, finished as native_dispatch
// finishes it.
inline std::string call_direct(const std::string& key, std::vector<Value> args) {
  const ProcedureBinding* binding = native_binding(key);
  if (binding == nullptr || binding->arity != args.size()) return "no such binding";
  return native_answer_text(finish_native(binding->fn(args)));
}

// The worked example of each case's pack entry: its inputs in pack order, the outputs in the pack's
// output order, the answer the case wants.
inline void expect_pack_worked_examples(std::span<const NumberCase> cases) {
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.key);
    std::string why;
    NativeArgs args = pack_example_args(c.key, why);
    ASSERT_EQ(why, "");
    NativeResult r = native_dispatch(c.key, args);
    ASSERT_TRUE(r.is_outputs()) << native_answer_text(r);
    std::vector<std::string> symbols;
    for (const auto& [symbol, value] : std::get<NativeOutputs>(r.data).values) symbols.push_back(symbol);
    EXPECT_EQ(symbols, pack_output_symbols(c.key));
    EXPECT_EQ(native_answer_text(r), c.want);
  }
}

// Every key compared with its replay on `n` seeded requests (QOR_REPLAY_N raises it locally); the
// counts are printed for the record.
inline void expect_replays_agree(std::initializer_list<const char*> keys, const char* seed, std::size_t n = 300,
                                 double moved_share = 0.2) {
  for (const char* key : keys) {
    SCOPED_TRACE(key);
    ReplayComparison r = replay_compare(key, replay_count(n), seed, moved_share);
    for (const std::string& d : r.disagreements) ADD_FAILURE() << d;
    EXPECT_EQ(r.agree, r.requests);
    EXPECT_GT(r.outputs, r.requests / 2);
    EXPECT_GT(r.refused, 0u);
    std::printf("%-36s %zu of %zu agree (%zu outputs, %zu refused, %zu failed)\n", key, r.agree, r.requests, r.outputs,
                r.refused, r.failed);
  }
}

}  // namespace native_cases
