// The model document the program carries, checked against the engine that computes what it describes: every
// capability's formula, plain equation, typeset conditions and explanation templates, and every worked example
// solved as the capability page sends it, its explanations filled in from the answer.
#include <gtest/gtest.h>

#include <cmath>
#include <charconv>
#include <set>
#include <string>
#include <vector>

#include "data/data.h"
#include "engine/engine.h"
#include "engine/engine_input.h"
#include "engine/explain.h"
#include "fonts/fonts.h"
#include "math/typeset.h"
#include "model/registry.h"
#include "num.h"
#include "pack/pack.h"
#include "platform/gui.h"
#include "utf8.h"

namespace {

const ModelData& document() {
  static const DataRead<ModelData> read = data_read_model(data_installed_models()[0].document);
  if (!read.ok()) ADD_FAILURE() << read.error;
  static const ModelData empty;
  return read.ok() ? *read.value : empty;
}

// A value that is a node: a non-empty array starting with its tag text.
bool is_row(const Json& tree) {
  return tree.is_array() && tree.items().size() >= 2 && tree.items()[0].is_string() &&
         tree.items()[0].as_string() == "g" && tree.items()[1].is_array();
}

// The placeholders of a template: kind and name, in order; "{" kind ":" name "}".
struct Placeholder {
  ExplainKind kind;
  std::string name;
  std::size_t end;  // just past the "}"
};
std::vector<Placeholder> placeholders(std::string_view text) {
  std::vector<Placeholder> out;
  for (std::size_t i = text.find('{'); i != std::string_view::npos; i = text.find('{', i + 1))
    if (std::optional<ExplainPlaceholder> p = explain_placeholder(text.substr(i + 1)))
      out.push_back({p->kind, std::string(p->name), i + 1 + p->length});
  return out;
}

// The value of an input as the explanation sees it: a boolean word, an integer, a finite number, else the text.
Json typed(const InputSpec& input, const std::string& v) {
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return s;
  };
  if (input.type == "boolean" && (lower(v) == "true" || lower(v) == "false")) return Json::boolean(lower(v) == "true");
  std::string_view body = v;
  bool negative = false;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  if (!body.empty() && body.find_first_not_of("0123456789") == std::string_view::npos) {
    std::size_t first = body.find_first_not_of('0');
    std::string digits = first == std::string_view::npos ? "0" : std::string(body.substr(first));
    return Json::number((negative ? "-" : "") + digits);
  }
  if (!body.empty() && body.find_first_not_of("0123456789+-.eE") == std::string_view::npos &&
      (std::isdigit(static_cast<unsigned char>(body[0])) || body[0] == '.')) {
    double x = 0;
    auto [end, ec] = std::from_chars(v.data() + (v[0] == '+' ? 1 : 0), v.data() + v.size(), x);
    if (ec == std::errc() && end == v.data() + v.size() && std::isfinite(x)) return Json::number(fmt_float_repr(x));
  }
  return Json::string(v);
}

// A worked example solved as the capability page sends it: each input's example value, with the unit of its kind
// when it has one, as text; the explanation context built beside it.
struct Solved {
  Outcome outcome;
  Json context;
};
Solved solve_example(const Model& model, const Procedure& p, const CapData& cap, bool required_only) {
  InputList inputs;
  Json context_inputs = Json::object();
  for (const InputSpec& input : p.inputs) {
    auto found = cap.example.find(input.symbol);
    if (found == cap.example.end() || (required_only && !input.required)) continue;
    const Kind* kind = pack_find_kind(model, input.kind);
    std::string hint = kind ? kind->unit : "";
    std::string unit = hint.empty() || hint == "1" ? "" : (found->second.unit.empty() ? hint : found->second.unit);
    const std::string& v = found->second.value;
    inputs.emplace_back(input.symbol, json_to_input(Json::string(unit.empty() ? v : v + " " + unit)));
    context_inputs.set(input.symbol, Json::object({{"value", typed(input, v)}, {"unit", Json::string(unit)}}));
  }
  Solved s{solve(model, p.key, inputs, std::nullopt), Json()};
  Json outputs = Json::object();
  for (const OutcomeValue& v : s.outcome.values)
    outputs.set(v.symbol, Json::object({{"value", v.value}, {"unit", Json::string(v.unit)}}));
  s.context = Json::object({{"inputs", context_inputs}, {"outputs", outputs}});
  return s;
}

