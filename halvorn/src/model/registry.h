// The model's registration: the one registry record through which the program knows the Halvorn
// model (its id, the accessor of the process-wide Model, its model document) and the one-time
// build of that Model from the embedded pack document, with native_dispatch in its native slot.
#pragma once

#include <atomic>
#include <mutex>
#include <span>
#include <string_view>

#include "pack/pack.h"

// The registry record of a model.
struct ModelEntry {
  std::string_view id;        // "halvorn", as the model document and the catalog name it
  const Model& (*model)();    // the process-wide Model: shared_model
  std::string_view document;  // the embedded model document (JSON text), empty if the program has none
};

// The program's registry: exactly one record, Halvorn's.
std::span<const ModelEntry> model_registry();

// The process-wide Model, built on the first call from any thread (the others wait) and the same
// object on every call after that; read-only, read without locking once built. A build that fails
// is a defect of the program: the calling thread stops with the panic of init_model, nothing is
// kept, and the next call builds again (and, the pack document being part of the program, fails
// again the same way).
const Model& shared_model();

// Builds the Model with `loader` and puts native_dispatch in its native slot; a loader's failure text
// stops the calling thread with the panic
//   the bundled model data is valid: "{failure text, debug quoted}".
// The once-slot runs it; nothing else needs to.
Model init_model(PackLoaded (*loader)());

// A slot that holds one Model once it is built: empty until the first get() builds it with
// init_model on the calling thread while later callers wait; a build that panics leaves the slot
// empty and the panic goes to the caller that ran it. Once filled the Model is never changed, and
// it is freed only with the slot. (std::call_once is not used: after a callable that throws, some
// of its implementations hang the next caller.)
class ModelSlot {
 public:
  explicit ModelSlot(PackLoaded (*loader)()) : loader_(loader) {}
  // The Model goes with its slot; the program's own slot is never destroyed (see shared_model).
  ~ModelSlot() { delete model_.load(std::memory_order_acquire); }
  ModelSlot(const ModelSlot&) = delete;
  ModelSlot& operator=(const ModelSlot&) = delete;

  const Model& get();
  // How many builds have run to the end, successful or not.
  int builds() const { return builds_.load(std::memory_order_relaxed); }

 private:
  PackLoaded (*loader_)();
  std::atomic<const Model*> model_{nullptr};
  std::mutex building_;
  std::atomic<int> builds_{0};
};
