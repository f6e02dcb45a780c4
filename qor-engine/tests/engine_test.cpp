// The model engine on a small synthetic pack (tests/fixtures/engine_test_pack.json) with a fake
// native dispatcher: request inputs, outcomes and their JSON byte for byte, number inputs,
// procedure solving with conditions, output expressions and equations, the figure memo.
#include "engine/engine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <thread>

#include "engine/engine_data.h"
#include "engine/native.h"
#include "num.h"
#include "py/containers.h"

namespace {

// Loads the fixture pack once, in a function-local static initialised by a lambda, which C++ runs
// only once even when several threads call this at the same time. The path is built from the
// QOR_SOURCE_DIR macro, which must be defined at build time. An unreadable file gives the loader
// empty text. A load error throws runtime_error, so every test that uses the model fails at its
// first call.
const Model& fixture_model() {
  static const Model model = [] {
    std::ifstream in(std::string(QOR_SOURCE_DIR) + "/qor-engine/tests/fixtures/engine_test_pack.json");
    std::stringstream text;
    text << in.rdbuf();
    PackLoaded loaded = pack_load_text(text.str());
    if (!loaded.ok()) throw std::runtime_error("fixture pack: " + loaded.error);
    // The loaded model is moved out of the optional into the static, and the throw above ensures
    // the optional holds a value here.
    return std::move(*loaded.model);
  }();
  return model;
}

// What the fake dispatcher does on this thread.
enum class FakeMode { Compute, Refuse, Nothing, NullPrimary };
// All three fake settings are thread_local, so a test that changes them affects only calls made on
// its own thread. A new thread starts at Compute with residual 0.
thread_local FakeMode fake_mode = FakeMode::Compute;
thread_local double fake_residual = 0.0;
// Holds the arguments of the most recent dispatcher call on this thread, so tests can compare them
// with what the engine was expected to coerce.
thread_local NativeArgs fake_seen;

// Gives outputs the same Json number form that the engine writes for a double.
Json number(double x) { return value_float_json(x); }

// airy_isostasy computes its two outputs (tc defaults to 35 km); every other key answers V = 12.5
// and echoes its arguments as outputs.
NativeResult fake_native(const std::string& key, const NativeArgs& args) {
  // The arguments are recorded before any mode is checked, so fake_seen is filled even when the
  // call refuses or answers nothing. Refuse returns a refusal text without a full stop; the engine
  // adds the procedure name and the stop. Nothing returns no answer at all.
  fake_seen = args;
  if (fake_mode == FakeMode::Refuse) return NativeResult::refused("h must be positive");
  if (fake_mode == FakeMode::Nothing) return NativeResult::none();
  NativeOutputs out;
  // Whatever residual the test set is passed through unchanged, which exercises the engine's
  // residual check on every mode that computes.
  out.residual = fake_residual;
  if (key == "airy_isostasy") {
    // Looks an argument up by name and falls back when it is absent, which is how tc defaults to
    // 35000 m. std::get<double> throws bad_variant_access if the argument is not held as a double,
    // so only number inputs may reach this branch.
    auto get = [&](const char* s, double fallback) {
      auto it = args.find(s);
      return it == args.end() ? fallback : std::get<double>(it->second.data);
    };
    double h = get("h", 0), rc = get("rho_c", 0), rm = get("rho_m", 0), tc = get("tc", 35000.0);
    // Worked example with AIRY: h = 3000, rho_c = 2800, rho_m = 3300, so root = 3000·2800/500 =
    // 16800. crust_thickness = 3000 + 16800 + 35000 = 54800. These are the values in the expected
    // SOLVED JSON.
    double root = h * rc / (rm - rc);
    // In NullPrimary mode the primary output is JSON null, so the engine must report SOLVED with
    // no value while still listing the other outputs.
    out.values.emplace_back("root", fake_mode == FakeMode::NullPrimary ? Json::null() : number(root));
    out.values.emplace_back("crust_thickness", number(h + root + tc));
    return NativeResult::outputs(std::move(out));
  }
  // Every other key answers V = 12.5 and echoes each argument, turned back into JSON. Tests can
  // therefore see in the outputs what the engine coerced, and they can check that undeclared
  // outputs carry no unit.
  out.values.emplace_back("V", number(12.5));
  for (const auto& [name, value] : args) out.values.emplace_back(name, value_to_json(value_from_input(value)));
  return NativeResult::outputs(std::move(out));
}

// The fixture with the fake dispatcher in its native slot.
const Model& model_with_native() {
  // Copies the fixture and fills only its native slot. fixture_model itself keeps an empty slot,
  // which the empty-slot tests rely on.
  static const Model model = [] {
    Model m = fixture_model();
    m.native = fake_native;
    return m;
  }();
  return model;
}

// Turns a JSON object text into the ordered input list solve takes. Members keep their given
// order, repeated names included, so the tests can check duplicate handling. Bad JSON throws, so a
// typo in a test case fails loudly and is not treated as empty input.
InputList inputs_from(std::string_view json_object) {
  JsonParsed parsed = json_parse(json_object);
  if (!parsed.ok()) throw std::runtime_error("bad test inputs: " + parsed.error);
  InputList out;
  for (const auto& [name, value] : parsed.value->members()) out.emplace_back(name, json_to_input(value));
  return out;
}

// Solves and serialises in one step, which is how tests compare whole outcomes byte for byte. The
// optional target is passed straight to solve.
std::string solve_json_text(const Model& model, std::string_view key, std::string_view inputs,
                            std::optional<std::string_view> target = std::nullopt) {
  return outcome_json(solve(model, key, inputs_from(inputs), target));
}

// Shorthand for solving against the fixture that has the fake dispatcher installed.
Outcome solve_outcome(std::string_view key, std::string_view inputs) {
  return solve(model_with_native(), key, inputs_from(inputs));
}

// Each test that touches the fake creates one of these. Thread-local settings outlive a test on
// the same thread, so a mode left by one test would otherwise leak into the next. The constructor
// also empties fake_seen, so a test never compares against an earlier test's arguments.
struct Reset {
  Reset() {
    fake_mode = FakeMode::Compute;
    fake_residual = 0.0;
    fake_seen.clear();
  }
  ~Reset() {
    fake_mode = FakeMode::Compute;
    fake_residual = 0.0;
  }
};

// Gives the three required inputs in three forms: a text with a prefixed unit, a text with a
// compound unit, and a bare number. Their SI values are 3000, 2800 and 3300.
const char* const AIRY = R"({"h": "3 km", "rho_c": "2800 kg/m^3", "rho_m": 3300})";
// The exact message for an engine defect, such as an empty native slot, a dispatcher with no
// answer, or an expression that cannot be evaluated.
const char* const INTERNAL =
    "Internal error: this is a defect in the engine, not a property of your question. Please report it with the "
    "question.";
// The exact message when a computed value fails the residual check. Outcomes with this message
// still carry everything except the values.
const char* const FAILED_CHECK = "I computed a value but it did not pass the checks, so I am not showing it.";

}  // namespace

// [SECTION] Request inputs

TEST(EngineInput, JsonToInput) {
  // Whole numbers that fit in int64 stay integers, including "-0" and both int64 limits. One past
  // the maximum becomes a float. A decimal point or exponent always makes a float. 1e999 overflows
  // to NaN, not infinity, and 1e-999 underflows to 0. Lists and maps keep their raw Json items, so
  // "1.50" keeps its spelling.
  struct Case {
    const char* json;
    InputValue expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"7", InputValue::integer(7)},
      {"7.0", InputValue::floating(7.0)},
      {"-0", InputValue::integer(0)},
      {"1e2", InputValue::floating(100.0)},
      {"-0.0", InputValue::floating(-0.0)},
      {"123456789012345678901", InputValue::floating(123456789012345678901.0)},
      {"9223372036854775807", InputValue::integer(9223372036854775807LL)},
      {"-9223372036854775808", InputValue::integer(std::numeric_limits<std::int64_t>::min())},
      {"9223372036854775808", InputValue::floating(9223372036854775808.0)},
      {"1e999", InputValue::floating(nan)},
      {"-1e999", InputValue::floating(nan)},
      {"1e-999", InputValue::floating(0.0)},
      {"\"3 km\"", InputValue::text("3 km")},
      {"\"\"", InputValue::text("")},
      {"null", InputValue::null()},
      {"true", InputValue::boolean(true)},
      {"[1, \"a\", null]", InputValue::list({Json::number("1"), Json::string("a"), Json::null()})},
      {"{\"a\": 1.50}", InputValue::map({{"a", Json::number("1.50")}})},
  };
  // The tag is checked first, and a mismatch stops the case. NaN never equals itself, so it is
  // checked with isnan. Other floats are compared both by value and by sign bit, because == alone
  // cannot tell -0.0 from 0.0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    InputValue got = json_to_input(*json_parse(c.json).value);
    ASSERT_EQ(got.tag(), c.expected.tag());
    if (got.tag() == InputTag::Float && std::isnan(c.expected.as_float())) {
      EXPECT_TRUE(std::isnan(got.as_float()));
    } else if (got.tag() == InputTag::Float) {
      EXPECT_EQ(got.as_float(), c.expected.as_float());
      EXPECT_EQ(std::signbit(got.as_float()), std::signbit(c.expected.as_float()));
    } else {
      EXPECT_EQ(got, c.expected);
    }
  }
}

