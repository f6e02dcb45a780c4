// The formula reader's entry as the ask decision calls it: the readings of the formula
// capabilities among the scored ones, and its notes.
#pragma once

#include "ask/formula_reader.h"

using FormulaReadings = FormulaReaderResult;
