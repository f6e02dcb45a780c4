// Seismology procedures.
#include "lib/procedure.h"

std::span<const ProcedureBinding> procedures_seismology() { return {}; }
