// Models for the question reader's tests: the fixture pack and the program's own pack, each loaded
// once and kept for the whole test run (the reader's cache knows a Model by its address).
#pragma once

#include <string>

#include "pack/pack.h"

// The fixture pack tests/fixtures/ask_pack.json: a formula capability and two procedures, one
// without keywords or topic, one with an optional input.
const Model& ask_fixture_model();
// The embedded pack document of the program.
const Model& ask_real_model();
// A pack document's text read from a file under tests/fixtures.
std::string ask_fixture_text(const std::string& name);
