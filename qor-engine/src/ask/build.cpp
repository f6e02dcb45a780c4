#include "ask/build.h"

#include <optional>
#include <utility>

#include "ask/forms.h"
#include "ask/reader.h"
#include "json.h"

AskIndex ask_build_index() { return ask_build_index_of(ask_model()); }

AskIndex ask_build_index_of(const Model& model) {
  AskIndex index = ask_build_word_index(model);

  // Documented questions: one template per form that the template builder accepts, in form
  // order. This is the one place where the forms enter the index.
  for (const Json& form : model.forms)
    if (std::optional<FormTemplate> built = ask_build_forms(model, form)) index.forms.push_back(std::move(*built));

  // The procedure reader's words of every procedure.
  index.procedure_words.reserve(model.procedures.size());
  for (const Procedure& p : model.procedures)
    index.procedure_words.push_back(std::make_shared<const ProcedureWords>(ask_procedure_words(index, model, p)));
  return index;
}

std::shared_ptr<const AskIndex> ask_index() {
  static AskIndexCache* const cache = new AskIndexCache();  // lives until the process ends
  return cache->get(ask_model(), ask_build_index_of);
}
