// The PCRE2 side of the regular expressions: compiling the three forms, the bounded per-thread
// pattern cache, and bounded matching with the iteration over successive matches.
//
// [SECTION] Compiled forms
// [SECTION] Per-thread pattern cache
// [SECTION] Compiling
// [SECTION] Matching
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>

#include "pycore/value.h"
#include "pyre/internal.h"
#include "pyre/pyre.h"
#include "utf8.h"

// [SECTION] Compiled forms

// Plain (search), start-anchored (match) and both-anchored (fullmatch), indexed by ReMethod. The
// anchoring is a compile option rather than a wrapper around the text, so that a pattern whose
// verbose-mode comment runs to its end is anchored all the same.
struct ReCode {
  pcre2_code* forms[3] = {nullptr, nullptr, nullptr};
  std::size_t bytes = 0;  // compiled code, JIT code included
  ~ReCode() {
    for (pcre2_code* f : forms) pcre2_code_free(f);
  }
};

PatternBody::PatternBody() = default;
PatternBody::~PatternBody() = default;

namespace {

std::string engine_message(int code) {
  PCRE2_UCHAR buffer[256];
  int n = pcre2_get_error_message(code, buffer, sizeof buffer);
  if (n < 0) return "error " + std::to_string(code);
  return std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
}

PyError engine_error(int code) { return py_err_other("re.error: " + engine_message(code)); }

// [SECTION] Per-thread pattern cache

// Least recently used first out, bounded by count and bytes. Keys are the flags' four bytes
// followed by the pattern text.
class PatternCache {
 public:
  const Value* find(const std::string& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    entries_.splice(entries_.begin(), entries_, it->second);
    return &it->second->pattern;
  }

  void insert(std::string key, const Value& pattern, std::size_t bytes) {
    if (auto it = index_.find(key); it != index_.end()) drop(it->second);
    if (bytes > RE_CACHE_MAX_BYTES) return;
    while (!entries_.empty() && (entries_.size() >= RE_CACHE_MAX_PATTERNS || bytes_ + bytes > RE_CACHE_MAX_BYTES))
      drop(std::prev(entries_.end()));
    entries_.push_front(Entry{key, pattern, bytes});
    index_.emplace(std::move(key), entries_.begin());
    bytes_ += bytes;
  }

  std::size_t size() const { return entries_.size(); }
  void clear() {
    index_.clear();
    entries_.clear();
    bytes_ = 0;
  }

 private:
  struct Entry {
    std::string key;
    Value pattern;
    std::size_t bytes;
  };
  std::list<Entry> entries_;  // most recently used first
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
  std::size_t bytes_ = 0;

  void drop(std::list<Entry>::iterator it) {
    bytes_ -= it->bytes;
    index_.erase(it->key);
    entries_.erase(it);
  }
};

PatternCache& pattern_cache() {
  static thread_local PatternCache cache;
  return cache;
}

// [SECTION] Compiling

// Newlines are "\n" only, as in Python; built once and only read afterwards.
pcre2_compile_context* compile_context() {
  static pcre2_compile_context* const ctx = [] {
    pcre2_compile_context* c = pcre2_compile_context_create(nullptr);
    pcre2_set_newline(c, PCRE2_NEWLINE_LF);
    return c;
  }();
  return ctx;
}

// UTF with Unicode properties for \d \s \w \b and caseless matching; "^" in multi-line mode also
// matches after a final newline, as Python's does; "\C" (one byte) could split a character and is
// refused.
constexpr std::uint32_t COMPILE_OPTIONS = PCRE2_UTF | PCRE2_UCP | PCRE2_ALT_CIRCUMFLEX | PCRE2_NEVER_BACKSLASH_C;
constexpr std::uint32_t FORM_OPTIONS[3] = {PCRE2_ANCHORED, 0, PCRE2_ANCHORED | PCRE2_ENDANCHORED};

std::string flag_prefix(std::uint32_t flags) {
  if (flags == 0) return {};
  std::string p = "(?";
  if (flags & RE_IGNORECASE) p += 'i';
  if (flags & RE_MULTILINE) p += 'm';
  if (flags & RE_DOTALL) p += 's';
  if (flags & RE_VERBOSE) p += 'x';
  return p + ')';
}

std::size_t info_size(const pcre2_code* code, std::uint32_t what) {
  std::size_t n = 0;
  if (pcre2_pattern_info(code, what, &n) != 0) return 0;
  return n;
}

PyOr<std::unique_ptr<ReCode>> compile_forms(const std::string& source) {
  auto code = std::make_unique<ReCode>();
  for (int f : {1, 0, 2}) {  // plain, start-anchored, both-anchored
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* c = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.data()), source.size(),
                                  COMPILE_OPTIONS | FORM_OPTIONS[f], &error, &offset, compile_context());
    if (c == nullptr) return engine_error(error);
    code->forms[f] = c;
    // Without JIT code the interpreter runs the form; both honour the same limits.
    (void)pcre2_jit_compile(c, PCRE2_JIT_COMPLETE);
    code->bytes += info_size(c, PCRE2_INFO_SIZE) + info_size(c, PCRE2_INFO_JITSIZE);
  }
  return code;
}

