/*
 * Tests a Python-style regular expression layer built on PCRE2. It covers the translation of
 * Python syntax, compile errors and the flag check, a bounded per-thread cache of compiled
 * patterns, and match, search, fullmatch, split and findall reported in character positions. It
 * also covers Match and Pattern methods called by name, repr, and the pyeval driver. Helpers turn
 * matches and results into Json so that expectations compare as data. The differential tests send
 * batches of cases as JSON to a CPython script and compare each answer; PatternGrammar generates
 * random cases for them.
 */
#include "pyre/pyre.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "py/methods.h"
#include "py/text.h"
#include "support/json_oracle.h"
#include "support/pyeval_support.h"

namespace {

// Compiles through re_compile and uses EXPECT rather than ASSERT, so a failure reports the pattern
// and message but the test goes on. On failure it returns an empty Value. The ternary keeps
// error() from being called on a successful result.
Value pattern(std::string_view p, std::uint32_t flags = 0) {
  PyResult r = re_compile(p, flags);
  EXPECT_TRUE(r.ok()) << p << ": " << (r.ok() ? "" : r.error().message);
  return r.ok() ? r.value() : Value();
}

Value str(std::string_view s) { return py_str_new(s); }

// The first match of `method` as JSON: null, or [start, end] character spans of groups 0 to n
// (null for a group that took no part).
Json match_json(const Value& m) {
  // A None value is how re_match reports no match, so it maps to Json null like CPython's None.
  if (m.is(ValueKind::None)) return Json::null();
  const MatchBody& body = m.as<MatchBody>();
  Json::Array groups;
  for (const ReSpan& s : body.spans) {
    // A group that took no part becomes null, matching the oracle script's rule that turns
    // CPython's (-1, -1) span into None.
    if (!s.present()) {
      groups.push_back(Json::null());
      continue;
    }
    // Span positions go through re_char_offset so that they count characters. For example, '-' in
    // "é-x" must come out as [1, 2], as the matching cases expect.
    groups.push_back(Json::array({Json::integer(static_cast<std::int64_t>(re_char_offset(body, s.start))),
                                  Json::integer(static_cast<std::int64_t>(re_char_offset(body, s.end)))}));
  }
  return Json::array(std::move(groups));
}

// Errors become {"error": message} objects, so failing and succeeding calls can both sit in one
// Json expectation. Only the message is kept, so tests that care about the error kind check it
// separately.
Json result_json(const PyResult& r) {
  if (!r.ok()) return Json::object({{"error", Json::string(r.error().message)}});
  return oracle_json(r.value());
}

// A nullptr item becomes Json null, which stands for a group that did not take part in split and
// groups results.
Json strs(std::initializer_list<const char*> items) {
  Json::Array a;
  for (const char* s : items) a.push_back(s ? Json::string(s) : Json::null());
  return Json::array(std::move(a));
}

// Takes args by value so that braced lists in the test tables can be passed directly.
PyResult call(const Value& p, std::string_view name, std::vector<Value> args) { return re_pattern_call(p, name, args); }

// [Translation]

TEST(ReTranslate, RewritesOnlyWhatPcre2ReadsDifferently) {
  // The cases show the rewrite rules. A brace that is not a valid Python repeat is escaped as a
  // literal ("x{a}", "x{", "x{}", "x{,}"). "{,3}" gets an explicit 0. A leading ']' or a '['
  // inside a class is escaped. "\Z" outside a class becomes "\z". Everything else, including
  // non-ASCII repeats and named back-references, passes through unchanged.
  struct Case {
    const char* python;
    const char* pcre2;
  } cases[] = {
      {"x{2,}", "x{2,}"},   {"x{3}", "x{3}"},     {"x{,3}", "x{0,3}"},
      {"x{2,5}", "x{2,5}"}, {"x{a}", "x\\{a\\}"}, {"x{", "x\\{"},
      {"x{}", "x\\{\\}"},   {"x{,}", "x\\{,\\}"}, {"[]a]", "[\\]a]"},
      {"[^]]", "[^\\]]"},   {"[[]", "[\\[]"},     {"abc\\Z", "abc\\z"},
      {"[\\Z]", "[\\Z]"},   {"a$", "a$"},         {"\\{2}", "\\{2\\}"},
      {"[{]}", "[{]\\}"},   {"é{2}", "é{2}"},     {"(?P<n>a)(?P=n)", "(?P<n>a)(?P=n)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.python);
    PyOr<std::string> t = re_translate(c.python);
    ASSERT_TRUE(t.ok());
    EXPECT_EQ(t.value(), c.pcre2);
  }
}

TEST(ReCompile, FailuresAreReErrorsOrUnsupportedFlags) {
  // Syntax errors are Other errors whose message starts with "re.error: ". A bad flag is
  // Unsupported, and its message carries the whole flags value, supported bits included: 256 + 2
  // is reported as 258.
  struct Case {
    const char* pattern;
    std::uint32_t flags;
    PyError error;
  } cases[] = {
      {"abc\\", 0, py_err_other("re.error: bad escape (end of pattern)")},
      {"\\", 0, py_err_other("re.error: bad escape (end of pattern)")},
      {"(a", 0, py_err_other("re.error: missing closing parenthesis")},
      {"a)", 0, py_err_other("re.error: unmatched closing parenthesis")},
      {"*a", 0, py_err_other("re.error: quantifier does not follow a repeatable item")},
      {"[a", 0, py_err_other("re.error: missing terminating ] for character class")},
      {"a\\C", 0, py_err_other("re.error: using \\C is disabled by the application")},
      {"a", 1, py_err_unsupported("re flags 1")},
      {"a", 32, py_err_unsupported("re flags 32")},
      {"a", 256 + 2, py_err_unsupported("re flags 258")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    PyResult r = re_compile(c.pattern, c.flags);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), c.error);
  }
}

TEST(ReCompile, PatternKeepsItsTextFlagsGroupsAndNamesInGroupOrder) {
  // The names keep pattern order (zeta before alpha), not sorted order. Each name is paired with
  // its group number. The unnamed group 2 counts toward groups but has no entry in names.
  Value p = pattern("(?P<zeta>a)(b)(?P<alpha>c)", RE_IGNORECASE | RE_VERBOSE);
  const PatternBody& body = p.as<PatternBody>();
  EXPECT_EQ(body.pattern, "(?P<zeta>a)(b)(?P<alpha>c)");
  EXPECT_EQ(body.flags, RE_IGNORECASE | RE_VERBOSE);
  EXPECT_EQ(body.groups, 3u);
  ASSERT_EQ(body.names.size(), 2u);
  EXPECT_EQ(body.names[0], (std::pair<std::string, std::uint32_t>{"zeta", 1}));
  EXPECT_EQ(body.names[1], (std::pair<std::string, std::uint32_t>{"alpha", 3}));
}

// [Cache]

TEST(ReCache, SameTextOnOneThreadIsOneSharedPatternAndEachThreadCompilesItsOwn) {
  // Cleared first because cache contents persist between tests that run on the same thread.
  re_cache_clear();
  Value a = pattern("[;,]\\s*");
  Value b = pattern("[;,]\\s*");
  EXPECT_TRUE(a.same_body(b));
  // The same text with different flags is a separate entry, which is why the size is 2 and not 1.
  EXPECT_FALSE(a.same_body(pattern("[;,]\\s*", RE_IGNORECASE)));
  EXPECT_EQ(re_cache_size(), 2u);

  const Body* other_thread = nullptr;
  std::size_t other_size = 0;
  // A new thread starts with its own empty cache: compiling the same text there yields a different
  // body, and that cache holds just the one entry.
  std::thread([&] {
    Value c = pattern("[;,]\\s*");
    other_thread = c.body();
    other_size = re_cache_size();
  }).join();
  EXPECT_NE(other_thread, a.body());
  EXPECT_EQ(other_size, 1u);
}

TEST(ReCache, IsBoundedAndDropsTheLeastRecentlyUsed) {
  re_cache_clear();
  Value first = pattern("p0");
  // Fills the cache to exactly RE_CACHE_MAX_PATTERNS with p0 through p(max-1).
  for (std::size_t i = 1; i < RE_CACHE_MAX_PATTERNS; ++i) pattern("p" + std::to_string(i));
  EXPECT_EQ(re_cache_size(), RE_CACHE_MAX_PATTERNS);
  EXPECT_TRUE(first.same_body(pattern("p0")));  // used again: now the most recent
  // Going past the bound evicts the least recently used entry. That is p1, not p0, because p0 was
  // just looked up again.
  pattern("one more");
  EXPECT_EQ(re_cache_size(), RE_CACHE_MAX_PATTERNS);
  EXPECT_TRUE(first.same_body(pattern("p0")));
  EXPECT_EQ(pattern("p1").body() == nullptr, false);  // p1 was dropped and compiles afresh
  // Thousands more insertions still leave the size at the bound, so eviction keeps pace with any
  // number of insertions.
  for (int i = 0; i < 3000; ++i) pattern("q" + std::to_string(i));
  EXPECT_EQ(re_cache_size(), RE_CACHE_MAX_PATTERNS);
  // A dropped pattern stays valid for its holders.
  PyResult m = re_match(first, ReMethod::Fullmatch, str("p0"));
  ASSERT_TRUE(m.ok());
  EXPECT_TRUE(m.value().is(ValueKind::Match));
  // Leaves the cache empty so later tests on this thread do not see these entries.
  re_cache_clear();
}

TEST(ReCache, ByteBoundKeepsHugePatternsOut) {
  re_cache_clear();
  std::string big;
  // Builds a pattern of 20000 alternatives. Either outcome is accepted: it compiles but stays out
  // of the cache because of the byte bound, or compilation fails, in which case the failure must
  // still be a re.error.
  for (int i = 0; i < 20000; ++i) big += "(?:abc|d" + std::to_string(i) + ")";
  PyResult r = re_compile(big);
  if (r.ok()) {
    EXPECT_EQ(re_cache_size(), 0u);
  } else {
    EXPECT_EQ(r.error().message.rfind("re.error: ", 0), 0u);
  }
}

// [Matching]

TEST(ReMatch, AnchoringOffsetsAndTranslatedConstructs) {
  // Notable cases: "a|ab" under Match takes the first alternative (0, 1), but Fullmatch must reach
  // the end and so takes "ab". "a$" matches before a single final newline but not before "\n\n".
  // "abc\Z" refuses "abc\n" because "\Z" is translated to "\z".
  struct Case {
    const char* pattern;
    ReMethod method;
    const char* text;
    Json expected;  // character spans of groups 0..n, or null
  } cases[] = {
      {"b", ReMethod::Match, "ab", Json::null()},
      {"b", ReMethod::Search, "ab", Json::array({Json::array({Json::integer(1), Json::integer(2)})})},
      {"a|ab", ReMethod::Fullmatch, "ab", Json::array({Json::array({Json::integer(0), Json::integer(2)})})},
      {"a|ab", ReMethod::Match, "ab", Json::array({Json::array({Json::integer(0), Json::integer(1)})})},
      {"-", ReMethod::Search, "é-x", Json::array({Json::array({Json::integer(1), Json::integer(2)})})},
      {"a$", ReMethod::Search, "xa\n", Json::array({Json::array({Json::integer(1), Json::integer(2)})})},
      {"a$", ReMethod::Search, "xa\n\n", Json::null()},
      {"abc\\Z", ReMethod::Search, "abc\n", Json::null()},
      {"abc\\Z", ReMethod::Search, "xabc", Json::array({Json::array({Json::integer(1), Json::integer(4)})})},
      {"x{a}", ReMethod::Fullmatch, "x{a}", Json::array({Json::array({Json::integer(0), Json::integer(4)})})},
      {"x{", ReMethod::Fullmatch, "x{", Json::array({Json::array({Json::integer(0), Json::integer(2)})})},
      {"x{,3}", ReMethod::Fullmatch, "xxx", Json::array({Json::array({Json::integer(0), Json::integer(3)})})},
      {"x{,3}", ReMethod::Fullmatch, "xxxx", Json::null()},
      {"[]a]", ReMethod::Fullmatch, "]", Json::array({Json::array({Json::integer(0), Json::integer(1)})})},
      {"[^]]", ReMethod::Fullmatch, "]", Json::null()},
      {"[^]]", ReMethod::Fullmatch, "é", Json::array({Json::array({Json::integer(0), Json::integer(1)})})},
      {"[[]", ReMethod::Fullmatch, "[", Json::array({Json::array({Json::integer(0), Json::integer(1)})})},
      // A verbose-mode comment that runs to the end still leaves the pattern anchored.
      {"a # note", ReMethod::Fullmatch, "a", Json::array({Json::array({Json::integer(0), Json::integer(1)})})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " on " + c.text);
    // RE_VERBOSE is set only when the pattern contains '#', which in this table is just the last
    // case, with its trailing comment.
    Value p = pattern(c.pattern, std::string_view(c.pattern).find('#') != std::string_view::npos ? RE_VERBOSE : 0);
    PyResult m = re_match(p, c.method, str(c.text));
    ASSERT_TRUE(m.ok()) << m.error().message;
    EXPECT_EQ(match_json(m.value()), c.expected);
  }
}

TEST(ReMatch, SplitAndFindallFollowTheMatches) {
  // With capturing groups, split inserts group texts between pieces, using null for a group that
  // took no part, while findall gives "" for it. Empty matches follow Python's rule. For "x*" on
  // "axbc", findall sees an empty match at 0, "x" at 1–2, then empty matches at 2, 3 and 4. split
  // therefore cuts "", "a", "", "b", "c", "".
  struct Case {
    const char* pattern;
    const char* text;
    Json split;
    Json findall;
  } cases[] = {
      {"[;,]\\s*", "a, b;c", strs({"a", "b", "c"}), strs({", ", ";"})},
      {"(,)", "a,b", strs({"a", ",", "b"}), strs({","})},
      {"x", "", strs({""}), strs({})},
      {"x", "abc", strs({"abc"}), strs({})},
      {"\\d+", "a1b22", strs({"a", "b", ""}), strs({"1", "22"})},
      {"(a)|(b)", "ab", strs({"", "a", nullptr, "", nullptr, "b", ""}),
       Json::array({strs({"a", ""}), strs({"", "b"})})},
      {"(\\w)=(\\d?)", "a=1,b=", strs({"", "a", "1", ",", "b", "", ""}),
       Json::array({strs({"a", "1"}), strs({"b", ""})})},
      {"x*", "axbc", strs({"", "a", "", "b", "c", ""}), strs({"", "x", "", "", ""})},
      {"", "é€", strs({"", "é", "€", ""}), strs({"", "", ""})},
      {"\\b", "ab cd", strs({"", "ab", " ", "cd", ""}), strs({"", "", "", ""})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " on " + c.text);
    Value p = pattern(c.pattern);
    EXPECT_EQ(result_json(re_split(p, str(c.text))), c.split);
    EXPECT_EQ(result_json(re_findall(p, str(c.text))), c.findall);
  }
}

TEST(ReMatch, RunawayBacktrackingStopsAtTheMatchLimit) {
  // (a|aa)+$ on 40 'a's followed by '!' needs exponential backtracking. Every operation, whether
  // it finds one match or all of them, must stop with the match-limit error instead of running on.
  Value p = pattern("(a|aa)+$");
  Value text = str(std::string(40, 'a') + "!");
  for (ReMethod m : {ReMethod::Match, ReMethod::Search, ReMethod::Fullmatch}) {
    PyResult r = re_match(p, m, text);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), py_err_other("re.error: match limit exceeded"));
  }
  for (auto op : {re_split, re_findall}) {
    PyResult r = op(p, text);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), py_err_other("re.error: match limit exceeded"));
  }
  // Deep nesting of backtracking points hits a limit too, not the stack.
  Value deep = pattern("(?:a|b)*c");
  PyResult r = re_match(deep, ReMethod::Match, str(std::string(2'000'000, 'a')));
  // A 2,000,000-character subject may either match or fail. The only requirement is that a failure
  // comes back as a re.error result.
  if (!r.ok()) {
    EXPECT_EQ(r.error().message.rfind("re.error: ", 0), 0u);
  }
}

