// Documented-question templates: slots found, assigned and confirmed by checks, on small forms.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ask/build.h"
#include "ask/forms.h"
#include "ask/literal.h"
#include "ask/match.h"
#include "ask/words.h"
#include "json.h"
#include "pack/pack.h"
#include "support/ask_support.h"

namespace {

// Loads the small test pack once, through a function-local static set by an immediately called
// lambda, so every test in this group shares one Model. A load error is recorded as a non-fatal
// failure and an empty Model is used instead, so the other tests still run and fail on their own
// checks.
const Model& fixture_model() {
  static const Model model = [] {
    // The path is built from QOR_SOURCE_DIR, so the fixture is read from the source tree wherever
    // the build runs; a file that cannot be opened leaves the text empty.
    std::ifstream in(std::string(QOR_SOURCE_DIR) + "/qor-engine/tests/fixtures/ask_forms_pack.json");
    std::stringstream text;
    text << in.rdbuf();
    PackLoaded loaded = pack_load_text(text.str());
    if (!loaded.ok()) ADD_FAILURE() << loaded.error;
    // The model is moved out of the local load result, which is dropped when the lambda returns.
    return loaded.ok() ? std::move(*loaded.model) : Model{};
  }();
  return model;
}

// Parse failures are non-fatal: the message carries the text, and a default Json is returned so
// the caller can go on.
Json parse(const std::string& text) {
  JsonParsed parsed = json_parse(text);
  EXPECT_TRUE(parsed.ok()) << parsed.error << "\n" << text;
  return parsed.ok() ? *parsed.value : Json();
}

// Builds one template against the shared fixture model; an empty optional is how an unreadable
// form shows up, as FormsThatCannotBeRead expects.
std::optional<FormTemplate> build(const std::string& form) { return ask_build_forms(fixture_model(), parse(form)); }

// Returns the slice [start, end) that ask_strip_fillers reports, so leading and trailing fillers
// drop out; the casts turn the unsigned indices into iterator offsets.
std::vector<QuestionToken> question(const std::string& q) {
  std::vector<QuestionToken> tokens = ask_tokenize(q);
  auto [start, end] = ask_strip_fillers(tokens);
  return {tokens.begin() + static_cast<std::ptrdiff_t>(start), tokens.begin() + static_cast<std::ptrdiff_t>(end)};
}

// The read inputs as compact JSON: {"name": value, ...}; "none" for no match.
std::string read(const FormTemplate& form, const std::string& q) {
  // The trimmed question is matched against the one form; members are written in the order the
  // InputList holds them, so the expected strings also pin that order.
  std::optional<InputList> inputs = ask_match_form(form, question(q));
  if (!inputs) return "none";
  Json out = Json::object();
  for (auto& [name, value] : *inputs) out.members().emplace_back(name, ask_input_to_json(value));
  return json_write(out);
}

// One character per unit_mask entry, '1' for any nonzero entry; the mask is as long as the form's
// token list, 27 for the Airy form.
std::string mask_text(const FormTemplate& form) {
  std::string out;
  for (std::uint8_t m : form.unit_mask) out += m ? '1' : '0';
  return out;
}

// The form's base question; its inputs are stated in SI units, so 3 km appears as 3000.0.
const std::string AIRY_Q =
    "Airy isostasy with elevation = 3 km, crustal density = 2800 kg/m^3 and mantle density = 3300 kg/m^3.";
const std::string AIRY_INPUTS = R"({"h": 3000.0, "rho_c": 2800.0, "rho_m": 3300.0})";

// checks_member is pasted between the inputs object and the closing brace, so it must be empty or
// start with a comma, as AIRY_CHECKS and the cases below do.
std::string airy_form(const std::string& checks_member) {
  return R"({"q": ")" + AIRY_Q + R"(", "outcome": "SOLVED", "key": "airy_isostasy", "inputs": )" + AIRY_INPUTS +
         checks_member + "}";
}

// Each check changes exactly one number of the base question and the one input it feeds, so each
// of the three slots has a check of its own.
const std::string AIRY_CHECKS = R"(, "checks": [
  {"q": "Airy isostasy with elevation = 4 km, crustal density = 2800 kg/m^3 and mantle density = 3300 kg/m^3.",
   "inputs": {"h": 4000.0, "rho_c": 2800.0, "rho_m": 3300.0}},
  {"q": "Airy isostasy with elevation = 3 km, crustal density = 2900 kg/m^3 and mantle density = 3300 kg/m^3.",
   "inputs": {"h": 3000.0, "rho_c": 2900.0, "rho_m": 3300.0}},
  {"q": "Airy isostasy with elevation = 3 km, crustal density = 2800 kg/m^3 and mantle density = 3400 kg/m^3.",
   "inputs": {"h": 3000.0, "rho_c": 2800.0, "rho_m": 3400.0}}])";

