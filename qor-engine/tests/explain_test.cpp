// Explanation templates: placeholders, units, value texts, and the rule that a template with a
// gap gives nothing.
#include "engine/explain.h"

#include <gtest/gtest.h>

namespace {

// Throws the parser's error text, so a malformed fixture fails the test with that message instead
// of dereferencing an empty value.
Json parse(const char* text) {
  JsonParsed p = json_parse(text);
  if (!p.ok()) throw std::runtime_error(p.error);
  return *p.value;
}

}  // namespace

// Each case holds a template, a document with "inputs" and "outputs" sections, and the expected
// text. nullopt means at least one placeholder could not be filled, and then the whole template
// gives nothing.
TEST(Explain, Render) {
  struct Case {
    const char* name;
    const char* tmpl;
    const char* data;
    std::optional<std::string> text;
  };
  // Shared document with only input h = 3000 and unit "m". {in:h} renders as "3000 m" against it,
  // while any {out:...} in the same template finds nothing.
  const char* const H = R"({"inputs": {"h": {"value": 3000, "unit": "m"}}})";
  // A unit that is absent, null, "1" or empty adds nothing after the value, but it leaves {unit:V}
  // with nothing to give. A unit that is not a string is written as compact JSON, so the number
  // 1.0 prints "1.0" and is not taken for "1". {val:x} tries outputs first, and the first section
  // holding the name decides, even when that entry is unusable. Text that does not form a valid
  // placeholder is copied unchanged.
  const Case cases[] = {
      {"no placeholders", "Plain { text } here.", "{}", "Plain { text } here."},
      {"empty template", "", "{}", ""},
      {"input with unit", "{in:h}", H, "3000 m"},
      {"input without unit", "{in:h}", R"({"inputs": {"h": {"value": 3000}}})", "3000"},
      {"unit null", "{in:h}", R"({"inputs": {"h": {"value": 3000, "unit": null}}})", "3000"},
      {"unit 1", "{in:h}", R"({"inputs": {"h": {"value": 3000, "unit": "1"}}})", "3000"},
      {"unit empty", "{in:h}.", R"({"inputs": {"h": {"value": 0.7, "unit": ""}}})", "0.7."},
      {"unit not a string", "{in:h}", R"({"inputs": {"h": {"value": 3000, "unit": [1, "a"]}}})", R"(3000 [1,"a"])"},
      {"unit as a number 1 is a unit", "{in:h}", R"({"inputs": {"h": {"value": 3000, "unit": 1.0}}})", "3000 1.0"},
      {"unit placeholder", "{out:V} {unit:V}", R"({"outputs": {"V": {"value": 12.5, "unit": "m/s"}}})", "12.5 m/s m/s"},
      {"unit alone", "{unit:V}", R"({"outputs": {"V": {"value": 12.5, "unit": "m/s"}}})", "m/s"},
      {"unit absent", "{unit:V}", R"({"outputs": {"V": {"value": 12.5}}})", std::nullopt},
      {"unit null", "{unit:V}", R"({"outputs": {"V": {"value": 12.5, "unit": null}}})", std::nullopt},
      {"unit 1", "{unit:V}", R"({"outputs": {"V": {"value": 12.5, "unit": "1"}}})", std::nullopt},
      {"unit empty", "{unit:V}", R"({"outputs": {"V": {"value": 12.5, "unit": ""}}})", std::nullopt},
      {"unit needs no value", "{unit:V}", R"({"outputs": {"V": {"unit": "m/s"}}})", "m/s"},
      {"out does not look in inputs", "{out:x}", R"({"inputs": {"x": {"value": 1}}})", std::nullopt},
      {"val looks in inputs", "{val:x}", R"({"inputs": {"x": {"value": 1}}})", "1"},
      {"val prefers outputs", "{val:x}", R"({"inputs": {"x": {"value": 1}}, "outputs": {"x": {"value": 2}}})", "2"},
      {"first object with the name decides", "{val:x}", R"({"inputs": {"x": {"value": 1}}, "outputs": {"x": 5}})",
       std::nullopt},
      {"entry not an object", "{in:h}", R"({"inputs": {"h": 3000}})", std::nullopt},
      {"entry without value", "{in:h}", R"({"inputs": {"h": {"unit": "m"}}})", std::nullopt},
      {"value null", "{in:h}", R"({"inputs": {"h": {"value": null}}})", std::nullopt},
      {"inputs not an object", "{in:h}", R"({"inputs": [1]})", std::nullopt},
      {"a gap anywhere", "{in:h} and {out:r}", H, std::nullopt},
      {"sentence", "The root is {out:r} below {in:h}.",
       R"({"inputs": {"h": {"value": 3000, "unit": "m"}}, "outputs": {"r": {"value": 16800.0, "unit": "m"}}})",
       "The root is 16800 m below 3000 m."},
      {"not placeholders are copied", "{x} {in:} {in:2a} {in: h} {IN:h} } {in:h", H,
       "{x} {in:} {in:2a} {in: h} {IN:h} } {in:h"},
      {"kind reaches the next colon", "{x} {in:h}", H, "{x} 3000 m"},
      {"braces around a placeholder", "{{in:h}}", H, "{3000 m}"},
      {"name with underscore and digits", "{in:_rho2}", R"({"inputs": {"_rho2": {"value": "text"}}})", "text"},
      {"duplicate member: the first", "{in:h}", R"({"inputs": {"h": {"value": 1}, "h": {"value": 2}}})", "1"},
      {"non-ASCII around", "ΔT = {in:h} ✓", H, "ΔT = 3000 m ✓"},
  };
  // SCOPED_TRACE names the failing case, since every case runs in this one loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(explain_render(c.tmpl, parse(c.data)), c.text);
  }
  // A document that is not an object leaves each placeholder empty. Text without placeholders
  // still renders, even against null.
  EXPECT_EQ(explain_render("{in:h}", Json::string("not an object")), std::nullopt);
  EXPECT_EQ(explain_render("text", Json::null()), "text");
}

