// Delimiters, stretchy fences and matrices. A delimiter taller than its glyph is not a scaled glyph but a stroked
// path computed for the exact height. s is the style's size, b its base; y grows downwards.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "json.h"
#include "math/typeset.h"

// ---- delimiters ----

MathBox typeset_delimiters(const TypesetContext& ctx, std::string_view open, std::string_view close, MathBox body,
                           float size) {
  // Fences stretch once the body is taller than 1.15 em. With s = 20 the threshold is 23, and a
  // body with ascent 15 and descent 10 stretches. The fences then reach up max(15, 14.8) + 1.6 =
  // 16.6 and down max(10, 4.4) + 1.6 = 11.6.
  const float s = size;
  bool stretch = body.ascent + body.descent > 1.15f * s;
  float a = std::max(body.ascent, 0.74f * s);
  float d = std::max(body.descent, 0.22f * s);
  auto delimiter = [&](std::string_view text) {
    // An empty side, as in a one-sided delimiter, still leaves a thin 0.05 em space.
    if (text.empty()) return typeset_spacer(0.05f * s);
    if (stretch) return typeset_fence(ctx, text, a + 0.08f * s, d + 0.08f * s, s);
    return typeset_glyph_run(ctx, text, MATH_FAMILY, s, ctx.ink);
  };
  // Stretched fences get a wider gap from the body, 0.1 em against 0.04 em.
  float gap = (stretch ? 0.1f : 0.04f) * s;
  MathBox out;
  float x = 0;
  // Lays the parts out left to right on a shared baseline, so each part starts where the last one
  // ended.
  auto put = [&](MathBox b) {
    float w = b.width;
    typeset_place(out, std::move(b), x, 0);
    x += w;
  };
  put(delimiter(open));
  put(typeset_spacer(gap));
  put(std::move(body));
  put(typeset_spacer(gap));
  put(delimiter(close));
  out.width = x;
  return out;
}

// ---- stretchy fences ----

std::vector<ImVec2> typeset_paren_points(float up, float down, float width, bool right) {
  // Returns 17 points on a half sine wave from -up to down. For a left parenthesis x runs from 0.7
  // w at both tips to 0.25 w at the middle (i = 8). A right parenthesis mirrors this, from 0.3 w
  // out to 0.75 w.
  std::vector<ImVec2> points;
  points.reserve(17);
  for (int i = 0; i <= 16; ++i) {
    double bulge = 0.45 * std::sin(std::numbers::pi * i / 16);
    double x = right ? 0.3 + bulge : 0.7 - bulge;
    float y = -up + (static_cast<float>(i) / 16) * (up + down);
    points.emplace_back(static_cast<float>(x) * width, y);
  }
  return points;
}

namespace {

// A smooth step from 0 to 1 over [0, 1].
float smooth_step(float t) { return t * t * (3 - 2 * t); }

// The brace's profile across its half-height: tips at 0.82, a straight spine at 0.45, the point at 0.08.
float brace_profile(float m) {
  // m is the distance from the vertical centre as a fraction of the half-height. At m = 1 (the
  // ends) the profile is 0.45 + 0.37 = 0.82, and at m = 0 (the point) it is 0.08. Everything
  // between 0.18 and 0.82 stays on the spine at 0.45.
  if (m > 0.82f) return 0.45f + 0.37f * smooth_step((m - 0.82f) / 0.18f);
  if (m < 0.18f) return 0.45f - 0.37f * smooth_step((0.18f - m) / 0.18f);
  return 0.45f;
}

}  // namespace

