// The formula value search and the formula branch on synthetic relations.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/engine.h"

namespace {

// A JSON or expression parse failure is recorded as a non-fatal failure. The number 0 then takes
// its place, so the other cases still run.
ExprNode tree(std::string_view json_text) {
  JsonParsed j = json_parse(json_text);
  EXPECT_TRUE(j.value.has_value()) << json_text;
  ExprParsed p = expr_parse(*j.value);
  EXPECT_TRUE(p.ok()) << p.error << " in " << json_text;
  return p.ok() ? *p.node : ExprNode::num(0.0);
}

// A relation of a target y (with the sign rule given) and a known x: the forms of y and the
// residual terms.
Relation relation_of(std::string sign, std::vector<const char*> forms, std::vector<const char*> residual,
                     const char* alt = nullptr) {
  // The target y takes the given sign rule, and the known x is always positive. Each entry of
  // forms becomes one candidate for y, every candidate shares the same alt when one is given, and
  // the residual terms are summed (the Residual test shows y and -2 summing to 0 at y = 2).
  Relation r;
  r.key = "r";
  r.name = "Test relation";
  RelationSymbol y;
  y.name = "y";
  y.kind = "length";
  y.sign = std::move(sign);
  RelationSymbol x;
  x.name = "x";
  x.kind = "length";
  x.sign = "positive";
  r.symbols = {y, x};
  for (const char* f : forms) {
    RelationForm form;
    form.form = tree(f);
    if (alt) form.alt = tree(alt);
    r.forms["y"].push_back(std::move(form));
  }
  for (const char* t : residual) r.residual_terms.push_back(tree(t));
  // The RelationNotSatisfied test shows that a false flag here turns a solve into an internal
  // error.
  r.dimensions_consistent = true;
  return r;
}

const Model& formula_model() {
  // The fixture is loaded once, on first use, and cached in a function-local static, and a load
  // failure throws. Tests that alter the model copy it first, so the cached one stays unchanged.
  static const Model model = [] {
    std::ifstream in(QOR_SOURCE_DIR "/qor-engine/tests/fixtures/formula_pack.json");
    std::stringstream text;
    text << in.rdbuf();
    PackLoaded loaded = pack_load_text(text.str());
    if (!loaded.ok()) throw std::runtime_error(loaded.error);
    return std::move(*loaded.model);
  }();
  return model;
}

}  // namespace

