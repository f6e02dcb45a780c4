// The small pieces every figure kind shares.
#include "figures/kinds.h"

#include <cmath>

#include "engine/engine_input.h"

std::optional<CoercedValue> fig_coerced(const InputView* view, const InputValue& value) {
  // Returns nothing when there is no view or no declaration. The result of `coerce_input` is taken
  // only when it holds a coerced value.
  if (!view || !view->spec) return std::nullopt;
  CoercionResult r = coerce_input(*view->spec, value);
  if (!r.is_coerced()) return std::nullopt;
  return std::get<CoercedValue>(std::move(r.data));
}

bool fig_placeable(std::initializer_list<double> xs) {
  // An empty list counts as placeable.
  for (double x : xs)
    if (!std::isfinite(x)) return false;
  return true;
}
