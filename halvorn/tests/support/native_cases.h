// Table-driven checks of procedures: each case a capability key, its inputs as the engine hands
// them to solve_native (SI values), and the answer as one line of native_answer_text
// ("symbol=value ..." or "refused: {message}"); and the same for a direct call of a procedure
// with runtime Values that the engine never passes (a Bool, a Float where an integer belongs).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "lib/dispatch.h"
#include "lib/finish.h"
#include "support/replay_runner.h"

namespace native_cases {

inline CoercedValue num(double x) { return CoercedValue::number(x); }
inline CoercedValue text(std::string t) { return CoercedValue::text(std::move(t)); }
inline CoercedValue integer(std::int64_t n) { return CoercedValue::integer(n); }

inline std::string refused(const std::string& message) { return "refused: " + message; }

inline std::string solve(const std::string& key, const NativeArgs& args) {
  return native_answer_text(solve_native(key, args));
}

// One output of an answer as a double (NaN when the answer has no such output).
inline double output(const std::string& key, const NativeArgs& args, const std::string& symbol) {
  NativeResult r = solve_native(key, args);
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

// A direct call of the bound procedure with these Values in pack order, finished as solve_native
// finishes it.
inline std::string call_direct(const std::string& key, std::vector<Value> args) {
  const ProcedureBinding* binding = native_binding(key);
  if (binding == nullptr || binding->arity != args.size()) return "no such binding";
  return native_answer_text(finish_native(binding->fn(args)));
}

// Every key compared with its replay on `n` seeded requests (QOR_REPLAY_N raises it locally); the
// counts are printed for the record.
inline void expect_replays_agree(std::initializer_list<const char*> keys, const char* seed, std::size_t n = 300) {
  for (const char* key : keys) {
    SCOPED_TRACE(key);
    ReplayComparison r = replay_compare(key, replay_count(n), seed);
    for (const std::string& d : r.disagreements) ADD_FAILURE() << d;
    EXPECT_EQ(r.agree, r.requests);
    EXPECT_GT(r.outputs, r.requests / 2);
    EXPECT_GT(r.refused, 0u);
    std::printf("%-36s %zu of %zu agree (%zu outputs, %zu refused, %zu failed)\n", key, r.agree, r.requests, r.outputs,
                r.refused, r.failed);
  }
}

}  // namespace native_cases