// Named groups in group-number order.
std::vector<std::pair<std::string, std::uint32_t>> group_names(const pcre2_code* code) {
  std::uint32_t count = 0, entry_size = 0;
  PCRE2_SPTR table = nullptr;
  pcre2_pattern_info(code, PCRE2_INFO_NAMECOUNT, &count);
  pcre2_pattern_info(code, PCRE2_INFO_NAMEENTRYSIZE, &entry_size);
  pcre2_pattern_info(code, PCRE2_INFO_NAMETABLE, &table);
  std::vector<std::pair<std::string, std::uint32_t>> names;
  for (std::uint32_t i = 0; i < count; ++i) {
    PCRE2_SPTR e = table + std::size_t{i} * entry_size;
    std::uint32_t group = (std::uint32_t{e[0]} << 8) | e[1];
    names.emplace_back(reinterpret_cast<const char*>(e + 2), group);
  }
  std::stable_sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  return names;
}

}  // namespace

PyResult re_compile(std::string_view pattern, std::uint32_t flags) {
  std::string key(reinterpret_cast<const char*>(&flags), sizeof flags);
  key.append(pattern);
  if (const Value* cached = pattern_cache().find(key)) return *cached;

  if ((flags & ~RE_FLAGS_ALLOWED) != 0) return py_err_unsupported("re flags " + std::to_string(flags));
  PY_TRY(std::string translated, re_translate(pattern));
  PY_TRY(std::unique_ptr<ReCode> code, compile_forms(flag_prefix(flags) + translated));

  auto* body = new PatternBody();
  Value value = Value::from_body(ValueKind::Pattern, body);
  const pcre2_code* plain = code->forms[static_cast<int>(ReMethod::Search)];
  pcre2_pattern_info(plain, PCRE2_INFO_CAPTURECOUNT, &body->groups);
  body->names = group_names(plain);
  body->pattern = std::string(pattern);
  body->flags = flags;
  std::size_t bytes = code->bytes + key.size();
  body->code = std::move(code);
  pattern_cache().insert(std::move(key), value, bytes);
  return value;
}

std::size_t re_cache_size() { return pattern_cache().size(); }
void re_cache_clear() { pattern_cache().clear(); }

// [SECTION] Matching

namespace {

// This thread's match context (limits and JIT stack) and match data, made on first use.
class Matcher {
 public:
  Matcher() {
    ctx_ = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(ctx_, RE_MATCH_LIMIT);
    pcre2_set_depth_limit(ctx_, RE_DEPTH_LIMIT);
    pcre2_set_heap_limit(ctx_, RE_HEAP_LIMIT_KIB);
    jit_stack_ = pcre2_jit_stack_create(32 * 1024, 1024 * 1024, nullptr);
    if (jit_stack_ != nullptr) pcre2_jit_stack_assign(ctx_, nullptr, jit_stack_);
  }
  ~Matcher() {
    pcre2_match_data_free(data_);
    pcre2_jit_stack_free(jit_stack_);
    pcre2_match_context_free(ctx_);
  }
  Matcher(const Matcher&) = delete;
  Matcher& operator=(const Matcher&) = delete;

