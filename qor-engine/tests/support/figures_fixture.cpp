/*
 * Provides the figures fixture Model, loaded from figures_pack.json, whose native hook is
 * fake_native: each procedure key gets a small deterministic formula over its arguments. Keys
 * fake_native does not handle go to figures3_native, and keys neither handles get
 * NativeResult::none. Per-thread state lets tests steer and watch the natives: the step function,
 * the list of recorded calls and an optional manual clock. FixtureReset restores that state around
 * a test. fixture_inputs turns a JSON object's text into the InputList the solve takes.
 */
#include "support/figures_fixture.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "engine/engine_data.h"
#include "engine/native.h"
#include "num.h"
#include "panic.h"
#include "pycore/value.h"

namespace {

// Only a double or an int64 counts; an absent name or any other type (a string "3", say) gives the
// fallback.
double number_arg(const NativeArgs& args, const char* name, double fallback) {
  auto it = args.find(name);
  if (it == args.end()) return fallback;
  if (const double* d = std::get_if<double>(&it->second.data)) return *d;
  if (const std::int64_t* i = std::get_if<std::int64_t>(&it->second.data)) return static_cast<double>(*i);
  return fallback;
}

// Every numeric output of the fake procedures is built here.
Json num(double x) { return value_float_json(x); }

// Rotates ASCII letters within their case; other bytes pass through. Negative shifts wrap: by = -1
// gives k = ((-1 % 26) + 26) % 26 = 25, so 'a' becomes 'z'.
std::string shift_letters(const std::string& text, std::int64_t by) {
  std::string out = text;
  const int k = static_cast<int>(((by % 26) + 26) % 26);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>('a' + (c - 'a' + k) % 26);
    if (c >= 'A' && c <= 'Z') c = static_cast<char>('A' + (c - 'A' + k) % 26);
  }
  return out;
}


// [SECTION] Figures III procedures

std::optional<std::string> text_arg(const NativeArgs& args, const char* name) {
  // Only a string counts; a number under the name gives nullopt, the same as an absent name.
  auto it = args.find(name);
  if (it == args.end()) return std::nullopt;
  if (const std::string* t = std::get_if<std::string>(&it->second.data)) return *t;
  return std::nullopt;
}

// False when absent or when the value is not a bool.
bool bool_arg(const NativeArgs& args, const char* name) {
  auto it = args.find(name);
  if (it == args.end()) return false;
  const bool* b = std::get_if<bool>(&it->second.data);
  return b && *b;
}

// A small evaluator of the logic formulas the figures read: constants 1 / 0 / true / false,
// variables (false unless named in `on`), not / ! / ~ / ¬, and / & / ∧ / nand, or / | / ∨ / nor,
// xor / ^ / ⊕ / xnor, -> / => / → / ⇒ / implies, <-> / <=> / ↔ / ⇔ / iff, parentheses.
struct LogicEval {
  // The formula text, with the read position i into it.
  std::string_view s;
  std::size_t i = 0;
  // Names of the variables that read as true; atom dereferences it, so it must be set before
  // parsing.
  const std::vector<std::string>* on = nullptr;
  // When set, a 0 or 1 constant still yields its value but marks the parse failed.
  bool digits_refused = false;
  // Sticky: once set, the operator loops stop and eval_logic rejects the result.
  bool failed = false;

