// CPython as a JSON oracle for differential tests: a script reads one JSON document on its
// standard input and prints one JSON document; runtime values are compared with it as JSON.
#pragma once

#include <string>
#include <string_view>

#include "json.h"
#include "pycore/value.h"

struct OracleAnswer {
  bool ok = false;
  Json value;         // the script's output, when ok
  std::string error;  // why not, otherwise
};

// `script` is Python source; it reads json.load(sys.stdin) and prints one JSON document.
OracleAnswer python_oracle(std::string_view script, const Json& input);

// A runtime value as JSON for comparing with the oracle's answer: None as null, Bool, Int, Str,
// List and Tuple as arrays, Dict as {"pairs": [[key, value], ...]}; any other kind as the string
// "<kind>".
Json oracle_json(const Value& v);
