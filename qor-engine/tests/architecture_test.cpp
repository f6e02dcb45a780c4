// The module graph of docs/architecture.md held against the sources of qor-engine, halvorn and desktop. The
// document's module tables are the one statement of the graph: this test reads them when it runs and fails when a
// source file belongs to no module or to two rows, an include names no file, a module includes one its row does not
// list (the embedded documents' header included) or its row lists one that none of its files includes, a file uses
// the names of a module whose header it does not include, a header includes a module whose names it does not use,
// two modules declare one name, a file calls the C library for one of the math routines, or the modules, the
// folders or the files include each other in a circle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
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

// The header rows that start a module table and the table of the headers that carry other modules' names.
constexpr std::string_view TABLE_HEADER = "| module | files | includes | what it is |";
constexpr std::string_view CARRIER_HEADER = "| header | carries the names of |";

// One row of a module table: the module's name, the paths its files column gives and the modules its includes
// column names.
struct ModuleRow {
  std::string name;
  std::vector<std::string> paths;
  std::set<std::string> includes;
};

// A source file of the tree: its path from the repository's top, the quoted includes it writes and its text (the
// names check reads the text; a tree of the check's own cases may leave it empty).
struct Source {
  std::string path;
  std::vector<std::string> includes;
  std::string code = {};
};

