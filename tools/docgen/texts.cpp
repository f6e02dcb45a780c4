// [SECTION] index
//   Formulas   the TeX-like notation to trees
//   Plain      trees to plain-text runs
//   Source     the blocks of the texts file
#include "texts.h"

#include <cctype>

#include "utf8.h"

namespace {

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Formulas
// ---------------------------------------------------------------------------------------------------------------

Json node(std::string tag, std::string text) { return Json::array({Json::string(std::move(tag)), Json::string(std::move(text))}); }

// A space node holds its width in ems as number text: "0.17" for a thin space.
Json space(const char* em) { return Json::array({Json::string("s"), Json::number(em)}); }

// A row is ["g", [items]]; it is both the parser's result and the grouping of several nodes.
Json row(Json::Array items) { return Json::array({Json::string("g"), Json::array(std::move(items))}); }

// The basic Greek capitals and small letters, plus three variant forms (ϑ, ϕ, ϵ).
bool is_greek(char32_t c) { return (c >= 0x391 && c <= 0x3A9) || (c >= 0x3B1 && c <= 0x3C9) || c == 0x3D1 || c == 0x3D5 || c == 0x3F5; }

bool is_ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool is_letter(char32_t c) { return is_ascii_letter(c) || is_greek(c); }

bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }

// One entry of a lookup table: the source spelling, the node tag it becomes, and the text that
// node shows.
struct Named {
  const char* name;
  const char* tag;
  const char* text;
};

// Commands that stand for one node.
constexpr Named SYMBOLS[] = {
    {"times", "o", "×"}, {"cdot", "o", "·"},  {"pm", "o", "±"},     {"le", "o", "≤"},      {"ge", "o", "≥"},
    {"approx", "o", "≈"}, {"to", "o", "→"},   {"equiv", "o", "≡"},  {"dots", "r", "…"},    {"Delta", "r", "Δ"},
    {"partial", "r", "∂"}, {"infty", "r", "∞"}, {"ln", "r", "ln"},  {"log", "r", "log"},   {"exp", "r", "exp"},
    {"sin", "r", "sin"},  {"cos", "r", "cos"},  {"tan", "r", "tan"}, {"sinh", "r", "sinh"}, {"cosh", "r", "cosh"},
    {"tanh", "r", "tanh"}, {"arctan", "r", "arctan"}, {"arcsin", "r", "arcsin"}, {"arccos", "r", "arccos"},
    {"atan", "r", "atan2"}, {"erf", "r", "erf"}, {"max", "r", "max"}, {"min", "r", "min"},
    {"hypot", "r", "hypot"}, {"mod", "r", "mod"},
};

// Characters written as themselves.
constexpr Named CHARACTERS[] = {
    {"=", "o", "="},  {"+", "o", "+"},  {"-", "o", "−"},  {"<", "o", "<"},  {">", "o", ">"}, {",", "p", ","},
    {";", "p", ";"},  {"(", "r", "("},  {")", "r", ")"},  {"[", "r", "["},  {"]", "r", "]"}, {"|", "r", "|"},
    {"/", "r", "/"},  {"!", "r", "!"},  {"'", "r", "′"},  {"*", "r", "*"},  {"≤", "o", "≤"}, {"≥", "o", "≥"},
    {"−", "o", "−"},  {"×", "o", "×"},  {"·", "o", "·"},  {"±", "o", "±"},  {"≈", "o", "≈"}, {"…", "r", "…"},
    {"∂", "r", "∂"},  {"°", "r", "°"},  {"%", "r", "%"},  {"′", "r", "′"},
};

// Recursive descent over UTF-8 text: i_ is a byte offset into s_, each method reads from it and
// advances it, and the first failure's message is kept in error_ while callers unwind by returning
// false or nothing.
class MathParser {
 public:
  explicit MathParser(std::string_view text) : s_(text) {}

  DocgenMath parse() {
    Json::Array items;
    if (!row_until(items, 0)) return {std::nullopt, error_};
    if (i_ < s_.size()) return {std::nullopt, fail("unexpected " + std::string(1, s_[i_]))};
    return {row(std::move(items)), {}};
  }