  void space() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
  }
  // A word operator such as "and" must not be followed by a letter, digit or '_', so "andy" stays
  // a variable name; symbol operators match with no such check.
  bool take(std::string_view t) {
    space();
    if (s.substr(i).starts_with(t)) {
      const bool word = std::isalpha(static_cast<unsigned char>(t[0]));
      if (word && i + t.size() < s.size() &&
          (std::isalnum(static_cast<unsigned char>(s[i + t.size()])) || s[i + t.size()] == '_'))
        return false;
      i += t.size();
      return true;
    }
    return false;
  }
  bool take_any(std::initializer_list<std::string_view> ts) {
    for (auto t : ts)
      if (take(t)) return true;
    return false;
  }
  // Precedence runs from tightest to loosest: negation and atoms, then and/nand, then
  // or/nor/xor/xnor, then implication, then iff. Every binary level is left-associative.
  bool atom() {
    space();
    if (take_any({"not", "!", "~", "\xC2\xAC"})) return !atom();
    if (take("(")) {
      bool v = iff();
      if (!take(")")) failed = true;
      return v;
    }
    // Only one digit is taken: "10" reads as 1 and leaves "0" unread, so eval_logic refuses it.
    if (i < s.size() && (s[i] == '0' || s[i] == '1')) {
      if (digits_refused) failed = true;
      return s[i++] == '1';
    }
    std::size_t start = i;
    while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_')) ++i;
    std::string word(s.substr(start, i - start));
    // An unexpected character such as ')' or '&' where an operand belongs ends up here.
    if (word.empty()) {
      // Nothing to read here: at the end of the text there is no character to pass over.
      failed = true;
      if (i < s.size()) ++i;
      return false;
    }
    std::string lower = word;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // true/false match in any case, but variable names are compared exactly.
    if (lower == "true") return true;
    if (lower == "false") return false;
    return std::find(on->begin(), on->end(), word) != on->end();
  }
  bool conj() {
    bool v = atom();
    while (!failed) {
      // The operand is parsed before v is combined; writing v && atom() would skip parsing the
      // right side when v is false and leave it unread.
      if (take_any({"and", "&", "\xE2\x88\xA7"})) v = atom() && v;
      else if (take("nand")) v = !(atom() && v);
      else break;
    }
    return v;
  }
  bool disj() {
    bool v = conj();
    while (!failed) {
      if (take_any({"or", "|", "\xE2\x88\xA8"})) v = conj() || v;
      else if (take("nor")) v = !(conj() || v);
      else if (take_any({"xor", "^", "\xE2\x8A\x95"})) v = conj() != v;
      else if (take("xnor")) v = conj() == v;
      else break;
    }
    return v;
  }
  // Left-associative: a -> b -> c is (a -> b) -> c. With all variables false, that gives true ->
  // false = false.
  bool implies() {
    bool v = disj();
    while (!failed && take_any({"->", "=>", "\xE2\x86\x92", "\xE2\x87\x92", "implies"})) v = disj() || !v;
    return v;
  }
  bool iff() {
    bool v = implies();
    while (!failed && take_any({"<->", "<=>", "\xE2\x86\x94", "\xE2\x87\x94", "iff"})) v = implies() == v;
    return v;
  }
};

// Trailing whitespace is allowed, but any other unread text or a failure gives nullopt.
std::optional<bool> eval_logic(std::string_view text, const std::vector<std::string>& on, bool digits_refused) {
  LogicEval e{text, 0, &on, digits_refused};
  bool v = e.iff();
  e.space();
  if (e.failed || e.i != text.size()) return std::nullopt;
  return v;
}

