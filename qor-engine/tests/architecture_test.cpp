// The module graph of docs/architecture.md, checked against the sources of qor-engine, halvorn and desktop: every
// source file belongs to a module of the table below, every include between modules is one the table allows, no
// source includes a gathering header, neither the modules nor the files (a header with the sources of the same
// name) include each other in a circle, and the document has a row for every module.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One module: the files it owns (a path ending in "/" owns a folder, any other path owns the files it begins, such
// as "qor-engine/src/json." for json.h and json.cpp) and the modules its files may include. A file belongs to the
// first module that owns it, so a module that owns part of a folder stands before the folder's own module.
struct Module {
  const char* name;
  std::vector<const char*> owns;
  std::vector<const char*> may_include;
};

// "assets" is the generated header of the embedded documents (qor-assets.h); "gathering" marks the headers that
// only gather a kernel with its glue for tests and tools.
const std::vector<Module>& modules() {
  static const std::vector<Module> table = {
      // The value runtime.
      {"panic", {"qor-engine/src/panic.", "qor-engine/src/panic_quiet."}, {}},
      {"utf8", {"qor-engine/src/utf8."}, {}},
      {"num", {"qor-engine/src/num."}, {"panic"}},
      {"json", {"qor-engine/src/json.", "qor-engine/src/json_escape."}, {"panic", "utf8"}},
      {"pycore/error", {"qor-engine/src/pycore/error."}, {}},
      {"pycore/rational", {"qor-engine/src/pycore/rational."}, {"pycore/error"}},
      {"math routines", {"qor-engine/src/pymath/"}, {}},
      {"sym kernel", {"qor-engine/src/pysym/"}, {"pycore/error", "pycore/rational", "math routines"}},
      {"mpf numbers", {"qor-engine/src/pympf/"}, {"pycore/error", "panic"}},
      {"pycore/value", {"qor-engine/src/pycore/value."}, {"pycore/error", "panic", "utf8"}},
      {"pyre", {"qor-engine/src/pyre/"}, {"pycore/value", "pycore/error", "utf8", "panic"}},
      {"py",
       {"qor-engine/src/py/"},
       {"pycore/value", "pycore/error", "pycore/rational", "sym kernel", "mpf numbers", "math routines", "pyre", "num", "utf8",
        "panic"}},
      {"pyfmt", {"qor-engine/src/pyfmt/"}, {"py", "pycore/value", "pycore/error", "pycore/rational", "num", "utf8", "panic"}},
      // The model engine.
      {"units", {"qor-engine/src/units/"}, {"math routines", "utf8"}},
      {"expr", {"qor-engine/src/expr/"}, {"json", "num", "math routines"}},
      {"pack", {"qor-engine/src/pack/"}, {"expr", "units", "json", "num", "assets"}},
      {"engine input", {"qor-engine/src/engine/engine_input."}, {"json", "num", "py", "pycore/value"}},
      {"coerce", {"qor-engine/src/engine/coerce."}, {"engine input", "pack", "json", "num", "py", "pycore/value", "pyre", "utf8"}},
      {"native", {"qor-engine/src/engine/native."}, {"coerce", "pack", "json"}},
      {"explain", {"qor-engine/src/engine/explain."}, {"engine input", "json", "num"}},
      {"engine data", {"qor-engine/src/engine/engine_data."}, {"coerce", "json", "num", "py", "pycore/value"}},
      {"engine",
       {"qor-engine/src/engine/"},
       {"engine data", "native", "coerce", "engine input", "expr", "pack", "units", "json", "num", "py",
        "pycore/value", "math routines", "utf8"}},
      {"ask",
       {"qor-engine/src/ask/"},
       {"engine", "engine input", "pack", "units", "json", "num", "py", "pycore/value", "utf8", "panic"}},
      {"figures",
       {"qor-engine/src/figures/"},
       {"engine", "coerce", "engine input", "pack", "json", "num", "pycore/value", "utf8", "panic"}},
      {"boundary", {"qor-engine/src/boundary/"}, {"figures", "engine", "json", "pycore/value"}},
      // The model package.
      {"halvorn lib",
       {"halvorn/src/lib/"},
       {"engine data", "native", "py", "pycore/value", "pycore/error", "pyfmt", "math routines", "panic"}},
      {"halvorn procedures", {"halvorn/src/procedures/"}, {"halvorn lib"}},
      {"halvorn model",
       {"halvorn/src/model/"},
       {"halvorn procedures", "halvorn lib", "engine data", "native", "pack", "pycore/value", "panic", "assets"}},
      // The program.
      {"desktop platform", {"desktop/src/platform/"}, {"panic", "utf8", "assets"}},
      {"desktop data", {"desktop/src/data/"}, {"halvorn model", "pack", "json", "py", "utf8", "panic", "assets"}},
      {"desktop math", {"desktop/src/math/"}, {"desktop data", "desktop platform", "json", "utf8"}},
      {"desktop fonts", {"desktop/src/fonts/"}, {"desktop math", "desktop platform", "utf8", "assets"}},
      {"desktop compute",
       {"desktop/src/compute/"},
       {"desktop data", "desktop platform", "boundary", "explain", "engine input", "halvorn model", "json", "num"}},
      {"desktop search", {"desktop/src/search/"}, {"desktop data", "ask", "halvorn model", "json"}},
      {"desktop selftest",
       {"desktop/src/selftest/"},
       {"desktop compute", "desktop search", "desktop data", "desktop math", "desktop fonts", "desktop platform",
        "halvorn model", "panic"}},
      {"desktop app",
       {"desktop/src/app/"},
       {"desktop selftest", "desktop compute", "desktop search", "desktop data", "desktop math", "desktop fonts",
        "desktop platform", "halvorn model", "panic", "assets"}},
      {"desktop main", {"desktop/main.cpp"}, {"desktop app", "desktop platform"}},
  };
  return table;
}

