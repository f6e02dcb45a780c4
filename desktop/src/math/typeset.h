// The math typesetter: turns the model document's formula trees (`MathNode`: JSON arrays whose first element is a
// tag) into boxes of drawables, checks trees before they are laid out, and paints and shows the boxes.
//
// Layout works in the toolkit's logical pixels with x to the right and y DOWNWARDS; a box's baseline is y = 0 and
// its left edge x = 0; ascent (above the baseline) and descent (below it) are both counted positive. Every vertical
// extent is a fixed fraction of the font size; the toolkit is asked only for the width of a run of text and the
// position of its baseline, through `TypesetFonts`, so that the geometry can be computed with made-up widths too.
//
// Tags: "n" number, "o" operator, "p" punctuation, "r" upright text (units, function names), "i" italic
// identifier, "k" bold, "t" prose, "s" space in em, "g" row, "f" fraction, "q" radical, "^" "_" "^_" scripts,
// "L" big operator, "a" accent, "d" delimiters, "m" matrix.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "data/data.h"
#include "json.h"

class GuiContext;

// ---------------------------------------------------------------------------------------------------------------
// Boxes
// ---------------------------------------------------------------------------------------------------------------

// A run of text as the toolkit laid it out: painted with `font` at `size` in `color`. `font` is null when the run
// was measured by a metrics source without toolkit fonts (then it measures but paints nothing).
struct MathRun {
  ImFont* font = nullptr;
  float size = 0;
  ImU32 color = 0;
  std::string text;
};

// The drawables of a box, coordinates relative to the box's origin.
#if defined(__SANITIZE_ADDRESS__)
// Under the sanitizers GCC warns that moving a MathItem may read the members of its alternative uninitialized;
// an item is always constructed whole before it is moved.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
struct MathTextRun {
  std::shared_ptr<const MathRun> run;
  ImVec2 pos;  // the run's top-left corner
};
struct MathFillRect {
  ImVec2 min, max;
};
struct MathPolyline {
  std::vector<ImVec2> points;
  float stroke = 0;
};
struct MathDot {
  ImVec2 centre;
  float radius = 0;
};
struct MathRing {
  ImVec2 centre;
  float radius = 0;
  float stroke = 0;
};
#if defined(__SANITIZE_ADDRESS__)
#pragma GCC diagnostic pop
#endif
using MathItem = std::variant<MathTextRun, MathFillRect, MathPolyline, MathDot, MathRing>;

struct MathBox {
  std::vector<MathItem> items;  // painted in this order
  float width = 0;
  float ascent = 0;
  float descent = 0;
  bool single_letter = false;  // an italic identifier of exactly one character (read by accents and scripts)
};

// A spacer: the empty box with a width.
MathBox typeset_spacer(float width);

// The size and style handed down a tree: `size` of this level, `base` the size of the tree's top level (script
// sizes never go below half of it), `display` for display style (full-size fractions, enlarged big operators with
// stacked limits, operator spaces at full width).
struct MathStyle {
  float size = 0;
  float base = 0;
  bool display = false;
};

// The script size of a style: max(0.71 × size, 0.5 × base).
float typeset_script_size(MathStyle style);

// ---------------------------------------------------------------------------------------------------------------
// Fonts and context
// ---------------------------------------------------------------------------------------------------------------

// The families the typesetter asks for: "math" upright, "math-it" identifiers, "math-bf" bold, and "prose", which
// stands for the toolkit's own proportional family.
inline constexpr std::string_view MATH_FAMILY = "math";
inline constexpr std::string_view MATH_FAMILY_IT = "math-it";
inline constexpr std::string_view MATH_FAMILY_BF = "math-bf";
inline constexpr std::string_view MATH_FAMILY_PROSE = "prose";

// One run laid out on a single line: the font that draws it (null for a metrics source without toolkit fonts),
// the width of its bounding rectangle and the distance from its top to its baseline.
struct MathRunLayout {
  ImFont* font = nullptr;
  float width = 0;
  float baseline = 0;
};

// Where runs of text get their width and baseline.
class TypesetFonts {
 public:
  virtual ~TypesetFonts() = default;
  virtual MathRunLayout lay_out(std::string_view text, std::string_view family, float size) const = 0;
};

// The fonts a GUI context has built (its current font set). Valid while the context's fonts do not change, that
// is within one frame or between frames of a headless context.
class GuiTypesetFonts final : public TypesetFonts {
 public:
  explicit GuiTypesetFonts(const GuiContext& gui) : gui_(gui) {}
  MathRunLayout lay_out(std::string_view text, std::string_view family, float size) const override;

 private:
  const GuiContext& gui_;
};

// What one layout reads: the fonts and the two ink colours (math runs, "t" runs).
struct TypesetContext {
  const TypesetFonts* fonts = nullptr;
  ImU32 ink = IM_COL32(0, 0, 0, 255);
  ImU32 prose = IM_COL32(0, 0, 0, 255);
};

// ---------------------------------------------------------------------------------------------------------------
// Layout
// ---------------------------------------------------------------------------------------------------------------

// The box of a tree. Never fails: a node it cannot read gives the empty box. Run `typeset_check` first.
MathBox typeset_node(const MathNode& node, const TypesetContext& ctx, MathStyle style);

// Places `child` with its origin at (dx, dy) of `parent`: grows the parent's ascent and descent to cover it and
// appends its items, moved. The parent's width is left alone.
void typeset_place(MathBox& parent, MathBox child, float dx, float dy);

// One run of text in a family at a size and colour; its heights come from fixed ratios of the size.
MathBox typeset_glyph_run(const TypesetContext& ctx, std::string_view text, std::string_view family, float size,
                          ImU32 color);

