// The compute bridge: a filled capability form to a display-ready result through the engine's JSON interface, and
// a solved request to rasterised figures.
//
// [SECTION] Results
// [SECTION] Figures
// [SECTION] Rewriting before rasterising
//
// A compute job calls compute_solve and, when the result is solved, compute_figures with the request text it
// answered, on the same thread: the engine remembers the solved outcome on that thread, and the figure driver
// starts from it instead of solving again.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/form.h"
#include "json.h"
#include "model/registry.h"
#include "pack/pack.h"

// [SECTION] Results

// One computed value as the result card shows it.
struct ResultRow {
  std::string symbol;
  std::string meaning;  // the form input's meaning, else the document's output meaning, else empty
  std::string shown;    // the value for display
  std::string exact;    // every digit, for copying
  std::string unit;     // empty for a dimensionless value
  bool operator==(const ResultRow&) const = default;
};

struct ComputeResult {
  std::string outcome;  // the engine's outcome code; "INTERNAL_ERROR" when the answer has none
  std::string message;
  std::vector<ResultRow> rows;           // solved only
  std::string heading;                   // "{name}" or "{name}: {equation}"; solved only
  std::vector<std::string> assumptions;  // solved only
  std::optional<std::string> explanation;  // the filled template; solved only
  double elapsed_ms = 0.0;                 // time spent in solve_json
  bool solved = false;                     // outcome is "SOLVED": the figure job runs only then
  bool operator==(const ComputeResult&) const = default;
};

// What compute_solve answers: the result and the request text it sent, which a figure job passes on unchanged.
struct ComputeAnswer {
  ComputeResult result;
  std::string request_text;
};

// Writes the form as a request, solves it with solve_json on this thread, and reads the answer into a result.
// Never fails: every refusal of the engine arrives as the result's outcome and message. A panic inside the engine
// is not caught here.
ComputeAnswer compute_solve(const ModelEntry& entry, const CapForm& form);

// The result of an answer text of solve_json for `form`, with the capability's display data and explanation
// templates when known (else nullptr) and the request's explanation inputs; elapsed_ms is left 0.
ComputeResult compute_result_from(std::string_view answer_text, const CapForm& form, const CapData* caps,
                                  const Explain* explain, Json explain_inputs);

// The request text of a form and, beside it, the "inputs" object of the explanation context. Inputs with an
// empty (or blank) value and the form's target are left out; a unit goes with the value ("305.15 K") only when
// the input's kind has a unit other than "1".
struct ComputeRequest {
  std::string text;
  Json explain_inputs;
};
ComputeRequest compute_request(const CapForm& form);

// An input's value text as the explanation sees it: true / false for a boolean input written so (any ASCII case);
// a JSON integer for a signed run of digits ("007" 7, "-0" -0); a JSON float for a decimal number that reads as a
// finite double ("1e3" 1000.0); else the string itself.
Json compute_typed(std::string_view value, std::string_view type);

// [SECTION] Figures

// A rasterised figure: width x height pixels (each 1 to 4096), red, green, blue, alpha with straight alpha,
// rows from the top.
struct FigureImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
};

// A figure as the desktop keeps it: the engine's four texts (the SVG unrewritten, for a later re-render) and the
// image, shared by copies; absent when rasterising failed.
struct DesktopFigure {
  std::string slug;
  std::string title;
  std::string caption;
  std::string svg;
  std::shared_ptr<const FigureImage> image;
};

// The figures of a solved request (the request text of compute_solve) at `scale` pixels per SVG unit, in the dark
// palette when `dark`. An unreadable request or answer gives none.
std::vector<DesktopFigure> compute_figures(const Model& (*model)(), std::string_view request_text, bool dark,
                                           float scale);

// Rewrites the SVG text's coordinates (compute_rewrite_svg), recolours its greys in the dark palette and rasterises
// it at `scale`; nothing when the text cannot be parsed or drawn.
std::optional<FigureImage> compute_render_figure(std::string_view svg, bool dark, float scale);

// The three greys of the figures' stylesheet replaced by the dark palette's lighter ones (exact, case-sensitive).
std::string compute_dark_palette(std::string text);

// Premultiplied RGBA pixels to straight alpha, in place.
void compute_straight_alpha(std::span<std::uint8_t> rgba);

// [SECTION] Rewriting before rasterising
//
// Figures may carry coordinates far outside their 520 x 340 view (a sweep through a pole); the rasteriser is
// given bounded numbers instead: coordinates beyond ±100000 are clamped, and paths of straight lines with a number
// beyond ±3000 are clipped to a window 4000 units around the view.

inline constexpr double COMPUTE_NUMBER_BOUND = 100000;
inline constexpr double COMPUTE_CLIP_TRIGGER = 3000;
inline constexpr double COMPUTE_CLIP_X_MIN = -4000, COMPUTE_CLIP_X_MAX = 4520;
inline constexpr double COMPUTE_CLIP_Y_MIN = -4000, COMPUTE_CLIP_Y_MAX = 4340;

// Every attribute value written as name="value" whose name is a coordinate attribute (d, x, y, r, cx, cy, x1, y1,
// x2, y2, rx, ry, width, height, points) and stands after a space: path data through compute_path_value, the
// others through compute_clamp_numbers. Everything else is copied unchanged.
std::string compute_rewrite_svg(std::string_view svg);

// A "d" attribute's value: a path of M and L commands with a number beyond ±3000 is clipped, other paths of M and L
// stay, and every other path is clamped.
std::string compute_path_value(std::string_view d);

// One path command and its numbers.
struct PathCommand {
  char letter = 'M';
  std::vector<double> numbers;
};

// The commands of a path, each with the numbers that could be read; numbers before the first command are dropped.
std::vector<PathCommand> compute_read_path(std::string_view d);

// A path of M and L commands with (x, y) pairs clipped to the window with Liang-Barsky; "M0,0" when nothing is
// left.
std::string compute_clip_path(std::span<const PathCommand> commands);

// The text with every number token passed through compute_clamp_token.
std::string compute_clamp_numbers(std::string_view text);

// A number token beyond ±100000 as "100000" or "-100000", an infinite or NaN one as "0", else unchanged.
std::string compute_clamp_token(std::string_view token);

// Two decimals without trailing zeros and point: 12.5 "12.5", 3 "3", -0.001 "-0".
std::string compute_number_text(double x);
