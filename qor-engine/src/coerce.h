// Input coercion: a request input converted to the type its input declares, as the native
// dispatcher receives it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// One edge of an Edges input: two node names (trimmed, not empty) and an optional finite weight;
// in one Edges value either every edge has a weight or none has.
struct CoercedEdge {
  std::string u;
  std::string v;
  std::optional<double> weight;
  bool operator==(const CoercedEdge&) const = default;
};

// The variants of a CoercedValue, in tag order.
enum class CoercedTag : std::uint8_t { Number, Integer, Text, Bool, Vector, Matrix, Edges };

// An input converted to its declared type:
// - Number: a double in SI units (number inputs, converted through their kind and unit);
// - Integer: a signed 64-bit integer;
// - Text: a text;
// - Bool: true or false;
// - Vector: finite doubles, possibly none;
// - Matrix: rows of finite doubles, at least one row, every row as long as the first (not empty);
// - Edges: edges, possibly none.
struct CoercedValue {
  using Matrix = std::vector<std::vector<double>>;
  using Edges = std::vector<CoercedEdge>;
  // Alternatives in CoercedTag order.
  std::variant<double, std::int64_t, std::string, bool, std::vector<double>, Matrix, Edges> data;

  CoercedTag tag() const { return static_cast<CoercedTag>(data.index()); }
  bool operator==(const CoercedValue&) const = default;

  static CoercedValue number(double si) { return {decltype(data)(std::in_place_index<0>, si)}; }
  static CoercedValue integer(std::int64_t n) { return {decltype(data)(std::in_place_index<1>, n)}; }
  static CoercedValue text(std::string t) { return {decltype(data)(std::in_place_index<2>, std::move(t))}; }
  static CoercedValue boolean(bool b) { return {decltype(data)(std::in_place_index<3>, b)}; }
  static CoercedValue vector(std::vector<double> xs) { return {decltype(data)(std::in_place_index<4>, std::move(xs))}; }
  static CoercedValue matrix(Matrix rows) { return {decltype(data)(std::in_place_index<5>, std::move(rows))}; }
  static CoercedValue edges(Edges es) { return {decltype(data)(std::in_place_index<6>, std::move(es))}; }
};