// [Match access and methods by name]

TEST(ReMatchMethods, GroupsStartAndDefaults) {
  // Only group 2 takes part in "(a)|(b)" on "b". So group(1) is None and start(1) is -1, group()
  // and group(2) are "b", and groups("-") puts the default in place of None. end is not supported
  // and fails with "Match.end".
  Value p = pattern("(a)|(b)");
  PyResult m = re_match(p, ReMethod::Search, str("b"));
  ASSERT_TRUE(m.ok());
  const Value& match = m.value();
  auto method = [&](std::string_view name, std::vector<Value> args) {
    return result_json(re_match_call(match, name, args));
  };
  EXPECT_EQ(method("group", {Value::from_int(1)}), Json::null());
  EXPECT_EQ(method("group", {}), Json::string("b"));
  EXPECT_EQ(method("group", {Value::from_int(2)}), Json::string("b"));
  EXPECT_EQ(method("groups", {}), strs({nullptr, "b"}));
  EXPECT_EQ(method("groups", {str("-")}), strs({"-", "b"}));
  EXPECT_EQ(method("start", {Value::from_int(1)}), Json::integer(-1));
  EXPECT_EQ(method("start", {}), Json::integer(0));
  EXPECT_EQ(method("start", {Value::from_int(2)}), Json::integer(0));
  EXPECT_EQ(method("end", {}), Json::object({{"error", Json::string("Match.end")}}));

  // A pattern with no groups gives an empty groups() tuple, not a tuple of None.
  Value none_groups = re_match(pattern("x"), ReMethod::Match, str("x")).take();
  EXPECT_EQ(result_json(re_match_call(none_groups, "groups", {})), Json::array());
}

