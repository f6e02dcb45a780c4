// [SECTION] index
//   Reader     the strict typed reading shared by both documents: types, paths, error texts
//   Records    one function per record kind
//   Documents  data_read_index, data_read_model
#include <functional>
#include <utility>

#include "data/data.h"
#include "json.h"

namespace {

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Reader
// ---------------------------------------------------------------------------------------------------------------

// How a value that is not what the record expects is named in the error: the JSON type, with the value itself for
// scalars.
std::string data_found(const Json& v) {
  // Each case returns the words used after "invalid type: " in an error, so a JSON true gives
  // "boolean `true`" and an object gives "map".
  switch (v.type()) {
    case JsonType::Null:
      return "null";
    case JsonType::Bool:
      return std::string("boolean `") + (v.as_bool() ? "true" : "false") + "`";
    case JsonType::Number: {
      const std::string& t = v.number_text();
      // A number counts as an integer when its source text has no point or exponent: "5" gives
      // "integer `5`", while "5.0" and "5e0" give "floating point `5.0`" and "floating point
      // `5e0`", shown as written rather than reformatted.
      bool integer = t.find_first_of(".eE") == std::string::npos;
      return (integer ? "integer `" : "floating point `") + t + "`";
    }
    case JsonType::String:
      return "string " + json_quote(v.as_string());
    case JsonType::Array:
      return "sequence";
    case JsonType::Object:
      return "map";
  }
  // Reached only when type() returns a value that none of the cases above names.
  return "value";
}

// Walks a document, remembering where it is, and keeps the first error with that place.
class Reader {
 public:
  const std::string& error() const { return error_; }

  // Always returns false, so a reader can end with `return fail(...)`. At the top of the document
  // the path is empty and no " at " is added. Every reader stops at its first false, so the error
  // kept is the first one found.
  bool fail(std::string message) {
    if (!path_.empty()) message += " at " + path_;
    error_ = std::move(message);
    return false;
  }
  // For example, 5 given for a text gives "invalid type: integer `5`, expected a string at
  // caps.x.name".
  bool invalid_type(const Json& v, std::string_view expected) {
    return fail("invalid type: " + data_found(v) + ", expected " + std::string(expected));
  }

  // Runs `read` with the path extended by ".name" (or "name" at the top) or "[i]"; the path is restored after.
  bool at_member(std::string_view name, const std::function<bool()>& read) {
    // Steps join without a separator before an index, so the member "caps", the member "x", the
    // member "eq" and the indexes 0 and 1 build "caps.x.eq[0][1]".
    return at(path_.empty() ? std::string(name) : "." + std::string(name), read);
  }
  bool at_index(std::size_t i, const std::function<bool()>& read) {
    return at("[" + std::to_string(i) + "]", read);
  }

  bool text(const Json& v, std::string& out) {
    // Only a JSON string is accepted; a number or null is never turned into text.
    if (!v.is_string()) return invalid_type(v, "a string");
    out = v.as_string();
    return true;
  }

  bool u8(const Json& v, std::uint8_t& out) {
    if (!v.is_number()) return invalid_type(v, "u8");
    const std::string& t = v.number_text();
    // Any fraction or exponent is refused even when the value is whole: "1.0" fails as "invalid
    // type: floating point `1.0`, expected u8".
    if (t.find_first_of(".eE") != std::string::npos) return invalid_type(v, "u8");
    // An integer text: optional minus, digits without leading zeros. Only 0 to 255 fit, "-0" among them.
    std::string_view digits = t;
    bool negative = !digits.empty() && digits.front() == '-';
    if (negative) digits.remove_prefix(1);
    unsigned value = 0;
    // More than three digits fail before any sum is taken, so value cannot overflow. "256" sums to
    // 256 and fails, "-1" fails because it is negative and nonzero, and "-0" gives 0.
    bool fits = digits.size() <= 3;
    if (fits) {
      for (char c : digits) value = value * 10 + static_cast<unsigned>(c - '0');
      fits = value <= 255 && (!negative || value == 0);
    }
    // Unlike a wrong JSON type, a number that is out of range is reported as "invalid value".
    if (!fits) return fail("invalid value: integer `" + t + "`, expected u8");
    out = static_cast<std::uint8_t>(value);
    return true;
  }

