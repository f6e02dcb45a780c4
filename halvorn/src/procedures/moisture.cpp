// Atmospheric moisture procedures.
#include "lib/procedure.h"

std::span<const ProcedureBinding> procedures_moisture() { return {}; }
