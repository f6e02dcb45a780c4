// qor-ask's question mode: AskReply lines for questions on the program's model, read as plain
// lines or as JSON strings, with the debug lines of QOR_ASK_DEBUG on standard error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ask/literal.h"
#include "json.h"

namespace {

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the program with `env` and `args` on `input`: standard output, then standard error after
// "--stderr--\n", then the exit status.
std::string run(const std::string& env, const std::string& args, const std::string& input) {
  const std::string base = testing::TempDir() + "qor_ask_question_" + std::to_string(getpid());
  std::ofstream(base + ".in", std::ios::binary) << input;
  std::string command =
      env + " " + std::string(QOR_ASK_PROGRAM) + " " + args + " < " + base + ".in > " + base + ".out 2> " + base + ".err";
  int status = std::system(command.c_str());
  return read_text(base + ".out") + "--stderr--\n" + read_text(base + ".err") + "[exit " +
         std::to_string(WEXITSTATUS(status)) + "]";
}

std::vector<std::string> lines_of(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out.substr(0, out.find("--stderr--\n")));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

Json parse(const std::string& text) {
  JsonParsed p = json_parse(text);
  return p.ok() ? *p.value : Json();
}

const std::string HEAT = "Heat index with temperature = 32 °C and relative humidity = 70 %.";

TEST(QorAskQuestion, HeatIndexDocumentedQuestion) {
  std::vector<std::string> lines = lines_of(run("", "", HEAT + "\n"));
  ASSERT_EQ(lines.size(), 1u);
  const std::string prefix =
      R"j({"capability":"heat_index","name":"Heat index (NWS)","kind":"procedure","inputs":{"T":305.15,"RH":0.7},)j"
      R"j("target":"HI","request":{"key":"heat_index","inputs":{"T":305.15,"RH":0.7},"target":null},)j"
      R"j("reading":"form","outcome":"SOLVED","message":"Heat index (NWS).","answer":)j";
  ASSERT_EQ(lines[0].substr(0, prefix.size()), prefix);
  // The answer is the engine's Outcome JSON, written last.
  Json reply = parse(lines[0]);
  const Json* answer = reply.find("answer");
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(json_text(*answer, "outcome"), "SOLVED");
  EXPECT_EQ(json_text(*answer, "solved_for"), "HI");
  EXPECT_EQ(lines[0].substr(prefix.size()), json_write(*answer) + "}");
}

TEST(QorAskQuestion, DriverLines) {
  std::string out = run("", "--json-lines",
                        "\"\"\n\"  \"\n\"# heat index\"\n\"Heat\\tindex\\nwith\"\n\nnot json\n[1]\n");
  std::vector<std::string> lines = lines_of(out);
  ASSERT_EQ(lines.size(), 7u) << out;
  EXPECT_EQ(lines[0], R"({"outcome":"UNRECOGNIZED_FORMAT","capability":null,"inputs":{},"target":null,"message":"Type a question, e.g. one of the documented examples."})");
  EXPECT_EQ(lines[1], lines[0]);
  EXPECT_TRUE(lines[2].starts_with(R"({"capability":"heat_index")")) << lines[2];
  EXPECT_TRUE(lines[3].starts_with(R"({"capability":"heat_index")")) << lines[3];
  EXPECT_EQ(lines[4], "!Driver: the line is not a JSON string");
  EXPECT_EQ(lines[5], "!Driver: the line is not a JSON string");
  EXPECT_EQ(lines[6], "!Driver: the line is not a JSON string");
  // Plain lines: blank and comment lines print nothing.
  EXPECT_EQ(lines_of(run("", "", "\n# x\n   \n")).size(), 0u);
}

TEST(QorAskQuestion, DebugLines) {
  const std::string q = "What is the dew point at 25 °C and 60 % relative humidity?\n";
  std::string quiet = run("", "", q);
  EXPECT_TRUE(quiet.ends_with("--stderr--\n[exit 0]")) << quiet;
  for (const char* value : {"'1 '", "true", "''"}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(run(std::string("QOR_ASK_DEBUG=") + value, "", q), quiet);
  }
  std::string loud = run("QOR_ASK_DEBUG=1", "", q);
  std::string err = loud.substr(loud.find("--stderr--\n") + 11);
  err = err.substr(0, err.rfind("[exit"));
  std::vector<std::string> lines;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_GE(lines.size(), 1u);
  EXPECT_LE(lines.size(), 8u);
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    ASSERT_GT(line.size(), 48u);
    EXPECT_EQ(line.substr(40, 7), " score ");
    EXPECT_NE(line.find(" complete "), std::string::npos);
    EXPECT_NE(line.find(" target "), std::string::npos);
  }
  EXPECT_EQ(loud.substr(0, loud.find("--stderr--")), quiet.substr(0, quiet.find("--stderr--")));
}

