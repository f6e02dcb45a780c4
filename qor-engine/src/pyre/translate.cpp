// Python's pattern syntax as PCRE2 reads it: one forward pass that rewrites the few constructs
// the two read differently and copies everything else.
#include "pycore/error.h"
#include "pyre/pyre.h"

namespace {

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Length of a counted repeat "{m}", "{m,}", "{m,n}" or "{,n}" starting at the "{" at `i`, or 0
// when the "{" is a literal.
std::size_t counted_repeat_length(std::string_view p, std::size_t i) {
  std::size_t j = i + 1;
  std::size_t digits = 0;
  bool comma = false;
  for (; j < p.size() && p[j] != '}'; ++j) {
    if (is_ascii_digit(p[j])) {
      ++digits;
    } else if (p[j] == ',' && !comma) {
      comma = true;
    } else {
      return 0;
    }
  }
  if (j == p.size() || digits == 0) return 0;
  return j - i + 1;
}

}  // namespace

PyOr<std::string> re_translate(std::string_view p) {
  std::string t;
  t.reserve(p.size() + 8);
  bool in_class = false;
  for (std::size_t i = 0; i < p.size(); ++i) {
    char c = p[i];
    if (c == '\\') {
      if (i + 1 == p.size()) return py_err_other("re.error: bad escape (end of pattern)");
      char next = p[++i];
      t += '\\';
      t += (!in_class && next == 'Z') ? 'z' : next;
      continue;
    }
    if (in_class) {
      if (c == '[') {
        t += "\\[";
      } else {
        t += c;
        if (c == ']') in_class = false;
      }
      continue;
    }
    switch (c) {
      case '[':
        t += '[';
        in_class = true;
        if (i + 1 < p.size() && p[i + 1] == '^') t += p[++i];
        if (i + 1 < p.size() && p[i + 1] == ']') {
          t += "\\]";
          ++i;
        }
        break;
      case '}':
        t += "\\}";
        break;
      case '{':
        if (std::size_t n = counted_repeat_length(p, i); n != 0) {
          t += '{';
          if (p[i + 1] == ',') t += '0';
          t.append(p.substr(i + 1, n - 1));
          i += n - 1;
        } else {
          t += "\\{";
        }
        break;
      default:
        t += c;
    }
  }
  return t;
}
