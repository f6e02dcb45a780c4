// The reader index and its cache: entries, word sets, document frequency and idf, name words,
// symbols, signatures; the cache's hits, concurrent misses, first-in-first-out eviction, broken
// state and the fingerprint.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cmath>
#include <cstdio>
#include <deque>
#include <latch>
#include <set>
#include <sstream>
#include <thread>

#include "ask/build.h"
#include "ask/index.h"
#include "panic.h"
#include "support/ask_support.h"
#include "support/python_oracle.h"

namespace {

// Copies the set's words, sorts them ascending and joins them with single spaces, so an unordered
// set can be compared with one fixed string. An empty set gives "".
std::string sorted_words(const WeightedWordSet& s) {
  std::vector<std::string> w(s.words.begin(), s.words.end());
  std::sort(w.begin(), w.end());
  std::string out;
  for (const std::string& x : w) out += (out.empty() ? "" : " ") + x;
  return out;
}

// Finds an entry by a linear search over the index's entries. A missing key throws
// std::runtime_error, which gtest reports as a failure of the test that asked for it.
const AskEntry& entry(const AskIndex& index, std::string_view key) {
  for (const AskEntry& e : index.entries) {
    if (e.key == key) return e;
  }
  throw std::runtime_error("no entry " + std::string(key));
}

TEST(AskIndexBuild, EntriesAndWordSets) {
  AskIndex index = ask_build_index_of(ask_fixture_model());
  ASSERT_EQ(index.entries.size(), 3u);
  EXPECT_EQ(index.entries[0].key, "ideal_gas");  // formula capabilities first
  EXPECT_EQ(index.entries[1].key, "airy_isostasy");
  EXPECT_EQ(index.entries[2].key, "heat_index");
  EXPECT_EQ(index.forms.size(), 2u);  // both forms of the fixture read as templates

  struct Case {
    const char* key;
    const char* kind;
    const char* topic;
    std::vector<std::pair<float, const char*>> sets;
    std::size_t examples;
    const char* last_example;
  };
  // Each sets list follows the entry's word_sets order, with weights stepping down from 4.0 to
  // 0.7. ideal_gas has six sets and each procedure has seven. An empty string stands for a set
  // that holds no words.
  const Case cases[] = {
      {"ideal_gas",
       "formula",
       "formulas",
       {{4.0f, "gas ideal law"},
        {3.5f, "gas ideal"},
        {2.0f, ""},
        {1.5f, "absolute gas pressure temperature volume"},
        {1.0f, "closed gas pressure volume"},
        {0.7f, "behaviour ideal"}},
       2,
       "P V = n R T"},
      {"airy_isostasy",
       "procedure",
       "geodynamics",
       {{4.0f, "airy isostasy mountain root"},
        {3.5f, "airy isostasy"},
        {3.0f, "crustal isostasy mountain root"},
        {2.0f, "geodynamic"},
        {1.5f, "below crust crustal density depth elevation m mantle normal root thickness topographic"},
        {1.0f, "airy deep elevation high isostasy km mountain range root"},
        {0.7f, "h r rho_c rho_m"}},
       4,
       "r = h rho_c/(rho_m - rho_c)"},
      {"heat_index",
       "procedure",
       "other",
       {{4.0f, "heat index nws"},
        {3.5f, "heat index"},
        {3.0f, ""},
        {2.0f, ""},
        {1.5f, "air apparent humidity relative temperature"},
        {1.0f, "c feel heat hot humidity index relative temperature"},
        {0.7f, "humidity regression relative rothfusz temperature"}},
       3,
       "Rothfusz regression of temperature and relative humidity"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const AskEntry& e = entry(index, c.key);
    EXPECT_EQ(e.kind, c.kind);
    EXPECT_EQ(e.topic, c.topic);
    ASSERT_EQ(e.word_sets.size(), c.sets.size());
    // Sets are compared by position k, so both the weight and the place of each set in word_sets
    // must match.
    for (std::size_t k = 0; k < c.sets.size(); ++k) {
      EXPECT_EQ(e.word_sets[k].weight, c.sets[k].first) << k;
      EXPECT_EQ(sorted_words(e.word_sets[k]), c.sets[k].second) << k;
    }
    ASSERT_EQ(e.examples.size(), c.examples);
    EXPECT_EQ(e.examples.back(), c.last_example);
    // In every case here, method equals the last example.
    EXPECT_EQ(e.method, c.last_example);
  }
  EXPECT_EQ(entry(index, "airy_isostasy").word_sets[6].weight, 0.7f);
  // A float 0.7f widened to double is not 0.7, so weights must be compared with the float literal:
  // comparing with the double 0.7 would fail.
  EXPECT_NE(static_cast<double>(0.7f), 0.7);
}

TEST(AskIndexBuild, DocumentFrequencyAndIdf) {
  // With N = 3 the idf is ln(1 + N/df). For df 1 this is ln(1 + 3/1) = ln 4, and for df 2 it is
  // ln(1 + 3/2) = ln 2.5.
  AskIndex index = ask_build_index_of(ask_fixture_model());
  // N = 3: "airy" is in the name, key, keywords and templates of one entry (df 1, not 4);
  // "temperature" in two entries; no word in all three.
  struct Case {
    const char* word;
    float idf;
  };
  // The logs are taken in double and rounded once to float. The checks below use exact equality,
  // so the index's f32 values must come out at exactly these floats.
  const float ln4 = static_cast<float>(std::log(4.0)), ln25 = static_cast<float>(std::log(2.5));
  const Case cases[] = {{"airy", ln4}, {"gas", ln4}, {"temperature", ln25}, {"humidity", ln4}, {"km", ln4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    ASSERT_TRUE(index.idf.count(c.word));
    EXPECT_EQ(index.idf.at(c.word), c.idf);
  }
  // The vocabulary: exactly the idf keys, ascending by bytes.
  EXPECT_EQ(index.vocabulary.size(), index.idf.size());
  EXPECT_TRUE(std::is_sorted(index.vocabulary.begin(), index.vocabulary.end()));
  // Together with is_sorted, finding no adjacent equal pair means the vocabulary is strictly
  // ascending, with no duplicates.
  EXPECT_EQ(std::adjacent_find(index.vocabulary.begin(), index.vocabulary.end()), index.vocabulary.end());
  for (const std::string& w : index.vocabulary) EXPECT_TRUE(index.idf.count(w)) << w;

  // With N = 85, df 1 gives ln(86) and df 85 gives ln(1 + 1) = ln 2.
  EXPECT_EQ(ask_idf(85, 1), 4.4543471f);
  EXPECT_EQ(ask_idf(85, 85), 0.6931472f);
  EXPECT_EQ(ask_idf(0, 1), ask_idf(1, 1));  // no entries count as one
}

TEST(AskIndexBuild, IdfIsCorrectlyRoundedAgainstMpmath) {
  // Every f32 idf for 1 <= df <= N <= 1000 against mpmath: the quotient and the sum rounded to 24
  // bits, the logarithm at 100 bits rounded once to 24 bits.
  std::ostringstream input;
  std::vector<float> ours;
  // n runs in the outer loop and df in the inner loop, the same order as the script's loops.
  // Results are matched by position k, so the two orders must agree.
  for (std::uint32_t n = 1; n <= 1000; ++n) {
    for (std::uint32_t df = 1; df <= n; ++df) ours.push_back(ask_idf(n, df));
  }
  // mpmath's own arithmetic (libmp) at the stated precisions: the same roundings as its workprec
  // contexts, without entering a context three times for each of the 500,500 pairs.
  const char* script = R"py(
import sys
from mpmath import libmp
N = libmp.round_nearest
ints = [libmp.from_int(i) for i in range(1001)]
cache = {}
out = []
for n in range(1, 1001):
    for df in range(1, n + 1):
        x = libmp.mpf_add(libmp.fone, libmp.mpf_div(ints[n], ints[df], 24, N), 24, N)
        r = cache.get(x)
        if r is None:
            r = libmp.to_float(libmp.mpf_pos(libmp.mpf_log(x, 100, N), 24, N))
            cache[x] = r
        out.append(r.hex())
sys.stdout.write("\n".join(out) + "\n")
)py";
  // k counts the lines read. A mismatch is counted only while k is inside ours, so extra output
  // lines cannot index past the end. The check on k after the run catches any difference in count.
  std::size_t k = 0, mismatches = 0;
  // python_run feeds the second argument to the script's standard input and calls the lambda once
  // per output line. It returns the script's exit status.
  int status = python_run(script, "", [&](std::string_view line) {
    // Each line is the text of Python's float.hex, which strtod reads as a hexadecimal float. The
    // value was already rounded to 24 bits, so narrowing it to float does not round again.
    float expected = static_cast<float>(std::strtod(std::string(line).c_str(), nullptr));
    if (k < ours.size() && ours[k] != expected) ++mismatches;
    ++k;
  });
  ASSERT_EQ(status, 0);
  EXPECT_EQ(k, ours.size());
  EXPECT_EQ(mismatches, 0u);
}

TEST(AskIndexBuild, NameWordsSymbolsSignatures) {
  AskIndex index = ask_build_index_of(ask_fixture_model());
  // name_words follows entry order: 0 is ideal_gas, 1 is airy_isostasy and 2 is heat_index. The
  // words of each entry are listed ascending.
  ASSERT_EQ(index.name_words.size(), 3u);
  const float ln4 = static_cast<float>(std::log(4.0));
  EXPECT_EQ(index.name_words[1].words, (std::vector<std::string>{"airy", "isostasy", "mountain", "root"}));
  // The parentheses fix the order of the float additions to the left-to-right sum, so exact
  // equality holds.
  EXPECT_EQ(index.name_words[1].idf_total, ((ln4 + ln4) + ln4) + ln4);
  EXPECT_EQ(index.name_words[2].words, (std::vector<std::string>{"heat", "index", "nws"}));
  EXPECT_EQ(index.name_words[0].words, (std::vector<std::string>{"gas", "ideal", "law"}));

  // "t" of the formula and "T" of heat_index are one symbol.
  EXPECT_EQ(index.symbols, (std::unordered_set<std::string>{"p", "v", "t", "h", "rho_c", "rho_m", "tc", "rh"}));

  using Sig = InputSignature;
  // Each signature is a sorted list of (type, kind) pairs. airy_isostasy is listed under its
  // required inputs alone and also under all its inputs followed by ("*", "all").
  EXPECT_EQ(index.signatures.size(), 4u);
  EXPECT_EQ(index.signatures.at(Sig{{"number", "density"}, {"number", "density"}, {"number", "length"}}),
            std::vector<std::string>{"airy_isostasy"});
  EXPECT_EQ(
      index.signatures.at(
          Sig{{"number", "density"}, {"number", "density"}, {"number", "length"}, {"number", "length"}, {"*", "all"}}),
      std::vector<std::string>{"airy_isostasy"});
  EXPECT_EQ(index.signatures.at(Sig{{"number", "fraction"}, {"number", "temperature"}}),
            std::vector<std::string>{"heat_index"});
}

TEST(AskIndexBuild, InputSignatures) {
  // Builds an InputSpec that sets only the type, kind and required flag.
  auto input = [](const char* type, const char* kind, bool required) {
    InputSpec in;
    in.type = type;
    in.kind = kind;
    in.required = required;
    return in;
  };
  std::vector<InputSpec> inputs = {input("integer", "number", true), input("choice", "number", true),
                                   input("", "length", true), input("", "angle", false)};
  // An empty type reads as "number". With true, only required inputs count. Pairs sort ascending,
  // so ("choice", "number") comes before ("integer", "number"), which comes before ("number",
  // ...).
  EXPECT_EQ(ask_input_signature(inputs, true),
            (InputSignature{{"choice", "number"}, {"integer", "number"}, {"number", "length"}}));
  EXPECT_EQ(ask_input_signature(inputs, false),
            (InputSignature{{"choice", "number"}, {"integer", "number"}, {"number", "angle"}, {"number", "length"}}));
  EXPECT_TRUE(ask_input_signature({}, false).empty());
  // An input list that has only optional inputs yields the empty signature when only required
  // inputs are asked for.
  EXPECT_TRUE(ask_input_signature({input("", "length", false)}, true).empty());

  // A procedure without inputs is listed under the empty signature and under [("*", "all")].
  Model m;
  Procedure p;
  p.key = "bare";
  p.name = "the of";  // only stop words: no name words
  m.procedures.push_back(p);
  AskIndex index = ask_build_index_of(m);
  EXPECT_EQ(index.signatures.at(InputSignature{}), std::vector<std::string>{"bare"});
  EXPECT_EQ(index.signatures.at(InputSignature{{"*", "all"}}), std::vector<std::string>{"bare"});
  EXPECT_TRUE(index.name_words[0].words.empty());
  EXPECT_EQ(index.name_words[0].idf_total, 0.0f);
  // An entry has seven word sets even when its name and texts give no words.
  EXPECT_EQ(index.entries[0].word_sets.size(), 7u);
}

TEST(AskIndexBuild, EmptyModel) {
  AskIndex index = ask_build_index_of(Model{});
  EXPECT_TRUE(index.entries.empty());
  EXPECT_TRUE(index.vocabulary.empty());
  EXPECT_TRUE(index.idf.empty());
  EXPECT_TRUE(index.name_words.empty());
  EXPECT_TRUE(index.symbols.empty());
  EXPECT_TRUE(index.signatures.empty());
}

// The real pack has 85 entries, so a word found in one entry has idf ln(86), the 4.4543471f tested
// above.
TEST(AskIndexBuild, RealPack) {
  AskIndex index = ask_build_index_of(ask_real_model());
  ASSERT_EQ(index.entries.size(), 85u);
  const AskEntry& airy = entry(index, "airy_isostasy");
  EXPECT_EQ(airy.topic, "geodynamics");
  EXPECT_EQ(airy.examples.size(), 2u + 5u + 1u);
  EXPECT_EQ(airy.examples.back(), "r = h rho_c/(rho_m - rho_c)");
  using Sig = InputSignature;
  // True only when the signature exists and lists airy_isostasy exactly once.
  auto listed = [&](const Sig& s) {
    auto it = index.signatures.find(s);
    return it != index.signatures.end() && std::count(it->second.begin(), it->second.end(), "airy_isostasy") == 1;
  };
  EXPECT_TRUE(listed(Sig{{"number", "density"}, {"number", "density"}, {"number", "length"}}));
  EXPECT_TRUE(listed(
      Sig{{"number", "density"}, {"number", "density"}, {"number", "length"}, {"number", "length"}, {"*", "all"}}));
  bool rare = false, everywhere = false;
  for (const auto& [w, idf] : index.idf) {
    rare |= idf == 4.4543471f;
    everywhere |= idf == 0.6931472f;
  }
  EXPECT_TRUE(rare);
  // Every entry of the real pack carries seven word sets.
  for (const AskEntry& e : index.entries) EXPECT_EQ(e.word_sets.size(), 7u) << e.key;
  (void)everywhere;
}

// [SECTION] Cache

struct CountingBuilder {
  // Counts the builder's calls atomically. fn returns a builder that captures this, so the
  // CountingBuilder must outlive every call made with it.
  std::atomic<int> builds{0};
  AskIndexCache::Builder fn() {
    return [this](const Model& m) {
      ++builds;
      return ask_build_index_of(m);
    };
  }
};

// A hit returns the very same shared index and does not call the builder again.
TEST(AskIndexCache, SecondCallReturnsTheSameIndex) {
  AskIndexCache cache;
  CountingBuilder b;
  auto first = cache.get(ask_fixture_model(), b.fn());
  auto second = cache.get(ask_fixture_model(), b.fn());
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(b.builds, 1);
  EXPECT_EQ(cache.size(), 1u);
}

// Both threads miss and both build. The barrier inside the builder holds each thread until both
// have entered their builders. The latch makes tb finish only after ta's get has returned. Both
// results are kept, so size is 2, and a later lookup returns ta's index.
TEST(AskIndexCache, ConcurrentMissesBothBuildAndTheFirstStoredWins) {
  AskIndexCache cache;
  std::barrier both(2);
  std::latch first_stored(1);
  std::atomic<int> builds{0};
  std::shared_ptr<const AskIndex> a, b;
  auto builder = [&](bool wait_for_first) {
    // wait_for_first is captured by value because the returned lambda outlives the builder call.
    // The shared sync objects are captured by reference.
    return [&, wait_for_first](const Model& m) {
      ++builds;
      both.arrive_and_wait();  // both threads have missed before either stores
      if (wait_for_first) first_stored.wait();
      return ask_build_index_of(m);
    };
  };
  std::thread ta([&] {
    a = cache.get(ask_fixture_model(), builder(false));
    // Counted down only after a has been assigned, that is after ta's get has stored its index.
    first_stored.count_down();
  });
  std::thread tb([&] { b = cache.get(ask_fixture_model(), builder(true)); });
  ta.join();
  tb.join();
  EXPECT_EQ(builds, 2);
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_EQ(a->vocabulary, b->vocabulary);
  // This builder panics if it is ever called, so getting a result at all proves that the lookup
  // was a hit.
  auto third = cache.get(ask_fixture_model(), [](const Model&) -> AskIndex { qor_panic("no build on a hit"); });
  EXPECT_EQ(third.get(), a.get());
}

TEST(AskIndexCache, FirstInFirstOutAt64) {
  AskIndexCache cache;
  CountingBuilder b;
  // std::deque keeps each Model at a fixed address as elements are added. Each default Model is a
  // separate miss even though all the fingerprints are equal.
  std::deque<Model> models(ASK_CACHE_CAPACITY + 1);  // distinct addresses, equal fingerprints
  std::shared_ptr<const AskIndex> oldest = cache.get(models[0], b.fn());
  for (std::size_t k = 1; k < ASK_CACHE_CAPACITY; ++k) cache.get(models[k], b.fn());
  EXPECT_EQ(cache.size(), ASK_CACHE_CAPACITY);
  // models[0] is a hit and the build count stays at 64. The hit leaves it as the oldest entry, so
  // it is still the first to go.
  EXPECT_EQ(cache.get(models[0], b.fn()).get(), oldest.get());  // a hit does not refresh
  EXPECT_EQ(b.builds, 64);
  // The cache is full, so this miss stores models[64] and drops models[0], the first stored.
  cache.get(models[64], b.fn());  // full: the first stored goes
  EXPECT_EQ(cache.size(), ASK_CACHE_CAPACITY);
  EXPECT_EQ(b.builds, 65);
  EXPECT_TRUE(oldest->entries.empty());  // still usable by its holder
  // The cache no longer holds the evicted index: oldest is its only owner.
  EXPECT_EQ(oldest.use_count(), 1);
  // models[0] is built again. This miss, with the cache still full, drops models[1], now the
  // oldest entry.
  EXPECT_NE(cache.get(models[0], b.fn()).get(), oldest.get());
  EXPECT_EQ(b.builds, 66);
  cache.get(models[2], b.fn());  // models[1] went with the last miss; 2 is still there
  EXPECT_EQ(b.builds, 66);
}

// A panic thrown by a builder leaves the cache usable. A panic thrown while with_lock_held holds
// the lock marks the cache broken. After that, each get builds a fresh index and stores nothing:
// b.builds counts stored, x and y for a total of 3, and size stays 1.
TEST(AskIndexCache, PanicWhileLockedBreaksTheCache) {
  AskIndexCache cache;
  CountingBuilder b;
  // A panic in the builder runs with no lock held: the cache stays whole.
  EXPECT_THROW(cache.get(ask_fixture_model(), [](const Model&) -> AskIndex { qor_panic("builder fails"); }), Panic);
  EXPECT_FALSE(cache.broken());
  auto stored = cache.get(ask_fixture_model(), b.fn());
  EXPECT_EQ(cache.size(), 1u);
  // A panic while the lock is held breaks it: every later call builds its own and stores nothing.
  EXPECT_THROW(cache.with_lock_held([] { qor_panic("failed while holding the lock"); }), Panic);
  EXPECT_TRUE(cache.broken());
  auto x = cache.get(ask_fixture_model(), b.fn());
  auto y = cache.get(ask_fixture_model(), b.fn());
  EXPECT_EQ(b.builds, 3);
  EXPECT_NE(x.get(), y.get());
  EXPECT_NE(x.get(), stored.get());
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(x->vocabulary, stored->vocabulary);
}

TEST(AskIndexCache, ProcessWideCacheOnTheInstalledModel) {
  // The address check below shows that ask_model refers to the installed fixture object itself.
  ask_install_model(ask_fixture_model());
  auto first = ask_index();
  auto second = ask_index();
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(first->entries.size(), 3u);
  EXPECT_EQ(&ask_model(), &ask_fixture_model());
}

// [SECTION] Fingerprint

// SipHash-1-3 with key 0 written plainly from the algorithm's description, one byte at a time and
// apart from the library's code, to check the library's word-at-a-time hashing against.
std::uint64_t reference_siphash13(const std::string& bytes) {
  // b is always 13, 16, 17, 21 or 32 here, never 0, so the right shift is never by 64.
  auto rotl = [](std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); };
  // With a zero key, each key half XORed into the initial constants is zero, so the state starts
  // at the algorithm's constants unchanged.
  std::uint64_t v[4] = {0x736f6d6570736575ULL, 0x646f72616e646f6dULL, 0x6c7967656e657261ULL, 0x7465646279746573ULL};
  // One SipRound of add, rotate and XOR steps. compress runs one round per message word, and the
  // finish runs three.
  auto round = [&] {
    v[0] += v[1];
    v[1] = rotl(v[1], 13) ^ v[0];
    v[0] = rotl(v[0], 32);
    v[2] += v[3];
    v[3] = rotl(v[3], 16) ^ v[2];
    v[0] += v[3];
    v[3] = rotl(v[3], 21) ^ v[0];
    v[2] += v[1];
    v[1] = rotl(v[1], 17) ^ v[2];
    v[2] = rotl(v[2], 32);
  };
  auto compress = [&](std::uint64_t m) {
    v[3] ^= m;
    round();
    v[0] ^= m;
  };
  std::uint64_t word = 0;
  std::size_t in_word = 0;
  // Bytes are packed little-endian: byte i of each 8-byte group lands in bits 8i to 8i+7.
  for (unsigned char c : bytes) {
    word |= static_cast<std::uint64_t>(c) << (8 * in_word);
    if (++in_word == 8) {
      compress(word);
      word = 0;
      in_word = 0;
    }
  }
  // The last word holds the leftover bytes plus the length mod 256 in its top byte. For 9 bytes,
  // one full word is compressed and the last word carries the ninth byte in bits 0 to 7 and the
  // value 9 in bits 56 to 63. For 8 bytes, the last word is 8 << 56 alone.
  compress(word | (static_cast<std::uint64_t>(bytes.size() & 0xFF) << 56));
  // Finalization XORs 0xFF into v[2] and then runs three rounds.
  v[2] ^= 0xFF;
  round();
  round();
  round();
  return v[0] ^ v[1] ^ v[2] ^ v[3];
}

// The fingerprint's byte stream written out in full from the model's fields.
std::string fingerprint_stream(const Model& m) {
  // Writes x as 8 little-endian bytes, the encoding used for every count in the stream.
  auto u64 = [](std::uint64_t x) {
    std::string b;
    for (int k = 0; k < 8; ++k) b.push_back(static_cast<char>((x >> (8 * k)) & 0xFF));
    return b;
  };
  // The stream holds the model id, 0xFF, the version, 0xFF and the form count. Then comes each
  // relation key followed by 0xFF. Then, for each procedure, its key, 0xFF, its name, 0xFF, its
  // template count and its input count.
  std::string s = m.model + '\xFF' + m.version + '\xFF' + u64(m.forms.size());
  for (const Relation& r : m.relations) s += r.key + '\xFF';
  for (const Procedure& p : m.procedures) {
    s += p.key + '\xFF' + p.name + '\xFF' + u64(p.templates.size()) + u64(p.inputs.size());
  }
  return s;
}

// The lengths 7, 8 and 9 sit around the 8-byte word boundary. Each text is sent as one hex line,
// so bytes such as 0xFF and newlines pass through unchanged.
TEST(AskFingerprint, SipHashAgainstCPython) {
  // CPython 3.11 hashes bytes with SipHash-1-3; PYTHONHASHSEED=0 makes its key zero. (The empty
  // text hashes to 0 there by a special case, so it is left out.)
  std::vector<std::string> texts = {"a",
                                    "abc",
                                    "1234567",
                                    "12345678",
                                    "123456789",
                                    "halvorn\xFF"
                                    "1.0.3\xFF"};
  std::string long_text;
  // k * 7 + 1 wraps modulo 256 when cast to char, so the 300 bytes cover many different byte
  // values.
  for (int k = 0; k < 300; ++k) long_text.push_back(static_cast<char>(k * 7 + 1));
  texts.push_back(long_text);
  std::string input;
  for (const std::string& t : texts) {
    for (unsigned char c : t) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02x", c);
      input += hex;
    }
    input += "\n";
  }
  // The seed must be set before an interpreter starts, so the hashing runs in a child interpreter
  // that gets PYTHONHASHSEED=0. Masking with 2**64 - 1 turns Python's signed hash into the
  // unsigned 64-bit value compared here.
  const char* script = R"py(
import os, subprocess, sys
code = "import sys\nfor l in sys.stdin.read().split():\n    print(hash(bytes.fromhex(l)) & (2**64 - 1))"
out = subprocess.run([sys.executable, "-c", code], input=sys.stdin.read(), capture_output=True, text=True,
                     env=dict(os.environ, PYTHONHASHSEED="0")).stdout
sys.stdout.write(out)
)py";
  std::vector<std::uint64_t> expected;
  ASSERT_EQ(python_run(script, input, [&](std::string_view l) { expected.push_back(std::stoull(std::string(l))); }), 0);
  ASSERT_EQ(expected.size(), texts.size());
  for (std::size_t k = 0; k < texts.size(); ++k) {
    // Both the library's hash and the byte-wise reference must match Python, so a shared mistake
    // in the two C++ versions cannot pass unseen.
    EXPECT_EQ(ask_siphash13(texts[k]), expected[k]) << k;
    EXPECT_EQ(reference_siphash13(texts[k]), expected[k]) << k;
  }
}

