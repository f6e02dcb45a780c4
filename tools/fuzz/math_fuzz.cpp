// Any bytes as a formula tree: when they read as JSON, the check and the probe answer a message or extents (the
// probe's message is the check's when the check fails), and the layout, the line breaking and the condition box
// take even trees the check rejects. Real DejaVu faces on a headless GUI context, installed once.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fonts/fonts.h"
#include "math/typeset.h"
#include "platform/gui.h"

namespace {

GuiContext& gui() {
  static std::unique_ptr<GuiContext> g = [] {
    auto c = GuiContext::create_headless();
    fonts_install(*c);
    c->run_frame([] {});
    return c;
  }();
  return *g;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  JsonParsed parsed = json_parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!parsed.ok()) return 0;
  const Json& tree = *parsed.value;
  std::optional<std::string> problem = typeset_check(tree);
  for (float s : {21.0f, 15.5f}) {
    TypesetProbed p = typeset_probe(gui(), tree, s);
    if (p.ok() == !p.error.empty()) std::abort();
    if (problem && p.error != *problem) std::abort();
    if (p.ok() && !(p.value->width > 0 && std::isfinite(p.value->width))) std::abort();
  }
  GuiTypesetFonts fonts(gui());
  TypesetContext ctx{&fonts, IM_COL32_WHITE, IM_COL32_WHITE};
  typeset_formula_lines(ctx, tree, 300);
  typeset_condition_box(ctx, tree, 120);
  typeset_node(tree, ctx, MathStyle{11, 21, false});
  return 0;
}
