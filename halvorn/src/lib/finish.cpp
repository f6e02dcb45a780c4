#include "lib/finish.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/engine_data.h"
#include "json.h"
#include "py/text.h"

namespace {

// The quoting of the QOR_DEBUG line, as finish.h states it: byte by byte, NUL as \0, the other C0
// controls and DEL as \u{hex}, every byte from 0x80 as it is. The question reader's debug line
// quotes with debug_quote in qor-engine/src/ask/ask.cpp, character by character, NUL as \u{0} and
// the C1 controls escaped too. A pack's texts can hold both kinds of character (qor-ask --pack
// reads any pack), so the two quoters stay apart: each debug line keeps the text it writes.
void append_debug_quoted(std::string& out, std::string_view text) {
  out += '"';
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[16];
          std::snprintf(buf, sizeof buf, "\\u{%x}", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

}  // namespace

std::string finish_debug_quoted(std::string_view text) {
  std::string out;
  append_debug_quoted(out, text);
  return out;
}

std::string finish_debug_text(const PyError& error) {
  std::string out = py_error_kind_name(error.kind);
  switch (error.kind) {
    case PyErrorKind::Type:
    case PyErrorKind::Key:
    case PyErrorKind::Unsupported:
    case PyErrorKind::Other:
    case PyErrorKind::Value:
      out += '(';
      append_debug_quoted(out, error.message);
      out += ')';
      break;
    default:
      break;
  }
  return out;
}

NativeResult finish_native(PyResult result) {
  if (!result.ok()) {
    PyError error = result.take_error();
    switch (error.kind) {
      case PyErrorKind::Value:
        return NativeResult::refused(std::move(error.message));
      case PyErrorKind::ZeroDivision:
        return NativeResult::refused(FINISH_DIVIDES_BY_ZERO);
      case PyErrorKind::Overflow:
        return NativeResult::refused(FINISH_TOO_LARGE);
      default:
        if (std::getenv("QOR_DEBUG") != nullptr) {
          std::string line = "internal error: " + finish_debug_text(error) + "\n";
          std::fwrite(line.data(), 1, line.size(), stderr);
        }
        return NativeResult::none();
    }
  }
  Value dict = result.take();
  if (!dict.is(ValueKind::Dict)) return NativeResult::none();
  NativeOutputs outputs;
  BorrowRead reading(dict.dict().borrow);
  outputs.values.reserve(dict.dict().pairs.size());
  for (const auto& [key, value] : dict.dict().pairs) {
    std::string symbol = py_str(key);
    if (value.is(ValueKind::Float) && !std::isfinite(value.as_float())) {
      return NativeResult::refused(FINISH_NOT_FINITE + symbol);
    }
    outputs.values.emplace_back(std::move(symbol), value_to_json(value));
  }
  outputs.residual = 0.0;
  return NativeResult::outputs(std::move(outputs));
}
