// The native dispatcher: key matching, inputs in pack order with their defaults, the bindings of
// the topic files, and the worked procedure end to end.
#include "model/dispatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <sstream>

#include "procedures/procedures.h"
#include "py/text.h"
#include "support/python_oracle.h"

namespace {

// The inputs the recording procedure received, as reprs.
std::vector<std::string> received;
// How many times record ran since call_recorded last reset it; tests read it to tell whether the
// dispatcher reached the procedure at all.
int calls = 0;

// Shared body of the recordN procedures. It bumps the call count, replaces received with the repr
// of each argument in the order given, and answers an empty dict so the dispatch ends with outputs
// rather than a refusal.
PyResult record(std::initializer_list<const Value*> args) {
  ++calls;
  received.clear();
  for (const Value* v : args) received.push_back(py_repr(*v));
  return py_dict_new({});
}
// Fixed-arity wrappers, so bind<> gets a procedure with exactly the pack's input count; each
// passes pointers to its by-value parameters, which stay alive until record returns.
PyResult record2(Value a, Value b) { return record({&a, &b}); }
PyResult record3(Value a, Value b, Value c) { return record({&a, &b, &c}); }
PyResult record4(Value a, Value b, Value c, Value d) { return record({&a, &b, &c, &d}); }
PyResult record8(Value a, Value b, Value c, Value d, Value e, Value f, Value g, Value h) {
  return record({&a, &b, &c, &d, &e, &f, &g, &h});
}

// Clears calls and received first, so after the call they describe only this dispatch. The
// signature is looked up by key on its own, so a test can pair a real signature with a recording
// binding instead of the real procedure.
NativeResult call_recorded(const char* key, const ProcedureBinding& binding, const NativeArgs& args) {
  calls = 0;
  received.clear();
  const NativeSignature* signature = native_signature(key);
  EXPECT_NE(signature, nullptr) << key;
  return native_call(*signature, binding, args);
}

// Shorthand for a numeric coerced input.
CoercedValue num(double x) { return CoercedValue::number(x); }

// Only the exact key dispatches: empty, case-changed, truncated, trailing-space and unknown keys
// all answer none, not outputs and not a refusal.
TEST(SolveNative, KeysMatchExactly) {
  NativeArgs args{{"T", num(298.15)}, {"p", num(85000.0)}};
  EXPECT_TRUE(native_dispatch("potential_temperature", args).is_outputs());
  for (const char* key : {"", "potential_temperaturE", "potential_temperatur", "potential_temperature ", "nothing"}) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(native_dispatch(key, args).is_none());
  }
}

// Each case must call the procedure once, with inputs in pack order and absent optionals filled.
// For example, seafloor_depth_age given only t gets its seven defaults; stream_power's absent
// third input arrives as None; an optional given equal to its default looks the same as an absent
// one; an extra unknown name is ignored.
TEST(SolveNative, DefaultsFillAbsentOptionalInputs) {
  struct Case {
    const char* key;
    ProcedureBinding binding;
    NativeArgs args;
    std::vector<std::string> want;
  };
  Case cases[] = {
      {"seafloor_depth_age",
       bind<record8>("seafloor_depth_age"),
       {{"t", num(1e15)}},
       {"1000000000000000.0", "2500.0", "1573.15", "273.15", "3e-05", "1e-06", "3300.0", "1000.0"}},
      {"stream_power",
       bind<record4>("stream_power"),
       {{"Q", num(10.0)}, {"S", num(0.01)}},
       {"10.0", "0.01", "None", "1000.0"}},
      {"blackbody_flux", bind<record2>("blackbody_flux"), {{"T", num(300.0)}}, {"300.0", "1.0"}},
      {"present optional equal to its default",
       bind<record2>("blackbody_flux"),
       {{"T", num(300.0)}, {"eps", num(1.0)}},
       {"300.0", "1.0"}},
      {"present optional",
       bind<record4>("stream_power"),
       {{"Q", num(10.0)}, {"S", num(0.01)}, {"w", num(3.0)}, {"extra", num(1.0)}},
       {"10.0", "0.01", "3.0", "1000.0"}},
      {"greenhouse_n_layers",
       bind<record3>("greenhouse_n_layers"),
       {{"S", num(1361.0)}, {"albedo", num(0.3)}, {"N", CoercedValue::integer(2)}},
       {"1361.0", "0.3", "2"}},
      {"gradient_wind",
       bind<record4>("gradient_wind"),
       {{"lat", num(45.0)}, {"R", num(1e6)}, {"Vg", num(10.0)}, {"flow", CoercedValue::text("cyclonic")}},
       {"45.0", "1000000.0", "10.0", "'cyclonic'"}},
      {"isochron_age",
       bind<record3>("isochron_age"),
       {{"x", CoercedValue::vector({1.0, 2.0})}, {"y", CoercedValue::vector({0.5, 0.25})}},
       {"[1.0, 2.0]", "[0.5, 0.25]", "1.42e-11"}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.key);
    // The key comes from the binding, because Case::key is sometimes only a description; it is
    // copied into a std::string to pass a C string.
    std::string key = c.binding.key.data();
    NativeResult r = call_recorded(key.c_str(), c.binding, c.args);
    EXPECT_TRUE(r.is_outputs());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(received, c.want);
  }
}

