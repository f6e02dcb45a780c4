// The method tables of the number, list, tuple, dict and set kinds, which call_method consults by
// the receiver's kind. Each answers Unsupported "method .{}" ("method set.{}" for sets) for a
// name its kind does not have.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "pycore/value.h"

// Bool, Int, BigInt, Float, Complex and Fraction receivers.
PyResult number_method(const Value& receiver, std::string_view name, std::span<const Value> args);
// List and Tuple receivers.
PyResult list_method(const Value& receiver, std::string_view name, std::span<const Value> args);
PyResult tuple_method(const Value& receiver, std::string_view name, std::span<const Value> args);
PyResult dict_method(const Value& receiver, std::string_view name, std::span<const Value> args);
PyResult set_method(const Value& receiver, std::string_view name, std::span<const Value> args);

// Unsupported "method .{}" with the name.
PyError method_unknown(std::string_view name);

// A copy of argument i, or Type "{}() missing an argument" with the method name; shared by the kinds' tables and
// the string methods.
PyResult method_arg(std::span<const Value> args, std::size_t i, std::string_view name);
