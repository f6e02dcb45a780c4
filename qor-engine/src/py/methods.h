// Methods by name: the one entry for every method call on a runtime value.
#pragma once

#include <span>
#include <string_view>

#include "pycore/value.h"

// Calls the method `name` on the receiver with positional arguments. The receiver's kind decides
// which table answers; a List, Dict or Set receiver is changed in place (every holder sees it).
PyResult call_method(const Value& receiver, std::string_view name, std::span<const Value> args);
