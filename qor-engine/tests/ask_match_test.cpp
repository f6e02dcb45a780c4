// Matching a question to a documented question's template, and reading its slots.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ask/forms.h"
#include "ask/literal.h"
#include "ask/match.h"
#include "ask/words.h"
#include "json.h"
#include "pack/pack.h"

namespace {

// Parses a JSON template. A failed parse is reported with its error and the text, and a default
// Json is returned so the test goes on to its later checks.
Json parse(const std::string& text) {
  JsonParsed parsed = json_parse(text);
  EXPECT_TRUE(parsed.ok()) << parsed.error << "\n" << text;
  return parsed.ok() ? *parsed.value : Json();
}

// Forms of procedures read no model data: an empty model serves.
FormTemplate build(const std::string& form) {
  // Function-local static: one Model is made on the first call and passed to every later build.
  static const Model model;
  std::optional<FormTemplate> built = ask_build_forms(model, parse(form));
  // When ask_build_forms yields no template, the failure names the form text and a default
  // FormTemplate is returned in its place.
  EXPECT_TRUE(built) << form;
  return built ? *built : FormTemplate{};
}

// Builds the tokens a question is matched on. ask_strip_fillers gives a start and an end index,
// and only tokens in [start, end) are kept, so words it sets aside at either end never reach the
// matcher; the Airy cases expect "Please" and "?!" to be such words. The casts are needed because
// iterator arithmetic takes a signed difference.
std::vector<QuestionToken> question(const std::string& q) {
  std::vector<QuestionToken> tokens = ask_tokenize(q);
  auto [start, end] = ask_strip_fillers(tokens);
  return {tokens.begin() + static_cast<std::ptrdiff_t>(start), tokens.begin() + static_cast<std::ptrdiff_t>(end)};
}

// Turns a match into text that one EXPECT_EQ can compare: "none" when ask_match_form finds no
// match, otherwise a compact JSON object of the read inputs. A match with no slots gives "{}".
// Members are appended in the InputList's order, so the expected strings also check slot order.
std::string read(const FormTemplate& form, const std::string& q) {
  std::optional<InputList> inputs = ask_match_form(form, question(q));
  if (!inputs) return "none";
  Json out = Json::object();
  for (auto& [name, value] : *inputs) out.members().emplace_back(name, ask_input_to_json(value));
  return json_write(out);
}

// One table row: a label for the trace, the question to match, and the expected result of read.
struct Case {
  std::string name;
  std::string question;
  std::string read;
};

// Each row runs under its own SCOPED_TRACE, so a failing row shows its label and question.
// EXPECT_EQ does not stop the loop, so every row is checked.
void run(const FormTemplate& form, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + ": " + c.question);
    EXPECT_EQ(read(form, c.question), c.read);
  }
}

// A template's words must come back token for token; only the numbers in its slots may change. The
// cases show that an initial capital may change on plain words. All capitals, another unit text,
// another stop word, an added, missing or moved word, a reworded exponent, a spelled-out number or
// an infinite value each give "none".
TEST(AskMatch, AiryTemplate) {
  // The template writes elevation as 3 km with input h = 3000.0, so the slot converts by its unit:
  // the question's 4 km reads as 4000.0. The densities, in kg/m^3, keep their numbers.
  FormTemplate form = build(R"({"q": "Airy isostasy with elevation = 3 km, crustal density = 2800 kg/m^3 and mantle density = 3300 kg/m^3.",
      "outcome": "SOLVED", "key": "airy_isostasy", "inputs": {"h": 3000.0, "rho_c": 2800.0, "rho_m": 3300.0}})");
  run(form, {
      {"the check question", "Airy isostasy with elevation = 4 km, crustal density = 2800 kg/m^3 and mantle density = 3300 kg/m^3.",
       R"({"h":4000.0,"rho_c":2800.0,"rho_m":3300.0})"},
      {"fillers and trailing punctuation go",
       "Please compute Airy isostasy with elevation = 4 km, crustal density = 2800 kg/m^3 and mantle density = 3300 kg/m^3?!",
       R"({"h":4000.0,"rho_c":2800.0,"rho_m":3300.0})"},
      {"a unit in capitals", "Airy isostasy with elevation = 4 KM, crustal density = 2800 kg/m^3 and mantle density = 3300 kg/m^3.",
       "none"},
      {"another unit", "Airy isostasy with elevation = 4000 m, crustal density = 2800 kg/m^3 and mantle density = 3300 kg/m^3.",
       "none"},
      {"a plain word in capitals", "AIRY isostasy with elevation = 4 km, crustal density = 2800 kg/m^3 and mantle density = 3300 kg/m^3.",
       "none"},
      {"an initial capital", "airy Isostasy With elevation = 4 km, crustal density = 2800 kg/m^3 and mantle density = 3300 kg/m^3.",
       R"({"h":4000.0,"rho_c":2800.0,"rho_m":3300.0})"},
      {"a stop word instead of another", "Airy isostasy for elevation = 4 km, crustal density = 2800 kg/m^3 and mantle density = 3300 kg/m^3.",
       "none"},
      {"an extra word", "Airy isostasy with the elevation = 4 km, crustal density = 2800 kg/m^3 and mantle density = 3300 kg/m^3.",
       "none"},
      {"a missing word", "Airy isostasy with elevation = 4 km, density = 2800 kg/m^3 and mantle density = 3300 kg/m^3.", "none"},
      {"reordered words", "Isostasy airy with elevation = 4 km, crustal density = 2800 kg/m^3 and mantle density = 3300 kg/m^3.",
       "none"},
      {"an exponent written otherwise", "Airy isostasy with elevation = 4 km, crustal density = 2800 kg/m^3.0 and mantle density = 3300 kg/m^3.",
       "none"},
      {"a slot token of another kind", "Airy isostasy with elevation = four km, crustal density = 2800 kg/m^3 and mantle density = 3300 kg/m^3.",
       "none"},
      {"an infinite number", "Airy isostasy with elevation = 4 km, crustal density = 1e400 kg/m^3 and mantle density = 3300 kg/m^3.",
       "none"},
  });
}