// Every documented question of the pack (forms and their checks) answers SOLVED through its own
// capability with inputs that agree with the form's; every first template of a procedure reads
// as its own capability.
TEST(QorAskQuestion, EveryDocumentedQuestionOfTheProgramsPack) {
  JsonParsed pack = json_parse(read_text(std::string(QOR_SOURCE_DIR) + "/assets/halvorn.pack.json"));
  ASSERT_TRUE(pack.ok());
  struct Asked {
    std::string key;
    std::string q;
    const Json* inputs;
  };
  std::vector<Asked> asked;
  for (const Json& form : pack.value->find("forms")->items()) {
    if (json_text(form, "outcome") != "SOLVED") continue;
    const std::string key(json_text(form, "key"));
    asked.push_back({key, form.find("q")->as_string(), form.find("inputs")});
    for (const Json& check : form.find("checks")->items())
      asked.push_back({key, check.find("q")->as_string(), check.find("inputs")});
  }
  std::size_t first_templates = 0;
  for (const Json& p : pack.value->find("procedures")->items()) {
    asked.push_back({std::string(json_text(p, "key")), p.find("templates")->items()[0].as_string(), nullptr});
    ++first_templates;
  }
  EXPECT_EQ(first_templates, 85u);
  std::string input;
  for (const Asked& a : asked) input += json_write(Json::string(a.q)) + "\n";
  std::vector<std::string> lines = lines_of(run("", "--json-lines", input));
  ASSERT_EQ(lines.size(), asked.size());
  std::size_t own = 0;
  for (std::size_t n = 0; n < asked.size(); ++n) {
    const Asked& a = asked[n];
    SCOPED_TRACE(a.q);
    Json reply = parse(lines[n]);
    ASSERT_TRUE(reply.is_object()) << lines[n];
    const Json* cap = reply.find("capability");
    if (cap && cap->is_string() && cap->as_string() == a.key) ++own;
    EXPECT_EQ(json_text(reply, "capability"), a.key) << lines[n];
    if (!a.inputs) continue;
    EXPECT_EQ(json_text(reply, "outcome"), "SOLVED") << lines[n];
    EXPECT_EQ(json_text(reply, "reading"), "form");
    const Json* read = reply.find("inputs");
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->members().size(), a.inputs->members().size());
    for (const Json::Member& m : read->members()) {
      const Json* stated = a.inputs->find(m.first);
      ASSERT_NE(stated, nullptr) << m.first;
      EXPECT_TRUE(ask_values_agree(m.second, *stated, false)) << json_write(m.second) << " vs " << json_write(*stated);
    }
  }
  EXPECT_EQ(own, asked.size());
}

// Free questions on the program's model, their readings worked out from the reader's rules: a
// number with no words of its input before or after it stays unplaced; "°" has the angle's
// dimension, so "225 °" is no value of a plain-number direction; a dimensionless unit carries its
// scale ("20 g/kg" is 0.02) and its "/" is a sign the capability does not mention; "not" makes
// every reading doubtful.
TEST(QorAskQuestion, FreeQuestionsOnTheProgramsModel) {
  struct Case {
    const char* q;
    const char* capability;  // "" for a refusal
    const char* outcome;
    const char* inputs;
    const char* message_part;
  };
  const Case cases[] = {
      {"What is the density of pure water at a water temperature of 4 °C?", "pure_water_density", "SOLVED",
       R"({"T":"4 °C"})", "Density of pure water (SMOW, Bigg 1967)."},
      {"What is the dewpoint at 25 °C and 60 % relative humidity?", "dewpoint_from_relative_humidity", "NEEDS_INPUT",
       R"({"RH":0.6})", "(it needs: T; 1 stated value(s) could not be placed)"},
      {"What are the wind components for a wind speed of 10 m/s and direction 225 °?", "wind_components",
       "NEEDS_INPUT", R"({"speed":"10 m/s"})", "it needs: direction; 1 stated value(s) could not be placed"},
      {"What is the virtual temperature for an air temperature of 30 °C and mixing ratio w = 20 g/kg?",
       "virtual_temperature", "NEEDS_INPUT", R"({"T":"30 °C","w":0.02})",
       "(the question asks about '/', which this capability does not mention)"},
      {"What is the heat index, not the dew point, at 32 °C and 70 % humidity?", "heat_index", "NEEDS_INPUT",
       R"({"RH":0.7})", "the word 'not' changes the meaning in a way this reader does not read"},
      {"potential temperature", "potential_temperature", "NEEDS_INPUT", "{}", "(it needs: T, p)"},
      {"xyzzy plugh", "", "UNRECOGNIZED_FORMAT", "{}",
       "No capability of this model matches these words. Search the capabilities or use one of the documented "
       "examples."},
  };
  std::string input;
  for (const Case& c : cases) input += std::string(c.q) + "\n";
  std::vector<std::string> lines = lines_of(run("", "", input));
  ASSERT_EQ(lines.size(), std::size(cases));
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.q);
    Json reply = parse(lines[k]);
    const Json* cap = reply.find("capability");
    ASSERT_NE(cap, nullptr);
    EXPECT_EQ(cap->is_null() ? std::string() : cap->as_string(), c.capability);
    EXPECT_EQ(json_text(reply, "outcome"), c.outcome);
    EXPECT_EQ(json_write(*reply.find("inputs")), c.inputs);
    EXPECT_NE(std::string(json_text(reply, "message")).find(c.message_part), std::string::npos) << lines[k];
  }
}

}  // namespace
