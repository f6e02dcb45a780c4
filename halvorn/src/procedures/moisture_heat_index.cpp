// Atmospheric moisture and heat index procedures.
#include "lib/procedure.h"

std::span<const ProcedureBinding> procedures_moisture_heat_index() { return {}; }