// Checks which single tokens ask_exact_case_word marks as case-sensitive, then what that means for
// matching. By the table, single capitals, mixed case, all capitals, a capital after the first
// letter, and words such as km and ab are exact. Words with only an initial capital, the stop
// words of and In, numbers and symbols are not.
TEST(AskMatch, WordCase) {
  struct WordCase {
    std::string word;
    bool exact;
  };
  for (const WordCase& c : std::vector<WordCase>{{"K", true},
                                                 {"Pa", true},
                                                 {"km", true},
                                                 {"kPa", true},
                                                 {"pH", true},
                                                 {"NWS", true},
                                                 {"Airy", false},
                                                 {"density", false},
                                                 {"of", false},
                                                 {"In", false},
                                                 {"dÉs", true},
                                                 {"ab", true},
                                                 {"3", false},
                                                 {"%", false}}) {
    SCOPED_TRACE(c.word);
    std::vector<QuestionToken> tokens = ask_tokenize(c.word);
    // ASSERT_EQ returns from the whole test, not just this row. A word that splits into several
    // tokens therefore ends the test before tokens[0] is read.
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(ask_exact_case_word(tokens[0]), c.exact);
  }
  // A NEEDS_INPUT template with no inputs has no slots, so every match reads "{}".
  FormTemplate form = build(R"({"q": "Pressure of air in Pa by NWS rules", "outcome": "NEEDS_INPUT"})");
  // Exact words must keep their case (Pa, NWS). Other words may change case, as the stop words OF
  // and IN show, but a plain word in all capitals still fails.
  run(form, {
      {"the same words", "Pressure of air in Pa by NWS rules", "{}"},
      {"stop words of two letters in capitals", "pressure OF air IN Pa by NWS rules", "{}"},
      {"a short word of another case", "pressure of air in pa by NWS rules", "none"},
      {"an all-capitals word of another case", "pressure of air in Pa by nws rules", "none"},
      {"a plain word in capitals", "PRESSURE of air in Pa by NWS rules", "none"},
  });
}

