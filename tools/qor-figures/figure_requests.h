// qor-figures' request mode: a figure request line in, the figures answer out.
//
//   {"key": text, "inputs": object or [[name, value], ...], "target": text, "budget": n, "ms": x,
//    "reuse": bool, "clock_us": n}
//
// "inputs", "budget" and "ms" are read as the program's figure job reads them (at most 64 inputs;
// "budget" an unsigned integer, "ms" a finite number above 0, else absent). "reuse" (default true)
// solves first as the program's compute does and hands that outcome and its work steps to the
// driver when SOLVED; false lets the driver make its measuring solve. "clock_us" (default 0) is a
// manual clock that advances that many microseconds per admitted solve; the real-clock option uses
// the monotonic clock instead. The answer is the compact JSON array of {"slug", "title", "svg",
// "caption"}.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "figures/driver.h"

struct FigureRequestOptions {
  bool real_clock = false;
  // When set, points at the request's manual clock for the duration of the request (the fixture's
  // clock-advancing procedure reads it).
  FigureManualClock** clock_slot = nullptr;
};

struct FigureRequestAnswer {
  std::string line;               // the figures answer, or "!Driver: {reason}"
  std::vector<Figure> figures;    // the figures drawn
  FigureStats stats;              // what the driver spent
  bool ok = false;                // the line was a request
};

// Whether a parsed line is a figure request (an object with "key" and no "render").
bool qor_figures_is_request(const Json& line);

// Reads and answers one request line.
FigureRequestAnswer qor_figures_request(const Model& model, const Json& request, const FigureRequestOptions& options);

// The figures answer text of a list of figures.
std::string qor_figures_answer_text(const std::vector<Figure>& figures);
