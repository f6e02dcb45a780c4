// Any bytes as the catalog and as the model document: each reader answers records or an error text, never both
// and never neither.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "data/data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  DataRead<std::vector<IndexModel>> index = data_read_index(text);
  if (index.ok() == !index.error.empty()) std::abort();
  DataRead<ModelData> model = data_read_model(text);
  if (model.ok() == !model.error.empty()) std::abort();
  return 0;
}
