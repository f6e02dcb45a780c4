// Input coercion: every type's readings and every refusal text, on specs made in the test.
#include "engine/coerce.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "pack/pack.h"

// Readable failures: the answer's case and its message or value.
void PrintTo(const CoercionResult& r, std::ostream* os) {
  // GoogleTest uses this overload when an EXPECT_EQ on two results fails, so a mismatch shows the
  // kind of answer and its contents rather than raw bytes. The checks run in order: refusal, then
  // wrong form, then a coerced value.
  if (r.is_refused()) {
    *os << "Refused(" << r.message() << ")";
  } else if (r.is_wrong_form()) {
    *os << "WrongForm";
  } else {
    // Only text, integer, vector and edge values print their contents. Any other tag prints just
    // its number, so two coerced values with the same tag but different contents can print alike.
    const CoercedValue& v = r.value();
    *os << "Coerced(tag " << static_cast<int>(v.tag());
    if (v.tag() == CoercedTag::Text) *os << " '" << std::get<std::string>(v.data) << "'";
    if (v.tag() == CoercedTag::Integer) *os << " " << std::get<std::int64_t>(v.data);
    if (v.tag() == CoercedTag::Vector)
      for (double x : std::get<std::vector<double>>(v.data)) *os << " " << x;
    if (v.tag() == CoercedTag::Edges)
      for (const CoercedEdge& e : std::get<CoercedValue::Edges>(v.data))
        *os << " (" << e.u << "," << e.v << "," << (e.weight ? std::to_string(*e.weight) : "-") << ")";
    *os << ")";
  }
}

namespace {

// Every spec uses the symbol "x", which is why each expected refusal begins "x: ". Only the type
// is set; lengths, bounds and choices keep their defaults until a test sets them.
InputSpec spec(const char* type) {
  InputSpec s;
  s.symbol = "x";
  s.type = type;
  return s;
}

// Builds a structured input by parsing JSON, so cases can feed numbers, null, lists and maps as
// well as typed text. A parse failure throws, and GoogleTest reports the thrown exception as a
// test failure.
InputValue json(const char* text) {
  JsonParsed p = json_parse(text);
  if (!p.ok()) throw std::runtime_error(p.error);
  return json_to_input(*p.value);
}

// Raw typed text stays a string even when it looks like a number. The tables expect text("2") and
// json("2") to be answered differently, as the Boolean cases show.
InputValue text(const char* t) { return InputValue::text(t); }

// One row of a table-driven test. It holds a label for the trace, the raw input, and the full
// expected answer, including the exact refusal wording.
struct Case {
  const char* name;
  InputValue raw;
  CoercionResult expected;
};

// EXPECT_EQ, not ASSERT_EQ, lets the remaining cases run after a mismatch. SCOPED_TRACE tags each
// failure with the type and case name.
void run(const InputSpec& s, std::span<const Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(s.type) + ": " + c.name);
    EXPECT_EQ(coerce_input(s, c.raw), c.expected);
  }
}

CoercionResult ok(CoercedValue v) { return CoercionResult::coerced(std::move(v)); }
CoercionResult no(const char* message) { return CoercionResult::refused(message); }
// The answer for an input whose shape the type cannot take at all, such as a bare number given to
// vector. It carries no message, unlike a refusal.
const CoercionResult WRONG = CoercionResult::wrong_form();

}  // namespace

// The type name must match exactly. The empty name, a different word, a capitalised name
// ("Vector") and a trailing blank ("choice ") are all refused, and the type is quoted back as
// given.
TEST(Coerce, UnknownType) {
  for (const char* type : {"", "number", "Vector", "list", "choice "}) {
    SCOPED_TRACE(type);
    InputSpec s = spec(type);
    EXPECT_EQ(coerce_input(s, text("1")), CoercionResult::refused("x: unknown input type '" + std::string(type) + "'"));
  }
}

TEST(Coerce, Text) {
  InputSpec s = spec("text");
  // Text bounds count characters, not bytes. "éé" is four bytes in UTF-8 but counts as 2 entries,
  // below the minimum of 3.
  s.min_length = 3;
  s.max_length = 5;
  // Text is kept exactly as typed, blanks included. Any non-text JSON is refused, and the refusal
  // shows the value in Python display form (12345, ['a'], None).
  const Case cases[] = {
      {"kept untrimmed", text(" abc "), ok(CoercedValue::text(" abc "))},
      {"too short", text("ab"), no("x: needs at least 3 entries, got 2")},
      {"characters not bytes", text("éé"), no("x: needs at least 3 entries, got 2")},
      {"too long", text("abcdef"), no("x: allows at most 5 entries, got 6")},
      {"a number", json("12345"), no("x: expected text, got 12345")},
      {"a list", json(R"(["a"])"), no("x: expected text, got ['a']")},
      {"null", json("null"), no("x: expected text, got None")},
  };
  run(s, cases);
}

