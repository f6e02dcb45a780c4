// Fractions, radicals, scripts and primes, big operators and accents. s is the style's size, b its base; the math
// axis lies 0.3 s above the baseline; y grows downwards.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "data/data.h"
#include "json.h"
#include "math/typeset.h"

namespace {

// Lays out fractions, radicals, scripts with primes, big operators with limits, and accents. Each
// layout calls typeset_node on its children at a chosen style, places the child boxes with
// typeset_place, and adds rules, strokes, dots or rings as drawables. typeset_scripts hands a base
// tagged "L" to typeset_big_op. It also folds primes that open a superscript into the base before
// placing what is left of the scripts. Smaller parts use sizes of max(0.71 s, 0.5 b), so no level
// drops below half the base. Because y grows downwards, a negative dy passed to typeset_place
// moves a child up.
MathStyle script_style(MathStyle style) { return MathStyle{typeset_script_size(style), style.base, false}; }

// A node is a non-empty array whose first element is a string, which is the tag.
bool is_node(const Json& v) { return v.is_array() && !v.items().empty() && v.items()[0].is_string(); }

bool has_tag(const Json& v, std::string_view tag) { return is_node(v) && v.items()[0].as_string() == tag; }

bool is_prime_text(const Json& v) {
  if (!v.is_string()) return false;
  const std::string& t = v.as_string();
  return t == "′" || t == "″" || t == "‴";
}

// An "r" node holding a prime.
bool is_prime_node(const Json& v) { return has_tag(v, "r") && v.items().size() >= 2 && is_prime_text(v.items()[1]); }

}  // namespace

// ---- fractions ----

MathBox typeset_fraction(const MathNode& num, const MathNode& den, bool rule, const TypesetContext& ctx,
                         MathStyle style) {
  const float s = style.size;
  // Display style keeps the numerator and denominator at full size; text style drops them to
  // script size. For example, s = 21 with base 21 gives max(14.91, 10.5) = 14.91.
  float c = style.display ? s : typeset_script_size(style);
  MathStyle part{c, style.base, false};
  MathBox n = typeset_node(num, ctx, part);
  MathBox d = typeset_node(den, ctx, part);
  // t is the rule's thickness, never under one pixel. g is the gap on each side of the rule, p the
  // padding at each end, and a the height of the math axis.
  float t = std::max(0.055f * s, 1.0f);
  float g = (style.display ? 0.16f : 0.10f) * s;
  float p = 0.12f * s;
  float a = 0.3f * s;
  float w = std::max(n.width, d.width) + 2 * p;
  MathBox out = typeset_spacer(w);
  float nw = n.width, nd = n.descent, dw = d.width, da = d.ascent;
  // The numerator's bottom (baseline plus descent) sits g above the rule's top edge at -(a + t/2).
  // With s = 20 in display style and nd = 2, dy = -(6 + 0.55 + 3.2 + 2) = -11.75.
  typeset_place(out, std::move(n), (w - nw) / 2, -(a + t / 2 + g + nd));
  // The denominator's top (baseline minus ascent) sits g below the rule's bottom edge.
  typeset_place(out, std::move(d), (w - dw) / 2, -a + t / 2 + g + da);
  // The rule is inset by p/2 at each end, so it overhangs the wider part by p/2 on each side.
  // Without a rule the parts stay stacked at the same positions.
  if (rule) out.items.push_back(MathFillRect{ImVec2(p / 2, -a - t / 2), ImVec2(w - p / 2, -a + t / 2)});
  return out;
}

// ---- radicals ----

