// The module graph of docs/architecture.md, checked against the sources: every include between
// the runtime's modules is one the graph allows, no runtime source includes a gathering header,
// and the modules' include graph has no circle.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The module of a file under qor-engine/src, or "" for files outside the runtime (the engine's).
std::string module_of(const std::string& path) {
  auto starts = [&](const char* p) { return path.rfind(p, 0) == 0; };
  if (path == "pysym/pysym.h" || path == "pympf.h") return "gathering";
  if (starts("panic.") || starts("panic_quiet.")) return "panic";
  if (starts("utf8.")) return "utf8";
  if (starts("num.")) return "num";
  if (starts("json.") || starts("json_escape.")) return "json";
  if (starts("py/error.")) return "py/error";
  if (starts("py/rational.")) return "py/rational";
  if (starts("py/value.")) return "py/value";
  if (starts("py/engine_data.")) return "py/engine_data";
  if (starts("py/")) return "py";
  if (path == "pymath.h" || path == "pymath/call.cpp") return "pymath";
  if (starts("pymath/")) return "math routines";
  if (starts("pysym/")) return "sym kernel";
  if (starts("pympf/")) return "mpf numbers";
  if (starts("pyre")) return "pyre";
  if (starts("pyfmt")) return "pyfmt";
  return "";
}

// What each module may include besides itself.
const std::map<std::string, std::set<std::string>>& allowed() {
  static const std::map<std::string, std::set<std::string>> a = {
      {"panic", {}},
      {"utf8", {}},
      {"py/error", {}},
      {"math routines", {}},
      {"num", {"panic"}},
      {"json", {"panic", "utf8"}},
      {"py/rational", {"py/error"}},
      {"sym kernel", {"py/error", "py/rational", "math routines"}},
      {"mpf numbers", {"py/error", "panic"}},
      {"py/value", {"py/error", "panic", "utf8"}},
      {"pyre", {"py/value", "py/error", "utf8", "panic"}},
      {"py",
       {"py/value", "py/error", "py/rational", "sym kernel", "mpf numbers", "math routines", "pyre", "num", "utf8",
        "panic"}},
      {"pymath", {"py", "py/value", "py/error", "py/rational", "math routines"}},
      {"pyfmt", {"py", "py/value", "py/error", "py/rational", "num", "utf8", "panic"}},
      {"py/engine_data", {"py", "py/value", "py/error", "py/rational", "json", "num", "utf8", "panic", ""}},
  };
  return a;
}

TEST(Architecture, RuntimeModulesIncludeOnlyWhatTheGraphAllows) {
  const fs::path src = fs::path(QOR_SOURCE_DIR) / "qor-engine" / "src";
  const std::regex include(R"re(^\s*#\s*include\s+"([^"]+)")re");
  std::map<std::string, std::set<std::string>> graph;
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    std::string path = fs::relative(entry.path(), src).generic_string();
    std::string from = module_of(path);
    if (from.empty() || from == "gathering") continue;
    ++files;
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line)) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      std::string target = m[1];
      std::string to = module_of(target);
      if (to == from) continue;
      SCOPED_TRACE(path + " includes " + target);
      EXPECT_NE(to, "gathering") << "runtime sources include the kernel or the glue header itself";
      EXPECT_TRUE(allowed().at(from).count(to)) << from << " may not include " << (to.empty() ? target : to);
      graph[from].insert(to);
    }
  }
  EXPECT_GT(files, 40);
  // No circle: a depth-first walk never meets a module that is still open.
  std::map<std::string, int> state;  // 1 open, 2 done
  std::function<void(const std::string&, std::vector<std::string>&)> visit = [&](const std::string& m,
                                                                                   std::vector<std::string>& path) {
    state[m] = 1;
    path.push_back(m);
    for (const std::string& next : graph[m]) {
      if (state[next] == 1) {
        std::string circle;
        for (const std::string& p : path) circle += p + " -> ";
        ADD_FAILURE() << "include circle: " << circle << next;
      } else if (state[next] == 0) {
        visit(next, path);
      }
    }
    path.pop_back();
    state[m] = 2;
  };
  for (const auto& [m, edges] : graph) {
    std::vector<std::string> path;
    if (state[m] == 0) visit(m, path);
  }
}

}  // namespace
