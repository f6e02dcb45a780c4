// Painting a box with the toolkit's draw list, and the formula card's two views: the formula (broken into lines
// at its one-em spaces and shrunk when it does not fit, or its plain text when its tree fails the check) and one
// condition line.
#include <algorithm>
#include <cmath>

#include "data/data.h"
#include "json.h"
#include "math/typeset.h"
#include "platform/gui.h"

// ---- painting ----

void typeset_paint(ImDrawList* draw, ImVec2 origin, std::span<const MathItem> items, ImU32 color) {
  // Turns box coordinates into screen coordinates.
  auto at = [&](ImVec2 p) { return ImVec2(origin.x + p.x, origin.y + p.y); };
  // Reused across polylines, so each one does not allocate a fresh buffer.
  std::vector<ImVec2> moved;
  for (const MathItem& item : items) {
    if (auto* t = std::get_if<MathTextRun>(&item)) {
      const MathRun* run = t->run.get();
      // Runs measured without a toolkit font, and empty runs, take space but draw nothing.
      if (!run || !run->font || run->text.empty()) continue;
      // Runs keep the colour they were laid out with.
      draw->AddText(run->font, run->size, at(t->pos), run->color, run->text.data(),
                    run->text.data() + run->text.size());
    } else if (auto* r = std::get_if<MathFillRect>(&item)) {
      // Shapes take the colour passed in; text runs keep their own.
      draw->AddRectFilled(at(r->min), at(r->max), color, 0.0f);
    } else if (auto* p = std::get_if<MathPolyline>(&item)) {
      // The negated test also skips a NaN stroke. A polyline needs at least two points.
      if (!(p->stroke > 0) || p->points.size() < 2) continue;
      moved.clear();
      for (ImVec2 q : p->points) moved.push_back(at(q));
      draw->AddPolyline(moved.data(), static_cast<int>(moved.size()), color, ImDrawFlags_None, p->stroke);
    } else if (auto* d = std::get_if<MathDot>(&item)) {
      draw->AddCircleFilled(at(d->centre), d->radius, color);
    } else if (auto* g = std::get_if<MathRing>(&item)) {
      // A segment count of 0 lets the toolkit choose how many segments the circle gets.
      draw->AddCircle(at(g->centre), g->radius, color, 0, g->stroke);
    }
  }
}

// ---- breaking and shrinking ----

namespace {

bool is_node(const Json& v) { return v.is_array() && !v.items().empty() && v.items()[0].is_string(); }

bool has_tag(const Json& v, std::string_view tag) { return is_node(v) && v.items()[0].as_string() == tag; }

// A space of at least one em: where a long formula may break.
bool is_break(const Json& child) {
  // ["s", em] breaks when em is at least 0.99, which leaves room for a value rounded just below
  // one.
  if (!has_tag(child, "s") || child.items().size() < 2) return false;
  std::optional<double> em = json_number_f64(child.items()[1]);
  return em && *em >= 0.99;
}

// A literal "1.0" em space, used to put segments back together on one line.
Json one_em() { return Json::array({Json::string("s"), Json::number("1.0")}); }

}  // namespace

std::vector<MathNode> typeset_segments(const MathNode& tree) {
  // A tree that is not a row stays whole. A row without an array of children gives no segments.
  if (!has_tag(tree, "g")) return {tree};
  std::vector<MathNode> segments;
  if (tree.items().size() < 2 || !tree.items()[1].is_array()) return segments;
  Json::Array current;
  for (const Json& child : tree.items()[1].items()) {
    // A break with nothing before it stays as a child, so a leading space, or a second space in a
    // row, starts the next segment. A trailing break is dropped. For example, [s, a, s, s, b]
    // gives [s, a] and [s, b].
    if (is_break(child) && !current.empty()) {
      segments.push_back(typeset_group_node(current));
      current.clear();
      continue;
    }
    current.push_back(child);
  }
  if (!current.empty()) segments.push_back(typeset_group_node(current));
  return segments;
}

