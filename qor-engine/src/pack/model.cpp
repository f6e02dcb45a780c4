// The model's position indexes and its lookups by key, name and symbol.
#include "pack/pack.h"

namespace {

// Position of each record's name; the first of equal names keeps its place, as a scan from the
// front would find it.
template <class T, class Name>
PackMap<std::size_t> index_of(const std::vector<T>& records, Name name) {
  PackMap<std::size_t> index;
  index.reserve(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) index.try_emplace(name(records[i]), i);
  return index;
}

// The record at the indexed position. A model assembled by hand without an index, or whose index
// no longer matches the position it names, is scanned from the front instead.
template <class T, class Name>
const T* find_in(const std::vector<T>& records, const PackMap<std::size_t>& index, std::string_view key, Name name) {
  if (!index.empty()) {
    auto it = index.find(key);
    if (it == index.end()) return nullptr;
    if (it->second < records.size() && name(records[it->second]) == key) return &records[it->second];
  }
  for (const T& r : records)
    if (name(r) == key) return &r;
  return nullptr;
}

template <class T>
const T* find_map(const PackMap<T>& map, std::string_view key) {
  auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}

const std::string& key_of(const Procedure& p) { return p.key; }
const std::string& key_of_relation(const Relation& r) { return r.key; }
const std::string& symbol_of_input(const InputSpec& s) { return s.symbol; }
const std::string& symbol_of_output(const OutputSpec& s) { return s.symbol; }
const std::string& name_of_symbol(const RelationSymbol& s) { return s.name; }

}  // namespace

void pack_index(Model& model) {
  model.procedure_index = index_of(model.procedures, key_of);
  model.relation_index = index_of(model.relations, key_of_relation);
  for (Procedure& p : model.procedures) {
    p.input_index = index_of(p.inputs, symbol_of_input);
    p.output_index = index_of(p.outputs, symbol_of_output);
  }
  for (Relation& r : model.relations) r.symbol_index = index_of(r.symbols, name_of_symbol);
}

const Procedure* pack_find_procedure(const Model& model, std::string_view key) {
  return find_in(model.procedures, model.procedure_index, key, key_of);
}

const Relation* pack_find_relation(const Model& model, std::string_view key) {
  return find_in(model.relations, model.relation_index, key, key_of_relation);
}

const Kind* pack_find_kind(const Model& model, std::string_view name) { return find_map(model.kinds, name); }

const PackLabel* pack_find_label(const Model& model, std::string_view phrase) { return find_map(model.labels, phrase); }

const InputSpec* pack_find_input(const Procedure& procedure, std::string_view symbol) {
  return find_in(procedure.inputs, procedure.input_index, symbol, symbol_of_input);
}

const OutputSpec* pack_find_output(const Procedure& procedure, std::string_view symbol) {
  return find_in(procedure.outputs, procedure.output_index, symbol, symbol_of_output);
}

const RelationSymbol* pack_find_symbol(const Relation& relation, std::string_view name) {
  return find_in(relation.symbols, relation.symbol_index, name, name_of_symbol);
}