  // A list whose items are read by `item` (given the item and its position).
  bool sequence(const Json& v, const std::function<bool(const Json&, std::size_t)>& item) {
    // An error in the third item is reported at "[2]" after the current path.
    if (!v.is_array()) return invalid_type(v, "a sequence");
    const Json::Array& items = v.items();
    for (std::size_t i = 0; i < items.size(); ++i)
      if (!at_index(i, [&] { return item(items[i], i); })) return false;
    return true;
  }

  // A fixed-length array of `size` elements, each read by `element`.
  bool tuple(const Json& v, std::size_t size, const std::function<bool(const Json&, std::size_t)>& element) {
    // The text is built first so that both kinds of error name the size: [1,2,3] read as a pair
    // fails as "invalid length 3, expected a tuple of size 2".
    std::string expected = "a tuple of size " + std::to_string(size);
    if (!v.is_array()) return invalid_type(v, expected);
    const Json::Array& items = v.items();
    // The length is checked before any element is read, so an array of the wrong length writes
    // nothing.
    if (items.size() != size) return fail("invalid length " + std::to_string(items.size()) + ", expected " + expected);
    for (std::size_t i = 0; i < size; ++i)
      if (!at_index(i, [&] { return element(items[i], i); })) return false;
    return true;
  }

  // A map from text to values read by `entry` (given the key and the value); a repeated key is handed over again,
  // and the caller lets it replace the earlier entry.
  bool map(const Json& v, const std::function<bool(const std::string&, const Json&)>& entry) {
    if (!v.is_object()) return invalid_type(v, "a map");
    for (const Json::Member& m : v.members())
      if (!at_member(m.first, [&] { return entry(m.first, m.second); })) return false;
    return true;
  }

  // A record: an object whose listed fields are read by their readers, each at most once, in the document's
  // order; unlisted keys are skipped; then every required field must have been seen.
  struct Field {
    std::string_view name;
    bool required;
    std::function<bool(const Json&)> read;
  };
  bool record(const Json& v, std::string_view type_name, std::span<const Field> fields) {
    // The error names the record, as in "invalid type: sequence, expected struct CapData".
    if (!v.is_object()) return invalid_type(v, "struct " + std::string(type_name));
    // seen[f] records whether fields[f] has been met in this object.
    std::vector<bool> seen(fields.size(), false);
    for (const Json::Member& m : v.members()) {
      std::size_t f = 0;
      while (f < fields.size() && fields[f].name != m.first) ++f;
      // The value of an unlisted key is never looked at, so any JSON there is accepted.
      if (f == fields.size()) continue;
      // This is checked before the second value is read and with the path not extended, so the
      // error stands at the record: "duplicate field `name` at caps.x".
      if (seen[f]) return fail("duplicate field `" + m.first + "`");
      seen[f] = true;
      if (!at_member(m.first, [&] { return fields[f].read(m.second); })) return false;
    }
    // Runs only after every member has been read, so a fault inside a member is reported before a
    // missing field. The missing field reported is the first in field order, and it stands at the
    // record's own path.
    for (std::size_t f = 0; f < fields.size(); ++f)
      if (fields[f].required && !seen[f]) return fail("missing field `" + std::string(fields[f].name) + "`");
    return true;
  }

 private:
  bool at(const std::string& step, const std::function<bool()>& read) {
    // mark is the path's length before the step, so nested calls take their steps off in reverse
    // order, as a stack does.
    std::size_t mark = path_.size();
    path_ += step;
    bool ok = read();
    // An error keeps the place where it was found; the path is only needed again on success.
    path_.resize(mark);
    return ok;
  }

