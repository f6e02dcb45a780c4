// Figure requests on the Halvorn model: a procedure's worked example with its inputs scaled,
// negated or pushed to extremes, written in other units of their kind, vectors of other lengths,
// other choices and whole numbers; a random solve count, user time, reuse and clock step. Every
// answer holds at most 4 figures, every document passes the strict SVG check, the ids of one
// answer differ across its documents, and one request in 50 has its figures rasterised. Half the
// requests go to the figures fixture pack instead, whose fake procedures take what this model's
// capabilities never do: assignment lists, logic formulas with every operator form, genotypes,
// letter texts, matrices, edge lists (with self-loops, over 60 edges or 32 nodes) and booleans,
// and answer outputs of every kind.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "figures/driver.h"
#include "model/registry.h"
#include "num.h"
#include "platform/svg.h"
#include "pycore/value.h"
#include "support/figures_fixture.h"
#include "svg_check.h"

namespace {

// Reads and parses the model document on first call and keeps it for the process. The parse result
// is dereferenced unchecked, so the file must exist and parse.
const Json& model_document() {
  static const Json doc = [] {
    std::ifstream in(std::string(QOR_SOURCE_DIR) + "/assets/halvorn.model.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return *json_parse(text.str()).value;
  }();
  return doc;
}

// Other units of the SI units this model's kinds use.
std::vector<std::string> other_units(const std::string& si) {
  // Each list holds units of the same kind as the SI unit given. A unit with no entry here maps
  // only to itself.
  if (si == "K") return {"°C", "degF", "K"};
  if (si == "m") return {"km", "cm", "ft"};
  if (si == "m/s") return {"km/h", "knot", "cm/s"};
  if (si == "Pa") return {"hPa", "kPa", "bar"};
  if (si == "s") return {"min", "h", "ms"};
  if (si == "kg/m^3") return {"g/cm^3", "kg/L"};
  return {si};
}

// Prints the reason and aborts; being noreturn, callers need no value after it.
[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "figures fuzz: %s\n", what.c_str());
  std::abort();
}

// Every generated number is written with fmt_float_repr.
std::string number_text(double x) { return fmt_float_repr(x); }


// [SECTION] Fixture requests

std::string pick(FuzzedDataProvider& in, std::initializer_list<const char*> items) {
  // Picks one entry by a uniform index. The list must not be empty, or size() - 1 would wrap.
  const std::size_t k = in.ConsumeIntegralInRange<std::size_t>(0, items.size() - 1);
  return *(items.begin() + k);
}

// The pool holds "and", which is also an operator word in formula texts, and "x_1" with an
// underscore.
std::string name_of(FuzzedDataProvider& in) { return pick(in, {"a", "b", "c", "d", "e", "f", "g", "A", "x_1", "and"}); }

// Joins zero to eight name-value pairs, e.g. "a=1;b: true". Separators include none at all and a
// doubled comma, operators include "==", and a value may be empty, so many results are not
// well-formed lists.
std::string assignment_text(FuzzedDataProvider& in) {
  std::string out;
  const int n = in.ConsumeIntegralInRange<int>(0, 8);
  for (int i = 0; i < n; ++i) {
    if (i) out += pick(in, {", ", " ", ";", "\n", ",,", ""});
    out += name_of(in) + pick(in, {"=", " = ", ":", ": ", "=="}) +
           pick(in, {"1", "0", "true", "FALSE", "True", "t", "F", "2", ""});
  }
  return out;
}

// Writes one to twelve operands with operators between them, in word, symbol and Unicode forms.
// Roughly one operand in six is a constant instead of a name. An operand may carry a negation or
// "(" before it and ")" after it, so parentheses need not balance.
std::string formula_text(FuzzedDataProvider& in) {
  std::string out;
  const int n = in.ConsumeIntegralInRange<int>(1, 12);
  for (int i = 0; i < n; ++i) {
    if (in.ConsumeBool()) out += pick(in, {"not ", "!", "~", "\u00AC", "("});
    out += in.ConsumeIntegralInRange<int>(0, 5) == 0 ? pick(in, {"1", "0", "true", "False"}) : name_of(in);
    if (in.ConsumeIntegralInRange<int>(0, 4) == 0) out += ")";
    if (i + 1 < n)
      out += pick(in, {" and ", " or ", " xor ", " nand ", " nor ", " xnor ", " implies ", " iff ", " & ", " | ",
                       " ^ ", " -> ", " => ", " <-> ", " <=> ", " \u2227 ", " \u2228 ", " \u2295 ", " \u2192 ",
                       " \u21D2 ", " \u2194 ", " \u21D4 "});
  }
  return out;
}

// Writes up to nine pairs over the letters a to d in four case orders, or an upper-case letter
// followed by 'z'. For example, letter b with form 1 gives "Bb". Leading spaces and a trailing
// space or "1" vary the ends.
std::string genotype_text(FuzzedDataProvider& in) {
  std::string out = pick(in, {"", " ", "  "});
  const int n = in.ConsumeIntegralInRange<int>(0, 9);
  for (int i = 0; i < n; ++i) {
    const char c = static_cast<char>('a' + in.ConsumeIntegralInRange<int>(0, 3));
    const char u = static_cast<char>(c - 'a' + 'A');
    const int form = in.ConsumeIntegralInRange<int>(0, 4);
    out += form == 0 ? std::string{u, u} : form == 1 ? std::string{u, c} : form == 2 ? std::string{c, u}
                                                   : form == 3 ? std::string{c, c} : std::string{u, 'z'};
  }
  return out + pick(in, {"", " ", "1"});
}

std::string letter_text(FuzzedDataProvider& in) {
  // Half the time one fixed sample, among them non-ASCII letters and two bytes that are not valid
  // UTF-8. Otherwise a run of up to 410 'q' characters.
  return in.ConsumeBool() ? pick(in, {"attack at dawn", "Z\u00FCrich", "abc1", "ab", "\u00AAbc", "\xFF\xFE"})
                          : std::string(in.ConsumeIntegralInRange<std::size_t>(0, 410), 'q');
}

std::string number_json(FuzzedDataProvider& in) {
  // One draw in six gives one of five fixed number texts; the rest give a value from [-1000, 1000]
  // in repr form.
  const int k = in.ConsumeIntegralInRange<int>(0, 5);
  if (k == 0) return pick(in, {"0", "1e300", "-1e300", "5e-324", "1e-300"});
  return number_text(in.ConsumeFloatingPointInRange<double>(-1e3, 1e3));
}

// Writes rows as a JSON array of arrays: rows 2 and columns 1 give "[[a],[b]]", with a and b
// number texts, while rows 0 gives "[]".
std::string matrix_json(FuzzedDataProvider& in, std::size_t rows, std::size_t columns) {
  std::string out = "[";
  for (std::size_t r = 0; r < rows; ++r) {
    out += r ? ",[" : "[";
    for (std::size_t c = 0; c < columns; ++c) out += (c ? "," : "") + number_json(in);
    out += "]";
  }
  return out + "]";
}

std::string edges_text(FuzzedDataProvider& in) {
  const std::size_t n = in.ConsumeIntegralInRange<std::size_t>(0, 70);
  const int nodes = in.ConsumeIntegralInRange<int>(1, 40);
  const bool weights = in.ConsumeBool();
  std::string out;
  // Each edge is written as u-v, edges joined by ", ", with a number after each edge when weights
  // is set.
  for (std::size_t i = 0; i < n; ++i) {
    if (i) out += ", ";
    const int u = in.ConsumeIntegralInRange<int>(0, nodes - 1);
    // Half the draws reuse u as v.
    const int v = in.ConsumeBool() ? u : in.ConsumeIntegralInRange<int>(0, nodes - 1);  // self-loops
    out += std::to_string(u) + "-" + std::to_string(v);
    if (weights) out += " " + number_json(in);
  }
  return out;
}

// Chooses a JSON value by the spec's type. Unknown types, and choices with no options, fall
// through to a number text.
Json input_json(FuzzedDataProvider& in, const InputSpec& spec) {
  const std::string& t = spec.type;
  if (t == "boolean") return Json::boolean(in.ConsumeBool());
  if (t == "edges") return Json::string(edges_text(in));
  if (t == "integer") return Json::integer(in.ConsumeIntegralInRange<std::int64_t>(-3, 70));
  if (t == "matrix") {
    // Half the draws cap rows at 25 and the other half at 405. Columns run from 1 to 3, and a
    // failed parse falls back to an empty Json.
    const std::size_t rows = in.ConsumeIntegralInRange<std::size_t>(1, in.ConsumeBool() ? 25 : 405);
    return json_parse(matrix_json(in, rows, in.ConsumeIntegralInRange<std::size_t>(1, 3))).value.value_or(Json());
  }
  // A vector is the single row of a one-row matrix of 0 to 6 columns. at(0) takes that row, so
  // zero columns give an empty array.
  if (t == "vector") return json_parse(matrix_json(in, 1, in.ConsumeIntegralInRange<std::size_t>(0, 6)))
                            .value.value_or(Json())
                            .items()
                            .at(0);
  if (t == "text") {
    // One of six text shapes; the last is up to 64 arbitrary bytes.
    switch (in.ConsumeIntegralInRange<int>(0, 5)) {
      case 0: return Json::string(assignment_text(in));
      case 1: return Json::string(formula_text(in));
      case 2: return Json::string(genotype_text(in));
      case 3: return Json::string(letter_text(in));
      case 4: return Json::string(number_json(in) + pick(in, {"", " m", "x"}));
      default: return Json::string(in.ConsumeRandomLengthString(64));
    }
  }
  if (t == "choice" && !spec.choices.empty())
    return Json::string(spec.choices[in.ConsumeIntegralInRange<std::size_t>(0, spec.choices.size() - 1)]);
  return Json::string(number_json(in));
}


// Every answer holds at most 4 figures, each passing the strict check, their ids distinct.
void check_answer(const std::string& key, const std::vector<Figure>& figures, bool render) {
  if (figures.size() > 4) fail(key + ": more than 4 figures");
  // Building figures must leave the work budget without a limit; a limit still set afterwards
  // fails the run.
  if (work_budget().limit != std::numeric_limits<std::uint64_t>::max()) fail("a work limit was left set");
  std::vector<std::string> documents;
  for (const Figure& f : figures) {
    SvgChecked checked = svg_check(f.svg);
    if (!checked.ok()) fail(key + " " + f.slug + ": " + checked.error);
    documents.push_back(f.svg);
    // Rasterising happens only when the caller asked for it, one request in 50.
    if (render && !svg_render(f.svg, 1.0f)) fail(key + " " + f.slug + ": does not render");
  }
  // The whole set goes to svg_check_answer, which judges the documents together; any non-empty
  // text is a fault.
  std::string fault = svg_check_answer(documents);
  if (!fault.empty()) fail(key + ": " + fault);
}

}  // namespace

