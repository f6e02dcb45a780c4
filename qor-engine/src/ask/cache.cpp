// The reader index cache: the fingerprint of a Model and the process-wide cache of indexes.
//
// [SECTION] SipHash-1-3
// [SECTION] Fingerprint
// [SECTION] Cache
#include <array>
#include <bit>
#include <cstring>
#include <exception>
#include <string>

#include "ask/index.h"
#include "pack/pack.h"

// [SECTION] SipHash-1-3

namespace {

// A little-endian load of 8 bytes: one load on little-endian machines.
inline std::uint64_t load_u64_le(const unsigned char* p) {
  std::uint64_t x = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&x, p, 8);
  } else {
    for (int k = 0; k < 8; ++k) x |= static_cast<std::uint64_t>(p[k]) << (8 * k);
  }
  return x;
}

// The SipHash-1-3 state with the key zero (k0 = k1 = 0): it starts as the four constants.
struct SipState {
  std::uint64_t v0 = 0x736f6d6570736575ULL, v1 = 0x646f72616e646f6dULL;
  std::uint64_t v2 = 0x6c7967656e657261ULL, v3 = 0x7465646279746573ULL;

  static void round(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3) {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }

  // Compresses `count` whole 8-byte words from p, one round each; the state stays in registers.
  void words(const unsigned char* p, std::size_t count) {
    std::uint64_t a = v0, b = v1, c = v2, d = v3;
    for (std::size_t w = 0; w < count; ++w) {
      const std::uint64_t m = load_u64_le(p + 8 * w);
      d ^= m;
      round(a, b, c, d);
      a ^= m;
    }
    v0 = a;
    v1 = b;
    v2 = c;
    v3 = d;
  }

  // The hash: the last `rest` (0 to 7) bytes of the stream from p and the stream's length.
  std::uint64_t finish(const unsigned char* p, std::size_t rest, std::uint64_t length) const {
    std::uint64_t last = (length & 0xFF) << 56;
    for (std::size_t k = 0; k < rest; ++k) last |= static_cast<std::uint64_t>(p[k]) << (8 * k);
    std::uint64_t a = v0, b = v1, c = v2, d = v3;
    d ^= last;
    round(a, b, c, d);
    a ^= last;
    c ^= 0xFF;
    round(a, b, c, d);
    round(a, b, c, d);
    round(a, b, c, d);
    return a ^ b ^ c ^ d;
  }
};

}  // namespace

std::uint64_t ask_siphash13(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  SipState sip;
  sip.words(p, bytes.size() / 8);
  return sip.finish(p + bytes.size() / 8 * 8, bytes.size() % 8, bytes.size());
}

// [SECTION] Fingerprint

namespace {

// The fingerprint's byte stream, gathered in a buffer and hashed a run of whole words at a time:
// nothing is allocated and the hash loop sees no piece boundaries. The fill level is passed in
// and out rather than kept here, so that the caller's copy stays in a register.
struct FingerprintStream {
  static constexpr std::size_t CAPACITY = 1024;  // a multiple of 8
  unsigned char buffer[CAPACITY];
  SipState sip;
  std::uint64_t hashed = 0;  // bytes compressed so far

  // Compresses the whole words gathered and keeps the 0 to 7 bytes after them; the new fill level.
  std::size_t flush(std::size_t filled) {
    const std::size_t words = filled / 8;
    sip.words(buffer, words);
    hashed += 8 * words;
    const std::size_t rest = filled % 8;
    std::memmove(buffer, buffer + 8 * words, rest);
    return rest;
  }

  // Adds n bytes however many, compressing as the buffer fills; the new fill level.
  std::size_t put_any(std::size_t filled, const void* p, std::size_t n) {
    const auto* q = static_cast<const unsigned char*>(p);
    while (n > CAPACITY - filled) {
      const std::size_t part = CAPACITY - filled;
      std::memcpy(buffer + filled, q, part);
      filled = flush(CAPACITY);
      q += part;
      n -= part;
    }
    if (n != 0) std::memcpy(buffer + filled, q, n);
    return filled + n;
  }

  std::uint64_t finish(std::size_t filled) {
    filled = flush(filled);
    return sip.finish(buffer, filled, hashed + filled);
  }
};

// x as 8 bytes, little-endian.
std::array<unsigned char, 8> u64_le(std::uint64_t x) {
  std::array<unsigned char, 8> b;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(b.data(), &x, 8);
  } else {
    for (int k = 0; k < 8; ++k) b[k] = static_cast<unsigned char>(x >> (8 * k));
  }
  return b;
}

}  // namespace