// With a confirming check for every input, all three assigned slots stay; no target was given, so
// none is kept.
TEST(AskForms, AiryWithChecksForEveryInput) {
  std::optional<FormTemplate> form = build(airy_form(AIRY_CHECKS));
  ASSERT_TRUE(form);
  EXPECT_EQ(form->key, "airy_isostasy");
  EXPECT_EQ(form->outcome, "SOLVED");
  EXPECT_FALSE(form->target);
  // The 27 tokens run from "Airy" at 0 to the last "3" at 26; the value tokens sit at 5, 11 and
  // 21, so each "kg/m^3" spans five tokens, its exponent "3" being one of them.
  ASSERT_EQ(form->tokens.size(), 27u);  // the full stop is trimmed
  // "3" converts through "km", which compares by raw text; "kg/m^3" stays literal, and the
  // exponent "3" after "^" is never a candidate nor a repeat of the slot "3".
  EXPECT_EQ(ask_slots_text(*form), "h=Converted(\"km\")@5; rho_c=Plain@11; rho_m=Plain@21");
  // The only set entry is index 6, the "km" token right after the converted slot at 5; both
  // "kg/m^3" spans stay 0.
  EXPECT_EQ(mask_text(*form), "000000100000000000000000000");
  // Reading 4 km gives 4000.0, so the converted slot turns the question's unit back into the
  // stated SI value.
  EXPECT_EQ(read(*form, "Airy isostasy with elevation = 4 km, crustal density = 2800 kg/m^3 and mantle density = "
                        "3300 kg/m^3."),
            R"({"h":4000.0,"rho_c":2800.0,"rho_m":3300.0})");
}

