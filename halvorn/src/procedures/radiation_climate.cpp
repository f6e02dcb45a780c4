// Radiation balance and climate procedures.
#include "lib/procedure.h"

std::span<const ProcedureBinding> procedures_radiation_climate() { return {}; }