// Display follows Python's repr style. A text is single-quoted unless it contains a single quote,
// and a newline shows as \n. Floats use the shortest form, with exponents like 1e-07 and 1e+16.
// Null, true and false show as None, True and False. Inside lists and maps, 2.50 shows as 2.5,
// 1e999 as nan and -0 as 0.
TEST(EngineInput, Display) {
  struct Case {
    InputValue value;
    const char* shown;
  };
  const Case cases[] = {
      {InputValue::text("abc"), "'abc'"},
      {InputValue::text("it's"), "\"it's\""},
      {InputValue::text("a\nb"), "'a\\nb'"},
      {InputValue::integer(-5), "-5"},
      {InputValue::floating(2.5), "2.5"},
      {InputValue::floating(1e-7), "1e-07"},
      {InputValue::floating(1e16), "1e+16"},
      {InputValue::floating(std::numeric_limits<double>::quiet_NaN()), "nan"},
      {InputValue::floating(-std::numeric_limits<double>::infinity()), "-inf"},
      {InputValue::null(), "None"},
      {InputValue::boolean(true), "True"},
      {InputValue::boolean(false), "False"},
      {json_to_input(*json_parse(R"([1, "a", null, true, 2.50, 1e999, -0, [], {}])").value),
       "[1, 'a', None, True, 2.5, nan, 0, [], {}]"},
      {json_to_input(*json_parse(R"({"a": 1.5, "b'": {"c": [1e2]}})").value), "{'a': 1.5, \"b'\": {'c': [100.0]}}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(input_display(c.value), c.shown);
  }
}

// The reader accepts an optional sign, a missing digit on either side of the dot, either exponent
// letter, infinity words, and overflow to infinity. It refuses an empty text, a lone dot, an
// exponent with no digits, underscores, surrounding spaces, hex, a second dot and an exponent with
// no mantissa.
TEST(EngineInput, DecimalReadings) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  const Case cases[] = {
      {"25", 25.0},         {"-2.5e3", -2500.0},    {".5", 0.5},
      {"5.", 5.0},          {"+1E+2", 100.0},       {"Infinity", INFINITY},
      {"-inf", -INFINITY},  {"1e999", INFINITY},    {"", std::nullopt},
      {".", std::nullopt},  {"1e", std::nullopt},   {"1_000", std::nullopt},
      {" 1", std::nullopt}, {"0x10", std::nullopt}, {"1.2.3", std::nullopt},
      {"e5", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(engine_read_decimal(c.text), c.value);
  }
  EXPECT_TRUE(std::isnan(*engine_read_decimal("NaN")));
  // Every decimal form reads to the same double as the runtime's float text rule, which is
  // checked against CPython's float().
  std::mt19937_64 rng(7);
  auto digits = [&](int n) {
    std::string d;
    for (int k = 0; k < n; ++k) d += static_cast<char>('0' + rng() % 10);
    return d;
  };
  for (int k = 0; k < 20000; ++k) {
    std::string text = (rng() % 3 == 0 ? "-" : rng() % 5 == 0 ? "+" : "") + digits(static_cast<int>(rng() % 20));
    if (rng() % 2) text += "." + digits(static_cast<int>(rng() % 20));
    // Exponents from 0 to 699 in either direction push many readings into overflow and underflow,
    // where the two readers must agree as well.
    if (rng() % 2) text += (rng() % 2 ? "e" : "E") + std::string(rng() % 2 ? "-" : "") + std::to_string(rng() % 700);
    std::optional<double> ours = engine_read_decimal(text);
    std::optional<double> runtime = coerce_parse_float(text);
    SCOPED_TRACE(text);
    ASSERT_EQ(ours.has_value(), runtime.has_value());
    if (ours) {
      // The results are compared by bit pattern, so -0.0 against 0.0, or values one unit in the
      // last place apart, count as different.
      EXPECT_EQ(std::bit_cast<std::uint64_t>(*ours), std::bit_cast<std::uint64_t>(*runtime));
    }
  }
  // The int64 reader accepts a leading plus. It refuses one below the int64 minimum, any decimal
  // point, and a sign with no digits.
  EXPECT_EQ(engine_read_i64("+7"), 7);
  EXPECT_EQ(engine_read_i64("-9223372036854775809"), std::nullopt);
  EXPECT_EQ(engine_read_i64("1.0"), std::nullopt);
  EXPECT_EQ(engine_read_i64("-"), std::nullopt);
}

// [SECTION] Outcome JSON

TEST(EngineOutcome, NumberLayout) {
  // Whole values below 1e16 are written in full with ".0". Fractions are written in fixed form
  // down to 1e-5. From 1e-6 down, and from 1e16 up, the exponent form is used, with no plus sign
  // and no padded zeros. The digits are the shortest that read back to the same double, as 0.1 and
  // the largest double show.
  struct Case {
    double x;
    const char* text;
  };
  const Case cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.0, "1.0"},
      {-2.5, "-2.5"},
      {0.1, "0.1"},
      {123.456, "123.456"},
      {1e-5, "0.00001"},
      {1.25e-5, "0.0000125"},
      {1e-6, "1e-6"},
      {1e-7, "1e-7"},
      {1e15, "1000000000000000.0"},
      {1.5e15, "1500000000000000.0"},
      {1e16, "1e16"},
      {1.5e17, "1.5e17"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e308"},
      {16800.0, "16800.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string out;
    fmt_float_json_append(out, c.x);
    EXPECT_EQ(out, c.text);
    // Beside negative zero, the layout is the runtime's JSON number of a double.
    if (c.x != 0.0) {
      EXPECT_EQ(out, value_float_json(c.x).number_text());
    }
  }
}

TEST(EngineOutcome, NumberLayoutAgreesWithTheRuntime) {
  // The fixed seed makes any mismatch reproducible. Each of the four generators below runs on
  // every fourth iteration.
  std::mt19937_64 rng(11);
  for (int k = 0; k < 200000; ++k) {
    double x;
    switch (k % 4) {
      case 0:  // whole numbers of every size around the fast range
        // rng() >> 11 keeps 53 random bits, which fit a double exactly. Scaling them by 2^-53 to
        // 2^10 and truncating gives whole numbers from 0 up to about 2^63. This crosses the point
        // where the layout switches from full digits to the exponent form.
        x = std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 64) - 53);
        x = std::trunc(x);
        break;
      case 1:  // any bits
        // Random bit patterns include NaN, infinities and subnormals. The non-finite ones are
        // dropped below.
        x = std::bit_cast<double>(rng());
        break;
      case 2:  // short decimals
        // An integer in [-1e6, 1e6) divided by a power of ten from 1e-10 to 1e19 gives short
        // decimal texts on both sides of the fixed and exponent thresholds.
        x = static_cast<double>(static_cast<std::int64_t>(rng() % 2000000) - 1000000) /
            std::pow(10.0, static_cast<int>(rng() % 30) - 10);
        break;
      default:  // near the layout's limits
        // Values from 1e12 up to nearly 2e19 put many cases on each side of the 1e16 switch to the
        // exponent form.
        x = std::pow(10.0, static_cast<int>(rng() % 8) + 12) * (1 + static_cast<double>(rng() % 1000) / 1000.0);
    }
    // Zero is skipped because the sign flip below could turn it into -0.0, which is laid out
    // differently by design.
    if (!std::isfinite(x) || x == 0.0) continue;
    if (rng() % 2) x = -x;
    std::string out;
    fmt_float_json_append(out, x);
    ASSERT_EQ(out, value_float_json(x).number_text()) << x;
  }
}

TEST(EngineOutcome, JsonMembersInOrder) {
  // Checks the complete member order. NaN in si is written as null, while -0.0 keeps its sign.
  // Json values are written as given, and text inside them is escaped. input_records are set here
  // but do not appear in the JSON at all.
  Outcome o;
  o.outcome = OutcomeCode::Solved;
  o.value = 2.5;
  o.unit = "m";
  o.solved_for = "r";
  o.si = {{"h", 3000.0}, {"bad", std::numeric_limits<double>::quiet_NaN()}, {"z", -0.0}};
  o.values = {{"r", Json::number("2.5"), "m"}, {"s", Json::array({Json::string("a\"b")}), ""}};
  o.target = "r";
  o.phrase = "the root";
  o.assumptions = {"One.", "Two."};
  o.name = "Name";
  o.equation = "r = x";
  o.input_records = {{"h", "m", 3000.0, ""}};
  EXPECT_EQ(
      outcome_json(o),
      R"({"outcome":"SOLVED","message":"","value":2.5,"unit":"m","solved_for":"r","si":[["h",3000.0],["bad",null],["z",-0.0]],)"
      R"("values":[["r",2.5,"m"],["s",["a\"b"],""]],"target":"r","phrase":"the root","assumptions":["One.","Two."],)"
      R"("name":"Name","equation":"r = x"})");

  // An error outcome writes only outcome, message, value and unit. An unset value and unit both
  // come out as null.
  Outcome bare = outcome_error(OutcomeCode::UnrecognizedFormat, "line\n\"quoted\"");
  EXPECT_EQ(outcome_json(bare),
            R"({"outcome":"UNRECOGNIZED_FORMAT","message":"line\n\"quoted\"","value":null,"unit":null})");
  // An infinite value is written as null, but an empty unit is written as "" because it is set,
  // even though empty.
  bare.value = std::numeric_limits<double>::infinity();
  bare.unit = "";
  EXPECT_EQ(outcome_json(bare),
            R"({"outcome":"UNRECOGNIZED_FORMAT","message":"line\n\"quoted\"","value":null,"unit":""})");
}

