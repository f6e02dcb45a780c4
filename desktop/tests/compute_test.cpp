// The compute bridge: request texts byte for byte, typed values, reading answers into rows, heading, assumptions
// and explanations, the thread's memo of the last solved request, and the figure rewriting and rasterising.
#include "compute/compute.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "boundary/engine_json.h"
#include "engine/engine.h"
#include "figures/budget.h"
#include "platform/svg.h"
#include "pycore/value.h"

namespace {

// Builds one form input; type chooses how compute_typed reads the value, and an empty hint or "1"
// keeps the unit out of the request.
FormInput input(std::string symbol, std::string value, std::string unit, std::string hint, std::string type = "number") {
  FormInput in;
  in.symbol = std::move(symbol);
  in.value = std::move(value);
  in.unit = std::move(unit);
  in.unit_hint = std::move(hint);
  in.type = std::move(type);
  return in;
}

// The first registry entry is the model that every solve and figure test below runs against.
const ModelEntry& halvorn() { return model_registry().front(); }

TEST(ComputeRequest, HeatIndexWorkedExampleByteForByte) {
  std::optional<CapForm> form = data_capability_form("heat_index");
  ASSERT_TRUE(form);
  ComputeRequest request = compute_request(*form);
  EXPECT_EQ(request.text,
            R"({"key":"heat_index","inputs":{"T":"305.15 K","RH":"0.7000000000000001"},"target":null})");
  // explain_inputs keeps the typed value and its unit apart, with an empty unit for the
  // dimensionless input; this is the shape the explanation templates read.
  EXPECT_EQ(json_write(request.explain_inputs),
            R"({"T":{"value":305.15,"unit":"K"},"RH":{"value":0.7000000000000001,"unit":""}})");
}

TEST(ComputeRequest, BlankValuesUnitsWithoutKindAndTheTargetAreLeftOut) {
  CapForm form;
  form.key = "k";
  form.target = "d";
  form.inputs = {input("a", "  ", "m", "m"),          // blank: not sent
                 input("b", " 2 ", " km ", "m"),      // trimmed, unit kept
                 input("c", "3", "K", ""),            // kind without unit: unit not sent
                 input("e", "4", "K", "1"),           // dimensionless kind: unit not sent
                 input("d", "5", "m", "m"),           // the target: not sent
                 input("f", "\u3000x\u00a0", "", "m")};  // Unicode white space trimmed; empty unit not sent
  ComputeRequest request = compute_request(form);
  // Members keep the form's order with a and d dropped, and b's value and unit are each trimmed
  // and joined with one space, giving "2 km".
  EXPECT_EQ(request.text, R"({"key":"k","inputs":{"b":"2 km","c":"3","e":"4","f":"x"},"target":"d"})");
  // c and e get an empty unit here too, so explanations see the units the request sent; f's value
  // x is not a number and stays a string.
  EXPECT_EQ(json_write(request.explain_inputs),
            R"({"b":{"value":2,"unit":"km"},"c":{"value":3,"unit":""},"e":{"value":4,"unit":""},)"
            R"("f":{"value":"x","unit":""}})");
}

TEST(ComputeRequest, TypedValues) {
  struct Case {
    const char* value;
    const char* type;
    const char* json;
  };
  // Numbers that parse whole are normalised: leading zeros and plus signs go, negative zero keeps
  // its sign, 1e3 becomes 1000.0 while 1e16 stays 1e16, and the 30-digit integer is written in
  // full. 1e999 overflows and, like 1.2.3, e5, + and 5 m, is sent as text. Booleans match without
  // regard to case, and other words stay text.
  const Case cases[] = {
      {"007", "number", "7"},         {"+5", "number", "5"},         {"-0", "number", "-0"},
      {"-000", "integer", "-0"},      {"000", "number", "0"},        {"1e3", "number", "1000.0"},
      {"2.50", "number", "2.5"},      {".5", "number", "0.5"},       {"-1.5e-7", "number", "-1.5e-7"},
      {"1e999", "number", "\"1e999\""}, {"TRUE", "boolean", "true"},  {"fAlse", "boolean", "false"},
      {"yes", "boolean", "\"yes\""},  {"true", "text", "\"true\""},  {"1.2.3", "number", "\"1.2.3\""},
      {"e5", "number", "\"e5\""},     {"+", "number", "\"+\""},      {"5 m", "number", "\"5 m\""},
      {"1e16", "number", "1e16"},     {"123456789012345678901234567890", "integer", "123456789012345678901234567890"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(json_write(compute_typed(c.value, c.type)), c.json);
  }
}

// One answer text with the rows and heading it must give; each row holds symbol, meaning, the
// shown text, the value's JSON text and the unit.
struct AnswerCase {
  const char* name;
  const char* answer;
  std::vector<ResultRow> rows;
  const char* heading;
};

TEST(ComputeResult, AnswersToRowsHeadingAndAssumptions) {
  CapForm form;
  form.key = "k";
  form.inputs = {input("h", "1", "m", "m")};
  form.inputs[0].meaning = "height";
  CapData caps;
  caps.outputs = {{"V", "volume (m^3)", "m^3"}, {"h", "document height", "m"}};
  // The unit "1" is shown as empty, null is shown as none, lists and complex values get readable
  // forms, and 2.5 stays 2.5. The heading is name and equation joined by ": ", but only the name
  // when the equation is missing or repeats it. A lone value with no target is named value. A
  // malformed entry still yields a row: a non-array gives an empty symbol, and a missing value
  // gives null.
  const AnswerCase cases[] = {
      {"values with meanings from the form first, then the document",
       R"({"outcome":"SOLVED","message":"","values":[["V",2.5,"m^3"],["h",1,"1"],["z",null,"s"],["b",true,""],)"
       R"(["s","text",""],["l",[1,2.5],""],["c",{"re":1.5,"im":-2},""]],"name":"N","equation":"E"})",
       {{"V", "volume (m^3)", "2.5", "2.5", "m^3"},
        {"h", "height", "1", "1", ""},
        {"z", "", "none", "null", "s"},
        {"b", "", "true", "true", ""},
        {"s", "", "text", "text", ""},
        {"l", "", "[1, 2.5]", "[1,2.5]", ""},
        {"c", "", "1.5 - 2i", R"({"re":1.5,"im":-2})", ""}},
       "N: E"},
      {"no values and a null value: no rows", R"({"outcome":"SOLVED","values":[],"value":null,"name":"N"})", {}, "N"},
      {"the value under the answer's target",
       R"({"outcome":"SOLVED","values":[],"value":3.25,"unit":"K","target":"T","name":"N","equation":"N"})",
       {{"T", "", "3.25", "3.25", "K"}},
       "N"},
      {"the value without a target", R"({"outcome":"SOLVED","value":1e-7,"unit":1})", {{"value", "", "1e-07", "1e-7", ""}},
       ""},
      {"malformed value entries", R"({"outcome":"SOLVED","values":[7,[1],["x"]]})",
       {{"", "", "none", "null", ""}, {"", "", "none", "null", ""}, {"x", "", "none", "null", ""}},
       ""},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    // No explanation templates are passed, so every case must leave explanation empty; caps is
    // passed only to supply meanings by symbol.
    ComputeResult r = compute_result_from(c.answer, form, &caps, nullptr, Json::object());
    EXPECT_TRUE(r.solved);
    EXPECT_EQ(r.outcome, "SOLVED");
    EXPECT_EQ(r.rows, c.rows);
    EXPECT_EQ(r.heading, c.heading);
    EXPECT_FALSE(r.explanation);
  }
  CapForm targeted = form;
  targeted.target = "W";
  // The lone value has no target in the answer, so it takes the form's target W as its symbol
  // instead of value.
  EXPECT_EQ(compute_result_from(R"({"outcome":"SOLVED","value":2})", targeted, nullptr, nullptr, Json::object())
                .rows.at(0)
                .symbol,
            "W");
  ComputeResult a = compute_result_from(R"({"outcome":"SOLVED","assumptions":["a",5,"b"]})", form, nullptr, nullptr,
                                        Json::object());
  // Only string entries count as assumptions, in their order, so the 5 is dropped.
  EXPECT_EQ(a.assumptions, (std::vector<std::string>{"a", "b"}));
}

TEST(ComputeResult, UnsolvedAndUnreadableAnswers) {
  CapForm form;
  struct Case {
    const char* answer;
    const char* outcome;
    const char* message;
  };
  // An unsolved outcome keeps its message but drops values, heading and assumptions. Text that is
  // not JSON, not an object, or has a non-string outcome becomes INTERNAL_ERROR with no message.
  // Outcome matching is case-sensitive, so lower-case solved is unsolved yet keeps its own text.
  const Case cases[] = {
      {R"({"outcome":"INVALID_INPUT","message":"bad","values":[["V",1,""]],"name":"N","assumptions":["a"]})",
       "INVALID_INPUT", "bad"},
      {"not json", "INTERNAL_ERROR", ""},
      {R"({"outcome":5,"message":["x"]})", "INTERNAL_ERROR", ""},
      {R"([1,2])", "INTERNAL_ERROR", ""},
      {R"({"outcome":"solved"})", "solved", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // Templates are supplied so the test shows that even with them an unsolved answer gets no
    // explanation.
    Explain explain{"short", "standard"};
    ComputeResult r = compute_result_from(c.answer, form, nullptr, &explain, Json::object());
    EXPECT_FALSE(r.solved);
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.message, c.message);
    EXPECT_TRUE(r.rows.empty());
    EXPECT_TRUE(r.heading.empty());
    EXPECT_TRUE(r.assumptions.empty());
    EXPECT_FALSE(r.explanation);
  }
}

TEST(ComputeResult, ExplanationStandardThenShortWithTheUnitOneKept) {
  CapForm form;
  // Both rows are V, and {out:V} fills in the later value, 3.5; the unit "1" shows as an empty
  // unit.
  const char* answer = R"({"outcome":"SOLVED","values":[["V",2.5,"1"],["V",3.5,"1"]]})";
  Json inputs = Json::object({{"h", Json::object({{"value", Json::integer(7)}, {"unit", Json::string("m")}})}});
  struct Case {
    Explain explain;
    std::optional<std::string> text;
  };
  // The second template is tried first and the first is the fallback. A placeholder that cannot be
  // filled, such as a missing input or a unit of "1", sends it to the fallback, and {in:h} fills
  // in value and unit together as 7 m. With nothing fillable the explanation is absent.
  const Case cases[] = {
      {{"V is {out:V}.", "h {in:h}, V {out:V}."}, "h 7 m, V 3.5."},
      {{"V is {out:V}.", "needs {in:missing}."}, "V is 3.5."},
      {{"V is {out:V}.", "unit {unit:V}"}, "V is 3.5."},  // the context keeps "1", which names no unit
      {{"", "{out:nothing}"}, std::nullopt},
      {{"", ""}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.explain.standard);
    ComputeResult r = compute_result_from(answer, form, nullptr, &c.explain, inputs);
    EXPECT_EQ(r.explanation, c.text);
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0].unit, "");
  }
}

