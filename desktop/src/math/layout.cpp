// [SECTION] index
//   Boxes       spacers, placing
//   Text        code points, glyph runs, the toolkit's fonts
//   Dispatch    typeset_node by tag
//   Rows        operator spacing
#include <unicode/uchar.h>

#include <algorithm>

#include "data/data.h"
#include "json.h"
#include "math/typeset.h"
#include "platform/gui.h"
#include "utf8.h"

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Boxes
// ---------------------------------------------------------------------------------------------------------------

MathBox typeset_spacer(float width) {
  // A spacer has width only: zero ascent, zero descent and no items.
  MathBox b;
  b.width = width;
  return b;
}

// Each script level shrinks to 0.71 of its parent but never below half the base. With base 20: 20,
// then 14.2, then max(10.08, 10) = 10.08, then 10 from there on.
float typeset_script_size(MathStyle style) { return std::max(0.71f * style.size, 0.5f * style.base); }

namespace {

// Shifts each kind of drawable item by the same offset.
struct MoveItem {
  float dx, dy;
  void operator()(MathTextRun& t) const { t.pos.x += dx, t.pos.y += dy; }
  void operator()(MathFillRect& r) const {
    r.min.x += dx, r.min.y += dy;
    r.max.x += dx, r.max.y += dy;
  }
  void operator()(MathPolyline& p) const {
    for (ImVec2& q : p.points) q.x += dx, q.y += dy;
  }
  void operator()(MathDot& d) const { d.centre.x += dx, d.centre.y += dy; }
  void operator()(MathRing& r) const { r.centre.x += dx, r.centre.y += dy; }
};

}  // namespace

// The child's baseline goes dy below the parent's. A child with ascent 10 raised by dy = -4
// reaches 14 above the parent's baseline, and the parent grows to cover it.
void typeset_place(MathBox& parent, MathBox child, float dx, float dy) {
  // std::max would keep a NaN candidate when it comes first; a candidate that is not a number changes nothing.
  float up = child.ascent - dy;
  float down = child.descent + dy;
  if (up > parent.ascent) parent.ascent = up;
  if (down > parent.descent) parent.descent = down;
  MoveItem move{dx, dy};
  // An empty parent takes the child's item vector whole instead of copying it item by item.
  if (parent.items.empty()) {
    parent.items = std::move(child.items);
    for (MathItem& item : parent.items) std::visit(move, item);
    return;
  }
  std::size_t needed = parent.items.size() + child.items.size();
  // Grows the capacity at least geometrically, so placing many children in turn stays cheap.
  if (needed > parent.items.capacity()) parent.items.reserve(std::max(needed, 2 * parent.items.capacity()));
  for (MathItem& item : child.items) {
    std::visit(move, item);
    parent.items.push_back(std::move(item));
  }
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Text
// ---------------------------------------------------------------------------------------------------------------

namespace {

// An ill-formed byte of a text reads as this character.
constexpr char32_t REPLACEMENT_CHAR = 0xFFFD;

std::size_t code_point_count(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++n) utf8_next_checked(s, i, REPLACEMENT_CHAR);
  return n;
}

bool contains(std::u32string_view set, char32_t c) { return set.find(c) != std::u32string_view::npos; }

// Characters that push a run to full ascent (TALL) or give it a descender (DEEP); the brackets and
// the integral sign are in both.
constexpr std::u32string_view TALL = U"bdfhklt()[]{}|/∑∏∫√‖⌊⌋⌈⌉ℓ∂";
constexpr std::u32string_view DEEP = U"gjpqyβγζημξρφχψ()[]{}|/,;∫⌊⌋";

bool is_tall(char32_t c) {
  // Digits, the listed characters and anything with the Unicode Uppercase property count as tall.
  return (c >= U'0' && c <= U'9') || contains(TALL, c) || u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE);
}

// A function name ("sin", "ln", "exp"): at least two characters, every one a letter.
bool is_operator_name(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++n) {
    char32_t c = utf8_next_checked(s, i, REPLACEMENT_CHAR);
    // Letters are ASCII letters, or characters from U+00AA on with the Unicode Alphabetic
    // property.
    bool letter = (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') ||
                  (c >= 0xAA && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC));
    if (!letter) return false;
  }
  return n >= 2;
}

}  // namespace

MathBox typeset_glyph_run(const TypesetContext& ctx, std::string_view text, std::string_view family, float size,
                          ImU32 color) {
  MathRunLayout laid;
  // Without fonts the run keeps the default layout: no font, and the width and baseline it starts
  // with.
  if (ctx.fonts) laid = ctx.fonts->lay_out(text, family, size);
  float baseline = text.empty() ? 0.93f * size : laid.baseline;
  bool tall = false, deep = false;
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = utf8_next_checked(text, i, REPLACEMENT_CHAR);
    tall = tall || is_tall(c);
    deep = deep || contains(DEEP, c);
  }
  MathBox b;
  b.width = laid.width;
  b.ascent = (tall ? 0.74f : 0.54f) * size;
  b.descent = (deep ? 0.22f : 0.02f) * size;
  auto run = std::make_shared<MathRun>(MathRun{laid.font, size, color, std::string(text)});
  // The run is anchored at its line's top, so -baseline puts the glyphs' baseline on y = 0.
  b.items.push_back(MathTextRun{std::move(run), ImVec2(0, -baseline)});
  return b;
}