TEST(AskMatch, SlotForms) {
  // The stored inputs show each slot's conversion. 32 °C is stored as 305.15, so a reading adds
  // 273.15 (-5 °C gives 268.15). 70 % is stored as 0.7000000000000001, so a percent is divided by
  // 100 (7.5 % gives 0.075).
  FormTemplate heat = build(R"({"q": "Heat index with temperature = 32 °C and relative humidity = 70 %.",
      "outcome": "SOLVED", "key": "heat_index", "inputs": {"T": 305.15, "RH": 0.7000000000000001}})");
  run(heat, {
      {"percent reads the number / 100", "Heat index with temperature = 32 °C and relative humidity = 70 %.",
       R"({"T":305.15,"RH":0.7})"},
      {"another degree sign", "Heat index with temperature = 32 °F and relative humidity = 70 %.", "none"},
      {"a negative temperature", "Heat index with temperature = -5 °C and relative humidity = 7.5 %.",
       R"({"T":268.15,"RH":0.075})"},
  });
  // N is stored as the integer 2, which makes its slot take whole numbers only: 3.0 reads as 3 and
  // 2.5 fails. 9e15 reads, while 1e16 is refused.
  FormTemplate layers = build(R"({"q": "Layer greenhouse with layers = 2 and albedo = 0.3.", "outcome": "SOLVED",
      "key": "greenhouse_n_layers", "inputs": {"N": 2, "albedo": 0.3}})");
  run(layers, {
      {"a whole number", "Layer greenhouse with layers = 3 and albedo = 0.25.", R"({"N":3,"albedo":0.25})"},
      {"a whole number with a point", "Layer greenhouse with layers = 3.0 and albedo = 0.25.", R"({"N":3,"albedo":0.25})"},
      {"a fraction for a whole number", "Layer greenhouse with layers = 2.5 and albedo = 0.25.", "none"},
      {"a whole number too large", "Layer greenhouse with layers = 1e16 and albedo = 0.25.", "none"},
      {"a whole number at the limit", "Layer greenhouse with layers = 9e15 and albedo = 0.25.",
       R"({"N":9000000000000000,"albedo":0.25})"},
  });
  // Each input takes a form from how its stored value relates to the text. x's string "1, 2.5" is
  // the inside of its list, and k's 8.5 is element 1 of y's list. m's array is a whole nested
  // list, and z's string keeps the brackets. w has no input, so "w = 3" stays fixed text.
  FormTemplate lists = build(R"({"q": "Fit with x = [1, 2.5], y = [7, 8.5], m = [[1, 2], [3, 4]], z = [4, 5] and w = 3.",
      "outcome": "SOLVED", "key": "fit", "inputs": {"x": "1, 2.5", "k": 8.5, "m": [[1, 2], [3, 4]], "z": "[4, 5]"}})");
  // The numbers after @ are token positions: Fit 0, with 1, x 2, = 3, the list 4, the comma 5,
  // then y at 6 and its list at 8. Each bracketed list is therefore one token.
  EXPECT_EQ(ask_slots_text(lists), "x=ListText@4; k=Element(1)@8; m=WholeList@12; z=ListText(bracketed)@16");
  // An element slot fixes the rest of its list: y must keep its length, its first element 7 and
  // flat numbers. A whole list or a list text must keep its depth, and a list that does not read
  // gives "none".
  run(lists, {
      {"the template's own question", "Fit with x = [1, 2.5], y = [7, 8.5], m = [[1, 2], [3, 4]], z = [4, 5] and w = 3.",
       R"({"x":"1, 2.5","k":8.5,"m":[[1,2],[3,4]],"z":"[4, 5]"})"},
      {"other lists", "Fit with x = [3, 4, 5], y = [7, 9], m = [[5]], z = [.5] and w = 3.",
       R"({"x":"3, 4, 5","k":9.0,"m":[[5]],"z":"[.5]"})"},
      {"an element list of another length", "Fit with x = [1, 2.5], y = [7, 8.5, 9], m = [[1, 2], [3, 4]], z = [4, 5] and w = 3.",
       "none"},
      {"a differing fixed element", "Fit with x = [1, 2.5], y = [6, 8.5], m = [[1, 2], [3, 4]], z = [4, 5] and w = 3.",
       "none"},
      {"a nested element list", "Fit with x = [1, 2.5], y = [[7], 8.5], m = [[1, 2], [3, 4]], z = [4, 5] and w = 3.",
       "none"},
      {"a whole list of another depth", "Fit with x = [1, 2.5], y = [7, 8.5], m = [1, 2], z = [4, 5] and w = 3.",
       "none"},
      {"a list text of another depth", "Fit with x = [[1], [2]], y = [7, 8.5], m = [[1, 2], [3, 4]], z = [4, 5] and w = 3.",
       "none"},
      {"a list that does not read", "Fit with x = [1, 2.5], y = [7, 8.5], m = [[1, 2], [3, 4]], z = [4 5] and w = 3.",
       "none"},
  });
  // With no slots, a written list may differ only in spacing; 3.0 in place of 3 fails.
  FormTemplate literal_list = build(R"({"q": "Series [1, 2, 3] summed", "outcome": "NEEDS_INPUT"})");
  run(literal_list, {
      {"a list that differs only in spacing", "Series [1,2,  3] summed", "{}"},
      {"a list written otherwise", "Series [1, 2, 3.0] summed", "none"},
  });
  // A number with no slot must match its text exactly, so 12.0 does not match 12.
  FormTemplate number = build(R"({"q": "Mass of 12 stones", "outcome": "INVALID_INPUT"})");
  run(number, {
      {"the same number text", "Mass of 12 stones", "{}"},
      {"a number written with a point", "Mass of 12.0 stones", "none"},
  });
}

// Each copy breaks one part of a working template, and each broken copy must read "none".
TEST(AskMatch, MalformedTemplatesNeverMatch) {
  FormTemplate form = build(R"({"q": "Depth with d = 3 km.", "outcome": "SOLVED", "key": "depth", "inputs": {"d": 3000.0}})");
  // A slot whose unit no longer parses, and a mask of the wrong length.
  FormTemplate bad_unit = form;
  // std::get throws if slot 0 holds another binding. This line relies on "d = 3 km" with d =
  // 3000.0 building a from-token slot with a converted form.
  std::get<SlotConverted>(std::get<SlotFromToken>(bad_unit.slots[0].binding).form).unit_text = "zz";
  EXPECT_EQ(read(bad_unit, "Depth with d = 4 km."), "none");
  FormTemplate bad_mask = form;
  bad_mask.unit_mask.pop_back();
  EXPECT_EQ(read(bad_mask, "Depth with d = 4 km."), "none");
  FormTemplate bad_token = form;
  // 99 is past the last token of "Depth with d = 4 km.".
  std::get<SlotFromToken>(bad_token.slots[0].binding).token = 99;
  EXPECT_EQ(read(bad_token, "Depth with d = 4 km."), "none");
  // The untouched original still reads 4000.0, so each "none" above comes from the one change made
  // to its copy.
  EXPECT_EQ(read(form, "Depth with d = 4 km."), R"({"d":4000.0})");
}

}  // namespace