// A header that carries other modules' names as part of its own interface: its includers may use those names
// without including the modules' own headers.
struct Carrier {
  std::string header;
  std::set<std::string> modules;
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

// The body lines of every table of the document whose header row is `header`.
std::vector<std::string> table_lines(const std::string& doc, std::string_view header) {
  std::vector<std::string> lines;
  std::stringstream in(doc);
  std::string line;
  bool in_table = false;
  while (std::getline(in, line)) {
    if (line == header) {
      in_table = true;
    } else if (in_table && (line.empty() || line[0] != '|')) {
      in_table = false;
    } else if (in_table && line.rfind("|---", 0) != 0) {
      lines.push_back(line);
    }
  }
  return lines;
}

// The rows of every module table of the document; what cannot be read goes to `problems`.
std::vector<ModuleRow> read_module_tables(const std::string& doc, std::vector<std::string>& problems) {
  std::vector<ModuleRow> rows;
  for (const std::string& line : table_lines(doc, TABLE_HEADER)) {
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

// The carrier table of the document: each row a header and the modules whose names it carries.
std::vector<Carrier> read_carriers(const std::string& doc, std::vector<std::string>& problems) {
  std::vector<Carrier> carriers;
  for (const std::string& line : table_lines(doc, CARRIER_HEADER)) {
    std::vector<std::string> cells = table_cells(line);
    std::vector<std::string> header = cells.empty() ? std::vector<std::string>{} : quoted_words(cells[0]);
    std::vector<std::string> modules = cells.size() < 2 ? std::vector<std::string>{} : quoted_words(cells[1]);
    if (cells.size() != 2 || header.size() != 1 || modules.empty()) {
      problems.push_back("a carrier table row that is not | `header` | `module`, ... |: " + line);
      continue;
    }
    carriers.push_back({header[0], std::set<std::string>(modules.begin(), modules.end())});
  }
  return carriers;
}

// [SECTION] The names a file declares and uses
//
// A small C++ lexer, enough to tell the names a header declares at namespace scope (types, aliases, functions,
// variables and constants, the enumerators of an unscoped enum, macros) from the names a file uses. Comments and
// the texts of string and character literals are no names; a name after ".", "->" or a qualifier "X::" is a member
// or another scope's, not a use of a module's name.

struct Token {
  std::string text;
  bool name = false;  // an identifier or keyword
};

bool name_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The tokens of a C++ text. A preprocessor line becomes "#", its tokens and the end-of-directive token "#end".
std::vector<Token> cpp_tokens(std::string_view code) {
  std::vector<Token> out;
  std::size_t i = 0;
  const std::size_t n = code.size();
  bool line_start = true, in_directive = false;
  // Skips a quoted literal that starts at code[i] (the quote), escapes included.
  auto skip_quoted = [&](char quote) {
    for (++i; i < n && code[i] != quote; ++i)
      if (code[i] == '\\') ++i;
    ++i;
  };
  while (i < n) {
    const char c = code[i];
    if (c == '\n') {
      if (in_directive && (i == 0 || code[i - 1] != '\\')) {
        out.push_back({"#end"});
        in_directive = false;
      }
      line_start = true;
      ++i;
      continue;
    }
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    if (code.substr(i, 2) == "//") {
      while (i < n && code[i] != '\n') ++i;
      continue;
    }
    if (code.substr(i, 2) == "/*") {
      std::size_t end = code.find("*/", i + 2);
      i = end == std::string_view::npos ? n : end + 2;
      continue;
    }
    const bool first = line_start;
    line_start = false;
    if (c == '#' && first) {
      out.push_back({"#"});
      in_directive = true;
      ++i;
      continue;
    }
    if (name_start(c)) {
      std::size_t start = i;
      while (i < n && name_char(code[i])) ++i;
      std::string_view word = code.substr(start, i - start);
      if (i < n && code[i] == '"' && (word == "R" || word == "u8R" || word == "LR" || word == "uR" || word == "UR")) {
        std::size_t open = code.find('(', i);
        std::string close = ")" + std::string(code.substr(i + 1, open - i - 1)) + "\"";
        std::size_t end = code.find(close, open);
        i = end == std::string_view::npos ? n : end + close.size();
        continue;
      }
      if (i < n && (code[i] == '"' || code[i] == '\'') && (word == "u8" || word == "u" || word == "U" || word == "L")) {
        skip_quoted(code[i]);
        continue;
      }
      out.push_back({std::string(word), true});
      continue;
    }
    if (std::isdigit(static_cast<unsigned char>(c)) ||
        (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(code[i + 1])))) {
      // A number, with its digit separators, suffixes and exponent signs.
      while (i < n) {
        char d = code[i];
        if (name_char(d) || d == '.' || (d == '\'' && i + 1 < n && name_char(code[i + 1]))) {
          ++i;
        } else if ((d == '+' || d == '-') && std::strchr("eEpP", code[i - 1])) {
          ++i;
        } else {
          break;
        }
      }
      continue;
    }
    if (c == '"' || c == '\'') {
      skip_quoted(c);
      continue;
    }
    if (code.substr(i, 2) == "::" || code.substr(i, 2) == "->") {
      out.push_back({std::string(code.substr(i, 2))});
      i += 2;
      continue;
    }
    out.push_back({std::string(1, c)});
    ++i;
  }
  if (in_directive) out.push_back({"#end"});
  return out;
}

// Words that can stand before "(" or a declarator without being the declared name.
bool is_keyword(const std::string& w) {
  static const std::set<std::string> KEYWORDS = {
      "alignas",   "alignof",  "auto",     "bool",          "char",     "const",        "constexpr",
      "consteval", "decltype", "double",   "explicit",      "extern",   "float",        "inline",
      "int",       "long",     "noexcept", "operator",      "requires", "return",       "short",
      "signed",    "sizeof",   "static",   "static_assert", "template", "thread_local", "typename",
      "unsigned",  "void",     "volatile", "__attribute__", "char32_t", "char16_t",     "char8_t",
      "wchar_t",   "mutable",  "virtual",  "friend",        "typedef",  "using"};
  return KEYWORDS.count(w) > 0;
}

// The names a text declares at namespace scope (in a named or anonymous namespace or outside any); with
// `forward`, also the classes it only declares ("struct Model;").
std::set<std::string> declared_names(const std::vector<Token>& t, bool forward = false) {
  std::set<std::string> names;
  std::vector<bool> namespace_brace;  // one entry per open brace: whether it opens a namespace (or extern "C")
  auto at_namespace_scope = [&] {
    return std::all_of(namespace_brace.begin(), namespace_brace.end(), [](bool b) { return b; });
  };
  auto add = [&](const std::string& w) {
    if (!w.empty() && name_start(w[0]) && !is_keyword(w)) names.insert(w);
  };
  std::size_t i = 0;
  while (i < t.size()) {
    if (t[i].text == "#") {
      if (i + 2 < t.size() && t[i + 1].text == "define" && t[i + 2].name) add(t[i + 2].text);
      while (i < t.size() && t[i].text != "#end") ++i;
      ++i;
      continue;
    }
    if (!at_namespace_scope()) {
      if (t[i].text == "{") namespace_brace.push_back(false);
      if (t[i].text == "}" && !namespace_brace.empty()) namespace_brace.pop_back();
      ++i;
      continue;
    }
    if (t[i].text == "}") {
      if (!namespace_brace.empty()) namespace_brace.pop_back();
      ++i;
      continue;
    }
    // One statement at namespace scope: its tokens up to ";" or "{" outside parentheses.
    std::vector<const Token*> st;
    int parens = 0;
    while (i < t.size() && t[i].text != "#") {
      const std::string& x = t[i].text;
      if (parens == 0 && (x == ";" || x == "{" || x == "}")) break;
      if (x == "(") ++parens;
      if (x == ")") --parens;
      st.push_back(&t[i]);
      ++i;
    }
    if (i < t.size() && t[i].text == "#") continue;
    const std::string term = i < t.size() ? t[i].text : ";";
    if (term == "}") continue;
    ++i;
    // Leading template headers and attributes.
    std::size_t k = 0;
    while (k < st.size()) {
      if (st[k]->text == "template" && k + 1 < st.size() && st[k + 1]->text == "<") {
        int angle = 0;
        for (++k; k < st.size(); ++k) {
          if (st[k]->text == "<") ++angle;
          if (st[k]->text == ">" && --angle == 0) break;
        }
        ++k;
      } else if (st[k]->text == "[" && k + 1 < st.size() && st[k + 1]->text == "[") {
        while (k < st.size() && !(st[k]->text == "]" && k + 1 < st.size() && st[k + 1]->text == "]")) ++k;
        k += 2;
      } else {
        break;
      }
    }
    auto word = [&](std::size_t at) -> const std::string& {
      static const std::string NONE;
      return at < st.size() ? st[at]->text : NONE;
    };
    bool opens_namespace = false;
    bool unscoped_enum = false;
    bool braced_value = false;  // the "{" that ends the statement opens a variable's value, not a body
    if (word(k) == "namespace" || (word(k) == "extern" && k + 1 == st.size())) {
      opens_namespace = term == "{";
    } else if (word(k) == "using") {
      if (st.size() > k + 2 && st[k + 1]->name && word(k + 2) == "=") add(word(k + 1));
    } else if (word(k) == "typedef") {
      for (std::size_t j = st.size(); j-- > k;)
        if (st[j]->name) {
          add(st[j]->text);
          break;
        }
    } else if (word(k) == "static_assert") {
    } else if (word(k) == "struct" || word(k) == "class" || word(k) == "union" || word(k) == "enum") {
      std::size_t j = k + 1;
      if (word(k) == "enum") {
        if (word(j) == "class" || word(j) == "struct")
          ++j;
        else
          unscoped_enum = true;
      }
      while (word(j) == "[" || word(j) == "alignas") {  // attributes between the key and the name
        if (word(j) == "alignas") j += 1;
        int depth = 0;
        for (; j < st.size(); ++j) {
          if (word(j) == "[" || word(j) == "(") ++depth;
          if ((word(j) == "]" || word(j) == ")") && --depth == 0) break;
        }
        ++j;
      }
      if (j < st.size() && st[j]->name && (term == "{" || (forward && j + 1 == st.size()))) add(word(j));
    } else {
      // A function (its name before the first "(") or a variable (its name before "=", "[", "{" or ";").
      int angle = 0;
      bool done = false, function = false;
      for (std::size_t j = k; j < st.size() && !done; ++j) {
        const std::string& x = st[j]->text;
        if (x == "<") ++angle;
        if (x == ">") --angle;
        if (angle != 0) continue;
        if (x == "operator") {
          function = true;  // an operator: no name of its own
          break;
        }
        if (x == "(" || x == "=" || x == "[") {
          done = true;
          if (x == "(" && j > k && (is_keyword(word(j - 1)) || word(j - 1) == "__attribute__")) {
            done = false;  // a specifier with an argument, not the declarator
            int depth = 0;
            for (; j < st.size(); ++j) {
              if (word(j) == "(") ++depth;
              if (word(j) == ")" && --depth == 0) break;
            }
            continue;
          }
          function = x == "(";
          if (j > k && st[j - 1]->name && !(j > k + 1 && word(j - 2) == "::")) add(word(j - 1));
        }
      }
      braced_value = !function;
      if (!done && !st.empty() && st.back()->name && st.size() > k + 1 &&
          !(st.size() > k + 2 && word(st.size() - 2) == "::"))
        add(st.back()->text);
    }
    if (term == "{" && braced_value) {
      // A braced value inside an initializer: the rest of the statement up to its ";" declares nothing.
      for (int depth = 1; i < t.size() && (depth > 0 || t[i].text != ";"); ++i) {
        if (t[i].text == "{") ++depth;
        if (t[i].text == "}") --depth;
      }
      ++i;
      continue;
    }
    if (term == "{") {
      namespace_brace.push_back(opens_namespace);
      if (unscoped_enum) {
        // The enumerators of an unscoped enum: the names after "{" and after each "," at the enum's own depth.
        int depth = 1;
        bool expect = true;
        for (; i < t.size() && depth > 0; ++i) {
          const std::string& x = t[i].text;
          if (x == "{" || x == "(") ++depth;
          if (x == "}" || x == ")") --depth;
          if (depth == 1 && expect && t[i].name) add(x);
          expect = depth == 1 && x == ",";
        }
        namespace_brace.pop_back();
      }
    }
  }
  return names;
}

// Words after which a name is read, not declared.
bool is_expression_keyword(const std::string& w) {
  static const std::set<std::string> WORDS = {"return", "case",     "else",      "new",      "delete", "throw",
                                              "goto",   "typename", "co_return", "co_yield", "sizeof", "not",
                                              "and",    "or",       "struct",    "class",    "enum",   "using"};
  return WORDS.count(w) > 0;
}

// The names a text declares at any scope in a declarator's place: after a type's name, or after "&", "*" or "&&"
// that follow one ("const Model& model", "ComputeAnswer answer"). A local variable or parameter of the same name as
// a module's function is the file's own name, not a use of the module's.
std::set<std::string> local_names(const std::vector<Token>& t) {
  std::set<std::string> names;
  auto type_end = [&](std::size_t at) {
    return t[at].text == ">" || (t[at].name && !is_expression_keyword(t[at].text));
  };
  for (std::size_t i = 1; i < t.size(); ++i) {
    if (t[i].text == "enum") {  // the enumerators of any enum: "{ A, B = 2, C }"
      while (i < t.size() && t[i].text != "{" && t[i].text != ";") ++i;
      int depth = 0;
      bool expect = true;
      for (; i < t.size(); ++i) {
        if (t[i].text == "{" || t[i].text == "(") ++depth;
        if ((t[i].text == "}" || t[i].text == ")") && --depth == 0) break;
        if (depth == 1 && expect && t[i].name) names.insert(t[i].text);
        expect = depth == 1 && (t[i].text == "," || t[i].text == "{");
      }
      continue;
    }
    std::size_t before = i - 1;
    while (before > 0 && t[before].text == "&") --before;
    if (t[i].text == "[" && t[before].text == "auto") {  // a structured binding: auto& [a, b] = ...
      for (++i; i < t.size() && t[i].text != "]"; ++i)
        if (t[i].name) names.insert(t[i].text);
      continue;
    }
    if (!t[i].name || is_keyword(t[i].text)) continue;
    if ((t[i - 1].text == "typename" || t[i - 1].text == "class") && i + 1 < t.size() &&
        (t[i + 1].text == ">" || t[i + 1].text == "," || t[i + 1].text == "=")) {
      names.insert(t[i].text);  // a template's parameter
      continue;
    }
    if ((t[i - 1].text == "struct" || t[i - 1].text == "class" || t[i - 1].text == "union") && i + 1 < t.size() &&
        (t[i + 1].text == "{" || t[i + 1].text == ":")) {
      names.insert(t[i].text);  // a class of its own, a member class included
      continue;
    }
    std::size_t p = i - 1;
    while (p > 0 && (t[p].text == "&" || t[p].text == "*")) --p;
    if (type_end(p))
      if (i + 1 < t.size() && std::strchr("=;,(){[:", t[i + 1].text[0]) && t[i + 1].text != "::")
        names.insert(t[i].text);
  }
  return names;
}

// The names a text uses: every identifier that is not a member (after "." or "->"), not qualified by another scope
// (after "X::"), and not in a preprocessor directive's first word.
std::set<std::string> used_names(const std::vector<Token>& t) {
  std::set<std::string> names;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (!t[i].name) continue;
    if (i > 0 && (t[i - 1].text == "." || t[i - 1].text == "->" || t[i - 1].text == "#")) continue;
    if (i > 1 && t[i - 1].text == "::" && (t[i - 2].name || t[i - 2].text == ">")) continue;
    names.insert(t[i].text);
  }
  return names;
}

// The module graph of a tree checked against the document's rows: every problem found, in words.
class GraphCheck {
 public:
  GraphCheck(const std::vector<ModuleRow>& rows, const std::vector<Carrier>& carriers,
             const std::vector<Source>& sources)
      : rows_(rows) {
    for (const Source& s : sources) files_.insert(s.path);
    for (const ModuleRow& row : rows_) {
      if (!names_.insert(row.name).second) problems_.push_back(row.name + ": two rows name this module");
      for (const std::string& path : row.paths) claim(row.name, path);
    }
    for (const ModuleRow& row : rows_)
      for (const std::string& to : row.includes)
        if (to != ASSETS && !names_.count(to)) problems_.push_back(row.name + ": includes " + to + ", no module");
    check_includes(sources);
    check_names(carriers, sources);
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
    std::map<std::string, std::string>& owners = folder ? folder_owner_ : unit_owner_;
    auto [at, fresh] = owners.emplace(folder ? found[0] : unit_of(found[0]), module);
    if (!fresh) problems_.push_back(module + ": the path " + path + " is claimed by " + at->second + " too");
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
          if (!row(*from).includes.count(std::string(ASSETS)))
            problems_.push_back(*from + " includes assets (" + s.path + " -> " + name +
                                "), which its row does not list");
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
    module_graph_ = modules;
    if (std::string circle = first_circle(modules); !circle.empty())
      problems_.push_back("modules that include each other: " + circle);
    if (std::string circle = first_circle(folders); !circle.empty())
      problems_.push_back("folders that include each other: " + circle);
    if (std::string circle = first_circle(units); !circle.empty())
      problems_.push_back("files that include each other: " + circle);
  }