TEST(AskFingerprint, SipHashEveryLengthAgainstReference) {
  // Every length up to a few words, so that every count of bytes in the last word is met.
  std::string text;
  // Lengths 0 to 70 meet every remainder mod 8 several times. The bytes 0x80 + n * 37 wrap to
  // varied values with the high bit often set.
  for (int n = 0; n <= 70; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(ask_siphash13(text), reference_siphash13(text));
    text.push_back(static_cast<char>(0x80 + n * 37));
  }
}

TEST(AskFingerprint, EqualsTheStreamWrittenOut) {
  // The fingerprint gathers the stream's pieces in a buffer and hashes whole runs of words: on the
  // real model and on models whose pieces fall at every offset within a word, cross the buffer's
  // end, or are longer than the buffer, it equals the hash of the stream written out in full.
  EXPECT_EQ(ask_model_fingerprint(ask_real_model()), reference_siphash13(fingerprint_stream(ask_real_model())));
  // This keeps the real-model case a long stream of over 6000 bytes rather than a short one.
  EXPECT_GT(fingerprint_stream(ask_real_model()).size(), 6000u);

  struct Case {
    const char* change;
    void (*apply)(Model&);
  };
  const Case cases[] = {
      {"unchanged", [](Model&) {}},
      {"empty texts, no procedures or relations",
       [](Model& m) {
         m.model.clear();
         m.version.clear();
         m.forms.clear();
         m.relations.clear();
         m.procedures.clear();
       }},
      {"names of every length 0 to 40",
       [](Model& m) {
         // Added procedures are copies of the first, so only the key, the name and the template
         // count vary. Name lengths 0 to 40 put the following pieces at every offset mod 8.
         const Procedure first = m.procedures[0];
         for (int n = 0; n <= 40; ++n) {
           Procedure p = first;
           p.key = "k" + std::to_string(n);
           p.name = std::string(static_cast<std::size_t>(n), static_cast<char>('a' + n % 26));
           p.templates.resize(static_cast<std::size_t>(n % 5));
           m.procedures.push_back(p);
         }
       }},
      {"many relations of odd lengths",
       [](Model& m) {
         const Relation first = m.relations[0];
         for (int n = 0; n < 400; ++n) {
           Relation r = first;
           // The key is n % 13 copies of 'r' followed by the digits of n, so key lengths vary and
           // every key is distinct.
           r.key = std::string(static_cast<std::size_t>(n % 13), 'r') + std::to_string(n);
           m.relations.push_back(r);
         }
       }},
      {"non-ASCII and 0xFF bytes in texts",
       [](Model& m) {
         m.model = "modÃ¨le";
         m.procedures[0].name = "TempÃ©rature â ð¡ÿÿ";
         m.relations[0].key = "ÿ";
       }},
      {"a name longer than the buffer",
       [](Model& m) {
         std::string name;
         for (int k = 0; k < 3001; ++k) name.push_back(static_cast<char>('A' + k % 50));
         m.procedures[1].name = name;
       }},
      {"an id and a key longer than the buffer",
       [](Model& m) {
         m.model = std::string(2500, 'i');
         m.procedures[0].key = std::string(1031, 'k');
       }},
      {"counts of more than one byte",
       [](Model& m) {
         // 300 is 0x12C and 258 is 0x102, so these counts write two nonzero bytes into their
         // 8-byte fields.
         m.procedures[0].templates.resize(300);
         m.procedures[1].inputs.resize(300, m.procedures[1].inputs[0]);
         m.forms.resize(258);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    Model m = ask_fixture_model();
    c.apply(m);
    EXPECT_EQ(ask_model_fingerprint(m), reference_siphash13(fingerprint_stream(m)));
  }
  // The real model with the pieces shifted by one byte, then by seven.
  for (const char* prefix : {"x", "xxxxxxx"}) {
    SCOPED_TRACE(prefix);
    Model m = ask_real_model();
    m.version = prefix + m.version;
    EXPECT_EQ(ask_model_fingerprint(m), reference_siphash13(fingerprint_stream(m)));
  }
}

TEST(AskFingerprint, StreamAndWhatChangesIt) {
  const Model& base = ask_fixture_model();
  // The byte stream, written out here from the model's fields.
  auto u64 = [](std::uint64_t x) {
    std::string b;
    for (int k = 0; k < 8; ++k) b.push_back(static_cast<char>((x >> (8 * k)) & 0xFF));
    return b;
  };
  // The literals are split after each \xFF that is followed by a hex digit. Otherwise the escape
  // would absorb that digit, as in "\xFF0".
  std::string stream =
      "askmodel\xFF"
      "0.0.1\xFF" +
      u64(2) + "ideal_gas\xFF";
  // procedures[0] is airy_isostasy, with 2 templates and 4 inputs. heat_index follows with 1
  // template and 2 inputs.
  stream += "airy_isostasy\xFFMountain root by Airy isostasy\xFF" + u64(2) + u64(4);
  stream += "heat_index\xFFHeat index (NWS)\xFF" + u64(1) + u64(2);
  EXPECT_EQ(ask_model_fingerprint(base), ask_siphash13(stream));

  struct Case {
    const char* change;
    void (*apply)(Model&);
    bool changes;
  };
  // Only the id, version, form count, relation keys, procedure keys, names, and template and input
  // counts enter the stream. Wording, keywords, questions, outputs, kinds and form contents do
  // not.
  const Case cases[] = {
      {"method", [](Model& m) { m.procedures[0].method = "other"; }, false},
      {"keyword", [](Model& m) { m.procedures[0].keywords.push_back("more"); }, false},
      {"question", [](Model& m) { m.procedures[0].questions.push_back("more?"); }, false},
      {"template wording", [](Model& m) { m.procedures[0].templates[0] = "x"; }, false},
      {"output", [](Model& m) { m.procedures[0].outputs.clear(); }, false},
      {"kind", [](Model& m) { m.kinds.clear(); }, false},
      {"form content", [](Model& m) { m.forms[0] = Json(); }, false},
      {"name", [](Model& m) { m.procedures[1].name = "Heat index"; }, true},
      {"input count", [](Model& m) { m.procedures[0].inputs.pop_back(); }, true},
      {"template count", [](Model& m) { m.procedures[0].templates.pop_back(); }, true},
      {"form count", [](Model& m) { m.forms.pop_back(); }, true},
      {"id", [](Model& m) { m.model = "other"; }, true},
      {"version", [](Model& m) { m.version = "0.0.2"; }, true},
      {"relation key", [](Model& m) { m.relations[0].key = "ideal"; }, true},
      {"procedure key", [](Model& m) { m.procedures[0].key = "airy"; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    Model m = base;
    c.apply(m);
    // Compares the inequality with c.changes in both directions: a change that belongs in the
    // stream must alter the hash, and any other change must leave it the same.
    EXPECT_EQ(ask_model_fingerprint(m) != ask_model_fingerprint(base), c.changes);
  }
}

}  // namespace
