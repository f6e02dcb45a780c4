// Constants and tables shared by the double routines (see exp_data.cpp, log_data.cpp,
// log2_data.cpp, pow_data.cpp), and the bit access they all use.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>

// The routines that use fused multiply-adds are built twice, for processors with the instruction
// and without (chosen once when the program loads); fused() is one instruction in the first and
// the C library's fma in the second. A fused multiply-add is exactly rounded either way, so both
// give the same bits; only the speed differs. The program is built with GCC; clang (used for the
// fuzzing builds) does not resolve these clones reliably, so there each routine is built once.
#if defined(__x86_64__) && defined(__ELF__) && defined(__GNUC__) && !defined(__clang__)
#define PYMATH_FMA_CLONES __attribute__((target_clones("fma", "default")))
#else
#define PYMATH_FMA_CLONES
#endif
#define PYMATH_INLINE [[gnu::always_inline]] inline

namespace pymath {

// a * b + c with one rounding.
PYMATH_INLINE double fused(double a, double b, double c) { return __builtin_fma(a, b, c); }

inline std::uint64_t as_u64(double x) { return std::bit_cast<std::uint64_t>(x); }
inline double as_f64(std::uint64_t u) { return std::bit_cast<double>(u); }
// Sign and exponent bits.
inline std::uint32_t top12(double x) { return static_cast<std::uint32_t>(as_u64(x) >> 52); }
inline std::uint32_t top16(double x) { return static_cast<std::uint32_t>(as_u64(x) >> 48); }
// High and low 32-bit words, as the fdlibm routines read them.
inline std::uint32_t high_word(double x) { return static_cast<std::uint32_t>(as_u64(x) >> 32); }
inline std::uint32_t low_word(double x) { return static_cast<std::uint32_t>(as_u64(x)); }
inline double with_high_word(double x, std::uint32_t hi) {
  return as_f64((static_cast<std::uint64_t>(hi) << 32) | low_word(x));
}

// exp: 2^(k/N) ~= H[k] * (1 + T[k]) for k in [0, N); tab[2k] = bits of T[k],
// tab[2k + 1] = bits of H[k] - (k << 52) / N.
inline constexpr int EXP_TABLE_BITS = 7;
inline constexpr int EXP_N = 1 << EXP_TABLE_BITS;
struct ExpData {
  double invln2N;    // N / ln 2
  double shift;      // 0x1.8p52: rounds to an integer in the low mantissa bits
  double negln2hiN;  // -ln 2 / N, high part
  double negln2loN;  // -ln 2 / N, low part
  double poly[4];    // C2 .. C5
  std::uint64_t tab[2 * EXP_N];
};
extern const ExpData EXP_DATA;

// log: 1/c and log(c) for the 128 subintervals of [0x1.6p-1, 0x1.6p0).
inline constexpr int LOG_TABLE_BITS = 7;
inline constexpr int LOG_N = 1 << LOG_TABLE_BITS;
struct InvcLogc {
  double invc, logc;
};
struct LogData {
  double ln2hi, ln2lo;
  double poly[5];    // log1p(r) - r for |r| < 1/(2N), from the r^2 term
  double poly1[11];  // log(x) near 1, from the r^2 term
  InvcLogc tab[LOG_N];
};
extern const LogData LOG_DATA;

// log2: 1/c and log2(c) for 64 subintervals.
inline constexpr int LOG2_TABLE_BITS = 6;
inline constexpr int LOG2_N = 1 << LOG2_TABLE_BITS;
struct Log2Data {
  double invln2hi, invln2lo;
  double poly[6];    // log2(1 + r) - r/ln 2 over r^2
  double poly1[10];  // log2(x) near 1, from the r^2 term
  InvcLogc tab[LOG2_N];
};
extern const Log2Data LOG2_DATA;

// The logarithm inside pow: 1/c, log(c) rounded to 43 bits and its tail.
inline constexpr int POW_LOG_TABLE_BITS = 7;
inline constexpr int POW_LOG_N = 1 << POW_LOG_TABLE_BITS;
struct PowLogEntry {
  double invc, logc, logctail;
};
struct PowLogData {
  double ln2hi, ln2lo;
  double poly[7];  // scaled to match the evaluation; poly[0] = -0.5
  PowLogEntry tab[POW_LOG_N];
};
extern const PowLogData POW_LOG_DATA;

// The exponential step shared by math_exp and math_pow: sign * exp(x + xtail) for |x| < 1024,
// |xtail| < 2^-8/N, with sign_bias 0 or SIGN_BIAS (a negative result). `near_range_edge` says
// that |x| >= 512, where the result may leave the normal range.
inline constexpr std::uint32_t SIGN_BIAS = 0x800 << EXP_TABLE_BITS;

// sign * 2^(k/N) * (1 + tmp) when the exponent may leave the normal range (exp_log.cpp).
double exp_special(double tmp, std::uint64_t sbits, std::uint64_t ki);

PYMATH_INLINE double exp_reduced(double x, double xtail, std::uint32_t sign_bias, bool near_range_edge) {
  const ExpData& d = EXP_DATA;
  // exp(x) = 2^(k/N) * exp(r) with x = k ln2/N + r and |r| <= ln2/(2N).
  double kd = fused(d.invln2N, x, d.shift);
  std::uint64_t ki = as_u64(kd);
  kd -= d.shift;
  double r = fused(kd, d.negln2loN, fused(kd, d.negln2hiN, x));
  r += xtail;
  // 2^(k/N) ~= scale * (1 + tail).
  std::uint64_t idx = 2 * (ki % EXP_N);
  std::uint64_t top = (ki + sign_bias) << (52 - EXP_TABLE_BITS);
  double tail = as_f64(d.tab[idx]);
  std::uint64_t sbits = d.tab[idx + 1] + top;
  double r2 = r * r;
  double tmp = fused(r2 * r2, fused(r, d.poly[3], d.poly[2]), fused(r2, fused(r, d.poly[1], d.poly[0]), tail + r));
  if (near_range_edge) return exp_special(tmp, sbits, ki);
  double scale = as_f64(sbits);
  return fused(scale, tmp, scale);
}

// x = 2^k z with z in [off, 2 off) and exact, z lying in subinterval i of the table's N.
struct LogReduction {
  int i, k;
  double z;
};
inline LogReduction log_reduce(std::uint64_t ix, std::uint64_t off, int table_bits) {
  std::uint64_t tmp = ix - off;
  int i = static_cast<int>((tmp >> (52 - table_bits)) % (1u << table_bits));
  int k = static_cast<int>(static_cast<std::int64_t>(tmp) >> 52);  // arithmetic shift
  return {i, k, as_f64(ix - (tmp & 0xfffull << 52))};
}

// log and log2 of x below 2^-1022, infinite or NaN (top = x's top 16 bits): true with the result
// for zero (-inf), +inf, negatives and NaN; false for a subnormal, whose bits in ix it normalises
// (the exponent running below the normal range).
inline bool log_special(double x, std::uint32_t top, std::uint64_t& ix, double& result) {
  if (ix * 2 == 0) {
    result = -std::numeric_limits<double>::infinity();
    return true;
  }
  if (ix == as_u64(std::numeric_limits<double>::infinity())) {
    result = x;
    return true;
  }
  if ((top & 0x8000) || (top & 0x7ff0) == 0x7ff0) {
    result = (x - x) / (x - x);  // negative or NaN
    return true;
  }
  ix = as_u64(x * 0x1p52);
  ix -= 52ull << 52;
  return false;
}

}  // namespace pymath
