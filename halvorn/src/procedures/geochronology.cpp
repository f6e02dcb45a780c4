// Geochronology procedures.
#include "lib/procedure.h"

std::span<const ProcedureBinding> procedures_geochronology() { return {}; }
