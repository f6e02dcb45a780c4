// [SECTION] index
//   Layout     the documents' text layout
//   Reading    structured examples and templates
//   Values     one template value to its worked-example text
//   Documents  the catalog entry and the model document
#include "docgen.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "num.h"
#include "texts.h"
#include "units/units.h"

namespace {

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Layout
// ---------------------------------------------------------------------------------------------------------------

constexpr std::size_t DOCGEN_LINE = 118;

// True for scalars. docgen_write uses it to decide whether an array may be set on one line.
bool docgen_plain(const Json& v) { return !v.is_array() && !v.is_object(); }

// A value on one line, arrays with ", " between items.
std::string docgen_inline(const Json& v) {
  // Non-arrays, objects included, go through json_write as they are. Arrays recurse, so nested
  // arrays also get ", " between items, e.g. [1, [2, 3]] rather than the compact form.
  if (!v.is_array()) return json_write(v);
  std::string line = "[";
  for (std::size_t i = 0; i < v.items().size(); ++i) line += (i ? ", " : "") + docgen_inline(v.items()[i]);
  return line + "]";
}

// A formula tree or a list of runs: on one line when it fits, else its items packed greedily onto lines, an item
// too long for a line of its own broken the same way.
void docgen_write_packed(std::string& out, const Json& v, std::size_t indent, std::size_t column) {
  std::string line = docgen_inline(v);
  // The one-line form is kept when it fits from the given column, when v is no array, or when the
  // array is empty. This check does not count the "," the caller may add after it.
  if (!v.is_array() || column + line.size() <= DOCGEN_LINE || v.items().empty()) {
    out += line;
    return;
  }
  // Lines after the first are indented two past the key's indent.
  const std::string pad(indent + 2, ' ');
  const Json::Array& items = v.items();
  out += "[";
  // at tracks the output column, starting just after the "[".
  std::size_t at = column + 1;
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::string text = docgen_inline(items[i]);
    std::size_t tail = i + 1 < items.size() ? 1 : 2;  // "," or "]" and the "," of the parent
    if (i > 0) {
      // An item joins the current line after one space when it and its tail fit. Otherwise it
      // starts a fresh line at pad. Example: at 100, text 15 and tail 1 give 117, which is within
      // 118, so it stays.
      if (at + 1 + text.size() + tail <= DOCGEN_LINE) {
        out += " ";
        ++at;
      } else {
        out += "\n" + pad;
        at = pad.size();
      }
    }
    // Only an array is broken further. A scalar too long for any line is written whole and runs
    // past the limit.
    if (at + text.size() + tail > DOCGEN_LINE && items[i].is_array()) {
      std::size_t before = out.size();
      docgen_write_packed(out, items[i], indent + 2, at);
      // The column after the nested write counts from the last newline, but only if that newline
      // was written by this nested call. Otherwise the nested output stayed on one line and just
      // advances at.
      std::size_t newline = out.rfind('\n');
      at = newline != std::string::npos && newline >= before ? out.size() - newline - 1 : at + out.size() - before;
    } else {
      out += text;
      at += text.size();
    }
    if (i + 1 < items.size()) {
      out += ",";
      ++at;
    }
  }
  out += "]";
}

// Values under these keys are packed rather than laid out one item per line.
bool docgen_is_packed(const std::string& key) { return key == "math" || key == "cond_math" || key == "eq"; }