TEST(ComputeSolve, HeatIndexWorkedExampleSolvesAndIsRemembered) {
  std::optional<CapForm> form = data_capability_form("heat_index");
  ASSERT_TRUE(form);
  // compute_solve builds the same request text as compute_request, solves it and returns the text
  // with the result.
  ComputeAnswer answer = compute_solve(halvorn(), *form);
  const ComputeResult& r = answer.result;
  EXPECT_EQ(answer.request_text,
            R"({"key":"heat_index","inputs":{"T":"305.15 K","RH":"0.7000000000000001"},"target":null})");
  EXPECT_TRUE(r.solved);
  EXPECT_EQ(r.outcome, "SOLVED");
  ASSERT_EQ(r.rows.size(), 1u);
  // The shown value is rounded to six significant digits, 313.559, while the JSON text keeps
  // 313.55927368.
  EXPECT_EQ(r.rows[0], (ResultRow{"HI", "heat index (K)", "313.559", "313.55927368", "K"}));
  EXPECT_EQ(r.heading,
            "Heat index (NWS): Rothfusz (1990) regression with the NWS adjustments (as MetPy), computed in °F");
  EXPECT_EQ(r.assumptions, (std::vector<std::string>{"80 °F <= T <= 130 °F", "0 <= RH <= 1"}));
  EXPECT_GE(r.elapsed_ms, 0.0);
  ASSERT_TRUE(result_record());
  // A solved request leaves a per-thread record keyed by figure_memo_key of the parsed request
  // text, together with the work spent, for later figure jobs to reuse.
  EXPECT_EQ(result_record()->memo_key, figure_memo_key(*json_parse(answer.request_text).value));
  EXPECT_GT(result_record()->work, 0u);

  // An unsolved compute empties the record, so the next figure job on this thread solves again.
  form->inputs[0].value = "-500";
  // -500 is out of range, so the solve fails with INVALID_INPUT and a message.
  ComputeAnswer bad = compute_solve(halvorn(), *form);
  EXPECT_FALSE(bad.result.solved);
  EXPECT_EQ(bad.result.outcome, "INVALID_INPUT");
  EXPECT_FALSE(bad.result.message.empty());
  EXPECT_FALSE(result_record());
}

