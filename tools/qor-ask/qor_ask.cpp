// qor-ask: answering lines.
#include "qor_ask.h"

#include <cmath>

#include "ask/ask.h"
#include "ask/search.h"
#include "json.h"
#include "num.h"
#include "qor_ask_match.h"
#include "utf8.h"

// Each token becomes [kind, text, raw, value, after_space]; kinds is indexed by the kind's integer
// value, so the table's order must follow the enumeration's.
std::string qor_ask_tokens_json(const std::vector<QuestionToken>& tokens) {
  static const char* const kinds[] = {"word", "number", "list", "other"};
  std::string out = "[";
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    const QuestionToken& t = tokens[k];
    if (k) out += ",";
    out += "[\"";
    out += kinds[static_cast<int>(t.kind)];
    out += "\"," + json_quote(t.text) + "," + json_quote(t.raw) + ",";
    // JSON has no literal for NaN or infinity: NaN, the value of a non-number token, prints null,
    // and infinities print as ±1e999.
    if (std::isnan(t.value)) {
      out += "null";
    } else if (std::isinf(t.value)) {
      out += t.value < 0 ? "-1e999" : "1e999";
    } else {
      out += fmt_float_repr(t.value);
    }
    out += t.after_space ? ",true]" : ",false]";
  }
  out += "]";
  return out;
}

bool qor_ask_skips(std::string_view line) {
  // Only leading whitespace is trimmed, so '  # x' is a comment as well.
  std::string_view text = utf8_trim_space_start(line);
  return text.empty() || text.front() == '#';
}

std::optional<std::string> qor_ask_line(const QorAskMode& mode, std::string_view line) {
  // json_lines is checked before the skip rule, so a decoded question that is blank or begins with
  // '#' is still asked.
  if (mode.kind == QorAskMode::Ask && mode.json_lines) {
    JsonParsed parsed = json_parse(line);
    if (!parsed.ok() || !parsed.value->is_string()) return std::string("!Driver: the line is not a JSON string");
    return ask_json(parsed.value->as_string());
  }
  if (qor_ask_skips(line)) return std::nullopt;
  if (mode.kind == QorAskMode::Ask) return ask_json(line);
  if (mode.kind == QorAskMode::Tokens) return qor_ask_tokens_json(ask_tokenize(line));
  if (mode.kind == QorAskMode::Match) return qor_ask_match(line);
  // Rank is the remaining kind, and it is the only one that uses mode.limit.
  return rank_capabilities(line, mode.limit);
}