// Each case builds the same Airy form with a different "checks" member and compares the slots that
// survive; a slot shows its kind and token position, or "Fixed" when it stays constant.
TEST(AskForms, ChecksDecideWhichSlotsStay) {
  struct Case {
    std::string name;
    std::string checks;
    std::string slots;
  };
  // This check changes only the elevation, from 3 to 4 km, and only h, from 3000 to 4000; the
  // cases below vary one of these at a time.
  const std::string one_check = R"(, "checks": [
    {"q": "Airy isostasy with elevation = 4 km, crustal density = 2800 kg/m^3 and mantle density = 3300 kg/m^3.",
     "inputs": {"h": 4000.0, "rho_c": 2800.0, "rho_m": 3300.0}}])";
  // In the outweighing case, substr drops the final "]" of one_check so a second check can be
  // added to the same array; that second check says 5 km but states h as 4000.0, which disagrees.
  const std::vector<Case> cases = {
      {"no checks member: every assigned slot stays", "",
       "h=Converted(\"km\")@5; rho_c=Plain@11; rho_m=Plain@21"},
      {"an empty checks array: none stays", R"(, "checks": [])", "h=Fixed; rho_c=Fixed; rho_m=Fixed"},
      {"checks that are no array count as absent", R"(, "checks": "none")",
       "h=Converted(\"km\")@5; rho_c=Plain@11; rho_m=Plain@21"},
      {"one check confirms one slot", one_check, "h=Converted(\"km\")@5; rho_c=Fixed; rho_m=Fixed"},
      {"a check with two differences is ignored", R"(, "checks": [
        {"q": "Airy isostasy with elevation = 4 km, crustal density = 2900 kg/m^3 and mantle density = 3300 kg/m^3.",
         "inputs": {"h": 4000.0, "rho_c": 2900.0, "rho_m": 3300.0}}])",
       "h=Fixed; rho_c=Fixed; rho_m=Fixed"},
      {"a check with another token count is ignored", R"(, "checks": [
        {"q": "Airy isostasy with elevation = 4 km, crustal density = 2800 kg/m^3 and mantle density = 3300 kg/m^3 now.",
         "inputs": {"h": 4000.0, "rho_c": 2800.0, "rho_m": 3300.0}}])",
       "h=Fixed; rho_c=Fixed; rho_m=Fixed"},
      {"a check whose value disagrees contradicts", R"(, "checks": [
        {"q": "Airy isostasy with elevation = 4 km, crustal density = 2800 kg/m^3 and mantle density = 3300 kg/m^3.",
         "inputs": {"h": 4100.0, "rho_c": 2800.0, "rho_m": 3300.0}}])",
       "h=Fixed; rho_c=Fixed; rho_m=Fixed"},
      {"a contradicting check outweighs a confirming one", one_check.substr(0, one_check.size() - 1) + R"(,
        {"q": "Airy isostasy with elevation = 5 km, crustal density = 2800 kg/m^3 and mantle density = 3300 kg/m^3.",
         "inputs": {"h": 4000.0, "rho_c": 2800.0, "rho_m": 3300.0}}])",
       "h=Fixed; rho_c=Fixed; rho_m=Fixed"},
      {"a check that changes two inputs for one token contradicts", R"(, "checks": [
        {"q": "Airy isostasy with elevation = 4 km, crustal density = 2800 kg/m^3 and mantle density = 3300 kg/m^3.",
         "inputs": {"h": 4000.0, "rho_c": 2900.0, "rho_m": 3300.0}}])",
       "h=Fixed; rho_c=Fixed; rho_m=Fixed"},
      {"a check that drops an input contradicts", R"(, "checks": [
        {"q": "Airy isostasy with elevation = 4 km, crustal density = 2800 kg/m^3 and mantle density = 3300 kg/m^3.",
         "inputs": {"h": 4000.0, "rho_c": 2800.0}}])",
       "h=Fixed; rho_c=Fixed; rho_m=Fixed"},
      {"unreadable checks are ignored", R"(, "checks": [3, {"q": 1, "inputs": {}}, {"q": "x", "inputs": []}])",
       "h=Fixed; rho_c=Fixed; rho_m=Fixed"},
  };
  // SCOPED_TRACE names the case in any failure message; the ASSERT ends the whole test on the
  // first form that does not build.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<FormTemplate> form = build(airy_form(c.checks));
    ASSERT_TRUE(form);
    // Positions are token indices in the trimmed question, so h@5 is the "3" of "3 km".
    EXPECT_EQ(ask_slots_text(*form), c.slots);
  }
}