// The folders whose files the table covers, and where quoted includes are looked up after the including file's own
// folder (as the build's include folders are).
const char* const SOURCE_ROOTS[] = {"qor-engine/src", "halvorn/src", "desktop/src"};

std::optional<std::string> module_of(const std::string& path) {
  for (const Module& m : modules())
    for (const char* prefix : m.owns)
      if (path.rfind(prefix, 0) == 0) return m.name;
  return std::nullopt;
}

// A source file of the tree: its path from the repository's top and the quoted includes it writes.
struct Source {
  std::string path;
  std::vector<std::string> includes;
};

std::vector<Source> read_sources() {
  const fs::path top(QOR_SOURCE_DIR);
  std::vector<fs::path> files = {top / "desktop" / "main.cpp"};
  for (const char* root : SOURCE_ROOTS)
    for (const auto& entry : fs::recursive_directory_iterator(top / root))
      if (entry.is_regular_file()) files.push_back(entry.path());
  const std::regex include(R"re(^\s*#\s*include\s+"([^"]+)")re");
  std::vector<Source> sources;
  for (const fs::path& file : files) {
    Source s{fs::relative(file, top).generic_string(), {}};
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
      std::smatch m;
      if (std::regex_search(line, m, include)) s.includes.push_back(m[1]);
    }
    sources.push_back(std::move(s));
  }
  std::sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) { return a.path < b.path; });
  return sources;
}

// The file an include names, as the compiler finds it: beside the including file, then under each source root;
// "qor-assets.h" is generated into the build and answers "assets". None for a name no file has.
std::optional<std::string> resolve(const std::string& from, const std::string& name) {
  if (name == "qor-assets.h") return std::string("assets");
  const fs::path top(QOR_SOURCE_DIR);
  std::vector<fs::path> candidates = {(fs::path(from).parent_path() / name).lexically_normal()};
  for (const char* root : SOURCE_ROOTS) candidates.push_back((fs::path(root) / name).lexically_normal());
  for (const fs::path& c : candidates)
    if (fs::is_regular_file(top / c)) return c.generic_string();
  return std::nullopt;
}

// The first circle of a directed graph found by a depth-first walk, as "a -> b -> ... -> a", or "".
std::string first_circle(const std::map<std::string, std::set<std::string>>& graph) {
  std::map<std::string, int> state;  // 1 open, 2 done
  std::vector<std::string> path;
  std::string found;
  std::function<void(const std::string&)> visit = [&](const std::string& node) {
    state[node] = 1;
    path.push_back(node);
    auto edges = graph.find(node);
    if (edges != graph.end()) {
      for (const std::string& next : edges->second) {
        if (!found.empty()) break;
        if (state[next] == 1) {
          auto start = std::find(path.begin(), path.end(), next);
          for (auto it = start; it != path.end(); ++it) found += *it + " -> ";
          found += next;
        } else if (state[next] == 0) {
          visit(next);
        }
      }
    }
    path.pop_back();
    state[node] = 2;
  };
  for (const auto& [node, edges] : graph)
    if (found.empty() && state[node] == 0) visit(node);
  return found;
}

