// Figure outputs and input variants: outcome outputs, numbers, labels and summaries, complex
// values, input copies, and the readers of assignments, logic formulas and numbers with units.
#include <gtest/gtest.h>

#include <cmath>

#include "figures/outputs.h"
#include "figures/text.h"

namespace {

// Dereferences without a check, so only valid JSON literals are passed.
Json parse(const char* text) { return *json_parse(text).value; }

// Procedure "dew" declares T twice so the lookup of a meaning can be checked to take the first.
// Relation "ohm" gives V a description. pack_index runs last, once both are filled in.
Model small_model() {
  Model m;
  Procedure p;
  p.key = "dew";
  OutputSpec t;
  t.symbol = "T";
  t.meaning = "air temperature";
  OutputSpec rh;
  rh.symbol = "RH";
  rh.meaning = "relative humidity";
  OutputSpec t2 = t;
  t2.meaning = "second declaration";
  p.outputs = {t, rh, t2};
  m.procedures.push_back(p);
  Relation r;
  r.key = "ohm";
  RelationSymbol v;
  v.name = "V";
  v.desc = "voltage";
  r.symbols.push_back(v);
  m.relations.push_back(r);
  pack_index(m);
  return m;
}

FigureOutput out(const char* symbol, const char* unit, const char* meaning, const char* json) {
  return FigureOutput{symbol, unit, meaning, parse(json)};
}

}  // namespace

TEST(FigureOutputs, OutcomeOutputs) {
  Model m = small_model();
  Outcome o;
  o.outcome = OutcomeCode::Solved;
  o.values = {{"T", Json::number("301.2"), "K"}, {"RH", parse("[1,2]"), "1"}, {"X", Json::integer(3), ""}};
  // One output per outcome value, in order. The unit comes from the value, the meaning from the
  // procedure's declaration, and X, undeclared, gets an empty meaning.
  std::vector<FigureOutput> got = fig_outcome_outputs(m, "dew", o);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].symbol, "T");
  EXPECT_EQ(got[0].unit, "K");
  EXPECT_EQ(got[0].meaning, "air temperature");  // the first declaration of the symbol
  EXPECT_EQ(got[1].unit, "1");
  EXPECT_EQ(got[1].meaning, "relative humidity");
  EXPECT_EQ(got[1].value, parse("[1,2]"));
  EXPECT_EQ(got[2].meaning, "");

  Outcome f;
  f.value = 12.5;
  f.solved_for = "V";
  f.unit = "V";
  // A relation outcome yields one output: solved_for as the symbol and the relation symbol's
  // description as the meaning.
  got = fig_outcome_outputs(m, "ohm", f);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].symbol, "V");
  EXPECT_EQ(got[0].meaning, "voltage");
  EXPECT_EQ(got[0].value, Json::number("12.5"));
  f.value = INFINITY;
  // A non-finite value becomes JSON null; with no value at all there is no output.
  EXPECT_TRUE(fig_outcome_outputs(m, "ohm", f)[0].value.is_null());
  f.value.reset();
  EXPECT_TRUE(fig_outcome_outputs(m, "ohm", f).empty());
  EXPECT_TRUE(fig_outcome_outputs(m, "dew", Outcome{}).empty());
}