// Pretty-prints with two-space steps. Object members are written in their stored order, one per
// line.
void docgen_write(std::string& out, const Json& v, std::size_t indent) {
  const std::string pad(indent, ' ');
  if (v.is_object()) {
    if (v.members().empty()) {
      out += "{}";
      return;
    }
    out += "{\n";
    const Json::Object& members = v.members();
    for (std::size_t i = 0; i < members.size(); ++i) {
      out += pad + "  " + json_quote(members[i].first) + ": ";
      // The column is where the value starts: indent, two spaces, the quoted key and ": ".
      // Example: indent 2 and "math" (6 bytes quoted) give 2 + 2 + 6 + 2 = 12.
      if (docgen_is_packed(members[i].first))
        docgen_write_packed(out, members[i].second, indent + 2, indent + 4 + json_quote(members[i].first).size());
      else
        docgen_write(out, members[i].second, indent + 2);
      out += i + 1 < members.size() ? ",\n" : "\n";
    }
    out += pad + "}";
    return;
  }
  if (v.is_array()) {
    const Json::Array& items = v.items();
    // An array of scalars goes on one line when it fits or when it has at most three items, even
    // if it is too long. The width check counts from indent, not from the column after the key.
    bool flat = true;
    for (const Json& item : items) flat = flat && docgen_plain(item);
    if (flat) {
      std::string line = "[";
      for (std::size_t i = 0; i < items.size(); ++i) line += (i ? ", " : "") + json_write(items[i]);
      line += "]";
      if (indent + line.size() <= DOCGEN_LINE || items.size() <= 3) {
        out += line;
        return;
      }
    }
    if (items.empty()) {
      out += "[]";
      return;
    }
    // Otherwise each item gets its own line and recurses at indent + 2.
    out += "[\n";
    for (std::size_t i = 0; i < items.size(); ++i) {
      out += pad + "  ";
      docgen_write(out, items[i], indent + 2);
      out += i + 1 < items.size() ? ",\n" : "\n";
    }
    out += pad + "]";
    return;
  }
  out += json_write(v);
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Reading
// ---------------------------------------------------------------------------------------------------------------

std::string_view docgen_trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  // Strips only spaces; tabs and other white space stay.
  return s;
}

// The leading decimal number of `text` and what follows it, trimmed.
std::optional<std::pair<double, std::string_view>> docgen_number(std::string_view text) {
  // from_chars accepts no leading spaces and no "+" sign, hence the trim. Example: "12.5 km" gives
  // (12.5, "km"), "-4" gives (-4, ""), "km" gives nullopt.
  text = docgen_trim(text);
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end == text.data()) return std::nullopt;
  std::string_view rest = text.substr(static_cast<std::size_t>(end - text.data()));
  if (!rest.empty() && rest.front() != ' ') return std::nullopt;  // "3km" is not written in templates
  return std::make_pair(value, docgen_trim(rest));
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Values
// ---------------------------------------------------------------------------------------------------------------

struct DocgenValue {
  // On success text holds the value and error is empty. On failure error holds the message.
  std::string text;
  std::string error;
};