MathBox typeset_radical(const MathNode& radicand, const MathNode* index, const TypesetContext& ctx,
                        MathStyle style) {
  const float s = style.size, b = style.base;
  MathBox r = typeset_node(radicand, ctx, style);
  // u is the width of the radical sign, h the height of its bar above the baseline, and v how far
  // its lowest point drops below the baseline.
  float u = 0.62f * s;
  float h = r.ascent + 0.16f * s;
  float v = r.descent + 0.04f * s;
  MathBox out;
  float k = 0;
  if (index) {
    // Two script steps down.
    float size = std::max(0.71f * std::max(0.71f * s, 0.5f * b), 0.5f * b);
    MathBox i = typeset_node(*index, ctx, MathStyle{size, b, false});
    float iw = i.width, id = i.descent;
    // The index's bottom sits 0.1 s + 0.15 h above the baseline, near the sign's left hook.
    typeset_place(out, std::move(i), 0, -(0.1f * s + 0.15f * h + id));
    k = std::max(iw - 0.35f * u, 0.0f);  // the index overlaps the sign's left 35 percent
  }
  float stroke = std::max(0.06f * s, 1.0f);
  float rw = r.width;
  // The sign has five points: a short rise to (0.18 u, -0.4 h), a drop to the low point, a climb
  // to the top corner, then the bar across the radicand plus 0.1 s.
  out.items.push_back(MathPolyline{{ImVec2(k, -0.3f * h), ImVec2(k + 0.18f * u, -0.4f * h), ImVec2(k + 0.48f * u, v),
                                    ImVec2(k + u, -h), ImVec2(k + u + rw + 0.1f * s, -h)},
                                   stroke});
  typeset_place(out, std::move(r), k + u + 0.05f * s, 0);
  // typeset_place only covers placed boxes, not polylines, so the bar and its stroke are added to
  // the ascent by hand. The index's height is already covered.
  out.ascent = std::max(out.ascent, h + stroke);
  out.descent = std::max(out.descent, v);
  // The width is set outright. k already accounts for a wide index.
  out.width = k + u + rw + 0.16f * s;
  return out;
}

// ---- scripts and primes ----

MathBox typeset_scripts(const MathNode& base, const MathNode* sub, const MathNode* sup, const TypesetContext& ctx,
                        MathStyle style) {
  const float s = style.size;
  // ["L", text] with scripts gets limits instead of scripts. A missing or non-string text gives an
  // empty operator.
  if (has_tag(base, "L")) {
    const Json& op = base.items().size() >= 2 ? base.items()[1] : Json();
    std::string_view text = op.is_string() ? std::string_view(op.as_string()) : std::string_view();
    return typeset_big_op(text, sub, sup, ctx, style);
  }
  MathBox b = typeset_node(base, ctx, style);
  bool letter = b.single_letter;

  std::optional<MathNode> rest;  // what is left of a superscript that began with primes
  // This matches a superscript that is a prime node, or a "g" row whose first child is a prime
  // node.
  if (sup && (is_prime_node(*sup) ||
              (has_tag(*sup, "g") && sup->items().size() >= 2 && sup->items()[1].is_array() &&
               !sup->items()[1].items().empty() && is_prime_node(sup->items()[1].items()[0])))) {
    bool group = has_tag(*sup, "g");
    const Json& prime = group ? sup->items()[1].items()[0] : *sup;
    const Json& ptext = prime.items()[1];
    std::string_view text = ptext.is_string() ? std::string_view(ptext.as_string()) : std::string_view("′");
    // Primes are drawn at 0.92 s rather than script size and raised 0.06 s. They sit 0.17 s after
    // a single letter to clear its italic overhang, otherwise 0.04 s.
    MathBox p = typeset_glyph_run(ctx, text, MATH_FAMILY, 0.92f * s, ctx.ink);
    float k = (letter ? 0.17f : 0.04f) * s;
    float pw = p.width;
    typeset_place(b, std::move(p), b.width + k, -0.06f * s);
    b.width += k + pw;
    // The row's remaining children become the new superscript. They are kept in rest so that sup
    // keeps pointing at something alive.
    if (group && sup->items()[1].items().size() > 1) {
      std::span<const Json> children(sup->items()[1].items());
      rest = typeset_group_node(children.subspan(1));
      sup = &*rest;
    } else {
      sup = nullptr;
    }
    // With primes only, the base is returned with primes attached. It is no longer a single letter
    // for any accent over it.
    if (!sup && !sub) {
      b.single_letter = false;
      return b;
    }
    // Scripts placed after primes no longer need the italic kern.
    letter = false;
  }

  MathStyle ss = script_style(style);
  std::optional<MathBox> up, down;
  if (sup) up = typeset_node(*sup, ctx, ss);
  if (sub) down = typeset_node(*sub, ctx, ss);
  float u = 0, v = 0;
  // u is how far the superscript's baseline is raised: at least 0.42 s, high enough to clear the
  // base's top, with the script's bottom 0.25 s above the baseline. With s = 20, b.ascent = 14 and
  // descent 3, u = max(8.4, 8, 8) = 8.4.
  if (up) u = std::max({0.42f * s, b.ascent - 0.3f * s, up->descent + 0.25f * s});
  if (down) v = std::max({0.18f * s, b.descent + 0.06f * s, down->ascent - 0.55f * s});
  if (up && down) {
    // With both scripts, the subscript drops at least 0.25 s and is pushed down until 0.12 s
    // separates them. With s = 20, u = 8.4, up descent 3, down ascent 9 and v = 5: clearance = 5.4
    // - 4 = 1.4, so v becomes 6.
    v = std::max(v, 0.25f * s);
    float clearance = (u - up->descent) - (down->ascent - v);
    if (clearance < 0.12f * s) v += 0.12f * s - clearance;
  }
  float ks = (letter ? 0.06f : 0.02f) * s;
  float extra = 0;
  float bw = b.width;
  if (up) {
    extra = std::max(extra, ks + up->width);
    typeset_place(b, std::move(*up), bw + ks, -u);
  }
  if (down) {
    extra = std::max(extra, 0.02f * s + down->width);
    typeset_place(b, std::move(*down), bw + 0.02f * s, v);
  }
  // The width is the base plus the wider script plus 0.04 s.
  b.width = bw + extra + 0.04f * s;
  b.single_letter = false;
  return b;
}