MathRunLayout GuiTypesetFonts::lay_out(std::string_view text, std::string_view family, float size) const {
  // The prose family is drawn in the GUI's proportional font.
  ImFont* font = gui_.font(family == MATH_FAMILY_PROSE ? GUI_PROPORTIONAL : family, size);
  // A missing font, or one with no usable size, yields the default layout, so the run has no font
  // pointer.
  if (!font || font->FontSize <= 0) return {};
  MathRunLayout out;
  out.font = font;
  // The toolkit reads a null end as "up to the terminating zero": an empty view (perhaps with no data at all) is
  // never handed over.
  if (!text.empty()) out.width = font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.data(), text.data() + text.size()).x;
  // Glyphs are drawn from the line's top, the baseline lying the font's ascent below it, scaled to the size.
  out.baseline = font->Ascent * (size / font->FontSize);
  return out;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Dispatch
// ---------------------------------------------------------------------------------------------------------------

namespace {

// Returned by reference for any missing argument, so it has to outlive every use of arg.
const Json NULL_JSON;

bool is_node(const Json& v) { return v.is_array() && !v.items().empty() && v.items()[0].is_string(); }

// Argument i of a node (after the tag), or null.
const Json& arg(const Json& node, std::size_t i) {
  const Json::Array& items = node.items();
  // Item 0 is the tag, so argument i sits at i + 1.
  return i + 1 < items.size() ? items[i + 1] : NULL_JSON;
}

std::string_view text_arg(const Json& node, std::size_t i) {
  const Json& a = arg(node, i);
  return a.is_string() ? std::string_view(a.as_string()) : std::string_view();
}

// An optional part: absent or null gives none.
const Json* optional_arg(const Json& node, std::size_t i) {
  const Json& a = arg(node, i);
  return a.is_null() ? nullptr : &a;
}

// Whether the fraction's rule flag turns the rule off: a number whose text reads as the integer 0.
bool rule_off(const Json& flag) {
  std::optional<std::int64_t> i = json_number_i64(flag);
  // A missing flag reads as null, which leaves the rule on.
  return i && *i == 0;
}

}  // namespace

MathNode typeset_group_node(std::span<const Json> nodes) {
  // Wraps copies of the nodes as ["g", [nodes…]], which typeset_node lays out as one row.
  return Json::array({Json::string("g"), Json::array(Json::Array(nodes.begin(), nodes.end()))});
}