// A file's unit: its path without the extension, so that a header and the source of the same name are one.
std::string unit_of(const std::string& path) {
  fs::path p(path);
  return (p.parent_path() / p.stem()).generic_string();
}

TEST(Architecture, EveryIncludeIsOneTheModuleGraphAllows) {
  std::map<std::string, std::set<std::string>> graph;
  std::map<std::string, int> files_of;
  for (const Source& s : read_sources()) {
    SCOPED_TRACE(s.path);
    std::optional<std::string> from = module_of(s.path);
    ASSERT_TRUE(from) << "a source file that belongs to no module of the table";
    ++files_of[*from];
    for (const std::string& name : s.includes) {
      SCOPED_TRACE("includes " + name);
      std::optional<std::string> target = resolve(s.path, name);
      ASSERT_TRUE(target) << "an include that names no file of the tree";
      std::optional<std::string> to = *target == "assets" ? target : module_of(*target);
      ASSERT_TRUE(to);
      if (*to == *from) continue;
      const auto& allowed = std::find_if(modules().begin(), modules().end(),
                                         [&](const Module& m) { return *from == m.name; })
                                ->may_include;
      EXPECT_TRUE(std::find(allowed.begin(), allowed.end(), *to) != allowed.end())
          << *from << " may not include " << *to;
      graph[*from].insert(*to);
    }
  }
  for (const Module& m : modules()) {
    SCOPED_TRACE(m.name);
    EXPECT_GT(files_of[m.name], 0) << "a module of the table without files";
    for (const char* to : m.may_include) {
      const bool known = std::string(to) == "assets" ||
                         std::any_of(modules().begin(), modules().end(),
                                     [&](const Module& other) { return std::string(to) == other.name; });
      EXPECT_TRUE(known) << "may include " << to << ", which is no module of the table";
    }
  }
  EXPECT_EQ(first_circle(graph), "") << "modules that include each other";
}

TEST(Architecture, NoFilesIncludeEachOtherInACircle) {
  // Units, not single files: x.cpp including y.h while y.cpp includes x.h is a circle of x and y.
  std::map<std::string, std::set<std::string>> graph;
  for (const Source& s : read_sources()) {
    for (const std::string& name : s.includes) {
      std::optional<std::string> target = resolve(s.path, name);
      if (!target || *target == "assets" || unit_of(*target) == unit_of(s.path)) continue;
      graph[unit_of(s.path)].insert(unit_of(*target));
    }
  }
  EXPECT_GT(graph.size(), 150u);
  EXPECT_EQ(first_circle(graph), "") << "files that include each other";
}

TEST(Architecture, TheCircleFinderFindsCircles) {
  struct Case {
    const char* name;
    std::map<std::string, std::set<std::string>> graph;
    std::string circle;
  } cases[] = {
      {"layers", {{"a", {"b", "c"}}, {"b", {"c"}}}, ""},
      {"two include each other", {{"a", {"b"}}, {"b", {"a"}}}, "a -> b -> a"},
      {"a longer loop below a layer", {{"a", {"b"}}, {"b", {"c"}}, {"c", {"d"}}, {"d", {"b"}}}, "b -> c -> d -> b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(first_circle(c.graph), c.circle);
  }
}

// docs/architecture.md describes every module in a table row that starts with the module's name.
TEST(Architecture, TheDocumentHasARowForEveryModule) {
  std::ifstream in(fs::path(QOR_SOURCE_DIR) / "docs" / "architecture.md");
  std::stringstream text;
  text << in.rdbuf();
  const std::string doc = text.str();
  ASSERT_FALSE(doc.empty());
  for (const Module& m : modules()) {
    SCOPED_TRACE(m.name);
    EXPECT_NE(doc.find("| `" + std::string(m.name) + "` |"), std::string::npos);
  }
  EXPECT_EQ(doc.find("to be described"), std::string::npos);
}

}  // namespace
