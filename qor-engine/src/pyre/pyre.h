// Regular expressions: Python's re module on PCRE2 (UTF and Unicode-property mode).
//
// [SECTION] Flags and limits
// [SECTION] Pattern and Match bodies
// [SECTION] Compiling
// [SECTION] Matching
// [SECTION] Match access
// [SECTION] Methods by name
//
// A pattern written in Python's syntax is translated for PCRE2 (the few constructs PCRE2 reads
// differently), compiled into three forms (plain for search, start-anchored for match,
// both-anchored for fullmatch) and kept in a bounded per-thread cache. Every match is bounded by
// PCRE2's match, depth and heap limits, so no pattern runs away. The engine reports byte offsets;
// every position that reaches a Value is a character offset (Unicode scalar values before it).
// Failures of the engine, at compile or match time, are Other "re.error: {}".
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pycore/value.h"

// [SECTION] Flags and limits

inline constexpr std::uint32_t RE_IGNORECASE = 2;
inline constexpr std::uint32_t RE_MULTILINE = 8;
inline constexpr std::uint32_t RE_DOTALL = 16;
inline constexpr std::uint32_t RE_VERBOSE = 64;
inline constexpr std::uint32_t RE_FLAGS_ALLOWED = RE_IGNORECASE | RE_MULTILINE | RE_DOTALL | RE_VERBOSE;

// The per-thread pattern cache holds at most this many patterns, and at most this many bytes of
// compiled code and pattern text; past either bound the least recently used patterns are dropped.
// A pattern larger than the byte bound on its own is compiled and returned but not kept.
inline constexpr std::size_t RE_CACHE_MAX_PATTERNS = 256;
inline constexpr std::size_t RE_CACHE_MAX_BYTES = std::size_t{8} << 20;

// Engine limits for one match attempt: backtracking steps, backtracking depth, and the heap the
// interpreter may use for its backtracking frames (KiB). Passing one fails the operation with
// Other "re.error: {}" and the engine's text (e.g. "re.error: match limit exceeded").
inline constexpr std::uint32_t RE_MATCH_LIMIT = 10'000'000;
inline constexpr std::uint32_t RE_DEPTH_LIMIT = 1'000'000;
inline constexpr std::uint32_t RE_HEAP_LIMIT_KIB = 64 * 1024;

// [SECTION] Pattern and Match bodies

struct ReCode;  // the engine's three compiled forms (pyre/engine.cpp)

// The shared body of a Pattern Value; immutable after creation.
struct PatternBody final : Body {
  std::string pattern;  // as given, untranslated
  std::uint32_t flags = 0;
  std::vector<std::pair<std::string, std::uint32_t>> names;  // named groups in group-number order
  std::uint32_t groups = 0;                                  // capture groups, group 0 not counted
  std::unique_ptr<ReCode> code;
  PatternBody();
  ~PatternBody() override;
};
using CompiledPattern = PatternBody;

// A group's span in bytes; `start == RE_NO_SPAN` when the group took no part in the match.
inline constexpr std::size_t RE_NO_SPAN = static_cast<std::size_t>(-1);
struct ReSpan {
  std::size_t start = RE_NO_SPAN;
  std::size_t end = RE_NO_SPAN;
  bool present() const noexcept { return start != RE_NO_SPAN; }
  bool operator==(const ReSpan&) const = default;
};

// The shared body of a Match Value; immutable after creation. It keeps the pattern (for its named
// groups) and the searched Str alive.
struct MatchBody final : Body {
  std::vector<ReSpan> spans;  // groups 0 to n
  Value pattern;              // the Pattern that matched
  Value text;                 // the searched Str
  MatchBody(std::vector<ReSpan> s, Value p, Value t) : spans(std::move(s)), pattern(std::move(p)), text(std::move(t)) {}
};
using MatchData = MatchBody;

// [SECTION] Compiling

// The pattern as PCRE2 reads it: Python's "\Z" becomes "\z", a "[" inside a class and a "]" that
// opens one are escaped, a "}" and a "{" that does not start a counted repeat are escaped, and
// "{,n}" becomes "{0,n}". A trailing lone backslash fails with "re.error: bad escape (end of
// pattern)".
PyOr<std::string> re_translate(std::string_view pattern);

// A Pattern Value for (pattern, flags), from this thread's cache or freshly compiled. Flags other
// than RE_FLAGS_ALLOWED fail with Unsupported "re flags {}".
PyResult re_compile(std::string_view pattern, std::uint32_t flags = 0);

// This thread's cache: how many patterns it holds, and dropping all of them.
std::size_t re_cache_size();
void re_cache_clear();

// [SECTION] Matching

enum class ReMethod : std::uint8_t { Match, Search, Fullmatch };

// The first match of the pattern over the whole Str, anchored as the method says: a Match Value,
// or None.
PyResult re_match(const Value& pattern, ReMethod method, const Value& text);
// The pieces of the Str between successive matches, with each match's groups between them (None
// for a group that took no part).
PyResult re_split(const Value& pattern, const Value& text);
// Every successive match: its text with no groups, its group's text with one, a Tuple of the
// group texts with more ("" for a group that took no part).
PyResult re_findall(const Value& pattern, const Value& text);

// The byte spans (groups 0 to n) of every successive non-overlapping match of the plain form over
// `text` (valid UTF-8), flattened: match k's group g is at k * (n + 1) + g. After an empty match
// the next one may not be empty at the same position; after a non-empty one it may.
PyOr<std::vector<ReSpan>> re_all_matches(const PatternBody& pattern, std::string_view text);

// [SECTION] Match access

// Group g (a Str naming a group, or an Int from 0 to n) as a new Str, or None when it took no
// part; Index for any other g (Bool included).
PyResult re_group(const Value& match, const Value& g);
// group, start, groups, groupdict; any other name fails with Unsupported "Match.{}".
PyResult re_match_method(const Value& match, std::string_view method, const Value* argument);

// The character offset of a byte position of the match's text.
std::size_t re_char_offset(const MatchBody& match, std::size_t byte);

// [SECTION] Methods by name

// The Pattern methods match, search, fullmatch, split and findall (only the first argument is
// read; it must be a Str); any other name fails with Unsupported "re.{}".
PyResult re_pattern_call(const Value& pattern, std::string_view name, std::span<const Value> args);
// Every Match method name goes to re_match_method with the first argument, if any.
PyResult re_match_call(const Value& match, std::string_view name, std::span<const Value> args);
