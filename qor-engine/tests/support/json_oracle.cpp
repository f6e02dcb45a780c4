/*
 * Gets a JSON answer from a Python script and turns runtime values into JSON of matching shape, so
 * a differential test can compare the two with one equality. python_oracle gives the input to
 * python_run as one JSON text, joins the printed lines again and parses them as a single document;
 * oracle_json walks a value recursively.
 */
#include "support/json_oracle.h"

#include "support/python_oracle.h"

OracleAnswer python_oracle(std::string_view script, const Json& input) {
  OracleAnswer answer;
  std::string out;
  int status = python_run(script, json_write(input), [&](std::string_view line) {
    out += line;
    out += '\n';
  });
  // A status of -1 (python could not be started or did not exit normally) fails here too, before
  // any output is parsed.
  if (status != 0) {
    answer.error = "python exited with status " + std::to_string(status);
    return answer;
  }
  // All output lines together must form one JSON document; a script printing two documents fails
  // to parse.
  JsonParsed parsed = json_parse(out);
  if (!parsed.ok()) {
    answer.error = "unreadable python output: " + parsed.error;
    return answer;
  }
  answer.ok = true;
  answer.value = std::move(*parsed.value);
  return answer;
}

Json oracle_json(const Value& v) {
  switch (v.kind()) {
    case ValueKind::None:
      return Json::null();
    case ValueKind::Bool:
      return Json::boolean(v.as_bool());
    case ValueKind::Int:
      return Json::integer(v.as_int());
    case ValueKind::Str:
      return Json::string(std::string(v.str()));
    case ValueKind::List:
    // Lists and tuples both become arrays, so the comparison cannot tell them apart.
    case ValueKind::Tuple: {
      Json::Array items;
      for (const Value& item : v.is(ValueKind::List) ? v.list().items : v.tuple().items)
        items.push_back(oracle_json(item));
      return Json::array(std::move(items));
    }
    case ValueKind::Dict: {
      Json::Array pairs;
      for (const auto& [key, value] : v.dict().pairs)
        pairs.push_back(Json::array({oracle_json(key), oracle_json(value)}));
      // Keys can be any kind, so entries are kept as [key, value] pairs in the dict's own order
      // rather than as JSON object members.
      return Json::object({{"pairs", Json::array(std::move(pairs))}});
    }
    default:
      return Json::string("<" + std::string(py_type_name(v.kind())) + ">");
  }
}
