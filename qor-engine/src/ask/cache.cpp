// The reader index cache: the fingerprint of a Model and the process-wide cache of indexes.
//
// [SECTION] SipHash-1-3
// [SECTION] Fingerprint
// [SECTION] Cache
#include <cstring>
#include <exception>

#include "ask/index.h"

// [SECTION] SipHash-1-3

namespace {

// SipHash with one compression round per block and three finalisation rounds, fed in pieces.
class SipHash13 {
 public:
  void write(std::string_view bytes) {
    length_ += bytes.size();
    std::size_t i = 0;
    if (fill_ > 0) {
      while (fill_ < 8 && i < bytes.size()) buf_[fill_++] = static_cast<unsigned char>(bytes[i++]);
      if (fill_ < 8) return;
      block(load(buf_));
      fill_ = 0;
    }
    for (; i + 8 <= bytes.size(); i += 8) block(load(reinterpret_cast<const unsigned char*>(bytes.data()) + i));
    while (i < bytes.size()) buf_[fill_++] = static_cast<unsigned char>(bytes[i++]);
  }

  void write_u64(std::uint64_t x) {
    char b[8];
    for (int k = 0; k < 8; ++k) b[k] = static_cast<char>((x >> (8 * k)) & 0xFF);
    write(std::string_view(b, 8));
  }

  void write_byte(unsigned char b) { write(std::string_view(reinterpret_cast<const char*>(&b), 1)); }

  std::uint64_t finish() {
    std::uint64_t last = static_cast<std::uint64_t>(length_ & 0xFF) << 56;
    for (std::size_t k = 0; k < fill_; ++k) last |= static_cast<std::uint64_t>(buf_[k]) << (8 * k);
    block(last);
    v2_ ^= 0xFF;
    round();
    round();
    round();
    return v0_ ^ v1_ ^ v2_ ^ v3_;
  }

 private:
  static std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }
  static std::uint64_t load(const unsigned char* p) {
    std::uint64_t x = 0;
    for (int k = 0; k < 8; ++k) x |= static_cast<std::uint64_t>(p[k]) << (8 * k);
    return x;
  }
  void round() {
    v0_ += v1_;
    v1_ = rotl(v1_, 13);
    v1_ ^= v0_;
    v0_ = rotl(v0_, 32);
    v2_ += v3_;
    v3_ = rotl(v3_, 16);
    v3_ ^= v2_;
    v0_ += v3_;
    v3_ = rotl(v3_, 21);
    v3_ ^= v0_;
    v2_ += v1_;
    v1_ = rotl(v1_, 17);
    v1_ ^= v2_;
    v2_ = rotl(v2_, 32);
  }
  void block(std::uint64_t m) {
    v3_ ^= m;
    round();
    v0_ ^= m;
  }

  // The key is zero: k0 = k1 = 0.
  std::uint64_t v0_ = 0x736f6d6570736575ULL;
  std::uint64_t v1_ = 0x646f72616e646f6dULL;
  std::uint64_t v2_ = 0x6c7967656e657261ULL;
  std::uint64_t v3_ = 0x7465646279746573ULL;
  unsigned char buf_[8] = {};
  std::size_t fill_ = 0;
  std::uint64_t length_ = 0;
};

}  // namespace

std::uint64_t ask_siphash13(std::string_view bytes) {
  SipHash13 h;
  h.write(bytes);
  return h.finish();
}

// [SECTION] Fingerprint

std::uint64_t ask_model_fingerprint(const Model& model) {
  SipHash13 h;
  h.write(model.model);
  h.write_byte(0xFF);
  h.write(model.version);
  h.write_byte(0xFF);
  h.write_u64(model.forms.size());
  for (const Relation& r : model.relations) {
    h.write(r.key);
    h.write_byte(0xFF);
  }
  for (const Procedure& p : model.procedures) {
    h.write(p.key);
    h.write_byte(0xFF);
    h.write(p.name);
    h.write_byte(0xFF);
    h.write_u64(p.templates.size());
    h.write_u64(p.inputs.size());
  }
  return h.finish();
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