  std::string path_;
  std::string error_;
};

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Records
// ---------------------------------------------------------------------------------------------------------------

using Field = Reader::Field;

bool read_texts(Reader& r, const Json& v, std::vector<std::string>& out) {
  // Cleared first so that the list holds only this read's items; each item is added empty and then
  // filled in place.
  out.clear();
  return r.sequence(v, [&](const Json& item, std::size_t) { return r.text(item, out.emplace_back()); });
}

bool read_cap_triple(Reader& r, const Json& v, CapTriple& out) {
  // Maps the tuple position to its field: [key, name, kind].
  std::string* parts[] = {&out.key, &out.name, &out.kind};
  return r.tuple(v, 3, [&](const Json& e, std::size_t i) { return r.text(e, *parts[i]); });
}

bool read_index_topic(Reader& r, const Json& v, IndexTopic& out) {
  const Field fields[] = {
      {"name", true, [&](const Json& x) { return r.text(x, out.name); }},
      {"caps", true,
       [&](const Json& x) {
         out.caps.clear();
         return r.sequence(x, [&](const Json& item, std::size_t) { return read_cap_triple(r, item, out.caps.emplace_back()); });
       }},
  };
  // Both fields are required, so {"name": "x"} fails with "missing field `caps`".
  return r.record(v, "IndexTopic", fields);
}

bool read_index_model(Reader& r, const Json& v, IndexModel& out) {
  const Field fields[] = {
      {"id", true, [&](const Json& x) { return r.text(x, out.id); }},
      {"display", true, [&](const Json& x) { return r.text(x, out.display); }},
      {"field", true, [&](const Json& x) { return r.text(x, out.field); }},
      {"summary", true, [&](const Json& x) { return r.text(x, out.summary); }},
      {"version", true, [&](const Json& x) { return r.text(x, out.version); }},
      {"topics", true,
       [&](const Json& x) {
         out.topics.clear();
         // Each topic is added empty and filled in place; a topic that fails stays half filled,
         // but the whole read fails with it.
         return r.sequence(x, [&](const Json& item, std::size_t) { return read_index_topic(r, item, out.topics.emplace_back()); });
       }},
  };
  return r.record(v, "IndexModel", fields);
}

bool read_eq_run(Reader& r, const Json& v, EqRun& out) {
  // Position 0 is the text and position 1 the run's place, so ["2", 1] is the text "2" with
  // EQ_RAISED.
  return r.tuple(v, 2, [&](const Json& e, std::size_t i) { return i == 0 ? r.text(e, out.text) : r.u8(e, out.position); });
}

bool read_output(Reader& r, const Json& v, Output& out) {
  const Field fields[] = {
      {"symbol", false, [&](const Json& x) { return r.text(x, out.symbol); }},
      {"meaning", false, [&](const Json& x) { return r.text(x, out.meaning); }},
      {"unit", false, [&](const Json& x) { return r.text(x, out.unit); }},
  };
  return r.record(v, "Output", fields);
}

bool read_example_value(Reader& r, const Json& v, ExampleValue& out) {
  // ["300", ""] gives the value "300" with an empty unit text.
  return r.tuple(v, 2, [&](const Json& e, std::size_t i) { return r.text(e, i == 0 ? out.value : out.unit); });
}

// A typeset formula: any JSON value, null meaning none.
std::optional<MathNode> read_math(const Json& v) {
  // Any value other than null is kept as it stands, without checks.
  if (v.is_null()) return std::nullopt;
  return v;
}

bool read_cap_data(Reader& r, const Json& v, CapData& out) {
  const Field fields[] = {
      {"name", true, [&](const Json& x) { return r.text(x, out.name); }},
      {"kind", false, [&](const Json& x) { return r.text(x, out.kind); }},
      {"purpose", false, [&](const Json& x) { return r.text(x, out.purpose); }},
      {"eq", false,
       [&](const Json& x) {
         out.eq.clear();
         return r.sequence(x, [&](const Json& item, std::size_t) { return read_eq_run(r, item, out.eq.emplace_back()); });
       }},
      {"conditions", false, [&](const Json& x) { return read_texts(r, x, out.conditions); }},
      {"outputs", false,
       [&](const Json& x) {
         out.outputs.clear();
         return r.sequence(x, [&](const Json& item, std::size_t) { return read_output(r, item, out.outputs.emplace_back()); });
       }},
      {"question", false, [&](const Json& x) { return r.text(x, out.question); }},
      {"math", false,
       [&](const Json& x) {
         // Never fails; an explicit null gives none, as an absent key does.
         out.math = read_math(x);
         return true;
       }},
      {"cond_math", false,
       [&](const Json& x) {
         out.cond_math.clear();
         // The item reader always succeeds, so any array is accepted here, while a value that is
         // not an array still fails.
         return r.sequence(x, [&](const Json& item, std::size_t) {
           out.cond_math.push_back(read_math(item));
           return true;
         });
       }},
      {"example", false,
       [&](const Json& x) {
         out.example.clear();
         return r.map(x, [&](const std::string& symbol, const Json& value) {
           // The value is read into a local and inserted only after it is read, so a failed entry
           // is never added; a repeated symbol assigns over the earlier entry.
           ExampleValue e;
           if (!read_example_value(r, value, e)) return false;
           out.example[symbol] = std::move(e);
           return true;
         });
       }},
      {"target", false,
       [&](const Json& x) {
         // null clears the target; a string sets it; any other type fails with "expected a
         // string".
         if (x.is_null()) {
           out.target.reset();
           return true;
         }
         // emplace() makes an empty text before reading, so a failed read leaves an empty target
         // behind, but the whole read fails with it.
         return r.text(x, out.target.emplace());
       }},
  };
  // Only `name` is required, so {"name": "x"} is a complete capability.
  return r.record(v, "CapData", fields);
}

bool read_explain(Reader& r, const Json& v, Explain& out) {
  const Field fields[] = {
      {"short", false, [&](const Json& x) { return r.text(x, out.short_text); }},
      {"standard", false, [&](const Json& x) { return r.text(x, out.standard); }},
  };
  return r.record(v, "Explain", fields);
}

bool read_model_data(Reader& r, const Json& v, ModelData& out) {
  const Field fields[] = {
      {"id", true, [&](const Json& x) { return r.text(x, out.id); }},
      {"dist", false, [&](const Json& x) { return r.text(x, out.dist); }},
      {"display", true, [&](const Json& x) { return r.text(x, out.display); }},
      {"version", false, [&](const Json& x) { return r.text(x, out.version); }},
      {"caps", true,
       [&](const Json& x) {
         out.caps.clear();
         return r.map(x, [&](const std::string& key, const Json& value) {
           // As with examples: stored only once read, and a repeated key replaces the earlier
           // entry.
           CapData cap;
           if (!read_cap_data(r, value, cap)) return false;
           out.caps[key] = std::move(cap);
           return true;
         });
       }},
      {"explain", false,
       [&](const Json& x) {
         out.explain.clear();
         return r.map(x, [&](const std::string& key, const Json& value) {
           Explain e;
           if (!read_explain(r, value, e)) return false;
           out.explain[key] = std::move(e);
           return true;
         });
       }},
  };
  // id, display and caps are required; the document's field, summary and topics are not listed, so
  // they are skipped.
  return r.record(v, "ModelData", fields);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Documents
// ---------------------------------------------------------------------------------------------------------------

DataRead<std::vector<IndexModel>> data_read_index(std::string_view text) {
  JsonParsed parsed = json_parse(text);
  // A parse error is returned as the parser's own text, with no path.
  if (!parsed.ok()) return {std::nullopt, parsed.error};
  Reader r;
  std::vector<IndexModel> models;
  // The top value must be an array; each element is read in place at the end of models.
  bool ok = r.sequence(*parsed.value, [&](const Json& item, std::size_t) {
    return read_index_model(r, item, models.emplace_back());
  });
  // Entries already read are dropped with the failed read.
  if (!ok) return {std::nullopt, r.error()};
  // On success the error is empty; ok() looks only at whether a value is present.
  return {std::move(models), {}};
}

DataRead<ModelData> data_read_model(std::string_view text) {
  JsonParsed parsed = json_parse(text);
  if (!parsed.ok()) return {std::nullopt, parsed.error};
  Reader r;
  ModelData model;
  // A failed read returns no value, even when part of the model has been filled in.
  if (!read_model_data(r, *parsed.value, model)) return {std::nullopt, r.error()};
  return {std::move(model), {}};
}
