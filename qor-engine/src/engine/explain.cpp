// Explanation templates.
#include "engine/explain.h"

#include <cmath>

#include "engine/engine_input.h"
#include "num.h"

namespace {

bool is_name_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
// The character classes are ASCII only, so a name can start with a letter or "_" and go on with
// digits too.
bool is_name_char(char c) { return is_name_start(c) || (c >= '0' && c <= '9'); }

// An entry's unit text, or nothing when it has none. An empty text is none too: the desktop hands a dimensionless
// input over with the unit "", which would otherwise leave a blank after its value ("0.7 .").
std::optional<std::string> unit_text(const Json& entry) {
  const Json* unit = entry.find("unit");
  if (!unit || unit->is_null()) return std::nullopt;
  // A unit given as a number or another non-string value is written as its JSON text.
  std::string text = unit->is_string() ? unit->as_string() : json_write(*unit);
  // "1" marks a dimensionless quantity, the same as no unit.
  if (text == "1" || text.empty()) return std::nullopt;
  return text;
}

// The entry of a name: the first of the objects that has a member of that name gives it.
const Json* find_entry(const Json& first, const Json* second, std::string_view name) {
  // An entry in the first object hides one of the same name in the second, even when the first is
  // not an object and later fails.
  if (const Json* entry = first.find(name)) return entry;
  return second ? second->find(name) : nullptr;
}

}  // namespace

std::optional<ExplainPlaceholder> explain_placeholder(std::string_view rest) {
  // The kind is matched exactly up to the first colon, so upper-case kinds or spaces fail.
  std::size_t colon = rest.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view kind_text = rest.substr(0, colon);
  ExplainKind kind;
  if (kind_text == "in") {
    kind = ExplainKind::In;
  } else if (kind_text == "out") {
    kind = ExplainKind::Out;
  } else if (kind_text == "val") {
    kind = ExplainKind::Val;
  } else if (kind_text == "unit") {
    kind = ExplainKind::Unit;
  } else {
    return std::nullopt;
  }
  std::size_t close = rest.find('}', colon + 1);
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view name = rest.substr(colon + 1, close - colon - 1);
  if (name.empty() || !is_name_start(name[0])) return std::nullopt;
  for (char c : name)
    if (!is_name_char(c)) return std::nullopt;
  // The length counts from after "{" through the closing "}", so "out:root}" gives 9.
  return ExplainPlaceholder{kind, name, close + 1};
}

std::optional<double> explain_number(const Json& value) {
  if (!value.is_number()) return std::nullopt;
  // The value is read from the number's text as written, through engine_read_decimal.
  return engine_read_decimal(value.number_text());
}

const Json* explain_im(const Json& object) { return object.find("im"); }

std::optional<std::string> explain_value_text(const Json& value) {
  switch (value.type()) {
    case JsonType::Null:
      return std::nullopt;
    case JsonType::Bool:
      return std::string(value.as_bool() ? "yes" : "no");
    case JsonType::Number: {
      const std::string& text = value.number_text();
      // Integer text is kept verbatim, so a long integer such as 12345678901 is not rounded to six
      // figures.
      if (text.find_first_of(".eE") == std::string::npos) return text == "-0" ? std::string("0") : text;
      std::optional<double> x = explain_number(value);
      if (!x) return std::nullopt;
      return fmt_sig(*x, 6);
    }
    case JsonType::String:
      return value.as_string();
    case JsonType::Array: {
      std::string out = "[";
      bool first = true;
      for (const Json& item : value.items()) {
        std::optional<std::string> text = explain_value_text(item);
        if (!text) return std::nullopt;
        if (!first) out += ", ";
        first = false;
        out += *text;
      }
      out += ']';
      return out;
    }
    case JsonType::Object: {
      const Json::Object& members = value.members();
      // Only an object of exactly "re" and "im" is complex; one with a third member is written as
      // a plain object.
      if (members.size() == 2 && value.find("re") && explain_im(value)) {
        std::optional<double> re = explain_number(*value.find("re"));
        std::optional<double> im = explain_number(*explain_im(value));
        if (!re || !im) return std::nullopt;
        std::string out = fmt_sig(*re, 6);
        // The sign comes from signbit, so an im of -0 gives " - 0i"; a NaN im always gets " + ".
        out += std::signbit(*im) && !std::isnan(*im) ? " - " : " + ";
        out += fmt_sig(std::fabs(*im), 6);
        out += 'i';
        return out;
      }
      std::string out = "{";
      bool first = true;
      for (const auto& [name, member] : members) {
        std::optional<std::string> text = explain_value_text(member);
        if (!text) return std::nullopt;
        if (!first) out += ", ";
        first = false;
        out += name;
        out += ": ";
        out += *text;
      }
      out += '}';
      return out;
    }
  }
  return std::nullopt;
}

std::optional<std::string> explain_render(std::string_view template_text, const Json& data) {
  // A shared empty object stands in for missing or non-object inputs and outputs, so their lookups
  // simply find nothing.
  static const Json EMPTY = Json::object();
  const Json* inputs = data.find("inputs");
  const Json* outputs = data.find("outputs");
  if (!inputs || !inputs->is_object()) inputs = &EMPTY;
  if (!outputs || !outputs->is_object()) outputs = &EMPTY;
  std::string out;
  out.reserve(template_text.size());
  bool complete = true;
  std::size_t i = 0;
  while (i < template_text.size()) {
    std::size_t brace = template_text.find('{', i);
    if (brace == std::string_view::npos) {
      out.append(template_text.substr(i));
      break;
    }
    out.append(template_text.substr(i, brace - i));
    // A "{" that starts no placeholder is copied, and scanning resumes right after it, so
    // "{{in:a}" gives "{" and then the filled placeholder.
    std::optional<ExplainPlaceholder> p = explain_placeholder(template_text.substr(brace + 1));
    if (!p) {
      out += '{';
      i = brace + 1;
      continue;
    }
    i = brace + 1 + p->length;
    const Json* entry = nullptr;
    switch (p->kind) {
      case ExplainKind::In:
        entry = inputs->find(p->name);
        break;
      case ExplainKind::Out:
        entry = outputs->find(p->name);
        break;
      case ExplainKind::Val:
      case ExplainKind::Unit:
        entry = find_entry(*outputs, inputs, p->name);
        break;
    }
    // A missing placeholder is not fatal to the scan: the rest is still processed, but the whole
    // render gives nothing at the end.
    if (!entry || !entry->is_object()) {
      complete = false;
      continue;
    }
    std::optional<std::string> unit = unit_text(*entry);
    // A unit placeholder needs only the unit, not the entry's value.
    if (p->kind == ExplainKind::Unit) {
      if (unit) {
        out += *unit;
      } else {
        complete = false;
      }
      continue;
    }
    const Json* value = entry->find("value");
    std::optional<std::string> text = value ? explain_value_text(*value) : std::nullopt;
    if (!text) {
      complete = false;
      continue;
    }
    out += *text;
    // The unit follows after one space; for example, value 0.7 with unit "m" gives "0.7 m".
    if (unit) {
      out += ' ';
      out += *unit;
    }
  }
  if (!complete) return std::nullopt;
  return out;
}