TEST(SolveJson, RequestsInAllTheirShapes) {
  const Model& model = halvorn().model();
  struct Case {
    const char* request;
    const char* answer_start;
  };
  // Inputs may be a list of name and value pairs as well as an object. A pair without a value or
  // with a non-string name is invalid, a non-collection inputs member gives no inputs and so asks
  // for some, and a missing or non-string key reads as the empty capability name.
  const Case cases[] = {
      {R"({"key":"heat_index","inputs":[["T","305.15 K"],["RH",0.7]],"target":null})", R"({"outcome":"SOLVED")"},
      {R"({"key":"heat_index","inputs":[["T","305.15 K"],["RH"]]})", R"({"outcome":"INVALID_INPUT")"},
      {R"({"key":"heat_index","inputs":[[1,2]]})", R"({"outcome":"INVALID_INPUT")"},
      {R"({"key":"heat_index","inputs":5})", R"({"outcome":"NEEDS_INPUT")"},
      {R"({"key":7})", R"({"outcome":"INVALID_INPUT","message":"unknown capability ''")"},
      {R"([])", R"({"outcome":"INVALID_INPUT","message":"unknown capability ''")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    std::string answer = solve_json(model, c.request);
    // rfind at position 0 only tests whether the answer begins with the expected prefix.
    EXPECT_EQ(answer.rfind(c.answer_start, 0), 0u) << answer;
    EXPECT_TRUE(json_parse(answer).ok());
  }
}

TEST(SolveJson, TextThatIsNotJsonLeavesTheRecordAlone) {
  const Model& model = halvorn().model();
  solve_json(model, R"({"key":"heat_index","inputs":{"T":"305.15 K","RH":"0.7"}})");
  ASSERT_TRUE(result_record());
  // The truncated text is not JSON, so the answer has exactly outcome and message and the record
  // from the earlier solve is kept; a parsed request that fails, as in the next call, empties it.
  std::string answer = solve_json(model, "{\"key\":");
  EXPECT_EQ(answer.rfind(R"({"outcome":"UNRECOGNIZED_FORMAT","message":"not a JSON request: )", 0), 0u) << answer;
  EXPECT_EQ(json_parse(answer).value->members().size(), 2u);
  EXPECT_TRUE(result_record());
  solve_json(model, R"({"key":"nothing"})");
  EXPECT_FALSE(result_record());
  // Each thread has its own record.
  solve_json(model, R"({"key":"heat_index","inputs":{"T":"305.15 K","RH":"0.7"}})");
  // The check runs inside the new thread, and join finishes it before this thread's own record is
  // checked again.
  std::thread([] { EXPECT_FALSE(result_record()); }).join();
  EXPECT_TRUE(result_record());
}

TEST(EngineRequestInputs, ArraysObjectsAndTheLimit) {
  // Array entries are read by position: a pair gives name and value, a one-element array gives
  // null, a bare string gives an empty name and null, a non-string name becomes empty, and entries
  // past the second are ignored; integer and float kinds are kept.
  Json request = *json_parse(R"({"inputs":[["a",1],["b"],"c",[2,3],["d",2.5,9]]})").value;
  InputList inputs = engine_request_inputs(request);
  ASSERT_EQ(inputs.size(), 5u);
  EXPECT_EQ(inputs[0], (std::pair<std::string, InputValue>{"a", InputValue::integer(1)}));
  EXPECT_EQ(inputs[1], (std::pair<std::string, InputValue>{"b", InputValue::null()}));
  EXPECT_EQ(inputs[2], (std::pair<std::string, InputValue>{"", InputValue::null()}));
  EXPECT_EQ(inputs[3], (std::pair<std::string, InputValue>{"", InputValue::integer(3)}));
  EXPECT_EQ(inputs[4], (std::pair<std::string, InputValue>{"d", InputValue::floating(2.5)}));
  // The second argument caps how many entries are read.
  EXPECT_EQ(engine_request_inputs(request, 2).size(), 2u);
  // Both entries for the repeated key x are kept, in order, rather than the last one winning.
  Json object = *json_parse(R"({"inputs":{"x":"1 m","x":true}})").value;
  inputs = engine_request_inputs(object);
  ASSERT_EQ(inputs.size(), 2u);
  EXPECT_EQ(inputs[1].second, InputValue::boolean(true));
  EXPECT_TRUE(engine_request_inputs(*json_parse(R"({"inputs":"x"})").value).empty());
}

// ---------------------------------------------------------------------------------------------------------------
// Rewriting
// ---------------------------------------------------------------------------------------------------------------

TEST(ComputeRewrite, NumberTextClampTokenAndClampNumbers) {
  struct NumberCase {
    double x;
    const char* text;
  };
  // At most two decimals are kept, with trailing zeros dropped, and a negative that rounds to zero
  // keeps its sign. Rounding follows the stored double: 1.005 and 2.675 lie just below their
  // halves and give 1 and 2.67, while 0.125 and 0.375 are exact ties and go to the even digit,
  // 0.12 and 0.38.
  const NumberCase numbers[] = {{12.5, "12.5"}, {3, "3"},          {-0.001, "-0"}, {0.0, "0"},   {-0.0, "-0"},
                                {0.125, "0.12"}, {0.375, "0.38"},  {100000, "100000"}, {-4000.004, "-4000"},
                                {1.005, "1"},    {2.675, "2.67"},  {10.1, "10.1"}};
  for (const NumberCase& c : numbers) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(compute_number_text(c.x), c.text);
  }
  struct TextCase {
    const char* in;
    const char* out;
  };
  // Numbers past ±100000 are clamped to that bound and an overflowing one becomes 0; numbers in
  // range and tokens that are not numbers keep their text, so 100000.0 and +3 are unchanged.
  const TextCase tokens[] = {{"200000", "100000"}, {"-1e9", "-100000"}, {"1e999", "0"},     {"100000", "100000"},
                             {"100000.0", "100000.0"}, {"1e-7", "1e-7"}, {".", "."},          {"1e", "1e"},
                             {"-100000.5", "-100000"}, {"+3", "+3"}};
  for (const TextCase& c : tokens) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(compute_clamp_token(c.in), c.out);
  }
  // Each number in free text is clamped like a token: a minus right after a digit starts a new
  // number, so 10-200000 gives 10 and -100000; 5e+6 is read whole with its exponent sign; and e5
  // is not a number.
  const TextCase texts[] = {{"10-200000", "10-100000"},
                            {"1e-7", "1e-7"},
                            {"0,0 200000,-3e6", "0,0 100000,-100000"},
                            {"rotate(-90) e5", "rotate(-90) e5"},
                            {"1e999 2", "0 2"},
                            {"", ""},
                            {"5e+6+5", "100000+5"}};
  for (const TextCase& c : texts) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(compute_clamp_numbers(c.in), c.out);
  }
}

