// Distances on the sphere and ellipsoid procedures.
#include "lib/procedure.h"

std::span<const ProcedureBinding> procedures_distances() { return {}; }
