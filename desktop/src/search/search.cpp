// Ranked capabilities for the search box, through a one-entry cache.
#include "search/search.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <mutex>
#include <set>

#include "data/data.h"
#include "model/registry.h"
#include "utf8.h"

namespace {

// The least double whose float is infinite: halfway between the largest float and the next power of two.
constexpr double FLOAT_LIMIT = 3.4028235677973366e38;

// A model id as text that lives for the whole run: the catalog's own when it lists the id, the registry's when it
// holds it, else an interned copy.
std::string_view search_lasting_id(std::string_view id) {
  // The registry is checked before the catalog, so an id that both hold resolves to the registry's
  // text.
  for (const ModelEntry& entry : model_registry())
    if (entry.id == id) return entry.id;
  if (const IndexModel* model = data_index_entry(data_index(), id)) return model->id;
  static std::mutex lock;
  // Allocated once and never freed, so views into it stay valid even during static destruction. A
  // set node never moves, so a view taken earlier survives later insertions, and a repeated id
  // returns the node already there.
  static std::set<std::string, std::less<>>* interned = new std::set<std::string, std::less<>>();
  // Searches on several threads may intern at the same time; the lock keeps the set consistent.
  std::lock_guard<std::mutex> hold(lock);
  return *interned->emplace(id).first;
}

}  // namespace

Hit search_make_hit(std::string_view model_id, std::string_view key, std::string_view name, std::string_view topic,
                    float score) {
  Hit hit;
  hit.key = std::string(key);
  // The id is resolved to text that lasts the whole run, because the hit only borrows it.
  hit.model_id = search_lasting_id(model_id);
  hit.score = score;
  const IndexModel* model = data_index_entry(data_index(), model_id);
  // When the catalog lists the key, its name and topic win over the ranking's own text.
  std::optional<CapPlace> place = model ? data_find_capability(*model, key) : std::nullopt;
  if (place) {
    hit.name = place->cap->name;
    hit.topic = place->topic->name;
  } else {
    // For example, an empty name with the key "area" gives the name "area".
    hit.name = std::string(name.empty() ? key : name);
    hit.topic = std::string(topic);
  }
  hit.model_display = model ? model->display : std::string(model_id);
  return hit;
}

Hit search_hit_clone(const Hit& hit) { return hit; }

bool search_hit_before(const Hit& a, const Hit& b) {
  // A higher score comes first, for example 0.9 before 0.5. Equal scores fall back to the model id
  // and then the key, so the order does not depend on the ranking's reply order.
  if (a.score != b.score) return a.score > b.score;
  if (a.model_id != b.model_id) return a.model_id < b.model_id;
  return a.key < b.key;
}

float search_ranking_score(const Json& element) {
  const Json* score = element.find("score");
  std::optional<double> x = score ? json_finite_number(*score) : std::nullopt;
  // fabs also rejects large negative values. For example, 1e39 gives 0, while 2.5 gives 2.5f.
  if (!x || std::fabs(*x) >= FLOAT_LIMIT) return 0;
  return static_cast<float>(*x);
}

SearchCache& search_cache() {
  static SearchCache* cache = new SearchCache();  // kept past exit: a thread may still search while the program ends
  return *cache;
}

std::vector<Hit> search_capabilities(std::string_view text, std::size_t limit) {
  return search_capabilities_on(search_backend(), search_cache(), text, limit);
}

std::vector<Hit> search_capabilities_on(const SearchBackend& backend, SearchCache& cache, std::string_view text,
                                        std::size_t limit) {
  // The start is trimmed to form the query, but blankness is judged on a copy trimmed at both
  // ends. For example, "  ab " gives the query "ab ", while "   " returns an empty list before the
  // cache is locked.
  std::string_view query = utf8_trim_space_start(text);
  if (utf8_trim_space_end(query).empty()) return {};
  {
    // A hit needs the same query and the same limit. A poisoned mutex skips the lookup, and the
    // text is ranked anew.
    auto hold = cache.mutex.lock();
    if (!hold.poisoned() && cache.entry && cache.entry->query == query && cache.entry->limit == limit) {
      std::vector<Hit> copy;
      copy.reserve(cache.entry->hits.size());
      // Hits are copied out, so the caller and the cache each own separate lists.
      for (const Hit& hit : cache.entry->hits) copy.push_back(search_hit_clone(hit));
      return copy;
    }
  }
  // The ranking runs outside the lock, so one slow ranking does not hold up other searches. Two
  // searches at once may both rank, and the one that stores last replaces the other's entry.
  std::string ranked = backend.rank(query, limit);
  JsonParsed parsed = json_parse(ranked);
  std::vector<Hit> hits;
  // Every hit is given to the first registry entry's model.
  std::string_view installed = model_registry().front().id;
  if (parsed.ok() && parsed.value->is_array()) {
    for (const Json& element : parsed.value->items()) {
      const Json* key = element.find("key");
      // Elements without a string "key" are dropped. A reply that does not parse, or is not an
      // array, gives an empty list, and that empty list is cached like any other.
      if (!key || !key->is_string()) continue;
      hits.push_back(search_make_hit(installed, key->as_string(), json_text(element, "name"),
                                     json_text(element, "topic"), search_ranking_score(element)));
    }
  }
  std::stable_sort(hits.begin(), hits.end(), search_hit_before);
  // The cut comes after the sort, so the hits kept are the best ones. A limit of 0 keeps none.
  if (hits.size() > limit) hits.resize(limit);
  {
    auto hold = cache.mutex.lock();
    if (!hold.poisoned()) {
      // The stored query keeps its trailing white space, so "ab" and "ab " are cached as different
      // queries.
      SearchCache::Entry entry{std::string(query), limit, {}};
      entry.hits.reserve(hits.size());
      for (const Hit& hit : hits) entry.hits.push_back(search_hit_clone(hit));
      // Only one entry is kept, and each new search replaces it.
      cache.entry = std::move(entry);
    }
  }
  return hits;
}