std::vector<std::vector<std::size_t>> typeset_pack_lines(std::span<const float> widths, float size, float max_width) {
  std::vector<std::vector<std::size_t>> lines;
  float line_width = 0;
  for (std::size_t i = 0; i < widths.size(); ++i) {
    // A segment joins the line when the one-em separator and the segment still fit; otherwise it
    // starts a new line, even when it alone is wider. With widths 30, 40, 50, size 21 and max 100:
    // 21 + 30 + 40 = 91 fits, but 21 + 91 + 50 does not, so the result is [0, 1] and [2].
    if (!lines.empty() && !lines.back().empty() && size + line_width + widths[i] <= max_width) {
      lines.back().push_back(i);
      line_width += size + widths[i];  // the one-em separator and the segment
      continue;
    }
    lines.push_back({i});
    line_width = widths[i];
  }
  return lines;
}

std::vector<MathBox> typeset_formula_lines(const TypesetContext& ctx, const MathNode& tree, float max_width) {
  const float s = TYPESET_FORMULA_SIZE;
  // The available width is never taken as less than 80.
  const float m = std::max(max_width, 80.0f);
  const MathStyle style{s, s, true};
  std::vector<MathBox> out;
  MathBox whole = typeset_node(tree, ctx, style);
  // When the whole tree fits, it is shown as one line without splitting.
  if (whole.width <= m) {
    out.push_back(std::move(whole));
    return out;
  }
  std::vector<MathNode> segments = typeset_segments(tree);
  std::vector<float> widths;
  widths.reserve(segments.size());
  for (const MathNode& seg : segments) widths.push_back(typeset_node(seg, ctx, style).width);
  for (const std::vector<std::size_t>& line : typeset_pack_lines(widths, s, m)) {
    Json::Array children;
    for (std::size_t k = 0; k < line.size(); ++k) {
      // Puts back the one-em space that the split dropped between segments.
      if (k > 0) children.push_back(one_em());
      children.push_back(segments[line[k]]);
    }
    MathNode node = typeset_group_node(children);
    MathBox box = typeset_node(node, ctx, style);
    // A line can still be too wide when it holds one oversized segment. It is laid out again with
    // size and base scaled together. At m = 200 and width 250 the size becomes 16.8. At width 400
    // the ratio 0.5 is clamped to 0.7, giving 14.7, and the part that still overflows is clipped
    // by show_box.
    if (box.width > m) {
      float size = s * std::max(m / box.width, 0.7f);  // never below 70 percent
      box = typeset_node(node, ctx, MathStyle{size, size, true});
    }
    out.push_back(std::move(box));
  }
  return out;
}

MathBox typeset_condition_box(const TypesetContext& ctx, const MathNode& tree, float max_width) {
  const float s = TYPESET_CONDITION_SIZE;
  const float m = std::max(max_width, 80.0f);
  MathBox box = typeset_node(tree, ctx, MathStyle{s, s, false});
  if (box.width > m) {
    // At m = 100 and width 150, 15.5 × 100 / 150 = 10.33, which is raised to the 11.625 floor.
    float size = std::max(s * m / box.width, TYPESET_CONDITION_MIN_SIZE);
    box = typeset_node(tree, ctx, MathStyle{size, size, false});
  }
  return box;
}

// ---- plain text ----

MathPlainLayout typeset_plain_layout(const TypesetFonts& fonts, std::span<const EqRun> eq, float max_width) {
  const float line_h = TYPESET_EQ_SIZE;
  const float avail = std::max(max_width, 1.0f);
  MathPlainLayout out;
  float x = 0, y = 0;
  for (const EqRun& run : eq) {
    bool raised = run.position == EQ_RAISED, lowered = run.position == EQ_LOWERED;
    float size = raised || lowered ? TYPESET_EQ_SCRIPT_SIZE : TYPESET_EQ_SIZE;
    // In the 20-high line, lowered runs are bottom-aligned (dy = 6.8), raised runs top-aligned,
    // and smaller runs with any other flag centred. Full-size runs get dy 0.
    float dy = lowered ? line_h - size : raised ? 0.0f : (line_h - size) / 2;  // any other flag as baseline
    std::string_view text = run.text;
    while (!text.empty()) {
      // One word with the spaces after it.
      std::size_t end = text.find(' ');
      if (end != std::string_view::npos) end = text.find_first_not_of(' ', end);
      if (end == std::string_view::npos) end = text.size();
      std::string_view word = text.substr(0, end);
      text.remove_prefix(end);
      MathRunLayout laid = fonts.lay_out(word, MATH_FAMILY_PROSE, size);
      // A word wider than the line at x = 0 stays where it is and overflows. The recorded width is
      // capped at avail.
      if (x > 0 && x + laid.width > avail) {
        x = 0;
        y += line_h;
      }
      out.pieces.push_back({laid.font, size, ImVec2(x, y + dy), laid.width, word});
      x += laid.width;
      out.width = std::max(out.width, std::min(x, avail));
    }
  }
  // The last line's height is counted as well.
  out.height = y + line_h;
  return out;
}