  // A file includes a header of every module whose names it uses: a name that a header of another module declares,
  // used by a file, needs an include of one of that module's headers in the file (or, for a source, in its own
  // header) or of a header that carries the module's names. The modules above the file's own do not count: a file
  // cannot use their names, so such a name is the file's own or another scope's. A name that headers of two of the
  // others declare tells nothing and is left out.
  void check_names(const std::vector<Carrier>& carriers, const std::vector<Source>& sources) {
    std::map<std::string, std::vector<Token>> tokens;
    std::map<std::string, const Source*> by_path;
    for (const Source& s : sources) {
      tokens[s.path] = cpp_tokens(s.code);
      by_path[s.path] = &s;
    }
    // name -> the modules whose headers declare it, each with its first such header
    std::map<std::string, std::map<std::string, std::string>> declarers;
    for (const Source& s : sources)
      if (s.path.ends_with(".h"))
        if (std::optional<std::string> m = module_of(s.path))
          for (const std::string& name : declared_names(tokens[s.path])) declarers[name].emplace(*m, s.path);
    // The program is one: a name at namespace scope has one meaning, so no two modules declare it.
    for (const auto& [name, modules] : declarers)
      if (modules.size() > 1) {
        std::string where;
        for (const auto& [m, header] : modules) where += (where.empty() ? "" : ", ") + m + " (" + header + ")";
        problems_.push_back(name + " is declared by the headers of " + std::to_string(modules.size()) +
                            " modules: " + where);
      }
    // The modules each file's includes reach directly.
    auto included_modules = [&](const Source& s) {
      std::set<std::string> out;
      for (const std::string& name : s.includes)
        if (std::optional<std::string> target = resolve(s.path, name); target && *target != ASSETS)
          if (std::optional<std::string> m = module_of(*target)) out.insert(*m);
      return out;
    };
    // What a carrier's includers may use: the carried modules, which its includes must reach.
    std::map<std::string, std::set<std::string>> carried;  // file path -> modules
    for (const Carrier& c : carriers) {
      std::optional<std::string> path = find_file(c.header);
      if (!path) {
        problems_.push_back("the carrier " + c.header + " names no file");
        continue;
      }
      std::set<std::string> reached = reached_modules(*path, by_path);
      for (const std::string& m : c.modules) {
        if (!names_.count(m))
          problems_.push_back("the carrier " + c.header + " carries " + m + ", no module");
        else if (!reached.count(m))
          problems_.push_back("the carrier " + c.header + " carries " + m + ", which its includes do not reach");
      }
      carried[*path] = c.modules;
    }
    for (const Source& s : sources) {
      std::optional<std::string> from = module_of(s.path);
      if (!from || s.code.empty()) continue;
      std::set<std::string> own = declared_names(tokens[s.path], true);
      own.merge(local_names(tokens[s.path]));
      std::set<std::string> reach = included_modules(s);
      std::vector<const Source*> includers = {&s};
      if (s.path.ends_with(".cpp"))
        if (auto header = by_path.find(unit_of(s.path) + ".h"); header != by_path.end()) {
          own.merge(declared_names(tokens[header->first], true));
          own.merge(local_names(tokens[header->first]));
          for (const std::string& m : included_modules(*header->second)) reach.insert(m);
          includers.push_back(header->second);
        }
      for (const Source* f : includers)
        for (const std::string& name : f->includes)
          if (std::optional<std::string> target = resolve(f->path, name))
            if (auto c = carried.find(*target); c != carried.end()) reach.insert(c->second.begin(), c->second.end());
      const std::set<std::string> above = modules_above(*from);
      std::map<std::string, std::string> missing;  // module -> the first of its names the file uses, and where
      for (const std::string& name : used_names(tokens[s.path])) {
        auto d = declarers.find(name);
        if (d == declarers.end() || own.count(name) || d->second.count(*from)) continue;
        std::vector<std::pair<std::string, std::string>> candidates;
        for (const auto& [m, header] : d->second)
          if (m != *from && !above.count(m)) candidates.emplace_back(m, header);
        if (candidates.size() != 1 || reach.count(candidates[0].first)) continue;
        missing.emplace(candidates[0].first, name + " of " + candidates[0].first + " (" + candidates[0].second + ")");
      }
      for (const auto& [m, what] : missing)
        problems_.push_back(s.path + " uses " + what + " without including a header of it");
      // A header includes another module only for names it uses itself, or to carry them.
      if (!s.path.ends_with(".h")) continue;
      std::set<std::string> used_modules;
      for (const std::string& name : used_names(tokens[s.path])) {
        auto d = declarers.find(name);
        if (d == declarers.end() || own.count(name)) continue;
        for (const auto& [m, header] : d->second) used_modules.insert(m);
      }
      const auto carries = carried.find(s.path);
      for (const std::string& m : included_modules(s))
        if (m != *from && !used_modules.count(m) && (carries == carried.end() || !carries->second.count(m)))
          problems_.push_back(s.path + " includes " + m + " but uses none of its names");
    }
  }