TEST(EngineOutcome, StringsAsTheJsonWriterQuotesThem) {
  // Every byte from 1 to 255 plus an embedded NUL goes through the message. The output must equal
  // json_quote's for all of them, including bytes that are not valid UTF-8.
  std::string every_byte;
  for (int c = 1; c < 256; ++c) every_byte += static_cast<char>(c);
  for (const std::string& text : {every_byte, std::string("plain"), std::string("\"\\\n"), std::string("\0x", 2)}) {
    std::string json = outcome_json(outcome_error(OutcomeCode::InvalidInput, text));
    EXPECT_EQ(json, R"({"outcome":"INVALID_INPUT","message":)" + json_quote(text) + R"(,"value":null,"unit":null})");
  }
}

TEST(EngineOutcome, CodeTexts) {
  // The array order must match the OutcomeCode enum order, because each index is cast straight to
  // the enum. Both directions are checked, and the final check shows that reading a code name is
  // case-sensitive.
  const char* const texts[] = {"SOLVED",         "INVALID_INPUT",       "NEEDS_INPUT", "OUT_OF_SCOPE", "AMBIGUOUS",
                               "INTERNAL_ERROR", "UNRECOGNIZED_FORMAT", "NO_SOLUTION", "MISSING_INPUT"};
  for (std::size_t k = 0; k < std::size(texts); ++k) {
    SCOPED_TRACE(texts[k]);
    EXPECT_EQ(outcome_code_text(static_cast<OutcomeCode>(k)), texts[k]);
    EXPECT_EQ(outcome_code_from_text(texts[k]), static_cast<OutcomeCode>(k));
  }
  EXPECT_EQ(outcome_code_from_text("solved"), std::nullopt);
}

TEST(EngineOutcome, JoinedParts) {
  // The separator goes only between neighbouring parts, so an empty list gives an empty text and
  // one part gives that part alone. Empty parts are still separated. An empty separator simply
  // concatenates.
  struct Case {
    std::vector<std::string> parts;
    const char* separator;
    const char* text;
  };
  const Case cases[] = {
      {{}, ", ", ""},
      {{"T"}, ", ", "T"},
      {{"T", "p"}, ", ", "T, p"},
      {{"the temperature", "the pressure", "the height"}, "; ", "the temperature; the pressure; the height"},
      {{"", "", ""}, "; ", "; ; "},
      {{"a", "b"}, "", "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(engine_join(c.parts, c.separator), c.text);
  }
}

// [SECTION] Solving: outcomes byte for byte

TEST(EngineSolve, OutcomesAsJson) {
  // Each case pins the whole JSON. Capability keys are matched case-sensitively. A missing input
  // gives NEEDS_INPUT, naming the input's phrase and a worked call. An unknown input is reported
  // before any missing ones. A failed residual keeps the fields that describe the request but
  // drops values and assumptions. A non-whole count fails after si was filled, and an infinite SI
  // value is written as null.
  Reset reset;
  struct Case {
    const char* name;
    const char* key;
    const char* inputs;
    const char* json;
  };
  const Case cases[] = {
      {"unknown key", "nope", "{}",
       R"({"outcome":"INVALID_INPUT","message":"unknown capability 'nope'","value":null,"unit":null})"},
      {"key differs in case", "Airy_isostasy", AIRY,
       R"({"outcome":"INVALID_INPUT","message":"unknown capability 'Airy_isostasy'","value":null,"unit":null})"},
      {"solved", "airy_isostasy", AIRY,
       R"({"outcome":"SOLVED","message":"","value":16800.0,"unit":"m","solved_for":"root","si":[["h",3000.0],["rho_c",2800.0],["rho_m",3300.0]],)"
       R"j("values":[["root",16800.0,"m"],["crust_thickness",54800.0,"m"]],"target":"root","phrase":"root depth below the normal crust (m)",)j"
       R"("assumptions":["Local isostatic compensation.","Densities are uniform."],"name":"Mountain root by Airy isostasy",)"
       R"j("equation":"r = h rho_c/(rho_m - rho_c)"})j"},
      {"missing required input", "airy_isostasy", R"({"h": "3000 m", "rho_c": 2800})",
       R"({"outcome":"NEEDS_INPUT","message":"airy_isostasy needs rho_m (mantle density). Example: solve('airy_isostasy', h='3000 m', )"
       R"(rho_c='2800 kg/m^3', rho_m='3300 kg/m^3').","value":null,"unit":null})"},
      {"unknown input before missing ones", "airy_isostasy", R"({"x": 1})",
       R"({"outcome":"INVALID_INPUT","message":"'x' is not an input of airy_isostasy. It takes: h (mountain height), rho_c (crustal density), )"
       R"(rho_m (mantle density), tc (normal crustal thickness).","value":null,"unit":null})"},
      {"refused by the procedure", "airy_isostasy", AIRY, nullptr},
      {"non-native solved", "ratio_check", R"({"a": 1, "b": "2"})",
       R"({"outcome":"SOLVED","message":"","value":0.5,"unit":"","solved_for":"q","si":[["a",1.0],["b",2.0]],"values":[["q",0.5,""]],)"
       R"("target":"q","phrase":"the quotient","assumptions":["Exact arithmetic."],"name":"Ratio check","equation":"q = a/b"})"},
      {"failed residual", "off_by_one", R"({"a": 1})",
       R"({"outcome":"INTERNAL_ERROR","message":"I computed a value but it did not pass the checks, so I am not showing it.","value":null,)"
       R"("unit":"m","solved_for":"y","si":[["a",1.0]],"target":"y","phrase":"the copy","name":"Off by one","equation":"y = a"})"},
      {"whole-number kind", "vortex_spin", R"({"rotation": "cyclonic", "count": 2.5})",
       R"({"outcome":"INVALID_INPUT","message":"Vortex spin: count must be a whole number.","value":null,"unit":null,"solved_for":"V",)"
       R"("si":[["count",2.5]]})"},
      {"an infinite SI value is null", "vortex_spin", R"({"rotation": "cyclonic", "ratio": "inf/1"})",
       R"({"outcome":"SOLVED","message":"","value":12.5,"unit":"m/s","solved_for":"V","si":[["ratio",null]],)"
       R"("values":[["V",12.5,"m/s"],["ratio",null,""],["rotation","cyclonic",""]],"target":"V","phrase":"gradient wind speed",)"
       R"j("name":"Vortex spin","equation":"V = f(R, rotation)"})j"},
      {"a plain number that does not read", "vortex_spin", R"({"rotation": "cyclonic", "ratio": "x"})",
       R"({"outcome":"INVALID_INPUT","message":"ratio='x' is not a number.","value":null,"unit":null})"},
      {"a whole-number kind reads units", "vortex_spin", R"({"rotation": "cyclonic", "count": "x"})",
       R"({"outcome":"INVALID_INPUT","message":"cannot read count='x': give a number and a unit of integer (e.g. '3 1').","value":null,"unit":null})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The refusal case has no JSON here because it needs the fake switched to Refuse, which is
    // done after the loop.
    if (!c.json) continue;
    EXPECT_EQ(solve_json_text(model_with_native(), c.key, c.inputs), c.json);
  }
  // The refusal is prefixed with the procedure's name and given a full stop. Because refusal
  // happens after coercion, solved_for and si are still present.
  fake_mode = FakeMode::Refuse;
  EXPECT_EQ(
      solve_json_text(model_with_native(), "airy_isostasy", AIRY),
      R"({"outcome":"INVALID_INPUT","message":"Mountain root by Airy isostasy: h must be positive.","value":null,"unit":null,)"
      R"("solved_for":"root","si":[["h",3000.0],["rho_c",2800.0],["rho_m",3300.0]]})");
}

TEST(EngineSolve, TargetChangesNothingForAProcedure) {
  // For a procedure, the engine takes its primary output from the procedure itself, so asking for
  // another output as target yields byte for byte the same outcome.
  Reset reset;
  EXPECT_EQ(solve_json_text(model_with_native(), "airy_isostasy", AIRY, "crust_thickness"),
            solve_json_text(model_with_native(), "airy_isostasy", AIRY));
}

TEST(EngineSolve, FirstProcedureOfAKeyAnswers) {
  // Solving by key must reach the procedure with this name, which is the one the fixture lists
  // first.
  Reset reset;
  EXPECT_EQ(solve_outcome("airy_isostasy", AIRY).name, "Mountain root by Airy isostasy");
}