MathBox typeset_node(const MathNode& node, const TypesetContext& ctx, MathStyle style) {
  // No validation happens here. A non-node or an unknown tag gives an empty box, and a bad
  // argument reads as null or empty text; typeset_check is the place that rejects such trees.
  if (!is_node(node)) return {};
  const std::string& tag = node.items()[0].as_string();
  float s = style.size;
  if (tag == "^_") return typeset_scripts(arg(node, 0), optional_arg(node, 1), optional_arg(node, 2), ctx, style);
  if (tag.size() != 1) return {};
  switch (tag[0]) {
    case 'n':
    case 'o':
    case 'p':
    case 'r':
      return typeset_glyph_run(ctx, text_arg(node, 0), MATH_FAMILY, s, ctx.ink);
    case 'i': {
      std::string_view text = text_arg(node, 0);
      MathBox b = typeset_glyph_run(ctx, text, MATH_FAMILY_IT, s, ctx.ink);
      // A one-character italic is flagged as a single letter, however many bytes it takes.
      b.single_letter = code_point_count(text) == 1;
      return b;
    }
    case 'k':
      return typeset_glyph_run(ctx, text_arg(node, 0), MATH_FAMILY_BF, s, ctx.ink);
    case 't':
      // Prose text is drawn at 0.94 of the size in the prose colour.
      return typeset_glyph_run(ctx, text_arg(node, 0), MATH_FAMILY_PROSE, 0.94f * s, ctx.prose);
    case 's': {
      // The width is in em, so 0.5 at size 20 gives 10 px; a missing or non-finite value gives no
      // width.
      double w = json_finite_number(arg(node, 0)).value_or(0.0);
      return typeset_spacer(static_cast<float>(w * s));
    }
    case 'g': {
      const Json& row = arg(node, 0);
      if (!row.is_array()) return typeset_row({}, ctx, style);
      return typeset_row(row.items(), ctx, style);
    }
    case 'f':
      return typeset_fraction(arg(node, 0), arg(node, 1), !rule_off(arg(node, 2)), ctx, style);
    case 'q':
      return typeset_radical(arg(node, 0), optional_arg(node, 1), ctx, style);
    case '^':
      return typeset_scripts(arg(node, 0), nullptr, optional_arg(node, 1), ctx, style);
    case '_':
      return typeset_scripts(arg(node, 0), optional_arg(node, 1), nullptr, ctx, style);
    case 'L':
      return typeset_big_op(text_arg(node, 0), optional_arg(node, 1), optional_arg(node, 2), ctx, style);
    case 'a':
      return typeset_accent(text_arg(node, 0), arg(node, 1), ctx, style);
    case 'd': {
      MathBox body = typeset_node(arg(node, 2), ctx, style);
      return typeset_delimiters(ctx, text_arg(node, 0), text_arg(node, 1), std::move(body), s);
    }
    case 'm': {
      const Json& align = arg(node, 3);
      // A missing or non-string alignment centres every column.
      std::string_view a = align.is_string() ? std::string_view(align.as_string()) : std::string_view("c");
      return typeset_matrix(ctx, arg(node, 0), text_arg(node, 1), text_arg(node, 2), a, s, style.base);
    }
    default:
      return {};
  }
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Rows
// ---------------------------------------------------------------------------------------------------------------

namespace {

constexpr std::u32string_view BINARY = U"+−·×÷±∓∩∪∖∧∨⊕⊗⊙∘∗∙⊔";

// A single binary operator character.
bool is_binary(std::string_view text) {
  std::size_t i = 0;
  if (text.empty()) return false;
  char32_t c = utf8_next_checked(text, i, REPLACEMENT_CHAR);
  // Only text made of exactly one code point from BINARY counts as binary.
  return i == text.size() && contains(BINARY, c);
}

// What a row remembers of the child before: a tag, or "open"/"close" for bracket texts.
bool is_operand_kind(std::string_view kind) {
  // Kinds after which an operand has just ended, so an operator name that follows needs space.
  static constexpr std::string_view OPERANDS[] = {"close", "^_", "^", "_", "a", "d", "f", "g", "i", "k", "n", "q"};
  for (std::string_view k : OPERANDS)
    if (kind == k) return true;
  return false;
}

}  // namespace

MathBox typeset_row(std::span<const Json> children, const TypesetContext& ctx, MathStyle style) {
  const float s = style.size;
  // Full spacing applies at text size or in display style; in scripts it shrinks. With base 20, a
  // 14.2 px script below 19.8 gets 0.6 of each gap.
  const bool display_measure = s >= 0.99f * style.base || style.display;
  MathBox row;
  float x = 0;
  std::optional<std::string_view> prev;  // none at the start
  auto put = [&](MathBox b) {
    float w = b.width;
    typeset_place(row, std::move(b), x, 0);
    x += w;
  };
  for (std::size_t i = 0; i < children.size(); ++i) {
    const Json& child = children[i];
    if (!is_node(child)) continue;
    const std::string& tag = child.items()[0].as_string();
    if (tag == "o") {
      std::string_view text = text_arg(child, 0);
      // A binary sign is unary at the start of a row or after an open bracket, an operator,
      // punctuation or a spacer; it then gets no space. "−x" at the start gets 0, while "a − b"
      // gets 0.22 em on each side. Other operators, like "=", always get 0.28 em.
      bool unary = !prev || *prev == "open" || *prev == "o" || *prev == "p" || *prev == "s";
      float k = is_binary(text) ? (unary ? 0.0f : 0.22f) : 0.28f;
      k *= s;
      if (!display_measure) k *= 0.6f;
      put(typeset_spacer(k));
      put(typeset_glyph_run(ctx, text, MATH_FAMILY, s, ctx.ink));
      put(typeset_spacer(k));
      prev = "o";
      continue;
    }
    std::string_view text0 = text_arg(child, 0);
    bool name = tag == "r" && is_operator_name(text0);
    // An operator name such as "sin" gets 0.2 em before it when an operand precedes it. It gets
    // 0.2 em after it when the next child's tag is an operand kind.
    if (name && prev && is_operand_kind(*prev)) put(typeset_spacer(0.2f * s));
    put(typeset_node(child, ctx, style));
    // Punctuation is followed by a 0.17 em space.
    if (tag == "p") put(typeset_spacer(0.17f * s));
    if (name && i + 1 < children.size() && is_node(children[i + 1]) &&
        is_operand_kind(children[i + 1].items()[0].as_string()))
      put(typeset_spacer(0.2f * s));
    // Single-bracket texts are remembered as open or close, so "(" makes a following "−" unary and
    // ")" counts as an operand. Non-node children are skipped without changing prev.
    if (tag == "r" && arg(child, 0).is_string() && text0.size() == 1 && (text0 == ")" || text0 == "]" || text0 == "}"))
      prev = "close";
    else if (tag == "r" && arg(child, 0).is_string() && text0.size() == 1 &&
             (text0 == "(" || text0 == "[" || text0 == "{"))
      prev = "open";
    else
      prev = std::string_view(tag);
  }
  row.width = x;
  return row;
}
