// The pack document and the model: the model's machine-readable description (quantity kinds,
// capabilities with their declared inputs and outputs, formula records, the question reader's
// labels, terms and documented question forms, the model's id and version) read once into the
// `Model` that every solve, capability form, question and figure sweep reads.
//
// The loader's member readers are lenient: a text member that is absent or not a JSON string is
// the empty text, a list member that is not an array an empty list, a flag that is not a JSON
// boolean its default. Only the members named in load_pack's failure list fail the load.
//
// The `Model` is built once per process by the procedure library's model initialiser, which then
// fills its native slot; afterwards it is read-only and shared by every thread without locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "expr/expr.h"
#include "json.h"
#include "units/units.h"

// The model's native slot, by its type alone: the native call's records (engine/native.h) and the coerced inputs
// (engine/coerce.h) are built on the pack's input declarations, so the pack names them without including them.
struct CoercedValue;
struct NativeResult;

// The arguments table: input symbol to the coerced input, holding exactly the inputs the request
// gave and the engine accepted (absent optional inputs are missing).
using NativeArgs = std::map<std::string, CoercedValue>;

// The model's native dispatcher: capability key and arguments to an answer. It reports every
// failure through the answer and never fails otherwise.
using NativeDispatch = NativeResult (*)(const std::string& key, const NativeArgs& args);

// Hash maps of the model, looked up with a std::string_view without a temporary std::string.
struct PackHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
template <class T>
using PackMap = std::unordered_map<std::string, T, PackHash, std::equal_to<>>;

// A quantity kind.
struct Kind {
  std::string name;
  std::string unit;         // the SI unit text, a unit expression ("kg/m^3"); "1" for dimensionless kinds
  Dimension dim{};          // exponents of kg, m, s, A, K, mol, cd, rad
  bool difference = false;  // an interval (temperature_difference): conversion applies no offset
};

// A declared bound of an input: the double and its canonical text ("5" for 5, "2.5" for 2.50,
// "100.0" for 1e2).
struct InputBound {
  double value = 0.0;
  std::string text;
  bool operator==(const InputBound&) const = default;
};

// A declared input of a capability.
struct InputSpec {
  std::string symbol;   // the input's name in requests ("rho_c")
  std::string kind;     // a Kind name, or "number"
  std::string meaning;  // words for the input ("crustal density")
  bool required = true;
  std::string type;  // "" or "number" (a number), "choice", "integer", "vector", "matrix", "edges", "boolean", "text"
  std::vector<std::string> choices;  // the allowed texts of a "choice" input
  std::optional<InputBound> min;
  std::optional<InputBound> max;
  std::optional<std::uint64_t> min_length;  // list length bounds
  std::optional<std::uint64_t> max_length;
};

// A declared output of a capability.
struct OutputSpec {
  std::optional<ExprNode> expr;  // the output's formula; only for a procedure that is not native
  std::string symbol;
  std::string kind;     // a Kind name, or "number"
  std::string meaning;  // "root depth below the normal crust (m)"
};

// A condition checked before solving: `diff` evaluated on the SI inputs, compared with zero by
// `op`; `text` is shown in a refusal.
struct Condition {
  std::string text;
  ExprNode diff;
  std::string op;
};

// A residual equation: lhs - rhs must vanish.
struct Equation {
  ExprNode lhs;
  ExprNode rhs;
};

// A capability, fields in the order the loader reads them.
struct Procedure {
  std::vector<InputSpec> inputs;
  std::vector<OutputSpec> outputs;
  std::vector<Condition> conditions;
  std::vector<Equation> equations;
  std::string key;      // "airy_isostasy"
  std::string name;     // "Mountain root by Airy isostasy"
  std::string method;   // the formula text shown as the result's equation
  std::string primary;  // the symbol of the main output
  std::vector<std::string> assumptions;
  std::string structured_example;  // the worked call shown in NEEDS_INPUT messages
  bool native = false;             // answered by the model's native dispatcher
  std::string topic;
  std::vector<std::string> keywords;
  std::vector<std::string> templates;
  std::vector<std::string> questions;

  // Input and output positions by symbol (the first of equal symbols); built by the loader.
  PackMap<std::size_t> input_index;
  PackMap<std::size_t> output_index;
};

// The default of a relation's symbol.
struct SymbolDefault {
  double value = 0.0;
  std::string unit;
  std::optional<std::string> assumption;
  std::vector<std::string> unless;
};

// One symbol of a relation.
struct RelationSymbol {
  std::string name;
  std::optional<SymbolDefault> default_;
  std::string role = "plain";
  std::string sign = "any";
  std::string kind;
  std::string desc;
};

