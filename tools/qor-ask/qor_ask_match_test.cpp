// qor-ask --match: the templates a question matches, in process on small forms and through the
// program on a fixture pack and on every documented question of the program's own pack.
#include "qor_ask_match.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ask/literal.h"
#include "driver_run.h"
#include "json.h"
#include "pack/pack.h"

namespace {

// Reads the whole file in binary mode, so multi-byte text such as "°" reaches the JSON parser byte
// for byte.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The program's output, as these tests compare it, ends with a "[exit N]" line that carries its
// exit status.
std::string run_match(const std::string& args, const std::string& input) {
  return driver_run(QOR_ASK_PROGRAM, "--match " + args, input);
}

// On bad JSON this records a failure showing the error and the text, then returns a default Json,
// so the caller's own checks fail instead of dereferencing an empty value.
Json parse(const std::string& text) {
  JsonParsed parsed = json_parse(text);
  EXPECT_TRUE(parsed.ok()) << parsed.error << "\n" << text;
  return parsed.ok() ? *parsed.value : Json();
}

TEST(QorAskMatch, LinesOnSmallForms) {
  static const Model model;
  // The three forms get positions 0, 1 and 2 in this vector, and those positions are what each
  // match reports as its first element.
  std::vector<FormTemplate> forms;
  for (const char* form : {
           R"({"q": "Depth with d = 3 km.", "outcome": "SOLVED", "key": "depth", "inputs": {"d": 3000.0, "c": "x"}})",
           R"({"q": "Depth?", "outcome": "NEEDS_INPUT"})",
           R"({"q": "Depth with d = 3 km", "outcome": "INVALID_INPUT"})",
       })
    forms.push_back(*ask_build_forms(model, parse(form)));
  // The buckets are built once from this same vector and passed with it to every call, so they
  // must stay in step with it.
  const FormBuckets buckets = ask_form_buckets(forms);
  struct Case {
    std::string line;
    std::string answer;
  };
  // "Depth with d = 3 km" matches both form 0 (3 km read as 3000.0) and the literal form 2; a
  // wrong unit ("4 m") or an invalid UTF-8 byte gives "[]" rather than an error.
  const std::vector<Case> cases = {
      {"Depth with d = 4 km.", R"([[0,"depth",{"d":4000.0,"c":"x"}]])"},
      // Trailing punctuation goes, so the literal form matches too, in template order.
      {"Depth with d = 3 km", R"([[0,"depth",{"d":3000.0,"c":"x"}],[2,"!INVALID_INPUT",{}]])"},
      {"please, depth?", "[]"},
      {"Please depth?!", R"([[1,"!NEEDS_INPUT",{}]])"},
      {"Depth with d = 4 m.", "[]"},
      {"depth \xff", "[]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(qor_ask_match_line(forms, buckets, c.line), c.answer);
  }
}

TEST(QorAskMatch, ProgramOnAFixturePack) {
  const std::string pack = std::string(QOR_SOURCE_DIR) + "/qor-engine/tests/fixtures/ask_pack.json";
  // The comment and blank lines print nothing, so four questions give four lines: "root" and
  // "Root?" both match template 1, "x" matches none, and 30 °C and 75 % are read as 303.15 and
  // 0.75.
  EXPECT_EQ(run_match("--pack " + pack,
                      "# forms\n\nHeat index with temperature = 30 °C and relative humidity = 75 %.\nroot\nRoot?\nx\n"),
            "[[0,\"heat_index\",{\"T\":303.15,\"RH\":0.75}]]\n[[1,\"!NEEDS_INPUT\",{}]]\n[[1,\"!NEEDS_INPUT\",{}]]\n[]\n"
            "[exit 0]");
}

// Every documented question of the program's pack, the forms' own and their checks', matches its
// own template and no other, and reads values that agree (relative 1e-6) with its stated inputs.
TEST(QorAskMatch, EveryDocumentedQuestionOfTheProgramsPack) {
  JsonParsed pack = json_parse(read_file(std::string(QOR_SOURCE_DIR) + "/assets/halvorn.pack.json"));
  ASSERT_TRUE(pack.ok());
  struct Asked {
    std::size_t form;
    std::string key;
    std::string q;
    const Json* inputs;
  };
  std::vector<Asked> asked;
  const Json::Array& forms = pack.value->find("forms")->items();
  // Each form and each of its checks are asked with that form's index and key, since a check must
  // match its own form's template.
  for (std::size_t i = 0; i < forms.size(); ++i) {
    const std::string key = std::string(json_text(forms[i], "key"));
    asked.push_back({i, key, forms[i].find("q")->as_string(), forms[i].find("inputs")});
    for (const Json& check : forms[i].find("checks")->items())
      asked.push_back({i, key, check.find("q")->as_string(), check.find("inputs")});
  }
  std::string input;
  // All questions go through one run, one per line, and the output lines are read back in the same
  // order.
  for (const Asked& a : asked) input += a.q + "\n";
  std::string out = run_match("", input);
  std::istringstream lines(out);
  std::size_t n = 0;
  // The bound on n keeps the trailing "[exit 0]" line out of the loop, and afterwards n counts the
  // lines compared, so the check below catches missing output.
  for (std::string line; std::getline(lines, line) && n < asked.size(); ++n) {
    const Asked& a = asked[n];
    SCOPED_TRACE(a.q);
    Json matches = parse(line);
    ASSERT_TRUE(matches.is_array());
    ASSERT_EQ(matches.items().size(), 1u) << line;
    const Json& match = matches.items()[0];
    EXPECT_EQ(json_write(match.items()[0]), std::to_string(a.form));
    EXPECT_EQ(match.items()[1].as_string(), a.key);
    const Json& read = match.items()[2];
    // Equal member counts, plus each read name being found among the stated ones, make the two
    // sets of input names the same.
    ASSERT_EQ(read.members().size(), a.inputs->members().size());
    for (const Json::Member& m : read.members()) {
      SCOPED_TRACE(m.first);
      const Json* stated = a.inputs->find(m.first);
      ASSERT_NE(stated, nullptr);
      EXPECT_TRUE(ask_values_agree(m.second, *stated, false)) << json_write(m.second) << " vs " << json_write(*stated);
    }
  }
  EXPECT_EQ(n, asked.size());
  EXPECT_EQ(asked.size(), 556u);  // 170 forms and their 386 checks
  // The exit line confirms that the whole run succeeded after all questions were answered.
  EXPECT_TRUE(out.ends_with("[exit 0]"));
}

}  // namespace
