// The display side's two documents, compiled into the program: the catalog (the maker's models with their topics
// and capabilities) and the model document (each capability's display data and explanation templates). Each is
// read once, on first use, into plain records that live until the process ends and are only read afterwards.
//
// Both are read strictly: every record is a JSON object whose keys may come in any order; a key the record does
// not list is skipped with its value; a listed key given twice, a required key that is missing and a value of the
// wrong JSON type are errors that say so ("duplicate field `name`", "missing field `name`", "invalid type: integer
// `5`, expected a string"), followed by " at " and where the fault lies (caps.heat_index.eq[0][1]).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "json.h"

// ---------------------------------------------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------------------------------------------

// A capability of a catalog topic: key, name and kind ("procedure" or "formula"), written as a JSON array of
// exactly three texts.
struct CapTriple {
  std::string key;
  std::string name;
  std::string kind;
  bool operator==(const CapTriple&) const = default;
};

// A topic of a catalog entry; both keys required.
struct IndexTopic {
  std::string name;  // shown unchanged ("Applied meteorology")
  std::vector<CapTriple> caps;
  bool operator==(const IndexTopic&) const = default;
};

// One model of the catalog; every key required.
struct IndexModel {
  std::string id;
  std::string display;
  std::string field;
  std::string summary;  // one line
  std::string version;
  std::vector<IndexTopic> topics;  // in display order
  bool operator==(const IndexModel&) const = default;
};

// One run of a capability's plain-text equation: its text and where it sits, written as [text, position].
inline constexpr std::uint8_t EQ_BASELINE = 0;
inline constexpr std::uint8_t EQ_RAISED = 1;
inline constexpr std::uint8_t EQ_LOWERED = 2;
struct EqRun {
  std::string text;
  std::uint8_t position = EQ_BASELINE;
  bool operator==(const EqRun&) const = default;
};

// An output of a capability; every key optional (empty text).
struct Output {
  std::string symbol;
  std::string meaning;  // with its unit in parentheses: "heat index (K)"
  std::string unit;     // SI unit text; empty for a dimensionless output
  bool operator==(const Output&) const = default;
};

// A worked-example value of one input, written as [value text, unit text].
struct ExampleValue {
  std::string value;
  std::string unit;
  bool operator==(const ExampleValue&) const = default;
};

// A node of a typeset formula, kept as the JSON value read: an array whose first element is its tag. The math
// typesetter checks and lays it out; the reader takes any JSON value here.
using MathNode = Json;

// A capability's display data; only `name` is required.
struct CapData {
  std::string name;
  std::string kind;
  std::string purpose;
  std::vector<EqRun> eq;
  std::vector<std::string> conditions;
  std::vector<Output> outputs;
  std::string question;  // the documented worked-example question
  std::optional<MathNode> math;
  std::vector<std::optional<MathNode>> cond_math;  // item i belongs to condition i; null items kept as none
  std::map<std::string, ExampleValue> example;     // input symbol to its worked-example value
  std::optional<std::string> target;               // symbol solved for in formula mode
  bool operator==(const CapData&) const = default;
};

// A capability's explanation templates; both optional (empty text).
struct Explain {
  std::string short_text;  // the document's "short": one sentence
  std::string standard;    // a paragraph
  bool operator==(const Explain&) const = default;
};

// The model document as the desktop keeps it. "field", "summary" and "topics" of the document are not kept: the
// desktop takes them from the model's catalog entry.
struct ModelData {
  std::string id;       // required
  std::string dist;     // optional
  std::string display;  // required
  std::string version;  // optional
  std::unordered_map<std::string, CapData> caps;      // required
  std::unordered_map<std::string, Explain> explain;  // optional
  bool operator==(const ModelData&) const = default;
};

// ---------------------------------------------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------------------------------------------

// A record read from a document, or the reason it could not be.
template <class T>
struct DataRead {
  std::optional<T> value;
  std::string error;
  bool ok() const { return value.has_value(); }
};

// The catalog: a JSON array of IndexModel objects, every one of them kept.
DataRead<std::vector<IndexModel>> data_read_index(std::string_view text);

// The model document: one JSON object read as ModelData.
DataRead<ModelData> data_read_model(std::string_view text);

// ---------------------------------------------------------------------------------------------------------------
// The program's documents
// ---------------------------------------------------------------------------------------------------------------

// An installed model as the desktop sees it: its id and its model document's text. The program installs one.
struct DataInstalledModel {
  std::string_view id;
  std::string_view document;
};
std::span<const DataInstalledModel> data_installed_models();

// The catalog entries of the installed models, in catalog order; built on first use from the embedded catalog and
// shared read-only by every thread afterwards. A catalog that cannot be read is a defect of the build: the first
// use panics with "the bundled index is valid: " and the reader's error.
const std::vector<IndexModel>& data_index();

// The catalog entries whose id is one of `installed`, in catalog order (what data_index keeps).
std::vector<IndexModel> data_index_keep(std::vector<IndexModel> catalog, std::span<const DataInstalledModel> installed);

// data_index's work on the catalog `text`: the kept entries, or the panic.
std::vector<IndexModel> data_index_from(std::string_view text, std::span<const DataInstalledModel> installed);

// The model document of installed model `index` (less than the number of installed models), read on first use
// and shared read-only afterwards. A document that cannot be read gives an empty ModelData, without a message; a
// read that runs out of memory throws std::bad_alloc, keeps nothing and is made again on the next call.
const ModelData& data_model(std::size_t index);

// The model document `text` as data_model keeps it: read, or empty when it cannot be read.
ModelData data_model_from(std::string_view text);

// ---------------------------------------------------------------------------------------------------------------
// Lookups
// ---------------------------------------------------------------------------------------------------------------

// The first entry of `index` with this id, or nullptr.
const IndexModel* data_index_entry(std::span<const IndexModel> index, std::string_view id);

// Where a capability stands in a catalog entry: its triple and the name of its topic. The first match in topic
// order, then triple order, wins.
struct CapPlace {
  const CapTriple* cap = nullptr;
  const IndexTopic* topic = nullptr;
};
std::optional<CapPlace> data_find_capability(const IndexModel& model, std::string_view key);

// A capability's display data or explanation templates by key, or nullptr.
const CapData* data_cap(const ModelData& model, std::string_view key);
const Explain* data_explain(const ModelData& model, std::string_view key);
