// Registration: the one registry record, the Model built once whichever thread asks first, its
// native slot, the pack's capabilities against the dispatch table, and a broken pack failing the
// same way on every call.
#include "model/registry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "lib/finish.h"
#include "model/dispatch.h"
#include "panic.h"
#include "panic_quiet.h"
#include "support/replay_runner.h"
#include "support/solve_text.h"

namespace {

std::atomic<int> loads{0};

PackLoaded counted_load() {
  ++loads;
  return load_pack();
}
PackLoaded broken_load() {
  ++loads;
  return pack_load_text("{\"kinds\": {}, \"relations\": 3}");
}
PackLoaded unreadable_load() { return pack_load_text("{\"kinds\"\t: [\n"); }

// Silences the default panic line for the scope.
struct QuietPanics {
  PanicHook saved = panic_set_hook([](const std::string&) {});
  ~QuietPanics() { panic_set_hook(saved); }
};

std::string panic_of(ModelSlot& slot) {
  try {
    slot.get();
  } catch (const Panic& p) {
    return p.message();
  }
  return "no panic";
}

TEST(Registry, OneRecordForHalvorn) {
  std::span<const ModelEntry> registry = model_registry();
  ASSERT_EQ(registry.size(), 1u);
  EXPECT_EQ(registry[0].id, "halvorn");
  EXPECT_EQ(&registry[0].model(), &shared_model());
  // The model document, when the program holds one, is a JSON object.
  if (!registry[0].document.empty()) {
    EXPECT_EQ(registry[0].document.front(), '{');
  }
}

TEST(Registry, SharedModelIsBuiltOnceWithTheDispatcher) {
  const Model& model = shared_model();
  EXPECT_EQ(&shared_model(), &model);
  EXPECT_EQ(model.model, "halvorn");
  EXPECT_EQ(model.native, &native_dispatch);
  NativeResult r = model.native("potential_temperature",
                                {{"T", CoercedValue::number(298.15)}, {"p", CoercedValue::number(85000.0)}});
  EXPECT_EQ(native_answer_text(r), "theta=312.320747133");
}

// Every capability of the pack is native and one of the dispatcher's keys, with the same inputs in
// the same order, and the optional ones exactly those with a default; a bound procedure answers
// the pack's outputs in the pack's order.
TEST(Registry, PackCapabilitiesMatchTheDispatchTable) {
  const Model& model = shared_model();
  EXPECT_GE(model.procedures.size(), 43u);
  std::set<std::string> keys;
  for (const Procedure& p : model.procedures) {
    SCOPED_TRACE(p.key);
    EXPECT_TRUE(keys.insert(p.key).second);
    EXPECT_TRUE(p.native);
    const NativeSignature* s = native_signature(p.key);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(p.inputs.size(), s->count);
    for (std::size_t i = 0; i < s->count; ++i) {
      EXPECT_EQ(p.inputs[i].symbol, s->inputs[i].symbol);
      EXPECT_EQ(p.inputs[i].required, s->inputs[i].absent == NativeDefault::Required) << p.inputs[i].symbol;
    }
  }
  // The outputs of the procedures of this package's worked examples.
  struct Case {
    const char* key;
    NumberInputs inputs;
  };
  Case cases[] = {
      {"potential_temperature", {{"T", 298.15}, {"p", 85000.0}}},
      {"temperature_from_potential_temperature", {{"theta", 300.0}, {"p", 70000.0}}},
      {"virtual_temperature", {{"T", 303.15}, {"w", 0.02}}},
      {"scale_height", {{"T", 288.15}}},
      {"standard_atmosphere_pressure", {{"z", 1500.0}}},
      {"standard_atmosphere_height", {{"p", 50000.0}}},
      {"pressure_with_lapse_rate", {{"p0", 101325.0}, {"T0", 288.15}, {"gamma", 0.0065}, {"z", 3000.0}}},
      {"saturation_vapor_pressure", {{"T", 298.15}}},
      {"saturation_mixing_ratio", {{"p", 100000.0}, {"T", 298.15}}},
      {"specific_humidity_from_dewpoint", {{"p", 100000.0}, {"Td", 288.15}}},
      {"relative_humidity_from_dewpoint", {{"T", 298.15}, {"Td", 288.15}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const Procedure* p = pack_find_procedure(model, c.key);
    ASSERT_NE(p, nullptr);
    NativeArgs args;
    for (const auto& [symbol, x] : c.inputs) args.emplace(symbol, CoercedValue::number(x));
    NativeResult r = model.native(c.key, args);
    ASSERT_TRUE(r.is_outputs());
    const auto& values = std::get<NativeOutputs>(r.data).values;
    ASSERT_EQ(values.size(), p->outputs.size());
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(values[i].first, p->outputs[i].symbol);
    EXPECT_EQ(p->primary, p->outputs[0].symbol);
  }
}

TEST(Registry, ThreadsArrivingTogetherShareOneBuild) {
  loads = 0;
  ModelSlot slot(counted_load);
  std::vector<const Model*> seen(8, nullptr);
  std::vector<std::thread> threads;
  std::atomic<bool> go{false};
  for (std::size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&, i] {
      while (!go) std::this_thread::yield();
      seen[i] = &slot.get();
    });
  }
  go = true;
  for (std::thread& t : threads) t.join();
  for (const Model* m : seen) EXPECT_EQ(m, seen[0]);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(slot.builds(), 1);
  EXPECT_EQ(&slot.get(), seen[0]);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(seen[0]->native, &native_dispatch);
}

TEST(Registry, BrokenPackFailsTheSameWayOnEveryCall) {
  QuietPanics quiet;
  loads = 0;
  ModelSlot slot(broken_load);
  const std::string want = "the bundled model data is valid: \"no relations\"";
  EXPECT_EQ(panic_of(slot), want);
  EXPECT_EQ(panic_of(slot), want);
  EXPECT_EQ(loads, 2);  // nothing was kept: each call builds again
  // Threads at the same moment: each gets the same panic, none hangs.
  std::vector<std::string> messages(6);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < messages.size(); ++i) threads.emplace_back([&, i] { messages[i] = panic_of(slot); });
  for (std::thread& t : threads) t.join();
  for (const std::string& m : messages) EXPECT_EQ(m, want);
  EXPECT_EQ(slot.builds(), 8);
}