// ---- big operators ----

MathBox typeset_big_op(std::string_view op, const MathNode* lower, const MathNode* upper, const TypesetContext& ctx,
                       MathStyle style) {
  const float s = style.size;
  // Limits use the script-size rule, never below half the base.
  MathStyle limit_style{std::max(0.71f * s, 0.5f * style.base), style.base, false};
  std::optional<MathBox> lo, up;
  if (lower) lo = typeset_node(*lower, ctx, limit_style);
  if (upper) up = typeset_node(*upper, ctx, limit_style);
  bool integral = op == "∫" || op == "∬" || op == "∭" || op == "∮" || op == "∯";

  std::size_t chars = 0;
  // This counts UTF-8 code points by skipping continuation bytes (10xxxxxx). An operator of
  // several characters is set at normal size with limits stacked in every style.
  for (std::size_t i = 0; i < op.size(); ++i)
    if ((static_cast<unsigned char>(op[i]) & 0xC0) != 0x80) ++chars;

  MathBox o;
  bool stacked;
  if (chars > 1) {
    o = typeset_glyph_run(ctx, op, MATH_FAMILY, s, ctx.ink);
    stacked = true;
  } else {
    // A single symbol is enlarged: 1.75 or 1.45 in display style, 1.25 or 1.1 in text style, with
    // integrals taking the larger value.
    float factor = style.display ? (integral ? 1.75f : 1.45f) : (integral ? 1.25f : 1.1f);
    MathBox g = typeset_glyph_run(ctx, op, MATH_FAMILY, s * factor, ctx.ink);
    float fa = integral ? 0.93f : 0.77f;
    float fd = integral ? 0.26f : 0.25f;
    float a = fa * s * factor, e = fd * s * factor;
    // With s = 20, a display sum uses factor 1.45: a = 22.33, e = 7.25, shift = 1.54. That gives
    // ascent 20.79 and descent 8.79, whose midpoint lies 6 above the baseline, on the axis.
    float shift = (a - e) / 2 - 0.3f * s;  // centres the symbol on the math axis
    // The spacer gives o the glyph's width, which typeset_place leaves alone.
    o = typeset_spacer(g.width);
    typeset_place(o, std::move(g), 0, shift);
    o.ascent = a - shift;
    o.descent = e + shift;
    // Integrals keep their limits at the side even in display style.
    stacked = style.display && !integral;
  }

  if (stacked) {
    float w = std::max({o.width, lo ? lo->width : 0.0f, up ? up->width : 0.0f});
    MathBox out = typeset_spacer(w);
    float oa = o.ascent, od = o.descent, ow = o.width;
    typeset_place(out, std::move(o), (w - ow) / 2, 0);
    if (up) {
      float uw = up->width, ud = up->descent;
      // The upper limit's bottom sits 0.12 s above the operator's top, and the lower limit's top
      // sits 0.12 s below its bottom. All three are centred on the widest.
      typeset_place(out, std::move(*up), (w - uw) / 2, -(oa + 0.12f * s + ud));
    }
    if (lo) {
      float lw = lo->width, la = lo->ascent;
      typeset_place(out, std::move(*lo), (w - lw) / 2, od + 0.12f * s + la);
    }
    out.width = w + 0.1f * s;
    return out;
  }
  float ow = o.width, oa = o.ascent, od = o.descent;
  MathBox out;
  typeset_place(out, std::move(o), 0, 0);
  float extra = 0;
  if (up) {
    // Side limits: the upper one moves right by 0.04 s for non-integrals. The lower one is pulled
    // 0.18 s left under an integral to follow its slant.
    float iu = integral ? 0 : 0.04f * s;
    extra = std::max(extra, up->width);
    float ud = up->descent;
    // The upper limit's baseline sits 0.35 s below the operator's top, lifted by its descent but
    // by no more than 0.1 s.
    typeset_place(out, std::move(*up), ow + iu, -(oa - 0.35f * s + std::min(ud, 0.1f * s)));
  }
  if (lo) {
    float il = integral ? 0.18f * s : 0;
    extra = std::max(extra, lo->width);
    float la = lo->ascent;
    typeset_place(out, std::move(*lo), ow - il, od - 0.1f * s + 0.5f * la);
  }
  out.width = ow + extra + 0.12f * s;
  return out;
}

