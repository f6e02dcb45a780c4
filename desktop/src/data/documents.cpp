// The program's own documents: which models are installed, the catalog entries kept for them and their model
// documents, each read once.
#include <atomic>
#include <memory>
#include <mutex>

#include "data/data.h"
#include "panic.h"
#include "qor-assets.h"

namespace {

std::string_view data_asset_text(std::string_view name) {
  auto bytes = asset_get(name);
  if (!bytes) return {};
  return {reinterpret_cast<const char*>(bytes->data()), bytes->size()};
}

}  // namespace

std::span<const DataInstalledModel> data_installed_models() {
  static const DataInstalledModel installed[] = {{"halvorn", data_asset_text("halvorn.model.json")}};
  return installed;
}

std::vector<IndexModel> data_index_keep(std::vector<IndexModel> catalog,
                                        std::span<const DataInstalledModel> installed) {
  std::vector<IndexModel> kept;
  for (IndexModel& entry : catalog) {
    for (const DataInstalledModel& m : installed) {
      if (entry.id == m.id) {
        kept.push_back(std::move(entry));
        break;
      }
    }
  }
  return kept;
}

std::vector<IndexModel> data_index_from(std::string_view text, std::span<const DataInstalledModel> installed) {
  DataRead<std::vector<IndexModel>> read = data_read_index(text);
  // The catalog is a constant of the build: one that cannot be read is a defect of the build, not of any input.
  if (!read.ok()) qor_panic("the bundled index is valid: " + read.error);
  return data_index_keep(std::move(*read.value), installed);
}

const std::vector<IndexModel>& data_index() {
  static const std::vector<IndexModel> index = data_index_from(data_asset_text("catalog.json"), data_installed_models());
  return index;
}

const ModelData& data_model(std::size_t index) {
  // Empty until a build has finished; a build that fails (memory runs out) leaves it empty for the next call.
  // std::call_once is not used: when memory has run out, its exception cannot be carried out of the system's
  // once-routine and the process aborts.
  struct Slot {
    std::mutex building;
    std::atomic<const ModelData*> data{nullptr};
    ~Slot() { delete data.load(std::memory_order_acquire); }
  };
  static const std::span<const DataInstalledModel> installed = data_installed_models();
  static const std::unique_ptr<Slot[]> slots(new Slot[installed.size()]);
  qor_assert(index < installed.size(), "a model document is asked for by the index of an installed model");
  Slot& slot = slots[index];
  if (const ModelData* ready = slot.data.load(std::memory_order_acquire)) return *ready;
  std::lock_guard<std::mutex> hold(slot.building);
  if (const ModelData* ready = slot.data.load(std::memory_order_relaxed)) return *ready;
  const ModelData* built = new ModelData(data_model_from(installed[index].document));
  slot.data.store(built, std::memory_order_release);
  return *built;
}

ModelData data_model_from(std::string_view text) {
  DataRead<ModelData> read = data_read_model(text);
  return read.ok() ? std::move(*read.value) : ModelData{};
}

const IndexModel* data_index_entry(std::span<const IndexModel> index, std::string_view id) {
  for (const IndexModel& entry : index)
    if (entry.id == id) return &entry;
  return nullptr;
}

std::optional<CapPlace> data_find_capability(const IndexModel& model, std::string_view key) {
  for (const IndexTopic& topic : model.topics)
    for (const CapTriple& cap : topic.caps)
      if (cap.key == key) return CapPlace{&cap, &topic};
  return std::nullopt;
}

const CapData* data_cap(const ModelData& model, std::string_view key) {
  auto it = model.caps.find(std::string(key));
  return it == model.caps.end() ? nullptr : &it->second;
}

const Explain* data_explain(const ModelData& model, std::string_view key) {
  auto it = model.explain.find(std::string(key));
  return it == model.explain.end() ? nullptr : &it->second;
}