TEST(EngineSolve, NativeAnswersAndSlot) {
  Reset reset;
  struct Case {
    const char* name;
    FakeMode mode;
    double residual;
    OutcomeCode code;
    const char* message;
    bool has_value;
    bool has_values;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The residual limit is 1e-9 inclusive. The very next double above it already fails, and NaN
  // fails too. A dispatcher with no answer is an engine defect. A null primary still counts as
  // SOLVED, just without a value.
  const Case cases[] = {
      {"no answer", FakeMode::Nothing, 0.0, OutcomeCode::InternalError, INTERNAL, false, false},
      {"residual at the limit", FakeMode::Compute, 1e-9, OutcomeCode::Solved, "", true, true},
      {"residual above the limit", FakeMode::Compute, 1.0000000000000002e-9, OutcomeCode::InternalError, FAILED_CHECK,
       false, false},
      {"NaN residual", FakeMode::Compute, nan, OutcomeCode::InternalError, FAILED_CHECK, false, false},
      {"null primary", FakeMode::NullPrimary, 0.0, OutcomeCode::Solved, "", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake_mode = c.mode;
    fake_residual = c.residual;
    Outcome o = solve_outcome("airy_isostasy", AIRY);
    EXPECT_EQ(o.outcome, c.code);
    EXPECT_EQ(o.message, c.message);
    EXPECT_EQ(o.value.has_value(), c.has_value);
    EXPECT_EQ(!o.values.empty(), c.has_values);
    // The message is wrapped in std::string so that its text is compared, not two pointers.
    if (c.code == OutcomeCode::InternalError && c.message == std::string(FAILED_CHECK)) {
      // A failed check still reports everything but the values.
      EXPECT_EQ(o.unit, "m");
      EXPECT_EQ(o.solved_for, "root");
      EXPECT_EQ(o.target, "root");
      EXPECT_EQ(o.si.size(), 3u);
      EXPECT_EQ(o.name, "Mountain root by Airy isostasy");
      EXPECT_EQ(o.input_records.size(), 3u);
    }
  }
  // The loop above left the mode at NullPrimary. This second Reset puts the fake back to Compute
  // before the empty-slot check.
  Reset again;
  // fixture_model has no native slot, so the native procedure cannot run. That is reported as an
  // engine defect with only the four basic members.
  Outcome empty_slot = solve(fixture_model(), "airy_isostasy", inputs_from(AIRY));
  EXPECT_EQ(outcome_json(empty_slot),
            std::string(R"({"outcome":"INTERNAL_ERROR","message":")") + INTERNAL + R"(","value":null,"unit":null})");
}

TEST(EngineSolve, ArgumentsHandedToTheDispatcher) {
  Reset reset;
  // "1,000" is read with its comma as a thousands separator, giving 1000. The declared range then
  // refuses it, which shows that range checks run on the coerced integer.
  Outcome o = solve_outcome("vortex_spin",
                            R"({"rotation": " CYCLONIC ", "n": "1,000", "samples": "1 2", "T": "20 °C", "label": "abc",
                                "grid": "1 2; 3 4", "links": "A-B 4", "flag": "yes"})");
  ASSERT_EQ(o.outcome, OutcomeCode::InvalidInput);
  EXPECT_EQ(o.message, "n: must be at most 100, got 1000.");
  o = solve_outcome("vortex_spin",
                    R"({"rotation": " CYCLONIC ", "n": "+7", "samples": "1 2", "T": "20 °C", "label": "abc",
                                       "grid": "1 2; 3 4", "links": "A-B 4", "flag": "yes"})");
  ASSERT_EQ(o.outcome, OutcomeCode::Solved) << o.message;
  // The expected coercions: the choice is trimmed and lowercased, "+7" becomes an integer, a
  // space-separated list becomes a vector, and °C becomes kelvin (20 + 273.15). Semicolons split
  // matrix rows, "A-B 4" becomes an edge with weight 4, and "yes" becomes true.
  NativeArgs expected = {
      {"rotation", CoercedValue::text("cyclonic")},
      {"n", CoercedValue::integer(7)},
      {"samples", CoercedValue::vector({1.0, 2.0})},
      {"T", CoercedValue::number(293.15)},
      {"label", CoercedValue::text("abc")},
      {"grid", CoercedValue::matrix({{1.0, 2.0}, {3.0, 4.0}})},
      {"links", CoercedValue::edges({{"A", "B", 4.0}})},
      {"flag", CoercedValue::boolean(true)},
  };
  EXPECT_EQ(fake_seen, expected);
  // The output units come from the declared outputs; an undeclared output has none.
  ASSERT_GE(o.values.size(), 2u);
  EXPECT_EQ(o.values[0].symbol, "V");
  EXPECT_EQ(o.values[0].unit, "m/s");
  for (const OutcomeValue& v : o.values)
    if (v.symbol == "T") {
      EXPECT_EQ(v.unit, "");
    }
  EXPECT_EQ(o.phrase, "gradient wind speed");
}

TEST(EngineSolve, InputRecords) {
  Reset reset;
  // The object repeats note and T. Their first positions are kept while their last values are
  // used, so T is "10 °C", which is 283.15 K.
  Outcome o = solve_outcome("vortex_spin", R"({"note": "second", "T": 300, "rotation": "Anticyclonic", "ratio": 2,
                                              "note": "last", "T": "10 °C"})");
  ASSERT_EQ(o.outcome, OutcomeCode::Solved) << o.message;
  // Numbers first in first-given order (a repeated name keeps its place, takes its last value),
  // then the texts in first-given order.
  ASSERT_EQ(o.input_records.size(), 4u);
  EXPECT_EQ(o.input_records[0].name, "T");
  EXPECT_EQ(o.input_records[0].unit, "K");
  EXPECT_DOUBLE_EQ(o.input_records[0].value, 283.15);
  EXPECT_EQ(o.input_records[1].name, "ratio");
  EXPECT_EQ(o.input_records[1].unit, "");
  EXPECT_EQ(o.input_records[1].value, 2.0);
  EXPECT_EQ(o.input_records[2].name, "note");
  EXPECT_EQ(o.input_records[2].text, "last");
  // A text record has NaN as its number, so text records can be told apart without another flag.
  EXPECT_TRUE(std::isnan(o.input_records[2].value));
  EXPECT_EQ(o.input_records[3].name, "rotation");
  EXPECT_EQ(o.input_records[3].text, "anticyclonic");
  // Only the two number inputs reach si. The choice and the free text appear only among the input
  // records.
  ASSERT_EQ(o.si.size(), 2u);
  EXPECT_EQ(o.si[0].first, "T");
  EXPECT_DOUBLE_EQ(o.si[0].second, 283.15);
}

TEST(EngineSolve, SameInputTwice) {
  Reset reset;
  // h is given twice. The later "2 km" replaces "1 m" but keeps h at the first si position, and si
  // still has one entry per distinct input.
  Outcome o = solve_outcome("airy_isostasy", R"({"h": "1 m", "rho_c": 2800, "rho_m": 3300, "h": "2 km"})");
  ASSERT_EQ(o.outcome, OutcomeCode::Solved);
  ASSERT_EQ(o.si.size(), 3u);
  EXPECT_EQ(o.si[0], (std::pair<std::string, double>("h", 2000.0)));
}

// [SECTION] Procedure solving: failures in step order

TEST(EngineSolve, InputFailures) {
  // Each case stops at its first failing step. Coercion refusals come first: choices, vectors,
  // ranges and a type the coercion does not know. Then come missing inputs, kind checks on units,
  // and plain numbers, whose message shows the value in its Python-style display. Non-native
  // procedures coerce only choices.
  Reset reset;
  struct Case {
    const char* key;
    const char* inputs;
    OutcomeCode code;
    const char* message;
  };
  const Case cases[] = {
      // Coercion refusals get their full stop; a wrong form is worded by the engine.
      {"vortex_spin", R"({"rotation": "cyc"})", OutcomeCode::InvalidInput,
       "rotation: one of cyclonic, anticyclonic; got 'cyc'."},
      {"vortex_spin", R"({"rotation": "cyclonic", "samples": 5})", OutcomeCode::InvalidInput,
       "samples: expected a vector, got 5."},
      {"vortex_spin", R"({"rotation": "cyclonic", "n": 0})", OutcomeCode::InvalidInput,
       "n: must be at least 1, got 0."},
      {"vortex_spin", R"({"rotation": "cyclonic", "odd": "1"})", OutcomeCode::InvalidInput,
       "odd: unknown input type 'Vector'."},
      {"vortex_spin", R"({"n": 3})", OutcomeCode::NeedsInput,
       "vortex_spin needs rotation (sense of rotation). Example: solve('vortex_spin', rotation='cyclonic')."},
      // A choice counts as present.
      {"vortex_spin", R"({"rotation": "cyclonic"})", OutcomeCode::Solved, ""},
      // Number inputs with kinds.
      {"airy_isostasy", R"({"h": "3 kg"})", OutcomeCode::InvalidInput,
       "h is a length: its unit must be like m, not 'kg'."},
      {"airy_isostasy", R"({"h": true})", OutcomeCode::InvalidInput,
       "cannot read h=True: give a number and a unit of length (e.g. '3 m')."},
      {"airy_isostasy", R"({"h": "abc"})", OutcomeCode::InvalidInput,
       "cannot read h='abc': give a number and a unit of length (e.g. '3 m')."},
      {"airy_isostasy", R"({"h": "3 furlong"})", OutcomeCode::InvalidInput,
       "cannot read h='3 furlong': give a number and a unit of length (e.g. '3 m')."},
      {"airy_isostasy", R"({"h": "2e"})", OutcomeCode::InvalidInput,
       "cannot read h='2e': give a number and a unit of length (e.g. '3 m')."},
      {"airy_isostasy", R"({"h": [3]})", OutcomeCode::InvalidInput,
       "cannot read h=[3]: give a number and a unit of length (e.g. '3 m')."},
      {"vortex_spin", R"({"dT": "x"})", OutcomeCode::InvalidInput,
       "cannot read dT='x': give a number and a unit of temperature difference (e.g. '3 K')."},
      {"vortex_spin", R"({"dT": "3 m"})", OutcomeCode::InvalidInput,
       "dT is a temperature difference: its unit must be like K, not 'm'."},
      {"vortex_spin", R"({"depth": 3})", OutcomeCode::InvalidInput,
       "cannot read depth=3: give a number and a unit of unitless length (e.g. '3 ')."},
      // Plain numbers.
      {"vortex_spin", R"({"ratio": "3 m"})", OutcomeCode::InvalidInput, "ratio='3 m' is not a number."},
      {"vortex_spin", R"({"ratio": null})", OutcomeCode::InvalidInput, "ratio=None is not a number."},
      {"vortex_spin", R"({"ratio": [1, "a", null]})", OutcomeCode::InvalidInput,
       "ratio=[1, 'a', None] is not a number."},
      {"vortex_spin", R"({"ratio": {"a": 1.5}})", OutcomeCode::InvalidInput, "ratio={'a': 1.5} is not a number."},
      // Non-native procedures: a choice is coerced, other types are not supported.
      {"ratio_check", R"({"a": 1, "b": 2, "mode": "FAST"})", OutcomeCode::Solved, ""},
      {"ratio_check", R"({"a": 1, "b": 2, "samples": "1 2"})", OutcomeCode::InvalidInput,
       "samples: a vector input is not supported by this build."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.inputs);
    Outcome o = solve_outcome(c.key, c.inputs);
    EXPECT_EQ(o.outcome, c.code);
    EXPECT_EQ(o.message, c.message);
    if (c.code != OutcomeCode::Solved) {
      // Failures before the checks carry only their code and message.
      EXPECT_FALSE(o.solved_for);
      EXPECT_TRUE(o.si.empty());
    }
  }
}

