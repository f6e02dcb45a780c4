// The module graph of docs/architecture.md held against the sources of qor-engine, halvorn and desktop. The
// document's module tables are the one statement of the graph: this test reads them when it runs and fails when a
// source file belongs to no module, an include names no file, a module includes one its row does not list or its row
// lists one that none of its files includes, or the modules, the folders or the files include each other in a
// circle.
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
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The folders whose files the tables cover. A quoted include is looked up beside the including file, then under
// each of them, as the build's include folders are; a path in a table's files column is written from one of them
// (or, for the program's entry, from the repository's top).
const std::vector<std::string> SOURCE_ROOTS = {"qor-engine/src", "halvorn/src", "desktop/src"};

// The generated header of the embedded documents; an include of it is an include of the module "assets".
constexpr std::string_view ASSETS_HEADER = "qor-assets.h";
constexpr std::string_view ASSETS = "assets";

// The header row that starts a module table.
constexpr std::string_view TABLE_HEADER = "| module | files | includes | what it is |";

// One row of a module table: the module's name, the paths its files column gives and the modules its includes
// column names.
struct ModuleRow {
  std::string name;
  std::vector<std::string> paths;
  std::set<std::string> includes;
};

// A source file of the tree: its path from the repository's top and the quoted includes it writes.
struct Source {
  std::string path;
  std::vector<std::string> includes;
};

// The backquoted words of a table cell.
std::vector<std::string> quoted_words(std::string_view cell) {
  std::vector<std::string> words;
  for (std::size_t open = cell.find('`'); open != std::string_view::npos; open = cell.find('`', open)) {
    std::size_t close = cell.find('`', open + 1);
    if (close == std::string_view::npos) break;
    words.emplace_back(cell.substr(open + 1, close - open - 1));
    open = close + 1;
  }
  return words;
}

// The cells of a table line "| a | b | c |", trimmed.
std::vector<std::string> table_cells(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream in(line.substr(1));
  std::string cell;
  while (std::getline(in, cell, '|')) {
    std::size_t first = cell.find_first_not_of(' '), last = cell.find_last_not_of(' ');
    cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
  }
  return cells;
}