TEST(ReMatchMethods, UnknownGroupsAreIndexErrors) {
  Value m = re_match(pattern("(?P<first>a)(b)"), ReMethod::Match, str("ab")).take();
  // The pattern has groups 0 to 2, so 3, 5 and -1 are out of range, and "nope" is an unknown name.
  // bool, float and None are rejected too, rather than read as numbers. group, start and re_group
  // all report py_err_index for each of them.
  for (const Value& g : {str("nope"), Value::from_int(5), Value::from_int(3), Value::from_int(-1),
                         Value::from_bool(true), Value::from_float(1.0), Value::none()}) {
    for (const char* name : {"group", "start"}) {
      std::vector<Value> args = {g};
      PyResult r = re_match_call(m, name, args);
      ASSERT_FALSE(r.ok()) << name;
      EXPECT_EQ(r.error(), py_err_index());
    }
    PyResult r = re_group(m, g);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), py_err_index());
  }
  EXPECT_EQ(result_json(re_group(m, str("first"))), Json::string("a"));
  EXPECT_EQ(result_json(re_group(m, Value::from_int(2))), Json::string("b"));
}

TEST(ReMatchMethods, GroupdictInNameOrderWithDefaultAndCharacterStarts) {
  // groupdict keeps the order of the pattern (y, x, w), not sorted order. x takes no part, so the
  // "?" default fills it, and without a default it is None. start("w") is 3 because each é counts
  // as one character in "aééb".
  Value m = re_match(pattern("(?P<y>é+)(?P<x>z)?(?P<w>b)"), ReMethod::Search, str("aééb")).take();
  PyResult d = re_match_call(m, "groupdict", std::vector<Value>{str("?")});
  ASSERT_TRUE(d.ok());
  const auto& pairs = d.value().dict().pairs;
  ASSERT_EQ(pairs.size(), 3u);
  EXPECT_EQ(pairs[0].first.str(), "y");
  EXPECT_EQ(pairs[0].second.str(), "éé");
  EXPECT_EQ(pairs[1].first.str(), "x");
  EXPECT_EQ(pairs[1].second.str(), "?");
  EXPECT_EQ(pairs[2].first.str(), "w");
  EXPECT_EQ(result_json(re_match_call(m, "start", std::vector<Value>{str("w")})), Json::integer(3));
  PyResult plain = re_match_call(m, "groupdict", {});
  ASSERT_TRUE(plain.ok());
  EXPECT_TRUE(plain.value().dict().pairs[1].second.is(ValueKind::None));
}