// Each case lists a form, its expected slots and, when not empty, its unit mask. The positions
// show a bracketed list is one token: in "Fit with x = [1, 2.5] and y = (3, 4)." the lists sit at
// 4 and 8, and in the b-value form the whole list is token 5, with dM at 15.
TEST(AskForms, Candidates) {
  struct Case {
    std::string name;
    std::string form;
    std::string slots;
    std::string mask;
  };
  // In the heat-index case the mask has 14 entries with 1s at 6 and 7 and RH sits at 12: the "°C"
  // after the value at 5 is split into two tokens, both marked, and "%" is the last token. In the
  // box cases, the repeated 5 or two inputs equal to 5.0 leave that value unassigned, while height
  // keeps its slot.
  const std::vector<Case> cases = {
      {"heat index: a converted temperature, and percent before the unit %",
       R"({"q": "Heat index with temperature = 32 °C and relative humidity = 70 %.", "outcome": "SOLVED",
           "key": "heat_index", "inputs": {"T": 305.15, "RH": 0.7000000000000001}})",
       "T=Converted(\"°C\")@5; RH=Percent@12", "00000011000000"},
      {"layer greenhouse: the whole number is a candidate that no check confirms",
       R"({"q": "Layer greenhouse with solar constant = 1361 W/m^2, albedo = 0.3 and layers = 2.",
           "outcome": "SOLVED", "key": "greenhouse_n_layers", "inputs": {"S": 1361.0, "albedo": 0.3, "N": 2},
           "checks": [
             {"q": "Layer greenhouse with solar constant = 1362 W/m^2, albedo = 0.3 and layers = 2.",
              "inputs": {"S": 1362.0, "albedo": 0.3, "N": 2}},
             {"q": "Layer greenhouse with solar constant = 1361 W/m^2, albedo = 0.4 and layers = 2.",
              "inputs": {"S": 1361.0, "albedo": 0.4, "N": 2}}]})",
       "S=Plain@6; albedo=Plain@15; N=Fixed", ""},
      {"layer greenhouse without checks: the whole number is a slot",
       R"({"q": "Layer greenhouse with layers = 2.", "outcome": "SOLVED", "key": "greenhouse_n_layers",
           "inputs": {"N": 2}})",
       "N=Plain(integer)@5", ""},
      {"b value: the list token is shared, only the bin width is a slot",
       R"({"q": "B value with magnitudes = [2.1, 2.4, 2, 3.1, 2.6, 2.2, 2.9, 2.3, 2, 4, 2.5, 2.1], completeness magnitude = 2 and bin width = 0.1.",
           "outcome": "SOLVED", "key": "gutenberg_richter_b_value",
           "inputs": {"mags": "2.1, 2.4, 2, 3.1, 2.6, 2.2, 2.9, 2.3, 2, 4, 2.5, 2.1", "Mc": 2.0, "dM": 0.1}})",
       "mags=Fixed; Mc=Fixed; dM=Plain@15", ""},
      {"a list alone gives its text; a bracketed text keeps its brackets",
       R"({"q": "Fit with x = [1, 2.5] and y = (3, 4).", "outcome": "SOLVED", "key": "fit",
           "inputs": {"x": "1, 2.5", "y": " [3, 4] "}})",
       "x=ListText@4; y=ListText(bracketed)@8", ""},
      {"a list value gives the whole list; a number in a list an element",
       R"({"q": "Fit with x = [[1, 2], [3, 4]] and y = [7, 8.5].", "outcome": "SOLVED", "key": "fit",
           "inputs": {"x": [[1, 2], [3, 4]], "k": 8.5}})",
       "x=WholeList@4; k=Element(1)@8", ""},
      {"an element whose number is whole in the form",
       R"({"q": "Fit with y = [7, 8].", "outcome": "SOLVED", "key": "fit", "inputs": {"k": 8}})",
       "k=Element(1, integer)@4", ""},
      {"a number given twice is never a slot",
       R"({"q": "Box with length = 5 m and height = 7 m, 5 times.", "outcome": "SOLVED", "key": "box",
           "inputs": {"length": 5.0, "height": 7.0}})",
       "length=Fixed; height=Plain@9", ""},
      {"two inputs of one value give no slot",
       R"({"q": "Box with length = 5 m, width = 5.0 m and height = 7 m.", "outcome": "SOLVED", "key": "box",
           "inputs": {"length": 5.0, "width": 5.0, "height": 7.0}})",
       "length=Fixed; width=Fixed; height=Plain@14", ""},
      {"a choice word stays fixed",
       R"({"q": "Gradient wind with radius = 500 km and flow type = cyclonic.", "outcome": "SOLVED",
           "key": "gradient_wind", "inputs": {"R": 500000.0, "flow": "cyclonic"}})",
       "R=Converted(\"km\")@5; flow=Fixed", "000000100000"},
      {"a value written as a number and its unit",
       R"({"q": "Depth with d = 3 km.", "outcome": "SOLVED", "key": "depth", "inputs": {"d": " 3  km "}})",
       "d=WithUnit(\"km\")@4", "000001"},
      {"a value text whose unit differs from the question's",
       R"({"q": "Depth with d = 3 km.", "outcome": "SOLVED", "key": "depth", "inputs": {"d": "3 m"}})",
       "d=Fixed", "000000"},
      {"the target is kept for a solved form",
       R"({"q": "Depth with d = 3.", "outcome": "SOLVED", "key": "depth", "inputs": {"d": 3}, "target": "z"})",
       "d=Plain(integer)@4", ""},
      {"a number after ^ is never a candidate",
       R"({"q": "Area with a = 10^2.", "outcome": "SOLVED", "key": "area", "inputs": {"a": 2}})",
       "a=Fixed", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<FormTemplate> form = build(c.form);
    ASSERT_TRUE(form);
    EXPECT_EQ(ask_slots_text(*form), c.slots);
    // An empty expected mask means the case leaves the mask unchecked.
    if (!c.mask.empty()) {
      // For the depth forms the mask marks token 5, the "km" after the value at 4, only when the
      // stated text's unit matches; the "3 m" case leaves all six entries 0.
      EXPECT_EQ(mask_text(*form), c.mask);
    }
  }
}

