// The figure request text to the figures' JSON text. The figure driver is not part of this build yet: every
// request answers an empty list of figures.
#include "engine_json.h"

std::string figures_json(const Model&, std::string_view) { return "[]"; }
