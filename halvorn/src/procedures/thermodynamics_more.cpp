// Atmospheric thermodynamics (keys a to n) procedures.
#include "lib/procedure.h"

std::span<const ProcedureBinding> procedures_thermodynamics_more() { return {}; }