// The list "[7, 8.5]" is the single token 4, and each of a and b reads one of its elements.
TEST(AskForms, OneTokenCarryingTwoSlots) {
  const std::string base = R"({"q": "Fit with y = [7, 8.5].", "outcome": "SOLVED", "key": "fit",
      "inputs": {"a": 7.0, "b": 8.5})";
  // Without checks both elements are slots of the one token.
  std::optional<FormTemplate> bare = build(base + "}");
  ASSERT_TRUE(bare);
  EXPECT_EQ(ask_slots_text(*bare), "a=Element(0)@4; b=Element(1)@4");
  // A check that changes one element confirms neither: two slots, one changed name.
  std::optional<FormTemplate> one = build(base + R"(, "checks": [
      {"q": "Fit with y = [7.5, 8.5].", "inputs": {"a": 7.5, "b": 8.5}}]})");
  ASSERT_TRUE(one);
  EXPECT_EQ(ask_slots_text(*one), "a=Fixed; b=Fixed");
  // Both names changed: both confirmed.
  std::optional<FormTemplate> both = build(base + R"(, "checks": [
      {"q": "Fit with y = [7.5, 9].", "inputs": {"a": 7.5, "b": 9.0}}]})");
  ASSERT_TRUE(both);
  EXPECT_EQ(ask_slots_text(*both), "a=Element(0)@4; b=Element(1)@4");
  // Reading takes the elements by index from the new list, turning 1 and 2 into 1.0 and 2.0; a
  // list of three elements gives no match.
  EXPECT_EQ(read(*both, "Fit with y = [1, 2]."), R"({"a":1.0,"b":2.0})");
  EXPECT_EQ(read(*both, "Fit with y = [1, 2, 3]."), "none");
}

// A NEEDS_INPUT form keeps only its wording: key, inputs and target are dropped even though given.
// A question matches when its trimmed tokens equal "heat index", so leading fillers, letter case
// and the final "!" make no difference but an extra word does; a match yields an empty input
// object.
TEST(AskForms, OtherOutcomesMatchOnlyTheirWording) {
  std::optional<FormTemplate> form = build(R"({"q": "Please compute the heat index?", "outcome": "NEEDS_INPUT",
      "key": "heat_index", "inputs": {"T": 305.15}, "target": "HI"})");
  ASSERT_TRUE(form);
  EXPECT_EQ(form->outcome, "NEEDS_INPUT");
  EXPECT_EQ(form->key, "");
  EXPECT_TRUE(form->slots.empty());
  EXPECT_FALSE(form->target);
  EXPECT_EQ(form->tokens.size(), 2u);  // "heat index" after trimming
  EXPECT_EQ(read(*form, "heat index"), "{}");
  EXPECT_EQ(read(*form, "Could you find the Heat Index!"), "{}");
  EXPECT_EQ(read(*form, "heat index now"), "none");
  // An outcome that is not a string is read as empty text, and the form still builds.
  std::optional<FormTemplate> no_outcome = build(R"({"q": "Heat index", "outcome": 3})");
  ASSERT_TRUE(no_outcome);
  EXPECT_EQ(no_outcome->outcome, "");
}

TEST(AskForms, FormsThatCannotBeRead) {
  // Each form fails for one reason: not an object; no "q"; a non-string "q"; a SOLVED form without
  // "key"; an empty "key"; no "inputs"; "inputs" not an object; and, for "warming", an input
  // without a numeric "si".
  const std::vector<std::string> forms = {
      R"(3)",
      R"({"outcome": "SOLVED", "key": "k", "inputs": {}})",
      R"({"q": 5, "outcome": "NEEDS_INPUT"})",
      R"({"q": "x", "outcome": "SOLVED", "inputs": {}})",
      R"({"q": "x", "outcome": "SOLVED", "key": "", "inputs": {}})",
      R"({"q": "x", "outcome": "SOLVED", "key": "k"})",
      R"({"q": "x", "outcome": "SOLVED", "key": "k", "inputs": [1]})",
      // A formula capability's input without a numeric "si".
      R"({"q": "Warming with rise = 5 °C.", "outcome": "SOLVED", "key": "warming", "inputs": {"dT": 5}})",
      R"({"q": "Warming with rise = 5 °C.", "outcome": "SOLVED", "key": "warming", "inputs": {"dT": {"si": "5"}}})",
  };
  for (const std::string& f : forms) {
    SCOPED_TRACE(f);
    EXPECT_FALSE(build(f));
  }
}