TEST(EngineNumber, SiValues) {
  // For plain numbers: fractions may have spaces and signs, a space can group thousands, true and
  // false read as 1 and 0, "inf/1" is infinite, and "1/inf" is zero. A bare T is taken as already
  // in kelvin. A temperature difference in °C equals the same number of K.
  Reset reset;
  struct Case {
    const char* symbol;
    const char* value;  // JSON
    double si;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"ratio", R"("3/4")", 0.75},   {"ratio", R"("3 / 4")", 0.75},
      {"ratio", R"("-3/-4")", 0.75}, {"ratio", R"("1 000")", 1000.0},
      {"ratio", R"("1e3")", 1000.0}, {"ratio", "true", 1.0},
      {"ratio", "false", 0.0},       {"ratio", R"("inf/1")", inf},
      {"ratio", R"(" 2.5 ")", 2.5},  {"ratio", R"("1/inf")", 0.0},
      {"ratio", "7", 7.0},           {"T", "20", 20.0},
      {"T", R"("20 °C")", 293.15},   {"T", R"("-40 degC")", 233.14999999999998},
      {"dT", R"("20 °C")", 20.0},    {"dT", R"("20 K")", 20.0},
      {"count", R"("4")", 4.0},      {"count", R"("1e2")", 100.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.symbol) + "=" + c.value);
    Outcome o =
        solve_outcome("vortex_spin", std::string(R"({"rotation": "cyclonic", ")") + c.symbol + "\": " + c.value + "}");
    ASSERT_EQ(o.outcome, OutcomeCode::Solved) << o.message;
    ASSERT_EQ(o.si.size(), 1u);
    EXPECT_EQ(o.si[0].second, c.si);
  }
  // For a kind with units, the unit may touch the number or be padded. The exponent form may run
  // into the unit, as in "1e5m". A number without a unit is taken as already in SI units, and 4 ft
  // gives 4 × 0.3048 = 1.2192 m. h is the last input in each request built here, so its SI value
  // is the last in si.
  const Case kind_cases[] = {
      {"h", R"("25 km")", 25000.0},
      {"h", R"("25km")", 25000.0},
      {"h", R"("  25 km  ")", 25000.0},
      {"h", R"("1e5m")", 100000.0},
      {"h", R"(".5 km")", 500.0},
      {"h", R"("3")", 3.0},
      {"h", "3", 3.0},
      {"h", "2.5", 2.5},
      {"h", R"("+4 ft")", 1.2192},
  };
  for (const Case& c : kind_cases) {
    SCOPED_TRACE(std::string(c.symbol) + "=" + c.value);
    Outcome o = solve_outcome("airy_isostasy",
                              std::string(R"({"rho_c": 2800, "rho_m": 3300, ")") + c.symbol + "\": " + c.value + "}");
    ASSERT_EQ(o.outcome, OutcomeCode::Solved) << o.message;
    EXPECT_EQ(o.si.back().second, c.si);
  }
  // Each of these is refused: division by zero, two slashes, a missing numerator, bare "inf" and
  // "nan" (although "inf/1" is accepted), empty or blank text, and an underscore. The expected
  // message is built from the same display of the value.
  for (const char* bad :
       {R"("3/0")", R"("1/2/3")", R"("/2")", R"("inf")", R"("nan")", R"("")", R"(" ")", R"("1_000")"}) {
    SCOPED_TRACE(bad);
    Outcome o = solve_outcome("vortex_spin", std::string(R"({"rotation": "cyclonic", "ratio": )") + bad + "}");
    EXPECT_EQ(o.outcome, OutcomeCode::InvalidInput);
    EXPECT_EQ(o.message, "ratio=" + input_display(json_to_input(*json_parse(bad).value)) + " is not a number.");
  }
}