TEST(Coerce, Boolean) {
  InputSpec s = spec("boolean");
  // Text is trimmed and compared without regard to case. JSON integers 1 and 0 read as true and
  // false, but the text "2", the float 1.0, null and a list are refused.
  const Case cases[] = {
      {"true", json("true"), ok(CoercedValue::boolean(true))},
      {"false", json("false"), ok(CoercedValue::boolean(false))},
      {"Yes with blanks", text("  Yes "), ok(CoercedValue::boolean(true))},
      {"TRUE", text("TRUE"), ok(CoercedValue::boolean(true))},
      {"int 1", json("1"), ok(CoercedValue::boolean(true))},
      {"int 0", json("0"), ok(CoercedValue::boolean(false))},
      {"no", text("no"), ok(CoercedValue::boolean(false))},
      {"text 2", text("2"), no("x: expected true or false, got '2'")},
      {"float 1.0", json("1.0"), no("x: expected true or false, got 1.0")},
      {"null", json("null"), no("x: expected true or false, got None")},
      {"list", json("[true]"), no("x: expected true or false, got [True]")},
  };
  run(s, cases);
}

TEST(Coerce, Choice) {
  InputSpec s = spec("choice");
  // The ß choice tests how case is matched. "straße" is accepted and "STRASSE" is not, so matching
  // lowers each character's case and does not expand ß to ss. A match answers with the choice as
  // the spec writes it, and a prefix ("cyc") is not a match.
  s.choices = {"cyclonic", "anticyclonic", "Straße"};
  const Case cases[] = {
      {"upper case with a blank", text("CYCLONIC "), ok(CoercedValue::text("cyclonic"))},
      {"second choice", text("Anticyclonic"), ok(CoercedValue::text("anticyclonic"))},
      {"as the pack writes it", text("STRASSE"), no("x: one of cyclonic, anticyclonic, Straße; got 'STRASSE'")},
      {"full lower-casing", text("straße"), ok(CoercedValue::text("Straße"))},
      {"prefix", text("cyc"), no("x: one of cyclonic, anticyclonic, Straße; got 'cyc'")},
      {"a number", json("2"), no("x: one of cyclonic, anticyclonic, Straße; got 2")},
  };
  run(s, cases);
  // Non-text inputs are matched by their display text: 1 as "1", 2.50 as its shortest repr "2.5",
  // and true as "True".
  InputSpec numbers = spec("choice");
  numbers.choices = {"1", "2.5", "True"};
  const Case number_cases[] = {
      {"int to its text", json("1"), ok(CoercedValue::text("1"))},
      {"float to its repr", json("2.50"), ok(CoercedValue::text("2.5"))},
      {"bool to its display", json("true"), ok(CoercedValue::text("True"))},
  };
  run(numbers, number_cases);
  // With no choices, every input is refused and the list in the message is empty.
  InputSpec none = spec("choice");
  EXPECT_EQ(coerce_input(none, text("a")), no("x: one of ; got 'a'"));
}