// The values of an assignment list "a=1, b=0" as the bits of a binary number, first the highest.
std::optional<double> assignment_number(std::string_view text) {
  // Each '=' or ':' must be followed, after optional spaces, by 1/0/true/false/t/f in any case;
  // any other value refuses the whole text. The names before the signs are ignored. Example: "a=1,
  // b=0, c=1" builds 1, then 2, then 5.
  double y = 0;
  std::size_t i = 0;
  bool any = false;
  while (i < text.size()) {
    std::size_t eq = text.find_first_of("=:", i);
    if (eq == std::string_view::npos) break;
    std::size_t j = eq + 1;
    while (j < text.size() && text[j] == ' ') ++j;
    std::size_t k = j;
    while (k < text.size() && std::isalnum(static_cast<unsigned char>(text[k]))) ++k;
    std::string v(text.substr(j, k - j));
    for (char& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (v != "1" && v != "0" && v != "true" && v != "false" && v != "t" && v != "f") return std::nullopt;
    y = 2 * y + ((v == "1" || v == "true" || v == "t") ? 1 : 0);
    any = true;
    i = k;
  }
  // Text with no '=' or ':' gives nullopt, not zero.
  if (!any) return std::nullopt;
  return y;
}

// Counts ASCII capitals only.
double count_upper(std::string_view s) {
  double n = 0;
  for (char c : s) n += (c >= 'A' && c <= 'Z');
  return n;
}

Json pair_json(Json a, Json b) {
  Json p = Json::array();
  p.push(std::move(a));
  p.push(std::move(b));
  return p;
}

// Returns nullopt for a key it does not know, so fake_native can fall through to none. Otherwise
// it fills out and returns outputs or a refusal.
std::optional<NativeResult> figures3_native(const std::string& key, const NativeArgs& args, NativeOutputs& out) {
  if (key == "logic") {
    // holds: every formula f1, f2 true (f3 is read but never changes the answer); pick: a ringed
    // assignment {a: true, b: 0}, with a key z that is no variable when `zkey` is set.
    const bool words = bool_arg(args, "words");
    // Empty, so every variable in these formulas reads as false.
    const std::vector<std::string> on;
    bool holds = true;
    for (const char* name : {"f1", "f2", "f3"}) {
      auto t = text_arg(args, name);
      if (!t) continue;
      auto v = eval_logic(*t, on, words);
      // f3 is still parsed, so an unreadable f3 refuses the whole request even though its value is
      // dropped.
      if (!v) return NativeResult::refused("cannot read the formula " + std::string(name));
      if (std::string_view(name) != "f3") holds = holds && *v;
    }
    out.values.emplace_back("holds", Json::boolean(holds));
    Json pick = Json::object();
    pick.set("a", Json::boolean(true));
    pick.set("b", Json::integer(0));
    if (bool_arg(args, "zkey")) pick.set("z", Json::boolean(true));
    out.values.emplace_back("pick", std::move(pick));
  } else if (key == "assign") {
    // A missing s becomes empty text, which assignment_number refuses.
    auto y = assignment_number(text_arg(args, "s").value_or(""));
    if (!y) return NativeResult::refused("cannot read the assignments");
    out.values.emplace_back("y", num(*y));
  } else if (key == "cross") {
    const std::string p1 = text_arg(args, "p1").value_or(""), p2 = text_arg(args, "p2").value_or("");
    const std::string p3 = text_arg(args, "p3").value_or("");
    // Example: p1 "AB", p2 "C", p3 "" gives 2 + 2 + 0 + 0.5 = 4.5.
    out.values.emplace_back("y", num(count_upper(p1) + 2 * count_upper(p2) + 4 * count_upper(p3) + 0.5));
  } else if (key == "network") {
    // With links: the first edge as path_edges, its second node as nearest_node and one number per
    // node (its degree + 0.5). Without: path_edges [[1, 2], [2, 3]] (or `pairs` pairs i, i + 1),
    // nearest_node 2 and the node values [0.5, 1.25, 2].
    auto it = args.find("links");
    Json edges = Json::array();
    if (it != args.end()) {
      // Expects the links argument to hold edges.
      const auto& es = std::get<CoercedValue::Edges>(it->second.data);
      std::vector<std::string> nodes;
      std::vector<double> degree;
      // Nodes keep first-seen order. Edges (a, b), (b, c) give degrees 1, 2, 1 and load 1.5, 2.5,
      // 1.5.
      for (const auto& e : es)
        for (const std::string* n : {&e.u, &e.v}) {
          auto at = std::find(nodes.begin(), nodes.end(), *n);
          if (at == nodes.end()) {
            nodes.push_back(*n);
            degree.push_back(1);
          } else {
            degree[static_cast<std::size_t>(at - nodes.begin())] += 1;
          }
        }
      // An empty edge list gives empty path_edges, an empty nearest_node and an empty load.
      if (!es.empty()) edges.push(pair_json(Json::string(es[0].u), Json::string(es[0].v)));
      out.values.emplace_back("path_edges", std::move(edges));
      out.values.emplace_back("nearest_node", Json::string(es.empty() ? "" : es[0].v));
      Json load = Json::array();
      for (double d : degree) load.push(num(d + 0.5));
      out.values.emplace_back("load", std::move(load));
    } else {
      const double pairs = number_arg(args, "pairs", 2.0);
      // pairs is truncated toward zero; zero or a negative count gives no edges.
      for (std::int64_t i = 1; i <= static_cast<std::int64_t>(pairs); ++i)
        edges.push(pair_json(Json::integer(i), Json::integer(i + 1)));
      out.values.emplace_back("path_edges", std::move(edges));
      out.values.emplace_back("nearest_node", Json::integer(2));
      Json load = Json::array();
      for (double x : {0.5, 1.25, 2.0}) load.push(num(x));
      out.values.emplace_back("load", std::move(load));
    }
  } else if (key == "classify") {
    // labels: "pos" / "neg" by the sign of w.x + b per row of X; support: the first two rows of X;
    // dir: (1, 0), (-1, 0) or (0, 0) by the sign of w's first entry.
    std::vector<double> w{1.0, 0.0};
    if (auto it = args.find("w"); it != args.end()) w = std::get<std::vector<double>>(it->second.data);
    double b = 0;
    // b arrives as text; atof turns non-numeric text into 0.
    if (auto t = text_arg(args, "b")) b = std::atof(t->c_str());
    Json labels = Json::array(), support = Json::array();
    if (auto it = args.find("X"); it != args.end()) {
      const auto& rows = std::get<CoercedValue::Matrix>(it->second.data);
      for (std::size_t r = 0; r < rows.size(); ++r) {
        // Only the first two columns count. Example: w = (1, 0), b = -2, row (1, 5) gives s = -1,
        // so "neg"; s = 0 counts as "pos".
        const double s = w[0] * rows[r][0] + (w.size() > 1 && rows[r].size() > 1 ? w[1] * rows[r][1] : 0.0) + b;
        labels.push(Json::string(s >= 0 ? "pos" : "neg"));
        if (r < 2) {
          Json row = Json::array();
          for (double x : rows[r]) row.push(num(x));
          support.push(std::move(row));
        }
      }
    }
    out.values.emplace_back("labels", std::move(labels));
    out.values.emplace_back("support", std::move(support));
    const double sign = w.empty() || w[0] == 0 ? 0.0 : (w[0] > 0 ? 1.0 : -1.0);
    Json dir = Json::array();
    dir.push(num(sign));
    dir.push(num(0.0));
    out.values.emplace_back("dir", std::move(dir));
  } else if (key == "quadratic") {
    // The roots of a x^2 + b x + c as re/im objects (z1 with "re" as a text when `text_re` is
    // set) and the spectral radius, the larger modulus.
    const double a = number_arg(args, "a", 1.0), b = number_arg(args, "b", 0.0), c = number_arg(args, "c", 0.0);
    // Refused before dividing by 2a.
    if (a == 0) return NativeResult::refused("a must not be 0");
    const double d = b * b - 4 * a * c;
    double r1, i1, r2, i2;
    if (d >= 0) {
      r1 = (-b + std::sqrt(d)) / (2 * a), r2 = (-b - std::sqrt(d)) / (2 * a), i1 = i2 = 0;
    } else {
      // Example: a = 1, b = 0, c = 1 gives d = -4, roots 0 ± 1i and rho 1.
      r1 = r2 = -b / (2 * a), i1 = std::sqrt(-d) / (2 * a), i2 = -i1;
    }
    auto z = [](double re, double im, bool text) {
      Json o = Json::object();
      o.set("re", text ? Json::string(fmt_sig(re, 6)) : num(re));
      o.set("im", num(im));
      return o;
    };
    out.values.emplace_back("z1", z(r1, i1, bool_arg(args, "text_re")));
    out.values.emplace_back("z2", z(r2, i2, false));
    out.values.emplace_back("rho", num(std::max(std::hypot(r1, i1), std::hypot(r2, i2))));
  } else if (key == "profile") {
    // depth 0, 10, 20, ... (0, 10, 10, 30, ... when `flat`), temperature t0 - 0.3 depth + 0.05,
    // T_min and T_max around it, and one name per level.
    const std::int64_t n = static_cast<std::int64_t>(number_arg(args, "n", 4.0));
    const double t0 = number_arg(args, "t0", 15.0);
    Json depth = Json::array(), temp = Json::array(), tmin = Json::array(), tmax = Json::array(),
         names = Json::array();
    for (std::int64_t i = 0; i < n; ++i) {
      // With flat, the third level repeats depth 10, giving 0, 10, 10, 30. An n of zero or less
      // gives empty arrays.
      const double z = bool_arg(args, "flat") && i == 2 ? 10.0 : 10.0 * static_cast<double>(i);
      depth.push(num(z));
      temp.push(num(t0 - 0.3 * z + 0.05));
      tmin.push(num(t0 - 0.3 * z - 1.25));
      tmax.push(num(t0 - 0.3 * z + 1.25));
      names.push(Json::string("level " + std::to_string(i + 1)));
    }
    out.values.emplace_back("depth", std::move(depth));
    out.values.emplace_back("temperature", std::move(temp));
    out.values.emplace_back("T_min", std::move(tmin));
    out.values.emplace_back("T_max", std::move(tmax));
    out.values.emplace_back("names", std::move(names));
  } else if (key == "letters") {
    // The number of characters of w1 plus twice those of w2 and a quarter per vowel.
    const std::string w1 = text_arg(args, "w1").value_or(""), w2 = text_arg(args, "w2").value_or("");
    double vowels = 0;
    // Sizes are in bytes. Example: w1 "ab", w2 "e" has two vowels, so 2 + 2 + 0.5 = 4.5.
    for (char c : w1 + w2) vowels += std::string_view("aeiouAEIOU").find(c) != std::string_view::npos;
    out.values.emplace_back("score", num(static_cast<double>(w1.size()) + 2.0 * static_cast<double>(w2.size()) +
                                         0.25 * vowels));
  } else {
    return std::nullopt;
  }
  return NativeResult::outputs(std::move(out));
}

// The Model's native hook; keys it does not handle go on to figures3_native.
NativeResult fake_native(const std::string& key, const NativeArgs& args) {
  NativeOutputs out;
  if (key == "step" || key == "count_step") {
    double x = number_arg(args, key == "step" ? "x" : "n", 0.0);
    // The argument is recorded before stepping, so calls the step function refuses are recorded
    // too.
    fixture_calls().push_back(x);
    double y = fixture_step()(x);
    // A step function returning NaN turns into a refusal.
    if (std::isnan(y)) return NativeResult::refused("no level here");
    out.values.emplace_back("y", num(y));
  } else if (key == "spend") {
    // From x = 100 m up to 120 m, a million steps more: more than any allowance of the tests.
    const double x = number_arg(args, "x", 0.0);
    // Each step calls work_tick, and the first failing tick returns none without outputs. x = 110
    // adds a million steps.
    double steps = number_arg(args, "steps", 0.0) + (x >= 100.0 && x < 120.0 ? 1e6 : 0.0);
    for (double i = 0; i < steps; i += 1.0)
      if (!work_tick().ok()) return NativeResult::none();
    out.values.emplace_back("y", num(number_arg(args, "x", 0.0)));
  } else if (key == "pair") {
    out.values.emplace_back("y", num(number_arg(args, "a", 0.0) + 2.0 * number_arg(args, "b", 0.0)));
  } else if (key == "clocked") {
    // The clock advances only when a test has installed one, and it advances before y = 2x is
    // produced.
    if (FigureManualClock* clock = fixture_clock())
      clock->advance_us(static_cast<std::uint64_t>(number_arg(args, "us", 0.0)));
    out.values.emplace_back("y", num(2.0 * number_arg(args, "x", 0.0)));
  } else if (key == "boom") {
    // Ten ticks are spent before the panic check, so a request can run out of work allowance
    // before any output.
    for (int i = 0; i < 10; ++i) (void)work_tick();
    auto it = args.find("panic");
    if (it != args.end() && std::get<bool>(it->second.data)) qor_panic("the fixture panics on request");
    out.values.emplace_back("y", num(number_arg(args, "x", 0.0)));
  } else if (key == "regime") {
    double s = number_arg(args, "a", 0.0) + number_arg(args, "b", 0.0);
    if (s < 0) return NativeResult::refused("the sum must not be negative");
    out.values.emplace_back("s", num(s));
    // Example: a = 4, b = 3 gives s = 7, "mid". s = 10 is still "mid" and s = 5 is "low".
    out.values.emplace_back("state", Json::string(s > 10 ? "high" : (s > 5 ? "mid" : "low")));
  } else if (key == "shapes") {
    double t = number_arg(args, "T", 0.0);
    double mode = 1.0;
    if (auto it = args.find("mode"); it != args.end()) {
      const std::string& m = std::get<std::string>(it->second.data);
      // mode "low" maps to 0, "high" to 2, and anything else to 1. Example: T = 295 with "high"
      // gives T = 315, Tv = 318.15 and ok true.
      mode = m == "low" ? 0.0 : (m == "high" ? 2.0 : 1.0);
    }
    double T = t + 10.0 * mode;
    out.values.emplace_back("T", num(T));
    out.values.emplace_back("Tv", num(T * 1.01));
    out.values.emplace_back("p", num(90000.0));
    out.values.emplace_back("ok", Json::boolean(T > 300.0));
    std::string word = "plain";
    if (auto it = args.find("label"); it != args.end())
      word = shift_letters(std::get<std::string>(it->second.data),
                           static_cast<std::int64_t>(number_arg(args, "n", 1.0)));
    out.values.emplace_back("word", Json::string(word));
    Json list = Json::array();
    if (auto it = args.find("v"); it != args.end()) {
      for (double x : std::get<std::vector<double>>(it->second.data)) list.push(num(x));
    } else {
      for (double x : {1.0, 2.0, 3.0, 4.0, 5.0}) list.push(num(x));
    }
    out.values.emplace_back("list", std::move(list));
    Json rec = Json::object();
    rec.set("a", num(T));
    rec.set("b", num(2.0));
    rec.set("c", Json::string("t"));
    out.values.emplace_back("rec", std::move(rec));
    Json z = Json::object();
    z.set("re", num(1.0));
    z.set("im", num(2.0));
    out.values.emplace_back("z", std::move(z));
    Json m = Json::array();
    CoercedValue::Matrix rows = {{1, 2, 3}, {4, 5, 6}};
    if (auto it = args.find("grid"); it != args.end()) rows = std::get<CoercedValue::Matrix>(it->second.data);
    for (const auto& r : rows) {
      Json row = Json::array();
      for (double x : r) row.push(num(x));
      m.push(std::move(row));
    }
    out.values.emplace_back("m", std::move(m));
  } else if (auto result = figures3_native(key, args, out)) {
    return std::move(*result);
  } else {
    return NativeResult::none();
  }
  return NativeResult::outputs(std::move(out));
}

// A pack that fails to load throws with the loader's error.
Model load_fixture() {
  std::ifstream in(std::string(QOR_SOURCE_DIR) + "/qor-engine/tests/fixtures/figures_pack.json");
  std::stringstream text;
  text << in.rdbuf();
  PackLoaded loaded = pack_load_text(text.str());
  if (!loaded.ok()) throw std::runtime_error("figures fixture pack: " + loaded.error);
  return std::move(*loaded.model);
}

}  // namespace

