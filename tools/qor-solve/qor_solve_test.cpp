// qor-solve: request lines to outcome lines on the engine's synthetic test pack, driver lines for
// everything that is not a request, and the program itself over standard input.
#include "qor_solve.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include <unistd.h>

#include "driver_run.h"
namespace {

// QOR_SOURCE_DIR must be defined by the build. The same pack is loaded in process by echo_model
// and handed to the program with --pack.
const std::string PACK = std::string(QOR_SOURCE_DIR) + "/qor-engine/tests/fixtures/engine_test_pack.json";

// Loads the pack on the first call only, through a function-local static. If the initialiser
// throws, the static is not marked initialised, so the next call tries the load again.
const Model& echo_model() {
  static const Model model = [] {
    // The stream is never checked for being open, so a missing file reaches pack_load_text as
    // empty text, and any failure surfaces through its error.
    std::ifstream in(PACK);
    std::stringstream text;
    text << in.rdbuf();
    PackLoaded loaded = pack_load_text(text.str());
    if (!loaded.ok()) throw std::runtime_error(loaded.error);
    // The model is moved out of the load result before its dispatcher is replaced.
    Model m = std::move(*loaded.model);
    // This overrides whatever dispatcher the pack load set, so native procedures answer their own
    // inputs back instead of running.
    m.native = qor_solve_echo_native;
    return m;
  }();
  return model;
}

// Runs the program with `args` on `input`; answers its standard output.
std::string run_program(const std::string& args, const std::string& input) {
  // The expected strings below show what this returns: the program's standard output followed by
  // "[exit N]" with its exit status.
  return driver_run(QOR_SOLVE_PROGRAM, args, input);
}

}  // namespace

// Each case feeds one line to qor_solve_line on the echo model. An expected nullopt means the line
// must print nothing.
TEST(QorSolve, Lines) {
  struct Case {
    const char* line;
    std::optional<std::string> answer;
  };
  // Worked points: "Cyclonic" comes back as "cyclonic"; with T given twice, the later "10 °C" wins
  // and appears as 283.15, both in si and in values; "not json" fails at column 2 but "oops" at
  // column 1, which pins where the parser reports the first unexpected byte.
  const Case cases[] = {
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"# a comment", std::nullopt},
      {"  # indented comment", std::nullopt},
      {R"({"key": "nope", "inputs": {}})",
       R"({"outcome":"INVALID_INPUT","message":"unknown capability 'nope'","value":null,"unit":null})"},
      {R"({"key": "vortex_spin", "inputs": {"rotation": "Cyclonic", "n": 3}, "target": null})",
       R"({"outcome":"SOLVED","message":"","value":null,"unit":"m/s","solved_for":"V","values":[["n",3,""],["rotation","cyclonic",""]],)"
       R"j("target":"V","phrase":"gradient wind speed","name":"Vortex spin","equation":"V = f(R, rotation)"})j"},
      {R"({"key": "vortex_spin", "inputs": [["rotation", "cyclonic"], ["T", "300"], ["T", "10 °C"]]})",
       R"({"outcome":"SOLVED","message":"","value":null,"unit":"m/s","solved_for":"V","si":[["T",283.15]],)"
       R"("values":[["T",283.15,""],["rotation","cyclonic",""]],"target":"V","phrase":"gradient wind speed","name":"Vortex spin",)"
       R"j("equation":"V = f(R, rotation)"})j"},
      {R"({"key": "airy_isostasy"})",
       R"({"outcome":"NEEDS_INPUT","message":"airy_isostasy needs h, rho_c, rho_m (mountain height; crustal density; mantle density). )"
       R"(Example: solve('airy_isostasy', h='3000 m', rho_c='2800 kg/m^3', rho_m='3300 kg/m^3').","value":null,"unit":null})"},
      {R"({"key": "ratio_check", "inputs": {"a": 3, "b": 4}, "target": "q"})",
       R"({"outcome":"SOLVED","message":"","value":0.75,"unit":"","solved_for":"q","si":[["a",3.0],["b",4.0]],"values":[["q",0.75,""]],)"
       R"("target":"q","phrase":"the quotient","assumptions":["Exact arithmetic."],"name":"Ratio check","equation":"q = a/b"})"},
      {"not json", "!Driver: not JSON: expected value at line 1 column 2"},
      {"oops", "!Driver: not JSON: expected value at line 1 column 1"},
      {R"([1, 2])", "!Driver: a request is a JSON object"},
      {R"({"inputs": {}})", "!Driver: the request has no \"key\" text"},
      {R"({"key": 3})", "!Driver: the request has no \"key\" text"},
      {R"({"key": "k", "inputs": 5})", "!Driver: \"inputs\" is an object or a list of [symbol, value] pairs"},
      {R"({"key": "k", "inputs": [["a"]]})", "!Driver: each input pair is [symbol, value]"},
      {R"({"key": "k", "inputs": [[1, 2]]})", "!Driver: each input pair is [symbol, value]"},
      {R"({"key": "k", "target": 1})", "!Driver: \"target\" is a text or null"},
  };
  // SCOPED_TRACE tags every failure with the line that caused it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::optional<std::string> answer = qor_solve_line(echo_model(), c.line);
    // This has to be an ASSERT. Both optionals are dereferenced below, and the check guarantees
    // that either both hold a value or neither does.
    ASSERT_EQ(answer.has_value(), c.answer.has_value());
    if (!answer) continue;
    // Both branches compare the same way. The JSON branch also parses the answer, which keeps the
    // header's rule that every answer other than a driver line is JSON.
    if (answer->starts_with("!Driver: ")) {
      EXPECT_EQ(*answer, *c.answer);
    } else {
      EXPECT_EQ(*answer, *c.answer);
      EXPECT_TRUE(json_parse(*answer).ok());
    }
  }
}

