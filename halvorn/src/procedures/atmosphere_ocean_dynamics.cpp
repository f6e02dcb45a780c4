// Atmosphere and ocean dynamics procedures.
#include "lib/procedure.h"

std::span<const ProcedureBinding> procedures_atmosphere_ocean_dynamics() { return {}; }
