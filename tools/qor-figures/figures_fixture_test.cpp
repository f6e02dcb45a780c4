// The figure kinds end to end on the figures fixture pack, through the qor-figures program in its
// request mode (--check --pack): every kind is drawn from the fixture's fake procedures, the
// documents pass the strict check, every figure rasterises and the titles name the kinds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "json.h"
#include "platform/svg.h"
#include "svg_check.h"

namespace {

// The program's output lines are paired with these in order, one answer line per request.
struct Request {
  const char* line;
  std::vector<std::string> titles;  // the beginnings of titles expected among the answer's figures
};

// Built once, so the test writes the lines and later indexes the same list by output position.
const std::vector<Request>& requests() {
  static const std::vector<Request> all = {
      {R"({"key": "assign", "inputs": {"s": "a=1, b=0"}})", {"Truth table: y for every value of a, b"}},
      {R"({"key": "assign", "inputs": {"s": "a=1 b=0 c=1 d=0 e=1 f=1"}})",
       {"Truth table: y for every value of a, b, c, d, e, f"}},
      {R"({"key": "logic", "inputs": {"f1": "a and b", "f2": "b or c"}})", {"Truth table of f1 and f2 over a, b, c"}},
      {R"({"key": "logic", "inputs": {"f1": "a ∧ ¬b ∨ (c → d) ⊕ e", "words": true}})",
       {"Truth table of f1 over a, b, c, d, e"}},
      {R"({"key": "cross", "inputs": {"p1": "AaBb", "p2": "aaBB"}})",
       {"Dominant count for each genotype of each gene of p2",
        "Dominant count for every genotype of the first gene of p1 and p2"}},
      {R"({"key": "network", "inputs": {"links": "A-B 1, B-C 2, C-A 3", "start": "A"}})",
       {"The network of links (3 nodes, 3 edges)"}},
      {R"({"key": "network", "inputs": {"links": "0-1, 1-2", "pos": [[0, 0], [4, 0], [4, 3]]}})",
       {"The network of links (3 nodes, 2 edges)"}},
      {R"({"key": "network", "inputs": {}})", {"The computed path_edges as a graph"}},
      {R"({"key": "classify", "inputs": {"X": [[0, 0], [1, 2], [3, 1], [-1, -2]], "w": [1, 1], "b": "-1.5"}})",
       {"The points of X in the plane"}},
      {R"({"key": "classify", "inputs": {"w": [3, 4]}})", {"The vectors in the plane"}},
      {R"({"key": "quadratic", "inputs": {"a": "1", "b": "-1", "c": "1"}})",
       {"The roots in the complex plane as "}},
      {R"({"key": "profile", "inputs": {}})", {"Value against depth"}},
      {R"({"key": "profile", "inputs": {"n": 50, "flat": true}})", {"The computed depth"}},
      {R"({"key": "letters", "inputs": {"w1": "attack at dawn"}})", {"Letter score for growing prefixes of w1"}},
      {R"({"key": "letters", "inputs": {"w1": "Zürich", "w2": "abcdef"}})",
       {"Letter score for the prefixes of w1 and w2"}},
  };
  return all;
}

// Renders at scale 1 and scans the fourth byte of each 4-byte pixel, returning true at the first
// nonzero one; a fully blank image fails, and a render error is also reported as a test failure.
bool rasterises(const std::string& svg) {
  std::string error;
  auto image = svg_render(svg, 1.0f, &error);
  if (!image) {
    ADD_FAILURE() << "render: " << error;
    return false;
  }
  for (std::size_t i = 3; i < image->pixels.size(); i += 4)
    if (image->pixels[i] != 0) return true;
  return false;
}

}  // namespace

TEST(FiguresFixture, EveryKindThroughTheProgram) {
  const std::string dir = ::testing::TempDir();
  const std::string input = dir + "/fixture_requests.txt";
  {
    // The scope closes the stream so the file is flushed before the program reads it.
    std::ofstream out(input, std::ios::binary);
    for (const Request& r : requests()) out << r.line << '\n';
  }
  // Paths are quoted for the shell and the request file is fed as standard input; only standard
  // output is captured.
  const std::string command = std::string("\"") + QOR_FIGURES_PROGRAM + "\" --check --pack \"" + QOR_SOURCE_DIR +
                              "/qor-engine/tests/fixtures/figures_pack.json\" < \"" + input + "\"";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[65536];
  // Reads until fread returns 0, so the whole output is held before any parsing.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  // With --check an SVG fault makes the program end with status 1, so a nonzero status here means
  // a check or run failure.
  EXPECT_EQ(pclose(pipe), 0) << "the check failed";
  std::istringstream lines(output);
  std::string line;
  std::size_t k = 0;
  while (std::getline(lines, line)) {
    // More output lines than requests means an extra line, such as a !Check line, shifted the
    // pairing.
    ASSERT_LT(k, requests().size()) << line.substr(0, 200);
    const Request& r = requests()[k++];
    SCOPED_TRACE(r.line);
    JsonParsed parsed = json_parse(line);
    ASSERT_TRUE(parsed.ok() && parsed.value->is_array()) << line.substr(0, 200);
    std::vector<std::string> titles;
    for (const Json& f : parsed.value->items()) {
      // The title and svg members are dereferenced without a check: every answer object must carry
      // both.
      titles.push_back(f.find("title")->as_string());
      EXPECT_TRUE(rasterises(f.find("svg")->as_string())) << titles.back();
    }
    // Expected titles are prefixes, so a figure title that goes on past the expected words still
    // matches.
    for (const std::string& t : r.titles)
      EXPECT_TRUE(std::any_of(titles.begin(), titles.end(), [&](const std::string& x) { return x.starts_with(t); }))
          << t;
  }
  // Catches output that ended with fewer answer lines than requests.
  EXPECT_EQ(k, requests().size());
}
