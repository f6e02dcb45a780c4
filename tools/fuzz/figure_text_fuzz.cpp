// The figures' readers and texts on arbitrary bytes: the assignment, logic and number readers,
// the cutting and case functions, the escaping (whose result must sit in a sound document), and
// the JSON readers of outputs, complex values and matrices. No crash, and every result keeps its
// stated bounds.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "figures/charts.h"
#include "figures/chars.h"
#include "figures/outputs.h"
#include "figures/svg.h"
#include "figures/text.h"
#include "svg_check.h"
#include "utf8.h"

namespace {

// Prints which bound broke before aborting, so the crash output names it.
void require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view raw(reinterpret_cast<const char*>(data), size);
  // text is utf8_lossy's form of the bytes while raw keeps them as given; the loop below runs
  // every reader on both.
  std::string text = utf8_lossy(raw);

  for (std::string_view t : {std::string_view(text), raw}) {
    if (auto items = fig_split_items(t)) {
      // A successful split holds one to six assignments, each a non-empty span lying inside t.
      require(!items->empty() && items->size() <= 6, "assignment count");
      for (const FigureAssignment& a : *items) require(a.start < a.end && a.end <= t.size(), "assignment range");
    }
    if (auto logic = fig_parse_logic(t)) {
      require(!logic->names.empty() && logic->names.size() <= 6, "logic names");
      for (const LogicOccurrence& o : logic->occurrences) {
        // Each occurrence must lie inside t, and its span must spell exactly its name.
        require(o.end <= t.size() && t.substr(o.start, o.end - o.start) == o.name, "logic occurrence");
      }
    }
    if (auto n = fig_number_tokens(t)) require(std::isfinite(n->value), "number reading finite");
    // Each width bounds the result as counted by fig_char_count, not in bytes.
    for (std::size_t n : {3u, 4u, 22u, 62u}) {
      require(fig_char_count(fig_truncate(t, n)) <= n, "truncate length");
      require(fig_char_count(fig_range_label(t, n)) <= n, "range label length");
    }
    fig_split_paren(t);
  }
  std::string upper = fig_upper_first(text);
  std::string lower = fig_lower_first(text);
  require(utf8_valid(upper) && utf8_valid(lower), "case mapping keeps valid text");
  // Escaping takes the raw bytes, invalid UTF-8 included, and must still give valid UTF-8, since
  // the result goes into the text element of the document below.
  std::string escaped = fig_xml_escape(raw);
  require(utf8_valid(escaped), "escape gives valid text");

  std::vector<Figure> figures;
  // The raw bytes serve as the document's first text and their first 32 bytes as the second, so
  // the strict check covers whatever the writer makes of arbitrary bytes there.
  fig_svg_document(raw, raw.substr(0, 32), figures,
                   FigureBody{std::string(raw), "<text class=\"qorp-lt\" x=\"1\" y=\"1\">" + escaped + "</text>", text});
  SvgChecked checked = svg_check(figures.at(0).svg);
  if (!checked.ok()) {
    std::fprintf(stderr, "check: %s\n", checked.error.c_str());
    std::abort();
  }

  JsonParsed parsed = json_parse(raw);
  if (parsed.ok()) {
    const Json& v = *parsed.value;
    fig_answer_text(v);
    if (auto c = fig_complex_value(v)) {
      require(std::isfinite(c->re) && std::isfinite(c->im), "complex finite");
      fig_complex_text(c->re, c->im);
    }
    if (auto rows = fig_matrix_rows(v)) {
      // A matrix read from JSON has 1 to 40 rows, and its heat map with no labels must form a
      // sound document of its own.
      require(!rows->empty() && rows->size() <= 40, "matrix rows");
      std::string body = fig_heat_map(*rows, {}, {}, "");
      std::vector<Figure> one;
      fig_svg_document("", "m", one, FigureBody{"t", body, ""});
      require(svg_check(one.at(0).svg).ok(), "heat map of a matrix");
    }
    if (v.is_array()) fig_collect_numbers(v.items());
    // Every parsed value, whatever its shape, goes through the output summary.
    fig_output_summary(FigureOutput{"s", "u", "", v});
  }
  return 0;
}
