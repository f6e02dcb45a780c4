// Any bytes as a pack document: pack_load_text answers a model or a failure text, never crashes;
// in a model every procedure, input, output, relation and symbol is found again by its key or
// name through the indexes, as the first record of that name.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "pack/pack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PackLoaded p = pack_load_text(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!p.ok()) {
    if (p.error.empty()) std::abort();
    return 0;
  }
  const Model& m = *p.model;
  if (m.native != nullptr) std::abort();
  for (const Procedure& proc : m.procedures) {
    const Procedure* found = pack_find_procedure(m, proc.key);
    if (!found || found->key != proc.key || found > &proc) std::abort();
    for (const InputSpec& in : proc.inputs) {
      const InputSpec* f = pack_find_input(proc, in.symbol);
      if (!f || f->symbol != in.symbol || f > &in) std::abort();
    }
    for (const OutputSpec& out : proc.outputs) {
      const OutputSpec* f = pack_find_output(proc, out.symbol);
      if (!f || f->symbol != out.symbol || f > &out) std::abort();
    }
  }
  for (const Relation& r : m.relations) {
    const Relation* found = pack_find_relation(m, r.key);
    if (!found || found->key != r.key || found > &r) std::abort();
    for (const RelationSymbol& s : r.symbols) {
      const RelationSymbol* f = pack_find_symbol(r, s.name);
      if (!f || f->name != s.name || f > &s) std::abort();
    }
  }
  for (const auto& [name, kind] : m.kinds)
    if (pack_find_kind(m, name) != &kind || kind.name != name) std::abort();
  return 0;
}
