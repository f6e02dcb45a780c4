// The orders of the reader's stages.
#include "ask/order.h"

void ask_sort_input_pairs(std::vector<std::pair<std::string, std::string>>& pairs) {
  // std::pair's operator< orders by type, then by kind, each bytewise; the stable sort keeps equal
  // pairs in the order they were added.
  std::stable_sort(pairs.begin(), pairs.end());
}

std::vector<AskLabel> ask_sorted_labels(const Model& model) {
  std::vector<AskLabel> out;
  out.reserve(model.labels.size());
  for (const auto& [phrase, label] : model.labels) out.push_back({phrase, label.kind, label.role});
  std::stable_sort(out.begin(), out.end(), [](const AskLabel& a, const AskLabel& b) {
    if (a.phrase != b.phrase) return a.phrase < b.phrase;
    if (a.kind != b.kind) return a.kind < b.kind;
    return a.role < b.role;
  });
  return out;
}

std::optional<std::size_t> ask_asked_output(const std::vector<std::pair<std::uint64_t, std::string>>& outputs) {
  std::vector<std::size_t> order(outputs.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  // Positions are sorted by count descending and ties keep output order, so order[0] is the first
  // output with the greatest count.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return outputs[a].first > outputs[b].first; });
  if (order.empty() || outputs[order[0]].first == 0) return std::nullopt;
  // Counts (2, 5, 5) give order [1, 2, 0]; the top 5 is not above the second 5, so there is no
  // asked output.
  if (order.size() > 1 && outputs[order[0]].first <= outputs[order[1]].first) return std::nullopt;
  return order[0];
}