// A missing required input answers none and never calls the procedure, even when later inputs are
// present (stream_power without Q). The last check goes through the real binding with p missing.
TEST(SolveNative, MissingRequiredInputAnswersNoneWithoutCalling) {
  NativeResult r = call_recorded("wind_chill", bind<record2>("wind_chill"), {{"T", num(263.15)}});
  EXPECT_TRUE(r.is_none());
  EXPECT_EQ(calls, 0);
  r = call_recorded("stream_power", bind<record4>("stream_power"), {{"S", num(0.01)}, {"w", num(1.0)}});
  EXPECT_TRUE(r.is_none());
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(native_dispatch("potential_temperature", {{"T", num(298.15)}}).is_none());
}

// The signature table has 85 unique keys, and its inputs hold 20 Float and 5 None defaults in
// total; each count must fit NATIVE_MAX_INPUTS.
TEST(SolveNative, TableAndBindingsAgree) {
  std::set<std::string_view> keys;
  std::size_t with_float = 0, with_none = 0;
  for (const NativeSignature& s : native_signatures()) {
    EXPECT_TRUE(keys.insert(s.key).second) << s.key;
    // ASSERT, so the loop below never reads inputs beyond the fixed capacity.
    ASSERT_LE(s.count, NATIVE_MAX_INPUTS);
    for (std::size_t i = 0; i < s.count; ++i) {
      with_float += s.inputs[i].absent == NativeDefault::Float;
      with_none += s.inputs[i].absent == NativeDefault::None;
    }
  }
  EXPECT_EQ(keys.size(), 85u);
  EXPECT_EQ(with_float, 20u);
  EXPECT_EQ(with_none, 5u);
  // Every bound procedure is one of the capabilities, bound once, with as many inputs as the pack.
  std::set<std::string_view> bound;
  // Each entry of PROCEDURE_TOPICS is a function returning one topic's bindings.
  for (auto topic : PROCEDURE_TOPICS) {
    for (const ProcedureBinding& b : topic()) {
      SCOPED_TRACE(b.key);
      EXPECT_TRUE(bound.insert(b.key).second) << "bound twice";
      const NativeSignature* s = native_signature(b.key);
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(b.arity, s->count);
      // Compared by address: native_binding must hand back the very binding listed in the topic.
      EXPECT_EQ(native_binding(b.key), &b);
    }
  }
  // The worked procedure must be among the bound ones, so the loop cannot pass on empty topics
  // alone.
  EXPECT_TRUE(bound.count("potential_temperature"));
}

// The refusal message, or "-" for outputs or none, so a wrong kind of result shows as a mismatch.
std::string refusal(const NativeResult& r) { return r.is_refused() ? std::get<NativeRefused>(r.data).message : "-"; }

