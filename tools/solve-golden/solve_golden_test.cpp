// The Halvorn procedures end to end on the program's own model: each request line of
// requests.jsonl (every worked example of the pack, then refusals, a missing input, an undeclared
// input and an unknown key, each after a comment naming it) answers the matching line of
// outcomes.jsonl byte for byte, in process through qor_solve_line and through the qor-solve program.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "model/registry.h"
#include "qor_solve.h"

namespace {

const std::string DIR = QOR_GOLDEN_DIR;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

struct GoldenCase {
  std::string name;  // the comment before the request
  std::string request;
  std::string outcome;
};

const std::vector<GoldenCase>& golden_cases() {
  static const std::vector<GoldenCase> cases = [] {
    std::vector<GoldenCase> out;
    std::vector<std::string> outcomes = lines_of(read_file(DIR + "/outcomes.jsonl"));
    std::string name;
    for (const std::string& line : lines_of(read_file(DIR + "/requests.jsonl"))) {
      if (line.rfind("# ", 0) == 0) {
        name = line.substr(2);
      } else if (!line.empty()) {
        out.push_back({name, line, out.size() < outcomes.size() ? outcomes[out.size()] : "(no outcome line)"});
      }
    }
    if (outcomes.size() != out.size()) out.push_back({"line counts", "", "requests and outcomes differ in number"});
    return out;
  }();
  return cases;
}

}  // namespace

TEST(SolveGolden, EveryProcedureHasItsWorkedExample) {
  std::set<std::string> keys;
  const std::string suffix = ": worked example";
  for (const GoldenCase& c : golden_cases()) {
    if (c.name.size() > suffix.size() && c.name.ends_with(suffix)) {
      keys.insert(c.name.substr(0, c.name.size() - suffix.size()));
    }
  }
  std::set<std::string> procedures;
  for (const Procedure& p : shared_model().procedures) procedures.insert(p.key);
  EXPECT_EQ(procedures.size(), 85u);
  EXPECT_EQ(keys, procedures);
}

TEST(SolveGolden, OutcomesInProcess) {
  ASSERT_GT(golden_cases().size(), 85u);
  for (const GoldenCase& c : golden_cases()) {
    SCOPED_TRACE(c.name);
    std::optional<std::string> answer = qor_solve_line(shared_model(), c.request);
    ASSERT_TRUE(answer.has_value()) << c.request;
    EXPECT_EQ(*answer, c.outcome) << c.request;
  }
}

TEST(SolveGolden, OutcomesThroughTheProgram) {
  std::string command = std::string(QOR_SOLVE_PROGRAM) + " < " + DIR + "/requests.jsonl";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  int status = pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(out, read_file(DIR + "/outcomes.jsonl"));
}
