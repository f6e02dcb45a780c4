// Format texts and doubles from arbitrary bytes: the formatters answer a text or a failure for
// every input, and the float repr reads back to the same double.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "num.h"
#include "panic.h"
#include "pyfmt/pyfmt.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  std::uint64_t bits;
  std::memcpy(&bits, data, 8);
  double x;
  std::memcpy(&x, &bits, 8);
  std::string_view text(reinterpret_cast<const char*>(data) + 8, size - 8);

  std::string repr = fmt_float_repr(x);
  if (!std::isnan(x)) {
    double back = std::strtod(repr.c_str(), nullptr);
    if (std::memcmp(&back, &x, 8) != 0) qor_panic("float repr does not read back: " + repr);
  }
  (void)fmt_sig(x, int(bits % 1000));

  (void)fmt_float_spec(x, text);
  (void)fmt_int_spec(std::int64_t(bits), text);
  mpz_class big(std::to_string(bits));
  big *= big;
  if (bits & 1) big = -big;
  (void)fmt_int_spec(big, text);
  (void)fmt_fraction_fixed(mpq_class(big, mpz_class(std::to_string(bits | 1))), text);
  return 0;
}
