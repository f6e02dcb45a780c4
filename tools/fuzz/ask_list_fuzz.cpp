// Any bytes as a list literal: the reader answers none or an array within its limits (at most
// 3 levels, 2000 elements in every array, numbers only), which reads back to itself. Nothing
// crashes and the recursion stays within 4 list levels.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ask/literal.h"
#include "json.h"

namespace {

void check_list(const Json& value, std::size_t depth) {
  if (value.is_number()) return;
  if (!value.is_array() || depth >= 3 || value.items().size() > ASK_LIST_MAX_ITEMS) std::abort();
  for (const Json& item : value.items()) check_list(item, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::optional<Json> list = ask_parse_list(text);
  if (!list) return 0;
  if (!list->is_array()) std::abort();
  check_list(*list, 0);
  std::size_t depth = ask_list_depth(*list);
  if (depth < 1 || depth > 3) std::abort();
  // The written list is JSON and a list literal again, equal to itself.
  std::optional<Json> again = ask_parse_list(json_write(*list));
  if (!again || !(*again == *list)) std::abort();
  (void)ask_values_agree(*list, *list, false);
  return 0;
}
