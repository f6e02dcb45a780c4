// The whole reader index of a Model: its word index (ask/index.h), then the documented-question templates
// (ask/forms.h) and the procedure reader's words of every procedure (ask/reader.h), which are read from the
// word index; and the shared index of the installed Model, kept in the process-wide cache.
#pragma once

#include <memory>

#include "ask/index.h"
#include "pack/pack.h"

// The index of the installed Model; ask_build_index_of reads the Model given.
AskIndex ask_build_index();
AskIndex ask_build_index_of(const Model& model);

// The shared index of the installed Model, from the process-wide cache.
std::shared_ptr<const AskIndex> ask_index();