 private:
  std::string_view s_;
  std::size_t i_ = 0;
  std::string error_;
  // How many rows are open; row_until refuses to go past 40, so deep nesting ends in an error.
  int depth_ = 0;

  // Only the first message is kept, with a 1-based column counted in bytes; returning it lets
  // callers write fail(...).empty() to yield false.
  std::string fail(std::string why) {
    if (error_.empty()) error_ = why + " at column " + std::to_string(i_ + 1);
    return error_;
  }

  void blanks() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
  }

  // Decodes the code point at i_ without moving; 0 at the end of the text.
  char32_t peek() const {
    if (i_ >= s_.size()) return 0;
    std::size_t j = i_;
    return utf8_next(s_, j);
  }

  char32_t next() { return utf8_next(s_, i_); }

  // Matches a whole command name: "\right" matches "right", "\rightarrow" does not, since a letter
  // follows.
  bool at_command(std::string_view name) const {
    if (i_ >= s_.size() || s_[i_] != '\\') return false;
    if (s_.substr(i_ + 1, name.size()) != name) return false;
    std::size_t after = i_ + 1 + name.size();
    return after >= s_.size() || !is_ascii_letter(static_cast<unsigned char>(s_[after]));
  }

  // Items up to the end, a "}" (close = '}') or a "\right" (close = 'r'); the closer is left unread.
  bool row_until(Json::Array& items, char close) {
    if (++depth_ > 40) {
      fail("nested too deeply");
      return false;
    }
    while (true) {
      blanks();
      // The end of the text closes only the outermost row; inside braces or \left it is an error.
      if (i_ >= s_.size()) {
        if (close) {
          fail(close == '}' ? "missing }" : "missing \\right");
          return false;
        }
        break;
      }
      // The closing "}" or "\right" is left for the caller, which consumes it.
      if (s_[i_] == '}') {
        if (close != '}') {
          fail("unexpected }");
          return false;
        }
        break;
      }
      if (at_command("right")) {
        if (close != 'r') {
          fail("\\right without \\left");
          return false;
        }
        break;
      }
      if (!item(items)) return false;
    }
    --depth_;
    return true;
  }

  // A group in braces: its single node, or a row of its nodes.
  std::optional<Json> group() {
    blanks();
    if (i_ >= s_.size() || s_[i_] != '{') {
      fail("expected {");
      return std::nullopt;
    }
    ++i_;
    Json::Array items;
    if (!row_until(items, '}')) return std::nullopt;
    ++i_;
    // "{x}" yields the node x itself; "{a+b}" yields a row of three nodes.
    if (items.size() == 1) return std::move(items[0]);
    return row(std::move(items));
  }

  // The raw text of a group in braces (no nesting).
  std::optional<std::string> raw() {
    if (i_ >= s_.size() || s_[i_] != '{') {
      fail("expected {");
      return std::nullopt;
    }
    // Reads up to the first "}", so braces inside the text end it early.
    std::size_t close = s_.find('}', i_);
    if (close == std::string_view::npos) {
      fail("missing }");
      return std::nullopt;
    }
    std::string text(s_.substr(i_ + 1, close - i_ - 1));
    i_ = close + 1;
    return text;
  }

  // A script's argument: a group, a command, or one character.
  std::optional<Json> script_argument() {
    // No blanks are skipped here: in "x^ 2" the argument is the blank, which is not a known
    // character and fails.
    if (i_ < s_.size() && s_[i_] == '{') return group();
    if (i_ < s_.size() && s_[i_] == '\\') {
      Json::Array items;
      if (!command(items)) return std::nullopt;
      if (items.size() == 1) return std::move(items[0]);
      return row(std::move(items));
    }
    if (i_ >= s_.size()) {
      fail("missing script");
      return std::nullopt;
    }
    // A bare argument is a single code point: "x^23" puts only 2 in the superscript and leaves 3
    // as the next item.
    char32_t c = next();
    std::string text = utf8_encode(c);
    if (is_digit(c)) return node("n", text);
    if (is_letter(c)) return node("i", text);
    for (const Named& n : CHARACTERS)
      if (text == n.name) return node(n.tag, n.text);
    fail("unknown character " + text);
    return std::nullopt;
  }

  // Scripts after a base: "_" and "^" in either order, each at most once.
  bool scripts(Json& base) {
    std::optional<Json> sub, sup;
    while (i_ < s_.size() && (s_[i_] == '_' || s_[i_] == '^')) {
      bool lower = s_[i_] == '_';
      std::optional<Json>& slot = lower ? sub : sup;
      if (slot) {
        fail("double script");
        return false;
      }
      ++i_;
      slot = script_argument();
      if (!slot) return false;
    }
    // Either order gives the same node: "x^2_i" and "x_i^2" both become ["^_", x, i, 2], subscript
    // before superscript.
    if (sub && sup)
      base = Json::array({Json::string("^_"), std::move(base), std::move(*sub), std::move(*sup)});
    else if (sub)
      base = Json::array({Json::string("_"), std::move(base), std::move(*sub)});
    else if (sup)
      base = Json::array({Json::string("^"), std::move(base), std::move(*sup)});
    return true;
  }

  bool command(Json::Array& items) {
    ++i_;  // the backslash
    // "\," is a 0.17 em space and "\;" a 0.25 em space.
    if (i_ < s_.size() && (s_[i_] == ',' || s_[i_] == ';')) {
      items.push_back(space(s_[i_] == ',' ? "0.17" : "0.25"));
      ++i_;
      return true;
    }
    std::size_t start = i_;
    while (i_ < s_.size() && is_ascii_letter(static_cast<unsigned char>(s_[i_]))) ++i_;
    std::string name(s_.substr(start, i_ - start));
    if (name.empty()) {
      fail("a lone \\");
      return false;
    }
    if (name == "quad") {
      items.push_back(space("1.0"));
      return true;
    }
    // Each part must be in braces: ["f", numerator, denominator].
    if (name == "frac") {
      std::optional<Json> a = group();
      if (!a) return false;
      std::optional<Json> b = group();
      if (!b) return false;
      items.push_back(Json::array({Json::string("f"), std::move(*a), std::move(*b)}));
      return true;
    }
    if (name == "sqrt" || name == "bar") {
      std::optional<Json> a = group();
      if (!a) return false;
      items.push_back(name == "sqrt" ? Json::array({Json::string("q"), std::move(*a)})
                                     : Json::array({Json::string("a"), Json::string("bar"), std::move(*a)}));
      return true;
    }
    // The delimiter after \left or \right is any one code point; "." stands for none and becomes
    // an empty string.
    if (name == "left") {
      blanks();
      if (i_ >= s_.size()) return fail("missing delimiter").empty();
      std::string open = utf8_encode(next());
      if (open == ".") open.clear();
      Json::Array body;
      if (!row_until(body, 'r')) return false;
      // row_until stopped at "\right" without reading it; these six bytes are that command.
      i_ += 6;  // \right
      blanks();
      if (i_ >= s_.size()) return fail("missing delimiter").empty();
      std::string close = utf8_encode(next());
      if (close == ".") close.clear();
      items.push_back(Json::array({Json::string("d"), Json::string(open), Json::string(close), row(std::move(body))}));
      return true;
    }
    // Limits may come in either order; a repeated "_" or "^" replaces the earlier one, and a
    // missing limit stays a default-constructed Json.
    if (name == "sum" || name == "int") {
      Json lower, upper;
      while (i_ < s_.size() && (s_[i_] == '_' || s_[i_] == '^')) {
        bool low = s_[i_] == '_';
        ++i_;
        std::optional<Json> limit = script_argument();
        if (!limit) return false;
        (low ? lower : upper) = std::move(*limit);
      }
      items.push_back(Json::array({Json::string("L"), Json::string(name == "sum" ? "∑" : "∫"), lower, upper}));
      return true;
    }
    if (name == "u") {
      std::optional<std::string> text = raw();
      if (!text) return false;
      items.push_back(space("0.17"));
      items.push_back(node("r", *text));
      return true;
    }
    // An explicit node: the command name is the tag and the braces' raw text is its text.
    if (name == "r" || name == "t" || name == "o" || name == "i" || name == "n") {
      std::optional<std::string> text = raw();
      if (!text) return false;
      items.push_back(node(name, *text));
      return true;
    }
    for (const Named& n : SYMBOLS)
      if (name == n.name) {
        items.push_back(node(n.tag, n.text));
        return true;
      }
    fail("unknown command \\" + name);
    return false;
  }

  bool item(Json::Array& items) {
    char32_t c = peek();
    std::size_t before = items.size();
    if (c == '{') {
      std::optional<Json> g = group();
      if (!g) return false;
      items.push_back(std::move(*g));
    } else if (c == '\\') {
      if (!command(items)) return false;
    } else if (is_digit(c) || (c == '.' && i_ + 1 < s_.size() && is_digit(static_cast<unsigned char>(s_[i_ + 1])))) {
      std::size_t start = i_;
      bool point = false;
      while (i_ < s_.size()) {
        char d = s_[i_];
        if (d >= '0' && d <= '9') {
          ++i_;
        } else if (d == '.' && !point && i_ + 1 < s_.size() && s_[i_ + 1] >= '0' && s_[i_ + 1] <= '9') {
          point = true;
          ++i_;
        } else {
          break;
        }
      }
      items.push_back(node("n", std::string(s_.substr(start, i_ - start))));
    } else if (is_letter(c)) {
      std::size_t start = i_;
      while (i_ < s_.size() && is_letter(peek())) next();
      items.push_back(node("i", std::string(s_.substr(start, i_ - start))));
    } else {
      std::size_t start = i_;
      next();
      std::string text(s_.substr(start, i_ - start));
      // "<=" and ">=" are read as ≤ and ≥.
      if ((text == "<" || text == ">") && i_ < s_.size() && s_[i_] == '=') {
        ++i_;
        text = text == "<" ? "≤" : "≥";
      }
      const Named* found = nullptr;
      for (const Named& n : CHARACTERS)
        if (text == n.name) found = &n;
      if (!found) return fail("unknown character " + text).empty();
      items.push_back(node(found->tag, found->text));
    }
    // Scripts attach to the last node the item gave.
    if (items.size() > before && i_ < s_.size() && (s_[i_] == '_' || s_[i_] == '^')) return scripts(items.back());
    return true;
  }
};

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Plain
// ---------------------------------------------------------------------------------------------------------------