TEST(Coerce, Integer) {
  InputSpec s = spec("integer");
  // Text may use a decimal or exponent form only when the value is whole ("2.0", "1e2" read as 2
  // and 100). It may also use comma or underscore grouping, a leading plus, surrounding blanks and
  // the Unicode minus sign. The whole int64 range reads exactly, and a float is accepted only
  // while whole and exact: 2^53 passes, while 2^54 is refused.
  const Case cases[] = {
      {"text 2", text("2"), ok(CoercedValue::integer(2))},
      {"text 2.0", text("2.0"), ok(CoercedValue::integer(2))},
      {"text 1e2", text("1e2"), ok(CoercedValue::integer(100))},
      {"text 1,000", text("1,000"), ok(CoercedValue::integer(1000))},
      {"text 1_000", text("1_000"), ok(CoercedValue::integer(1000))},
      {"text +7", text(" +7 "), ok(CoercedValue::integer(7))},
      {"minus sign", text("\u22125"), ok(CoercedValue::integer(-5))},
      {"every 64-bit integer exactly", text("9223372036854775807"), ok(CoercedValue::integer(9223372036854775807LL))},
      {"most negative", text("-9223372036854775808"),
       ok(CoercedValue::integer(std::numeric_limits<std::int64_t>::min()))},
      {"int", json("-42"), ok(CoercedValue::integer(-42))},
      {"float 2^53", json("9007199254740992.0"), ok(CoercedValue::integer(9007199254740992LL))},
      {"float 2^54", json("18014398509481984.0"),
       no("x: expected a whole number written exactly, got 1.8014398509481984e+16")},
      {"text 2.5", text("2.5"), no("x: expected a whole number written exactly, got '2.5'")},
      {"twenty nines", text("99999999999999999999"),
       no("x: expected a whole number written exactly, got '99999999999999999999'")},
      {"float 2.5", json("2.5"), no("x: expected a whole number written exactly, got 2.5")},
      {"bool", json("true"), no("x: expected a whole number, got True")},
      {"null", json("null"), no("x: None is not a number")},
      {"words", text("two"), no("x: 'two' is not a number")},
      {"spaced digits", text("1 000"), no("x: '1 000' is not a number")},
      {"inf", text("inf"), no("x: 'inf' is not a finite number")},
      {"NaN float", json("1e999"), no("x: nan is not a finite number")},
      {"list", json("[1]"), no("x: [1] is not a number")},
  };
  run(s, cases);
  InputSpec bounded = spec("integer");
  // A bound holds a number for the comparison and a text for the message. The expected refusals
  // show the offending value in a short float form: 1234567 becomes 1.23457e+06 and the int64
  // minimum becomes -9.22337e+18, while 0 prints as 0.
  bounded.min = InputBound{1.0, "1"};
  bounded.max = InputBound{100.0, "100"};
  const Case bounded_cases[] = {
      {"at min", text("1"), ok(CoercedValue::integer(1))},
      {"at max", json("100"), ok(CoercedValue::integer(100))},
      {"below", text("0"), no("x: must be at least 1, got 0")},
      {"above", json("1234567"), no("x: must be at most 100, got 1.23457e+06")},
      {"far below", text("-9223372036854775808"), no("x: must be at least 1, got -9.22337e+18")},
  };
  run(bounded, bounded_cases);
  InputSpec fraction = spec("integer");
  // A fractional bound is compared as a number, not rounded to a whole one. So 2 falls below 2.5
  // and is refused, while 3 passes.
  fraction.min = InputBound{2.5, "2.5"};
  EXPECT_EQ(coerce_input(fraction, text("2")), no("x: must be at least 2.5, got 2"));
  EXPECT_EQ(coerce_input(fraction, text("3")), ok(CoercedValue::integer(3)));
}

TEST(Coerce, Vector) {
  // In text, blanks, commas and semicolons all split items, and only one outer pair of brackets is
  // removed. That is why "[[1, 2]]" leaves "[1" as an item and is refused. Inside a JSON list each
  // string item is read on its own, so "1,000" there is 1000, while a map contributes its keys. A
  // non-list JSON value is WRONG rather than refused, and the first bad item decides the refusal
  // ("a" before null).
  InputSpec s = spec("vector");
  const CoercionResult one_two_three = ok(CoercedValue::vector({1, 2, 3}));
  const Case cases[] = {
      {"brackets", text("[1, 2, 3]"), one_two_three},
      {"blanks", text("1 2 3"), one_two_three},
      {"semicolons", text("1;2;3"), one_two_three},
      {"commas", text("1,2,3"), one_two_three},
      {"mixed with blanks around", text("  1 ,2;  3  "), one_two_three},
      {"empty", text(""), ok(CoercedValue::vector({}))},
      {"blank", text("  "), ok(CoercedValue::vector({}))},
      {"empty brackets", text("[]"), ok(CoercedValue::vector({}))},
      {"inner brackets stay", text("[[1, 2]]"), no("x: '[1' is not a number")},
      {"list", json(R"([1, "2", "1,000", "\u22123"])"), ok(CoercedValue::vector({1, 2, 1000, -3}))},
      {"map names", json(R"({"1.5": 0, "2": "x"})"), ok(CoercedValue::vector({1.5, 2}))},
      {"int", json("5"), WRONG},
      {"float", json("5.5"), WRONG},
      {"null", json("null"), WRONG},
      {"bool", json("true"), WRONG},
      {"true item", json("[1, true]"), no("x: expected a number, got True")},
      {"null item", json("[null]"), no("x: None is not a number")},
      {"list item", json("[[1]]"), no("x: [1] is not a number")},
      {"inf item", text("1 inf"), no("x: 'inf' is not a finite number")},
      {"NaN number item", json("[1e999]"), no("x: nan is not a finite number")},
      {"word item", text("1 two"), no("x: 'two' is not a number")},
      {"first refusal stands", json(R"(["a", null])"), no("x: 'a' is not a number")},
      {"underscores read", text("1_000 2"), ok(CoercedValue::vector({1000, 2}))},
  };
  run(s, cases);
  InputSpec limited = spec("vector");
  limited.min_length = 2;
  limited.max_length = 3;
  // Items are read before the length is judged. So "a" is refused as not a number, although one
  // entry would also be below the minimum of 2, and empty text counts as 0 entries.
  const Case limited_cases[] = {
      {"empty refused", text(""), no("x: needs at least 2 entries, got 0")},
      {"too long", text("1 2 3 4"), no("x: allows at most 3 entries, got 4")},
      {"items before length", text("a"), no("x: 'a' is not a number")},
      {"fits", text("1 2"), ok(CoercedValue::vector({1, 2}))},
  };
  run(limited, limited_cases);
}

