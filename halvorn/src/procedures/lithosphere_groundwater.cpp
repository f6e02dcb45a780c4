// Lithosphere and groundwater procedures.
#include "lib/procedure.h"

std::span<const ProcedureBinding> procedures_lithosphere_groundwater() { return {}; }
