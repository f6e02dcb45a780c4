// Seawater properties procedures.
#include "lib/procedure.h"

std::span<const ProcedureBinding> procedures_seawater() { return {}; }