// The leading number is split from the unit text that follows, and "K" is used when there is no
// unit. Since "2e" has no exponent digits, its "e" becomes the unit. A non-breaking space and an
// ideographic space are trimmed like ASCII spaces. Booleans, null and a unit without a number give
// nothing.
TEST(EngineNumber, InputToNumber) {
  struct Case {
    InputValue value;
    std::optional<double> number;
    const char* unit;
  };
  const Case cases[] = {
      {InputValue::text("25 km"), 25.0, "km"},
      {InputValue::text("25km"), 25.0, "km"},
      {InputValue::text(" 25 km "), 25.0, "km"},
      {InputValue::text("1e5m"), 1e5, "m"},
      {InputValue::text("2e"), 2.0, "e"},
      {InputValue::text("2e+"), 2.0, "e+"},
      {InputValue::text(".5 s"), 0.5, "s"},
      {InputValue::text("-40 °C"), -40.0, "°C"},
      {InputValue::text("3"), 3.0, "K"},
      {InputValue::text("5."), 5.0, "K"},
      {InputValue::integer(3), 3.0, "K"},
      {InputValue::floating(2.5), 2.5, "K"},
      {InputValue::text("\u00a07\u3000m"), 7.0, "m"},
      {InputValue::text("."), std::nullopt, ""},
      {InputValue::text("-"), std::nullopt, ""},
      {InputValue::text("   "), std::nullopt, ""},
      {InputValue::text("km"), std::nullopt, ""},
      {InputValue::boolean(true), std::nullopt, ""},
      {InputValue::null(), std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(input_display(c.value));
    std::optional<NumberWithUnit> got = input_to_number(c.value, "K");
    ASSERT_EQ(got.has_value(), c.number.has_value());
    if (!got) continue;
    EXPECT_EQ(got->number, *c.number);
    EXPECT_EQ(got->unit, c.unit);
  }
}

// [SECTION] Conditions, output expressions and equations

TEST(EngineExpressions, Outcomes) {
  // ratio_check's conditions are b != 0 and a >= 0. Since 1e999 becomes NaN, a >= 0 fails for it.
  // A value with no real result, or one that rounds below the smallest double, is refused with the
  // output's name. Refusals after coercion keep solved_for and si. An unevaluable expression, or a
  // missing input that only an expression needs, is an engine defect.
  Reset reset;
  struct Case {
    const char* key;
    const char* inputs;
    OutcomeCode code;
    const char* message;
    std::optional<double> value;
  };
  const Case cases[] = {
      {"ratio_check", R"({"a": 1, "b": 4})", OutcomeCode::Solved, "", 0.25},
      {"ratio_check", R"({"a": 0, "b": 4})", OutcomeCode::Solved, "", 0.0},
      {"ratio_check", R"({"a": 1, "b": 0})", OutcomeCode::InvalidInput,
       "Ratio check: the condition b != 0 does not hold for these inputs.", std::nullopt},
      {"ratio_check", R"({"a": -1, "b": 2})", OutcomeCode::InvalidInput,
       "Ratio check: the condition a >= 0 does not hold for these inputs.", std::nullopt},
      {"ratio_check", R"({"a": 1e999, "b": 2})", OutcomeCode::InvalidInput,
       "Ratio check: the condition a >= 0 does not hold for these inputs.", std::nullopt},
      {"expression_cases", R"({"a": "4 m", "p": 2})", OutcomeCode::Solved, "", 2.0},
      {"expression_cases", R"({"a": "-4 m", "p": 2})", OutcomeCode::InvalidInput,
       "Expression cases: r has no real value for these inputs.", std::nullopt},
      {"expression_cases", R"({"a": "4 m", "p": 400})", OutcomeCode::InvalidInput,
       "Expression cases: with these inputs, t comes out at about 1e-400, smaller than the smallest number this "
       "program "
       "can represent (about 1e-308): it is effectively zero.",
       std::nullopt},
      // 10^-320 is a subnormal double above -307.5 orders: still refused as effectively zero.
      {"expression_cases", R"({"a": "4 m", "p": 320})", OutcomeCode::InvalidInput,
       "Expression cases: with these inputs, t comes out at about 1e-320, smaller than the smallest number this "
       "program "
       "can represent (about 1e-308): it is effectively zero.",
       std::nullopt},
      {"expression_cases", R"({"a": "4 m", "p": 300})", OutcomeCode::Solved, "", 2.0},
      {"expression_cases", R"({"a": "4 m"})", OutcomeCode::InternalError, INTERNAL, std::nullopt},
      {"broken_expression", R"({"a": 1})", OutcomeCode::InternalError, INTERNAL, std::nullopt},
      {"off_by_one", R"({"a": 1})", OutcomeCode::InternalError, FAILED_CHECK, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.inputs);
    Outcome o = solve_outcome(c.key, c.inputs);
    EXPECT_EQ(o.outcome, c.code);
    EXPECT_EQ(o.message, c.message);
    EXPECT_EQ(o.value, c.value);
    if (c.code == OutcomeCode::InvalidInput) {
      EXPECT_TRUE(o.solved_for.has_value());
      EXPECT_FALSE(o.si.empty());
    }
  }
  // Outputs are written as numbers without a negative zero, with their kinds' units.
  Outcome o = solve_outcome("expression_cases", R"({"a": "4 m", "p": 2})");
  ASSERT_EQ(o.values.size(), 2u);
  EXPECT_EQ(json_write(o.values[0].value), "2.0");
  EXPECT_EQ(o.values[0].unit, "m");
  EXPECT_EQ(json_write(o.values[1].value), "0.01");
  EXPECT_EQ(o.values[1].unit, "");
  // 0 / -4 is -0.0 in floating point, but the output is written as 0.0 because outputs drop the
  // negative zero.
  o = solve_outcome("ratio_check", R"({"a": 0, "b": -4})");
  ASSERT_EQ(o.outcome, OutcomeCode::Solved);
  EXPECT_EQ(json_write(o.values[0].value), "0.0");
}

TEST(EngineExpressions, ConditionOperators) {
  // The operators are exact at zero for >=, <=, > and <, so a 1e-300 step is enough to change the
  // result. != treats any magnitude up to 1e-12 as zero. Neither "==" nor an empty operator holds,
  // even at zero. NaN holds nothing.
  Reset reset;
  struct Case {
    const char* op;
    double a;
    bool holds;
  };
  const Case cases[] = {
      {">=", 0.0, true},     {">=", -1e-300, false}, {"<=", 0.0, true},
      {"<=", 1e-300, false}, {">", 0.0, false},      {">", 1e-300, true},
      {"<", -1.0, true},     {"<", 0.0, false},      {"!=", 1e-12, false},
      {"!=", -1e-12, false}, {"!=", 1.1e-12, true},  {"!=", 0.0, false},
      {"==", 0.0, false},    {"", 1.0, false},       {">=", std::numeric_limits<double>::quiet_NaN(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.op) + " " + std::to_string(c.a));
    // Each case edits a fresh copy, because the shared static model must stay unchanged for the
    // other tests and threads.
    Model m = model_with_native();
    // The conditions are replaced by index. The assertion confirms that the third procedure is
    // ratio_check, so a reordered fixture fails here rather than editing the wrong procedure.
    Procedure& p = m.procedures[2];
    ASSERT_EQ(p.key, "ratio_check");
    p.conditions.resize(1);
    p.conditions[0] = {"a test", ExprNode::sym("a"), c.op};
    InputList inputs = {{"a", InputValue::floating(c.a)}, {"b", InputValue::integer(1)}};
    Outcome o = solve(m, "ratio_check", inputs);
    EXPECT_EQ(o.outcome == OutcomeCode::Solved, c.holds) << o.message;
    if (!c.holds) {
      EXPECT_EQ(o.message, "Ratio check: the condition a test does not hold for these inputs.");
    }
  }
  // A condition whose value is complex beyond the tolerance, or fails to evaluate, does not hold.
  Model m = model_with_native();
  Procedure& p = m.procedures[2];
  p.conditions = {{"complex", ExprNode::complex(1.0, 1e-6), ">"}};
  InputList inputs = {{"a", InputValue::integer(1)}, {"b", InputValue::integer(1)}};
  EXPECT_EQ(solve(m, "ratio_check", inputs).outcome, OutcomeCode::InvalidInput);
  p.conditions = {{"nearly real", ExprNode::complex(1.0, 1e-13), ">"}};
  EXPECT_EQ(solve(m, "ratio_check", inputs).outcome, OutcomeCode::Solved);
  p.conditions = {{"unknown symbol", ExprNode::sym("zz"), "<="}};
  EXPECT_EQ(solve(m, "ratio_check", inputs).message,
            "Ratio check: the condition unknown symbol does not hold for these inputs.");
}

TEST(EngineExpressions, Evaluator) {
  // Trees are JSON objects: "n" is a number, "q" a rational, "c" a complex number, "s" a symbol,
  // "f" a function with arguments "a", and "^", "+" and "*" are operators. Rational powers are
  // exact, 0^-1 is infinite, and log(x^3) equals 3·log(1e200) even though 1e600 is beyond a
  // double. log1p(-2) gives iπ. The LambertW branches meet at -1/e. An empty sum is 0 and an empty
  // product is 1.
  ExprEnv env;
  env.set("x", 1e200);
  env.set("y", -2.0);
  struct Case {
    const char* tree;
    double re;
    double im;
  };
  const Case cases[] = {
      {R"({"^": [{"n": 8}, {"q": [1, 3]}]})", 2.0, 0.0},
      {R"({"^": [{"n": 8}, {"q": [-1, 3]}]})", 0.5, 0.0},
      {R"({"^": [{"n": 0}, {"n": -1}]})", INFINITY, 0.0},
      {R"({"^": [{"n": -2}, {"n": 2}]})", 4.0, 0.0},
      {R"({"f": "log", "a": [{"^": [{"s": "x"}, {"n": 3}]}]})", 3 * std::log(1e200), 0.0},
      {R"({"f": "log1p", "a": [{"n": -2}]})", 0.0, 3.141592653589793},
      {R"({"f": "log1p", "a": [{"n": 1e-20}]})", 1e-20, 0.0},
      {R"({"f": "LambertW", "a": [{"n": -0.36787944117144233}]})", -1.0, 0.0},
      {R"({"f": "LambertW", "a": [{"n": 1}]})", 0.5671432904097838, 0.0},
      {R"({"f": "LambertW", "a": [{"n": -0.1}, {"n": -1}]})", -3.577152063957297, 0.0},
      {R"({"+": []})", 0.0, 0.0},
      {R"({"*": []})", 1.0, 0.0},
      {R"({"f": "Abs", "a": [{"c": [3, 4]}]})", 5.0, 0.0},
      {R"({"*": [{"s": "y"}, {"c": [0, 1]}]})", -0.0, -2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tree);
    ExprParsed tree = expr_parse(*json_parse(c.tree).value);
    ASSERT_TRUE(tree.ok()) << tree.error;
    ExprValue v = expr_eval(*tree.node, env);
    ASSERT_TRUE(v.ok()) << v.error;
    // The tolerance is 1e-15 relative to the expected value, so expected zeros must match exactly
    // (-0.0 still equals 0.0), and infinities are compared exactly.
    for (auto [got, want] : {std::pair(v.value->re, c.re), std::pair(v.value->im, c.im)}) {
      if (std::isinf(want)) {
        EXPECT_EQ(got, want);
      } else {
        EXPECT_NEAR(got, want, std::fabs(want) * 1e-15);
      }
    }
  }
  // The principal cube root of a negative base is complex.
  ExprValue cube = expr_eval(*expr_parse(*json_parse(R"({"^": [{"n": -8}, {"q": [1, 3]}]})").value).node, env);
  EXPECT_NEAR(cube.value->re, 1.0, 1e-15);
  EXPECT_NEAR(cube.value->im, 1.7320508075688772, 1e-15);
  struct Failure {
    const char* tree;
    const char* error;
  };
  // Evaluation stops at the first failure, so a sum with two unknown symbols names only the first
  // one.
  const Failure failures[] = {
      {R"({"s": "nope"})", "no value for nope"},
      {R"({"f": "atan", "a": [{"c": [0, 1]}]})", "complex atan"},
      {R"({"f": "LambertW", "a": [{"n": -1}]})", "LambertW below -1/e has no real value"},
      {R"({"f": "LambertW", "a": [{"n": 1}, {"n": -1}]})",
       "the lower branch of LambertW is real only for -1/e <= x < 0"},
      {R"({"f": "LambertW", "a": [{"c": [1, 1]}]})", "LambertW of a complex number"},
      {R"({"+": [{"n": 1}, {"s": "first"}, {"s": "second"}]})", "no value for first"},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.tree);
    ExprValue v = expr_eval(*expr_parse(*json_parse(f.tree).value).node, env);
    EXPECT_FALSE(v.ok());
    EXPECT_EQ(v.error, f.error);
  }
  EXPECT_EQ(expr_lambert_w(std::numeric_limits<double>::quiet_NaN(), false).error, "LambertW of NaN");
  // cx_abs gives infinity when one part is infinite even if the other is NaN. It neither overflows
  // for parts near 3e300 nor underflows for subnormal parts, as the exact 5e300 and 5e-320 results
  // show.
  EXPECT_EQ(cx_abs({std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}),
            std::numeric_limits<double>::infinity());
  EXPECT_EQ(cx_abs({3e300, 4e300}), 5e300);
  EXPECT_EQ(cx_abs({3e-320, 4e-320}), 5e-320);
}

