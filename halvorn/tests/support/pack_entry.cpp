/*
 * Checks a capability's entry in the embedded pack against the dispatcher's signature and against
 * the answer to its worked example. pack_model loads the pack once, and pack_entry looks a key up
 * in it. pack_entry_mismatches compares name, example text, nativeness and inputs, and then runs
 * native_dispatch on the example to compare the output symbols, adding one line per disagreement.
 */
#include "support/pack_entry.h"

#include <optional>
#include <utility>

#include "model/dispatch.h"
#include "pack/pack.h"

namespace {

const std::optional<Model>& pack_model() {
  // A function-local static: the load runs at the first call only, and every later call returns
  // the same optional.
  static const std::optional<Model> model = [] {
    PackLoaded loaded = load_pack();
    return std::move(loaded.model);
  }();
  return model;
}

// The pack's entry of a capability, or nullptr (also when the embedded pack does not load).
const Procedure* pack_entry(std::string_view key) {
  const std::optional<Model>& model = pack_model();
  if (!model) return nullptr;
  auto found = model->procedure_index.find(key);
  return found == model->procedure_index.end() ? nullptr : &model->procedures[found->second];
}

}  // namespace

std::vector<std::string> pack_entry_mismatches(std::string_view key, std::string_view name,
                                               std::string_view example_text, const NativeArgs& example) {
  std::vector<std::string> out;
  const Procedure* entry = pack_entry(key);
  const NativeSignature* signature = native_signature(key);
  // Without both sides nothing else can be compared, so a single line is returned.
  if (entry == nullptr || signature == nullptr) return {"no pack entry or no dispatcher signature"};
  if (entry->name != name) out.push_back("name " + entry->name);
  if (entry->structured_example != example_text) out.push_back("structured example " + entry->structured_example);
  if (!entry->native) out.push_back("the pack entry is not native");
  if (entry->inputs.size() != signature->count) out.push_back("the input counts differ");
  // The loop stops at the shorter list, so a count difference is reported once above and neither
  // list is indexed past its end.
  for (std::size_t i = 0; i < entry->inputs.size() && i < signature->count; ++i) {
    const InputSpec& in = entry->inputs[i];
    const NativeInput& native = signature->inputs[i];
    if (in.symbol != native.symbol) out.push_back("input " + std::to_string(i) + ": " + in.symbol);
    // Example: a dispatcher input whose absent default is Required must be required in the entry,
    // and an input with any other default must not be.
    if (in.required != (native.absent == NativeDefault::Required)) out.push_back("input " + in.symbol + " required");
  }
  NativeResult answer = native_dispatch(std::string(key), example);
  // Without outputs there are no symbols to hold against the entry's outputs, so the checks end
  // here.
  if (!answer.is_outputs()) {
    out.push_back("the worked example has no answer");
    return out;
  }
  const auto& values = std::get<NativeOutputs>(answer.data).values;
  if (values.size() != entry->outputs.size()) out.push_back("the output counts differ");
  for (std::size_t i = 0; i < values.size() && i < entry->outputs.size(); ++i) {
    if (values[i].first != entry->outputs[i].symbol) out.push_back("output " + values[i].first);
  }
  return out;
}
