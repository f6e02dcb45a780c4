// The pack document compiled into the program.
#include <string_view>

#include "pack/pack.h"
#include "qor-assets.h"

PackLoaded load_pack() {
  auto bytes = asset_get("pack.json");
  if (!bytes) return {std::nullopt, "the program holds no pack document"};
  return pack_load_text(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}