constexpr std::string_view BINARY = "+−·×÷±∓∘";

// Turns a formula tree into plain text runs [text, position], position 0 being the baseline, 1 a
// superscript and 2 a subscript.
class PlainWriter {
 public:
  Json runs() {
    Json out = Json::array();
    for (auto& [text, position] : runs_) {
      // Blanks at either end of the whole equation are dropped.
      if (&text == &runs_.front().first)
        while (!text.empty() && text.front() == ' ') text.erase(0, 1);
      if (&text == &runs_.back().first)
        while (!text.empty() && text.back() == ' ') text.pop_back();
      if (text.empty()) continue;
      // Runs of equal position made adjacent by dropping empty runs are joined; the position is
      // compared as number text.
      if (!out.items().empty() && out.items().back().items()[1].number_text() == std::to_string(position)) {
        out.items().back().items()[0] = Json::string(out.items().back().items()[0].as_string() + text);
        continue;
      }
      out.push(Json::array({Json::string(text), Json::integer(position)}));
    }
    return out;
  }

  // Writes `tree` at `position`; `level` counts the scripts around it.
  void write(const Json& tree, int position, int level) {
    if (!tree.is_array() || tree.items().empty() || !tree.items()[0].is_string()) return;
    const Json::Array& a = tree.items();
    const std::string& tag = a[0].as_string();
    auto text_of = [&](std::size_t k) -> std::string { return k < a.size() && a[k].is_string() ? a[k].as_string() : ""; };
    // Only "r" nodes count as names for spacing; a "p" node is followed by a blank, giving "a, b".
    if (tag == "i" || tag == "r" || tag == "n" || tag == "p" || tag == "t" || tag == "k") {
      emit(text_of(1), position, true, tag == "r");
      if (tag == "p") emit(" ", position, false);
    } else if (tag == "o") {
      // The typeset minus becomes an ASCII hyphen-minus in plain text.
      emit(text_of(1) == "−" ? "-" : text_of(1), position, false);
    } else if (tag == "s") {
      emit(" ", position, false);
    } else if (tag == "g") {
      if (a.size() > 1 && a[1].is_array()) write_row(a[1].items(), position, level);
    } else if (tag == "^" || tag == "_" || tag == "^_") {
      if (a.size() < 3) return;
      write(a[1], position, level);
      const Json* sub = tag == "^" ? nullptr : &a[2];
      // For "^" the superscript is the second item; for "^_" it is the third, after the subscript.
      const Json* sup = tag == "_" ? nullptr : (tag == "^" ? &a[2] : (a.size() > 3 ? &a[3] : nullptr));
      if (sub) script(*sub, 2, position, level, "_");
      if (sup) script(*sup, 1, position, level, "^");
    } else if (tag == "f") {
      if (a.size() < 3) return;
      // A fraction reads "a/b"; a compound part is parenthesised, so \frac{a+b}{2} gives "(a +
      // b)/2".
      part(a[1], position, level);
      emit("/", position, false);
      part(a[2], position, level);
    } else if (tag == "q") {
      if (a.size() < 2) return;
      emit("√(", position, false);
      write(a[1], position, level);
      emit(")", position, false);
    } else if (tag == "a") {
      if (a.size() < 3) return;
      // A bar accent is written as mean(…).
      emit("mean(", position, true);
      write(a[2], position, level);
      emit(")", position, false);
    } else if (tag == "d") {
      if (a.size() < 4) return;
      // An empty delimiter from "\left." writes nothing, since emit drops empty text.
      emit(text_of(1), position, false);
      write(a[3], position, level);
      emit(text_of(2), position, false);
    } else if (tag == "L") {
      // The sum or integral sign, its limits as scripts, then a blank before the body.
      emit(text_of(1), position, true);
      if (a.size() > 2 && !a[2].is_null()) script(a[2], 2, position, level, "_");
      if (a.size() > 3 && !a[3].is_null()) script(a[3], 1, position, level, "^");
      emit(" ", position, false);
    }
  }