// A row: the children of a "g" node with operator spacing.
MathBox typeset_row(std::span<const Json> children, const TypesetContext& ctx, MathStyle style);

// The layouts typeset_node calls; a missing optional part is null.
MathBox typeset_fraction(const MathNode& num, const MathNode& den, bool rule, const TypesetContext& ctx,
                         MathStyle style);
MathBox typeset_radical(const MathNode& radicand, const MathNode* index, const TypesetContext& ctx, MathStyle style);
MathBox typeset_scripts(const MathNode& base, const MathNode* sub, const MathNode* sup, const TypesetContext& ctx,
                        MathStyle style);
MathBox typeset_big_op(std::string_view op, const MathNode* lower, const MathNode* upper, const TypesetContext& ctx,
                       MathStyle style);
MathBox typeset_accent(std::string_view name, const MathNode& body, const TypesetContext& ctx, MathStyle style);
// ["g", nodes]
MathNode typeset_group_node(std::span<const Json> nodes);

MathBox typeset_delimiters(const TypesetContext& ctx, std::string_view open, std::string_view close, MathBox body,
                           float size);
// A delimiter that spans `up` above and `down` below the baseline: a stroked path for the texts it knows, the
// glyph otherwise.
MathBox typeset_fence(const TypesetContext& ctx, std::string_view text, float up, float down, float size);
// The 17 points of "(" (left side) or ")" (right side), x in pixels for a fence `width` wide.
std::vector<ImVec2> typeset_paren_points(float up, float down, float width, bool right);
MathBox typeset_matrix(const TypesetContext& ctx, const Json& rows, std::string_view open, std::string_view close,
                       std::string_view align, float size, float base);

// ---------------------------------------------------------------------------------------------------------------
// Check and probe
// ---------------------------------------------------------------------------------------------------------------

// Nothing when the tree's shape is one the layout reads; otherwise the first problem met, depth first
// ("not a node: 7", "i: text", "s: em", "g: row", "m: rows", "m: row", "unknown node ^ with 1 arguments").
std::optional<std::string> typeset_check(const MathNode& tree);

// The extents of a tree laid out at a size in display style, or why it is unusable: the check's message, or
// "empty or not finite: W x A+D" when the width is not above 0 or an extent is not finite.
struct MathExtent {
  float width = 0;
  float ascent = 0;
  float descent = 0;
};
struct TypesetProbed {
  std::optional<MathExtent> value;
  std::string error;
  bool ok() const { return value.has_value(); }
};
TypesetProbed typeset_probe(const TypesetFonts& fonts, const MathNode& tree, float size);
// On a GUI context whose fonts are built (it has run a frame since `fonts_install`).
TypesetProbed typeset_probe(const GuiContext& gui, const MathNode& tree, float size);

// A 32-bit float as the shortest text that reads back to it, without exponent; "NaN", "inf", "-inf".
std::string typeset_float_text(float v);

// ---------------------------------------------------------------------------------------------------------------
// Views and painting
// ---------------------------------------------------------------------------------------------------------------

inline constexpr float TYPESET_FORMULA_SIZE = 21.0f;
inline constexpr float TYPESET_EQ_SIZE = 20.0f;
inline constexpr float TYPESET_EQ_SCRIPT_SIZE = 13.2f;
inline constexpr float TYPESET_CONDITION_SIZE = 15.5f;
inline constexpr float TYPESET_CONDITION_MIN_SIZE = 11.625f;  // three quarters of the condition size

// Adds a box's items to a draw list, moved by `origin`; shapes in `color`, runs in their own colour.
void typeset_paint(ImDrawList* draw, ImVec2 origin, std::span<const MathItem> items, ImU32 color);

// A formula cut into segments at its one-em spaces (children ["s", x] with x >= 0.99 of a "g" tree; the space is
// dropped; a leading one stays). A tree that is not a "g" node is one segment.
std::vector<MathNode> typeset_segments(const MathNode& tree);
// Greedy packing of segment widths into lines no wider than `max_width`, a one-em (`size`) space between two
// segments of a line: the segments of each line, in order.
std::vector<std::vector<std::size_t>> typeset_pack_lines(std::span<const float> widths, float size, float max_width);
// The lines of a formula shown in `max_width` (at least 80): the whole tree when it fits, else its segments packed
// into lines, each shrunk to fit but never below 70 percent of the formula size.
std::vector<MathBox> typeset_formula_lines(const TypesetContext& ctx, const MathNode& tree, float max_width);
// A condition's box in text style at 15.5, shrunk to fit `max_width` (at least 80) but not below 11.625.
MathBox typeset_condition_box(const TypesetContext& ctx, const MathNode& tree, float max_width);

// The plain-text form of a formula laid out in `max_width`: each word of each run in the proportional family
// ("prose") at 20, raised and lowered runs at 13.2 against the top and the bottom of the 20-high line; a word that
// would pass the right edge starts the next line.
struct MathPlainPiece {
  ImFont* font = nullptr;
  float size = 0;
  ImVec2 pos;  // top-left, relative to the form's top-left
  float width = 0;
  std::string_view text;  // in the run's text
};
struct MathPlainLayout {
  std::vector<MathPlainPiece> pieces;
  float width = 0;
  float height = 0;
};
MathPlainLayout typeset_plain_layout(const TypesetFonts& fonts, std::span<const EqRun> eq, float max_width);

// The formula card's formula, in the current window: typeset when the capability's tree passes the check, else
// its plain-text runs. `ink` is the palette's text colour.
void typeset_formula_view(GuiContext& gui, const CapData& cap, ImU32 ink);
// One "Holds when" line: a bullet, then the condition's tree (already checked) or its plain text.
void typeset_condition_view(GuiContext& gui, ImU32 ink, ImU32 bullet, const MathNode* tree, std::string_view plain);
