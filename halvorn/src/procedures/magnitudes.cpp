// Seismic magnitudes procedures.
#include "lib/procedure.h"

std::span<const ProcedureBinding> procedures_magnitudes() { return {}; }