// A headless context with the window's fonts installed and built (one frame run).
GuiContext& gui_with_fonts() {
  static std::unique_ptr<GuiContext> gui = [] {
    std::unique_ptr<GuiContext> g = GuiContext::create_headless();
    fonts_install(*g);
    g->run_frame([] {});
    return g;
  }();
  return *gui;
}

// The family that draws each text of a tree: "math" for numbers, operators, punctuation and upright text,
// "math-it" for identifiers, "math-bf" for bold, the proportional family for prose; tags and accent names are not
// drawn.
void tree_texts(const Json& node, std::vector<std::pair<std::string_view, std::string>>& out) {
  if (!node.is_array() || node.items().empty() || !node.items()[0].is_string()) return;
  const Json::Array& a = node.items();
  const std::string& tag = a[0].as_string();
  std::string_view family = tag == "i" ? MATH_FAMILY_IT : tag == "k" ? MATH_FAMILY_BF : tag == "t" ? GUI_PROPORTIONAL
                                                                                                   : MATH_FAMILY;
  if (tag.size() == 1 && std::string_view("nopritk").find(tag) != std::string_view::npos) {
    if (a.size() > 1 && a[1].is_string()) out.emplace_back(family, a[1].as_string());
    return;
  }
  if (tag == "d" || tag == "L" || tag == "m") {
    // Delimiters and big operators are drawn in "math" (or stroked).
    for (std::size_t i = 1; i < a.size(); ++i)
      if (a[i].is_string()) out.emplace_back(MATH_FAMILY, a[i].as_string());
  }
  for (std::size_t i = 1; i < a.size(); ++i) {
    if (tag == "a" && i == 1) continue;
    if (a[i].is_array() && tag == "g") {
      for (const Json& child : a[i].items()) tree_texts(child, out);
    } else {
      tree_texts(a[i], out);
    }
  }
}

}  // namespace

TEST(ModelDocument, EveryFormulaAndConditionTreePassesTheCheckAndTheProbe) {
  GuiContext& gui = gui_with_fonts();
  std::size_t formulas = 0, conditions = 0;
  for (const auto& [key, cap] : document().caps) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(cap.math.has_value());
    EXPECT_EQ(typeset_check(*cap.math), std::nullopt);
    TypesetProbed probed = typeset_probe(gui, *cap.math, TYPESET_FORMULA_SIZE);
    EXPECT_TRUE(probed.ok()) << probed.error;
    ++formulas;
    for (const std::optional<MathNode>& tree : cap.cond_math) {
      if (!tree) continue;
      EXPECT_EQ(typeset_check(*tree), std::nullopt) << json_write(*tree);
      TypesetProbed c = typeset_probe(gui, *tree, TYPESET_CONDITION_SIZE);
      EXPECT_TRUE(c.ok()) << c.error;
      ++conditions;
    }
  }
  EXPECT_EQ(formulas, 85u);
  EXPECT_GT(conditions, 80u);
}