// One solved form of a relation for a quantity.
struct RelationForm {
  std::optional<ExprNode> alt;
  std::vector<ExprNode> variants;
  ExprNode form;
  std::vector<ExprNode> terms;
  std::vector<ExprNode> bounded_terms;
};

// A formula record, solved by the formula branch; fields in reading order.
struct Relation {
  std::vector<RelationSymbol> symbols;       // in the order of the record's "order" list
  PackMap<std::vector<RelationForm>> forms;  // quantity symbol to its forms; no order
  std::string key;
  std::string name;
  std::string equation;
  std::string lhs;
  std::vector<std::string> assumptions;
  std::vector<std::string> requires_;  // the record's "requires"
  std::vector<std::string> excludes;
  bool dimensions_consistent = false;
  std::vector<ExprNode> residual_terms;
  std::vector<ExprNode> residual_bounded;
  std::string family;
  std::vector<std::string> examples;

  // Symbol positions by name (the first of equal names); built by the loader.
  PackMap<std::size_t> symbol_index;
};

// A label phrase of the question reader: the kind it names and its role.
struct PackLabel {
  std::string kind;
  std::string role;
};

// The model: one per process.
struct Model {
  PackMap<Kind> kinds;                // by kind name; no order
  std::vector<Relation> relations;    // in pack order
  std::vector<Procedure> procedures;  // in pack order
  PackMap<PackLabel> labels;          // by phrase; no order
  std::string model;                  // the model id ("halvorn")
  std::string distribution;           // "halvorn-qorven"
  std::string version;                // "1.0.3"
  Json terms;                         // the question reader's term lists, as stored
  std::vector<Json> forms;            // documented question forms, in pack order
  NativeDispatch native = nullptr;    // filled by the model initialiser; empty after loading

  // Procedure and relation positions by key (the first of equal keys); built by the loader.
  PackMap<std::size_t> procedure_index;
  PackMap<std::size_t> relation_index;
};

// The answer of the loader: the model, or the failure text.
struct PackLoaded {
  std::optional<Model> model;
  std::string error;
  bool ok() const { return model.has_value(); }
};

// Loads the pack document compiled into the program (the embedded document "pack.json"); fails
// with "the program holds no pack document" when the program was built without one.
PackLoaded load_pack();

// Loads a pack document from its text. Any bytes give a model or one of these texts, the first
// met in reading order:
//   the JSON reader's message with line and column: the text is not JSON;
//   "no kinds": "kinds" absent or not an object;
//   "bad dimension of {kind}": a kind's dimension text does not read;
//   "no relations": "relations" absent or not an array;
//   "no symbols": a relation's "symbols" absent or not an object;
//   "{relation key}: unknown symbol {name}": a name of "order" that "symbols" lacks;
//   "{relation key}: bad default": a default "value" absent or neither number nor string;
//   "could not convert string to float: '{text}'": a default "value" text (trimmed) that is not a
//     finite decimal number;
//   "no forms": a relation's "forms" absent or not an object;
//   "bad forms": a member of "forms" is not an array;
//   "expected a list": a list of expressions absent or not an array;
//   the expression parser's texts: an expression that is not a valid tree.
// The native slot of the model is empty.
PackLoaded pack_load_text(std::string_view text);

// Rebuilds the position indexes of a model and of its procedures and relations (the loader does
// this; a model assembled by hand needs it before the lookups below find anything fast).
void pack_index(Model& model);

// Lookups; nullptr when there is none. Hash lookups through the indexes, falling back to a scan
// when an index does not match its list.
const Procedure* pack_find_procedure(const Model& model, std::string_view key);
const Kind* pack_find_kind(const Model& model, std::string_view name);
const Relation* pack_find_relation(const Model& model, std::string_view key);
const PackLabel* pack_find_label(const Model& model, std::string_view phrase);
const InputSpec* pack_find_input(const Procedure& procedure, std::string_view symbol);
const OutputSpec* pack_find_output(const Procedure& procedure, std::string_view symbol);
const RelationSymbol* pack_find_symbol(const Relation& relation, std::string_view name);

// The member readers of the pack document, each on a JSON object and a member name.
// The member's text when it is a string, else the empty text.
std::string pack_text(const Json& object, std::string_view key);
// The string elements of the member when it is an array (other elements skipped), else none.
std::vector<std::string> pack_texts(const Json& object, std::string_view key);
// The member, an array, parsed as expressions in order; "expected a list" when it is absent or
// not an array, else the first expression failure.
ExprListParsed pack_expr_list(const Json& object, std::string_view key);
