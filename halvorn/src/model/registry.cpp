/*
 * Builds the single process-wide Model lazily with double-checked locking: an acquire load serves
 * the fast path, the mutex serializes builders, and the release store publishes the finished Model
 * to later readers.
 */
#include "model/registry.h"

#include <utility>

#include "lib/finish.h"
#include "model/dispatch.h"
#include "panic.h"
#include "qor-assets.h"

Model init_model(PackLoaded (*loader)()) {
  PackLoaded loaded = loader();
  if (!loaded.ok()) qor_panic("the bundled model data is valid: " + finish_debug_quoted(loaded.error));
  Model model = std::move(*loaded.model);
  model.native = native_dispatch;
  return model;
}

const Model& ModelSlot::get() {
  if (const Model* ready = model_.load(std::memory_order_acquire)) return *ready;
  std::lock_guard<std::mutex> hold(building_);
  // Checked again under the lock: a thread that waited while another built finds the Model here;
  // relaxed suffices because the mutex orders it.
  if (const Model* ready = model_.load(std::memory_order_relaxed)) return *ready;
  // The destructor runs as get leaves this scope, so a build that ends by an exception is counted
  // as well.
  struct Count {
    std::atomic<int>& builds;
    ~Count() { builds.fetch_add(1, std::memory_order_relaxed); }
  } count{builds_};
  // Kept until the process ends: threads may still read it while the program shuts down.
  const Model* built = new Model(init_model(loader_));
  model_.store(built, std::memory_order_release);
  return *built;
}

const Model& shared_model() {
  // Never destroyed: a thread may still ask for the model while the program exits.
  static ModelSlot* slot = new ModelSlot(load_pack);
  return slot->get();
}

std::span<const ModelEntry> model_registry() {
  static const ModelEntry REGISTRY[] = {{"halvorn", shared_model, [] {
                                           auto bytes = asset_get("halvorn.model.json");
                                           if (!bytes) return std::string_view();
                                           return std::string_view(reinterpret_cast<const char*>(bytes->data()),
                                                                   bytes->size());
                                         }()}};
  return REGISTRY;
}
