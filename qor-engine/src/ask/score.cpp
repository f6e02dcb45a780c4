// Retrieval scoring through the index's postings: for each term, each alternative's word lists
// the entries whose sets hold it with the greatest such set weight, which gives the greatest
// (set weight × alternative weight) × idf of that entry.
#include <algorithm>
#include <unordered_set>

#include "ask/search.h"

std::vector<ScoredEntry> ask_score_capabilities(const AskIndex& index, const std::vector<QueryTerm>& terms) {
  const std::size_t n = index.entries.size();
  if (n == 0 || terms.empty()) return {};
  std::vector<float> score(n, 0.0f);
  std::vector<float> best(n, 0.0f);
  std::vector<std::uint32_t> touched;
  for (const QueryTerm& term : terms) {
    for (const auto& [word, weight] : term) {
      auto id = index.word_ids.find(word);
      if (id == index.word_ids.end()) continue;  // no idf: adds nothing
      const float idf = index.vocabulary_idf[id->second];
      for (const Posting& p : index.postings[id->second]) {
        const float product = (p.weight * weight) * idf;
        if (product > best[p.entry]) {
          if (best[p.entry] == 0.0f) touched.push_back(p.entry);
          best[p.entry] = product;
        }
      }
    }
    for (std::uint32_t e : touched) {
      score[e] = score[e] + best[e];
      best[e] = 0.0f;
    }
    touched.clear();
  }

  std::unordered_set<std::string_view> exact;
  for (const QueryTerm& term : terms) {
    for (const auto& [word, weight] : term) {
      if (weight >= 1.0f) exact.insert(word);
    }
  }

  std::vector<ScoredEntry> out;
  for (std::size_t e = 0; e < n; ++e) {
    if (!(score[e] > 0.0f)) continue;
    float s = score[e];
    const NameWords& name = index.name_words[e];
    if (name.idf_total > 0.0f) {
      float asked = 0.0f;
      for (const std::string& w : name.words) {
        if (!exact.count(w)) continue;
        auto it = index.idf.find(w);
        asked = asked + (it == index.idf.end() ? 0.0f : it->second);
      }
      s = s + (4.0f * asked) / name.idf_total;
    }
    out.push_back({e, s});
  }
  std::stable_sort(out.begin(), out.end(), [&](const ScoredEntry& a, const ScoredEntry& b) {
    if (a.score != b.score) return a.score > b.score;
    return index.entries[a.entry].key < index.entries[b.entry].key;
  });
  return out;
}