TEST(EngineExpressions, Log10Estimates) {
  // These estimates reach values a double cannot hold. (1e300)^2 + 1 gives 600, and 1e-200 ·
  // 1e-200 gives -400. Since 2302.585092994046 = 1000 · ln 10, the exp case gives -1000. A small
  // sum is taken directly, as log10(1000) = 3. A sum of two huge terms gives no estimate, and
  // neither does an unknown symbol. Zero gives -infinity.
  ExprEnv env;
  struct Case {
    const char* tree;
    std::optional<double> estimate;
  };
  const Case cases[] = {
      {R"({"+": [{"^": [{"n": 1e300}, {"n": 2}]}, {"n": 1}]})", 600.0},
      {R"({"+": [{"^": [{"n": 1e160}, {"n": 2}]}, {"^": [{"n": 1e155}, {"n": 2}]}]})", std::nullopt},
      {R"({"+": [{"^": [{"n": 1e160}, {"n": 2}]}, {"^": [{"n": 1e160}, {"n": 2}]}]})", std::nullopt},
      {R"({"+": [{"n": 100}, {"n": 900}]})", 3.0},
      {R"({"*": [{"n": 1e-200}, {"n": 1e-200}]})", -400.0},
      {R"({"f": "exp", "a": [{"n": -2302.585092994046}]})", -1000.0},
      {R"({"n": 0})", -INFINITY},
      {R"({"s": "missing"})", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tree);
    std::optional<double> got = expr_log10_estimate(*expr_parse(*json_parse(c.tree).value).node, env);
    ASSERT_EQ(got.has_value(), c.estimate.has_value());
    // The infinite estimate is compared exactly, because a relative tolerance cannot be applied to
    // infinity.
    if (got && std::isinf(*c.estimate)) {
      EXPECT_EQ(*got, *c.estimate);
    } else if (got) {
      EXPECT_NEAR(*got, *c.estimate, 1e-9 * std::max(1.0, std::fabs(*c.estimate)));
    }
  }
}

// [SECTION] Figure memo and result record