 private:
  // The runs in order, each a text and its position.
  std::vector<std::pair<std::string, int>> runs_;
  bool last_name_ = false;   // the last text written was a function name
  bool last_glues_ = false;  // the last text written was "d", "Δ" or "∂"
  std::size_t glue_at_ = 0;  // the length of the run just after it

  // Appends text; two words that would touch are kept apart by a blank.
  void emit(const std::string& text, int position, bool word, bool tag_is_name = false) {
    if (text.empty()) return;
    // A change of position starts a new run, so a script never merges into the baseline text
    // around it.
    if (runs_.empty() || runs_.back().second != position) runs_.emplace_back("", position);
    std::string& last = runs_.back().first;
    // A run never holds two blanks in a row.
    if (text == " " && !last.empty() && last.back() == ' ') return;
    if (word && !last.empty()) {
      // The last code point written and the first of the text.
      std::size_t back = last.size() - 1;
      while (back > 0 && utf8_is_continuation(static_cast<unsigned char>(last[back]))) --back;
      std::size_t at = back, zero = 0;
      char32_t end = utf8_next(last, at);
      char32_t start = utf8_next(text, zero);
      bool end_word = is_letter(end) || is_digit(end);
      // A number before a letter reads as a product ("2.049T"), a name of several letters does not ("2 ln"); a
      // name is followed by a blank before its argument ("sinh 2kh"); "d", "Δ" and "∂" stick to what they act on.
      bool name = text.size() > 1 && is_ascii_letter(start) && tag_is_name;
      // Glued only when nothing has been appended since "d", "Δ" or "∂" in this run: "\Delta T"
      // gives "ΔT".
      bool glued = last_glues_ && runs_.back().first.size() == glue_at_;
      // "2" then "T" gives "2T", "2" then "ln" gives "2 ln", "x" then "y" gives "x y", and "sinh"
      // then "2" gives "sinh 2".
      if (!glued && ((end_word && is_letter(start) && (!is_digit(end) || name)) ||
                     (last_name_ && (is_letter(start) || is_digit(start)))))
        last += ' ';
    }
    // A name is a multi-character "r" word starting with an ASCII letter, such as "ln" but not
    // "Δ".
    last_name_ = word && tag_is_name && text.size() > 1 && is_ascii_letter(static_cast<unsigned char>(text[0]));
    last_glues_ = word && tag_is_name && (text == "d" || text == "Δ" || text == "∂");
    last += text;
    glue_at_ = last.size();
  }