TEST(PotentialTemperature, WorkedExampleAndRefusals) {
  NativeResult r = native_dispatch("potential_temperature", {{"T", num(298.15)}, {"p", num(85000.0)}});
  ASSERT_TRUE(r.is_outputs());
  const NativeOutputs& out = std::get<NativeOutputs>(r.data);
  ASSERT_EQ(out.values.size(), 1u);
  EXPECT_EQ(out.values[0].first, "theta");
  // float(f"{298.15 * (100000.0 / 85000.0) ** 0.28571428571428564:.12g}") in CPython.
  EXPECT_EQ(json_write(out.values[0].second), "312.320747133");
  // An exact formula reports no residual.
  EXPECT_EQ(out.residual, 0.0);

  struct Case {
    double T, p;
    const char* want;
  };
  // Rows show the order of the checks. Finiteness comes first, and NaN T is refused by name. The
  // temperature range comes before the pressure range: 100 K at 10 Pa breaks both, yet the
  // temperature message wins. 99 Pa is 0.99 hPa, below the 1 hPa bound.
  Case cases[] = {
      {149.99, 85000.0, "temperature must lie between -123.15 and 76.85 °C"},
      {350.01, 85000.0, "temperature must lie between -123.15 and 76.85 °C"},
      {NAN, 85000.0, "T must be a finite number"},
      {298.15, INFINITY, "p must be a finite number"},
      {298.15, 99.0, "pressure must lie between 1 and 1100 hPa"},
      {100.0, 10.0, "temperature must lie between -123.15 and 76.85 °C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(refusal(native_dispatch("potential_temperature", {{"T", num(c.T)}, {"p", num(c.p)}})), c.want);
  }
  // At 100000 Pa the ratio is 1, so theta must print exactly as T. 150 and 350 being accepted
  // shows the temperature bounds are inclusive.
  for (double T : {150.0, 350.0, 288.15}) {
    NativeResult at_ref = native_dispatch("potential_temperature", {{"T", num(T)}, {"p", num(100000.0)}});
    ASSERT_TRUE(at_ref.is_outputs());
    EXPECT_EQ(std::get<NativeOutputs>(at_ref.data).values[0].second.number_text(), py_repr(Value::from_float(T)));
  }
}

// Random accepted inputs against the same formula in CPython, printed as clean_number prints.
TEST(PotentialTemperature, AgreesWithCPython) {
  // Fixed seed, so failures repeat. T spans the accepted range; p runs from 100 Pa (1 hPa) to
  // 110000 Pa (1100 hPa).
  std::mt19937_64 rng(17);
  std::uniform_real_distribution<double> T(150.0, 350.0), p(100.0, 110000.0);
  std::vector<std::pair<double, double>> inputs;
  std::ostringstream text;
  // Seventeen significant digits, so each double reaches Python's float() unchanged.
  text.precision(17);
  for (int i = 0; i < 3000; ++i) {
    inputs.emplace_back(T(rng), p(rng));
    text << inputs.back().first << " " << inputs.back().second << "\n";
  }
  // Rounding to 12 significant digits mirrors the native output; adding 0.0 turns a -0.0 into 0.0.
  const char* script =
      "import sys\n"
      "for line in sys.stdin:\n"
      "    T, p = map(float, line.split())\n"
      "    theta = T * (100000.0 / p) ** 0.28571428571428564\n"
      "    print(repr(float(f'{theta:.12g}') + 0.0))\n";
  std::vector<std::string> want;
  // python_run must return 0 and yield one line per input line.
  ASSERT_EQ(python_run(script, text.str(), [&](std::string_view line) { want.emplace_back(line); }), 0);
  ASSERT_EQ(want.size(), inputs.size());
  std::size_t differ = 0;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    NativeResult r =
        native_dispatch("potential_temperature", {{"T", num(inputs[i].first)}, {"p", num(inputs[i].second)}});
    ASSERT_TRUE(r.is_outputs());
    // Outputs of this size print without an exponent, so the JSON text is CPython's repr.
    const std::string& got = std::get<NativeOutputs>(r.data).values[0].second.number_text();
    // Every mismatch is counted, but only the first nine are reported, to keep the log short.
    if (got != want[i] && ++differ < 10)
      ADD_FAILURE() << inputs[i].first << " " << inputs[i].second << ": " << got << " vs " << want[i];
  }
  EXPECT_EQ(differ, 0u);
}

}  // namespace
