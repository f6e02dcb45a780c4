// Sediment settling and stream power procedures.
#include "lib/procedure.h"

std::span<const ProcedureBinding> procedures_sediment() { return {}; }
