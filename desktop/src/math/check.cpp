// The gate in front of the layout (`typeset_check`), and the self-test's use of the layout without a window
// (`typeset_probe`).
#include <charconv>
#include <cmath>
#include <string>

#include "data/data.h"
#include "json.h"
#include "math/typeset.h"
#include "platform/gui.h"

namespace {

using Check = std::optional<std::string>;

// A node is a non-empty array whose first element is a string, the tag; everything after the tag
// is its arguments.
bool is_node(const Json& v) { return v.is_array() && !v.items().empty() && v.items()[0].is_string(); }

Check unknown(const std::string& tag, std::size_t n) {
  return "unknown node " + tag + " with " + std::to_string(n) + " arguments";
}

Check text_error(const std::string& tag) { return tag + ": text"; }

// Walks the tree depth first and returns the first problem found, or nothing when every node has
// the shape the layout reads. Extra trailing arguments are accepted wherever the count check is
// only a lower bound.
Check check_node(const Json& v) {
  if (!is_node(v)) return "not a node: " + json_write(v);
  const Json::Array& items = v.items();
  const std::string& tag = items[0].as_string();
  // is_node guarantees at least the tag, so size() - 1 cannot wrap.
  std::span<const Json> args(items.data() + 1, items.size() - 1);
  std::size_t n = args.size();
  // All three parts must be nodes here, so a null subscript or superscript is rejected even though
  // the layout would read null as absent.
  if (tag == "^_") {
    if (n != 3) return unknown(tag, n);
    for (const Json& a : args)
      if (Check c = check_node(a)) return c;
    return std::nullopt;
  }
  // Apart from "^_", every tag is a single character.
  if (tag.size() != 1) return unknown(tag, n);
  switch (tag[0]) {
    case 'i':
    case 'k':
    case 'n':
    case 'o':
    case 'p':
    case 'r':
    case 't':
      // Text tags only need their first argument to be a string; a missing or non-string text
      // yields "<tag>: text".
      if (n >= 1 && args[0].is_string()) return std::nullopt;
      return text_error(tag);
    case 's':
      if (n >= 1 && json_finite_number(args[0])) return std::nullopt;
      return "s: em";
    case 'g':
      // An empty row is accepted, since the loop then checks nothing.
      if (n < 1 || !args[0].is_array()) return "g: row";
      for (const Json& c : args[0].items())
        if (Check e = check_node(c)) return e;
      return std::nullopt;
    case 'f':
      // Only the numerator and denominator are checked; a third argument, the rule flag, may be
      // anything.
      if (n < 2) return unknown(tag, n);
      if (Check c = check_node(args[0])) return c;
      return check_node(args[1]);
    case 'q':
      if (n < 1) return unknown(tag, n);
      if (Check c = check_node(args[0])) return c;
      // The optional index must itself be a node when present; a null second argument fails here.
      if (n >= 2) return check_node(args[1]);
      return std::nullopt;
    case '^':
    case '_':
      if (n != 2) return unknown(tag, n);
      if (Check c = check_node(args[0])) return c;
      return check_node(args[1]);
    case 'a':
      if (n != 2) return unknown(tag, n);
      if (!args[0].is_string()) return text_error(tag);
      return check_node(args[1]);
    case 'd':
      if (n != 3) return unknown(tag, n);
      if (!args[0].is_string() || !args[1].is_string()) return text_error(tag);
      return check_node(args[2]);
    case 'L':
      if (n != 3) return unknown(tag, n);
      if (!args[0].is_string()) return text_error(tag);
      // Either limit may be null, meaning absent; when present it must be a node.
      if (!args[1].is_null())
        if (Check c = check_node(args[1])) return c;
      if (!args[2].is_null()) return check_node(args[2]);
      return std::nullopt;
    case 'm':
      // The rows are checked before the delimiter texts, so a bad cell is reported ahead of a bad
      // open or close text; a fourth argument, the alignment, is not checked.
      if (n < 3) return unknown(tag, n);
      if (!args[0].is_array()) return "m: rows";
      for (const Json& row : args[0].items()) {
        if (!row.is_array()) return "m: row";
        for (const Json& cell : row.items())
          if (Check c = check_node(cell)) return c;
      }
      if (!args[1].is_string() || !args[2].is_string()) return text_error(tag);
      return std::nullopt;
    default:
      return unknown(tag, n);
  }
}

}  // namespace

std::optional<std::string> typeset_check(const MathNode& tree) { return check_node(tree); }

// Writes a float in plain positional notation. For example 1.5e-3 prints as "1.5e-03", giving
// digits "15" and exponent -3, so point is -2 and the result is "0.0015". 1e5 gives digits "1" and
// point 6, so the result is "100000". 1.25e1 gives "12.5". Zero gives "0", and negative zero gives
// "-0".
std::string typeset_float_text(float v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  // The shortest digits come from the scientific form; they are then written out without exponent.
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  if (ec != std::errc()) return "NaN";  // cannot happen: 64 bytes hold every float
  std::string_view sci(buf, static_cast<std::size_t>(end - buf));
  std::string out;
  if (sci.front() == '-') {
    out.push_back('-');
    sci.remove_prefix(1);
  }
  std::size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e))
    if (c != '.') digits.push_back(c);
  // The exponent text carries a sign ("+02", "-03"), which std::stoi accepts.
  int exponent = std::stoi(std::string(sci.substr(e + 1)));
  // The value is 0.digits × 10^(exponent + 1): `point` digits stand before the decimal point.
  int point = exponent + 1;
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (static_cast<std::size_t>(point) >= digits.size()) {
    out += digits;
    out.append(static_cast<std::size_t>(point) - digits.size(), '0');
  } else {
    out += digits.substr(0, static_cast<std::size_t>(point));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(point));
  }
  return out;
}

// The tree is checked first, so the layout never sees a malformed tree. It is then laid out in
// display style with size equal to base. The result counts only if it has positive width and
// finite extents; a NaN width fails the > 0 test.
TypesetProbed typeset_probe(const TypesetFonts& fonts, const MathNode& tree, float size) {
  TypesetProbed out;
  if (std::optional<std::string> problem = typeset_check(tree)) {
    out.error = std::move(*problem);
    return out;
  }
  // Both colours only tint the runs; the probe reads extents alone.
  TypesetContext ctx{&fonts, IM_COL32_WHITE, IM_COL32_WHITE};
  MathBox box = typeset_node(tree, ctx, MathStyle{size, size, true});
  bool usable = box.width > 0 && std::isfinite(box.width) && std::isfinite(box.ascent) && std::isfinite(box.descent);
  if (!usable) {
    out.error = "empty or not finite: " + typeset_float_text(box.width) + " x " + typeset_float_text(box.ascent) +
                "+" + typeset_float_text(box.descent);
    return out;
  }
  out.value = MathExtent{box.width, box.ascent, box.descent};
  return out;
}

// Builds the fonts from the GUI context for the duration of this one probe.
TypesetProbed typeset_probe(const GuiContext& gui, const MathNode& tree, float size) {
  GuiTypesetFonts fonts(gui);
  return typeset_probe(fonts, tree, size);
}