MathBox typeset_fence(const TypesetContext& ctx, std::string_view text, float up, float down, float size) {
  // Every fence is 0.45 em wide, and its stroke is at least 1.3 pixels so it stays visible at
  // small sizes.
  const float w = 0.45f * size;
  const float stroke = std::max(0.075f * size, 1.3f);
  // yc is the box's vertical middle with y growing down. For up 30 and down 10 it is -10, halfway
  // between -30 and 10.
  const float yc = (down - up) / 2;
  using P = std::vector<std::pair<float, float>>;  // x as a fraction of w, y in pixels
  std::vector<P> paths;
  // Parentheses return early with their own curve, already in pixels, while the other shapes below
  // give x as a fraction of w.
  if (text == "(" || text == ")") {
    MathBox b = typeset_spacer(w);
    b.ascent = up;
    b.descent = down;
    b.items.push_back(MathPolyline{typeset_paren_points(up, down, w, text == ")"), stroke});
    return b;
  } else if (text == "{" || text == "}") {
    P p;
    float half = (up + down) / 2;
    for (int i = 0; i <= 48; ++i) {
      float y = -up + (static_cast<float>(i) / 48) * (up + down);
      // With zero height, half is 0 and every point takes the tip value, which avoids a division
      // by zero.
      float m = half > 0 ? std::min(std::fabs(y - yc) / half, 1.0f) : 1.0f;
      float f = brace_profile(m);
      // A closing brace mirrors the profile across the middle of the width.
      p.emplace_back(text == "{" ? f : 1 - f, y);
    }
    paths.push_back(std::move(p));
  } else if (text == "[") {
    paths.push_back({{0.8f, -up}, {0.35f, -up}, {0.35f, down}, {0.8f, down}});
  } else if (text == "]") {
    paths.push_back({{0.2f, -up}, {0.65f, -up}, {0.65f, down}, {0.2f, down}});
  } else if (text == "⌊") {
    paths.push_back({{0.35f, -up}, {0.35f, down}, {0.8f, down}});
  } else if (text == "⌈") {
    paths.push_back({{0.8f, -up}, {0.35f, -up}, {0.35f, down}});
  } else if (text == "⌋") {
    paths.push_back({{0.65f, -up}, {0.65f, down}, {0.2f, down}});
  } else if (text == "⌉") {
    paths.push_back({{0.2f, -up}, {0.65f, -up}, {0.65f, down}});
  } else if (text == "‖") {
    paths.push_back({{0.35f, -up}, {0.35f, down}});
    paths.push_back({{0.65f, -up}, {0.65f, down}});
  } else if (text == "|") {
    paths.push_back({{0.5f, -up}, {0.5f, down}});
  } else if (text == "⟨") {
    paths.push_back({{0.8f, -up}, {0.25f, yc}, {0.8f, down}});
  } else if (text == "⟩") {
    paths.push_back({{0.2f, -up}, {0.75f, yc}, {0.2f, down}});
  } else {
    // An unrecognised delimiter falls back to its glyph at normal size, so it does not stretch.
    return typeset_glyph_run(ctx, text, MATH_FAMILY, size, ctx.ink);
  }
  // Converts each path's fractional x to pixels and gives the fence exactly the requested extents.
  MathBox b = typeset_spacer(w);
  b.ascent = up;
  b.descent = down;
  for (const P& p : paths) {
    MathPolyline line{{}, stroke};
    line.points.reserve(p.size());
    for (auto [fx, y] : p) line.points.emplace_back(fx * w, y);
    b.items.push_back(std::move(line));
  }
  return b;
}

// ---- matrices ----