  // A script: its own run, or, inside another script, written inline after "_" or "^".
  void script(const Json& tree, int run, int position, int level, const char* mark) {
    // A script at the top level gets its own run at position 1 or 2; a script inside it is written
    // inline, so x^{a_b} gives the superscript run "a_b".
    if (level == 0) {
      write(tree, run, level + 1);
    } else {
      emit(mark, position, false);
      part(tree, position, level + 1);
    }
  }

  // A fraction's part: in parentheses when it is more than one node.
  void part(const Json& tree, int position, int level) {
    // One node other than a row or a fraction needs no parentheses; a row of one child is treated
    // the same.
    bool simple = tree.is_array() && !tree.items().empty() && tree.items()[0].is_string() &&
                  tree.items()[0].as_string() != "g" && tree.items()[0].as_string() != "f";
    if (tree.is_array() && tree.items().size() > 1 && tree.items()[0].is_string() && tree.items()[0].as_string() == "g" &&
        tree.items()[1].is_array() && tree.items()[1].items().size() == 1)
      simple = true;
    if (!simple) emit("(", position, false);
    write(tree, position, level);
    if (!simple) emit(")", position, false);
  }

  void write_row(const Json::Array& children, int position, int level) {
    // Besides tags, "open" and "close" mark brackets; empty means the row's start.
    std::string previous;  // the kind of the child before, as the typesetter sees it
    for (const Json& child : children) {
      if (!child.is_array() || child.items().empty() || !child.items()[0].is_string()) continue;
      const std::string& tag = child.items()[0].as_string();
      if (tag == "o") {
        std::string op = child.items().size() > 1 && child.items()[1].is_string() ? child.items()[1].as_string() : "";
        // At the start, after an opening bracket, an operator, punctuation or a space, a sign is
        // written tight ("-x"); elsewhere operators are set off by blanks ("a - b"). "=" is not in
        // BINARY and is always spaced.
        bool unary_position = previous.empty() || previous == "open" || previous == "o" || previous == "p" ||
                              previous == "s";
        bool binary = BINARY.find(op) != std::string_view::npos && !op.empty();
        if (binary && unary_position) {
          write(child, position, level);
        } else {
          emit(" ", position, false);
          write(child, position, level);
          emit(" ", position, false);
        }
        previous = "o";
        continue;
      }
      // A fraction next to a factor is put in parentheses, so that "a/b c" cannot be read as a/(b c).
      bool wrap = false;
      if (tag == "f") {
        const Json* next = nullptr;
        for (const Json* c = &child + 1; c < children.data() + children.size(); ++c)
          if (c->is_array() && !c->items().empty() && c->items()[0].is_string()) {
            next = c;
            break;
          }
        auto factor = [](const std::string& kind) {
          return !kind.empty() && kind != "o" && kind != "p" && kind != "s" && kind != "open" && kind != "t" &&
                 kind != "close_bar";
        };
        std::string next_kind = next ? next->items()[0].as_string() : "";
        // A closing bracket after a fraction is not a factor.
        if (next_kind == "r" && next->items().size() > 1 && next->items()[1].is_string() &&
            (next->items()[1].as_string() == ")" || next->items()[1].as_string() == "]"))
          next_kind.clear();
        // "2\frac{a}{b}" gives "2(a/b)"; a fraction followed by "+" or a space stays bare.
        wrap = factor(previous) || (factor(next_kind) && next_kind != "s");
      }
      if (wrap) emit("(", position, false);
      write(child, position, level);
      if (wrap) emit(")", position, false);
      // An operator after a space still follows the operand before it: the plain text stays on one line.
      if (tag == "s") continue;
      previous = tag;
      if (tag == "r" && child.items().size() > 1 && child.items()[1].is_string()) {
        const std::string& t = child.items()[1].as_string();
        // Brackets set the kind the next operator sees: an operator after "(" is unary.
        if (t == "(" || t == "[" || t == "{") previous = "open";
        if (t == ")" || t == "]" || t == "}") previous = "close";
      }
    }
  }
};

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Source
// ---------------------------------------------------------------------------------------------------------------

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  // A carriage return is stripped only at the end, so CRLF lines read as LF lines.
  return s;
}

}  // namespace