TEST(ModelDocument, EveryCharacterOfEveryTextHasAGlyphInTheFamilyThatDrawsIt) {
  GuiContext& gui = gui_with_fonts();
  // Texts drawn in the proportional family: names, purposes, plain equations, conditions, outputs, questions,
  // example values and the explanations; and the formulas' texts in the family of their node.
  std::vector<std::pair<std::string_view, std::string>> texts;
  auto plain = [&](const std::string& t) { texts.emplace_back(GUI_PROPORTIONAL, t); };
  for (const auto& [key, cap] : document().caps) {
    plain(cap.name);
    plain(cap.purpose);
    for (const EqRun& r : cap.eq) plain(r.text);
    for (const std::string& c : cap.conditions) plain(c);
    for (const Output& o : cap.outputs) {
      plain(o.symbol);
      plain(o.meaning);
      plain(o.unit);
    }
    plain(cap.question);
    for (const auto& [symbol, v] : cap.example) plain(v.value);
    if (cap.math) tree_texts(*cap.math, texts);
    for (const std::optional<MathNode>& t : cap.cond_math)
      if (t) tree_texts(*t, texts);
  }
  for (const auto& [key, e] : document().explain) {
    plain(e.short_text);
    plain(e.standard);
  }
  std::size_t checked = 0;
  std::set<std::pair<std::string, char32_t>> missing;
  for (const auto& [family, text] : texts) {
    ImFont* font = gui.font(family, family == GUI_PROPORTIONAL ? 14.0f : TYPESET_FORMULA_SIZE);
    ASSERT_NE(font, nullptr) << family;
    for (std::size_t i = 0; i < text.size();) {
      char32_t c = utf8_next(text, i);
      ++checked;
      if (c > 0xFFFF || !font->FindGlyphNoFallback(static_cast<ImWchar>(c))) missing.emplace(std::string(family), c);
    }
  }
  for (const auto& [family, c] : missing) ADD_FAILURE() << family << " has no glyph for U+" << std::hex << unsigned(c);
  EXPECT_GT(checked, 10000u);
}

TEST(ModelDocument, HoldsEveryCapabilityOfThePackWithItsFormulaTextsAndTemplates) {
  const Model& model = shared_model();
  const ModelData& doc = document();
  ASSERT_EQ(doc.caps.size(), 85u);
  EXPECT_EQ(doc.explain.size(), 85u);
  std::size_t cond_trees = 0;
  for (const Procedure& p : model.procedures) {
    SCOPED_TRACE(p.key);
    const CapData* cap = data_cap(doc, p.key);
    ASSERT_NE(cap, nullptr);
    EXPECT_EQ(cap->name, p.name);
    EXPECT_EQ(cap->conditions, p.assumptions);
    ASSERT_EQ(cap->outputs.size(), p.outputs.size());
    for (std::size_t i = 0; i < p.outputs.size(); ++i) EXPECT_EQ(cap->outputs[i].symbol, p.outputs[i].symbol);
    // One or two sentences.
    EXPECT_FALSE(cap->purpose.empty());
    EXPECT_EQ(cap->purpose.back(), '.');
    std::size_t stops = 0;
    for (std::size_t at = cap->purpose.find(". "); at != std::string::npos; at = cap->purpose.find(". ", at + 1)) ++stops;
    EXPECT_LE(stops, 1u) << cap->purpose;

    ASSERT_TRUE(cap->math.has_value());
    EXPECT_TRUE(is_row(*cap->math)) << json_write(*cap->math);
    // The plain equation: runs on the baseline, raised or lowered, none empty, neighbours apart.
    ASSERT_FALSE(cap->eq.empty());
    for (std::size_t i = 0; i < cap->eq.size(); ++i) {
      EXPECT_FALSE(cap->eq[i].text.empty()) << "run " << i;
      EXPECT_LE(cap->eq[i].position, 2) << "run " << i;
      if (i > 0) {
        EXPECT_NE(cap->eq[i].position, cap->eq[i - 1].position) << "run " << i;
      }
    }
    // The typeset conditions: none at all, or one per condition in order, a row or nothing.
    if (!cap->cond_math.empty()) {
      ASSERT_EQ(cap->cond_math.size(), cap->conditions.size());
      for (const std::optional<MathNode>& tree : cap->cond_math)
        if (tree) {
          ++cond_trees;
          EXPECT_TRUE(is_row(*tree)) << json_write(*tree);
        }
    }
  }
  EXPECT_GT(cond_trees, 0u);
}