TEST(FormulaSearch, Cases) {
  // Y_MINUS_2 is y - 2. QUADRATIC_Y is y^2 + y - 6, with roots 2 and -3. QUADRATIC_NEG is y^2 + 5y
  // + 6, with roots -2 and -3.
  const char* Y_MINUS_2 = R"({"+": [{"s": "y"}, {"n": -2}]})";
  const char* QUADRATIC_Y = R"({"+": [{"^": [{"s": "y"}, {"n": 2}]}, {"s": "y"}, {"n": -6}]})";
  const char* QUADRATIC_NEG = R"({"+": [{"^": [{"s": "y"}, {"n": 2}]}, {"*": [{"n": 5}, {"s": "y"}]}, {"n": 6}]})";
  struct Case {
    const char* name;
    Relation relation;
    double x;
    std::optional<double> value;
    CheckKind kind;
    std::vector<double> values;
    double estimate;
  };
  // A form's value must make the residual vanish: 1 against y - 1.01 leaves -0.01, so nothing
  // remains. Values 2 and 2.000000001 merge into one. The alt is used when the main form divides
  // by zero. A complex value such as (-4)^0.5, or a form naming an unknown symbol, is dropped.
  // Out-of-range values carry log10 of their size as the estimate: about -320 for 1e-320 and 400
  // for 10^400.
  const Case cases[] = {
      {"known positive given 0",
       relation_of("any", {R"({"n": 2})"}, {Y_MINUS_2}),
       0.0,
       std::nullopt,
       CheckKind::InputViolates,
       {},
       0},
      {"linear",
       relation_of("any", {R"({"*": [{"n": 2}, {"s": "x"}]})"},
                   {R"({"+": [{"s": "y"}, {"*": [{"n": -2}, {"s": "x"}]}]})"}),
       1.5,
       3.0,
       CheckKind::NoRealValue,
       {},
       0},
      {"alt when the main form divides by zero",
       relation_of("any", {R"({"^": [{"n": 0}, {"n": -1}]})"}, {Y_MINUS_2}, R"({"n": 2})"),
       1.0,
       2.0,
       CheckKind::NoRealValue,
       {},
       0},
      {"two roots",
       relation_of("any", {R"({"n": 2})", R"({"n": -3})"}, {QUADRATIC_Y}),
       1.0,
       std::nullopt,
       CheckKind::Ambiguous,
       {2.0, -3.0},
       0},
      {"two roots, positive target",
       relation_of("positive", {R"({"n": 2})", R"({"n": -3})"}, {QUADRATIC_Y}),
       1.0,
       2.0,
       CheckKind::NoRealValue,
       {},
       0},
      {"both roots negative",
       relation_of("positive", {R"({"n": -2})", R"({"n": -3})"}, {QUADRATIC_NEG}),
       1.0,
       std::nullopt,
       CheckKind::ValuesViolate,
       {-2.0, -3.0},
       0},
      {"duplicates",
       relation_of("any", {R"({"n": 2})", R"({"n": 2.000000001})"}, {Y_MINUS_2}),
       1.0,
       2.0,
       CheckKind::NoRealValue,
       {},
       0},
      {"subnormal",
       relation_of("any", {R"({"n": 1e-320})"}, {R"({"s": "y"})"}),
       1.0,
       std::nullopt,
       CheckKind::OutOfRange,
       {},
       std::log10(1e-320)},
      {"overflow",
       relation_of("any", {R"({"^": [{"n": 10}, {"n": 400}]})"}, {R"({"s": "y"})"}),
       1.0,
       std::nullopt,
       CheckKind::OutOfRange,
       {},
       400},
      {"overflow of the wrong sign",
       relation_of("positive", {R"({"*": [{"n": -1}, {"^": [{"n": 10}, {"n": 400}]}]})"}, {R"({"s": "y"})"}),
       1.0,
       std::nullopt,
       CheckKind::ImpossibleMagnitude,
       {},
       400},
      {"residual too large",
       relation_of("any", {R"({"n": 1})"}, {R"({"s": "y"})", R"({"n": -1.01})"}),
       1.0,
       std::nullopt,
       CheckKind::NoRealValue,
       {},
       0},
      {"no forms", relation_of("any", {}, {Y_MINUS_2}), 1.0, std::nullopt, CheckKind::NoRealValue, {}, 0},
      {"complex value dropped",
       relation_of("any", {R"({"^": [{"n": -4}, {"n": 0.5}]})"}, {Y_MINUS_2}),
       1.0,
       std::nullopt,
       CheckKind::NoRealValue,
       {},
       0},
      {"missing symbol drops the form",
       relation_of("any", {R"({"s": "nope"})"}, {Y_MINUS_2}),
       1.0,
       std::nullopt,
       CheckKind::NoRealValue,
       {},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExprEnv env;
    env.set("x", c.x);
    CheckResult r = check_constraints(c.relation, "y", env);
    // With an expected value, the check must succeed within 1e-12 and report an error bound below
    // 1e-12.
    if (c.value) {
      ASSERT_TRUE(r.ok()) << static_cast<int>(r.failure.kind);
      EXPECT_NEAR(r.value->value, *c.value, 1e-12);
      EXPECT_LT(r.value->err, 1e-12);
      continue;
    }
    ASSERT_FALSE(r.ok()) << r.value->value;
    EXPECT_EQ(r.failure.kind, c.kind);
    EXPECT_EQ(r.failure.values, c.values);
    EXPECT_NEAR(r.failure.estimate, c.estimate, 1e-9);
    // The failing symbol is x only when the given input itself breaks its sign rule, as x = 0 does
    // against "positive".
    EXPECT_EQ(r.failure.symbol, c.kind == CheckKind::InputViolates ? "x" : "y");
    if (c.kind == CheckKind::ImpossibleMagnitude) {
      // An overflow against a positive rule must also report the sign of the impossible value, -1
      // here.
      EXPECT_EQ(r.failure.sign, -1);
    }
  }
}

TEST(FormulaSearch, ValueIndistinguishableFromZero) {
  // 1e-12 computed as a difference of two values near 1: its bound (about 1e-16 relative to 1)
  // is far below 1e-12, so the value stands; as 1 + 1e-12 - 1 with inputs known to 1e-10 it
  // would not. Here the bound comes from the form: a product with a factor that may be zero.
  Relation any = relation_of("any", {R"({"+": [{"s": "x"}, {"n": -1}]})"},
                             {R"({"s": "y"})", R"({"+": [{"n": 1}, {"*": [{"n": -1}, {"s": "x"}]}]})"});
  ExprEnv env;
  // x is the next double above 1, so x - 1 is 2^-52, about 2.2e-16, which lies within its own
  // error bound. The expectations show it reported as exactly 0, with a positive bound.
  env.set("x", 1.0 + 0x1p-52);
  CheckResult r = check_constraints(any, "y", env);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value->value, 0.0);
  EXPECT_GT(r.value->err, 0.0);
  Relation positive = any;
  positive.symbols[0].sign = "positive";
  // With a positive rule, that 0 then fails as ValuesViolate instead of passing as a tiny positive
  // number.
  r = check_constraints(positive, "y", env);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.failure.kind, CheckKind::ValuesViolate);
  EXPECT_EQ(r.failure.values, std::vector<double>{0.0});
}

