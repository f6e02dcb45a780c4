// Capability forms from the model's declarations and the model document's worked examples.
#include "data/form.h"

#include "data/text.h"
#include "model/registry.h"

namespace {

// The worked example's value and unit for `symbol`, or an empty value and the kind's unit. The examples of this
// model are SI values with empty unit texts, so no conversion happens here.
void data_prefill(FormInput& input, const CapData* caps) {
  input.value.clear();
  input.unit = input.unit_hint;
  if (caps) {
    auto it = caps->example.find(input.symbol);
    if (it != caps->example.end()) {
      input.value = it->second.value;
      if (!it->second.unit.empty()) input.unit = it->second.unit;
    }
  }
  input.example_value = input.value;
  input.example_unit = input.unit;
}

}  // namespace

std::string data_kind_unit(const PackMap<Kind>& kinds, std::string_view kind) {
  auto it = kinds.find(kind);
  return it == kinds.end() ? std::string() : it->second.unit;
}

std::optional<CapForm> data_capability_form_for(const Model& model, const CapData* caps, std::string_view model_id,
                                                std::string_view key) {
  CapForm form;
  form.key = std::string(key);
  form.model_id = model_id;
  for (const Relation& relation : model.relations) {
    if (relation.key != key) continue;
    for (const RelationSymbol& symbol : relation.symbols) {
      FormInput input;
      input.symbol = symbol.name;
      input.meaning = symbol.desc.empty() ? data_underscores_as_spaces(symbol.kind) : symbol.desc;
      input.unit_hint = data_kind_unit(model.kinds, symbol.kind);
      input.type = "number";
      input.required = !symbol.default_.has_value();
      data_prefill(input, caps);
      form.inputs.push_back(std::move(input));
    }
    // The document's target counts only when it names one of the record's symbols.
    std::string target = relation.lhs;
    if (caps && caps->target) {
      for (const RelationSymbol& symbol : relation.symbols) {
        if (symbol.name == *caps->target) {
          target = *caps->target;
          break;
        }
      }
    }
    form.target = target;
    form.default_target = target;
    form.formula_mode = true;
    return form;
  }
  for (const Procedure& procedure : model.procedures) {
    if (procedure.key != key) continue;
    for (const InputSpec& spec : procedure.inputs) {
      FormInput input;
      input.symbol = spec.symbol;
      input.meaning = spec.meaning;
      input.unit_hint = data_kind_unit(model.kinds, spec.kind);
      input.type = spec.type.empty() ? "number" : spec.type;
      input.choices = spec.choices;
      input.required = spec.required;
      data_prefill(input, caps);
      form.inputs.push_back(std::move(input));
    }
    return form;
  }
  return std::nullopt;
}

std::optional<CapForm> data_capability_form(std::string_view key) {
  const ModelEntry& entry = model_registry().front();
  const Model& model = entry.model();
  const ModelData& document = data_model(0);
  return data_capability_form_for(model, data_cap(document, key), entry.id, key);
}