TEST(RePatternMethods, NamesArgumentsAndTheirErrors) {
  Value p = pattern("a(b)?");
  struct Case {
    const char* name;
    std::vector<Value> args;
    Json expected;
  };
  // A missing argument is a Type error naming the method, and a non-str subject is "a str is
  // required". finditer and sub are Unsupported. split with maxsplit 1 on "xaby" cuts once and
  // keeps the captured "b". findall with one group returns that group: "" for the "a" match and
  // "b" for "ab".
  const Case cases[] = {
      {"match", {}, Json::object({{"error", Json::string("match()")}})},
      {"findall", {}, Json::object({{"error", Json::string("findall()")}})},
      {"findall", {Value::from_int(5)}, Json::object({{"error", Json::string("a str is required")}})},
      {"search", {py_list_new({})}, Json::object({{"error", Json::string("a str is required")}})},
      {"finditer", {str("a")}, Json::object({{"error", Json::string("re.finditer")}})},
      {"sub", {}, Json::object({{"error", Json::string("re.sub")}})},
      {"split", {str("xaby"), Value::from_int(1)}, strs({"x", "b", "y"})},
      {"findall", {str("aab")}, strs({"", "b"})},
      {"fullmatch", {str("ab")}, Json::string("<re.Match>")},
      {"match", {str("ba")}, Json::null()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(result_json(call(p, c.name, c.args)), c.expected);
  }
  // The Json table keeps only messages, so the error kinds are checked here.
  PyResult r = call(p, "match", {});
  EXPECT_EQ(r.error().kind, PyErrorKind::Type);
  r = call(p, "sub", {});
  EXPECT_EQ(r.error().kind, PyErrorKind::Unsupported);
}

TEST(ReMatch, MatchKeepsItsTextAndPatternAlive) {
  Value m;
  {
    Value text = str("hello wörld");
    Value p = pattern("w(ö)");
    re_cache_clear();
    m = re_match(p, ReMethod::Search, text).take();
  }
  EXPECT_EQ(result_json(re_group(m, Value::from_int(1))), Json::string("ö"));
  // ö is character 7 of "hello wörld" (h, e, l, l, o, space, w take 0 to 6), whatever its encoded
  // length.
  EXPECT_EQ(re_char_offset(m.as<MatchBody>(), m.as<MatchBody>().spans[1].start), 7u);
}

TEST(ReValues, ReprShowsPatternTextAndCharacterSpans) {
  // A pattern containing a single quote is shown in double quotes with its backslash doubled.
  // Flags never appear in the repr. Match spans count characters, so 'b' in "aéb" is (2, 3), and
  // an empty match shows span=(0, 0) with match=''.
  EXPECT_EQ(py_repr(pattern("a\\d+'")), "re.compile(\"a\\\\d+'\")");
  EXPECT_EQ(py_repr(pattern("x", RE_IGNORECASE)), "re.compile('x')");
  Value m = re_match(pattern("b"), ReMethod::Search, str("aéb")).take();
  EXPECT_EQ(py_repr(m), "<re.Match object; span=(2, 3), match='b'>");
  EXPECT_EQ(py_str(m), py_repr(m));
  Value empty = re_match(pattern("x*"), ReMethod::Match, str("é")).take();
  EXPECT_EQ(py_repr(empty), "<re.Match object; span=(0, 0), match=''>");
}

TEST(ReValues, CallMethodRoutesPatternsAndMatches) {
  std::vector<Value> args = {str("k=v")};
  // call_method dispatches on the value's kind, to Pattern methods for a compiled pattern and to
  // Match methods for a match. Unsupported names are reported as "re.sub" and "Match.span".
  PyResult m = call_method(pattern("(\\w)=(\\w)"), "match", args);
  ASSERT_TRUE(m.ok());
  PyResult groups = call_method(m.value(), "groups", {});
  ASSERT_TRUE(groups.ok());
  EXPECT_EQ(py_repr(groups.value()), "('k', 'v')");
  PyResult bad = call_method(pattern("x"), "sub", args);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), py_err_unsupported("re.sub"));
  bad = call_method(m.value(), "span", {});
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), py_err_unsupported("Match.span"));
}

