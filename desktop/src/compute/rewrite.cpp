// Bounding a figure's coordinates before it is rasterised: clamping numbers, clipping paths of straight lines.
#include <algorithm>
#include <array>
#include <cmath>

#include "compute/compute.h"
#include "engine/engine_input.h"
#include "num.h"

namespace {

// Characters allowed in an attribute name, used to walk back from `="` to the name's start.
bool rewrite_is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool rewrite_is_coordinate(std::string_view name) {
  static constexpr std::array<std::string_view, 15> NAMES = {"d",  "x",  "y",  "r",  "cx",    "cy",     "x1",    "y1",
                                                             "x2", "y2", "rx", "ry", "width", "height", "points"};
  return std::find(NAMES.begin(), NAMES.end(), name) != NAMES.end();
}

bool rewrite_is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

struct Point {
  double x = 0, y = 0;
};

// Bounds are inclusive: x from -4000 to 4520 and y from -4000 to 4340, 4000 units past each edge
// of the 520 x 340 view.
bool clip_inside(double x, double y) {
  return x >= COMPUTE_CLIP_X_MIN && x <= COMPUTE_CLIP_X_MAX && y >= COMPUTE_CLIP_Y_MIN && y <= COMPUTE_CLIP_Y_MAX;
}

// Liang-Barsky on the window: the entering and leaving parameters, or nothing when the segment misses it. F is
// double, or long double when the segment's extent overflows the doubles.
template <class F>
std::optional<std::pair<F, F>> clip_parameters(F x0, F y0, F x1, F y1) {
  // Each boundary i keeps the points with t * p[i] <= q[i]. Where p[i] is zero the segment runs
  // parallel to that edge and misses when it starts outside (q[i] < 0). A negative p[i] marks an
  // entry that raises t0, a positive one an exit that lowers t1, and the segment misses once t0
  // passes t1. For (0,0) to (10000,0), boundary 1 has p = 10000 and q = 4520, so t1 = 0.452 and
  // the end lands at x = 4520.
  F dx = x1 - x0, dy = y1 - y0;
  F t0 = 0, t1 = 1;
  const F p[4] = {-dx, dx, -dy, dy};
  const F q[4] = {x0 - F(COMPUTE_CLIP_X_MIN), F(COMPUTE_CLIP_X_MAX) - x0, y0 - F(COMPUTE_CLIP_Y_MIN),
                  F(COMPUTE_CLIP_Y_MAX) - y0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return std::nullopt;
      continue;
    }
    F r = q[i] / p[i];
    if (p[i] < 0) {
      if (r > t1) return std::nullopt;
      if (r > t0) t0 = r;
    } else {
      if (r < t0) return std::nullopt;
      if (r < t1) t1 = r;
    }
  }
  return std::pair<F, F>{t0, t1};
}

// The clipped segment's ends, kept inside the window against rounding; nothing when it misses the window. A
// segment with an end that is not finite has no place in the window.
std::optional<std::pair<Point, Point>> clip_segment(Point a, Point b) {
  if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return std::nullopt;
  // Rounding in a + t * d can land a hair outside the window, so both clipped ends are clamped
  // back into it.
  auto inside = [](double v, double lo, double hi) { return std::min(std::max(v, lo), hi); };
  auto keep = [&](Point p) {
    return Point{inside(p.x, COMPUTE_CLIP_X_MIN, COMPUTE_CLIP_X_MAX), inside(p.y, COMPUTE_CLIP_Y_MIN, COMPUTE_CLIP_Y_MAX)};
  };
  double dx = b.x - a.x, dy = b.y - a.y;
  // Finite ends can still give an infinite difference, as in -1e308 to 1e308; such segments are
  // clipped in long double.
  if (std::isfinite(dx) && std::isfinite(dy)) {
    auto t = clip_parameters<double>(a.x, a.y, b.x, b.y);
    if (!t) return std::nullopt;
    return std::pair{keep({a.x + t->first * dx, a.y + t->first * dy}),
                     keep({a.x + t->second * dx, a.y + t->second * dy})};
  }
  using L = long double;
  auto t = clip_parameters<L>(a.x, a.y, b.x, b.y);
  if (!t) return std::nullopt;
  L ldx = L(b.x) - L(a.x), ldy = L(b.y) - L(a.y);
  return std::pair{keep({double(L(a.x) + t->first * ldx), double(L(a.y) + t->first * ldy)}),
                   keep({double(L(a.x) + t->second * ldx), double(L(a.y) + t->second * ldy)})};
}

void clip_write(std::string& out, char command, Point p) {
  out += command;
  out += compute_number_text(p.x);
  out += ',';
  out += compute_number_text(p.y);
  out += ' ';
}

}  // namespace

// Trailing zeros are stripped only when the text has a point, so "300.00" becomes "300." and then
// "300", and never "3".
std::string compute_number_text(double x) {
  std::string text = fmt_float_fixed(x, 2);
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  if (text.empty() || text == "-") return "0";
  return text;
}

std::string compute_clamp_token(std::string_view token) {
  // A token that does not read as a decimal, such as "1e", is kept as it stands. "1e6" reads as
  // 1000000, which is beyond the bound, so it becomes "100000".
  std::optional<double> x = engine_read_decimal(token);
  // Only the digits, signs, points and exponent letters of a token reach here, so no word reads as a number.
  if (!x || (std::isfinite(*x) && std::fabs(*x) <= COMPUTE_NUMBER_BOUND)) return std::string(token);
  if (!std::isfinite(*x)) return "0";
  return compute_number_text(*x > 0 ? COMPUTE_NUMBER_BOUND : -COMPUTE_NUMBER_BOUND);
}