  // Every module whose files include the module's, directly or through other modules: names of these a file of the
  // module cannot use.
  std::set<std::string> modules_above(const std::string& module) const {
    std::set<std::string> seen;
    std::vector<std::string> todo{module};
    while (!todo.empty()) {
      std::string at = todo.back();
      todo.pop_back();
      for (const auto& [from, edges] : module_graph_)
        if (edges.count(at) && seen.insert(from).second) todo.push_back(from);
    }
    seen.erase(module);
    return seen;
  }

  // The file a path written from a source root (or the top) names.
  std::optional<std::string> find_file(const std::string& path) const {
    for (const std::string& root : SOURCE_ROOTS)
      if (files_.count(root + "/" + path)) return root + "/" + path;
    if (files_.count(path)) return path;
    return std::nullopt;
  }

  // The modules a file reaches through its includes, directly or through the files it includes.
  std::set<std::string> reached_modules(const std::string& path,
                                        const std::map<std::string, const Source*>& by_path) const {
    std::set<std::string> seen{path}, modules;
    std::vector<std::string> todo{path};
    while (!todo.empty()) {
      std::string at = todo.back();
      todo.pop_back();
      auto s = by_path.find(at);
      if (s == by_path.end()) continue;
      for (const std::string& name : s->second->includes) {
        std::optional<std::string> target = resolve(at, name);
        if (!target || *target == ASSETS) continue;
        if (std::optional<std::string> m = module_of(*target)) modules.insert(*m);
        if (seen.insert(*target).second) todo.push_back(*target);
      }
    }
    return modules;
  }