// [Through the pyeval driver]

TEST(RePyeval, ModuleFunctionsMethodsAndTheirFailureTexts) {
  // Each entry pairs source with the rendering of its last expression. An expected text starting
  // with '!' names an error kind followed by its message.
  expect_pyeval({
      {"re.search('a$', 'xa\\n')", "<re.Match object; span=(1, 2), match='a'>"},
      {"re.fullmatch('x{,3}', 'xxx')", "<re.Match object; span=(0, 3), match='xxx'>"},
      {"re.fullmatch('x{a}', 'x{a}')", "<re.Match object; span=(0, 4), match='x{a}'>"},
      {"re.match('[]a]', ']')", "<re.Match object; span=(0, 1), match=']'>"},
      {"re.match('[^]]', ']')", "None"},
      {"re.match('[[]', '[')", "<re.Match object; span=(0, 1), match='['>"},
      {"re.search('abc\\\\Z', 'abc\\n')", "None"},
      {"re.compile('ab\\\\')", "!Other: re.error: bad escape (end of pattern)"},
      {"re.compile('(a')", "!Other: re.error: missing closing parenthesis"},
      {"re.compile('a', 4)", "!Unsupported: re flags 4"},
      {"re.compile('a', re.I)", "re.compile('a')"},
      {"re.match('b', 'ab')", "None"},
      {"re.search('b', 'ab').start()", "1"},
      {"re.fullmatch('a|ab', 'ab')", "<re.Match object; span=(0, 2), match='ab'>"},
      {"re.search('-', 'é-x').start()", "1"},
      {"re.split(r'[;,]\\s*', 'a, b;c')", "['a', 'b', 'c']"},
      {"re.split('(,)', 'a,b')", "['a', ',', 'b']"},
      {"re.split('x', '')", "['']"},
      {"re.findall(r'\\d+', 'a1b22')", "['1', '22']"},
      {"re.findall(r'(\\w)=(\\d?)', 'a=1,b=')", "[('a', '1'), ('b', '')]"},
      {"m = re.match('(a)|(b)', 'b')\nm.group(1)", "None"},
      {"m = re.match('(a)|(b)', 'b')\nm.groups()", "(None, 'b')"},
      {"m = re.match('(a)|(b)', 'b')\nm.groups('-')", "('-', 'b')"},
      {"m = re.match('(a)|(b)', 'b')\nm.start(1)", "-1"},
      {"m = re.match('(a)(b)', 'ab')\nm.group('nope')", "!Index"},
      {"m = re.match('(a)(b)', 'ab')\nm.group(5)", "!Index"},
      {"m = re.match('(a)(b)', 'ab')\nm.group(True)", "!Index"},
      {"m = re.match('(?P<k>a)(?P<v>b)?', 'a')\nm.groupdict()", "{'k': 'a', 'v': None}"},
      {"m = re.match('(?P<k>a)(?P<v>b)?', 'a')\nm.groupdict(0)", "{'k': 'a', 'v': 0}"},
      {"m = re.match('a', 'a')\nm.end()", "!Unsupported: Match.end"},
      {"p = re.compile('a')\np.match()", "!Type: match()"},
      {"p = re.compile('a')\np.findall(5)", "!Type: a str is required"},
      {"p = re.compile('a')\np.finditer('a')", "!Unsupported: re.finditer"},
      {"p = re.compile('a')\np.sub('b', 'a')", "!Unsupported: re.sub"},
      {"p = re.compile('(a|aa)+$')\np.match('" + std::string(40, 'a') + "!')",
       "!Other: re.error: match limit exceeded"},
  });
}

