// qor-ask: token lines, comment and blank lines, and the program itself over standard input with
// a fixture pack and with the program's own model.
#include "qor_ask.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "driver_run.h"

namespace {

const std::string PACK = std::string(QOR_SOURCE_DIR) + "/qor-engine/tests/fixtures/ask_pack.json";

// Runs the program with `args` on `input`; answers its standard output and exit status.
std::string run_program(const std::string& args, const std::string& input) {
  return driver_run(QOR_ASK_PROGRAM, args, input);
}

TEST(QorAsk, TokenLines) {
  struct Case {
    std::string line;
    std::optional<std::string> answer;
  };
  const Case cases[] = {
      {"", std::nullopt},
      {"  \t", std::nullopt},
      {"  # comment", std::nullopt},
      {"T = \u22125 \u00B0C",
       R"j([["word","t","T",null,true],["other","=","=",null,true],["number","-5","-5",-5.0,true],)j"
       R"j(["other","°","°",null,true],["word","c","C",null,false]])j"},
      {"1e400 (1,2) \"x\\",
       R"j([["number","1e400","1e400",1e999,true],["list","(1, 2)","(1, 2)",null,true],)j"
       R"j(["other","\"","\"",null,true],["word","x","x",null,false],["other","\\","\\",null,false]])j"},
      {"a\xFF", "[[\"word\",\"a\",\"a\",null,true],[\"other\",\"\uFFFD\",\"\uFFFD\",null,false]]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(qor_ask_line({QorAskMode::Tokens, 0}, c.line), c.answer);
  }
}

// Every mode passes over a blank line, of any White_Space characters, and a comment line; with
// --json-lines a line is a JSON text, so a blank one is no JSON string.
TEST(QorAsk, BlankAndCommentLinesInEveryMode) {
  const QorAskMode modes[] = {
      {QorAskMode::Rank, 1}, {QorAskMode::Tokens, 0}, {QorAskMode::Match, 0}, {QorAskMode::Ask, 0}};
  const std::string_view lines[] = {"", "\t \r", "\xc2\xa0", "\u3000\u2028\u0085", " \u00a0# comment"};
  for (std::string_view line : lines) {
    SCOPED_TRACE(line);
    for (const QorAskMode& mode : modes) EXPECT_EQ(qor_ask_line(mode, line), std::nullopt) << "mode " << mode.kind;
    EXPECT_EQ(qor_ask_line({QorAskMode::Ask, 0, true}, line), "!Driver: the line is not a JSON string");
  }
  for (const char* args : {"--rank 1", "--tokens", "--match", ""}) {
    SCOPED_TRACE(args);
    const std::string out = run_program(std::string(args) + " --pack " + PACK, "x\n\xc2\xa0\n\t \r\n\u3000#\ny\n");
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
    EXPECT_TRUE(out.ends_with("\n[exit 0]")) << out;
  }
}

TEST(QorAsk, ProgramOnAFixturePack) {
  EXPECT_EQ(run_program("--rank 1 --pack " + PACK, "# x\n\ngas temperature\nzzz\n"),
            R"j([{"key":"ideal_gas","name":"Ideal gas law","kind":"formula","topic":"formulas","score":9.253,)j"
            R"j("snippet":"Pressure of a gas in a closed volume"}])j"
            "\n[]\n[exit 0]");
  EXPECT_EQ(run_program("--tokens", "x\n"), "[[\"word\",\"x\",\"x\",null,true]]\n[exit 0]");
  EXPECT_EQ(run_program("--rank", ""), "usage: qor-ask [--rank N | --tokens | --match | --json-lines] [--pack FILE]\n[exit 2]");
  EXPECT_EQ(run_program("--rank x", ""), "usage: qor-ask [--rank N | --tokens | --match | --json-lines] [--pack FILE]\n[exit 2]");
  EXPECT_EQ(run_program("--bogus", ""), "usage: qor-ask [--rank N | --tokens | --match | --json-lines] [--pack FILE]\n[exit 2]");
  EXPECT_EQ(run_program("--rank 1 --pack /nonexistent", ""), "qor-ask: cannot read /nonexistent\n[exit 2]");
}

TEST(QorAsk, ProgramOnTheProgramsModel) {
  std::string out = run_program("--rank 1", "heat index\nenergy\n");
  EXPECT_TRUE(out.starts_with(R"j([{"key":"heat_index",)j")) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2);
  EXPECT_TRUE(out.ends_with("[exit 0]")) << out;
}

}  // namespace