  // One attempt from `start`; the answer is pcre2_match's. A form whose JIT code runs out of JIT
  // stack is run again by the interpreter, which has its own (heap) limit.
  int run(const pcre2_code* code, std::uint32_t groups, std::string_view text, std::size_t start,
          std::uint32_t options) {
    if (data_ == nullptr || pairs_ < groups + 1) {
      pcre2_match_data_free(data_);
      pairs_ = std::max<std::uint32_t>(groups + 1, 16);
      data_ = pcre2_match_data_create(pairs_, nullptr);
    }
    auto subject = reinterpret_cast<PCRE2_SPTR>(text.data());
    int rc = pcre2_match(code, subject, text.size(), start, options, data_, ctx_);
    if (rc == PCRE2_ERROR_JIT_STACKLIMIT)
      rc = pcre2_match(code, subject, text.size(), start, options | PCRE2_NO_JIT, data_, ctx_);
    return rc;
  }

  // Groups 0 to n of the last successful run.
  void spans(std::uint32_t groups, int rc, std::vector<ReSpan>& out) const {
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data_);
    for (std::uint32_t g = 0; g <= groups; ++g) {
      if (static_cast<int>(g) < rc && ov[2 * g] != PCRE2_UNSET) {
        out.push_back({ov[2 * g], ov[2 * g + 1]});
      } else {
        out.push_back({});
      }
    }
  }

 private:
  pcre2_match_context* ctx_ = nullptr;
  pcre2_jit_stack* jit_stack_ = nullptr;
  pcre2_match_data* data_ = nullptr;
  std::uint32_t pairs_ = 0;
};

Matcher& matcher() {
  static thread_local Matcher m;
  return m;
}


// A span the engine can report only through "\K" tricks; refused rather than sliced backwards.
PyError backwards_match() { return py_err_other("re.error: match ends before it starts"); }

}  // namespace

PyOr<std::optional<std::vector<ReSpan>>> re_first_match(const PatternBody& pattern, ReMethod method,
                                                        std::string_view text) {
  Matcher& m = matcher();
  int rc = m.run(pattern.code->forms[static_cast<int>(method)], pattern.groups, text, 0, 0);
  if (rc == PCRE2_ERROR_NOMATCH) return std::optional<std::vector<ReSpan>>();
  if (rc < 0) return engine_error(rc);
  std::vector<ReSpan> spans;
  spans.reserve(pattern.groups + 1);
  m.spans(pattern.groups, rc, spans);
  if (spans[0].end < spans[0].start) return backwards_match();
  return std::optional<std::vector<ReSpan>>(std::move(spans));
}

PyOr<std::vector<ReSpan>> re_all_matches(const PatternBody& pattern, std::string_view text) {
  Matcher& m = matcher();
  const pcre2_code* code = pattern.code->forms[static_cast<int>(ReMethod::Search)];
  std::vector<ReSpan> out;
  std::size_t pos = 0;
  // The first run checks the whole text is UTF-8; later runs start at character boundaries.
  std::uint32_t checked = 0;
  std::uint32_t options = 0;
  while (pos <= text.size()) {
    int rc = m.run(code, pattern.groups, text, pos, options | checked);
    checked = PCRE2_NO_UTF_CHECK;
    bool retry = options != 0;
    if (rc == PCRE2_ERROR_NOMATCH) {
      if (!retry) break;
      // No non-empty match at the position of an empty one: search on from the next character.
      if (pos == text.size()) break;
      pos += utf8_lead_size(static_cast<unsigned char>(text[pos]));
      options = 0;
      continue;
    }
    if (rc < 0) return engine_error(rc);
    std::size_t first = out.size();
    m.spans(pattern.groups, rc, out);
    ReSpan whole = out[first];
    if (whole.end < whole.start || whole.end < pos) return backwards_match();
    // Every round moves on: a retry that ends where it began would repeat itself.
    if (retry && whole.end == pos) return backwards_match();
    options = whole.end == whole.start ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
    pos = whole.end;
  }
  return out;
}