// Here inputs are objects holding an "si" value. Because "°C" is two tokens, T0, dT and f sit at
// 5, 11 and 17. The stated si values are 26.85 °C as 300.0 (26.85 + 273.15), the 5 °C rise as 5.0,
// and the factor 0.5 as -0.5, hence negated.
TEST(AskForms, FormulaCapabilityForms) {
  const std::string form = R"({"q": "Warming with start temperature = 26.85 °C, rise = 5 °C and factor = 0.5 here.",
      "outcome": "SOLVED", "key": "warming",
      "inputs": {"T0": {"si": 300.0}, "dT": {"si": 5.0}, "f": {"si": -0.5}, "q": {"si": 1.0}})";
  // The rise is a difference: its unit adds no offset. The factor is the number's negation.
  std::optional<FormTemplate> bare = build(form + "}");
  ASSERT_TRUE(bare);
  EXPECT_EQ(ask_slots_text(*bare),
            "T0=WithUnit(\"°C\")@5; dT=WithUnit(\"°C\")@11; f=WithUnit(\"\", negated)@17; q=Fixed");
  // q has no token in the question, so it is Fixed at its stated si value and reads back as that
  // number.
  EXPECT_EQ(json_write(std::get<SlotFixed>(bare->slots[3].binding).value), "1.0");
  // Reading returns the question's own text with its unit; "+0.75" comes back as "-0.75" for the
  // negated factor.
  EXPECT_EQ(read(*bare, "Warming with start temperature = 20 °C, rise = -3 °C and factor = +0.75 here."),
            R"({"T0":"20 °C","dT":"-3 °C","f":"-0.75","q":1.0})");
  // A number with a leading minus loses it: the doubled minus goes.
  EXPECT_EQ(read(*bare, "Warming with start temperature = 20 °C, rise = 3 °C and factor = -0.75 here."),
            R"({"T0":"20 °C","dT":"3 °C","f":"0.75","q":1.0})");
  // Checks compare "si" values: the rise read as 6 °C is 6 K, the start 27.85 °C is 301 K.
  std::optional<FormTemplate> checked = build(form + R"(, "checks": [
      {"q": "Warming with start temperature = 26.85 °C, rise = 6 °C and factor = 0.5 here.",
       "inputs": {"T0": {"si": 300.0}, "dT": {"si": 6.0}, "f": {"si": -0.5}, "q": {"si": 1.0}}},
      {"q": "Warming with start temperature = 27.85 °C, rise = 5 °C and factor = 0.5 here.",
       "inputs": {"T0": {"si": 301.0}, "dT": {"si": 5.0}, "f": {"si": -0.5}, "q": {"si": 1.0}}},
      {"q": "Warming with start temperature = 26.85 °C, rise = 5 °C and factor = 0.7 here.",
       "inputs": {"T0": {"si": 300.0}, "dT": {"si": 5.0}, "f": {"si": -0.7}, "q": {"si": 1.0}}}]})");
  ASSERT_TRUE(checked);
  // Each of the three checks changes one value and its si value, and all three agree, so every
  // token slot stays.
  EXPECT_EQ(ask_slots_text(*checked),
            "T0=WithUnit(\"°C\")@5; dT=WithUnit(\"°C\")@11; f=WithUnit(\"\", negated)@17; q=Fixed");
  // A check read with the offset on a difference kind would disagree: 6 °C is not 279.15 K.
  std::optional<FormTemplate> wrong = build(form + R"(, "checks": [
      {"q": "Warming with start temperature = 26.85 °C, rise = 6 °C and factor = 0.5 here.",
       "inputs": {"T0": {"si": 300.0}, "dT": {"si": 279.15}, "f": {"si": -0.5}, "q": {"si": 1.0}}}]})");
  ASSERT_TRUE(wrong);
  // The stated 279.15 disagrees with the rise read as a difference, so the check contradicts and
  // no slot stays.
  EXPECT_EQ(ask_slots_text(*wrong), "T0=Fixed; dT=Fixed; f=Fixed; q=Fixed");
}

