/*
 * Tests the pack loader on a small JSON fixture. The fixture is read once, and every test gets its
 * own fresh parse that it can edit. `mutated` applies one edit and writes the document back to
 * text, so each case goes through `pack_load_text` the same way a real document does. The tests
 * check the full model loaded from the unedited fixture, the defaults that lenient members fall
 * back to, the exact error text of each failure, and the JSON reader's messages. They also cover
 * lookups on a model built by hand, the embedded document, and the small reader helpers.
 */
#include "pack/pack.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "engine/native.h"
#include "qor-assets.h"
#include "support/dimension_text.h"

namespace {

// The small synthetic pack: six kinds, one relation with symbols, defaults and forms, two
// procedures with number, choice, integer and vector inputs and optional inputs with bounds,
// labels, terms and forms.
const std::string& fixture_text() {
  // The static lambda runs on first use only, so the file is read once per process and every later
  // call returns the same cached text. Binary mode keeps the bytes exactly as stored.
  static const std::string text = [] {
    std::ifstream in(QOR_SOURCE_DIR "/qor-engine/tests/fixtures/pack_small.json", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }();
  return text;
}

// Each call parses the text again, so edits made by one case never carry over into another.
Json fixture_json() { return *json_parse(fixture_text()).value; }

// A parse failure is recorded as a non-fatal failure that shows the offending text.
Json parse(std::string_view text) {
  JsonParsed p = json_parse(text);
  EXPECT_TRUE(p.ok()) << text;
  return *p.value;
}

// The fixture with one change, written back to text.
std::string mutated(const std::function<void(Json&)>& change) {
  // The edit is made on a fresh parse and serialised with `json_write`, so the loader reads it as
  // text.
  Json doc = fixture_json();
  change(doc);
  return json_write(doc);
}

// An absent key is reported as a test failure naming the key.
Json& member(Json& object, std::string_view key) {
  Json* m = object.find(key);
  EXPECT_NE(m, nullptr) << key;
  return *m;
}
// Navigation helpers into the fixture: the first relation, procedure `i`, and input `i` of
// procedure `p`.
Json& relation(Json& doc) { return member(doc, "relations").items()[0]; }
Json& procedure(Json& doc, std::size_t i) { return member(doc, "procedures").items()[i]; }
Json& input(Json& doc, std::size_t p, std::size_t i) { return member(procedure(doc, p), "inputs").items()[i]; }
// The relation's "forms" member is an object keyed by quantity, each holding a list; this returns
// the first form in the list for `quantity`.
Json& form(Json& doc, std::string_view quantity) { return member(member(relation(doc), "forms"), quantity).items()[0]; }

// On failure this reports the loader's error and returns an empty `Model`, so a case's check
// lambda still runs.
Model load_ok(const std::string& text) {
  PackLoaded p = pack_load_text(text);
  EXPECT_TRUE(p.ok()) << p.error;
  return p.ok() ? std::move(*p.model) : Model{};
}

TEST(PackLoad, TheFixtureLoadsWithEveryRecord) {
  Model m = load_ok(fixture_text());
  EXPECT_EQ(m.model, "testmodel");
  EXPECT_EQ(m.distribution, "testmodel-qorven");
  EXPECT_EQ(m.version, "0.1.2");
  // A model loaded from text has no native attachment.
  EXPECT_EQ(m.native, nullptr);

  // Six kinds are listed; "number" is not one of them, so looking it up returns null.
  ASSERT_EQ(m.kinds.size(), 6u);
  const Kind* length = pack_find_kind(m, "length");
  ASSERT_NE(length, nullptr);
  EXPECT_EQ(length->name, "length");
  EXPECT_EQ(length->unit, "m");
  // `dimension_text` prints eight exponents separated by blanks; length has exponent 1 in the
  // second position.
  EXPECT_EQ(dimension_text(length->dim), "0 1 0 0 0 0 0 0");
  EXPECT_FALSE(length->difference);
  EXPECT_EQ(dimension_text(pack_find_kind(m, "density")->dim), "1 -3 0 0 0 0 0 0");
  EXPECT_EQ(pack_find_kind(m, "density")->unit, "kg/m^3");
  // Fractional exponents are kept exactly and printed as a ratio such as 1/2.
  EXPECT_EQ(dimension_text(pack_find_kind(m, "root_mass")->dim), "1/2 1/2 0 0 0 0 0 0");
  EXPECT_TRUE(pack_find_kind(m, "temperature_difference")->difference);
  EXPECT_FALSE(pack_find_kind(m, "temperature")->difference);
  EXPECT_EQ(pack_find_kind(m, "number"), nullptr);

  ASSERT_EQ(m.procedures.size(), 2u);
  const Procedure* airy = pack_find_procedure(m, "airy_isostasy");
  // Lookups return pointers into the model's own vectors, so identity is checked rather than
  // equality. The key differs from the display name.
  ASSERT_EQ(airy, &m.procedures[0]);
  EXPECT_EQ(airy->name, "Mountain root by Airy isostasy");
  EXPECT_EQ(airy->method, "r = h rho_c/(rho_m - rho_c)");
  EXPECT_EQ(airy->primary, "r");
  EXPECT_EQ(airy->topic, "Geophysics");
  EXPECT_TRUE(airy->native);
  EXPECT_EQ(airy->assumptions, std::vector<std::string>{"local isostatic compensation"});
  EXPECT_EQ(airy->structured_example, "solve('airy_isostasy', h='3000 m', rho_c='2800 kg/m^3', rho_m='3300 kg/m^3')");
  EXPECT_EQ(airy->keywords, (std::vector<std::string>{"isostasy", "mountain root"}));
  EXPECT_EQ(airy->templates, std::vector<std::string>{"Root of a 3000 m mountain."});
  EXPECT_EQ(airy->questions, std::vector<std::string>{"How deep is the root of a 3 km mountain?"});
  ASSERT_EQ(airy->inputs.size(), 3u);
  const InputSpec& h = airy->inputs[0];
  EXPECT_EQ(h.symbol, "h");
  EXPECT_EQ(h.kind, "length");
  EXPECT_EQ(h.meaning, "topographic height");
  EXPECT_EQ(h.type, "number");
  EXPECT_TRUE(h.required);
  // `InputBound` pairs the numeric value with the text it is printed as.
  EXPECT_EQ(h.min, (InputBound{0.0, "0"}));
  EXPECT_EQ(h.max, std::nullopt);
  const InputSpec* rho_c = pack_find_input(*airy, "rho_c");
  ASSERT_EQ(rho_c, &airy->inputs[1]);
  // An input with no type keeps the empty string.
  EXPECT_EQ(rho_c->type, "");
  EXPECT_EQ(rho_c->min, (InputBound{1.0, "1"}));
  EXPECT_EQ(rho_c->max, (InputBound{5000.5, "5000.5"}));
  EXPECT_EQ(pack_find_input(*airy, "rho_m")->meaning, "mantle density");
  // "r" is an output, so a lookup among the inputs fails.
  EXPECT_EQ(pack_find_input(*airy, "r"), nullptr);
  ASSERT_EQ(airy->outputs.size(), 1u);
  EXPECT_EQ(pack_find_output(*airy, "r"), &airy->outputs[0]);
  EXPECT_EQ(airy->outputs[0].kind, "length");
  EXPECT_EQ(airy->outputs[0].meaning, "root depth below the normal crust (m)");
  // An absent output expression loads as `nullopt`.
  EXPECT_EQ(airy->outputs[0].expr, std::nullopt);
  EXPECT_TRUE(airy->conditions.empty());
  EXPECT_TRUE(airy->equations.empty());

  const Procedure* stats = pack_find_procedure(m, "sample_stats");
  ASSERT_EQ(stats, &m.procedures[1]);
  const InputSpec* method = pack_find_input(*stats, "method");
  EXPECT_EQ(method->type, "choice");
  EXPECT_EQ(method->choices, (std::vector<std::string>{"mean", "median"}));  // the number 3 is skipped
  const InputSpec* n = pack_find_input(*stats, "n");
  EXPECT_EQ(n->type, "integer");
  EXPECT_FALSE(n->required);
  EXPECT_EQ(n->min, (InputBound{1.0, "1"}));
  // The bound's text is "100.0", unlike the "1" printed for the minimum.
  EXPECT_EQ(n->max, (InputBound{100.0, "100.0"}));
  const InputSpec* xs = pack_find_input(*stats, "xs");
  EXPECT_EQ(xs->type, "vector");
  EXPECT_EQ(xs->min_length, 2u);
  EXPECT_EQ(xs->max_length, 50u);
  // `min_length` stays unset on an input that is not a vector.
  EXPECT_EQ(n->min_length, std::nullopt);
  const InputSpec* dT = pack_find_input(*stats, "dT");
  EXPECT_EQ(dT->kind, "temperature_difference");
  EXPECT_EQ(dT->min, (InputBound{-2.5, "-2.5"}));
  EXPECT_EQ(stats->outputs.size(), 2u);
  EXPECT_EQ(pack_find_output(*stats, "spread"), &stats->outputs[1]);
  EXPECT_TRUE(stats->assumptions.empty());
  // An absent structured example loads as the empty string.
  EXPECT_EQ(stats->structured_example, "");
  EXPECT_EQ(pack_find_procedure(m, "nope"), nullptr);

  ASSERT_EQ(m.relations.size(), 1u);
  const Relation* gas = pack_find_relation(m, "ideal_gas");
  ASSERT_EQ(gas, &m.relations[0]);
  EXPECT_EQ(gas->name, "Ideal gas law");
  EXPECT_EQ(gas->equation, "P V = n R T");
  EXPECT_EQ(gas->lhs, "P V");
  // The symbol sequence follows the relation's "order" list, not the keys of the symbols object.
  ASSERT_EQ(gas->symbols.size(), 5u);
  std::vector<std::string> order;
  for (const RelationSymbol& s : gas->symbols) order.push_back(s.name);
  EXPECT_EQ(order, (std::vector<std::string>{"P", "V", "n", "R", "T"}));
  const RelationSymbol* P = pack_find_symbol(*gas, "P");
  EXPECT_EQ(P->role, "pressure");
  EXPECT_EQ(P->sign, "positive");
  EXPECT_EQ(P->kind, "pressure");
  EXPECT_EQ(P->desc, "pressure");
  EXPECT_FALSE(P->default_.has_value());
  const RelationSymbol* V = pack_find_symbol(*gas, "V");
  // "plain" and "any" are the role and sign a symbol gets when its record does not give them.
  EXPECT_EQ(V->role, "plain");
  EXPECT_EQ(V->sign, "any");
  EXPECT_EQ(V->desc, "");
  const RelationSymbol* R = pack_find_symbol(*gas, "R");
  ASSERT_TRUE(R->default_.has_value());
  EXPECT_EQ(R->default_->value, 8.314462618);
  EXPECT_EQ(R->default_->unit, "J/(mol*K)");
  EXPECT_EQ(R->default_->assumption, "the molar gas constant");
  EXPECT_EQ(R->default_->unless, std::vector<std::string>{"real gas"});
  const RelationSymbol* T = pack_find_symbol(*gas, "T");
  ASSERT_TRUE(T->default_.has_value());
  EXPECT_EQ(T->default_->value, 288.15);  // the text " 288.15 ", trimmed
  EXPECT_EQ(T->default_->assumption, std::nullopt);
  EXPECT_EQ(pack_find_symbol(*gas, "Z"), nullptr);

  ASSERT_EQ(gas->forms.size(), 2u);
  // `forms` is looked up by quantity with a `string_view` key; each entry is the list of forms for
  // that quantity.
  const std::vector<RelationForm>& for_P = gas->forms.find(std::string_view("P"))->second;
  ASSERT_EQ(for_P.size(), 1u);
  // The division in n R T / V is held as a product with V raised to the power -1.
  ExprNode V_inverse = ExprNode::pow(ExprNode::sym("V"), ExprNode::num(-1));
  EXPECT_EQ(for_P[0].form, ExprNode::mul({ExprNode::sym("n"), ExprNode::sym("R"), ExprNode::sym("T"), V_inverse}));
  // The alternate form is the product of the ratio 1/2 and R.
  EXPECT_EQ(for_P[0].alt, ExprNode::mul({ExprNode::ratio(1, 2), ExprNode::sym("R")}));
  EXPECT_EQ(for_P[0].variants, std::vector<ExprNode>{ExprNode::sym("P")});
  EXPECT_EQ(for_P[0].terms, std::vector<ExprNode>{ExprNode::mul({ExprNode::sym("P"), ExprNode::sym("V")})});
  EXPECT_TRUE(for_P[0].bounded_terms.empty());
  const RelationForm& for_T = gas->forms.find(std::string_view("T"))->second[0];
  EXPECT_EQ(for_T.alt, std::nullopt);  // "alt" is a string
  EXPECT_TRUE(for_T.variants.empty());
  ASSERT_EQ(for_T.bounded_terms.size(), 1u);
  // The bounded term of T's form uses `log1p`.
  EXPECT_TRUE(expr_uses_log1p(for_T.bounded_terms[0]));
  EXPECT_EQ(gas->assumptions, std::vector<std::string>{"ideal gas"});
  EXPECT_EQ(gas->requires_, std::vector<std::string>{"P"});
  EXPECT_EQ(gas->excludes, std::vector<std::string>{"Z"});
  EXPECT_TRUE(gas->dimensions_consistent);
  EXPECT_EQ(gas->residual_terms.size(), 2u);
  EXPECT_TRUE(gas->residual_bounded.empty());
  EXPECT_EQ(gas->family, "gases");
  EXPECT_EQ(gas->examples, std::vector<std::string>{"P for n = 1 mol"});

  ASSERT_EQ(m.labels.size(), 2u);  // "just a length" has one element and is dropped
  EXPECT_EQ(pack_find_label(m, "height")->kind, "length");
  EXPECT_EQ(pack_find_label(m, "height")->role, "plain");
  EXPECT_EQ(pack_find_label(m, "crust density")->role, "crust");
  EXPECT_EQ(pack_find_label(m, "just a length"), nullptr);

  // `terms` is kept as raw JSON and compared with a parsed copy of the expected document.
  EXPECT_EQ(
      m.terms,
      parse(R"({"context": [{"phrase": "mountain", "tag": "geo"}], "sign": ["slows down by"], "unsupported": []})"));
  // `forms` is kept as a list of JSON objects; the second one's "outcome" text is read with
  // `json_text`.
  ASSERT_EQ(m.forms.size(), 2u);
  EXPECT_EQ(json_text(m.forms[1], "outcome"), "NEEDS_INPUT");
}

// Each case changes the fixture and checks what the change loads as.
struct EdgeCase {
  const char* name;
  std::function<void(Json&)> change;
  std::function<void(const Model&)> check;
};

// Every case here must still load; its check shows which value the loader fell back to.
TEST(PackLoad, LenientMembersAndTheirDefaults) {
  // Adds a kind "k" whose record holds only "dim". A dimension list yields at most eight entries,
  // skips non-strings, fills missing slots with 0, and reads "1/2" and "0.5" alike; a non-list
  // gives all zeros. For example, [1, "2", null, "-1/3"] prints as "2 -1/3 0 0 0 0 0 0".
  auto kind_dim = [](const char* dims) {
    return [dims](Json& d) { member(d, "kinds").set("k", parse(std::string(R"({"dim": )") + dims + "}")); };
  };
  auto dim_of = [](const char* expected) {
    return [expected](const Model& m) { EXPECT_EQ(dimension_text(pack_find_kind(m, "k")->dim), expected); };
  };
  // Replaces one member of airy's first input. An absent or non-boolean "required" leaves the
  // input required; only `false` clears it. A symbol that is not a string loads as "".
  auto set_input = [](const char* key, const char* value) {
    return [key, value](Json& d) { input(d, 0, 0).set(key, parse(value)); };
  };
  // The "h" input of the airy procedure, the one `set_input` edits.
  auto h = [](const Model& m) -> const InputSpec& { return m.procedures[0].inputs[0]; };
  // Bounds keep finite numbers with a normalised text: -0 becomes "0", 2.50 becomes "2.5", 1e2
  // becomes "100.0", 0.00001 becomes "1e-05", and 12345678901234567890 becomes
  // "1.2345678901234567e+19". A value of 1e999, a string, or null gives no bound.
  auto min_is = [h](std::optional<InputBound> b) { return [h, b](const Model& m) { EXPECT_EQ(h(m).min, b); }; };
  // Lengths accept plain non-negative integers up to UINT64_MAX. The value 18446744073709551616,
  // -1, 2.5, 1e1, or a string gives no length.
  auto min_length_is = [h](std::optional<std::uint64_t> n) {
    return [h, n](const Model& m) { EXPECT_EQ(h(m).min_length, n); };
  };
  // Replaces the value of T's default. A text is trimmed of blanks, tabs and no-break spaces
  // before conversion and may carry a plus sign. A number beyond the doubles, 1e999, loads as 0.0.
  auto default_of_T = [](const char* value) {
    return
        [value](Json& d) { member(member(member(relation(d), "symbols"), "T"), "default").set("value", parse(value)); };
  };
  auto T_default_is = [](double v) {
    return [v](const Model& m) { EXPECT_EQ(pack_find_symbol(m.relations[0], "T")->default_->value, v); };
  };
  // Adds the label "x". Only a list of exactly two elements is kept. A role that is not a string
  // becomes "" while the kind is still read.
  auto set_label = [](const char* value) { return [value](Json& d) { member(d, "labels").set("x", parse(value)); }; };

  const EdgeCase cases[] = {
      {"dim of three", kind_dim(R"(["0", "1", "-2"])"), dim_of("0 1 -2 0 0 0 0 0")},
      {"dim fractions", kind_dim(R"(["1/2", "0.5"])"), dim_of("1/2 1/2 0 0 0 0 0 0")},
      {"dim skips non-strings", kind_dim(R"([1, "2", null, "-1/3"])"), dim_of("2 -1/3 0 0 0 0 0 0")},
      {"dim beyond eight ignored", kind_dim(R"(["1","1","1","1","1","1","1","1","x"])"), dim_of("1 1 1 1 1 1 1 1")},
      {"dim not a list", kind_dim(R"("1")"), dim_of("0 0 0 0 0 0 0 0")},
      {"kind without unit or difference", kind_dim("[]"),
       [](const Model& m) {
         // A kind record without "unit" or "difference" gets an empty unit and `false`.
         EXPECT_EQ(pack_find_kind(m, "k")->unit, "");
         EXPECT_FALSE(pack_find_kind(m, "k")->difference);
       }},
      {"difference not a boolean", [](Json& d) { member(d, "kinds").set("k", parse(R"({"difference": "yes"})")); },
       [](const Model& m) { EXPECT_FALSE(pack_find_kind(m, "k")->difference); }},
      {"kind record not an object", [](Json& d) { member(d, "kinds").set("k", parse("7")); },
       [](const Model& m) { EXPECT_EQ(dimension_text(pack_find_kind(m, "k")->dim), "0 0 0 0 0 0 0 0"); }},
      {"a later kind of the same name replaces the earlier",
       [](Json& d) {
         // Appends a second "length" member to the kinds object; the later record wins.
         member(d, "kinds").members().push_back({"length", parse(R"({"unit": "km"})")});
       },
       [](const Model& m) { EXPECT_EQ(pack_find_kind(m, "length")->unit, "km"); }},
      {"input without required", [](Json& d) { input(d, 0, 0).remove("required"); },
       [h](const Model& m) { EXPECT_TRUE(h(m).required); }},
      {"required as a string", set_input("required", R"("no")"), [h](const Model& m) { EXPECT_TRUE(h(m).required); }},
      {"required false", set_input("required", "false"), [h](const Model& m) { EXPECT_FALSE(h(m).required); }},
      {"min integer", set_input("min", "5"), min_is(InputBound{5.0, "5"})},
      {"min -0", set_input("min", "-0"), min_is(InputBound{0.0, "0"})},
      {"min decimal", set_input("min", "2.50"), min_is(InputBound{2.5, "2.5"})},
      {"min exponent", set_input("min", "1e2"), min_is(InputBound{100.0, "100.0"})},
      {"min small", set_input("min", "0.00001"), min_is(InputBound{1e-5, "1e-05"})},
      {"min beyond 64 bits", set_input("min", "12345678901234567890"),
       min_is(InputBound{12345678901234567890.0, "1.2345678901234567e+19"})},
      {"min infinite", set_input("min", "1e999"), min_is(std::nullopt)},
      {"min string", set_input("min", R"("5")"), min_is(std::nullopt)},
      {"min null", set_input("min", "null"), min_is(std::nullopt)},
      {"min_length 3", set_input("min_length", "3"), min_length_is(3)},
      {"min_length 0", set_input("min_length", "0"), min_length_is(0)},
      {"min_length largest", set_input("min_length", "18446744073709551615"), min_length_is(UINT64_MAX)},
      {"min_length overflow", set_input("min_length", "18446744073709551616"), min_length_is(std::nullopt)},
      {"min_length -1", set_input("min_length", "-1"), min_length_is(std::nullopt)},
      {"min_length 2.5", set_input("min_length", "2.5"), min_length_is(std::nullopt)},
      {"min_length 1e1", set_input("min_length", "1e1"), min_length_is(std::nullopt)},
      {"min_length string", set_input("min_length", R"("3")"), min_length_is(std::nullopt)},
      {"texts of another type", set_input("symbol", "3"), [h](const Model& m) { EXPECT_EQ(h(m).symbol, ""); }},
      {"choices not a list", set_input("choices", R"("a")"),
       [h](const Model& m) { EXPECT_TRUE(h(m).choices.empty()); }},
      {"input not an object", [](Json& d) { member(procedure(d, 0), "inputs").items()[0] = parse("5"); },
       [h](const Model& m) {
         // A non-object input keeps its place in the list with defaults, so the count stays three.
         EXPECT_EQ(h(m).symbol, "");
         EXPECT_TRUE(h(m).required);
         EXPECT_EQ(m.procedures[0].inputs.size(), 3u);
       }},
      {"inputs not a list", [](Json& d) { procedure(d, 0).set("inputs", parse("{}")); },
       [](const Model& m) { EXPECT_TRUE(m.procedures[0].inputs.empty()); }},
      {"output expr null", [](Json& d) { member(procedure(d, 0), "outputs").items()[0].set("expr", Json()); },
       [](const Model& m) { EXPECT_EQ(m.procedures[0].outputs[0].expr, std::nullopt); }},
      {"output expr",
       [](Json& d) { member(procedure(d, 0), "outputs").items()[0].set("expr", parse(R"({"s": "h"})")); },
       [](const Model& m) { EXPECT_EQ(m.procedures[0].outputs[0].expr, ExprNode::sym("h")); }},
      {"conditions and equations",
       [](Json& d) {
         // A condition holds its text, the expression in "diff", and the comparison operator.
         procedure(d, 0).set("conditions", parse(R"([{"text": "h >= 0", "diff": {"s": "h"}, "op": ">="}])"));
         // In this notation {"s": …} is a symbol node and {"n": …} a number node.
         procedure(d, 0).set("equations", parse(R"([{"lhs": {"s": "r"}, "rhs": {"n": 1}}])"));
       },
       [](const Model& m) {
         const Procedure& p = m.procedures[0];
         ASSERT_EQ(p.conditions.size(), 1u);
         EXPECT_EQ(p.conditions[0].text, "h >= 0");
         EXPECT_EQ(p.conditions[0].diff, ExprNode::sym("h"));
         EXPECT_EQ(p.conditions[0].op, ">=");
         ASSERT_EQ(p.equations.size(), 1u);
         EXPECT_EQ(p.equations[0].lhs, ExprNode::sym("r"));
         EXPECT_EQ(p.equations[0].rhs, ExprNode::num(1));
       }},
      {"native not a boolean", [](Json& d) { procedure(d, 0).set("native", parse("1")); },
       [](const Model& m) { EXPECT_FALSE(m.procedures[0].native); }},
      {"no procedures", [](Json& d) { d.remove("procedures"); },
       [](const Model& m) {
         // With no procedures, the lookup scans an empty list and returns null.
         EXPECT_TRUE(m.procedures.empty());
         EXPECT_EQ(pack_find_procedure(m, "airy_isostasy"), nullptr);
       }},
      {"procedures not a list", [](Json& d) { d.set("procedures", parse("{}")); },
       [](const Model& m) { EXPECT_TRUE(m.procedures.empty()); }},
      {"equal keys: the first is found",
       [](Json& d) {
         // Copies the second procedure under the first one's key and appends it, making two
         // records with the same key.
         Json copy = procedure(d, 1);
         copy.set("key", Json::string("airy_isostasy"));
         member(d, "procedures").push(std::move(copy));
       },
       [](const Model& m) {
         EXPECT_EQ(m.procedures.size(), 3u);
         // A duplicate key resolves to the earliest record.
         EXPECT_EQ(pack_find_procedure(m, "airy_isostasy"), &m.procedures[0]);
       }},
      {"relations empty", [](Json& d) { d.set("relations", parse("[]")); },
       [](const Model& m) { EXPECT_TRUE(m.relations.empty()); }},
      {"label of one element", set_label(R"(["length"])"),
       [](const Model& m) { EXPECT_EQ(pack_find_label(m, "x"), nullptr); }},
      {"label as a text", set_label(R"("length")"),
       [](const Model& m) { EXPECT_EQ(pack_find_label(m, "x"), nullptr); }},
      {"label of three", set_label(R"(["length", "a", "b"])"),
       [](const Model& m) { EXPECT_EQ(pack_find_label(m, "x"), nullptr); }},
      {"label role a number", set_label(R"(["length", 3])"),
       [](const Model& m) {
         // A role that is not a string still yields a label, with an empty role.
         EXPECT_EQ(pack_find_label(m, "x")->kind, "length");
         EXPECT_EQ(pack_find_label(m, "x")->role, "");
       }},
      {"labels not an object", [](Json& d) { d.set("labels", parse("[]")); },
       [](const Model& m) { EXPECT_TRUE(m.labels.empty()); }},
      {"default text with a blank", default_of_T(R"("2.5 ")"), T_default_is(2.5)},
      {"default text with signs and exponent", default_of_T(R"("\t-1.5e3\u00a0")"), T_default_is(-1500.0)},
      {"default text with a plus", default_of_T(R"("+4")"), T_default_is(4.0)},
      {"default number", default_of_T("-7"), T_default_is(-7.0)},
      {"default number beyond the doubles", default_of_T("1e999"), T_default_is(0.0)},
      {"default not an object", [](Json& d) { member(member(relation(d), "symbols"), "T").set("default", parse("5")); },
       [](const Model& m) { EXPECT_FALSE(pack_find_symbol(m.relations[0], "T")->default_.has_value()); }},
      {"symbol record not an object", [](Json& d) { member(relation(d), "symbols").set("P", parse("[]")); },
       [](const Model& m) {
         // A symbol record that is not an object falls back to role "plain" and sign "any".
         const RelationSymbol* P = pack_find_symbol(m.relations[0], "P");
         EXPECT_EQ(P->role, "plain");
         EXPECT_EQ(P->sign, "any");
       }},
      {"symbols not in the order are not read", [](Json& d) { relation(d).set("order", parse(R"(["T", 5, "P"])")); },
       [](const Model& m) {
         // Only names in "order" are read, in that order; the non-string 5 is skipped and unlisted
         // symbols are dropped.
         ASSERT_EQ(m.relations[0].symbols.size(), 2u);
         EXPECT_EQ(m.relations[0].symbols[0].name, "T");
         EXPECT_EQ(m.relations[0].symbols[1].name, "P");
       }},
      {"alt not an object", [](Json& d) { form(d, "P").set("alt", parse("[]")); },
       [](const Model& m) {
         // An "alt" that is not an object loads as `nullopt` rather than failing.
         EXPECT_EQ(m.relations[0].forms.find(std::string_view("P"))->second[0].alt, std::nullopt);
       }},
      {"variants not a list", [](Json& d) { form(d, "P").set("variants", parse(R"({"s": "x"})")); },
       [](const Model& m) {
         // "variants" that is not a list loads as an empty list.
         EXPECT_TRUE(m.relations[0].forms.find(std::string_view("P"))->second[0].variants.empty());
       }},
      {"terms absent from the document", [](Json& d) { d.remove("terms"); },
       [](const Model& m) { EXPECT_TRUE(m.terms.is_null()); }},
      {"forms not a list", [](Json& d) { d.set("forms", parse("{}")); },
       [](const Model& m) { EXPECT_TRUE(m.forms.empty()); }},
      {"model texts absent", [](Json& d) { d.remove("model"), d.remove("version"), d.set("distribution", parse("1")); },
       [](const Model& m) {
         // Absent texts, and texts that are not strings, load as "".
         EXPECT_EQ(m.model, "");
         EXPECT_EQ(m.version, "");
         EXPECT_EQ(m.distribution, "");
       }},
  };
  // Each case loads from its own fresh edit of the fixture, and any failure is tagged with the
  // case name.
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Model m = load_ok(mutated(c.change));
    c.check(m);
  }
}

// Each edit must make loading fail with exactly the given error text.
TEST(PackLoad, EveryFailureText) {
  // Replaces the value of R's default in the gas relation.
  auto symbol_default = [](const char* value) {
    return
        [value](Json& d) { member(member(member(relation(d), "symbols"), "R"), "default").set("value", parse(value)); };
  };
  // Missing or non-object kinds give "no kinds". A dimension entry such as "x", "1e2" or "1/0"
  // names the kind, and the case with a missing relations list as well shows this check runs
  // before the relations check. Relations must be a list, and the first one needs a symbols
  // object. An order naming an absent symbol, or a default value that is not a number or text, is
  // prefixed with the relation key.
  const struct {
    const char* name;
    std::function<void(Json&)> change;
    // The expected text is compared whole. Conversion errors quote the trimmed text, so " 8.3x "
    // appears as '8.3x', and "inf" is rejected as text. Errors from expression nodes pass through
    // unchanged, such as "bad power" and "unsupported function sqrt".
    const char* error;
  } cases[] = {
      {"no kinds", [](Json& d) { d.remove("kinds"); }, "no kinds"},
      {"kinds a list", [](Json& d) { d.set("kinds", parse("[]")); }, "no kinds"},
      {"bad dimension", [](Json& d) { member(member(d, "kinds"), "density").set("dim", parse(R"(["1", "x"])")); },
       "bad dimension of density"},
      {"bad dimension 1e2", [](Json& d) { member(member(d, "kinds"), "length").set("dim", parse(R"(["1e2"])")); },
       "bad dimension of length"},
      {"bad dimension before no relations",
       [](Json& d) {
         // This edit introduces two faults; the expected error is the dimension one.
         member(member(d, "kinds"), "length").set("dim", parse(R"(["1/0"])"));
         d.remove("relations");
       },
       "bad dimension of length"},
      {"no relations", [](Json& d) { d.remove("relations"); }, "no relations"},
      {"relations an object", [](Json& d) { d.set("relations", parse("{}")); }, "no relations"},
      {"no symbols", [](Json& d) { relation(d).remove("symbols"); }, "no symbols"},
      {"symbols a list", [](Json& d) { relation(d).set("symbols", parse("[]")); }, "no symbols"},
      {"relation not an object", [](Json& d) { member(d, "relations").items()[0] = parse("1"); }, "no symbols"},
      {"order names an absent symbol", [](Json& d) { relation(d).set("order", parse(R"(["P", "Q"])")); },
       "ideal_gas: unknown symbol Q"},
      {"default value true", symbol_default("true"), "ideal_gas: bad default"},
      {"default value null", symbol_default("null"), "ideal_gas: bad default"},
      {"default value absent",
       [](Json& d) { member(member(member(relation(d), "symbols"), "R"), "default").remove("value"); },
       "ideal_gas: bad default"},
      {"default value text", symbol_default(R"(" 8.3x ")"), "could not convert string to float: '8.3x'"},
      {"default value empty text", symbol_default(R"("")"), "could not convert string to float: ''"},
      {"default value infinite text", symbol_default(R"("inf")"), "could not convert string to float: 'inf'"},
      {"no forms", [](Json& d) { relation(d).remove("forms"); }, "no forms"},
      {"forms a list", [](Json& d) { relation(d).set("forms", parse("[]")); }, "no forms"},
      {"bad forms", [](Json& d) { member(relation(d), "forms").set("P", parse(R"({"form": {"s": "x"}})")); },
       "bad forms"},
      {"form without terms", [](Json& d) { form(d, "P").remove("terms"); }, "expected a list"},
      {"form with bounded_terms not a list", [](Json& d) { form(d, "P").set("bounded_terms", parse("{}")); },
       "expected a list"},
      {"residual_terms absent", [](Json& d) { relation(d).remove("residual_terms"); }, "expected a list"},
      {"residual_bounded not a list", [](Json& d) { relation(d).set("residual_bounded", parse("1")); },
       "expected a list"},
      {"form absent", [](Json& d) { form(d, "P").remove("form"); }, "an expression node must be an object"},
      {"form element not an object", [](Json& d) { member(member(relation(d), "forms"), "P").items()[0] = parse("2"); },
       "an expression node must be an object"},
      {"bad alt", [](Json& d) { form(d, "P").set("alt", parse(R"({"k": "tau"})")); }, "unknown constant tau"},
      {"bad variant", [](Json& d) { form(d, "P").set("variants", parse(R"([{"s": "x"}, {"s": 1}])")); }, "bad symbol"},
      {"bad term", [](Json& d) { form(d, "P").set("terms", parse(R"([{"^": []}])")); }, "bad power"},
      {"bad residual term", [](Json& d) { relation(d).set("residual_terms", parse(R"([{"f": "sqrt", "a": []}])")); },
       "unsupported function sqrt"},
      {"output expr 1", [](Json& d) { member(procedure(d, 0), "outputs").items()[0].set("expr", parse("1")); },
       "an expression node must be an object"},
      {"output expr malformed",
       [](Json& d) { member(procedure(d, 1), "outputs").items()[1].set("expr", parse(R"({"q": [1]})")); }, "bad ratio"},
      {"condition without diff", [](Json& d) { procedure(d, 0).set("conditions", parse(R"([{"text": "t"}])")); },
       "an expression node must be an object"},
      {"condition not an object", [](Json& d) { procedure(d, 0).set("conditions", parse("[5]")); },
       "an expression node must be an object"},
      {"condition diff bad", [](Json& d) { procedure(d, 0).set("conditions", parse(R"([{"diff": {"n": "1"}}])")); },
       "bad number"},
      {"equation without rhs", [](Json& d) { procedure(d, 0).set("equations", parse(R"([{"lhs": {"s": "r"}}])")); },
       "an expression node must be an object"},
      {"equation lhs bad",
       [](Json& d) { procedure(d, 0).set("equations", parse(R"([{"lhs": {"c": 1}, "rhs": {"s": 1}}])")); },
       "bad complex"},
  };
  // Each case must fail, and `error` must equal the expected text.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PackLoaded p = pack_load_text(mutated(c.change));
    EXPECT_FALSE(p.ok());
    EXPECT_EQ(p.error, c.error);
  }
}