TEST(FigureOutputs, NumbersAndLabels) {
  // T appears twice with different units; lookups use the first (300, K).
  std::vector<FigureOutput> outputs = {
      out("U", "m/s", "wind speeds", "[3, 4.5, \"x\"]"), out("T", "K", "", "300"), out("T", "C", "other", "27"),
      out("B", "", "", "1e999"),                          out("R", "1", "ratio", "0.5"), out("S", "", "", "\"s\"")};
  struct Case {
    WatchedOutput watched;
    std::optional<double> number;
    std::string label;
  };
  // An entry index is shown 1-based. A missing or non-numeric entry, an overflowing number or a
  // string gives no number. The label capitalises the meaning, or the symbol if the meaning is
  // empty. The unit is added in parentheses unless it is empty or "1".
  const Case cases[] = {
      {{"U", 0}, 3, "Wind speeds, entry 1 (m/s)"},
      {{"U", 1}, 4.5, "Wind speeds, entry 2 (m/s)"},
      {{"U", 2}, std::nullopt, "Wind speeds, entry 3 (m/s)"},
      {{"U", 3}, std::nullopt, "Wind speeds, entry 4 (m/s)"},
      {{"U", std::nullopt}, std::nullopt, "Wind speeds (m/s)"},
      {{"T", std::nullopt}, 300, "T (K)"},
      {{"T", 0}, std::nullopt, "T, entry 1 (K)"},
      {{"B", std::nullopt}, std::nullopt, "B"},
      {{"R", std::nullopt}, 0.5, "Ratio"},
      {{"S", std::nullopt}, std::nullopt, "S"},
      {{"zz", std::nullopt}, std::nullopt, "Zz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(fig_output_number(outputs, c.watched), c.number);
    EXPECT_EQ(fig_output_label(outputs, c.watched), c.label);
  }
  std::vector<FigureOutput> long_meaning = {out("L", "", "", "1")};
  long_meaning[0].meaning = std::string(60, 'm');
  // 60 characters are cut to 45 plus "...", 48 in all: "M", 44 m's and the dots.
  EXPECT_EQ(fig_output_label(long_meaning, {"L", std::nullopt}), "M" + std::string(44, 'm') + "...");
}

// A meaning that ends in a parenthesised group already says its unit: that group is the label's unit part, once,
// after the entry number, and the name part (`fig_split_paren`) is the plain name.
TEST(FigureOutputs, LabelOfAMeaningThatSaysItsUnit) {
  const std::string long_name = "absorbed flux per unit surface area, S(1 - albedo)/4";
  const std::vector<FigureOutput> outputs = {
      out("theta", "K", "potential temperature (K)", "301.2"),
      out("c", "m/s", "zonal phase speed (m/s; negative = westward)", "-3"),
      out("q", "m/s", "specific discharge (Darcy flux, m/s)", "1e-5"),
      out("W", "m/s", "wind speeds (m/s)", "[3, 4.5]"),
      out("RH", "1", "relative humidity (fraction)", "0.5"),
      out("beta", "1/(m s)", "beta = df/dy (1/(m s))", "1.6e-11"),
      out("p", "Pa", "pressure (hPa) at sea level", "101325"),
      out("n", "1", "number of CO2 doublings log2(C/C0)", "1"),
      out("F", "W/m^2", (long_name + " (W/m^2)").c_str(), "240"),
  };
  struct Case {
    WatchedOutput watched;
    std::string label, name;
  };
  const Case cases[] = {
      {{"theta", std::nullopt}, "Potential temperature (K)", "Potential temperature"},
      {{"c", std::nullopt}, "Zonal phase speed (m/s; negative = westward)", "Zonal phase speed"},
      {{"q", std::nullopt}, "Specific discharge (Darcy flux, m/s)", "Specific discharge"},
      {{"W", 1}, "Wind speeds, entry 2 (m/s)", "Wind speeds, entry 2"},
      {{"W", std::nullopt}, "Wind speeds (m/s)", "Wind speeds"},
      {{"RH", std::nullopt}, "Relative humidity (fraction)", "Relative humidity"},
      {{"beta", std::nullopt}, "Beta = df/dy (1/(m s))", "Beta = df/dy"},
      // A group inside the meaning is no unit part: the unit is added as for any other meaning.
      {{"p", std::nullopt}, "Pressure (hPa) at sea level (Pa)", "Pressure (hPa) at sea level"},
      {{"n", std::nullopt}, "Number of CO2 doublings log2(C/C0)", "Number of CO2 doublings log2(C/C0)"},
      // Cut to 48 characters the meaning loses its group: the unit comes back once.
      {{"F", std::nullopt}, "Absorbed flux per unit surface area, S(1 - al... (W/m^2)",
       "Absorbed flux per unit surface area, S(1 - al..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The label keeps a trailing group as the unit part; fig_split_paren strips it to give the
    // name part.
    EXPECT_EQ(fig_output_label(outputs, c.watched), c.label);
    EXPECT_EQ(fig_split_paren(fig_output_label(outputs, c.watched)), c.name);
  }
}

TEST(FigureOutputs, CollectNumbers) {
  // Every element must be a finite number. An empty list gives an empty vector, not nullopt, while
  // a string, true or the overflowing 1e400 gives nullopt.
  EXPECT_EQ(fig_collect_numbers(parse("[1, 2.5, -3e2]").items()), (std::vector<double>{1, 2.5, -300}));
  EXPECT_EQ(fig_collect_numbers(parse("[]").items()), std::vector<double>{});
  EXPECT_EQ(fig_collect_numbers(parse("[1, \"2\"]").items()), std::nullopt);
  EXPECT_EQ(fig_collect_numbers(parse("[1, 1e400]").items()), std::nullopt);
  EXPECT_EQ(fig_collect_numbers(parse("[true]").items()), std::nullopt);
}

TEST(FigureOutputs, Summary) {
  struct Case {
    FigureOutput output;
    std::optional<std::string> want;
  };
  // Numbers get 4 significant digits (301.234567 gives 301.2, 0.000012345 gives 1.234e-05), and
  // units "" and "1" are dropped. Complex values read as re ± im i. A list shows at most 4 entries
  // and then "...". Booleans become yes or no and strings stay bare. An empty or mixed list, null
  // or a non-finite number gives nullopt.
  const Case cases[] = {
      {out("T", "K", "", "301.234567"), "T = 301.2 K"},
      {out("T", "1", "", "0.000012345"), "T = 1.234e-05"},
      {out("T", "", "", "-0.0"), "T = -0"},
      {out("z", "V", "", "{\"re\": 1.5, \"im\": -2}"), "z = 1.5 - 2i"},
      {out("z", "V", "", "{\"re\": 3, \"im\": 0}"), "z = 3"},
      {out("z", "", "", "{\"re\": 1, \"im\": \"x\"}"), std::nullopt},
      {out("v", "1", "", "[1, 2, 3, 4, 5, 6]"), "v = [1, 2, 3, 4, ...]"},
      {out("v", "m", "", "[1, 2, 3, 4]"), "v = [1, 2, 3, 4] m"},
      {out("v", "m", "", "[]"), std::nullopt},
      {out("v", "m", "", "[1, \"a\"]"), std::nullopt},
      {out("ok", "", "", "true"), "ok = yes"},
      {out("ok", "", "", "false"), "ok = no"},
      {out("s", "", "", "\"rain\""), "s = rain"},
      {out("n", "", "", "null"), std::nullopt},
      {out("b", "K", "", "1e999"), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output.symbol + " " + json_write(c.output.value));
    EXPECT_EQ(fig_output_summary(c.output), c.want);
  }
  std::string many = "[";
  // 401 ones: although a list is shown cut to 4 entries, this length gives no summary.
  for (int k = 0; k < 401; ++k) many += k ? ",1" : "1";
  many += "]";
  EXPECT_EQ(fig_output_summary(out("v", "", "", many.c_str())), std::nullopt);
}

TEST(FigureOutputs, ComplexValues) {
  struct Case {
    const char* json;
    std::optional<std::pair<double, double>> want;
  };
  // A finite plain number is real with imaginary part 0. An object needs finite numeric re and im,
  // and other keys are ignored. Strings, lists, null and booleans are not complex.
  const Case cases[] = {
      {"2.5", std::pair{2.5, 0.0}},
      {"{\"re\": 1, \"im\": -2, \"x\": null}", std::pair{1.0, -2.0}},
      {"1e999", std::nullopt},
      {"{\"re\": 1}", std::nullopt},
      {"{\"re\": 1, \"im\": 1e999}", std::nullopt},
      {"{\"re\": \"1\", \"im\": 0}", std::nullopt},
      {"\"1\"", std::nullopt},
      {"[1, 2]", std::nullopt},
      {"null", std::nullopt},
      {"true", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::optional<ComplexValue> got = fig_complex_value(parse(c.json));
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (got) {
      EXPECT_EQ(got->re, c.want->first);
      EXPECT_EQ(got->im, c.want->second);
    }
  }
  EXPECT_EQ(fig_complex_text(1.5, -2), "1.5 - 2i");
  EXPECT_EQ(fig_complex_text(3, 0), "3");
  // A zero imaginary part of either sign is left out; other parts keep 4 significant digits.
  EXPECT_EQ(fig_complex_text(3, -0.0), "3");
  EXPECT_EQ(fig_complex_text(0, 1), "0 + 1i");
  EXPECT_EQ(fig_complex_text(-1234567, 0.000123456), "-1.235e+06 + 0.0001235i");
}

TEST(FigureOutputs, ValueStringAndInputsWith) {
  // Scalars become text, and a float keeps a ".0" (2.0) or its exponent form (1e-07). null, lists
  // and maps give nullopt.
  EXPECT_EQ(fig_value_string(InputValue::text("25 °C")), "25 °C");
  EXPECT_EQ(fig_value_string(InputValue::integer(-12)), "-12");
  EXPECT_EQ(fig_value_string(InputValue::floating(1e-7)), "1e-07");
  EXPECT_EQ(fig_value_string(InputValue::floating(2.0)), "2.0");
  EXPECT_EQ(fig_value_string(InputValue::boolean(true)), "true");
  EXPECT_EQ(fig_value_string(InputValue::null()), std::nullopt);
  EXPECT_EQ(fig_value_string(InputValue::list({})), std::nullopt);
  EXPECT_EQ(fig_value_string(InputValue::map({})), std::nullopt);

  InputList inputs = {{"a", InputValue::integer(1)}, {"b", InputValue::floating(2)}, {"a", InputValue::null()}};
  // Every entry named "a" is replaced by the text, and the others stay in place. A name not
  // present returns the list unchanged.
  InputList got = fig_inputs_with(inputs, "a", "7 m");
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], (std::pair<std::string, InputValue>{"a", InputValue::text("7 m")}));
  EXPECT_EQ(got[1], inputs[1]);
  EXPECT_EQ(got[2], (std::pair<std::string, InputValue>{"a", InputValue::text("7 m")}));
  EXPECT_EQ(fig_inputs_with(inputs, "zz", "1"), inputs);
}

TEST(FigureOutputs, SplitItems) {
  struct Case {
    std::string text;
    std::optional<std::vector<std::string>> names;
  };
  using V = std::vector<std::string>;
  // Items are name=value or name: value, split by commas, semicolons or white space. Values are 0,
  // 1, t, f, true or false in any case. A name starts with a letter or underscore. At most 6
  // distinct names are allowed, duplicates count by exact case, and the text may be at most 400
  // bytes.
  const Case cases[] = {
      {"a=1, b=0", V{"a", "b"}},
      {"p: true; q: F", V{"p", "q"}},
      {"x = t", V{"x"}},
      {" \t;a=TRUE,,\n", V{"a"}},
      {"_a1=f", V{"_a1"}},
      {"a=1 b=0 c=1 d=0 e=1 f=0", V{"a", "b", "c", "d", "e", "f"}},
      {"a=1 b=0 c=1 d=0 e=1 f=0 g=1", std::nullopt},
      {"a=1 a=0", std::nullopt},
      {"a=1 A=0", V{"a", "A"}},
      {"a=2", std::nullopt},
      {"1a=1", std::nullopt},
      {"", std::nullopt},
      {" ,; ", std::nullopt},
      {"a=", std::nullopt},
      {"a 1", std::nullopt},
      {"a=yes", std::nullopt},
      {"a=1" + std::string(398, ' '), std::nullopt},  // 401 bytes
      {"a=1" + std::string(397, ' '), V{"a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<std::vector<FigureAssignment>> got = fig_split_items(c.text);
    ASSERT_EQ(got.has_value(), c.names.has_value());
    if (!got) continue;
    V names;
    for (const FigureAssignment& a : *got) names.push_back(a.name);
    EXPECT_EQ(names, *c.names);
  }
  // start and end are byte offsets of each value, end exclusive: "true" spans 3 to 7 and F spans
  // 12 to 13.
  std::optional<std::vector<FigureAssignment>> ranges = fig_split_items("p: true; q =F");
  ASSERT_TRUE(ranges);
  EXPECT_EQ((*ranges)[0].start, 3u);
  EXPECT_EQ((*ranges)[0].end, 7u);
  EXPECT_EQ((*ranges)[1].start, 12u);
  EXPECT_EQ((*ranges)[1].end, 13u);
}

TEST(FigureOutputs, ParseLogic) {
  struct Case {
    std::string text;
    std::optional<std::vector<std::string>> names;
  };
  using V = std::vector<std::string>;
  // Names are collected once each, by exact case, in first-appearance order, at most 6. Operators
  // may be words in any case or symbols. true, false, 1 and 0 are allowed but are no names, so a
  // text with only constants is rejected. Two names side by side, arithmetic or comparison signs
  // and other numbers give nullopt, as does a text over 400 bytes (6 + 395 = 401).
  const Case cases[] = {
      {"a and not b", V{"a", "b"}},
      {"(p -> q) <-> r", V{"p", "q", "r"}},
      {"x1 ∧ ¬x2", V{"x1", "x2"}},
      {"A and a", V{"A", "a"}},
      {"a => b <=> c", V{"a", "b", "c"}},
      {"a ⊕ b ⇔ c → d ↔ e ⇒ f", V{"a", "b", "c", "d", "e", "f"}},
      {"a ∨ b | c & d ^ e ~ f ! a", V{"a", "b", "c", "d", "e", "f"}},
      {"a OR TRUE and 1 and 0", V{"a"}},
      {"a IMPLIES b xnor c nand d nor e iff f xor a", V{"a", "b", "c", "d", "e", "f"}},
      {"a b", std::nullopt},
      {"a + b", std::nullopt},
      {"a2 and 3", std::nullopt},
      {"a and 1.5", std::nullopt},
      {"a and 1b", std::nullopt},
      {"a and 10", std::nullopt},
      {"a - b", std::nullopt},
      {"a = b", std::nullopt},
      {"a < b", std::nullopt},
      {"a and b and c and d and e and f and g", std::nullopt},
      {"true and false", std::nullopt},
      {"not", std::nullopt},
      {"", std::nullopt},
      {"a\u00A0and\u2003b", V{"a", "b"}},  // Unicode white space
      {"a and " + std::string(395, 'b'), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<LogicReading> got = fig_parse_logic(c.text);
    ASSERT_EQ(got.has_value(), c.names.has_value());
    if (got) {
      EXPECT_EQ(got->names, *c.names);
    }
  }
  // Every appearance is recorded with its byte range; the third, the second Ab, spans 11 to 13,
  // while names holds Ab once.
  std::optional<LogicReading> r = fig_parse_logic("Ab or b or Ab");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->occurrences.size(), 3u);
  EXPECT_EQ(r->occurrences[0].name, "Ab");
  EXPECT_EQ(r->occurrences[2].start, 11u);
  EXPECT_EQ(r->occurrences[2].end, 13u);
  EXPECT_EQ(r->names, (V{"Ab", "b"}));
}

TEST(FigureOutputs, NumberTokens) {
  struct Case {
    std::string text;
    std::optional<std::pair<double, std::string>> want;
  };
  // A signed number, where U+2212 may stand for the minus, may have a leading + or start or end
  // with a point. It is followed by a unit rest, and Unicode white space is trimmed from the ends.
  // An exponent without digits stays in the rest (5e gives 5 and "e"). Operators, a parenthesis, a
  // second point, an overflow or no digits give nullopt.
  const Case cases[] = {
      {"3.5 kg", std::pair{3.5, "kg"}},
      {"\u22122e3", std::pair{-2000.0, ""}},
      {"5e", std::pair{5.0, "e"}},
      {"5e+", std::pair{5.0, "e+"}},
      {"  25 °C  ", std::pair{25.0, "°C"}},
      {"+.5", std::pair{0.5, ""}},
      {"1.", std::pair{1.0, ""}},
      {"12.5m", std::pair{12.5, "m"}},
      {"1E-3 s", std::pair{0.001, "s"}},
      {"\u00A07\u2003", std::pair{7.0, ""}},
      {"2*3", std::nullopt},
      {"2 + 3", std::nullopt},
      {"2 (x)", std::nullopt},
      {"2 -x", std::nullopt},
      {"2/3", std::nullopt},
      {"2^3", std::nullopt},
      {"abc", std::nullopt},
      {".", std::nullopt},
      {"1e999", std::nullopt},
      {"1e999 m", std::nullopt},
      {"1.2.3", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<NumberReading> got = fig_number_tokens(c.text);
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (!got) continue;
    EXPECT_EQ(got->value, c.want->first);
    EXPECT_EQ(got->rest, c.want->second);
  }
}