// ---- views ----

namespace {

// Allocates exactly the rectangle of a box (no interaction) and paints the box in it, its baseline `top` + ascent
// below the rectangle's top, clipped to the rectangle grown by 2.
void show_box(const MathBox& box, float max_width, float extra_height, float top, ImU32 ink) {
  ImVec2 pos = ImGui::GetCursorScreenPos();
  // The width is capped at max_width, so an over-wide box is clipped. top moves the baseline down,
  // and extra_height adds room below.
  ImVec2 size(std::min(box.width, max_width), box.ascent + box.descent + extra_height);
  ImGui::Dummy(size);
  // The space is reserved even when the item is not visible, so scrolling does not change the
  // layout. Painting is skipped in that case.
  if (!ImGui::IsItemVisible()) return;
  ImDrawList* draw = ImGui::GetWindowDrawList();
  // The clip rectangle is grown by 2 so strokes on the box's edges are not cut.
  draw->PushClipRect(ImVec2(pos.x - 2, pos.y - 2), ImVec2(pos.x + size.x + 2, pos.y + size.y + 2), true);
  typeset_paint(draw, ImVec2(pos.x, pos.y + top + box.ascent), box.items, ink);
  draw->PopClipRect();
}

// The plain-text form, drawn where the layout says.
void show_plain(GuiContext& gui, std::span<const EqRun> eq, ImU32 ink) {
  ImVec2 origin = ImGui::GetCursorScreenPos();
  GuiTypesetFonts fonts(gui);
  MathPlainLayout form = typeset_plain_layout(fonts, eq, ImGui::GetContentRegionAvail().x);
  ImGui::Dummy(ImVec2(form.width, form.height));
  if (!ImGui::IsItemVisible()) return;
  ImDrawList* draw = ImGui::GetWindowDrawList();
  for (const MathPlainPiece& p : form.pieces)
    if (p.font && !p.text.empty())
      draw->AddText(p.font, p.size, ImVec2(origin.x + p.pos.x, origin.y + p.pos.y), ink, p.text.data(),
                    p.text.data() + p.text.size());
}

}  // namespace

void typeset_formula_view(GuiContext& gui, const CapData& cap, ImU32 ink) {
  // typeset_check returns a message on failure. A missing tree or a failed check falls back to the
  // plain-text runs.
  if (!cap.math || typeset_check(*cap.math)) {
    show_plain(gui, cap.eq, ink);
    return;
  }
  float m = std::max(ImGui::GetContentRegionAvail().x, 80.0f);
  std::vector<MathBox> lines;
  {
    GuiTypesetFonts fonts(gui);
    TypesetContext ctx{&fonts, ink, ink};
    lines = typeset_formula_lines(ctx, *cap.math, m);
  }
  // Each line's baseline is 2 below its top, with 4 pixels of extra height.
  for (const MathBox& line : lines) show_box(line, m, 4, 2, ink);
}

void typeset_condition_view(GuiContext& gui, ImU32 ink, ImU32 bullet, const MathNode* tree, std::string_view plain) {
  ImGui::PushStyleColor(ImGuiCol_Text, bullet);
  ImGui::TextUnformatted("•");
  ImGui::PopStyleColor();
  ImGui::SameLine();
  // Without a tree, the plain text follows the bullet on the same line.
  if (!tree) {
    ImGui::TextUnformatted(plain.data(), plain.data() + plain.size());
    return;
  }
  float m = std::max(ImGui::GetContentRegionAvail().x, 80.0f);
  GuiTypesetFonts fonts(gui);
  TypesetContext ctx{&fonts, ink, ink};
  MathBox box = typeset_condition_box(ctx, *tree, m);
  show_box(box, m, 2, 1, ink);
}