// Text that is not valid JSON fails with the JSON reader's own message, with line and column
// counted from 1.
TEST(PackLoad, TextThatIsNotJsonGivesTheReadersMessage) {
  const struct {
    std::string text;
    const char* error;
  } cases[] = {
      {"", "EOF while parsing a value at line 1 column 1"},
      {"{", "EOF while parsing an object at line 1 column 2"},
      {"{\"kinds\": {}}\n]", "trailing characters at line 2 column 1"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"\xFF", "expected value at line 1 column 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    PackLoaded p = pack_load_text(c.text);
    EXPECT_FALSE(p.ok());
    // The loader's error equals `json_parse`'s error for the same text.
    EXPECT_EQ(p.error, json_parse(c.text).error);
    EXPECT_EQ(p.error, c.error);
  }
  // "[]" is valid JSON but has no kinds object, so loading stops at the first check.
  EXPECT_EQ(pack_load_text("[]").error, "no kinds");
  EXPECT_EQ(pack_load_text("{\"kinds\": {}}").error, "no relations");
  // The smallest document that loads has an empty kinds object and an empty relations list.
  Model least = load_ok(R"({"kinds": {}, "relations": []})");
  EXPECT_TRUE(least.kinds.empty());
  EXPECT_TRUE(least.procedures.empty());
}

// Without an index, lookups scan the vectors. `pack_index` fills `procedure_index` with one entry
// for each of the two procedures.
TEST(PackLookups, AHandBuiltModelIsScannedUntilIndexed) {
  Model m;
  m.procedures.resize(2);
  m.procedures[0].key = "a";
  m.procedures[1].key = "b";
  m.procedures[1].inputs.resize(1);
  m.procedures[1].inputs[0].symbol = "x";
  EXPECT_EQ(pack_find_procedure(m, "b"), &m.procedures[1]);
  EXPECT_EQ(pack_find_input(m.procedures[1], "x"), &m.procedures[1].inputs[0]);
  pack_index(m);
  EXPECT_EQ(m.procedure_index.size(), 2u);
  // Once indexed, lookups give the same pointers, and an unknown key still gives null.
  EXPECT_EQ(pack_find_procedure(m, "b"), &m.procedures[1]);
  EXPECT_EQ(pack_find_procedure(m, "c"), nullptr);
  // A stale index position is checked against the record before it is trusted.
  std::swap(m.procedures[0], m.procedures[1]);
  // After the swap, "b" is found at its new position 0.
  EXPECT_EQ(pack_find_procedure(m, "b"), &m.procedures[0]);
}

TEST(PackLoad, TheEmbeddedDocument) {
  // `load_pack` loads the embedded "pack.json" asset and reports a fixed error when the program
  // has no such asset.
  PackLoaded p = load_pack();
  if (!asset_get("pack.json")) {
    EXPECT_EQ(p.error, "the program holds no pack document");
  } else {
    EXPECT_TRUE(p.ok()) << p.error;
    // Like text loading, the embedded pack leaves `native` unset.
    EXPECT_EQ(p.model->native, nullptr);
  }
}

// `pack_text` and `pack_texts` keep only strings and give "" or an empty list otherwise.
// `pack_expr_list` reports "expected a list" for a member that is absent or not a list, and
// otherwise the error of the first bad node.
TEST(PackReaders, TextsListsAndExpressionLists) {
  Json o = parse(R"({"t": "x", "n": 1, "l": ["a", 1, "b", null], "e": [{"s": "x"}], "bad": [{"s": 1}]})");
  EXPECT_EQ(pack_text(o, "t"), "x");
  EXPECT_EQ(pack_text(o, "n"), "");
  EXPECT_EQ(pack_text(o, "absent"), "");
  EXPECT_EQ(pack_texts(o, "l"), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(pack_texts(o, "t").empty());
  EXPECT_EQ(*pack_expr_list(o, "e").nodes, std::vector<ExprNode>{ExprNode::sym("x")});
  EXPECT_EQ(pack_expr_list(o, "t").error, "expected a list");
  EXPECT_EQ(pack_expr_list(o, "absent").error, "expected a list");
  EXPECT_EQ(pack_expr_list(o, "bad").error, "bad symbol");
  // On a value that is not an object, `pack_text` gives "".
  EXPECT_EQ(pack_text(parse("[1]"), "t"), "");
}

}  // namespace
