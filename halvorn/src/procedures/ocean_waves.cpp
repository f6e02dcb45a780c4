// Ocean pressure, depth and waves procedures.
#include "lib/procedure.h"

std::span<const ProcedureBinding> procedures_ocean_waves() { return {}; }