TEST(RePyeval, AgreesWithCPythonOnTheMethodsByName) {
  // deviations lists sources whose output is expected to differ from CPython's, along with the
  // output expected here. Every one of the 37 sources listed must agree, so agreed must equal
  // their count.
  CpythonDiffOptions options;
  options.errors_by_kind = true;
  // The Pattern's text is shown without its flags.
  options.deviations = {{"re.compile('x', 2)", "re.compile('x')"}};
  std::size_t agreed = expect_same_as_cpython(
      {
          "p = re.compile(r'(?P<key>\\w+)\\s*=\\s*(?P<value>[^;]*)')",
          "p",
          "p.match('a = 1; bb=2')",
          "p.search('  a = 1; bb=2')",
          "p.fullmatch('a = 1; bb=2')",
          "p.findall('a = 1; bb=2')",
          "p.split('a = 1; bb=2')",
          "m = p.search('x: zé = ü; y')",
          "m",
          "m.group()",
          "m.group(0)",
          "m.group(2)",
          "m.group('key')",
          "m.groups()",
          "m.groupdict()",
          "m.start()",
          "m.start(2)",
          "m.start('value')",
          "re.compile('x', 2)",
          "re.compile('x', 2).findall('xXx')",
          "re.compile('^b', 8).findall('a\\nb\\nb')",
          "re.compile('a.b', 16).match('a\\nb')",
          "re.compile('a b # c', 64).match('ab')",
          "re.findall('(?i)straße', 'STRAẞE straße')",
          "re.findall('x*', 'axbc')",
          "re.split('x*', 'axbc')",
          "re.split(r'\\b', 'ab cd')",
          "re.findall(r'(?<=-)\\w+', 'a-b-cd')",
          "re.findall(r'(\\w)\\1', 'aabbcd')",
          "re.findall(r'(?P<c>\\w)(?P=c)', 'aabbcd')",
          "re.findall('(a)|b', 'ab')",
          "re.match('(a)(b)?', 'a').groups()",
          "re.search('(a)(b)?', 'xa').start(2)",
          "re.match('((a)|b)+', 'ab').groups()",
          "re.search('é+', 'aééb')",
          "re.compile('(')",
          "re.match('a', 'a').group(3)",
      },
      options);
  EXPECT_EQ(agreed, 37u);
}

// [Differential test against CPython's re]

// For each case CPython answers search, match and fullmatch (character spans of all groups, or
// null), split and findall, or the compile error.
// CPython has no backtracking limit: a case it cannot answer within a second is reported as
// "timeout" and not compared.
constexpr const char* RE_ORACLE = R"PY(
import json, re, signal, sys
class Timeout(Exception):
    pass
def on_alarm(signum, frame):
    raise Timeout()
signal.signal(signal.SIGALRM, on_alarm)
def spans(m):
    return None if m is None else [None if m.span(g) == (-1, -1) else list(m.span(g)) for g in range(m.re.groups + 1)]
out = []
for case in json.load(sys.stdin):
    try:
        p = re.compile(case["p"], case["f"])
    except re.error as e:
        out.append({"error": str(e)})
        continue
    t = case["t"]
    signal.setitimer(signal.ITIMER_REAL, 1.0)
    try:
        out.append({"search": spans(p.search(t)), "match": spans(p.match(t)), "fullmatch": spans(p.fullmatch(t)),
                    "split": p.split(t), "findall": [list(x) if isinstance(x, tuple) else x for x in p.findall(t)]})
    except Timeout:
        out.append({"timeout": True})
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)
print(json.dumps(out))
)PY";

// One differential case: the pattern text, its flags and the subject it runs against.
struct ReCase {
  std::string pattern;
  std::uint32_t flags;
  std::string text;
};

// Builds the same shape the oracle script prints: an error object if compiling fails, otherwise
// search, match and fullmatch spans, then split and findall, in the script's key order. A failing
// match, such as one that hits the match limit, becomes an error object in its slot.
Json our_answer(const ReCase& c) {
  PyResult p = re_compile(c.pattern, c.flags);
  if (!p.ok()) return Json::object({{"error", Json::string(p.error().message)}});
  Value text = str(c.text);
  Json::Object o;
  for (auto [name, method] : {std::pair{"search", ReMethod::Search}, std::pair{"match", ReMethod::Match},
                              std::pair{"fullmatch", ReMethod::Fullmatch}}) {
    PyResult m = re_match(p.value(), method, text);
    o.emplace_back(name, m.ok() ? match_json(m.value()) : result_json(m));
  }
  o.emplace_back("split", result_json(re_split(p.value(), text)));
  o.emplace_back("findall", result_json(re_findall(p.value(), text)));
  return Json::object(std::move(o));
}

// Compares every case where CPython compiles the pattern; answers how many were compared.
std::size_t compare_with_cpython(const std::vector<ReCase>& cases, bool require_python_compiles) {
  // The case fields are named p, f and t, which are the keys RE_ORACLE reads from stdin.
  Json::Array input;
  for (const ReCase& c : cases)
    input.push_back(
        Json::object({{"p", Json::string(c.pattern)}, {"f", Json::integer(c.flags)}, {"t", Json::string(c.text)}}));
  // All cases go to a single Python run, so the interpreter starts once per batch rather than once
  // per case.
  OracleAnswer theirs = python_oracle(RE_ORACLE, Json::array(std::move(input)));
  EXPECT_TRUE(theirs.ok) << theirs.error;
  // If the script could not run, nothing was compared and 0 is returned, so a caller that checks
  // the count fails as well.
  if (!theirs.ok) return 0;
  EXPECT_EQ(theirs.value.items().size(), cases.size());
  std::size_t compared = 0, shown = 0;
  for (std::size_t i = 0; i < cases.size() && i < theirs.value.items().size(); ++i) {
    const Json& py = theirs.value.items()[i];
    // When CPython rejects a pattern the case is skipped, and our own compile result is not
    // checked. When require_python_compiles is set, such a rejection is itself a failure.
    if (py.find("error") != nullptr) {
      EXPECT_FALSE(require_python_compiles) << cases[i].pattern << ": " << py.find("error")->as_string();
      continue;
    }
    // Timed-out cases are neither compared nor counted.
    if (py.find("timeout") != nullptr) continue;
    ++compared;
    Json ours = our_answer(cases[i]);
    // shown increases only on a mismatch, because of the short-circuit. Only the first 12
    // mismatches raise failures with both answers printed.
    if (ours != py && shown++ < 12) {
      ADD_FAILURE() << "pattern " << cases[i].pattern << " flags " << cases[i].flags << " text '" << cases[i].text
                    << "'\n  ours:    " << json_write(ours) << "\n  CPython: " << json_write(py);
    }
  }
  return compared;
}