// Turns one value written in a template into the text stored in the worked example. Lists lose
// their brackets, choices and integers are kept verbatim, and numbers are converted to SI units
// and formatted by fmt_float_repr.
DocgenValue docgen_value(const Model& model, const InputSpec& input, std::string_view written) {
  written = docgen_trim(written);
  const std::string& type = input.type;
  if (type == "vector") {
    if (written.size() < 2 || written.front() != '[' || written.back() != ']')
      return {{}, input.symbol + ": a list is written in brackets: " + std::string(written)};
    // "[1, 2, 3]" becomes "1, 2, 3" and "[ ]" becomes "".
    return {std::string(docgen_trim(written.substr(1, written.size() - 2))), {}};
  }
  if (type == "choice" || type == "integer") return {std::string(written), {}};
  auto number = docgen_number(written);
  if (!number) return {{}, input.symbol + ": no number in " + std::string(written)};
  auto [value, unit_text] = *number;
  double si = value;
  // For a dimensionless input, the word after the value is applied only if it parses as a unit
  // with all dimension exponents zero. Otherwise the raw value stands.
  if (input.kind == "number") {
    // A dimensionless input: "%" is a hundredth; any other word after the value is a label ("45 °", "50 Myr").
    if (!unit_text.empty()) {
      UnitParsed unit = unit_parse(unit_text);
      bool dimensionless = unit.ok();
      if (unit.ok())
        for (const DimExponent& e : unit.unit->dim) dimensionless = dimensionless && e.is_zero();
      if (dimensionless) {
        si = value * unit.unit->scale;
        si = si + unit.unit->offset;
      }
    }
  } else {
    // The kind must exist. With no unit written, the kind's own unit is assumed, and a written
    // unit must have exactly the kind's dimension.
    const Kind* kind = pack_find_kind(model, input.kind);
    if (!kind) return {{}, input.symbol + ": unknown kind " + input.kind};
    UnitParsed unit = unit_parse(unit_text.empty() ? std::string_view(kind->unit) : unit_text);
    if (!unit.ok()) return {{}, input.symbol + ": " + unit.error};
    if (unit.unit->dim != kind->dim)
      return {{}, input.symbol + ": " + std::string(unit_text) + " is not a unit of " + input.kind};
    si = value * unit.unit->scale;
    // A level is scaled and shifted, a difference only scaled. Example: for a unit with scale 1
    // and offset 10, a written 5 gives 15 as a level and 5 as a difference.
    if (!kind->difference) si = si + unit.unit->offset;
  }
  return {fmt_float_repr(si), {}};
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Documents
// ---------------------------------------------------------------------------------------------------------------

std::string docgen_capitalised(const std::string& topic) {
  // Only an ASCII lowercase first byte is raised: "flow" becomes "Flow", while a first letter
  // outside ASCII stays as it is.
  std::string name = topic;
  if (!name.empty() && name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 'a' + 'A');
  return name;
}

// One topic of the catalog and the procedures filed under it, pointing into the model.
struct DocgenTopic {
  std::string name;
  std::vector<const Procedure*> procedures;
};

// Topics appear in order of first use and procedures keep model order. Names differing only in the
// case of the first letter merge, e.g. "flow" and "Flow". The search is linear per procedure.
std::vector<DocgenTopic> docgen_topics(const Model& model) {
  std::vector<DocgenTopic> topics;
  for (const Procedure& p : model.procedures) {
    std::string name = docgen_capitalised(p.topic);
    auto it = topics.begin();
    while (it != topics.end() && it->name != name) ++it;
    if (it == topics.end()) it = topics.insert(topics.end(), DocgenTopic{name, {}});
    it->procedures.push_back(&p);
  }
  return topics;
}

std::optional<Json> docgen_capability(const Model& model, const Procedure& p, const DocgenCapTexts* written,
                                      std::string& error) {
  // docgen_write emits members in the order they are set here.
  Json cap = Json::object();
  cap.set("name", Json::string(p.name));
  cap.set("kind", Json::string("procedure"));
  if (written && !written->purpose.empty()) cap.set("purpose", Json::string(written->purpose));
  if (written && written->math) cap.set("eq", docgen_eq(*written->math));
  Json conditions = Json::array();
  for (const std::string& a : p.assumptions) conditions.push(Json::string(a));
  cap.set("conditions", conditions);
  Json outputs = Json::array();
  for (const OutputSpec& o : p.outputs) {
    std::string unit;
    // A kind whose unit is "1" shows an empty unit, and so does an unknown output kind.
    if (const Kind* k = pack_find_kind(model, o.kind)) unit = k->unit == "1" ? "" : k->unit;
    outputs.push(Json::object({{"symbol", Json::string(o.symbol)},
                               {"meaning", Json::string(o.meaning)},
                               {"unit", Json::string(unit)}}));
  }
  cap.set("outputs", outputs);
  // Only the first template is used, both as the question and as the source of the example's
  // values.
  std::string question = p.templates.empty() ? std::string() : p.templates.front();
  cap.set("question", Json::string(question));
  if (written && written->math) cap.set("math", *written->math);
  if (written && written->has_conditions) {
    // Typeset conditions must pair one for one with the assumptions. Any mismatch fails the whole
    // document.
    if (written->cond_math.size() != p.assumptions.size()) {
      error = p.key + ": " + std::to_string(written->cond_math.size()) + " typeset conditions for " +
              std::to_string(p.assumptions.size()) + " conditions";
      return std::nullopt;
    }
    // Conditions written only in words leave the list out.
    bool any_tree = false;
    // A null entry stands for a condition given only in words.
    for (const Json& c : written->cond_math) any_tree = any_tree || !c.is_null();
    if (any_tree) cap.set("cond_math", Json::array(written->cond_math));
  }

  // The deduced return type std::nullopt_t converts to the function's optional result at each
  // return fail(...).
  auto fail = [&](const std::string& why) {
    error = p.key + ": " + why;
    return std::nullopt;
  };
  std::optional<std::vector<std::string>> symbols = docgen_example_symbols(p.structured_example);
  if (!symbols) return fail("the structured example is not a call: " + p.structured_example);
  std::optional<std::vector<std::string>> values = docgen_template_values(question);
  if (!values) return fail("the first template has no values: " + question);
  // Symbols and values pair by position. Example: solve('k', a=1, b=2) with "... with a = 1 m and
  // b = 2 s." pairs a with "1 m" and b with "2 s".
  if (values->size() != symbols->size())
    return fail("the first template states " + std::to_string(values->size()) + " values, the structured example " +
                std::to_string(symbols->size()));
  Json example = Json::object();
  for (std::size_t i = 0; i < symbols->size(); ++i) {
    const InputSpec* input = pack_find_input(p, (*symbols)[i]);
    if (!input) return fail("the structured example names " + (*symbols)[i] + ", which is no input");
    DocgenValue v = docgen_value(model, *input, (*values)[i]);
    if (!v.error.empty()) return fail(v.error);
    // Each example entry is a pair of the converted value and an empty string, keyed by the
    // input's symbol.
    example.set(input->symbol, Json::array({Json::string(v.text), Json::string("")}));
  }
  cap.set("example", example);
  return cap;
}

// The explanation templates by capability key, in key order.
Json docgen_explain(const DocgenTexts& written) {
  // Only capabilities with a short or standard text are included. The sort is by byte-wise key
  // order, independent of model order.
  std::vector<const DocgenCapTexts*> sorted;
  for (const DocgenCapTexts& c : written.caps)
    if (!c.short_text.empty() || !c.standard.empty()) sorted.push_back(&c);
  std::sort(sorted.begin(), sorted.end(), [](const DocgenCapTexts* a, const DocgenCapTexts* b) { return a->key < b->key; });
  Json explain = Json::object();
  for (const DocgenCapTexts* c : sorted) {
    Json templates = Json::object();
    if (!c->short_text.empty()) templates.set("short", Json::string(c->short_text));
    if (!c->standard.empty()) templates.set("standard", Json::string(c->standard));
    explain.set(c->key, std::move(templates));
  }
  return explain;
}

}  // namespace