MathBox typeset_matrix(const TypesetContext& ctx, const Json& rows, std::string_view open, std::string_view close,
                       std::string_view align, float size, float base) {
  const float s = size;
  // Cells are laid out in text style (display off) at the matrix's own size.
  MathStyle cell_style{s, base, false};
  std::vector<std::vector<MathBox>> cells;
  if (rows.is_array()) {
    cells.reserve(rows.items().size());
    for (const Json& row : rows.items()) {
      std::vector<MathBox>& out = cells.emplace_back();
      // A row that is not an array still takes its place as an empty row, with the minimum row
      // height.
      if (!row.is_array()) continue;
      out.reserve(row.items().size());
      for (const Json& cell : row.items()) out.push_back(typeset_node(cell, ctx, cell_style));
    }
  }
  std::size_t n = 0;
  // The column count is that of the longest row; shorter rows simply leave their last columns
  // empty.
  for (const auto& row : cells) n = std::max(n, row.size());
  std::vector<float> col_w(n, 0.0f);
  for (const auto& row : cells)
    for (std::size_t j = 0; j < row.size(); ++j) col_w[j] = std::max(col_w[j], row[j].width);

  std::vector<float> row_a, row_d;
  float q = 0;
  for (const auto& row : cells) {
    // Each row is at least 0.7 em high and 0.2 em deep, so short cells still give an even grid.
    float a = 0.7f * s, d = 0.2f * s;
    for (const MathBox& c : row) a = std::max(a, c.ascent), d = std::max(d, c.descent);
    row_a.push_back(a);
    row_d.push_back(d);
    q += a + d;
  }
  if (!cells.empty()) q += 0.28f * s * static_cast<float>(cells.size() - 1);
  // Places the block's middle 0.3 em above the baseline. With s = 20 and two rows of 14 + 4, q =
  // 36 + 5.6 = 41.6 and top = 26.8. The block then spans -26.8 to 14.8, centred at -6.
  float top = q / 2 + 0.3f * s;  // centred on the math axis

  // Alignment per column (-1 left, 0 centre, 1 right) and the gap after it.
  std::vector<int> side(n, 0);
  std::vector<float> gap(n, 0.8f * s);
  for (std::size_t j = 0; j < n; ++j) {
    // "l" sets every column left with a 1 em gap. "rl" pairs right-aligned and left-aligned
    // columns with a 1 em gap only after each pair. Any other string centres the columns with 0.8
    // em gaps.
    if (align == "l") {
      side[j] = -1, gap[j] = s;
    } else if (align == "rl") {
      bool odd = j % 2 == 0;  // columns 1, 3, 5, … counting from 1
      side[j] = odd ? 1 : -1;
      gap[j] = odd ? s : 0;
    }
  }
  if (n > 0) gap[n - 1] = 0;  // none after the last column
  std::vector<float> col_x(n, 0.0f);
  float u = 0;
  for (std::size_t j = 0; j < n; ++j) {
    col_x[j] = u;
    u += col_w[j] + gap[j];
  }

  MathBox m;
  float y = -top;
  for (std::size_t r = 0; r < cells.size(); ++r) {
    float baseline = y + row_a[r];
    for (std::size_t j = 0; j < cells[r].size(); ++j) {
      MathBox& c = cells[r][j];
      float room = col_w[j] - c.width;
      // A left column uses no offset, a right column uses all the spare room, and a centred column
      // uses half of it.
      float offset = side[j] < 0 ? 0 : side[j] > 0 ? room : room / 2;
      typeset_place(m, std::move(c), col_x[j] + offset, baseline);
    }
    y += row_a[r] + row_d[r] + 0.28f * s;
  }
  m.width = u;
  // Keeping at least top and q - top preserves the block's full extents even when the cells
  // themselves are shallower.
  m.ascent = std::max(m.ascent, top);
  m.descent = std::max(m.descent, q - top);

  if (open.empty() && close.empty()) return m;
  // The fences overshoot the matrix by 0.06 em at each end and are always drawn as stroked paths,
  // whatever their height.
  float up = m.ascent + 0.06f * s, down = m.descent + 0.06f * s;
  MathBox out;
  float x = 0;
  auto put = [&](MathBox b) {
    float w = b.width;
    typeset_place(out, std::move(b), x, 0);
    x += w;
  };
  if (!open.empty()) put(typeset_fence(ctx, open, up, down, s));
  put(typeset_spacer(0.18f * s));
  put(std::move(m));
  put(typeset_spacer(0.18f * s));
  if (!close.empty()) put(typeset_fence(ctx, close, up, down, s));
  out.width = x;
  return out;
}