std::uint64_t ask_model_fingerprint(const Model& model) {
  // The id, the version and the number of forms, then each relation's key, then for each
  // procedure its key, name and numbers of templates and inputs; each text ends with a 0xFF byte.
  FingerprintStream stream;
  const unsigned char mark = 0xFF;
  std::size_t filled = 0;
  filled = stream.put_any(filled, model.model.data(), model.model.size());
  filled = stream.put_any(filled, &mark, 1);
  filled = stream.put_any(filled, model.version.data(), model.version.size());
  filled = stream.put_any(filled, &mark, 1);
  filled = stream.put_any(filled, u64_le(model.forms.size()).data(), 8);
  for (const Relation& r : model.relations) {
    filled = stream.put_any(filled, r.key.data(), r.key.size());
    filled = stream.put_any(filled, &mark, 1);
  }
  for (const Procedure& p : model.procedures) {
    const auto templates = u64_le(p.templates.size()), inputs = u64_le(p.inputs.size());
    const std::size_t need = p.key.size() + p.name.size() + 18;
    if (need > FingerprintStream::CAPACITY - filled) filled = stream.flush(filled);
    if (need <= FingerprintStream::CAPACITY - filled) {
      // The usual road: room for the whole procedure, so plain copies.
      unsigned char* out = stream.buffer + filled;
      std::memcpy(out, p.key.data(), p.key.size());
      out += p.key.size();
      *out++ = mark;
      std::memcpy(out, p.name.data(), p.name.size());
      out += p.name.size();
      *out++ = mark;
      std::memcpy(out, templates.data(), 8);
      std::memcpy(out + 8, inputs.data(), 8);
      filled += need;
    } else {
      filled = stream.put_any(filled, p.key.data(), p.key.size());
      filled = stream.put_any(filled, &mark, 1);
      filled = stream.put_any(filled, p.name.data(), p.name.size());
      filled = stream.put_any(filled, &mark, 1);
      filled = stream.put_any(filled, templates.data(), 8);
      filled = stream.put_any(filled, inputs.data(), 8);
    }
  }
  return stream.finish(filled);
}

// [SECTION] Cache

namespace {

// Marks the cache broken when a panic leaves the scope in which the lock is held: a lock of this
// platform has no broken state of its own, and what the failed thread left may be half done.
class BreakOnUnwind {
 public:
  explicit BreakOnUnwind(bool& broken) : broken_(broken), count_(std::uncaught_exceptions()) {}
  ~BreakOnUnwind() {
    if (std::uncaught_exceptions() > count_) broken_ = true;
  }
  BreakOnUnwind(const BreakOnUnwind&) = delete;
  BreakOnUnwind& operator=(const BreakOnUnwind&) = delete;

 private:
  bool& broken_;
  int count_;
};

}  // namespace

std::shared_ptr<const AskIndex> AskIndexCache::get(const Model& model, const Builder& build) {
  const std::uint64_t fingerprint = ask_model_fingerprint(model);
  {
    std::lock_guard<std::mutex> held(lock_);
    BreakOnUnwind guard(broken_);
    if (!broken_) {
      for (const Entry& e : entries_) {
        if (e.model == &model && e.fingerprint == fingerprint) return e.index;
      }
    }
  }
  std::shared_ptr<const AskIndex> index = std::make_shared<const AskIndex>(build(model));
  std::shared_ptr<const AskIndex> evicted;  // released after the lock, when it may be the last holder
  std::lock_guard<std::mutex> held(lock_);
  BreakOnUnwind guard(broken_);
  if (broken_) return index;
  if (entries_.size() >= ASK_CACHE_CAPACITY) {
    evicted = std::move(entries_.front().index);
    entries_.erase(entries_.begin());
  }
  entries_.push_back({&model, fingerprint, index});
  return index;
}

std::size_t AskIndexCache::size() const {
  std::lock_guard<std::mutex> held(lock_);
  return entries_.size();
}

bool AskIndexCache::broken() const {
  std::lock_guard<std::mutex> held(lock_);
  return broken_;
}

void AskIndexCache::with_lock_held(const std::function<void()>& f) {
  std::lock_guard<std::mutex> held(lock_);
  BreakOnUnwind guard(broken_);
  f();
}