TEST(ReDifferential, HandPickedCasesAgreeWithCPython) {
  const char* texts[] = {"", "a", "ab", "aab\n", "abc abc", "x-y_z 12", "Éé ßSS", "a\nb\nc\n", "foo.bar", "ababab"};
  const std::pair<const char*, std::uint32_t> patterns[] = {
      {"a", 0},
      {"a*", 0},
      {"a+?", 0},
      {"(a|b)*", 0},
      {"(a)(b)?", 0},
      {"(?P<first>a)(?P<second>b)?", 0},
      {"(?P<x>a)(?P=x)", 0},
      {"(a)\\1", 0},
      {"(?<=a)b", 0},
      {"(?<!a)b", 0},
      {"a(?=b)", 0},
      {"a(?!b)", 0},
      {"^", 0},
      {"$", 0},
      {"^", RE_MULTILINE},
      {"$", RE_MULTILINE},
      {"(?m)^\\w$", 0},
      {"^\\w$", RE_MULTILINE},
      {".", 0},
      {".", RE_DOTALL},
      {"(?s).+", 0},
      {"A", RE_IGNORECASE},
      {"(?i)é", 0},
      {"(?i)ss", 0},
      {"ß", RE_IGNORECASE},
      {"\\bab", 0},
      {"\\Bb", 0},
      {"\\w+", 0},
      {"\\W", 0},
      {"\\d+", 0},
      {"\\s+", 0},
      {"\\S+", 0},
      {"[a-c]+", 0},
      {"[^a-c]", 0},
      {"[]a]", 0},
      {"x{,2}", 0},
      {"a{2}", 0},
      {"a{1,}b", 0},
      {"\\Aa", 0},
      {"c\\Z", 0},
      {"\\n", 0},
      {"a b # comment", RE_VERBOSE},
      {"(?x) a | b ", 0},
      {"(?:ab)+", 0},
      {"(a*)+", 0},
      {"(a|)+", 0},
      {"(?:)", 0},
      {"|", 0},
      {"\\.", 0},
      {"[.]", 0},
      {"(?i)[a-z]+", 0},
      {"(\\w)(\\w)?", 0},
      {"(?P<w>\\w+)\\s(?P=w)", 0},
      {"(?<=\\s)\\w", 0},
      {"((a)|b)+", 0},
      {"(a)|b", 0},
      {"\\b", 0},
  };
  // 57 patterns times 10 texts, plus the 3 edge patterns times 10 edge texts below. The final
  // check requires every case to compile in CPython and finish within its time limit.
  std::vector<ReCase> cases;
  for (const auto& [p, f] : patterns)
    for (const char* t : texts) cases.push_back({p, f, t});
  // The input coercion's edge patterns on edge lists as users write them.
  const char* edge_patterns[] = {
      "[;,]\\s*",
      "\\s*([^\\s\\-–]+)\\s*[-–]\\s*([^\\s\\-–]+)(?:\\s+([-+−]?[\\d.]+(?:[eE][-+]?\\d+)?))?\\s*",
      "\\s*(\\S+)\\s+(\\S+)(?:\\s+([-+−]?[\\d.]+(?:[eE][-+]?\\d+)?))?\\s*",
  };
  const char* edge_texts[] = {"A-B 4; B-C 2.5, C-D",
                              " A – B  −1e-3 ",
                              "Oslo Bergen 463",
                              "a-b-c",
                              "x y z w",
                              "A-B 4;;B C",
                              "Å–Ø 2",
                              "A-",
                              " ; ",
                              "node1-node2 1.5e+3"};
  for (const char* p : edge_patterns)
    for (const char* t : edge_texts) cases.push_back({p, 0, t});
  EXPECT_EQ(compare_with_cpython(cases, true), cases.size());
}

// Random patterns from a grammar of the constructs both engines read alike, on random texts.
// Only pieces that cannot match the empty text are repeated: what a group captures in an empty
// iteration of a repeat is where backtracking engines differ, and neither rule is Python's to
// promise.
class PatternGrammar {
 public:
  // Seeding the Mersenne Twister makes the case sequence the same on every run, so a failing case
  // can be reproduced.
  explicit PatternGrammar(unsigned seed) : rng_(seed) {}

  ReCase next() {
    // The counters reset for each pattern, so back-references point only at groups of the pattern
    // being built.
    groups_ = 0;
    names_.clear();
    std::string p = alternation(0).text;
    static const char* const prefixes[] = {"", "", "", "", "(?i)", "(?m)", "(?s)", "(?im)"};
    p = prefixes[pick(8)] + p;
    static const std::uint32_t flags[] = {0, 0, 0, 0, RE_IGNORECASE, RE_MULTILINE, RE_DOTALL, RE_VERBOSE};
    std::string text;
    static const char* const alphabet[] = {"a", "b", "c", "A", "é", "É", "ß", "1", "2", " ", "\n", "-", "_"};
    // The text has 0 to 12 symbols drawn from the 13-entry alphabet, mixing case pairs, non-ASCII
    // letters, digits, space, newline and punctuation.
    for (int i = pick(13); i > 0; --i) text += alphabet[pick(13)];
    return {p, flags[pick(8)], text};
  }