TEST(EngineMemo, Keys) {
  // A memo key is a compact array of the key, the inputs and the target, in that order. Absent
  // members become null and extra members are ignored. A repeated "key" keeps its first value.
  // Inputs and numbers are kept as written, so 1e3 and 2800.0 keep their spelling.
  struct Case {
    const char* request;
    const char* key;
  };
  const Case cases[] = {
      {R"({"key": "airy_isostasy", "inputs": {"h": "3 km", "rho_c": 2800.0}, "target": null})",
       R"(["airy_isostasy",{"h":"3 km","rho_c":2800.0},null])"},
      {R"({"inputs": [["h", 1e3]], "extra": 1, "key": "k"})", R"(["k",[["h",1e3]],null])"},
      {R"({})", "[null,null,null]"},
      {R"({"key": "a", "key": "b", "target": "T"})", R"(["a",null,"T"])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    EXPECT_EQ(figure_memo_key(*json_parse(c.request).value), c.key);
  }
  auto key = [](const char* text) { return figure_memo_key(*json_parse(text).value); };
  // Member order and number spelling both change the key, so 1 and 1.0, or a and b swapped, are
  // memoised apart.
  EXPECT_NE(key(R"({"key": "k", "inputs": {"a": 1, "b": 2}})"), key(R"({"key": "k", "inputs": {"b": 2, "a": 1}})"));
  EXPECT_NE(key(R"({"key": "k", "inputs": {"a": 1}})"), key(R"({"key": "k", "inputs": {"a": 1.0}})"));
  // A request that is not an object gets a key that no other request gets, not the empty text.
  std::string a = key("[1]"), b = key("[1]"), c = key("null");
  EXPECT_NE(a, b);
  EXPECT_NE(a, c);
  EXPECT_NE(a, "");
  EXPECT_FALSE(json_parse(a).ok());
}

TEST(EngineMemo, ResultRecordPerThread) {
  // The record belongs to the calling thread. It holds the solved outcome with its input records,
  // the key and a work count, and it is found only under the key it was stored with.
  Reset reset;
  Outcome solved = solve_outcome("airy_isostasy", AIRY);
  ASSERT_EQ(solved.outcome, OutcomeCode::Solved);
  result_record_store(solved, "key-1", 42);
  ASSERT_TRUE(result_record());
  EXPECT_EQ(result_record()->work, 42u);
  EXPECT_EQ(result_record()->outcome.input_records.size(), 3u);
  ASSERT_NE(result_record_find("key-1"), nullptr);
  EXPECT_EQ(outcome_json(*result_record_find("key-1")), outcome_json(solved));
  EXPECT_EQ(result_record_find("key-2"), nullptr);
  // A new thread starts with no record, even though this thread holds one.
  std::thread([] { EXPECT_FALSE(result_record().has_value()); }).join();
  // Storing an INVALID_INPUT outcome leaves this thread with no record at all, even under the same
  // key.
  result_record_store(outcome_error(OutcomeCode::InvalidInput, "x"), "key-1", 1);
  EXPECT_FALSE(result_record().has_value());
  EXPECT_EQ(result_record_find("key-1"), nullptr);
}

TEST(EngineSolve, KindSiUnits) {
  // A kind the model lacks gives an empty unit, and so does the plain number kind. The integer
  // kind gives "1".
  const Model& m = fixture_model();
  EXPECT_EQ(kind_si_unit(m, "density"), "kg/m^3");
  EXPECT_EQ(kind_si_unit(m, "number"), "");
  EXPECT_EQ(kind_si_unit(m, "nothing"), "");
  EXPECT_EQ(kind_si_unit(m, "integer"), "1");
}

// [SECTION] The program's own model, up to the native call

namespace {

// Loads the program's own pack once, in the same thread-safe static way as the fixture. Any load
// error throws.
const Model& program_model() {
  static const Model model = [] {
    PackLoaded loaded = load_pack();
    if (!loaded.ok()) throw std::runtime_error("program pack: " + loaded.error);
    return std::move(*loaded.model);
  }();
  return model;
}

// Answers 1.0 for every declared output of the capability and keeps the arguments it was given.
NativeResult program_fake(const std::string& key, const NativeArgs& args) {
  fake_seen = args;
  const Procedure* p = pack_find_procedure(program_model(), key);
  if (!p) return NativeResult::none();
  NativeOutputs out;
  for (const OutputSpec& o : p->outputs) out.values.emplace_back(o.symbol, Json::number("1.0"));
  return NativeResult::outputs(std::move(out));
}

// Copies the program model and installs program_fake. program_model itself keeps the empty native
// slot the loader leaves.
const Model& program_model_with_fake() {
  static const Model model = [] {
    Model m = program_model();
    m.native = program_fake;
    return m;
  }();
  return model;
}

}  // namespace

// These messages come from the real pack. "0" is read as the integer 0 and then fails the range,
// while 2.5 fails as a number that is not written as an exact whole. A single-entry text is a
// vector that is too short, but a bare number is not a vector at all. A choice is matched after
// lowercasing.
TEST(EngineProgramModel, Requests) {
  Reset reset;
  struct Case {
    const char* key;
    const char* inputs;
    OutcomeCode code;
    const char* message;
  };
  const Case cases[] = {
      {"airy_isostasy", R"({"h": "3000 m", "rho_c": "2800 kg/m^3"})", OutcomeCode::NeedsInput,
       "airy_isostasy needs rho_m (mantle density). Example: solve('airy_isostasy', h='3000 m', rho_c='2800 kg/m^3', "
       "rho_m='3300 kg/m^3')."},
      {"airy_isostasy", R"({"h": "3 km", "rho_c": "2.8 g/cm^3", "rho_m": 3300})", OutcomeCode::Solved, ""},
      {"airy_isostasy", R"({"h": "3 kg"})", OutcomeCode::InvalidInput,
       "h is a length: its unit must be like m, not 'kg'."},
      {"airy_isostasy", R"({"height": 1})", OutcomeCode::InvalidInput,
       "'height' is not an input of airy_isostasy. It takes: h (elevation of the topography above sea level), rho_c "
       "(crustal "
       "density), rho_m (mantle density), tc (normal crustal thickness (optional))."},
      {"gradient_wind", R"({"lat": 45, "R": "500 km", "Vg": "20 m/s", "flow": "CYCLONIC"})", OutcomeCode::Solved, ""},
      {"gradient_wind", R"({"lat": 45, "R": "500 km", "Vg": "20 m/s", "flow": "clockwise"})", OutcomeCode::InvalidInput,
       "flow: one of cyclonic, anticyclonic; got 'clockwise'."},
      {"greenhouse_n_layers", R"({"S": "1361 W/m^2", "albedo": 0.3, "N": "0"})", OutcomeCode::InvalidInput,
       "N: must be at least 1, got 0."},
      {"greenhouse_n_layers", R"({"S": "1361 W/m^2", "albedo": 0.3, "N": 2.5})", OutcomeCode::InvalidInput,
       "N: expected a whole number written exactly, got 2.5."},
      {"nmo_velocity", R"({"x": "5", "t": "1 2"})", OutcomeCode::InvalidInput, "x: needs at least 2 entries, got 1."},
      {"nmo_velocity", R"({"x": 5, "t": "1 2"})", OutcomeCode::InvalidInput, "x: expected a vector, got 5."},
      {"Airy_Isostasy", "{}", OutcomeCode::InvalidInput, "unknown capability 'Airy_Isostasy'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.inputs);
    Outcome o = solve(program_model_with_fake(), c.key, inputs_from(c.inputs));
    EXPECT_EQ(o.outcome, c.code);
    EXPECT_EQ(o.message, c.message);
  }
  solve(program_model_with_fake(), "gradient_wind",
        inputs_from(R"({"lat": 45, "R": "500 km", "Vg": "72 km/h", "flow": "CYCLONIC"})"));
  // 72 km/h is 72000/3600 = 20 m/s, and 500 km is 500000 m. Each argument arrives in SI units.
  NativeArgs expected = {{"lat", CoercedValue::number(45.0)},
                         {"R", CoercedValue::number(500000.0)},
                         {"Vg", CoercedValue::number(20.0)},
                         {"flow", CoercedValue::text("cyclonic")}};
  EXPECT_EQ(fake_seen, expected);
  Outcome o = solve(program_model_with_fake(), "airy_isostasy",
                    inputs_from(R"({"h": "3 km", "rho_c": "2.8 g/cm^3", "rho_m": 3300})"));
  // "2.8 g/cm^3" converts to 2799.9999999999995 in floating point, and the JSON keeps that
  // exactly. The assumptions are copied from the pack, not repeated here, and root_km is written
  // with an empty unit.
  EXPECT_EQ(
      outcome_json(o),
      R"j({"outcome":"SOLVED","message":"","value":1.0,"unit":"m","solved_for":"root","si":[["h",3000.0],["rho_c",2799.9999999999995],)j"
      R"j(["rho_m",3300.0]],"values":[["root",1.0,"m"],["root_km",1.0,""],["crust_thickness",1.0,"m"]],"target":"root",)j"
      R"j("phrase":"root depth below the normal crust (m)","assumptions":)j" +
          json_write(Json::array([&] {
            Json::Array a;
            for (const std::string& s : pack_find_procedure(program_model(), "airy_isostasy")->assumptions)
              a.push_back(Json::string(s));
            return a;
          }())) +
          R"j(,"name":"Mountain root by Airy isostasy","equation":"r = h rho_c/(rho_m - rho_c)"})j");
  // The loader leaves the native slot empty: native procedures are then an engine defect.
  EXPECT_EQ(solve(program_model(), "airy_isostasy", inputs_from(R"({"h": 1, "rho_c": 1, "rho_m": 2})")).message,
            INTERNAL);
}

// Every documented question form the model answers, and each of its variants, carries inputs that
// the engine accepts all the way to the native call, with exactly those inputs as arguments.
TEST(EngineProgramModel, DocumentedFormsReachTheNativeCall) {
  // Only forms whose outcome is SOLVED are checked, using the form's own inputs plus each check's
  // inputs. The fake must see as many arguments as were given, so no input is dropped before the
  // native call.
  Reset reset;
  std::size_t solved = 0;
  for (const Json& form : program_model().forms) {
    const Json* outcome = form.find("outcome");
    if (!outcome || !outcome->is_string() || outcome->as_string() != "SOLVED") continue;
    std::vector<const Json*> input_sets = {form.find("inputs")};
    if (const Json* checks = form.find("checks"))
      for (const Json& check : checks->items()) input_sets.push_back(check.find("inputs"));
    const std::string& key = form.find("key")->as_string();
    for (const Json* inputs : input_sets) {
      // A check without inputs stops the test here, because ASSERT returns from the whole test
      // function.
      ASSERT_NE(inputs, nullptr);
      SCOPED_TRACE(key + " " + json_write(*inputs));
      InputList list;
      for (const auto& [name, value] : inputs->members()) list.emplace_back(name, json_to_input(value));
      fake_seen.clear();
      Outcome o = solve(program_model_with_fake(), key, list);
      EXPECT_EQ(o.outcome, OutcomeCode::Solved) << o.message;
      EXPECT_EQ(fake_seen.size(), inputs->members().size());
      ++solved;
    }
  }
  // Every one of the pack's 170 documented forms is SOLVED, and their checks add 386 input sets: a pack that lost
  // forms fails here instead of passing on what is left.
  EXPECT_EQ(solved, 170u + 386u);
}

namespace {

// The request of a worked call "solve('key', a='3 km', b=2, xs=[1, 2])": the key and the inputs
// in order, quoted values as texts, lists as JSON arrays, numbers as JSON numbers.
std::optional<std::pair<std::string, InputList>> read_worked_call(std::string_view call) {
  // "solve('" is 7 characters, so the key starts at index 7 and runs to the next quote. A quoted
  // value runs to its next quote and becomes a JSON string. A list runs to the first ']', so only
  // flat lists read. Anything else runs to the next ',' or ')'. The text must end with exactly
  // ')'. For example, "solve('k', a='3 km', b=2)" gives key k with a = text "3 km" and b = integer
  // 2.
  if (!call.starts_with("solve('")) return std::nullopt;
  std::size_t i = 7;
  std::size_t end = call.find('\'', i);
  if (end == std::string_view::npos) return std::nullopt;
  std::pair<std::string, InputList> out{std::string(call.substr(i, end - i)), {}};
  i = end + 1;
  while (i < call.size() && call[i] == ',') {
    i += 1;
    while (i < call.size() && call[i] == ' ') ++i;
    std::size_t eq = call.find('=', i);
    if (eq == std::string_view::npos) return std::nullopt;
    std::string name(call.substr(i, eq - i));
    i = eq + 1;
    std::string json;
    if (call[i] == '\'') {
      std::size_t close = call.find('\'', i + 1);
      if (close == std::string_view::npos) return std::nullopt;
      json = json_quote(call.substr(i + 1, close - i - 1));
      i = close + 1;
    } else {
      std::size_t stop = call[i] == '[' ? call.find(']', i) + 1 : call.find_first_of(",)", i);
      json = std::string(call.substr(i, stop - i));
      i = stop;
    }
    // The unquoted pieces are read as JSON, so a bare word in a call makes the whole call
    // unreadable.
    JsonParsed value = json_parse(json);
    if (!value.ok()) return std::nullopt;
    out.second.emplace_back(std::move(name), json_to_input(*value.value));
  }
  if (call.substr(i) != ")") return std::nullopt;
  return out;
}

}  // namespace

// Each capability's worked call, as its NEEDS_INPUT message shows it, is accepted all the way to
// the native call with every input it names.
TEST(EngineProgramModel, WorkedCallsReachTheNativeCall) {
  // The procedure count is pinned, so a pack that lost procedures fails. Every procedure's example
  // must read, name its own key, and solve with every named input. It must also return one value
  // per declared output, as program_fake gives.
  Reset reset;
  ASSERT_EQ(program_model().procedures.size(), 85u);
  for (const Procedure& p : program_model().procedures) {
    SCOPED_TRACE(p.structured_example);
    std::optional<std::pair<std::string, InputList>> call = read_worked_call(p.structured_example);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->first, p.key);
    fake_seen.clear();
    Outcome o = solve(program_model_with_fake(), call->first, call->second);
    EXPECT_EQ(o.outcome, OutcomeCode::Solved) << o.message;
    EXPECT_EQ(fake_seen.size(), call->second.size());
    EXPECT_EQ(o.values.size(), p.outputs.size());
  }
}

// Solves share only the read-only model: the same requests on many threads at once give the
// same outcomes as on one.
TEST(EngineSolve, ThreadsShareOnlyTheModel) {
  // The expected texts come from the main thread, whose fake mode earlier tests' Reset objects
  // leave at Compute. Each worker starts at the thread_local defaults. Eight threads each run
  // every request 200 times. Since the fake's state is per thread, any mismatch can only come from
  // shared engine state.
  const char* const requests[][2] = {
      {"vortex_spin",
       R"({"rotation": "Cyclonic", "links": "A-B 4, B–C 2", "grid": "1 2; 3 4", "T": "20 °C", "n": "7"})"},
      {"airy_isostasy", R"({"h": "3 km", "rho_c": "2.8 g/cm^3", "rho_m": "3300 kg/m^3"})"},
      {"ratio_check", R"({"a": "3/4", "b": 2})"},
      {"expression_cases", R"({"a": "-4 m", "p": 1})"},
  };
  std::vector<std::string> expected;
  for (const auto& r : requests) expected.push_back(solve_json_text(model_with_native(), r[0], r[1]));
  std::vector<std::thread> threads;
  // Workers add to an atomic counter instead of checking directly, and the counter is read once
  // after every thread has joined.
  std::atomic<int> mismatches{0};
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int k = 0; k < 200; ++k)
        for (std::size_t r = 0; r < std::size(requests); ++r)
          if (solve_json_text(model_with_native(), requests[r][0], requests[r][1]) != expected[r]) ++mismatches;
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(mismatches.load(), 0);
}