TEST(FormulaSearch, Residual) {
  Relation r = relation_of("any", {}, {R"({"s": "y"})", R"({"n": -2})"});
  ExprEnv env;
  env.set("y", 2.0);
  std::optional<RelationResidual> at = relation_residual(r, env);
  ASSERT_TRUE(at.has_value());
  EXPECT_EQ(at->r, 0.0);
  EXPECT_TRUE(relation_satisfied(*at));
  env.set("y", 0.0);
  // A single term y at y = 0 leaves both the residual and its bound exactly zero.
  r.residual_terms = {tree(R"({"s": "y"})")};
  at = relation_residual(r, env);
  EXPECT_EQ(at->r, 0.0);
  EXPECT_EQ(at->err, 0.0);
  // log(0) has no real value, so there is no residual at all.
  r.residual_terms = {tree(R"({"f": "log", "a": [{"s": "y"}]})")};
  EXPECT_FALSE(relation_residual(r, env).has_value());
  // The two pairs differ only in their second field: 1e-6 counts as satisfied, and 1e-8 does not.
  EXPECT_TRUE(relation_satisfied({1e-6, 1e-6}));
  EXPECT_FALSE(relation_satisfied({1e-6, 1e-8}));
}

TEST(FormulaBranch, NameResolution) {
  const Model& m = formula_model();
  const Relation& gap = *pack_find_relation(m, "gap");
  const Relation& gas = *pack_find_relation(m, "ideal_gas");
  const Relation& quadratic = *pack_find_relation(m, "quadratic");
  struct Case {
    const Relation* relation;
    const char* text;
    std::optional<std::string> symbol;
  };
  // A text gives a symbol only when it picks out exactly one; otherwise the answer is nullopt.
  const Case cases[] = {
      {&gap, "g", "g"},
      {&gap, "length", std::nullopt},        // three symbols of the kind
      {&gap, "length/start", "b"},           // kind and role
      {&gap, "length/", "g"},                // the plain role
      {&gap, "Length/start", std::nullopt},  // the kind part is exact
      {&gap, "  Start_Point ", "b"},         // a label with kind and role
      {&gap, "any length", std::nullopt},    // a label whose role no symbol has, kind shared
      {&gap, "END MARK", "a"},               // the description in any letter case
      {&gas, "gas pressure", "P"},           // label of kind and plain role
      {&gas, "Amount", "n"},                 // the kind
      {&gas, "molar gas constant", "R"},     // the kind with blanks
      {&gas, "Amount of gas", "n"},
      {&gas, "volume/plain", "V"},
      {&quadratic, "length/linear", "b"},
      {&quadratic, "offset", "x"},
      {&quadratic, "area", "c"},
      {&quadratic, "nothing", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(relation_resolve_name(*c.relation, m, c.text), c.symbol);
  }
}

TEST(FormulaBranch, FailureSentences) {
  const Model& m = formula_model();
  const Relation& gas = *pack_find_relation(m, "ideal_gas");
  // Only n has a user text, so its sentence quotes "-2 mol". V has none, so its value -2 is shown
  // with the unit from the pack.
  std::vector<std::pair<std::string, std::string>> texts{{"n", "-2 mol"}};
  struct Case {
    CheckFailure failure;
    const char* sentence;
  };
  // Fields in order are kind, symbol, given value, candidate values, log10 estimate and sign. The
  // estimate is floored for display: -320.4 shows as 1e-321 and 400.7 as 1e400. Candidates show
  // four significant digits, so -3.14159 becomes -3.142.
  const Case cases[] = {
      {{CheckKind::InputViolates, "n", -2.0, {}, 0, 1},
       "amount of gas (n) must be greater than zero, but it was given as -2 mol. Check this input."},
      {{CheckKind::InputViolates, "V", -2.0, {}, 0, 1},
       "volume (V) must be greater than zero, but it was given as -2 m^3. Check this input."},
      {{CheckKind::ValuesViolate, "P", 0, {-3.25, 1}, 0, 1},
       "with these inputs, gas pressure in the vessel (P) would come out as -3.25 Pa, which is impossible: it must be "
       "greater than zero. These inputs cannot all hold at once: check each value and its unit."},
      {{CheckKind::NoRealValue, "R", 0, {}, 0, 1},
       "with these inputs, no real value of molar gas constant (R) satisfies the formula (it would need, for example, "
       "the square root or logarithm of a negative number, or a division by zero). These inputs cannot all hold at "
       "once: check each value and its unit."},
      {{CheckKind::Ambiguous, "V", 0, {2, -3.14159}, 0, 1},
       "these inputs allow 2 values of volume (V): 2 m^3, -3.142 m^3. The formula alone cannot choose between them; "
       "use a capability or a condition that tells them apart."},
      {{CheckKind::OutOfRange, "P", 0, {}, -320.4, 1},
       "with these inputs, gas pressure in the vessel (P) comes out at about 1e-321 Pa, smaller than the smallest "
       "number this program can represent (about 1e-308): it is effectively zero."},
      {{CheckKind::OutOfRange, "P", 0, {}, 400.7, 1},
       "with these inputs, gas pressure in the vessel (P) comes out at about 1e400 Pa, larger than the largest number "
       "this program can represent (about 1e308)."},
      {{CheckKind::Unreliable, "T", 0, {}, 0, 1},
       "with these inputs temperature (T) cannot be computed reliably: nearly equal quantities cancel in the formula "
       "and no digit of the result survives in double precision. Check each value and its unit."},
      {{CheckKind::ImpossibleMagnitude, "P", 0, {}, 400.7, -1},
       "with these inputs, gas pressure in the vessel (P) would come out at about -1e400 Pa, which is impossible: it "
       "must be greater than zero. These inputs cannot all hold at once: check each value and its unit."},
      {{CheckKind::ImpossibleMagnitude, "R", 0, {}, 500, 1},
       "with these inputs, molar gas constant (R) would come out at about 1e500 J/(mol*K), which is impossible: it "
       "must be valid. These inputs cannot all hold at once: check each value and its unit."},
      // A symbol the relation does not have: the short sentences.
      {{CheckKind::InputViolates, "Q", 2.5, {}, 0, 1}, "Q = 2.5 violates its sign rule."},
      {{CheckKind::Ambiguous, "Q", 0, {1, 2.0000001}, 0, 1},
       "2 admissible values for Q (1, 2); the branch is not determined."},
      {{CheckKind::Unreliable, "Q", 0, {}, 0, 1}, "Q cannot be computed reliably."},
      {{CheckKind::OutOfRange, "Q", 0, {}, 400, 1}, "no admissible real value for Q."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sentence);
    EXPECT_EQ(formula_check_message(gas, m, c.failure, texts), c.sentence);
  }
}

TEST(FormulaBranch, SolvedOutcome) {
  const Model& m = formula_model();
  // n arrives as text with its unit, and V as a bare float read in the unit the pack gives it
  // (m^3). R and T come from defaults, which is why four records appear and P = nRT/V uses T =
  // 288.15.
  InputList inputs{{"n", InputValue::text("2 mol")}, {"V", InputValue::floating(0.05)}};
  Outcome o = solve(m, "ideal_gas", inputs);
  ASSERT_EQ(o.outcome, OutcomeCode::Solved) << o.message;
  EXPECT_NEAR(*o.value, 2 * 8.314462618 * 288.15 / 0.05, 1e-9);
  EXPECT_EQ(o.unit, "Pa");
  EXPECT_EQ(o.solved_for, "P");
  EXPECT_EQ(o.target, "P");
  EXPECT_EQ(o.phrase, "gas pressure in the vessel");
  EXPECT_TRUE(o.values.empty());
  EXPECT_EQ(o.assumptions, (std::vector<std::string>{"ideal gas", "the molar gas constant", "default T",
                                                     "the situation is: dilute gas, no reaction"}));
  ASSERT_EQ(o.input_records.size(), 4u);
  EXPECT_EQ(o.input_records[0].name, "n");
  EXPECT_EQ(o.input_records[0].unit, "mol");
  EXPECT_EQ(o.input_records[0].text, "2 mol");
  EXPECT_EQ(o.input_records[1].text, "0.05 m^3");
  EXPECT_EQ(o.input_records[2].text, "default: the molar gas constant");
  EXPECT_EQ(o.input_records[3].name, "T");
  EXPECT_EQ(o.input_records[3].text, "default: ");
  EXPECT_NEAR(o.input_records[3].value, 288.15, 1e-12);
}

TEST(FormulaBranch, DefaultWithAnUnreadableUnitStaysOpen) {
  Model m = formula_model();
  Relation& gas = m.relations[3];
  // The default for this symbol gets a unit that cannot be read. The expected outcome then asks
  // for T instead of using the default.
  gas.symbols[4].default_->unit = "furlong";
  Outcome o = solve(m, "ideal_gas", InputList{{"n", InputValue::integer(2)}, {"V", InputValue::integer(1)}});
  EXPECT_EQ(o.outcome, OutcomeCode::NeedsInput);
  EXPECT_EQ(o.message,
            "ideal_gas needs T (temperature, K). Example: solve('ideal_gas', V='... m^3', n='... mol', R='... "
            "J/(mol*K)', T='... K').");
}

TEST(FormulaBranch, RelationNotSatisfiedIsAnInternalError) {
  Model m = formula_model();
  Relation& travel = m.relations[0];
  // With this flag false, a solve that has every input still fails, with the shared internal-error
  // message and no value.
  travel.dimensions_consistent = false;
  Outcome o = solve(m, "travel", InputList{{"v", InputValue::integer(2)}, {"t", InputValue::integer(3)}});
  EXPECT_EQ(o.outcome, OutcomeCode::InternalError);
  EXPECT_EQ(o.message, outcome_internal_error().message);
  EXPECT_FALSE(o.value.has_value());
}