DocgenMath docgen_math(std::string_view formula) { return MathParser(formula).parse(); }

// The whole formula starts on the baseline, outside any script.
Json docgen_eq(const Json& math) {
  PlainWriter writer;
  writer.write(math, 0, 0);
  return writer.runs();
}

// The texts file: "== key" opens a block, "field: value" lines fill it, a line starting with a
// blank or tab continues the one before, and blank lines and "#" lines are skipped; every error
// starts "line N: ".
DocgenTexts docgen_read_texts(std::string_view source) {
  DocgenTexts out;
  // Logical lines: continuation lines joined to the line before them.
  struct Line {
    std::size_t number;
    std::string text;
  };
  std::vector<Line> lines;
  std::size_t number = 0;
  while (!source.empty()) {
    std::size_t end = source.find('\n');
    std::string_view raw_line = source.substr(0, end);
    // A last line without a newline is still read.
    source = end == std::string_view::npos ? std::string_view() : source.substr(end + 1);
    ++number;
    // Skipped lines do not end a continuation: a continuation after a comment still joins the
    // field before it.
    if (trim(raw_line).empty() || trim(raw_line).front() == '#') continue;
    // A continuation is trimmed and joined with one blank.
    if (raw_line.front() == ' ' || raw_line.front() == '\t') {
      if (lines.empty()) {
        out.error = "line " + std::to_string(number) + ": a continuation with nothing to continue";
        return out;
      }
      lines.back().text += " ";
      lines.back().text += trim(raw_line);
      continue;
    }
    // A logical line keeps its first physical line's number for error messages.
    lines.push_back({number, std::string(trim(raw_line))});
  }
  for (const Line& line : lines) {
    auto fail = [&](const std::string& why) {
      out.error = "line " + std::to_string(line.number) + ": " + why;
      return out;
    };
    std::string_view text = line.text;
    // The key is everything after "==", trimmed, so "==key" and "== key" are the same.
    if (text.substr(0, 2) == "==") {
      std::string key(trim(text.substr(2)));
      if (key.empty()) return fail("a block without a key");
      for (const DocgenCapTexts& c : out.caps)
        if (c.key == key) return fail("a second block for " + key);
      out.caps.push_back({});
      out.caps.back().key = key;
      continue;
    }
    if (out.caps.empty()) return fail("a field before the first block");
    DocgenCapTexts& cap = out.caps.back();
    // The field name is everything before the first colon, untrimmed, so "purpose :" is an unknown
    // field; the value may itself contain colons.
    std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return fail("not a field: " + std::string(text));
    std::string field(text.substr(0, colon));
    std::string value(trim(text.substr(colon + 1)));
    if (field == "cond") {
      cap.has_conditions = true;
      // "-" marks a condition with no typeset form; the empty entry keeps later conditions at
      // their indices.
      if (value == "-") {
        cap.cond_math.emplace_back();
        continue;
      }
      DocgenMath m = docgen_math(value);
      if (!m.row) return fail("cond: " + m.error);
      cap.cond_math.push_back(std::move(*m.row));
      continue;
    }
    if (field == "math") {
      if (cap.math) return fail("a second math");
      DocgenMath m = docgen_math(value);
      if (!m.row) return fail("math: " + m.error);
      cap.math = std::move(*m.row);
      continue;
    }
    // These three fields each appear at most once per block and must not be empty.
    std::string* slot = field == "purpose" ? &cap.purpose
                        : field == "short" ? &cap.short_text
                        : field == "standard" ? &cap.standard
                                              : nullptr;
    if (!slot) return fail("unknown field " + field);
    if (!slot->empty()) return fail("a second " + field);
    if (value.empty()) return fail("an empty " + field);
    *slot = value;
  }
  return out;
}