// Lays out from indent 0 and ends the text with one newline.
std::string docgen_layout(const Json& value) {
  std::string out;
  docgen_write(out, value, 0);
  out += "\n";
  return out;
}

std::optional<std::vector<std::string>> docgen_example_symbols(std::string_view text) {
  // solve('key', a=..., b='...', c=[...])
  constexpr std::string_view HEAD = "solve('";
  // The text must open with "solve('" and close with ")".
  if (text.substr(0, HEAD.size()) != HEAD || text.empty() || text.back() != ')') return std::nullopt;
  // i lands on the quote closing the key, so a key cannot hold a quote.
  std::size_t i = text.find('\'', HEAD.size());
  if (i == std::string_view::npos) return std::nullopt;
  std::vector<std::string> symbols;
  ++i;
  const std::size_t end = text.size() - 1;
  // Each argument must start with ", ". Trace: for "solve('k', a=1, b='x')", a is taken with the
  // bare value 1, then b with the quoted 'x', which ends at the ")" and yields [a, b].
  while (i < end) {
    if (text.substr(i, 2) != ", ") return std::nullopt;
    i += 2;
    std::size_t eq = text.find('=', i);
    if (eq == std::string_view::npos || eq == i) return std::nullopt;
    symbols.emplace_back(text.substr(i, eq - i));
    i = eq + 1;
    // The value: a quoted text, a bracketed list or a bare number, up to the next ", " outside them.
    if (i < end && text[i] == '\'') {
      std::size_t close = text.find('\'', i + 1);
      // A quoted or bracketed value ends at its first closing character, so brackets cannot nest.
      if (close == std::string_view::npos || close >= end) return std::nullopt;
      i = close + 1;
    } else if (i < end && text[i] == '[') {
      std::size_t close = text.find(']', i);
      if (close == std::string_view::npos || close >= end) return std::nullopt;
      i = close + 1;
    } else {
      while (i < end && text[i] != ',') ++i;
    }
  }
  // A call without arguments gives nothing to pair, so it is rejected.
  if (symbols.empty()) return std::nullopt;
  return symbols;
}