TEST(ModelDocument, TemplatesNameDeclaredSymbolsAndNeverRepeatAUnit) {
  const Model& model = shared_model();
  const ModelData& doc = document();
  for (const Procedure& p : model.procedures) {
    SCOPED_TRACE(p.key);
    const Explain* explain = data_explain(doc, p.key);
    ASSERT_NE(explain, nullptr);
    std::set<std::string> ins, outs;
    for (const InputSpec& i : p.inputs) ins.insert(i.symbol);
    for (const OutputSpec& o : p.outputs) outs.insert(o.symbol);
    for (const std::string* text : {&explain->short_text, &explain->standard}) {
      SCOPED_TRACE(*text);
      ASSERT_FALSE(text->empty());
      std::vector<Placeholder> marks = placeholders(*text);
      for (std::size_t k = 0; k < marks.size(); ++k) {
        const Placeholder& m = marks[k];
        bool declared = m.kind == ExplainKind::In    ? ins.count(m.name) > 0
                        : m.kind == ExplainKind::Out ? outs.count(m.name) > 0
                                                     : ins.count(m.name) + outs.count(m.name) > 0;
        EXPECT_TRUE(declared) << m.name;
        // A value placeholder already writes its unit; a unit placeholder right after it writes it twice.
        if (m.kind != ExplainKind::Unit && k + 1 < marks.size() && marks[k + 1].kind == ExplainKind::Unit) {
          std::string_view between = std::string_view(*text).substr(m.end, text->find('{', m.end) - m.end);
          EXPECT_NE(between.find_first_not_of(' '), std::string_view::npos) << "the unit of " << m.name << " twice";
        }
      }
    }
    // The short explanation is one sentence.
    EXPECT_EQ(explain->short_text.back(), '.');
    EXPECT_EQ(explain->short_text.find(". "), std::string::npos);
  }
}

TEST(ModelDocument, EveryWorkedExampleSolvesAndBothTemplatesRenderFromItsAnswer) {
  const Model& model = shared_model();
  const ModelData& doc = document();
  for (const Procedure& p : model.procedures) {
    SCOPED_TRACE(p.key);
    const CapData* cap = data_cap(doc, p.key);
    const Explain* explain = data_explain(doc, p.key);
    ASSERT_NE(cap, nullptr);
    ASSERT_NE(explain, nullptr);
    Solved s = solve_example(model, p, *cap, false);
    ASSERT_EQ(s.outcome.outcome, OutcomeCode::Solved) << s.outcome.message;
    std::optional<std::string> standard = explain_render(explain->standard, s.context);
    std::optional<std::string> brief = explain_render(explain->short_text, s.context);
    EXPECT_TRUE(standard.has_value()) << explain->standard << "\n" << json_write(s.context);
    EXPECT_TRUE(brief.has_value()) << explain->short_text << "\n" << json_write(s.context);
    // The short explanation names only outputs that every solve has: it renders without the optional inputs too.
    Solved bare = solve_example(model, p, *cap, true);
    ASSERT_EQ(bare.outcome.outcome, OutcomeCode::Solved) << bare.outcome.message;
    EXPECT_TRUE(explain_render(explain->short_text, bare.context).has_value())
        << explain->short_text << "\n" << json_write(bare.context);
  }
}

TEST(ModelDocument, HeatIndexExplanationReadsAsWritten) {
  const Model& model = shared_model();
  const Procedure* p = pack_find_procedure(model, "heat_index");
  ASSERT_NE(p, nullptr);
  Solved s = solve_example(model, *p, *data_cap(document(), "heat_index"), false);
  EXPECT_EQ(json_write(*s.context.find("inputs")),
            R"({"T":{"value":305.15,"unit":"K"},"RH":{"value":0.7000000000000001,"unit":""}})");
  EXPECT_EQ(explain_render(data_explain(document(), "heat_index")->standard, s.context),
            "The heat index is 313.559 K, indicating how hot it feels given an air temperature of 305.15 K and a "
            "relative humidity of 0.7 (as a fraction).");
}
