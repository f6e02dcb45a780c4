// qor-solve: request lines to outcome lines on the engine's synthetic test pack, driver lines for
// everything that is not a request, and the program itself over standard input.
#include "qor_solve.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

namespace {

const std::string PACK = std::string(QOR_SOURCE_DIR) + "/qor-engine/tests/fixtures/engine_test_pack.json";

const Model& echo_model() {
  static const Model model = [] {
    std::ifstream in(PACK);
    std::stringstream text;
    text << in.rdbuf();
    PackLoaded loaded = pack_load_text(text.str());
    if (!loaded.ok()) throw std::runtime_error(loaded.error);
    Model m = std::move(*loaded.model);
    m.native = qor_solve_echo_native;
    return m;
  }();
  return model;
}

// Runs the program with `args` on `input`; answers its standard output.
std::string run_program(const std::string& args, const std::string& input) {
  std::string in_path = testing::TempDir() + "qor_solve_input.txt";
  std::ofstream(in_path, std::ios::binary) << input;
  std::string command = std::string(QOR_SOLVE_PROGRAM) + " " + args + " < " + in_path + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "popen failed";
  std::string out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  int status = pclose(pipe);
  out += "[exit " + std::to_string(WEXITSTATUS(status)) + "]";
  return out;
}

}  // namespace

TEST(QorSolve, Lines) {
  struct Case {
    const char* line;
    std::optional<std::string> answer;
  };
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::optional<std::string> answer = qor_solve_line(echo_model(), c.line);
    ASSERT_EQ(answer.has_value(), c.answer.has_value());
    if (!answer) continue;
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
  const char* const keys[] = {"airy_isostasy", "vortex_spin", "ratio_check", "expression_cases", "off_by_one", "nope"};
  const char* const symbols[] = {"h",   "rho_c", "rho_m", "tc",    "rotation", "n",    "samples", "T",
                                 "dT",  "count", "ratio", "depth", "label",    "grid", "links",   "flag",
                                 "odd", "a",     "b",     "p",     "mode",     "zz"};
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
  std::mt19937 rng(12345);
  int json_answers = 0;
  for (int k = 0; k < 5000; ++k) {
    std::string line = std::string(R"({"key": ")") + keys[rng() % std::size(keys)] + R"(", "inputs": {)";
    int count = static_cast<int>(rng() % 6);
    for (int i = 0; i < count; ++i) {
      if (i) line += ", ";
      line += std::string("\"") + symbols[rng() % std::size(symbols)] + "\": " + values[rng() % std::size(values)];
    }
    line += "}}";
    if (rng() % 4 == 0) line[rng() % line.size()] = static_cast<char>(rng() % 256);
    std::optional<std::string> answer = qor_solve_line(echo_model(), line);
    if (!answer) continue;
    SCOPED_TRACE(line);
    if (answer->starts_with("!Driver: ")) continue;
    ++json_answers;
    JsonParsed parsed = json_parse(*answer);
    ASSERT_TRUE(parsed.ok()) << *answer;
    EXPECT_TRUE(parsed.value->is_object());
  }
  EXPECT_GT(json_answers, 3000);
}

TEST(QorSolve, Program) {
  std::string input =
      "# requests\n"
      "\n"
      "{\"key\": \"ratio_check\", \"inputs\": {\"a\": 1, \"b\": 0}}\r\n"
      "{\"key\": \"vortex_spin\", \"inputs\": {\"rotation\": \"anticyclonic\"}}\n"
      "oops\n";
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
  EXPECT_EQ(run_program("--bogus", ""), "usage: qor-solve [--pack FILE [--native echo]]\n[exit 2]");
  EXPECT_EQ(run_program("--pack /nonexistent/pack.json", ""),
            "qor-solve: cannot read /nonexistent/pack.json\n[exit 2]");
}
