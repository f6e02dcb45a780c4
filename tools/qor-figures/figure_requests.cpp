/*
 * Turns one parsed request object into figures. It reads the key, target, inputs, budget, ms,
 * reuse and clock_us members, solves once when reuse holds, then calls build_figures_stats with a
 * manual or monotonic clock. The figures are written as a compact JSON array. A bad reuse or
 * clock_us ends the request early with a "!Driver:" line and ok left false; other bad members are
 * read as empty or absent.
 */
#include "figure_requests.h"

#include <cmath>

#include "pycore/value.h"

namespace {

// Accepts inputs either as [[name, value], ...] or as an object; anything else gives no inputs. At
// most 64 entries are kept. An array item that is not a pair still yields an entry: a missing or
// non-string name becomes empty and a missing value is a default Json passed to json_to_input.
InputList read_inputs(const Json& request) {
  InputList inputs;
  const Json* in = request.find("inputs");
  if (!in) return inputs;
  if (in->is_array()) {
    for (const Json& item : in->items()) {
      if (inputs.size() >= 64) break;
      std::string name;
      Json value;
      if (item.is_array() && !item.items().empty() && item.items()[0].is_string()) name = item.items()[0].as_string();
      if (item.is_array() && item.items().size() >= 2) value = item.items()[1];
      inputs.emplace_back(std::move(name), json_to_input(value));
    }
  } else if (in->is_object()) {
    for (const auto& [name, value] : in->members()) {
      if (inputs.size() >= 64) break;
      inputs.emplace_back(name, json_to_input(value));
    }
  }
  return inputs;
}

// An unsigned integer that fits 64 bits, written as such.
std::optional<std::uint64_t> read_u64(const Json* v) {
  if (!v || !v->is_number()) return std::nullopt;
  const std::string& t = v->number_text();
  // Works on the number's source text, so 1.0, 1e3 or -1 fail the digit check; more than 20
  // characters cannot fit, since 2^64-1 has 20 digits.
  if (t.empty() || t.size() > 20) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    // Catches 20-digit texts above 2^64-1: 18446744073709551616 overflows on its last add.
    if (__builtin_mul_overflow(n, 10, &n) || __builtin_add_overflow(n, static_cast<std::uint64_t>(c - '0'), &n))
      return std::nullopt;
  }
  return n;
}

}  // namespace

// A line with "render" goes to the render path even when it also has "key".
bool qor_figures_is_request(const Json& line) { return line.is_object() && line.find("key") && !line.find("render"); }

std::string qor_figures_answer_text(const std::vector<Figure>& figures) {
  Json answer = Json::array();
  for (const Figure& f : figures) {
    Json o = Json::object();
    o.set("slug", Json::string(f.slug));
    o.set("title", Json::string(f.title));
    o.set("svg", Json::string(f.svg));
    o.set("caption", Json::string(f.caption));
    answer.push(std::move(o));
  }
  return json_write(answer);
}

FigureRequestAnswer qor_figures_request(const Model& model, const Json& request, const FigureRequestOptions& options) {
  FigureRequestAnswer answer;
  const Json* key_member = request.find("key");
  // A missing or non-string key becomes the empty key, passed on as is.
  const std::string key = key_member && key_member->is_string() ? key_member->as_string() : "";
  std::optional<std::string> target;
  if (const Json* t = request.find("target"); t && t->is_string()) target = t->as_string();
  const InputList inputs = read_inputs(request);
  const std::optional<std::uint64_t> budget = read_u64(request.find("budget"));
  std::optional<double> ms;
  if (const Json* m = request.find("ms"); m && m->is_number())
    if (auto x = json_number_f64(*m); x && std::isfinite(*x) && *x > 0.0) ms = x;
  // Unlike the members above, a non-boolean reuse or a non-integer clock_us rejects the whole
  // request, leaving ok false.
  bool reuse = true;
  if (const Json* r = request.find("reuse")) {
    if (!r->is_bool()) {
      answer.line = "!Driver: \"reuse\" must be true or false";
      return answer;
    }
    reuse = r->as_bool();
  }
  std::uint64_t clock_us = 0;
  if (const Json* c = request.find("clock_us")) {
    auto n = read_u64(c);
    if (!n) {
      answer.line = "!Driver: \"clock_us\" must be a whole number of microseconds";
      return answer;
    }
    clock_us = *n;
  }
  std::optional<FigureGiven> given;
  if (reuse) {
    // The work is the rise of the shared step counter across this solve; outcome and work are
    // handed on only when SOLVED, else the driver makes its own measuring solve.
    const std::uint64_t c0 = work_budget().steps;
    Outcome outcome = solve(model, key, inputs, target ? std::optional<std::string_view>(*target) : std::nullopt);
    const std::uint64_t work = work_budget().steps - c0;
    if (outcome.outcome == OutcomeCode::Solved) given = FigureGiven{std::move(outcome), work};
  }
  FigureManualClock manual(clock_us);
  // The manual clock lives in this frame; clock_slot points at it, even under the real clock, only
  // while build_figures_stats runs and is cleared after.
  FigureClock& clock = options.real_clock ? fig_monotonic_clock() : static_cast<FigureClock&>(manual);
  if (options.clock_slot) *options.clock_slot = &manual;
  answer.figures = build_figures_stats(model, key, inputs, target, budget, ms, std::move(given), clock, &answer.stats);
  if (options.clock_slot) *options.clock_slot = nullptr;
  answer.line = qor_figures_answer_text(answer.figures);
  answer.ok = true;
  return answer;
}