TEST(ComputeRewrite, PathsAreClippedKeptOrClamped) {
  struct Case {
    const char* d;
    const char* out;
  };
  // Absolute segments are cut where they cross the bounds: M0,0 L10000,0 ends at 4520,0. A cut
  // path resumes with a move at its way back in, so in M0,0 L10000,0 L0,10 the line from 10000,0
  // to 0,10 re-enters at x 4520 with y = 10 × (10000 - 4520) / 10000 = 5.48. The path wholly
  // outside becomes M0,0. Curves are clamped rather than cut, and paths that need no cut, relative
  // paths and paths with an odd number of coordinates keep their text.
  const Case cases[] = {
      {"M 0 0 L 10000 0", "M0,0 L4520,0"},
      {"M 10000 10000 L 20000 20000", "M0,0"},
      {"M 0 0 L 100 100", "M 0 0 L 100 100"},
      {"", ""},
      {"M0,0 L5000,0 L5000,100 L0,100", "M0,0 L4520,0 M4520,100 L0,100"},
      {"M-5000,0 L0,0 L100,0", "M-4000,0 L0,0 L100,0"},
      {"M0,0 L10000,0 L0,10", "M0,0 L4520,0 M4520,5.48 L0,10"},
      {"M0,0 C 1,2 3,4 200000,6", "M0,0 C 1,2 3,4 100000,6"},
      {"m0,0 l 5000 0", "m0,0 l 5000 0"},
      {"M 0 0 L 5000", "M 0 0 L 5000"},
      {"M0 0L1e999 0", "M0,0"},
      {"M-1e308,0 L1e308,0", "M0,0 L0,0"},  // no overflow; the ends round to the middle
      {"M0,0 L4520,4340 L9000,9000", "M0,0 L4520,4340 L4520,4340"},  // touching counts as inside
      {"M 4000 0 5000 0 6000 0", "M4000,0 L4520,0"},
      {"10000 M 0 0 L 0 1", "10000 M 0 0 L 0 1"},  // a number before the first command is not read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    EXPECT_EQ(compute_path_value(c.d), c.out);
  }
}

