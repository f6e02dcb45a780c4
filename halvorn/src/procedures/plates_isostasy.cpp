// Plate tectonics, isostasy and palaeomagnetism procedures.
#include "lib/procedure.h"

std::span<const ProcedureBinding> procedures_plates_isostasy() { return {}; }