// Numbers written as integers keep their digits, so 1234567 and the 23-digit literal print as
// given. Fractional numbers print with at most six significant digits, so 1234567.0 becomes
// 1.23457e+06. Integer -0 prints 0, but -0.0 prints -0. Booleans print yes and no. A null
// anywhere, even inside an array or object, makes the whole result nothing. An object of just "re"
// and "im", in either order, prints as a complex number whose sign comes from im, so -0.0 gives "1
// - 0i". A non-number im gives nothing.
TEST(Explain, ValueText) {
  struct Case {
    const char* json;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {"0.1234567", "0.123457"},
      {"2.50", "2.5"},
      {"1234567.0", "1.23457e+06"},
      {"1234567", "1234567"},
      {"-0", "0"},
      {"-0.0", "-0"},
      {"12345678901234567890123", "12345678901234567890123"},
      {"1e2", "100"},
      {"1E-7", "1e-07"},
      {"1e999", "inf"},
      {"true", "yes"},
      {"false", "no"},
      {"null", std::nullopt},
      {R"("a b")", "a b"},
      {R"([1, 2.5, "a"])", "[1, 2.5, a]"},
      {"[]", "[]"},
      {"[1, null]", std::nullopt},
      {"[[1, 2], [true]]", "[[1, 2], [yes]]"},
      {"{}", "{}"},
      {R"({"re": 1.5, "im": -2.0})", "1.5 - 2i"},
      {R"({"re": 0, "im": 1})", "0 + 1i"},
      {R"({"re": 1, "im": -0.0})", "1 - 0i"},
      {R"({"im": 2, "re": 1})", "1 + 2i"},
      {R"({"re": 1, "im": "x"})", std::nullopt},
      {R"({"re": 1, "im": 2, "k": 3})", "{re: 1, im: 2, k: 3}"},
      {R"({"re": 1})", "{re: 1}"},
      {R"({"a": "x", "b": [1]})", "{a: x, b: [1]}"},
      {R"({"a": null})", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(explain_value_text(parse(c.json)), c.text);
  }
}

// The argument is the text after an opening brace. A placeholder is a lowercase kind (in, out, val
// or unit), a colon, then a name that starts with a letter or underscore and goes on with letters,
// digits or underscores, closed by a brace. Its length counts through that brace: "out:V_2}" is 3
// + 1 + 3 + 1 = 8.
TEST(Explain, Placeholder) {
  struct Case {
    const char* rest;
    std::optional<ExplainKind> kind;
    const char* name;
    std::size_t length;
  };
  const Case cases[] = {
      {"in:h} rest", ExplainKind::In, "h", 5},
      {"out:V_2}", ExplainKind::Out, "V_2", 8},
      {"val:x}", ExplainKind::Val, "x", 6},
      {"unit:V}", ExplainKind::Unit, "V", 7},
      {"x}", std::nullopt, "", 0},
      {"in:}", std::nullopt, "", 0},
      {"in:2a}", std::nullopt, "", 0},
      {"in: a}", std::nullopt, "", 0},
      {"IN:a}", std::nullopt, "", 0},
      {"in:a", std::nullopt, "", 0},
      {"in:a-b}", std::nullopt, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rest);
    std::optional<ExplainPlaceholder> p = explain_placeholder(c.rest);
    // Checking presence first stops a refused case before the optional is dereferenced. The name
    // and length listed for refusals are never compared.
    ASSERT_EQ(p.has_value(), c.kind.has_value());
    if (!p) continue;
    EXPECT_EQ(p->kind, *c.kind);
    EXPECT_EQ(p->name, c.name);
    EXPECT_EQ(p->length, c.length);
  }
}