  const ModuleRow& row(const std::string& name) const {
    return *std::find_if(rows_.begin(), rows_.end(), [&](const ModuleRow& r) { return r.name == name; });
  }

  const std::vector<ModuleRow>& rows_;
  std::map<std::string, std::set<std::string>> module_graph_;  // the modules each module's files include
  std::set<std::string> files_, names_;
  std::map<std::string, std::string> unit_owner_, folder_owner_;
  std::vector<std::string> problems_;
};

// Every problem of a document and a tree: the tables' own, then the graph's.
// [SECTION] The math routines
//
// The document says every file that needs one of the math routines' double functions calls the routine, not the C
// library's function of the same meaning; the question reader's threshold keeps the C library's float logarithm,
// which the routines do not have.

// The C library's functions that the math routines provide, called as std::name.
const std::set<std::string> MATH_ROUTINES = {"exp",   "log",  "log2", "log10", "pow",    "expm1",
                                             "log1p", "sinh", "cosh", "tanh",  "tgamma", "lgamma"};
// Besides the routines' own files, the files that may call one of them, and which: the reader's float logarithm.
const std::map<std::string, std::set<std::string>> MATH_ROUTINE_CALLERS = {
    {"qor-engine/src/ask/reader.cpp", {"log"}},
};

std::vector<std::string> check_math_routines(const std::vector<Source>& sources) {
  std::vector<std::string> problems;
  for (const Source& s : sources) {
    const bool math = s.path.starts_with("qor-engine/src/pymath/");
    std::vector<Token> t = cpp_tokens(s.code);
    auto allowed = MATH_ROUTINE_CALLERS.find(s.path);
    for (std::size_t i = 2; i + 1 < t.size() && !math; ++i)
      if (t[i - 2].text == "std" && t[i - 1].text == "::" && t[i + 1].text == "(" && MATH_ROUTINES.count(t[i].text) &&
          (allowed == MATH_ROUTINE_CALLERS.end() || !allowed->second.count(t[i].text)))
        problems.push_back(s.path + " calls std::" + t[i].text + ", not the math routines' own");
  }
  return problems;
}

std::vector<std::string> check_architecture(const std::string& doc, const std::vector<Source>& sources) {
  std::vector<std::string> problems;
  std::vector<ModuleRow> rows = read_module_tables(doc, problems);
  std::vector<Carrier> carriers = read_carriers(doc, problems);
  if (rows.empty()) problems.push_back("the document has no module table");
  if (doc.find("to be described") != std::string::npos) problems.push_back("a module still \"to be described\"");
  GraphCheck graph(rows, carriers, sources);
  problems.insert(problems.end(), graph.problems().begin(), graph.problems().end());
  std::vector<std::string> math = check_math_routines(sources);
  problems.insert(problems.end(), math.begin(), math.end());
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
      s.code += line;
      s.code += '\n';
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
  auto with = [&](std::vector<Source> sources, const Source& extra) {
    sources.push_back(extra);
    return sources;
  };
  const std::vector<Source> tree = {
      {"qor-engine/src/low/a.h", {}, "struct LowThing {\n  int size() const;\n};\nint low_count();\n"},
      {"qor-engine/src/low/b.cpp", {"low/a.h"}, "int low_count() { return 1; }\n"},
      {"qor-engine/src/mid/mid.h", {"low/a.h"}, "LowThing mid_thing();\n"},
      {"qor-engine/src/mid/mid.cpp", {"mid/mid.h"}, "LowThing mid_thing() { return {}; }\n"},
      {"qor-engine/src/top/top.cpp", {"mid/mid.h", "low/a.h", "qor-assets.h"}, "int top() { return low_count(); }\n"},
  };
  // A file of top that uses a name of low, which it reaches only through mid's header.
  auto top_using = [&](const std::string& code) {
    return with(tree, {"qor-engine/src/top/use.cpp", {"mid/mid.h"}, code});
  };
  const std::string carriers = "\n| header | carries the names of |\n|---|---|\n";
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
      {"a row that leaves out the embedded documents",
       header + low + mid + "| `top` | `top/` | `mid`, `low` | the top |\n", tree,
       "top includes assets (qor-engine/src/top/top.cpp -> qor-assets.h), which its row does not list"},
      {"a folder that two rows claim", header + low + mid + top + "| `again` | `low/` | (nothing) | again |\n", tree,
       "again: the path low/ is claimed by low too"},
      {"a file that two rows claim", header + low + mid + top + "| `again` | `mid/mid.h` | `low` | again |\n", tree,
       "again: the path mid/mid.h is claimed by mid too"},
      {"a name used through another module's header", header + low + mid + top,
       top_using("int use() { return low_count(); }\n"),
       "qor-engine/src/top/use.cpp uses low_count of low (qor-engine/src/low/a.h) without including a header of it"},
      {"a type used through another module's header", header + low + mid + top,
       top_using("int use() { LowThing t = mid_thing(); return t.size(); }\n"),
       "qor-engine/src/top/use.cpp uses LowThing of low (qor-engine/src/low/a.h) without including a header of it"},
      {"a member, a qualified name, a comment, a text and a local of the same names", header + low + mid + top,
       top_using("// low_count()\nint use(int low_count) {\n  const char* t = \"LowThing\";\n"
                 "  return mid_thing().size() + other::low_count() + low_count + t[0];\n}\n"),
       ""},
      {"a carrier's includers", header + low + mid + top + carriers + "| `mid/mid.h` | `low` |\n",
       top_using("int use() { return low_count(); }\n"), ""},
      {"a name that two modules declare", header + low + mid + top,
       with(tree, {"qor-engine/src/top/top.h", {}, "struct LowThing {\n  int top;\n};\n"}),
       "LowThing is declared by the headers of 2 modules: low (qor-engine/src/low/a.h), top "
       "(qor-engine/src/top/top.h)"},
      {"a math routine taken from the C library", header + low + mid + top,
       top_using("double use(double x) { return std::log10(x) + math_log10(x); }\n"),
       "qor-engine/src/top/use.cpp calls std::log10, not the math routines' own"},
      {"a carrier that does not reach what it carries", header + low + mid + top + carriers + "| `low/a.h` | `mid` |\n",
       tree, "the carrier low/a.h carries mid, which its includes do not reach"},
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