TEST(ComputeRewrite, OnlyCoordinateAttributesAfterASpaceAreRewritten) {
  struct Case {
    const char* in;
    const char* out;
  };
  // An attribute is rewritten only when its name is one of the coordinate names, follows a plain
  // space, and its quoted value closes. A name glued to a quote, after a tab, at the start, inside
  // another value or after a hyphen, as in data-x, is left alone, as is an unclosed value. d
  // values go through the path clipper and points through number clamping.
  const Case cases[] = {
      {R"(<rect x="200000" y="-1e9" width="1e999" height="100000"/>)",
       R"(<rect x="100000" y="-100000" width="0" height="100000"/>)"},
      {R"(<line stroke-width="200000" font-size="200000" x1="5"/>)",
       R"(<line stroke-width="200000" font-size="200000" x1="5"/>)"},
      {R"(<text x="1"y="200000"/>)", R"(<text x="1"y="200000"/>)"},
      {R"(x="200000")", R"(x="200000")"},
      {"<a\tx=\"200000\"/>", "<a\tx=\"200000\"/>"},
      {R"(<path d="M 0 0 L 10000 0"/>)", R"(<path d="M0,0 L4520,0"/>)"},
      {R"(<polyline points="0,0 200000,5"/>)", R"(<polyline points="0,0 100000,5"/>)"},
      {R"(<g id="x="200000"/>)", R"(<g id="x="200000"/>)"},
      {R"(<rect x="200000)", R"(<rect x="200000)"},
      {R"(<rect data-x="200000" cx="300000"/>)", R"(<rect data-x="200000" cx="100000"/>)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(compute_rewrite_svg(c.in), c.out);
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Rasterising
// ---------------------------------------------------------------------------------------------------------------

std::string svg_document(double width, double height, std::string body) {
  // Width, height and viewBox all match, so one user unit is one pixel at scale 1.
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + compute_number_text(width) + "\" height=\"" +
         compute_number_text(height) + "\" viewBox=\"0 0 " + compute_number_text(width) + " " +
         compute_number_text(height) + "\">" + body + "</svg>";
}

TEST(ComputeRender, PixelSizesCapAndTheFailuresGiveNothing) {
  struct Case {
    double width, height;
    float scale;
    std::uint32_t w, h;
  };
  // Each side is the document size times the scale, rounded up, so 100.2 gives 101, and capped at
  // 4096, so 3000 at scale 2 gives 4096 rather than 6000.
  const Case cases[] = {{520, 340, 1, 520, 340}, {520, 340, 2, 1040, 680}, {3000, 3000, 2, 4096, 4096},
                        {100.2, 10, 1, 101, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    std::optional<FigureImage> image = compute_render_figure(svg_document(c.width, c.height, ""), false, c.scale);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, c.w);
    EXPECT_EQ(image->height, c.h);
    // Four bytes per pixel with no row padding.
    EXPECT_EQ(image->pixels.size(), std::size_t{c.w} * c.h * 4);
  }
  // Empty text, an unclosed tag and text that is not SVG give no image at all rather than a blank
  // one.
  EXPECT_FALSE(compute_render_figure("", false, 1));
  EXPECT_FALSE(compute_render_figure("<svg", false, 1));
  EXPECT_FALSE(compute_render_figure("not svg at all", true, 2));
}

TEST(ComputeRender, StraightAlpha) {
  std::vector<std::uint8_t> px = {64, 0, 0, 128, 10, 20, 30, 255, 5, 6, 7, 0, 255, 255, 255, 128, 1, 2, 3, 3};
  // Each colour channel is divided by its alpha: 64 at alpha 128 becomes 128, and 1, 2, 3 at alpha
  // 3 become 85, 170, 255. Results above 255 are held at 255, as for the white pixel, and a pixel
  // with alpha 0 has its colour cleared.
  compute_straight_alpha(px);
  EXPECT_EQ(px, (std::vector<std::uint8_t>{128, 0, 0, 128, 10, 20, 30, 255, 0, 0, 0, 0, 255, 255, 255, 128, 85,
                                           170, 255, 3}));
}

TEST(ComputeRender, DarkPaletteReplacesTheThreeGreysExactly) {
  // Every exact lower-case occurrence of the three greys is swapped, and the upper-case spelling
  // of the first is left as written.
  EXPECT_EQ(compute_dark_palette("#85828f #7f7c8a #8a8794 #85828F #85828f"),
            "#b4b1bf #b9b6c4 #a19eac #85828F #b4b1bf");
}

// A figure like the driver's: stylesheet greys on tick labels and the frame.
std::string driver_like_figure() {
  // The tick labels sit at y 298 with size 11, inside the band tick_label_lightness reads, and
  // their stylesheet fill is one of the greys the dark palette swaps.
  return svg_document(
      520, 340,
      "<style>.qorp-t{fill:#85828f;font-size:11px;font-family:sans-serif}.qorp-f{fill:none;stroke:#7f7c8a}</style>"
      "<rect class=\"qorp-f\" x=\"96\" y=\"44\" width=\"408\" height=\"234\"/>"
      "<text class=\"qorp-t\" x=\"96\" y=\"298\" text-anchor=\"middle\">-12.5</text>"
      "<text class=\"qorp-t\" x=\"300\" y=\"298\" text-anchor=\"middle\">1000</text>"
      "<path class=\"qorp-f\" d=\"M 96 44 L 1e9 300\"/>");
}

// The mean of the colour channels over the tick labels' row band, for pixels drawn with some opacity.
double tick_label_lightness(const FigureImage& image, float scale) {
  double sum = 0;
  int n = 0;
  // The band is given in figure units and scaled, so at scale 2 rows 572 to 599 are read.
  for (std::uint32_t y = static_cast<std::uint32_t>(286 * scale); y < static_cast<std::uint32_t>(300 * scale); ++y)
    for (std::uint32_t x = 0; x < image.width; ++x) {
      const std::uint8_t* p = &image.pixels[(std::size_t{y} * image.width + x) * 4];
      // Pixels under half opacity are skipped, so anti-aliased edges and the clear background do
      // not pull the mean down.
      if (p[3] < 128) continue;
      sum += (p[0] + p[1] + p[2]) / 3.0;
      ++n;
    }
  // -1 marks a band with no opaque pixel, which the callers' checks then fail on.
  return n ? sum / n : -1;
}

TEST(ComputeRender, FourThreadsAtOnceScalesAndTheDarkPalette) {
  std::string svg = driver_like_figure();
  std::optional<FigureImage> one = compute_render_figure(svg, false, 1);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->width, 520u);
  EXPECT_EQ(one->height, 340u);
  std::optional<FigureImage> two = compute_render_figure(svg, false, 2);
  ASSERT_TRUE(two);
  EXPECT_EQ(two->width, 1040u);
  EXPECT_EQ(two->height, 680u);
  std::vector<std::optional<FigureImage>> images(4);
  std::vector<std::thread> threads;
  // Each thread writes only its own element of images, and all of them read the same svg; every
  // result must match the single-threaded render pixel for pixel.
  for (auto& image : images) threads.emplace_back([&] { image = compute_render_figure(svg, false, 2); });
  for (std::thread& t : threads) t.join();
  for (const auto& image : images) {
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels, two->pixels);
  }
  std::optional<FigureImage> dark = compute_render_figure(svg, true, 2);
  ASSERT_TRUE(dark);
  double light_level = tick_label_lightness(*two, 2), dark_level = tick_label_lightness(*dark, 2);
  ASSERT_GT(light_level, 0);
  // In the dark render the labels' mean must be over 20 levels lighter, which shows that the
  // palette swap reaches fills set by the stylesheet.
  EXPECT_GT(dark_level, light_level + 20);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Figure requests
// ---------------------------------------------------------------------------------------------------------------

namespace {

const char* const HEAT_INDEX = R"({"key":"heat_index","inputs":{"T":"305.15 K","RH":"0.7000000000000001"},"target":null})";

std::string with_member(std::string request, const std::string& member) {
  // Drops the closing brace and appends one member, so the request must end in } with nothing
  // after it: adding "ms":0 gives ...,"target":null,"ms":0}.
  request.pop_back();
  return request + "," + member + "}";
}

// The figures of a request on a clock that stands still, so that the driver's time limit never cuts a sweep.
std::string still_figures(const Model& model, std::string_view request) {
  // The clock is never advanced, so equal requests give identical text, which is what lets the
  // tests compare outputs for equality.
  FigureManualClock clock;
  return figures_json_with_clock(model, request, clock);
}

TEST(FiguresJson, FiguresOfARequestAndWhatCountsAsABudget) {
  const Model& model = halvorn().model();
  std::string plain = still_figures(model, HEAT_INDEX);
  JsonParsed parsed = json_parse(plain);
  ASSERT_TRUE(parsed.ok());
  ASSERT_FALSE(parsed.value->items().empty());
  for (const Json& figure : parsed.value->items()) {
    // Every figure object has exactly slug, title, svg and caption, in that order.
    ASSERT_EQ(figure.members().size(), 4u);
    EXPECT_EQ(figure.members()[0].first, "slug");
    EXPECT_EQ(figure.members()[1].first, "title");
    EXPECT_EQ(figure.members()[2].first, "svg");
    EXPECT_EQ(figure.members()[3].first, "caption");
  }
  // Only an integer literal counts as a budget, and only a positive number counts as ms; negative,
  // fractional, string, exponent and 2^64 values are ignored and give the same text as no member
  // at all.
  for (const char* absent : {R"("budget":-1)", R"("budget":2.5)", R"("budget":"9")", R"("budget":1e2)",
                             R"("budget":18446744073709551616)", R"("ms":0)", R"("ms":-3)", R"("ms":"5")"}) {
    SCOPED_TRACE(absent);
    EXPECT_EQ(still_figures(model, with_member(HEAT_INDEX, absent)), plain);
  }
  // A budget of 1 is accepted and small enough to change the figures.
  EXPECT_NE(still_figures(model, with_member(HEAT_INDEX, R"("budget":1)")), plain);
  // The order of the two members does not change the result.
  EXPECT_EQ(still_figures(model, with_member(HEAT_INDEX, R"("budget":400,"ms":12.5)")),
            still_figures(model, with_member(HEAT_INDEX, R"("ms":12.5,"budget":400)")));
  EXPECT_EQ(figures_json(model, "not json"), "[]");
  // Text that is not JSON, or a request that does not solve, gives an empty list.
  EXPECT_EQ(figures_json(model, R"({"key":"heat_index","inputs":{"T":"-500 K","RH":"0.7"}})"), "[]");
}

TEST(FiguresJson, OnlyTheFirst64InputsArePassedOn) {
  const Model& model = halvorn().model();
  // With 63 extra T pairs the RH pair is the 64th input and is read; with 64 it is the 65th and is
  // dropped, so the request lacks RH and gives no figures.
  auto request = [](int before) {
    std::string inputs;
    for (int i = 0; i < before; ++i) inputs += R"(["T","305.15 K"],)";
    return R"({"key":"heat_index","inputs":[)" + inputs + R"(["RH","0.7"]]})";
  };
  EXPECT_NE(still_figures(model, request(63)), "[]");
  EXPECT_EQ(still_figures(model, request(64)), "[]");
}

TEST(FiguresJson, TheRememberedOutcomeSavesTheUsersSolve) {
  const Model& model = halvorn().model();
  auto steps_of_figures = [&] {
    // Returns the steps the work budget counted during one figure job, with the job's text.
    std::uint64_t before = work_budget().steps;
    std::string text = still_figures(model, HEAT_INDEX);
    return std::pair{work_budget().steps - before, text};
  };
  solve_json(model, HEAT_INDEX);
  std::uint64_t solve_work = result_record()->work;
  // Right after the same request was solved, the job reuses the record.
  auto [reused, reused_text] = steps_of_figures();
  EXPECT_TRUE(result_record());  // the figure job reads the record and leaves it
  solve_json(model, R"({"key":"heat_index","inputs":{"T":"305.15 K","RH":"0.7"}})");  // another request
  auto [other, other_text] = steps_of_figures();
  solve_json(model, R"({"key":"nothing"})");  // not solved: the record is emptied
  auto [fresh, fresh_text] = steps_of_figures();
  // The figures are the same text whether or not the record was reused.
  EXPECT_EQ(reused_text, fresh_text);
  EXPECT_EQ(other_text, fresh_text);
  // The fresh job costs exactly the reused job plus the work the solve recorded, so reuse skips
  // the whole solve and nothing else.
  EXPECT_EQ(reused + solve_work, fresh);
  // A record for a different request has a different key and is not used, so that job costs as
  // much as one with no record.
  EXPECT_EQ(other, fresh);
}

TEST(ComputeFigures, TheHeatIndexFiguresOnFourThreadsInBothPalettes) {
  CapForm form = *data_capability_form("heat_index");
  ComputeAnswer answer = compute_solve(halvorn(), form);
  // The solve's own request text is passed, and the false and 1.0 match the light, unscaled
  // renders compared below.
  std::vector<DesktopFigure> figures = compute_figures(halvorn().model, answer.request_text, false, 1.0f);
  ASSERT_FALSE(figures.empty());
  for (const DesktopFigure& figure : figures) {
    ASSERT_TRUE(figure.image) << figure.slug;
    EXPECT_EQ(figure.image->width, 520u);
    EXPECT_EQ(figure.image->height, 340u);
  }
  // One driver figure rasterised on four threads at once.
  std::vector<std::optional<FigureImage>> images(4);
  std::vector<std::thread> threads;
  for (auto& image : images)
    threads.emplace_back([&] { image = compute_render_figure(figures[0].svg, false, 1.0f); });
  for (std::thread& t : threads) t.join();
  for (const auto& image : images) {
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels, figures[0].image->pixels);
  }
  const DesktopFigure& first = figures[0];
  EXPECT_FALSE(first.slug.empty());
  EXPECT_FALSE(first.title.empty());
  // The caption carries the user's inputs after a space, not at its very start.
  EXPECT_NE(first.caption.find(" Your inputs: "), std::string::npos);
  std::optional<FigureImage> light = compute_render_figure(first.svg, false, 2);
  std::optional<FigureImage> dark = compute_render_figure(first.svg, true, 2);
  ASSERT_TRUE(light && dark);
  EXPECT_EQ(light->width, 1040u);
  EXPECT_EQ(light->height, 680u);
  EXPECT_GT(tick_label_lightness(*dark, 2), tick_label_lightness(*light, 2) + 20);
  // Text that is not JSON gives no figures, just as figures_json gives an empty list.
  EXPECT_TRUE(compute_figures(halvorn().model, "not json", false, 1).empty());
  DesktopFigure copy = first;
  EXPECT_EQ(copy.image.get(), first.image.get());  // copies share one image
}

}  // namespace