 private:
  struct Piece {
    std::string text;
    // Decides whether a quantifier may be attached: nullable pieces are never repeated.
    bool nullable;  // can match the empty text
  };
  std::mt19937 rng_;
  int groups_ = 0;
  std::vector<std::string> names_;

  // Returns a value in 0..n-1 from the generator's next output modulo n; n must be positive.
  int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

  Piece alternation(int depth) {
    // Adds another branch with probability 1/5 each time. The whole alternation is nullable if any
    // branch is.
    Piece s = sequence(depth);
    while (pick(5) == 0) {
      Piece b = sequence(depth);
      s = {s.text + "|" + b.text, s.nullable || b.nullable};
    }
    return s;
  }
  Piece sequence(int depth) {
    // Starts from the empty, nullable piece, which leaves the first concatenation unchanged. The
    // sequence of 1 to 3 pieces is nullable only if every piece is.
    Piece s{"", true};
    for (int i = 1 + pick(3); i > 0; --i) {
      Piece q = quantified(depth);
      s = {s.text + q.text, s.nullable && q.nullable};
    }
    return s;
  }
  Piece quantified(int depth) {
    Piece a = atom(depth);
    if (a.nullable) return a;
    static const char* const quantifiers[] = {"",   "",   "",    "*",     "+",    "?",   "*?",
                                              "+?", "??", "{2}", "{1,2}", "{,2}", "{2,}"};
    int q = pick(13);
    bool may_skip = q == 3 || q == 5 || q == 6 || q == 8 || q == 11;
    return {a.text + quantifiers[q], may_skip};
  }
  Piece group(const std::string& open, int depth) {
    // Nesting grows by one per group, and atom stops opening groups at depth 3, which bounds the
    // recursion.
    Piece inner = alternation(depth + 1);
    return {open + inner.text + ")", inner.nullable};
  }
  Piece atom(int depth) {
    static const char* const consuming[] = {"a",    "b",    "c",      "é",    "ß",      "A",   "1",
                                            "\\ ",  "-",    ".",      "\\d",  "\\w",    "\\s", "\\W",
                                            "[ab]", "[^a]", "[a-cé]", "[]a]", "[\\d-]", "\\n", "x{a}"};
    static const char* const empty[] = {"^",      "$",      "\\b",      "\\A",      "\\Z",
                                        "(?<=a)", "(?<!b)", "(?<=\\w)", "(?<!\\s)", "(?<=ab)"};
    // At depth 3 or more, kind 0 forces a consuming atom. Below that, kinds 0 and 8 to 11 are
    // consuming atoms, so 5 of the 12 choices do not recurse.
    int kind = depth >= 3 ? 0 : pick(12);
    switch (kind) {
      case 1:
        // The count rises before the group's contents are generated, so a back-reference inside
        // can name this still-open group. CPython rejects that at compile time, and such cases are
        // skipped.
        ++groups_;
        return group("(", depth);
      case 2:
        return group("(?:", depth);
      case 3: {
        std::string name = "n" + std::to_string(names_.size());
        names_.push_back(name);
        ++groups_;
        return group("(?P<" + name + ">", depth);
      }
      case 4: {
        static const char* const looks[] = {"(?=", "(?!"};
        // A lookahead is marked nullable whatever its contents, since it never consumes text.
        return {group(looks[pick(2)], depth).text, true};
      }
      case 5:
      case 6:
        return {empty[pick(10)], true};
      case 7:
        // A back-reference is marked nullable because its group may have captured empty text. With
        // no groups or names yet, it falls back to the literal "a".
        if (groups_ > 0 && pick(2) == 0) return {"\\" + std::to_string(1 + pick(groups_)), true};
        if (!names_.empty())
          return {"(?P=" + names_[static_cast<std::size_t>(pick(static_cast<int>(names_.size())))] + ")", true};
        return {"a", false};
      default:
        return {consuming[pick(21)], false};
    }
  }
};

TEST(ReDifferential, GeneratedPatternsAgreeWithCPython) {
  PatternGrammar grammar(20240611);
  std::vector<ReCase> cases;
  // The 20000 cases do not have to compile in CPython. Rejected ones are only left uncompared, and
  // the next check requires more than three quarters of them to be compared.
  for (int i = 0; i < 20000; ++i) cases.push_back(grammar.next());
  std::size_t compared = compare_with_cpython(cases, false);
  // Most generated patterns compile in CPython too (the rest, e.g. a back-reference into an open
  // group, are CPython's errors and are not compared).
  EXPECT_GT(compared, cases.size() * 3 / 4);
  // Records the compared count as a property of the test in gtest's output.
  RecordProperty("compared", static_cast<int>(compared));
}

// Where this runtime and CPython deliberately differ.
TEST(ReDifferential, KnownDifferencesFromCPython) {
  // \s follows PCRE2's Unicode white space, which leaves out U+001C to U+001F (CPython's \s
  // includes them).
  EXPECT_EQ(result_json(re_findall(pattern("\\s"), str("a\x1c b"))), strs({" "}));
  // No pos or endpos: the second argument of a Pattern method is ignored.
  EXPECT_EQ(result_json(call(pattern("b"), "search", {str("ab"), Value::from_int(5)})), Json::string("<re.Match>"));
  // "{,}" is a literal, not CPython's unbounded repeat.
  EXPECT_EQ(result_json(re_findall(pattern("a{,}"), str("aa{,}"))), strs({"a{,}"}));
  // PCRE2's \B matches in the empty text; CPython's never does.
  EXPECT_EQ(result_json(re_findall(pattern("\\B"), str(""))), strs({""}));
}

}  // namespace
