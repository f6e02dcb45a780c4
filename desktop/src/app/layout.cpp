// The screens' layout arithmetic and their texts made from data.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/screens.h"
#include "compute/compute.h"
#include "data/form.h"
#include "search/search.h"
#include "utf8.h"

// With 600 points available the box gets max(410, 160) − 70 = 340. Below 350 points it stays at
// 160 − 70 = 90.
float app_ask_box_width(float available) { return std::max(available - 190.0f, 160.0f) - 70.0f; }

PageColumn app_page_column_for(float available) {
  // At 1400 points the column is 1180 wide with a 110 margin on each side. At 10 points the width
  // comes out as −4 and the margin as 7.
  float w = std::min(available - 14.0f, 1180.0f);
  return {w, std::max((available - w) * 0.5f, 0.0f)};
}

int app_input_columns(float available) {
  // Each input column needs 330 points, and the count runs from one to three: 700 points give 2,
  // 1200 give 3, and anything under 330 gives 1.
  int n = available >= 330.0f ? static_cast<int>(std::floor(available / 330.0f)) : 0;
  return n == 0 ? 1 : std::min(n, 3);
}

int app_overview_columns(float available) {
  float n = std::floor(available / 360.0f);
  // Written as !(n > 0) so that NaN, which fails every comparison, also falls back to one column.
  if (!(n > 0)) return 1;  // negative, zero or not a number
  return n >= 3 ? 3 : static_cast<int>(n);
}

int app_figure_columns(float available) { return available >= 900.0f ? 2 : 1; }

ImVec2 app_figure_size(float width, float height, float available) {
  if (width <= 0) return ImVec2(0, 0);
  // The image is drawn at 0.8 of its pixel width, capped at the room available, and the height
  // keeps the aspect ratio. A zero or negative width returns before the division.
  float w = std::min(available, 0.5f * width * 1.6f);
  return ImVec2(w, w * height / width);
}

std::string app_elapsed_text(double ms) {
  if (std::isnan(ms)) return "nan ms";  // the runtime's own spelling of a value that is not a number
  char text[64];
  // The precision follows the size: 0.5 prints as "0.50 ms", 42.37 as "42.4 ms" and 250.6 as "251
  // ms".
  std::snprintf(text, sizeof text, ms < 1 ? "%.2f ms" : ms < 100 ? "%.1f ms" : "%.0f ms", ms);
  return text;
}

std::string app_thousands(std::uint64_t n) {
  std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before each digit that has a multiple of three digits from it to the end:
    // 1234567 becomes "1,234,567". Numbers below 1000 are returned as they are.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string app_shown_value(std::string_view shown) {
  // Counted in characters (UTF-8 code points), so that a cut never splits one.
  std::size_t chars = 0;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // UTF-8 continuation bytes (10xxxxxx) do not start a character. The cut falls on the first
    // byte of the character past the limit, so exactly APP_SHOWN_VALUE_LIMIT characters are kept
    // before the ellipsis, and a value of that length or less comes back whole.
    if ((static_cast<unsigned char>(shown[i]) & 0xC0) == 0x80) continue;
    if (chars == APP_SHOWN_VALUE_LIMIT) return std::string(shown.substr(0, i)) + " …";
    ++chars;
  }
  return std::string(shown);
}

std::string app_copy_text(const ResultRow& row) {
  return row.unit.empty() ? row.exact : row.exact + " " + row.unit;
}

std::string_view app_outcome_title(std::string_view outcome) {
  struct Title {
    std::string_view code, title;
  };
  static constexpr Title TITLES[] = {{"SOLVED", "Answer"},
                                     {"AMBIGUOUS", "More than one reading"},
                                     {"NO_SOLUTION", "No admissible answer"},
                                     {"OUT_OF_SCOPE", "Outside this model"},
                                     {"MISSING_INPUT", "A value is missing"},
                                     {"INVALID_INPUT", "An input cannot be used"},
                                     {"UNRECOGNIZED_FORMAT", "Not understood"}};
  for (const Title& t : TITLES)
    if (t.code == outcome) return t.title;
  // Any code not in the table, the empty one included, gets this title.
  return "Not computed";
}

std::string app_catalog_line(std::span<const IndexModel> catalog) {
  std::uint64_t caps = 0;
  for (const IndexModel& m : catalog)
    for (const IndexTopic& t : m.topics) caps += t.caps.size();
  // Zero models or several give the short line, for example "3 models, 1,204 capabilities.". Only
  // a single model reads its topic count and version from the front entry.
  if (catalog.size() != 1)
    return app_thousands(catalog.size()) + " models, " + app_thousands(caps) + " capabilities.";
  return app_thousands(caps) + " capabilities in " + std::to_string(catalog.front().topics.size()) +
         " topics (model version " + catalog.front().version + "). " + std::string(APP_ONE_MODEL_SENTENCE);
}

std::string app_input_meaning(const FormInput& in) {
  if (in.required) return in.meaning;
  // The word in any letter case, not a part of a longer word such as "optionally".
  const std::string lower = utf8_ascii_lower(in.meaning);
  auto letter = [](char c) { return c >= 'a' && c <= 'z'; };
  constexpr std::string_view WORD = "optional";
  for (std::size_t at = lower.find(WORD); at != std::string::npos; at = lower.find(WORD, at + 1)) {
    const std::size_t end = at + WORD.size();
    // The match counts only with a non-letter or the string's edge on both sides, so "Optional
    // offset" is kept as it is, while "optionally scaled" gets the suffix. The search resumes one
    // byte past a rejected match.
    if ((at == 0 || !letter(lower[at - 1])) && (end == lower.size() || !letter(lower[end]))) return in.meaning;
  }
  return in.meaning + " (optional)";
}

std::string app_read_inputs_line(const std::vector<ReadInput>& inputs) {
  std::string out = "Read from the question: ";
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    if (i > 0) out += ", ";
    out += inputs[i].symbol + " = " + inputs[i].value;
    if (!inputs[i].unit.empty()) out += " " + inputs[i].unit;
  }
  return out + ".";
}
