// The formula branch: capabilities answered from the pack's relations. This model's pack has no
// relations; until the branch is built, a relation's capability answers the engine-defect outcome
// rather than a result nobody computed.
#include "engine.h"

Outcome solve_formula(const Model&, const Relation&, std::string_view,
                      std::span<const std::pair<std::string, InputValue>>, std::optional<std::string_view>) {
  return outcome_internal_error();
}
