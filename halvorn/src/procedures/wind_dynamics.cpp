// Wind and atmospheric dynamics procedures.
#include "lib/procedure.h"

std::span<const ProcedureBinding> procedures_wind_dynamics() { return {}; }
