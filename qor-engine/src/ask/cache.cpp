// The reader index cache: the fingerprint of a Model and the process-wide cache of indexes.
//
// [SECTION] SipHash-1-3
// [SECTION] Fingerprint
// [SECTION] Cache
#include <cstring>
#include <exception>
#include <string>

#include "ask/index.h"

// [SECTION] SipHash-1-3

namespace {

std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

// One SipHash round on the four state words.
inline void sip_round(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3) {
  v0 += v1;
  v1 = rotl(v1, 13);
  v1 ^= v0;
  v0 = rotl(v0, 32);
  v2 += v3;
  v3 = rotl(v3, 16);
  v3 ^= v2;
  v0 += v3;
  v3 = rotl(v3, 21);
  v3 ^= v0;
  v2 += v1;
  v1 = rotl(v1, 17);
  v1 ^= v2;
  v2 = rotl(v2, 32);
}

std::uint64_t load_le(const unsigned char* p) {
  std::uint64_t x = 0;
  for (int k = 0; k < 8; ++k) x |= static_cast<std::uint64_t>(p[k]) << (8 * k);
  return x;
}

void append_u64(std::string& out, std::uint64_t x) {
  for (int k = 0; k < 8; ++k) out.push_back(static_cast<char>((x >> (8 * k)) & 0xFF));
}

}  // namespace

std::uint64_t ask_siphash13(std::string_view bytes) {
  // The key is zero: k0 = k1 = 0, so the state starts as the four constants.
  std::uint64_t v0 = 0x736f6d6570736575ULL, v1 = 0x646f72616e646f6dULL;
  std::uint64_t v2 = 0x6c7967656e657261ULL, v3 = 0x7465646279746573ULL;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t blocks = bytes.size() / 8;
  for (std::size_t b = 0; b < blocks; ++b) {
    const std::uint64_t m = load_le(p + 8 * b);
    v3 ^= m;
    sip_round(v0, v1, v2, v3);
    v0 ^= m;
  }
  std::uint64_t last = static_cast<std::uint64_t>(bytes.size() & 0xFF) << 56;
  for (std::size_t k = 0; k < bytes.size() % 8; ++k) last |= static_cast<std::uint64_t>(p[8 * blocks + k]) << (8 * k);
  v3 ^= last;
  sip_round(v0, v1, v2, v3);
  v0 ^= last;
  v2 ^= 0xFF;
  sip_round(v0, v1, v2, v3);
  sip_round(v0, v1, v2, v3);
  sip_round(v0, v1, v2, v3);
  return v0 ^ v1 ^ v2 ^ v3;
}

// [SECTION] Fingerprint

std::uint64_t ask_model_fingerprint(const Model& model) {
  // The byte stream is written out first (this thread's buffer, which only grows), then hashed.
  static thread_local std::string stream;
  stream.clear();
  stream += model.model;
  stream += '\xFF';
  stream += model.version;
  stream += '\xFF';
  append_u64(stream, model.forms.size());
  for (const Relation& r : model.relations) {
    stream += r.key;
    stream += '\xFF';
  }
  for (const Procedure& p : model.procedures) {
    stream += p.key;
    stream += '\xFF';
    stream += p.name;
    stream += '\xFF';
    append_u64(stream, p.templates.size());
    append_u64(stream, p.inputs.size());
  }
  return ask_siphash13(stream);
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

std::shared_ptr<const AskIndex> ask_index() {
  static AskIndexCache* const cache = new AskIndexCache();  // lives until the process ends
  return cache->get(ask_model(), ask_build_index_of);
}