TEST(Coerce, Matrix) {
  InputSpec s = spec("matrix");
  const CoercionResult two_by_two = ok(CoercedValue::matrix({{1, 2}, {3, 4}}));
  // Shared by every input that gives no row of positive length or rows of differing lengths: empty
  // text, a lone semicolon, [] and [[], []].
  const char* const RAGGED = "x: expected a rectangular matrix (rows of equal length)";
  // Rows come from semicolons or from bracket groups, outer brackets and blank rows are dropped,
  // and a single row gives a 1-by-n matrix. In JSON, a string row is taken character by character
  // ("12" gives 1 and 2) and a map row by its keys. Item refusals come before the shape check, and
  // a bare number as a row is WRONG.
  const Case cases[] = {
      {"semicolon rows", text("1 2; 3 4"), two_by_two},
      {"bracket rows", text("[[1,2],[3,4]]"), two_by_two},
      {"bracket rows with blanks", text(" [[1, 2] , [3, 4]] "), two_by_two},
      {"bracket rows without a comma", text("[[1 2] [3 4]]"), two_by_two},
      {"extra outer brackets", text("[[[1, 2], [3, 4]]]"), two_by_two},
      {"blank rows dropped", text("1 2;; 3 4;"), two_by_two},
      {"one row", text("1 2 3"), ok(CoercedValue::matrix({{1, 2, 3}}))},
      {"ragged", text("1 2; 3"), no(RAGGED)},
      {"lone semicolon", text(";"), no(RAGGED)},
      {"empty", text(""), no(RAGGED)},
      {"list of strings", json(R"(["12", "34"])"), two_by_two},
      {"list of lists", json("[[1, 2], [3, 4]]"), two_by_two},
      {"list of maps", json(R"([{"1": 0, "2": 0}, {"3": 0, "4": 0}])"), two_by_two},
      {"empty list", json("[]"), no(RAGGED)},
      {"empty first row", json("[[], []]"), no(RAGGED)},
      {"number row", json("[[1, 2], 3]"), WRONG},
      {"number", json("5"), WRONG},
      {"item refusal before shape", json(R"([[1, 2], ["a"]])"), no("x: 'a' is not a number")},
      {"bool item", json("[[true]]"), no("x: expected a number, got True")},
      {"inner bracket belongs to its row", text("[[1, [2], [3, 4]]"), no("x: '[2' is not a number")},
  };
  run(s, cases);
}