// The two questions have eight tokens each and differ at 3, "km" against "Km", and at 7, 4 against
// 5: the token comparison counts a change of letter case.
TEST(AskForms, TokenDifferencesAndChangedInputs) {
  std::vector<QuestionToken> a = question("x = 3 km and y = 4"), b = question("x = 3 Km and y = 5");
  EXPECT_EQ(ask_token_differences(a, b), (std::vector<std::size_t>{3, 7}));
  // Without the flag, b counts as unchanged though 2.0000001 differs from 2, while a changed value
  // and names found on one side only (c, d) are reported.
  EXPECT_EQ(ask_changed_inputs(parse(R"({"a": 1, "b": 2.0000001, "c": 3})"), parse(R"({"b": 2, "a": 1.5, "d": 4})"),
                               false),
            (std::vector<std::string>{"a", "c", "d"}));
  // With the flag, inputs are compared by their "si" values, where 1 and 1.0000001 also agree; two
  // equal plain numbers are reported as changed, as the next line shows.
  EXPECT_EQ(ask_changed_inputs(parse(R"({"a": {"si": 1}})"), parse(R"({"a": {"si": 1.0000001}})"), true),
            (std::vector<std::string>{}));
  EXPECT_EQ(ask_changed_inputs(parse(R"({"a": 1})"), parse(R"({"a": 1})"), true), (std::vector<std::string>{"a"}));
}

}  // namespace

// [SECTION] The pack's documented questions

namespace {

// The listing of every template's slots: "{position} {key}: {slots}", one line a form.
std::string slots_listing(const std::vector<FormTemplate>& forms) {
  std::string out;
  for (std::size_t i = 0; i < forms.size(); ++i)
    out += std::to_string(i) + " " + forms[i].key + ": " + ask_slots_text(forms[i]) + "\n";
  return out;
}

}  // namespace

// The slots of all real-pack forms, as text, must equal the checked-in listing byte for byte;
// binary mode keeps line endings untranslated on both sides. On a difference the current listing
// is written into the build tree, ready to compare and copy over the fixture. A missing fixture
// reads as empty text and so shows as a difference.
TEST(AskPackForms, EveryFormBuildsAndItsSlotsAreTheListedOnes) {
  const Model& model = ask_real_model();
  ASSERT_EQ(model.forms.size(), 170u);
  AskIndex index = ask_build_index_of(model);
  // The index holds one template per pack form at the same position, which the listing and the
  // next tests rely on.
  ASSERT_EQ(index.forms.size(), model.forms.size());
  const std::string listing = slots_listing(index.forms);
  const std::string path = std::string(QOR_SOURCE_DIR) + "/qor-engine/tests/fixtures/ask_pack_slots.txt";
  std::ifstream in(path, std::ios::binary);
  std::stringstream expected;
  expected << in.rdbuf();
  if (listing != expected.str()) {
    // The listing as it is now, to review and check in.
    std::ofstream(std::string(QOR_BINARY_DIR) + "/ask_pack_slots.txt", std::ios::binary) << listing;
    ADD_FAILURE() << "the slots differ from " << path << "; the current listing is in " << QOR_BINARY_DIR
                  << "/ask_pack_slots.txt";
  }
}