// Digits and points build a token. A sign starts one only when the token is empty or just after an
// exponent letter; any other sign closes the token and is copied out on its own. "e" and "E"
// extend a token but pass through when none is open. For "10-200000" the result is "10-100000":
// the minus is written as text and the unsigned 200000 is clamped.
std::string compute_clamp_numbers(std::string_view text) {
  std::string out, token;
  out.reserve(text.size());
  auto flush = [&] {
    if (!token.empty()) out += compute_clamp_token(token);
    token.clear();
  };
  for (char c : text) {
    if ((c >= '0' && c <= '9') || c == '.') {
      token += c;
    } else if (c == '+' || c == '-') {
      if (token.empty() || token.back() == 'e' || token.back() == 'E') {
        token += c;
      } else {
        flush();
        out += c;
      }
    } else if (c == 'e' || c == 'E') {
      if (!token.empty())
        token += c;
      else
        out += c;
    } else {
      flush();
      out += c;
    }
  }
  flush();
  return out;
}

// Letters other than e and E open a command. Spaces and commas end a number. A minus starts a new
// number unless it follows an exponent letter, so "M10-20" reads as M with 10 and -20. Any other
// character, '+' and '.' among them, extends the current number.
std::vector<PathCommand> compute_read_path(std::string_view d) {
  std::vector<PathCommand> commands;
  std::string number;
  auto end_number = [&] {
    if (number.empty()) return;
    double x = engine_read_decimal(number).value_or(std::nan(""));
    // A text that is not a number reads as NaN, which no number token gives (letters end a token).
    if (!std::isnan(x) && !commands.empty()) commands.back().numbers.push_back(x);
    number.clear();
  };
  for (char c : d) {
    if (rewrite_is_ascii_letter(c) && c != 'e' && c != 'E') {
      end_number();
      commands.push_back({c, {}});
    } else if (c == ' ' || c == ',') {
      end_number();
    } else if (c == '-') {
      if (!number.empty() && (number.back() == 'e' || number.back() == 'E')) {
        number += c;
      } else {
        end_number();
        number += c;
      }
    } else {
      number += c;
    }
  }
  end_number();
  return commands;
}

// `previous` follows every pair read, while the output follows only what survives clipping. A move
// to a point outside the window writes nothing and lifts the pen, and the next segment that
// reaches the window writes its own M at its entry point. Pairs after the first in an M command
// are drawn as lines. For "M0,0 L10000,0" the result is "M0,0 L4520,0", with no second M because
// the pen already stands at the segment's start.
std::string compute_clip_path(std::span<const PathCommand> commands) {
  std::string out;
  Point previous, pen;
  bool has_previous = false;  // the last pair read, drawn or not
  bool pen_down = false;      // the written path stands at `pen`; false while lifted
  for (const PathCommand& command : commands) {
    for (std::size_t i = 0; i + 1 < command.numbers.size(); i += 2) {
      Point q{command.numbers[i], command.numbers[i + 1]};
      bool move = (command.letter == 'M' && i == 0) || !has_previous;
      if (move) {
        pen_down = clip_inside(q.x, q.y);
        if (pen_down) {
          clip_write(out, 'M', q);
          pen = q;
        }
      } else if (auto segment = clip_segment(previous, q)) {
        auto [s, e] = *segment;
        if (!pen_down || pen.x != s.x || pen.y != s.y) clip_write(out, 'M', s);
        clip_write(out, 'L', e);
        pen = e;
        pen_down = true;
      }
      previous = q;
      has_previous = true;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  // "M0,0" keeps the attribute a readable path when every segment misses the window.
  return out.empty() ? "M0,0" : out;
}

// Any command other than uppercase M or L, or an odd count of numbers, sends the whole path to
// number clamping. A path of lines whose numbers all lie within ±3000, including one with no
// commands, is returned untouched.
std::string compute_path_value(std::string_view d) {
  std::vector<PathCommand> commands = compute_read_path(d);
  bool lines = true, big = false;
  for (const PathCommand& command : commands) {
    if ((command.letter != 'M' && command.letter != 'L') || command.numbers.size() % 2 != 0) lines = false;
    for (double x : command.numbers)
      if (!(std::fabs(x) <= COMPUTE_CLIP_TRIGGER)) big = true;
  }
  if (lines && big) return compute_clip_path(commands);
  if (lines) return std::string(d);
  return compute_clamp_numbers(d);
}

// Every `="` marks an attribute. The name is the run of name characters just before it, and the
// value runs to the next quote. A name must follow a space inside the unconsumed text, so in
// `xlink:x="5"` the name "x" follows a colon and stays as written.
std::string compute_rewrite_svg(std::string_view svg) {
  std::string out;
  out.reserve(svg.size() + svg.size() / 8);
  std::size_t pos = 0;
  while (true) {
    std::size_t marker = svg.find("=\"", pos);
    if (marker == std::string_view::npos) break;
    std::size_t name_start = marker;
    while (name_start > 0 && rewrite_is_name_char(svg[name_start - 1])) --name_start;
    std::size_t value_start = marker + 2;
    std::size_t close = svg.find('"', value_start);
    // With no closing quote the scan stops, and the rest is copied verbatim after the loop.
    if (close == std::string_view::npos) break;
    std::string_view name = svg.substr(name_start, marker - name_start);
    std::string_view value = svg.substr(value_start, close - value_start);
    // This copies everything since the last value, up to and including the name and `="`.
    out.append(svg.substr(pos, value_start - pos));
    if (name_start > pos && svg[name_start - 1] == ' ' && rewrite_is_coordinate(name))
      out += name == "d" ? compute_path_value(value) : compute_clamp_numbers(value);
    else
      out.append(value);
    out += '"';
    pos = close + 1;
  }
  out.append(svg.substr(pos));
  return out;
}
