/*
 * Tests string methods by calling str_method directly and turning each result or error into Json.
 * Tables of cases run through run_cases, and snippets go through pyeval. compare_with_cpython
 * sends every text and call pair, as Json, to a CPython script in a single run and compares each
 * answer with ours. Failures count as agreeing whatever their texts. Where the rules deliberately
 * differ from CPython, the cases pin this runtime's answers and give CPython's answer in a
 * comment.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "py/methods.h"
#include "py/strmethods.h"
#include "support/json_oracle.h"
#include "support/pyeval_support.h"

namespace {

// Shorthands for building Str and int arguments in the case tables.
Value str(std::string_view s) { return py_str_new(s); }
Value num(std::int64_t i) { return Value::from_int(i); }

// Builds the Json list of strings that a split or splitlines result is compared against.
Json strs(std::initializer_list<const char*> items) {
  Json::Array a;
  for (const char* s : items) a.push_back(Json::string(s));
  return Json::array(std::move(a));
}

// A failure becomes an object holding its kind name and message, so an expected error compares
// with the same Json equality as a value.
Json error_json(const PyError& e) {
  return Json::object({{"error", Json::string(py_error_kind_name(e.kind))}, {"message", Json::string(e.message)}});
}

// Calls the string method directly, without call_method, and gives the result as oracle Json or,
// on failure, as the error object.
Json call_json(std::string_view text, std::string_view name, const std::vector<Value>& args) {
  PyResult r = str_method(text, name, args);
  return r.ok() ? oracle_json(r.value()) : error_json(r.error());
}

// One direct call: the receiver text, the method name, its arguments and the expected Json.
struct Case {
  std::string text;
  const char* name;
  std::vector<Value> args;
  Json expected;
};

void run_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // Names the method and text in any failure message, since the cases share one loop.
    SCOPED_TRACE(std::string(c.name) + " of '" + c.text + "'");
    EXPECT_EQ(call_json(c.text, c.name, c.args), c.expected);
  }
}

// Expected-value shorthands: an error object, a Json string and a Json boolean.
Json err(PyError e) { return error_json(e); }
Json text(const char* s) { return Json::string(s); }
Json yes(bool b) { return Json::boolean(b); }

// [Methods]

TEST(StrMethods, CaseMappingIsFullAndTitleSplitsOnlyAtSpaces) {
  // Case mapping is full: ß upper-cases to SS and the ligature ﬁ to FI. Σ lowers to final ς at the
  // end of each word. title starts a word only after a space, so "hello-world", a tab and an
  // apostrophe do not start one. Digraphs like ǆ become upper case, Ǆ, not title case.
  run_cases({
      {"Straße", "upper", {}, text("STRASSE")},
      {"ΟΔΟΣ", "lower", {}, text("οδος")},
      {"ΟΔΟΣ ΑΣ", "lower", {}, text("οδος ας")},
      {"ﬁx ŉ", "upper", {}, text("FIX ʼN")},
      {"İ", "lower", {}, text("i̇")},
      {"hello wORLD", "capitalize", {}, text("Hello world")},
      {"ßa", "capitalize", {}, text("SSa")},
      {"", "capitalize", {}, text("")},
      {"ΑΣ", "capitalize", {}, text("Ας")},
      {"they're bill's", "title", {}, text("They're Bill's")},
      {"hello-world", "title", {}, text("Hello-world")},
      {"hello  wORLD", "title", {}, text("Hello  World")},
      {"hello  wORLD-wide", "title", {}, text("Hello  World-wide")},
      {" a\tb ", "title", {}, text(" A\tb ")},
      {"ǆemal ßo", "title", {}, text("Ǆemal SSo")},
      {"ΑΣ ΣΑΣ", "title", {}, text("Ας Σας")},
      {"", "title", {}, text("")},
  });
}

TEST(StrMethods, StripSplitAndSplitlines) {
  // split with no separator splits on Unicode spaces such as U+3000, U+2003 and U+00A0, but not on
  // U+001C. An empty separator splits between code points with an empty piece at each end. A
  // maxsplit of 0 still splits everything. splitlines breaks only at "\n" and "\r\n", so a lone
  // "\r", U+2028 and \x0b stay inside a line.
  run_cases({
      {"  a b  ", "split", {}, strs({"a", "b"})},
      {"\u3000a\u2003b\u00a0", "split", {}, strs({"a", "b"})},
      {"a\x1c b", "split", {}, strs({"a\x1c", "b"})},
      {"", "split", {}, strs({})},
      {" \t\n", "split", {}, strs({})},
      {"a b", "split", {str(" "), num(0)}, strs({"a", "b"})},
      {"a,,b,", "split", {str(",")}, strs({"a", "", "b", ""})},
      {"ab", "split", {str("")}, strs({"", "a", "b", ""})},
      {"éb", "split", {str("")}, strs({"", "é", "b", ""})},
      {"a b", "split", {num(1)}, err(py_err_type("a str is required"))},
      {"a\r\nb\n", "splitlines", {}, strs({"a", "b"})},
      {"a\n\nb", "splitlines", {}, strs({"a", "", "b"})},
      {"a\rb", "splitlines", {}, strs({"a\rb"})},
      {"a\r", "splitlines", {}, strs({"a\r"})},
      {"\n", "splitlines", {}, strs({""})},
      {"", "splitlines", {}, strs({})},
      {"a\u2028b\x0bc", "splitlines", {}, strs({"a\u2028b\x0bc"})},
      {" \x1f\u2029x\u0085 ", "strip", {}, text("\x1f\u2029x")},
      {"  x  ", "lstrip", {}, text("x  ")},
      {"  x  ", "rstrip", {}, text("  x")},
      {"xyéaxé", "strip", {str("éx")}, text("yéa")},
      {"abc", "strip", {str("")}, text("abc")},
      {"abc", "strip", {num(1)}, err(py_err_type("a str is required"))},
  });
}

// Positions and counts are in code points: 'l' in "héllo" is at 2, not at byte 3. An empty needle
// counts length plus one, so "éé" gives 3. Matches do not overlap ("aaaa" holds "aa" twice), and a
// count argument given to count or replace is ignored.
TEST(StrMethods, SearchCountAndReplaceCountCharacters) {
  run_cases({
      {"héllo", "index", {str("l")}, Json::integer(2)},
      {"abc", "index", {str("z")}, err(py_err_value("substring not found"))},
      {"abc", "index", {str("")}, Json::integer(0)},
      {"abc", "index", {}, err(py_err_type("missing argument"))},
      {"aaaa", "count", {str("aa")}, Json::integer(2)},
      {"abc", "count", {str("")}, Json::integer(4)},
      {"éé", "count", {str("")}, Json::integer(3)},
      {"abab", "count", {str("b"), num(3)}, Json::integer(2)},
      {"abc", "replace", {str("b"), str("XY")}, text("aXYc")},
      {"abc", "replace", {str(""), str("-")}, text("-a-b-c-")},
      {"", "replace", {str(""), str("-")}, text("-")},
      {"aaa", "replace", {str("aa"), str("b")}, text("ba")},
      {"abc", "replace", {str("b")}, err(py_err_type("missing argument"))},
      {"abc", "replace", {num(1), str("x")}, err(py_err_type("a str is required"))},
      {"abc", "replace", {str("b"), str("x"), num(0)}, text("axc")},
  });
}

// zfill pads after a leading sign: "-42" to width 6 gives "-00042". A width at or below the length
// leaves the text alone, and True counts as the width 1. center's odd padding goes left when the
// text's length is even: "ab" in 5 gets 2 and 1, and "abc" in 6 gets 1 and 2.
TEST(StrMethods, PaddingWidths) {
  // A fill character is ignored: ljust with '*' still pads with spaces.
  run_cases({
      {"-42", "zfill", {num(6)}, text("-00042")},
      {"-", "zfill", {num(3)}, text("-00")},
      {"7", "zfill", {num(-3)}, text("7")},
      {"+7", "zfill", {num(4)}, text("+007")},
      {"é", "zfill", {num(3)}, text("00é")},
      {"7", "zfill", {Value::from_bool(true)}, text("7")},
      {"7", "zfill", {}, err(py_err_type("zfill"))},
      {"7", "zfill", {Value::from_float(3.0)}, err(py_err_type("an integer is required"))},
      {"ab", "center", {num(5)}, text("  ab ")},
      {"ab", "center", {num(6)}, text("  ab  ")},
      {"abc", "center", {num(6)}, text(" abc  ")},
      {"ab", "ljust", {num(5), str("*")}, text("ab   ")},
      {"é", "rjust", {num(3)}, text("  é")},
      {"abc", "ljust", {num(0)}, text("abc")},
      {"abc", "rjust", {}, err(py_err_type("width"))},
      {"abc", "center", {str("5")}, err(py_err_type("an integer is required"))},
  });
}

// A tuple is tried item by item and stops at the first match, so ('a', 5) answers true before
// reaching 5, while ('x', 5) reaches 5 and fails. An empty tuple matches nothing. A list is not
// taken as a set of choices.
TEST(StrMethods, PrefixesSuffixesAndTuples) {
  run_cases({
      {"abc", "endswith", {py_tuple_new({str("x"), str("bc")})}, yes(true)},
      {"abc", "startswith", {py_tuple_new({str("x"), num(5)})}, err(py_err_type("a str is required"))},
      {"abc", "startswith", {py_tuple_new({str("a"), num(5)})}, yes(true)},
      {"abc", "startswith", {py_tuple_new({})}, yes(false)},
      {"abc", "startswith", {str("")}, yes(true)},
      {"abc", "startswith", {py_list_new({str("a")})}, err(py_err_type("a str is required"))},
      {"abc", "endswith", {}, err(py_err_type("missing argument"))},
      {"éa", "startswith", {str("é")}, yes(true)},
  });
}

// Empty text is false for every class test except isascii. isupper is true for "A1" but false for
// "123". isdigit accepts only 0 to 9, so Arabic-Indic digits and ² fail. isspace takes Unicode
// spaces but not U+001C.
TEST(StrMethods, CharacterClassTests) {
  run_cases({
      {"", "isdigit", {}, yes(false)},
      {"", "isalpha", {}, yes(false)},
      {"", "isspace", {}, yes(false)},
      {"", "isupper", {}, yes(false)},
      {"", "islower", {}, yes(false)},
      {"", "isascii", {}, yes(true)},
      {"A1", "isupper", {}, yes(true)},
      {"a1", "islower", {}, yes(true)},
      {"123", "isupper", {}, yes(false)},
      {"٣٤", "isdigit", {}, yes(false)},
      {"²", "isdigit", {}, yes(false)},
      {"0123456789", "isdigit", {}, yes(true)},
      {"é", "isascii", {}, yes(false)},
      {"Éß", "isalpha", {}, yes(true)},
      {"a1", "isalpha", {}, yes(false)},
      {"\t\u3000\u2029", "isspace", {}, yes(true)},
      {"\x1c", "isspace", {}, yes(false)},
  });
}

// Builds the dict used as a translate table.
Value table(std::vector<std::pair<Value, Value>> pairs) { return py_dict_new(std::move(pairs)); }

TEST(StrMethods, TranslateLooksUpCodePointsByNumericEquality) {
  // Code points are looked up in the table by numeric equality, so key 97.0 matches 'a' and True
  // matches \x01. A string value replaces the character, None deletes it, and an int value becomes
  // that code point. Ints beyond 0x10FFFF, surrogates and negatives fail. Bool and float values
  // fail only when a character actually reaches them: "b" ignores the float stored under 97. Empty
  // text returns '' without checking the table, even for 5.
  run_cases({
      {"abc", "translate", {table({{num(97), str("xy")}, {num(98), Value::none()}})}, text("xyc")},
      {"a", "translate", {table({{num(97), num(0x110000)}})}, err(py_err_value("chr() arg not in range"))},
      {"a", "translate", {table({{num(97), num(0xD800)}})}, err(py_err_value("chr() arg not in range"))},
      {"a", "translate", {table({{num(97), num(-1)}})}, err(py_err_value("chr() arg not in range"))},
      {"a",
       "translate",
       {table({{num(97), py_int_from_big(mpz_class(1) << 70)}})},
       err(py_err_value("chr() arg not in range"))},
      {"a", "translate", {table({{num(97), num(0x1F600)}})}, text("😀")},
      {"ab", "translate", {table({{Value::from_float(97.0), str("A")}, {num(97), str("B")}})}, text("Ab")},
      {"\x01", "translate", {table({{Value::from_bool(true), str("one")}})}, text("one")},
      {"aé", "translate", {table({{num(233), num(101)}, {num(97), str("")}})}, text("e")},
      {"a",
       "translate",
       {table({{num(97), Value::from_bool(true)}})},
       err(py_err_type("character mapping must return integer, None or str"))},
      {"a",
       "translate",
       {table({{num(97), Value::from_float(98.0)}})},
       err(py_err_type("character mapping must return integer, None or str"))},
      {"b", "translate", {table({{num(97), Value::from_float(98.0)}})}, text("b")},
      {"abc", "translate", {py_list_new({})}, err(py_err_type("unsupported operand for translate"))},
      {"", "translate", {num(5)}, text("")},
      {"abc", "translate", {}, err(py_err_type("translate() missing an argument"))},
  });
}

// call_method sends a Str receiver to the string methods, and an unknown name fails as unsupported
// "str.<name>".
TEST(StrMethods, CallMethodRoutesTextsHere) {
  std::vector<Value> args = {table({{num(97), str("b")}})};
  PyResult r = call_method(str("aa"), "translate", args);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value().str(), "bb");
  r = call_method(str("ab"), "upper", {});
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value().str(), "AB");
  r = call_method(str("ab"), "conjugate", {});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), py_err_unsupported("str.conjugate"));
}

// Names not in the string table fail as unsupported with a "str." prefix, even near misses like
// find and a capitalised Upper.
TEST(StrMethods, UnknownNames) {
  run_cases({
      {"abc", "find", {str("a")}, err(py_err_unsupported("str.find"))},
      {"abc", "join", {}, err(py_err_unsupported("str.join"))},
      {"abc", "conjugate", {}, err(py_err_unsupported("str.conjugate"))},
      {"abc", "Upper", {}, err(py_err_unsupported("str.Upper"))},
  });
}

// [Through the pyeval driver]

TEST(StrPyeval, TheMethodsEdgeCasesAndFailureTexts) {
  // The same edge cases through the pyeval driver. This also covers argument conversion there,
  // such as 2 ** 70 as a width failing as too large.
  expect_pyeval({
      {"'Straße'.upper()", "'STRASSE'"},
      {"'ΟΔΟΣ'.lower()", "'οδος'"},
      {"\"they're bill's\".title()", "\"They're Bill's\""},
      {"'hello-world'.title()", "'Hello-world'"},
      {"'hello  wORLD'.title()", "'Hello  World'"},
      {"'  a b  '.split()", "['a', 'b']"},
      {"'a b'.split(' ', 0)", "['a', 'b']"},
      {"'a,,b,'.split(',')", "['a', '', 'b', '']"},
      {"'ab'.split('')", "['', 'a', 'b', '']"},
      {"'a\\r\\nb\\n'.splitlines()", "['a', 'b']"},
      {"'a\\n\\nb'.splitlines()", "['a', '', 'b']"},
      {"'a\\rb'.splitlines()", "['a\\rb']"},
      {"'héllo'.index('l')", "2"},
      {"'abc'.index('z')", "!Value: substring not found"},
      {"'aaaa'.count('aa')", "2"},
      {"'abc'.count('')", "4"},
      {"'abc'.replace('b', 'XY')", "'aXYc'"},
      {"'abc'.replace('', '-')", "'-a-b-c-'"},
      {"'abc'.replace('b')", "!Type: missing argument"},
      {"'7'.zfill(-3)", "'7'"},
      {"'+7'.zfill(4)", "'+007'"},
      {"'-42'.zfill(6)", "'-00042'"},
      {"'-'.zfill(3)", "'-00'"},
      {"'7'.zfill()", "!Type: zfill"},
      {"'7'.zfill(2.0)", "!Type: an integer is required"},
      {"'7'.zfill(2 ** 70)", "!Unsupported: an integer beyond 64 bits"},
      {"'ab'.center(5)", "'  ab '"},
      {"'ab'.center(6)", "'  ab  '"},
      {"'abc'.center(6)", "' abc  '"},
      {"'ab'.ljust(5, '*')", "'ab   '"},
      {"'ab'.rjust()", "!Type: width"},
      {"''.isdigit(), ''.isalpha(), ''.isspace(), ''.isupper(), ''.isascii()", "(False, False, False, False, True)"},
      {"'A1'.isupper()", "True"},
      {"'٣'.isdigit()", "False"},
      {"'abc'.endswith(('x', 'bc'))", "True"},
      {"'abc'.startswith(('x', 5))", "!Type: a str is required"},
      {"'abc'.startswith(())", "False"},
      {"'abc'.startswith()", "!Type: missing argument"},
      {"'abc'.startswith(5)", "!Type: a str is required"},
      {"'abc'.translate({97: 'xy', 98: None})", "'xyc'"},
      {"'a'.translate({97: 0x110000})", "!Value: chr() arg not in range"},
      {"'a'.translate({97: 1.5})", "!Type: character mapping must return integer, None or str"},
      {"'a'.translate([1])", "!Type: unsupported operand for translate"},
      {"''.translate(5)", "''"},
      {"'a'.translate()", "!Type: translate() missing an argument"},
      {"'abc'.find('a')", "!Unsupported: str.find"},
      {"'abc'.join([])", "!Unsupported: str.join"},
  });
}

TEST(StrPyeval, AgreesWithCPythonWhereTheRulesAgree) {
  CpythonDiffOptions options;
  // Failures are compared by kind, which lets errors such as 'abc'.index('z') agree.
  options.errors_by_kind = true;
  options.deviations = {
      {"'ßa'.capitalize()", "'SSa'"},
      {"'x-y'.title()", "'X-y'"},
      {"'²'.isdigit()", "False"},
      {"'\\x1c'.isspace()", "False"},
      {"'a\\rb'.splitlines()", "['a\\rb']"},
      {"'中'.isupper()", "True"},
      {"'ab'.split('')", "['', 'a', 'b', '']"},
      {"'a b c'.split(' ', 1)", "['a', 'b', 'c']"},
  };
  // The lines share the text t, and the last eight lines are the listed deviations.
  std::size_t agreed = expect_same_as_cpython(
      {
          "t = 'Ünïcödé TEXT with ΣΙΓΜΑΣ and straße'",
          "t.upper()",
          "t.lower()",
          "t.capitalize()",
          "t.title()",
          "t.split()",
          "t.split('ö')",
          "t.index('Σ')",
          "t.count('a')",
          "t.replace('a', 'ä')",
          "t.zfill(50)",
          "t.center(50)",
          "t.ljust(45)",
          "t.rjust(45)",
          "t.startswith('Ü')",
          "t.endswith(('ß', 'e'))",
          "t.isalpha()",
          "t.isupper()",
          "t.islower()",
          "t.isascii()",
          "t.strip('Üe')",
          "'  x\\t'.strip()",
          "'a\\nb\\r\\n'.splitlines()",
          "'abc'.translate({97: 'A', 99: None, 98: 0x1F600})",
          "'abc'.index('z')",
          "'ßa'.capitalize()",
          "'x-y'.title()",
          "'²'.isdigit()",
          "'\\x1c'.isspace()",
          "'a\\rb'.splitlines()",
          "'中'.isupper()",
          "'ab'.split('')",
          "'a b c'.split(' ', 1)",
      },
      options);
  // 33 is every line given, so each must agree or match its deviation.
  EXPECT_EQ(agreed, 33u);
}

// [Differential test against CPython's str methods]

constexpr const char* STR_ORACLE = R"PY(
import json, sys
out = []
for case in json.load(sys.stdin):
    args = [tuple(a) if isinstance(a, list) else dict(a["pairs"]) if isinstance(a, dict) else a for a in case["a"]]
    try:
        out.append(getattr(case["t"], case["m"])(*args))
    except Exception as e:
        out.append({"error": type(e).__name__})
print(json.dumps(out))
)PY";

// One method call with its arguments, applied to every text in a comparison.
struct Call {
  const char* name;
  std::vector<Value> args;
};

// Every call on every text, compared with CPython's answer; answers how many agreed.
void compare_with_cpython(const std::vector<std::string>& texts, const std::vector<Call>& calls) {
  // Builds one input holding every text and call pair, text-major, so CPython runs once for the
  // whole set.
  Json::Array input;
  // Records which text and call each input entry came from, so answer i pairs with order[i]. The
  // pointers point into texts and calls, which outlive this function.
  std::vector<std::pair<const std::string*, const Call*>> order;
  for (const std::string& t : texts) {
    for (const Call& c : calls) {
      Json::Array args;
      for (const Value& a : c.args) args.push_back(oracle_json(a));
      input.push_back(
          Json::object({{"t", Json::string(t)}, {"m", Json::string(c.name)}, {"a", Json::array(std::move(args))}}));
      order.emplace_back(&t, &c);
    }
  }
  // The script turns Json lists in arguments into tuples and objects into dicts built from their
  // "pairs". It reports an exception as an object holding just the exception's class name.
  OracleAnswer theirs = python_oracle(STR_ORACLE, Json::array(std::move(input)));
  ASSERT_TRUE(theirs.ok) << theirs.error;
  // There must be one answer per call, or the pairing by index would shift.
  ASSERT_EQ(theirs.value.items().size(), order.size());
  // Counts the disagreements, and only the first 12 are reported to keep the output readable.
  int shown = 0;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const auto& [t, c] = order[i];
    Json ours = call_json(*t, c->name, c->args);
    const Json& py = theirs.value.items()[i];
    // Both failing counts as agreement. One side failing while the other succeeds still differs,
    // because a Json object never equals a string, list, number or boolean.
    if (ours.is_object() && py.is_object()) continue;  // both fail (the texts differ by design)
    if (ours != py && shown++ < 12)
      ADD_FAILURE() << c->name << " of '" << *t << "'\n  ours:    " << json_write(ours)
                    << "\n  CPython: " << json_write(py);
  }
}

// Texts on which the methods compared below follow CPython's rules: no U+001C to U+001F, line
// breaks only "\n" and "\r\n", no titlecase digraphs, ligatures or "ß" at a word start.
const std::vector<std::string> COMMON_TEXTS = {
    "",
    "a",
    "abc",
    "Hello World",
    "  padded  ",
    "a,b,,c,",
    "x-y_z 12",
    "Straße groß",
    "ΟΔΟΣ ΟΔΟΣ",
    "ὈΔΥΣΣΕΎΣ",
    "çà et là",
    "İstanbul",
    "naïve café",
    "日本語 テキスト",
    "ΣΑΣ σ aΣ b",
    "tab\there\tand\u00a0nbsp\u2003em",
    "line1\nline2\r\nline3\n",
    "-42",
    "+7",
    "ǆemal",
    "ﬁnance ﬂow",
    "Привет мир",
    "ÀÉÎÕÜ àéîõü",
    "ԱԲԳ աբգ",
    "ᏣᎳᎩ",
    "😀 emoji 😀",
    "MiXeD CaSe 123",
    "   ",
    "\n\n",
    "UPPER",
    "lower",
};

// Every text goes through every call. The translate table also has keys that never match a code
// point's number, the str "a", and True, which matches only U+0001, absent from these texts.
TEST(StrDifferential, MethodsAgreeWithCPythonOnCommonTexts) {
  compare_with_cpython(COMMON_TEXTS, {
                                         {"upper", {}},
                                         {"lower", {}},
                                         {"strip", {}},
                                         {"lstrip", {}},
                                         {"rstrip", {}},
                                         {"strip", {str("a-+")}},
                                         {"rstrip", {str("é\n")}},
                                         {"split", {}},
                                         {"split", {str(" ")}},
                                         {"split", {str(",")}},
                                         {"split", {str("ΟΣ")}},
                                         {"splitlines", {}},
                                         {"count", {str("a")}},
                                         {"count", {str("")}},
                                         {"count", {str("ΟΣ")}},
                                         {"index", {str("")}},
                                         {"replace", {str("a"), str("éé")}},
                                         {"replace", {str(""), str("|")}},
                                         {"replace", {str(" "), str("")}},
                                         {"zfill", {num(8)}},
                                         {"zfill", {num(-1)}},
                                         {"ljust", {num(12)}},
                                         {"rjust", {num(13)}},
                                         {"center", {num(14)}},
                                         {"center", {num(15)}},
                                         {"startswith", {str("a")}},
                                         {"startswith", {py_tuple_new({str("x"), str("")})}},
                                         {"endswith", {str("\n")}},
                                         {"endswith", {py_tuple_new({str("é"), str("c")})}},
                                         {"isascii", {}},
                                         {"isspace", {}},
                                         {"translate",
                                          {table({{num(97), str("ä")},
                                                  {num(0x3A3), Value::none()},
                                                  {num(32), num(0x2423)},
                                                  {Value::from_bool(true), num(65)},
                                                  {str("a"), str("no")}})}},
                                     });
}

// Limited to texts whose words begin after spaces with plain letters, where title's space-only
// splitting gives CPython's answers.
TEST(StrDifferential, CapitalizeAndTitleAgreeOnLettersAndSpaces) {
  compare_with_cpython({"", "hello world", "HELLO  WORLD", "straße groß", "ΟΔΟΣ ΑΣ", "ὈΔΥΣΣΕΎΣ", "çà et là",
                        "naïve CAFÉ", "Привет МИР", "ԱԲԳ աբգ", "日本語", " lead", "trail ", "a  b   c"},
                       {{"capitalize", {}}, {"title", {}}});
}

// Texts where the class tests follow CPython. isdigit runs on its own on texts that contain only
// ASCII digits, letters, a space or a sign.
TEST(StrDifferential, ClassTestsAgreeOnCasedScriptsDigitsAndPunctuation) {
  compare_with_cpython({"",       "abc", "ABC",    "Abc", "A1",  "a1", "123", "ÀÉÎ", "àéî", "ΟΔΟΣ", "οδος",
                        "Привет", "ß",   "Straße", "a b", "A-B", "ª",  "x²",  "!?",  "éA",  "١٢٣"},
                       {{"isalpha", {}}, {"isupper", {}}, {"islower", {}}});
  compare_with_cpython({"", "0", "0123456789", "12a", " 1", "-1"}, {{"isdigit", {}}});
}

// Where the rules deliberately differ from CPython's (CPython's answer in the comment).
TEST(StrDifferential, DeliberateDifferencesFromCPython) {
  run_cases({
      {"ßa", "capitalize", {}, text("SSa")},                               // 'Ssa': CPython title-cases
      {"ǆemal", "title", {}, text("Ǆemal")},                               // 'ǅemal'
      {"hello-world", "title", {}, text("Hello-world")},                   // 'Hello-World'
      {"they're", "title", {}, text("They're")},                           // "They'Re"
      {"a1b", "title", {}, text("A1b")},                                   // 'A1B'
      {"٣", "isdigit", {}, yes(false)},                                    // True
      {"²", "isdigit", {}, yes(false)},                                    // True
      {"\x1c\x1f", "isspace", {}, yes(false)},                             // True
      {" \x1c ", "strip", {}, text("\x1c")},                               // ''
      {"a\rb\x0bc\u2028d", "splitlines", {}, strs({"a\rb\x0bc\u2028d"})},  // four lines
      {"a\r", "splitlines", {}, strs({"a\r"})},                            // ['a']
      {"中文", "isupper", {}, yes(true)},                                  // False: no cased character
      {"ǅ", "isupper", {}, yes(true)},                                     // False: title case
      {"ǅ", "islower", {}, yes(true)},                                     // False
      {"Ⅻ", "isalpha", {}, yes(true)},                                     // False: a number letter
      {"का", "isalpha", {}, yes(true)},                                    // False: a vowel sign
      {"ab", "split", {str("")}, strs({"", "a", "b", ""})},                // ValueError: empty separator
      {"a b c", "split", {str(" "), num(1)}, strs({"a", "b", "c"})},       // ['a', 'b c']
      {"abcb", "index", {str("b"), num(2)}, Json::integer(1)},             // 3
      {"ab", "center", {num(5), str("*")}, text("  ab ")},                 // '**ab*'
  });
}

// Widths, replacements and splits that would build a result past 256 MiB are refused before
// the result is built; replace builds its result once, at its final size.
TEST(PyStr, ResultsPastTheSizeLimitAreRefused) {
  // 256 MiB is 2**28 bytes, so 'ab' padded to 2**28 + 1 is refused, while a million characters
  // pass.
  const std::string large = "!Unsupported: a result beyond 256 MiB";
  // replace is sized before it is built. 2**25 'a's each replaced by nine bytes make 9 * 2**25,
  // past 2**28. Inserting nine bytes around every 'a' makes 10 * 2**25 + 9. Splitting 2**22 'a's
  // is refused for the number of pieces, while 2**20 + 1 pieces pass.
  expect_pyeval({
      {"'a'.ljust(10**10)", large},
      {"'a'.rjust(10**10)", large},
      {"'a'.center(10**10)", large},
      {"'a'.zfill(10**10)", large},
      {"'ab'.ljust(2**28 + 1)", large},
      {"len('ab'.ljust(1000000))", "1000000"},
      {"('a' * 2**25).replace('a', 'bbbbbbbbb')", large},
      {"('a' * 2**25).replace('', 'xyzxyzxyz')", large},
      {"len(('a' * 10000000).replace('a', 'bc'))", "20000000"},
      {"len(('ab' * 5000000).replace('b', ''))", "5000000"},
      {"'abcb'.replace('b', 'XY')", "'aXYcXY'"},
      {"'abc'.replace('', '-')", "'-a-b-c-'"},
      {"'\xc3\xa9\xc3\xa8'.replace('', '-')", "'-\xc3\xa9-\xc3\xa8-'"},
      {"('a' * 2**22).split('a')", large},  // each piece a Str of its own
      {"('a' * 2**22).split('')", large},
      {"len(('ab' * 2**20).split('b'))", "1048577"},
      {"('a' * 2**20).count('a')", "1048576"},
  });
}

}  // namespace
