// Radiation and solar position procedures.
#include "lib/procedure.h"

std::span<const ProcedureBinding> procedures_radiation_solar() { return {}; }
