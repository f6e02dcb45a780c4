// A dimension as its eight exponents ("0 1 -2 0 0 0 0 0", a fraction as "1/2"), for comparisons
// that print well.
#pragma once

#include <string>

#include "units/units.h"

inline std::string dimension_text(const Dimension& d) {
  std::string out;
  for (const DimExponent& e : d) {
    if (!out.empty()) out += ' ';
    out += std::to_string(e.num);
    if (e.den != 1) out += '/' + std::to_string(e.den);
  }
  return out;
}