// One request on the figures fixture pack, every answer checked like the model's.
int fixture_request(FuzzedDataProvider& in) {
  const Model& model = figures_fixture_model();
  static const char* const KEYS[] = {"logic", "assign", "cross", "network", "classify",
                                     "quadratic", "profile", "letters", "shapes", "regime"};
  const std::string key = KEYS[in.ConsumeIntegralInRange<std::size_t>(0, std::size(KEYS) - 1)];
  // A key missing from the fixture model fails the run instead of passing silently.
  const Procedure* p = pack_find_procedure(model, key);
  if (!p) fail("no fixture procedure " + key);
  InputList inputs;
  for (const auto& spec : p->inputs) {
    // Each input is skipped with chance 1 in 4, so procedures also see partial input lists.
    if (in.ConsumeIntegralInRange<int>(0, 3) == 0) continue;  // leave the input out
    inputs.emplace_back(spec.symbol, json_to_input(input_json(in, spec)));
  }
  std::optional<std::uint64_t> points;
  if (in.ConsumeBool()) points = in.ConsumeIntegralInRange<std::uint64_t>(0, 500);
  const bool render = in.ConsumeIntegralInRange<int>(0, 49) == 0;
  std::optional<FigureGiven> given;
  if (in.ConsumeBool()) {
    // When chosen, the request is first solved, and only a Solved outcome is handed to the builder
    // as given, with 0 as its second field.
    Outcome outcome = solve(model, key, inputs);
    if (outcome.outcome == OutcomeCode::Solved) given = FigureGiven{std::move(outcome), 0};
  }
  // The manual clock is built from 0 or from a draw in 0..3000.
  FigureManualClock clock(in.ConsumeBool() ? in.ConsumeIntegralInRange<std::uint64_t>(0, 3000) : 0);
  check_answer(key, build_figures_with_clock(model, key, inputs, std::nullopt, points, std::nullopt,
                                             std::move(given), clock),
               render);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  // A first bool sends half the requests to the fixture pack; the rest take a procedure of the
  // shared model by a uniform draw.
  if (in.ConsumeBool()) return fixture_request(in);
  const Model& model = shared_model();
  const Procedure& p = model.procedures[in.ConsumeIntegralInRange<std::size_t>(0, model.procedures.size() - 1)];
  // Looks up caps, then the procedure's cap by key, then its example. If any level is missing,
  // example stays null and every input is skipped.
  const Json* caps = model_document().find("caps");
  const Json* cap = caps ? caps->find(p.key) : nullptr;
  const Json* example = cap ? cap->find("example") : nullptr;
  InputList inputs;
  for (const auto& spec : p.inputs) {
    const Json* entry = example ? example->find(spec.symbol) : nullptr;
    if (!entry) continue;
    // The first item of the example entry, as text, is the starting value that the branches below
    // rewrite.
    std::string v = entry->items()[0].as_string();
    const std::string si = kind_si_unit(model, spec.kind);
    // The unit is dropped when the kind's SI unit is empty or "1", so such inputs go out as bare
    // values.
    std::string unit = (si.empty() || si == "1") ? "" : si;
    // A single draw in 0..7 drives every branch below; any op a branch does not use keeps the
    // example value.
    const int op = in.ConsumeIntegralInRange<int>(0, 7);
    if (spec.type == "choice" && !spec.choices.empty()) {
      if (op < 4) v = spec.choices[in.ConsumeIntegralInRange<std::size_t>(0, spec.choices.size() - 1)];
    } else if (spec.type == "integer") {
      if (op < 3) v = std::to_string(in.ConsumeIntegralInRange<int>(-5, 120));
    } else if (spec.type == "vector") {
      std::vector<double> xs;
      std::stringstream ss(v);
      std::string item;
      while (std::getline(ss, item, ',')) xs.push_back(std::strtod(item.c_str(), nullptr));
      if (op == 1 && !xs.empty()) xs.pop_back();
      // Appending repeats the last element times 1.1, or 1.0 when empty: [2, 3] becomes [2, 3,
      // 3.3].
      if (op == 2) xs.push_back(xs.empty() ? 1.0 : xs.back() * 1.1);
      // Resizing truncates or pads with 1.0 to 0..70 elements.
      if (op == 3) xs.resize(in.ConsumeIntegralInRange<std::size_t>(0, 70), 1.0);
      if (op == 4)
        for (double& x : xs) x *= in.ConsumeFloatingPointInRange<double>(-3.0, 3.0);
      v.clear();
      for (std::size_t i = 0; i < xs.size(); ++i) v += (i ? ", " : "") + number_text(xs[i]);
    } else {
      double x = std::strtod(v.c_str(), nullptr);
      // op 1 scales by a factor from 0.01 to 100, op 2 negates, op 3 sets a fixed extreme, op 4
      // switches only the unit, and op 5 draws a fresh value within ±1e6. Ops 0, 6 and 7 keep the
      // number.
      switch (op) {
        case 1: x *= in.ConsumeFloatingPointInRange<double>(0.01, 100.0); break;
        case 2: x = -x; break;
        case 3: {
          const double extremes[] = {0.0, 1e-300, -1e-300, 1e300, -1e300, 1e15, 5e-324};
          x = extremes[in.ConsumeIntegralInRange<int>(0, 6)];
          break;
        }
        case 4:
          if (!unit.empty()) {
            auto units = other_units(unit);
            // The number stays as it is, so "2.5 m" may become "2.5 km", a different quantity of
            // the same kind.
            unit = units[in.ConsumeIntegralInRange<std::size_t>(0, units.size() - 1)];
          }
          break;
        case 5: x = in.ConsumeFloatingPointInRange<double>(-1e6, 1e6); break;
        default: break;
      }
      // Values that were not changed are also rewritten through repr.
      v = number_text(x);
    }
    // The bool is drawn for every input before op is tested, so the bytes advance alike whatever
    // op is. Only op 7 with a true draw drops the input, one time in 16.
    if (in.ConsumeBool() && op == 7) continue;  // leave the input out
    // The unit follows after a space, e.g. "2.5 km"; choice, integer and vector values get it too
    // whenever their kind has an SI unit.
    inputs.emplace_back(spec.symbol, InputValue::text(unit.empty() ? v : v + " " + unit));
  }
  std::optional<std::uint64_t> points;
  if (in.ConsumeBool()) points = in.ConsumeIntegralInRange<std::uint64_t>(0, 1000);
  std::optional<double> ms;
  // The user time may be negative, from -1 up to 2000.
  if (in.ConsumeBool()) ms = in.ConsumeFloatingPointInRange<double>(-1.0, 2000.0);
  const bool reuse = in.ConsumeBool();
  const std::uint64_t clock_step = in.ConsumeBool() ? in.ConsumeIntegralInRange<std::uint64_t>(0, 300000) : 0;
  const bool render = in.ConsumeIntegralInRange<int>(0, 49) == 0;

  std::optional<FigureGiven> given;
  if (reuse) {
    // Budget steps are read around the solve, so the given outcome carries the steps the solve
    // cost.
    const std::uint64_t c0 = work_budget().steps;
    Outcome outcome = solve(model, p.key, inputs);
    if (outcome.outcome == OutcomeCode::Solved) given = FigureGiven{std::move(outcome), work_budget().steps - c0};
  }
  FigureManualClock clock(clock_step);
  // The two nullopt arguments stay unset in every request, on both paths.
  const std::vector<Figure> figures = build_figures_with_clock(model, p.key, inputs, std::nullopt, points, ms,
                                                               std::move(given), clock);
  check_answer(p.key, figures, render);
  return 0;
}