// Each form's question and each of its checks' questions is run through the bucketed matcher over
// all templates; exactly one template must match, the one at the form's own position, and the
// inputs it reads must agree with those stated for that question.
TEST(AskPackForms, EveryDocumentedQuestionMatchesItsOwnTemplateOnly) {
  const Model& model = ask_real_model();
  AskIndex index = ask_build_index_of(model);
  const FormBuckets buckets = ask_form_buckets(index.forms);
  std::size_t questions = 0;
  for (std::size_t i = 0; i < model.forms.size(); ++i) {
    const Json& form = model.forms[i];
    // Pairs each question with the inputs stated for it: the form's own first, then one pair per
    // check.
    std::vector<std::pair<std::string, const Json*>> asked = {{form.find("q")->as_string(), form.find("inputs")}};
    for (const Json& check : form.find("checks")->items())
      asked.emplace_back(check.find("q")->as_string(), check.find("inputs"));
    for (const auto& [q, inputs] : asked) {
      SCOPED_TRACE(q);
      ++questions;
      std::vector<FormMatch> matches = ask_match_forms(index.forms, buckets, question(q));
      ASSERT_EQ(matches.size(), 1u);
      EXPECT_EQ(matches[0].position, i);
      // Equal counts, with each read name found among the stated inputs, tie the two sets of names
      // together.
      ASSERT_EQ(matches[0].inputs.size(), inputs->members().size());
      for (const auto& [name, value] : matches[0].inputs) {
        SCOPED_TRACE(name);
        const Json* stated = inputs->find(name);
        ASSERT_NE(stated, nullptr);
        EXPECT_TRUE(ask_values_agree(ask_input_to_json(value), *stated, false))
            << json_write(ask_input_to_json(value)) << " vs " << json_write(*stated);
      }
    }
  }
  // 170 forms and 386 checks give 556 questions, each expected to match.
  EXPECT_EQ(questions, 170u + 386u);  // the forms and their checks
}

// Forms quoted in the small tests above are looked up in the real pack by question text and must
// have the same slots there. The Airy form is also pinned to its exact compact JSON, the same form
// as airy_form(AIRY_CHECKS), so any change to it in the pack shows here.
TEST(AskPackForms, TheQuotedForms) {
  const Model& model = ask_real_model();
  AskIndex index = ask_build_index_of(model);
  struct Case {
    std::string q;
    std::string slots;
  };
  const std::vector<Case> cases = {
      {"Heat index with temperature = 32 °C and relative humidity = 70 %.", "T=Converted(\"°C\")@5; RH=Percent@12"},
      {"Airy isostasy with elevation = 3 km, crustal density = 2800 kg/m^3 and mantle density = 3300 kg/m^3.",
       "h=Converted(\"km\")@5; rho_c=Plain@11; rho_m=Plain@21"},
      {"Layer greenhouse with solar constant = 1361 W/m^2, albedo = 0.3 and layers = 2.",
       "S=Plain@6; albedo=Plain@15; N=Fixed"},
      {"B value with magnitudes = [2.1, 2.4, 2, 3.1, 2.6, 2.2, 2.9, 2.3, 2, 4, 2.5, 2.1], completeness magnitude = 2 "
       "and bin width = 0.1.",
       "mags=Fixed; Mc=Fixed; dM=Plain@15"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.q);
    std::size_t at = 0;
    while (at < model.forms.size() && model.forms[at].find("q")->as_string() != c.q) ++at;
    ASSERT_LT(at, model.forms.size());
    // index.forms[at] is that form's template, since positions match one to one.
    EXPECT_EQ(ask_slots_text(index.forms[at]), c.slots);
  }
  std::size_t airy = 0;
  while (model.forms[airy].find("key")->as_string() != "airy_isostasy") ++airy;
  // The written JSON keeps the pack's member order: q, outcome, key, inputs, checks.
  EXPECT_EQ(json_write(model.forms[airy]),
            R"({"q":"Airy isostasy with elevation = 3 km, crustal density = 2800 kg/m^3 and mantle density = 3300 kg/m^3.",)"
            R"("outcome":"SOLVED","key":"airy_isostasy","inputs":{"h":3000.0,"rho_c":2800.0,"rho_m":3300.0},"checks":[)"
            R"({"q":"Airy isostasy with elevation = 4 km, crustal density = 2800 kg/m^3 and mantle density = 3300 kg/m^3.",)"
            R"("inputs":{"h":4000.0,"rho_c":2800.0,"rho_m":3300.0}},)"
            R"({"q":"Airy isostasy with elevation = 3 km, crustal density = 2900 kg/m^3 and mantle density = 3300 kg/m^3.",)"
            R"("inputs":{"h":3000.0,"rho_c":2900.0,"rho_m":3300.0}},)"
            R"({"q":"Airy isostasy with elevation = 3 km, crustal density = 2800 kg/m^3 and mantle density = 3400 kg/m^3.",)"
            R"("inputs":{"h":3000.0,"rho_c":2800.0,"rho_m":3400.0}}]})");
}