std::optional<std::vector<std::string>> docgen_template_values(std::string_view question) {
  // The body is everything after the first " with " up to, but not including, the closing ".".
  std::size_t with = question.find(" with ");
  if (with == std::string_view::npos || question.empty() || question.back() != '.') return std::nullopt;
  // Example: "Find x with a = 1 m, b = 2 and c = [1, 2]." gives the body "a = 1 m, b = 2 and c =
  // [1, 2]" and the values "1 m", "2" and "[1, 2]".
  std::string_view body = question.substr(with + 6, question.size() - with - 7);
  // Each item is "name = value"; values hold no " = ", so an item's value ends at the last separator (", " or
  // " and ") before the next " = ".
  std::vector<std::size_t> equals;
  for (std::size_t at = body.find(" = "); at != std::string_view::npos; at = body.find(" = ", at + 3))
    equals.push_back(at);
  // Only values are returned, in order. The names before each " = " are dropped.
  if (equals.empty()) return std::nullopt;
  std::vector<std::string> values;
  for (std::size_t k = 0; k < equals.size(); ++k) {
    std::size_t start = equals[k] + 3;
    std::size_t stop = body.size();
    if (k + 1 < equals.size()) {
      std::string_view span = body.substr(start, equals[k + 1] - start);
      std::size_t comma = span.rfind(", ");
      std::size_t and_ = span.rfind(" and ");
      std::size_t cut = std::string_view::npos;
      if (comma != std::string_view::npos) cut = comma;
      if (and_ != std::string_view::npos && (cut == std::string_view::npos || and_ > cut)) cut = and_;
      // Two " = " with no separator between them cannot be split, so the template is rejected.
      if (cut == std::string_view::npos) return std::nullopt;
      stop = start + cut;
    }
    values.emplace_back(docgen_trim(body.substr(start, stop - start)));
  }
  return values;
}

DocgenResult docgen_make(const Model& model, const DocgenModelTexts& texts, const DocgenTexts& written) {
  DocgenResult result;
  // Texts written for a key the model has no procedure for fail before anything is built.
  for (const DocgenCapTexts& c : written.caps)
    if (!pack_find_procedure(model, c.key)) {
      result.error = c.key + ": written texts for a capability the pack lacks";
      return result;
    }
  // Linear lookup; with duplicate keys the first one wins.
  auto written_for = [&](const std::string& key) -> const DocgenCapTexts* {
    for (const DocgenCapTexts& c : written.caps)
      if (c.key == key) return &c;
    return nullptr;
  };
  std::vector<DocgenTopic> topics = docgen_topics(model);

  Json catalog_topics = Json::array();
  Json model_topics = Json::array();
  Json caps = Json::object();
  for (const DocgenTopic& t : topics) {
    Json triples = Json::array();
    Json keys = Json::array();
    for (const Procedure* p : t.procedures) {
      triples.push(Json::array({Json::string(p->key), Json::string(p->name), Json::string("procedure")}));
      keys.push(Json::string(p->key));
      // The first capability that fails stops everything. Its message is already in result.error,
      // and catalog and model stay empty.
      std::optional<Json> cap = docgen_capability(model, *p, written_for(p->key), result.error);
      if (!cap) return result;
      caps.set(p->key, std::move(*cap));
    }
    catalog_topics.push(Json::object({{"name", Json::string(t.name)}, {"caps", triples}}));
    model_topics.push(Json::object({{"name", Json::string(t.name)}, {"caps", keys}}));
  }

  // The catalog entry lists each topic's procedures as key, name and kind. The model document
  // lists only keys and adds the capabilities and explanations.
  Json entry = Json::object({{"id", Json::string(model.model)},
                             {"display", Json::string(texts.display)},
                             {"field", Json::string(texts.field)},
                             {"summary", Json::string(texts.summary)},
                             {"version", Json::string(model.version)},
                             {"topics", catalog_topics}});
  // The catalog is written as an array holding this single entry.
  result.catalog = docgen_layout(Json::array({entry}));

  Json document = Json::object({{"id", Json::string(model.model)},
                                {"dist", Json::string(model.distribution)},
                                {"display", Json::string(texts.display)},
                                {"field", Json::string(texts.field)},
                                {"summary", Json::string(texts.summary)},
                                {"version", Json::string(model.version)},
                                {"topics", model_topics},
                                {"caps", caps},
                                {"explain", docgen_explain(written)}});
  result.model = docgen_layout(document);
  return result;
}