// Gives tests a direct call into the same fake natives the Model uses.
NativeResult figures_fixture_native(const std::string& key, const NativeArgs& args) { return fake_native(key, args); }

// Built once on first call, with fake_native installed as the native hook.
const Model& figures_fixture_model() {
  static const Model model = [] {
    Model m = load_fixture();
    m.native = fake_native;
    return m;
  }();
  return model;
}

// A separate copy of the same pack with no native hook installed.
const Model& figures_fixture_model_no_native() {
  static const Model model = load_fixture();
  return model;
}

// Each thread has its own step. The default gives 1 below 5 and 2 from 5 on.
std::function<double(double)>& fixture_step() {
  static thread_local std::function<double(double)> step = [](double x) { return x < 5 ? 1.0 : 2.0; };
  return step;
}

// Grown by step and count_step; only FixtureReset's constructor clears it.
std::vector<double>& fixture_calls() {
  static thread_local std::vector<double> calls;
  return calls;
}

// Null unless a test installs one. The test owns the clock and must keep it alive while natives
// can run.
FigureManualClock*& fixture_clock() {
  static thread_local FigureManualClock* clock = nullptr;
  return clock;
}

FixtureReset::FixtureReset() {
  fixture_step() = [](double x) { return x < 5 ? 1.0 : 2.0; };
  fixture_clock() = nullptr;
  fixture_calls().clear();
}
// Restores the step function and clock but keeps the recorded calls, so they can still be read
// after the reset ends.
FixtureReset::~FixtureReset() {
  fixture_step() = [](double x) { return x < 5 ? 1.0 : 2.0; };
  fixture_clock() = nullptr;
}

InputList fixture_inputs(std::string_view json_object) {
  JsonParsed parsed = json_parse(json_object);
  // Invalid text throws; members are added in the order the parsed object lists them.
  if (!parsed.ok()) throw std::runtime_error("bad fixture inputs: " + parsed.error);
  InputList out;
  for (const auto& [name, value] : parsed.value->members()) out.emplace_back(name, json_to_input(value));
  return out;
}