// Requests built from keys, symbols and values of every shape, some with a byte changed: each
// line answers one JSON object or one driver line, and nothing crashes.
TEST(QorSolve, AnyBytes) {
  // The keys mix pack keys with "nope", which takes the unknown-capability path.
  const char* const keys[] = {"airy_isostasy", "vortex_spin", "ratio_check", "expression_cases", "off_by_one", "nope"};
  // Symbols and values are drawn independently of the key, so most inputs do not fit the
  // procedure. Each mismatch must still end as an outcome object or a driver line.
  const char* const symbols[] = {"h",   "rho_c", "rho_m", "tc",    "rotation", "n",    "samples", "T",
                                 "dT",  "count", "ratio", "depth", "label",    "grid", "links",   "flag",
                                 "odd", "a",     "b",     "p",     "mode",     "zz"};
  // Each value is raw JSON text spliced into the line. 1e999 lies beyond double range, and the
  // 30-digit integer exceeds any 64-bit integer. Strings carry units, odd separators, a Unicode
  // minus and divisions by zero.
  const char* const values[] = {
      R"("3 km")",
      R"("20 °C")",
      R"([1, 2, "x"])",
      R"({"a": null})",
      "1e999",
      "-0",
      R"("A-B 4, B–C 2")",
      "true",
      "null",
      R"("\u2212 5")",
      R"("1 2; 3 4")",
      R"("inf/1")",
      R"("1,000")",
      R"("cyclonic")",
      "0",
      "-1",
      "2.5",
      R"("[[1, 2], [3, 4]]")",
      R"([["A", "B", 1], ["B", "C"]])",
      R"("")",
      R"("1/0")",
      "123456789012345678901234567890",
      R"("3 kg")",
      R"("1e5m")",
      R"("2e")",
      R"("°C")",
      R"("km^2/s")",
  };
  // A fixed seed makes the 5000 lines identical on every run, so a failure can be reproduced from
  // its traced line.
  std::mt19937 rng(12345);
  int json_answers = 0;
  for (int k = 0; k < 5000; ++k) {
    std::string line = std::string(R"({"key": ")") + keys[rng() % std::size(keys)] + R"(", "inputs": {)";
    // Between 0 and 5 inputs. With 0, the line carries "inputs": {}.
    int count = static_cast<int>(rng() % 6);
    for (int i = 0; i < count; ++i) {
      if (i) line += ", ";
      line += std::string("\"") + symbols[rng() % std::size(symbols)] + "\": " + values[rng() % std::size(values)];
    }
    line += "}}";
    // One line in four has one byte overwritten with any value from 0 to 255. Since C++17 the
    // right side of = is evaluated first, so the byte is drawn before the position and the
    // sequence is the same on every compiler.
    if (rng() % 4 == 0) line[rng() % line.size()] = static_cast<char>(rng() % 256);
    std::optional<std::string> answer = qor_solve_line(echo_model(), line);
    // A corrupted line can still answer nothing. For example, a '#' written over the first byte
    // turns the whole line into a comment.
    if (!answer) continue;
    SCOPED_TRACE(line);
    // Driver lines are accepted as they are. Only JSON answers are checked to parse as an object.
    if (answer->starts_with("!Driver: ")) continue;
    ++json_answers;
    JsonParsed parsed = json_parse(*answer);
    ASSERT_TRUE(parsed.ok()) << *answer;
    EXPECT_TRUE(parsed.value->is_object());
  }
  // Keeps the generator meaningful: at least 3000 of the 5000 lines must get past the driver
  // checks and answer JSON, rather than nearly all ending as driver lines.
  EXPECT_GT(json_answers, 3000);
}

// Runs the built program as a child process, checking its line handling, its dispatcher options,
// its usage errors and its exit statuses.
TEST(QorSolve, Program) {
  // Only the three lines that are neither blank nor comments answer, one output line each and in
  // input order. The first request ends in "\r\n", and the CR must not disturb parsing.
  std::string input =
      "# requests\n"
      "\n"
      "{\"key\": \"ratio_check\", \"inputs\": {\"a\": 1, \"b\": 0}}\r\n"
      "{\"key\": \"vortex_spin\", \"inputs\": {\"rotation\": \"anticyclonic\"}}\n"
      "oops\n";
  // "--native echo" selects the echo dispatcher, so vortex_spin solves. ratio_check with b = 0
  // fails its b != 0 condition and answers INVALID_INPUT with the SI values. The exit status stays
  // 0 even though one line was a driver line.
  EXPECT_EQ(run_program("--pack " + PACK + " --native echo", input),
            "{\"outcome\":\"INVALID_INPUT\",\"message\":\"Ratio check: the condition b != 0 does not hold for these "
            "inputs.\",\"value\":null,\"unit\":null,\"solved_for\":\"q\",\"si\":[[\"a\",1.0],[\"b\",0.0]]}\n"
            "{\"outcome\":\"SOLVED\",\"message\":\"\",\"value\":null,\"unit\":\"m/"
            "s\",\"solved_for\":\"V\",\"values\":[[\"rotation\","
            "\"anticyclonic\",\"\"]],\"target\":\"V\",\"phrase\":\"gradient wind speed\",\"name\":\"Vortex "
            "spin\",\"equation\":\"V = "
            "f(R, rotation)\"}\n"
            "!Driver: not JSON: expected value at line 1 column 1\n"
            "[exit 0]");
  // Without a dispatcher, native procedures answer the engine-defect outcome.
  EXPECT_EQ(run_program("--pack " + PACK, "{\"key\": \"vortex_spin\", \"inputs\": {\"rotation\": \"cyclonic\"}}\n"),
            "{\"outcome\":\"INTERNAL_ERROR\",\"message\":\"Internal error: this is a defect in the engine, not a "
            "property of your "
            "question. Please report it with the question.\",\"value\":null,\"unit\":null}\n[exit 0]");
  // Without --pack: the program's own model with the procedure library's dispatcher.
  EXPECT_EQ(
      run_program("", "{\"key\": \"airy_isostasy\", \"inputs\": [[\"h\", \"3 km\"], [\"rho_c\", 2800]]}\n"),
      "{\"outcome\":\"NEEDS_INPUT\",\"message\":\"airy_isostasy needs rho_m (mantle density). Example: "
      "solve('airy_isostasy', h='3000 m', rho_c='2800 kg/m^3', rho_m='3300 kg/m^3').\",\"value\":null,\"unit\":null}\n"
      "[exit 0]");
  // An unknown option prints the usage line and exits with status 2.
  EXPECT_EQ(run_program("--bogus", ""), "usage: qor-solve [--pack FILE [--native echo]]\n[exit 2]");
  // A pack that cannot be read is named in the message and also exits with status 2.
  EXPECT_EQ(run_program("--pack /nonexistent/pack.json", ""),
            "qor-solve: cannot read /nonexistent/pack.json\n[exit 2]");
}

// The formula branch end to end through the program: a linear relation, one with two admissible
// roots, one where nearly equal quantities cancel, one with defaults and labels.
TEST(QorSolve, FormulaBranch) {
  // The formula pack is run without --native.
  const std::string pack = std::string(QOR_SOURCE_DIR) + "/qor-engine/tests/fixtures/formula_pack.json";
  struct Case {
    const char* request;
    const char* answer;
  };
  // Traced examples: "1 min" becomes t = 60 s, so d = 3 × 60 = 180 m. Inputs may be named by
  // phrase or label ("distance travelled", "Speed", "end mark") and are reported in si under their
  // symbols. For x^2 + x − 6 = 0 the roots are 2 and −3, so the answer is AMBIGUOUS. With b = 1
  // and c = 1 the discriminant is 1 − 4 < 0, so there is no real root.
  const Case cases[] = {
      {R"QQ({"key": "travel", "inputs": {"v": "3 m/s", "t": "1 min"}})QQ",
       R"QQ({"outcome":"SOLVED","message":"","value":180.0,"unit":"m","solved_for":"d","si":[["v",3.0],["t",60.0]],"target":"d","phrase":"distance travelled","assumptions":["constant speed","the situation is: steady motion"],"name":"Distance travelled","equation":"d = v t"})QQ"},
      {R"QQ({"key": "travel", "inputs": {"distance travelled": "120 km", "Speed": "20 m/s"}})QQ",
       R"QQ({"outcome":"SOLVED","message":"","value":6000.0,"unit":"s","solved_for":"t","si":[["d",120000.0],["v",20.0]],"target":"t","phrase":"travel time","assumptions":["constant speed","the situation is: steady motion"],"name":"Distance travelled","equation":"d = v t"})QQ"},
      {R"QQ({"key": "travel", "inputs": {"v": "3 m/s", "t": "0 s"}})QQ",
       R"QQ({"outcome":"INVALID_INPUT","message":"Distance travelled: travel time (t) must be greater than zero, but it was given as 0 s. Check this input.","value":null,"unit":null,"solved_for":"d","si":[["v",3.0],["t",0.0]]})QQ"},
      {R"QQ({"key": "travel", "inputs": {"v": "-3 m/s", "t": "2 s"}})QQ",
       R"QQ({"outcome":"INVALID_INPUT","message":"Distance travelled: with these inputs, distance travelled (d) would come out as -6 m, which is impossible: it must be zero or more. These inputs cannot all hold at once: check each value and its unit.","value":null,"unit":null,"solved_for":"d","si":[["v",-3.0],["t",2.0]]})QQ"},
      {R"QQ({"key": "travel", "inputs": {"v": "3 kg", "t": "2 s"}})QQ",
       R"QQ({"outcome":"INVALID_INPUT","message":"v is a speed: its unit must be like m/s, not 'kg'.","value":null,"unit":null})QQ"},
      {R"QQ({"key": "travel", "inputs": {"v": "fast", "t": "2 s"}})QQ",
       R"QQ({"outcome":"INVALID_INPUT","message":"cannot read v='fast': give a number and a unit of speed (e.g. '3 m/s').","value":null,"unit":null})QQ"},
      {R"QQ({"key": "travel", "inputs": {"w": 3}})QQ",
       R"QQ({"outcome":"INVALID_INPUT","message":"'w' is not an input of travel. It takes: d (length, m), v (speed, m/s), t (time, s).","value":null,"unit":null})QQ"},
      {R"QQ({"key": "travel", "inputs": {"v": 3}, "target": "height"})QQ",
       R"QQ({"outcome":"INVALID_INPUT","message":"target 'height' is not a quantity of travel. It has: d (length, m), v (speed, m/s), t (time, s).","value":null,"unit":null})QQ"},
      {R"QQ({"key": "travel", "inputs": {"v": 3, "t": 2}, "target": "v"})QQ",
       R"QQ({"outcome":"INVALID_INPUT","message":"v is given as an input and asked for as the target.","value":null,"unit":null})QQ"},
      {R"QQ({"key": "travel", "inputs": {"v": 3, "t": 2, "d": 6}})QQ",
       R"QQ({"outcome":"INVALID_INPUT","message":"every quantity of travel is given; leave out the one to compute (or pass target=).","value":null,"unit":null})QQ"},
      {R"QQ({"key": "travel", "inputs": {"v": 3}})QQ",
       R"QQ({"outcome":"NEEDS_INPUT","message":"travel needs t (travel time, s). Example: solve('travel', v='... m/s', t='... s').","value":null,"unit":null})QQ"},
      {R"QQ({"key": "travel", "inputs": {}})QQ",
       R"QQ({"outcome":"NEEDS_INPUT","message":"travel needs v (speed, m/s), t (travel time, s). Example: solve('travel', v='... m/s', t='... s').","value":null,"unit":null})QQ"},
      {R"QQ({"key": "quadratic", "inputs": {"b": "1 m", "c": "-6 m^2"}})QQ",
       R"QQ({"outcome":"AMBIGUOUS","message":"Square offset: these inputs allow 2 values of offset (x): 2 m, -3 m. The formula alone cannot choose between them; use a capability or a condition that tells them apart.","value":null,"unit":null,"solved_for":"x","si":[["b",1.0],["c",-6.0]]})QQ"},
      {R"QQ({"key": "quadratic", "inputs": {"length/linear": "1 m", "area": "1 m^2"}})QQ",
       R"QQ({"outcome":"INVALID_INPUT","message":"Square offset: with these inputs, no real value of offset (x) satisfies the formula (it would need, for example, the square root or logarithm of a negative number, or a division by zero). These inputs cannot all hold at once: check each value and its unit.","value":null,"unit":null,"solved_for":"x","si":[["b",1.0],["c",1.0]]})QQ"},
      {R"QQ({"key": "quadratic", "inputs": {"x": "2 m", "b": "1 m"}})QQ",
       R"QQ({"outcome":"SOLVED","message":"","value":-6.0,"unit":"m^2","solved_for":"c","si":[["x",2.0],["b",1.0]],"target":"c","phrase":"area","name":"Square offset","equation":"x^2 + b x + c = 0"})QQ"},
      {R"QQ({"key": "gap", "inputs": {"a": "1.00000000001 m", "b": "1 m"}})QQ",
       R"QQ({"outcome":"OUT_OF_SCOPE","message":"Gap between two marks: with these inputs only about 3 significant digits of gap (g) are certain (nearly equal quantities cancel in the formula): gap ≈ 1e-11 m. Give the inputs with more significant digits, or check that they are not almost equal by mistake.","value":null,"unit":null,"solved_for":"g","si":[["a",1.00000000001],["b",1.0]]})QQ"},
      {R"QQ({"key": "gap", "inputs": {"end mark": "1.000000000000001 m", "start point": "1 m"}})QQ",
       R"QQ({"outcome":"SOLVED","message":"","value":0.0,"unit":"m","solved_for":"g","si":[["a",1.000000000000001],["b",1.0]],"target":"g","phrase":"gap","name":"Gap between two marks","equation":"g = a - b"})QQ"},
      {R"QQ({"key": "gap", "inputs": {"a": "1.5 m", "b": "1 m"}})QQ",
       R"QQ({"outcome":"SOLVED","message":"","value":0.5,"unit":"m","solved_for":"g","si":[["a",1.5],["b",1.0]],"target":"g","phrase":"gap","name":"Gap between two marks","equation":"g = a - b"})QQ"},
      {R"QQ({"key": "gap", "inputs": {"a": "1 m", "b": "1 m"}})QQ",
       R"QQ({"outcome":"SOLVED","message":"","value":0.0,"unit":"m","solved_for":"g","si":[["a",1.0],["b",1.0]],"target":"g","phrase":"gap","name":"Gap between two marks","equation":"g = a - b"})QQ"},
      {R"QQ({"key": "ideal_gas", "inputs": {"amount of gas": "2 mol", "V": "50 L"}})QQ",
       R"QQ({"outcome":"SOLVED","message":"","value":95832.496135068,"unit":"Pa","solved_for":"P","si":[["n",2.0],["V",0.05],["R",8.314462618],["T",288.15]],"target":"P","phrase":"gas pressure in the vessel","assumptions":["ideal gas","the molar gas constant","default T","the situation is: dilute gas, no reaction"],"name":"Ideal gas law","equation":"P V = n R T"})QQ"},
      {R"QQ({"key": "ideal_gas", "inputs": {"gas pressure": "1 bar", "n": "1 mol"}, "target": "V"})QQ",
       R"QQ({"outcome":"SOLVED","message":"","value":0.023958124033767,"unit":"m^3","solved_for":"V","si":[["P",100000.0],["n",1.0],["R",8.314462618],["T",288.15]],"target":"V","phrase":"volume","assumptions":["ideal gas","the molar gas constant","default T","the situation is: dilute gas, no reaction"],"name":"Ideal gas law","equation":"P V = n R T"})QQ"},
      {R"QQ({"key": "ideal_gas", "inputs": {"P": "1 bar", "V": "1 m^3", "T": "-300 °C", "n": 1}})QQ",
       R"QQ({"outcome":"INVALID_INPUT","message":"every quantity of ideal_gas is given; leave out the one to compute (or pass target=).","value":null,"unit":null})QQ"},
      {R"QQ({"key": "ideal_gas", "inputs": {"P": "1 bar", "V": "1 m^3"}})QQ",
       R"QQ({"outcome":"SOLVED","message":"","value":41.73949507025602,"unit":"mol","solved_for":"n","si":[["P",100000.0],["V",1.0],["R",8.314462618],["T",288.15]],"target":"n","phrase":"amount of gas","assumptions":["ideal gas","the molar gas constant","default T","the situation is: dilute gas, no reaction"],"name":"Ideal gas law","equation":"P V = n R T"})QQ"},
      {R"QQ({"key": "gap", "inputs": {"a": "1.00000000000002 m", "b": "1 m"}})QQ",
       R"QQ({"outcome":"OUT_OF_SCOPE","message":"Gap between two marks: with these inputs gap (g) cannot be computed reliably: nearly equal quantities cancel in the formula. Give the inputs with more significant digits, or check that they are not almost equal by mistake.","value":null,"unit":null,"solved_for":"g","si":[["a",1.00000000000002],["b",1.0]]})QQ"},
      {R"QQ({"key": "ideal_gas", "inputs": {"P": "1 bar", "V": "1 m^3", "T": "-300 °C"}})QQ",
       R"QQ({"outcome":"INVALID_INPUT","message":"Ideal gas law: temperature (T) must be greater than zero, but it was given as -300 °C. Check this input.","value":null,"unit":null,"solved_for":"n","si":[["P",100000.0],["V",1.0],["T",-26.850000000000023],["R",8.314462618]]})QQ"},
  };
  // All requests go through a single run, joined by newlines. The answers must therefore come back
  // one per line, in request order, followed by the exit marker.
  std::string input, expected;
  for (const Case& c : cases) {
    input += std::string(c.request) + "\n";
    expected += std::string(c.answer) + "\n";
  }
  // More worked values: ideal_gas supplies R and a default T of 288.15 K, so P = 2 × 8.314462618 ×
  // 288.15 / 0.05 ≈ 95832.5 Pa. "-300 °C" is −300 + 273.15 = −26.85 K and is rejected as not above
  // zero. When all four quantities are given, the "every quantity is given" answer wins over that
  // temperature check.
  EXPECT_EQ(run_program("--pack " + pack, input), expected + "[exit 0]");
}
