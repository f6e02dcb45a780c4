// Procedures over sample lists procedures.
#include "lib/procedure.h"

std::span<const ProcedureBinding> procedures_sample_lists() { return {}; }