// ---- accents ----

MathBox typeset_accent(std::string_view name, const MathNode& body, const TypesetContext& ctx, MathStyle style) {
  const float s = style.size;
  MathBox b = typeset_node(body, ctx, style);
  float cx = b.width / 2 + (b.single_letter ? 0.08f * s : 0.0f);  // the slant of italic letters
  float h = b.ascent + 0.1f * s;
  // w is the accent's half-width: 0.45 of the body's width, kept between 0.18 s and 2 s. A body 10
  // wide at s = 20 gives max(4.5, 3.6) = 4.5.
  float w = std::min(std::max(0.45f * b.width, 0.18f * s), 2 * s);
  float t = std::max(0.05f * s, 1.0f);
  if (name == "hat") {
    // The hat's peak rises 0.16 s above the accent line h.
    b.items.push_back(MathPolyline{{ImVec2(cx - w, -h), ImVec2(cx, -h - 0.16f * s), ImVec2(cx + w, -h)}, t});
  } else if (name == "bar") {
    b.items.push_back(MathFillRect{ImVec2(cx - w, -h - t), ImVec2(cx + w, -h)});
  } else if (name == "vec") {
    // The arrow's shaft sits 0.08 s above h, with a head of two 0.12 s strokes at its right end.
    float y = -h - 0.08f * s;
    b.items.push_back(MathPolyline{{ImVec2(cx - w, y), ImVec2(cx + w, y)}, t});
    b.items.push_back(MathPolyline{
        {ImVec2(cx + w - 0.12f * s, y - 0.08f * s), ImVec2(cx + w, y), ImVec2(cx + w - 0.12f * s, y + 0.08f * s)}, t});
  } else if (name == "dot") {
    b.items.push_back(MathDot{ImVec2(cx, -h - 0.06f * s), 0.055f * s});
  } else if (name == "ddot") {
    b.items.push_back(MathDot{ImVec2(cx - 0.12f * s, -h - 0.06f * s), 0.055f * s});
    b.items.push_back(MathDot{ImVec2(cx + 0.12f * s, -h - 0.06f * s), 0.055f * s});
  } else if (name == "ring") {
    b.items.push_back(MathRing{ImVec2(cx, -h - 0.09f * s), 0.08f * s, 0.8f * t});
  } else {
    // A wave that rises over its left half and dips over its right half.
    MathPolyline wave{{}, t};
    // Thirteen points cover one sine period. A positive sine gives a negative y, which is upwards.
    // Any name not matched above gets this wave.
    for (int i = 0; i <= 12; ++i) {
      double phase = 2 * std::numbers::pi * i / 12;
      wave.points.emplace_back(cx - w + 2 * w * static_cast<float>(i) / 12,
                               -h - 0.08f * s - 0.06f * s * static_cast<float>(std::sin(phase)));
    }
    b.items.push_back(std::move(wave));
  }
  // Accent drawables do not grow the box, so the ascent is raised to cover the tallest of them at
  // 0.22 s above h.
  b.ascent = std::max(b.ascent, h + 0.22f * s);
  b.single_letter = false;
  return b;
}