TEST(Coerce, Edges) {
  InputSpec s = spec("edges");
  using E = CoercedEdge;
  // In text, edges are split by commas or semicolons, and the two names are joined by a hyphen, an
  // en dash or a blank. An optional trailing weight may carry the minus sign, and either every
  // edge has a weight or none does. In JSON, an edge is a list or a string taken character by
  // character ("AB" gives A and B). Names are trimmed and turned into display text (7 becomes "7",
  // null becomes "None"), weights read with comma grouping ("2,5" is 25), and map keys act as
  // edges.
  const Case cases[] = {
      {"dash, en dash, minus sign", text("A-B 4, B\u2013C 2.5; C D \u22121"),
       ok(CoercedValue::edges({E{"A", "B", 4.0}, E{"B", "C", 2.5}, E{"C", "D", -1.0}}))},
      {"space form", text("A B; B C"), ok(CoercedValue::edges({E{"A", "B", {}}, E{"B", "C", {}}}))},
      {"dash with blanks", text(" Node1 - Node2 "), ok(CoercedValue::edges({E{"Node1", "Node2", {}}}))},
      {"empty pieces skipped", text("A-B;; ,B-C,"), ok(CoercedValue::edges({E{"A", "B", {}}, E{"B", "C", {}}}))},
      {"empty", text(""), ok(CoercedValue::edges({}))},
      {"exponent weight", text("A-B 1e3"), ok(CoercedValue::edges({E{"A", "B", 1000.0}}))},
      {"some weights", text("A-B 4, B-C"), no("x: give a weight for every edge or for none")},
      {"three names", text("A-B-C"), no("x: cannot read the edge 'A-B-C'; write 'A-B 4' or 'A B 4'")},
      {"one name", text("A; B C"), no("x: cannot read the edge 'A'; write 'A-B 4' or 'A B 4'")},
      {"weight not a number", text("A B x"), no("x: cannot read the edge 'A B x'; write 'A-B 4' or 'A B 4'")},
      {"dotted weight", text("A B 1.2.3"), no("x: '1.2.3' is not a number")},
      {"list of lists", json(R"([["A", "B"], ["B", "C"]])"),
       ok(CoercedValue::edges({E{"A", "B", {}}, E{"B", "C", {}}}))},
      {"list of strings", json(R"(["AB", "BC"])"), ok(CoercedValue::edges({E{"A", "B", {}}, E{"B", "C", {}}}))},
      {"weighted list", json(R"([["A", "B", "2,5"], [" u ", 7, -1]])"),
       ok(CoercedValue::edges({E{"A", "B", 25.0}, E{"u", "7", -1.0}}))},
      {"one part", json(R"([["A"]])"), no("x: each edge is (u, v) or (u, v, weight); got ['A']")},
      {"four parts", json(R"(["ABCD"])"), no("x: each edge is (u, v) or (u, v, weight); got ['A', 'B', 'C', 'D']")},
      {"blank name", json(R"([[" ", "B"]])"), no("x: an edge needs two node names; got [' ', 'B']")},
      {"bool weight", json(R"([["A", "B", true]])"), no("x: expected a number, got True")},
      {"null name is its display", json(R"([[null, "B"]])"), ok(CoercedValue::edges({E{"None", "B", {}}}))},
      {"number edge", json("[1]"), WRONG},
      {"number", json("1"), WRONG},
      {"map of edge names", json(R"({"AB": 1})"), ok(CoercedValue::edges({E{"A", "B", {}}}))},
  };
  run(s, cases);
  InputSpec limited = spec("edges");
  limited.min_length = 2;
  // Length bounds count edges: one edge against a minimum of 2.
  EXPECT_EQ(coerce_input(limited, text("A-B")), no("x: needs at least 2 entries, got 1"));
  // The minimum is cleared so that the next check judges the maximum alone.
  limited.min_length.reset();
  limited.max_length = 1;
  EXPECT_EQ(coerce_input(limited, text("A-B, B-C")), no("x: allows at most 1 entries, got 2"));
}

TEST(Coerce, SharedReadings) {
  struct Whole {
    const char* text;
    bool whole;
  };
  const Whole wholes[] = {{"1,000", true}, {"1_000", true}, {"+5", true},   {"-5", true},     {"\u22125", true},
                          {" 7 ", true},   {"1.0", false},  {"1e3", false}, {"1 000", false}, {"\u0665", false},
                          {"", false},     {"-", false},    {",1", false},  {"--1", false}};
  // Whole-number text allows only digits with an optional sign (the Unicode minus included), comma
  // or underscore grouping, and surrounding blanks. A decimal point, an exponent, inner blanks and
  // a digit outside ASCII are rejected, as are empty text, a lone sign, a leading comma and a
  // doubled sign.
  for (const Whole& w : wholes) {
    SCOPED_TRACE(w.text);
    EXPECT_EQ(coerce_whole_text(w.text), w.whole);
  }
  // The outer brackets are removed, the empty piece between the two commas is dropped, and the
  // no-break space splits like a blank. That gives a, b, c, d, so item 2 is "c".
  std::vector<InputValue> items = coerce_list_text(" [a,, b\u00a0c;d] ");
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[2], text("c"));
  // A lone "[" has no closing partner, so it stays as one item.
  EXPECT_EQ(coerce_list_text("[").size(), 1u);
  // A bare number is not a list at all, which is the source of the WRONG answers above.
  EXPECT_EQ(coerce_list_items(json("5")), std::nullopt);
  EXPECT_EQ(input_plain_text(json("2.50")), "2.5");
  EXPECT_EQ(input_plain_text(text(" a ")), " a ");
  EXPECT_EQ(input_plain_text(json(R"({"a": [null]})")), "{'a': [None]}");
  std::vector<InputValue> parts = {text("A"), InputValue::integer(1), InputValue::floating(0.5)};
  EXPECT_EQ(edge_display(parts), "['A', 1, 0.5]");
  // The comma is read as digit grouping, not as a decimal mark, so "−2,5" becomes -25.
  CoercedItem item = coerce_item_number(text("\u22122,5"), "w");
  EXPECT_EQ(item.value, -25.0);
}