// A build started ahead on a worker thread that keeps its panics quiet: the worker's failure says nothing, and the
// thread that then needs the model meets the same panic, reported as always.
TEST(Registry, ABrokenBuildAheadIsSilentAndFailsAgainAloudWhereTheModelIsNeeded) {
  static std::vector<std::string> reported;
  reported.clear();
  PanicHook saved = panic_set_hook([](const std::string& m) { reported.push_back(m); });
  ModelSlot slot(broken_load);
  const std::string want = "the bundled model data is valid: \"no relations\"";
  std::string ahead;
  std::thread worker([&] {
    PanicQuiet quiet;
    ahead = panic_of(slot);
  });
  worker.join();
  EXPECT_EQ(ahead, want);
  EXPECT_TRUE(reported.empty());
  EXPECT_EQ(panic_of(slot), want);
  EXPECT_EQ(reported, std::vector<std::string>{want});
  EXPECT_EQ(slot.builds(), 2);
  {
    // Quiet scopes nest and end.
    PanicQuiet outer;
    {
      PanicQuiet inner;
    }
    panic_of(slot);
  }
  EXPECT_EQ(reported.size(), 1u);
  panic_of(slot);
  EXPECT_EQ(reported.size(), 2u);
  panic_set_hook(saved);
}

TEST(Registry, FailureTextIsDebugQuoted) {
  QuietPanics quiet;
  ModelSlot slot(unreadable_load);
  std::string message = panic_of(slot);
  PackLoaded loaded = unreadable_load();
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(message, "the bundled model data is valid: " + finish_debug_quoted(loaded.error));
  EXPECT_EQ(finish_debug_quoted("a \"b\"\\\n\tc"), "\"a \\\"b\\\"\\\\\\n\\tc\"");
}

}  // namespace
