// The native result finisher: the three answers, the library's refusals and the debug line.
#include "lib/finish.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "lib/formula.h"

namespace {

// Sets or clears QOR_DEBUG for one scope.
struct DebugEnv {
  // A null value removes the variable. The destructor always unsets it and does not restore an
  // earlier value, so any setting made outside the test is gone after the scope.
  explicit DebugEnv(const char* value) {
    if (value) {
      setenv("QOR_DEBUG", value, 1);
    } else {
      unsetenv("QOR_DEBUG");
    }
  }
  ~DebugEnv() { unsetenv("QOR_DEBUG"); }
};

std::string refusal(const NativeResult& r) { return r.is_refused() ? std::get<NativeRefused>(r.data).message : "-"; }

// Outputs keep the dict's insertion order (z, a, n), not sorted order. -0.0 is written as 0.0, and
// an Int stays an integer in JSON. An empty dict still gives outputs, with no values.
TEST(FinishNative, OutputsInDictionaryOrder) {
  Value dict = py_dict_new({{py_str_new("z"), Value::from_float(2.5)},
                            {py_str_new("a"), Value::from_float(-0.0)},
                            {py_str_new("n"), Value::from_int(7)}});
  NativeResult r = finish_native(dict);
  ASSERT_TRUE(r.is_outputs());
  const NativeOutputs& out = std::get<NativeOutputs>(r.data);
  ASSERT_EQ(out.values.size(), 3u);
  EXPECT_EQ(out.values[0].first, "z");
  EXPECT_EQ(json_write(out.values[0].second), "2.5");
  EXPECT_EQ(out.values[1].first, "a");
  EXPECT_EQ(json_write(out.values[1].second), "0.0");
  EXPECT_EQ(out.values[2].first, "n");
  EXPECT_EQ(json_write(out.values[2].second), "7");
  EXPECT_EQ(out.residual, 0.0);
  NativeResult empty = finish_native(py_dict_new({}));
  ASSERT_TRUE(empty.is_outputs());
  EXPECT_TRUE(std::get<NativeOutputs>(empty.data).values.empty());
}

// With QOR_DEBUG unset, nothing reaches stderr. Value errors pass their message unchanged,
// including "math domain error". Zero division and overflow get fixed messages. A non-finite
// output is refused by its key, after a finite one. Work limits, type errors and non-dict answers
// give none.
TEST(FinishNative, RefusalsAndInternalErrors) {
  DebugEnv env(nullptr);
  struct Case {
    const char* what;
    PyResult result;
    const char* refused;  // nullptr: None
  };
  Case cases[] = {
      {"refusal unchanged", py_err_value("the elevation must be positive"), "the elevation must be positive"},
      {"math domain error", py_err_value("math domain error"), "math domain error"},
      {"division by zero", py_err_zero_division(), "these inputs make the formula divide by zero"},
      {"overflow", py_err_overflow(), "these inputs make the result too large to compute"},
      {"NaN output",
       py_dict_new({{py_str_new("H"), Value::from_float(1.0)}, {py_str_new("theta"), Value::from_float(NAN)}}),
       "the inputs give no finite value for theta"},
      {"infinite output", py_dict_new({{py_str_new("p"), Value::from_float(-INFINITY)}}),
       "the inputs give no finite value for p"},
      {"work limit", py_err_unsupported("work limit"), nullptr},
      {"type error", py_err_type("object is not iterable"), nullptr},
      {"not a dictionary", Value::from_float(1.0), nullptr},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::internal::CaptureStderr();
    // Moved out of the case, which the loop takes by non-const reference.
    NativeResult r = finish_native(std::move(c.result));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    if (c.refused) {
      EXPECT_EQ(refusal(r), c.refused);
    } else {
      EXPECT_TRUE(r.is_none());
    }
  }
}

// Any setting of QOR_DEBUG, even "" or "0", writes one line "internal error: " followed by the
// debug text of the error; only an unset variable writes nothing. Each debug text is the kind
// name, with the quoted message in parentheses when there is one (Index has none).
TEST(FinishNative, DebugLineForInternalErrors) {
  struct Case {
    const char* env;
    PyError error;
    const char* line;
  };
  Case cases[] = {
      {"", py_err_type("object is not iterable"), "internal error: Type(\"object is not iterable\")\n"},
      {"0", py_err_unsupported("work limit"), "internal error: Unsupported(\"work limit\")\n"},
      {"1", py_err_key("'x'"), "internal error: Key(\"'x'\")\n"},
      {"1", py_err_index(), "internal error: Index\n"},
      {"1", py_err_other("a \"q\" \\ \t\r\n\x01"), "internal error: Other(\"a \\\"q\\\" \\\\ \\t\\r\\n\\u{1}\")\n"},
      {nullptr, py_err_type("x"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    DebugEnv env(c.env);
    testing::internal::CaptureStderr();
    NativeResult r = finish_native(PyResult(c.error));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    EXPECT_TRUE(r.is_none());
  }
  // A non-dictionary answer writes nothing, even with the variable set.
  DebugEnv env("1");
  testing::internal::CaptureStderr();
  EXPECT_TRUE(finish_native(Value::from_float(1.0)).is_none());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // Zero division and overflow have bare debug names with no message.
  EXPECT_EQ(finish_debug_text(py_err_zero_division()), "ZeroDivision");
  EXPECT_EQ(finish_debug_text(py_err_overflow()), "Overflow");
}

// The debug quoting goes byte by byte: NUL as \0, the other C0 controls and DEL as \u{hex}, every
// byte from 0x80 as it is (a C1 control and a byte that starts no character too). The question
// reader's debug line quotes these differently.
TEST(FinishNative, DebugQuotingByteByByte) {
  struct Case {
    std::string text;
    std::string quoted;
  };
  // 0xC2 0x85 and the stray 0xFF 0x80 come out as the same bytes, as UTF-8 é does.
  const Case cases[] = {
      {std::string("a\0b", 3), "\"a\\0b\""}, {"\x1f\x7f", "\"\\u{1f}\\u{7f}\""}, {"\xc2\x85", "\"\xc2\x85\""},
      {"\xff\x80", "\"\xff\x80\""},          {"\xc3\xa9", "\"\xc3\xa9\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quoted);
    EXPECT_EQ(finish_debug_quoted(c.text), c.quoted);
    // The Other error's debug text embeds exactly this quoted form.
    EXPECT_EQ(finish_debug_text(py_err_other(c.text)), "Other(" + c.quoted + ")");
  }
}

}  // namespace
