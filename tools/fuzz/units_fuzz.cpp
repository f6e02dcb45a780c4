// Any bytes as a unit text: unit_parse answers a unit or one of its messages, never crashes, and
// every unit it answers holds reduced exponents, a finite positive scale and a known offset. The
// same bytes as an exponent text read to a reduced fraction or nothing.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <string_view>

#include "units/units.h"

namespace {

void check_reduced(const DimExponent& e) {
  if (e.den <= 0) std::abort();
  if (e.num == 0 && e.den != 1) std::abort();
  // |num| may be 2^63; gcd of its magnitude with the denominator is computed unsigned.
  std::uint64_t n = e.num < 0 ? 0 - static_cast<std::uint64_t>(e.num) : static_cast<std::uint64_t>(e.num);
  if (n != 0 && std::gcd(n, static_cast<std::uint64_t>(e.den)) != 1) std::abort();
}

bool starts_with(const std::string& s, std::string_view prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  UnitParsed p = unit_parse(text);
  if (p.ok()) {
    for (const DimExponent& e : p.unit->dim) check_reduced(e);
    if (!std::isfinite(p.unit->scale) || !(p.unit->scale > 0.0)) std::abort();
    if (p.unit->offset != 0.0 && p.unit->offset != 273.15) std::abort();
    if (!p.error.empty()) std::abort();
  } else {
    const std::string& e = p.error;
    bool known = e == "empty or oversized unit" || e == "unbalanced parenthesis" ||
                 e == "an offset unit cannot be combined with another unit" ||
                 e == "an offset unit cannot be raised to a power" || starts_with(e, "unknown unit: ") ||
                 e == "not a unit: " + std::string(text) || e == "unit exponent out of range: " + std::string(text) ||
                 e == "unit scale out of range: " + std::string(text);
    if (!known) std::abort();
  }
  if (std::optional<DimExponent> e = unit_read_exponent(text)) check_reduced(*e);
  return 0;
}