// The rows of every module table of the document; what cannot be read goes to `problems`.
std::vector<ModuleRow> read_module_tables(const std::string& doc, std::vector<std::string>& problems) {
  std::vector<ModuleRow> rows;
  std::stringstream in(doc);
  std::string line;
  bool in_table = false;
  while (std::getline(in, line)) {
    if (line == TABLE_HEADER) {
      in_table = true;
      continue;
    }
    if (!in_table) continue;
    if (line.empty() || line[0] != '|') {
      in_table = false;
      continue;
    }
    if (line.rfind("|---", 0) == 0) continue;
    std::vector<std::string> cells = table_cells(line);
    std::vector<std::string> names = cells.empty() ? std::vector<std::string>{} : quoted_words(cells[0]);
    if (cells.size() != 4 || names.size() != 1) {
      problems.push_back("a module table row that is not | `module` | files | includes | what it is |: " + line);
      continue;
    }
    ModuleRow row{names[0], quoted_words(cells[1]), {}};
    for (std::string& name : quoted_words(cells[2])) row.includes.insert(std::move(name));
    if (row.paths.empty()) problems.push_back(row.name + ": a row without files");
    if (row.includes.empty() && cells[2] != "(nothing)")
      problems.push_back(row.name + ": an includes column that names no module; write (nothing) for none");
    rows.push_back(std::move(row));
  }
  return rows;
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

std::string folder_of(const std::string& path) { return fs::path(path).parent_path().generic_string(); }

// The module graph of a tree checked against the document's rows: every problem found, in words.
class GraphCheck {
 public:
  GraphCheck(const std::vector<ModuleRow>& rows, const std::vector<Source>& sources) : rows_(rows) {
    for (const Source& s : sources) files_.insert(s.path);
    for (const ModuleRow& row : rows_) {
      if (!names_.insert(row.name).second) problems_.push_back(row.name + ": two rows name this module");
      for (const std::string& path : row.paths) claim(row.name, path);
    }
    for (const ModuleRow& row : rows_)
      for (const std::string& to : row.includes)
        if (to != ASSETS && !names_.count(to)) problems_.push_back(row.name + ": includes " + to + ", no module");
    check_includes(sources);
  }

  const std::vector<std::string>& problems() const { return problems_; }

 private:
  // A path of a files column: a folder (ending in "/") owns every file under it, a file owns its unit (the header
  // and the source of the same name). The path is written from one of the source roots or from the top.
  void claim(const std::string& module, const std::string& path) {
    bool folder = !path.empty() && path.back() == '/';
    std::vector<std::string> found;
    std::vector<std::string> bases = SOURCE_ROOTS;
    bases.push_back("");
    for (const std::string& base : bases) {
      std::string full = base.empty() ? path : base + "/" + path;
      bool exists = std::any_of(files_.begin(), files_.end(),
                                [&](const std::string& f) { return folder ? f.rfind(full, 0) == 0 : f == full; });
      if (exists) found.push_back(full);
    }
    if (found.size() != 1) {
      problems_.push_back(module + ": the path " + path + (found.empty() ? " names no file" : " is ambiguous"));
      return;
    }
    if (folder)
      folder_owner_[found[0]] = module;
    else
      unit_owner_[unit_of(found[0])] = module;
  }

  // The module a file belongs to: the module of its unit, else of the deepest folder that holds it.
  std::optional<std::string> module_of(const std::string& path) const {
    if (auto unit = unit_owner_.find(unit_of(path)); unit != unit_owner_.end()) return unit->second;
    std::optional<std::string> owner;
    std::size_t depth = 0;
    for (const auto& [folder, module] : folder_owner_)
      if (path.rfind(folder, 0) == 0 && folder.size() > depth) {
        owner = module;
        depth = folder.size();
      }
    return owner;
  }

  // The file an include names, as the compiler finds it; "assets" for the generated header, none for a name no
  // file of the tree has.
  std::optional<std::string> resolve(const std::string& from, const std::string& name) const {
    if (name == ASSETS_HEADER) return std::string(ASSETS);
    std::vector<std::string> candidates = {(fs::path(from).parent_path() / name).lexically_normal().generic_string()};
    for (const std::string& root : SOURCE_ROOTS)
      candidates.push_back((fs::path(root) / name).lexically_normal().generic_string());
    for (const std::string& c : candidates)
      if (files_.count(c)) return c;
    return std::nullopt;
  }

  void check_includes(const std::vector<Source>& sources) {
    std::map<std::string, std::set<std::string>> modules, folders, units;
    std::map<std::string, std::size_t> files_of;
    for (const Source& s : sources) {
      std::optional<std::string> from = module_of(s.path);
      if (!from) {
        problems_.push_back(s.path + ": a file of no module");
        continue;
      }
      ++files_of[*from];
      for (const std::string& name : s.includes) {
        std::optional<std::string> target = resolve(s.path, name);
        if (!target) {
          problems_.push_back(s.path + ": includes \"" + name + "\", which names no file of the tree");
          continue;
        }
        if (*target == ASSETS) {
          modules[*from].insert(std::string(ASSETS));
          continue;
        }
        if (unit_of(*target) != unit_of(s.path)) units[unit_of(s.path)].insert(unit_of(*target));
        if (folder_of(*target) != folder_of(s.path)) folders[folder_of(s.path)].insert(folder_of(*target));
        std::optional<std::string> to = module_of(*target);
        if (to && *to != *from) {
          modules[*from].insert(*to);
          if (!row(*from).includes.count(*to))
            problems_.push_back(*from + " includes " + *to + " (" + s.path + " -> " + *target +
                                "), which its row does not list");
        }
      }
    }
    for (const ModuleRow& r : rows_) {
      if (files_of[r.name] == 0) problems_.push_back(r.name + ": a module without files");
      for (const std::string& to : r.includes)
        if (!modules[r.name].count(to))
          problems_.push_back(r.name + "'s row lists " + to + ", which none of its files includes");
    }
    if (std::string circle = first_circle(modules); !circle.empty())
      problems_.push_back("modules that include each other: " + circle);
    if (std::string circle = first_circle(folders); !circle.empty())
      problems_.push_back("folders that include each other: " + circle);
    if (std::string circle = first_circle(units); !circle.empty())
      problems_.push_back("files that include each other: " + circle);
  }

  const ModuleRow& row(const std::string& name) const {
    return *std::find_if(rows_.begin(), rows_.end(), [&](const ModuleRow& r) { return r.name == name; });
  }

  const std::vector<ModuleRow>& rows_;
  std::set<std::string> files_, names_;
  std::map<std::string, std::string> unit_owner_, folder_owner_;
  std::vector<std::string> problems_;
};

// Every problem of a document and a tree: the tables' own, then the graph's.
std::vector<std::string> check_architecture(const std::string& doc, const std::vector<Source>& sources) {
  std::vector<std::string> problems;
  std::vector<ModuleRow> rows = read_module_tables(doc, problems);
  if (rows.empty()) problems.push_back("the document has no module table");
  if (doc.find("to be described") != std::string::npos) problems.push_back("a module still \"to be described\"");
  GraphCheck graph(rows, sources);
  problems.insert(problems.end(), graph.problems().begin(), graph.problems().end());
  return problems;
}

std::vector<Source> read_tree() {
  const fs::path top(QOR_SOURCE_DIR);
  std::vector<fs::path> files = {top / "desktop" / "main.cpp"};
  for (const std::string& root : SOURCE_ROOTS)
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

std::string read_document() {
  std::ifstream in(fs::path(QOR_SOURCE_DIR) / "docs" / "architecture.md");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string joined_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

TEST(Architecture, TheCodeIsTheDocumentsModuleGraph) {
  std::vector<Source> sources = read_tree();
  ASSERT_GT(sources.size(), 150u);
  std::string doc = read_document();
  ASSERT_FALSE(doc.empty());
  std::vector<std::string> problems;
  std::vector<ModuleRow> rows = read_module_tables(doc, problems);
  EXPECT_GT(rows.size(), 30u);
  EXPECT_EQ(joined_lines(check_architecture(doc, sources)), "");
}

// A small tree and the document that describes it; each case changes one of them and names the problem the check
// must report (none for the unchanged pair).
TEST(Architecture, TheCheckFindsWhatTheDocumentAndTheCodeDisagreeOn) {
  const std::string header = std::string(TABLE_HEADER) + "\n|---|---|---|---|\n";
  const std::string low = "| `low` | `low/` | (nothing) | the bottom |\n";
  const std::string mid = "| `mid` | `mid/mid.h` | `low` | in the middle |\n";
  const std::string top = "| `top` | `top/` | `mid`, `low`, `assets` | the top |\n";
  const std::vector<Source> tree = {
      {"qor-engine/src/low/a.h", {}},
      {"qor-engine/src/low/b.cpp", {"low/a.h"}},
      {"qor-engine/src/mid/mid.h", {"low/a.h"}},
      {"qor-engine/src/mid/mid.cpp", {"mid/mid.h"}},
      {"qor-engine/src/top/top.cpp", {"mid/mid.h", "low/a.h", "qor-assets.h"}},
  };
  auto with = [&](std::vector<Source> sources, const Source& extra) {
    sources.push_back(extra);
    return sources;
  };
  struct Case {
    const char* name;
    std::string doc;
    std::vector<Source> sources;
    std::string problem;  // a line the report must hold; "" for a report without any
  } cases[] = {
      {"the document describes the tree", header + low + mid + top, tree, ""},
      {"a narrowed row", header + low + mid + "| `top` | `top/` | `mid`, `assets` | the top |\n", tree,
       "top includes low (qor-engine/src/top/top.cpp -> qor-engine/src/low/a.h), which its row does not list"},
      {"a widened row", header + low + "| `mid` | `mid/mid.h` | `low`, `top` | in the middle |\n" + top, tree,
       "mid's row lists top, which none of its files includes"},
      {"a row that names no module to include", header + low + "| `mid` | `mid/mid.h` | | in the middle |\n" + top,
       tree, "mid: an includes column that names no module; write (nothing) for none"},
      {"a file of no module", header + low + mid + top, with(tree, {"qor-engine/src/other/x.cpp", {}}),
       "qor-engine/src/other/x.cpp: a file of no module"},
      {"an include of no file", header + low + mid + top, with(tree, {"qor-engine/src/top/y.cpp", {"gone.h"}}),
       "qor-engine/src/top/y.cpp: includes \"gone.h\", which names no file of the tree"},
      {"a module without files", header + low + mid + top + "| `empty` | `top/top.cpp` | (nothing) | none |\n", tree,
       "top: a module without files"},
      {"a path of no file", header + low + mid + top + "| `lost` | `lost/` | (nothing) | nothing |\n", tree,
       "lost: the path lost/ names no file"},
      {"modules that include each other", header + "| `low` | `low/` | `mid` | the bottom |\n" + mid + top,
       with(tree, {"qor-engine/src/low/c.cpp", {"mid/mid.h"}}), "modules that include each other: low -> mid -> low"},
      {"folders that include each other, their modules in layers",
       header + "| `low` | `low/a.h` | (nothing) | the bottom |\n| `high` | `low/b.h` | `mid` | beside it |\n" + mid +
           "| `top` | `top/` | `mid`, `high`, `assets` | the top |\n",
       {{"qor-engine/src/low/a.h", {}},
        {"qor-engine/src/low/b.h", {"mid/mid.h"}},
        {"qor-engine/src/mid/mid.h", {"low/a.h"}},
        {"qor-engine/src/top/top.cpp", {"mid/mid.h", "low/b.h", "qor-assets.h"}}},
       "folders that include each other: qor-engine/src/low -> qor-engine/src/mid -> qor-engine/src/low"},
      {"files that include each other", header + low + mid + top,
       with(with(tree, {"qor-engine/src/low/d.h", {"low/e.h"}}), {"qor-engine/src/low/e.h", {"low/d.h"}}),
       "files that include each other: qor-engine/src/low/d -> qor-engine/src/low/e -> qor-engine/src/low/d"},
      {"a module still to be described", header + low + mid + top + "\n`more`: to be described\n", tree,
       "a module still \"to be described\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> problems = check_architecture(c.doc, c.sources);
    if (std::string(c.problem).empty()) {
      EXPECT_EQ(joined_lines(problems), "");
    } else {
      EXPECT_NE(std::find(problems.begin(), problems.end(), c.problem), problems.end()) << joined_lines(problems);
    }
  }
}

}  // namespace
