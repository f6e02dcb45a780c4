#include "fonts/fonts.h"

#include <string>

#include "math/typeset.h"
#include "qor-assets.h"
#include "utf8.h"

namespace {

GuiFontData embedded_face(const char* asset) {
  auto bytes = asset_get(asset);
  // The faces are compiled into the program; the build stops without them.
  return GuiFontData{bytes ? *bytes : std::span<const unsigned char>{}, 0};
}

// Symbols the window and the typesetter draw that the documents need not contain: dashes, quotes, bullet,
// ellipsis, primes, arrows, the operators and fences the typesetter knows, and the theme button's sun and moon.
// Not U+FFFD: the toolkit sizes each font's lookup tables by the highest code point it holds, and that one alone
// would more than double the time the atlas takes to build; a missing glyph is drawn as the toolkit's "?".
constexpr std::u32string_view PROGRAM_SYMBOLS =
    U"‐‑‒–—―‘’‚“”„†‡•…‰′″‴‹›⁄€™ℓ←↑→↓↔⇒⇔∂∆∇∈∉∑∏∓∕∖∗∘∙√∝∞∠∧∨∩∪∫∬∭∮∯≈≠≡≤≥≪≫⊕⊗⊙⊔⋅⌈⌉⌊⌋"
    U"−±×÷·‖⟨⟩▸▾▴▶▼●○■□✓✗☀☾";

void add_range(std::vector<bool>& set, char32_t first, char32_t last) {
  for (char32_t c = first; c <= last; ++c) set[c] = true;
}

// Every code point of a JSON document's text, escapes (\uXXXX, with surrogate pairs) included.
void add_document(std::vector<bool>& set, std::string_view text) {
  auto hex4 = [&](std::size_t i) -> int {
    if (i + 4 > text.size()) return -1;
    int v = 0;
    for (std::size_t k = i; k < i + 4; ++k) {
      char c = text[k];
      int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (d < 0) return -1;
      v = v * 16 + d;
    }
    return v;
  };
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'u') {
      int v = hex4(i + 2);
      i += 2;
      if (v < 0) continue;
      i += 4;
      char32_t c = static_cast<char32_t>(v);
      if (v >= 0xD800 && v < 0xDC00 && i + 1 < text.size() && text[i] == '\\' && text[i + 1] == 'u') {
        int lo = hex4(i + 2);
        if (lo >= 0xDC00 && lo < 0xE000) {
          c = 0x10000 + ((static_cast<char32_t>(v) - 0xD800) << 10) + (static_cast<char32_t>(lo) - 0xDC00);
          i += 6;
        }
      }
      if (c < 0x110000) set[c] = true;
      continue;
    }
    if (utf8_sequence_length(text, i) == 0) {
      ++i;
      continue;
    }
    set[utf8_next(text, i)] = true;
  }
}

std::vector<ImWchar> build_glyph_ranges() {
  std::vector<bool> set(0x110000, false);
  add_range(set, 0x20, 0x7E);
  add_range(set, 0xA0, 0x17F);  // Latin-1 and Latin Extended-A
  add_range(set, 0x370, 0x3FF);  // Greek
  for (char32_t c : PROGRAM_SYMBOLS) set[c] = true;
  for (const char* doc : {"halvorn.model.json", "pack.json", "catalog.json"})
    if (auto bytes = asset_get(doc))
      add_document(set, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  // The toolkit's glyph ranges hold 16-bit code points; controls are never drawn.
  for (char32_t c = 0; c < 0x20; ++c) set[c] = false;
  std::fill(set.begin() + 0x7F, set.begin() + 0xA0, false);
  std::vector<ImWchar> ranges;
  for (char32_t c = 0x20; c <= 0xFFFF; ++c) {
    if (!set[c]) continue;
    char32_t last = c;
    while (last < 0xFFFF && set[last + 1]) ++last;
    ranges.push_back(static_cast<ImWchar>(c));
    ranges.push_back(static_cast<ImWchar>(last));
    c = last;
  }
  ranges.push_back(0);
  return ranges;
}

}  // namespace

const std::vector<ImWchar>& fonts_glyph_ranges() {
  static const std::vector<ImWchar> ranges = build_glyph_ranges();
  return ranges;
}

GuiFontDefinitions fonts_definitions() {
  GuiFontDefinitions d = gui_default_fonts();
  d.fonts["sans"] = embedded_face("fonts/DejaVuSans.ttf");
  d.fonts["bold"] = embedded_face("fonts/DejaVuSans-Bold.ttf");
  d.fonts["mono"] = embedded_face("fonts/DejaVuSansMono.ttf");

  auto proportional = d.families.find(GUI_PROPORTIONAL);
  if (proportional != d.families.end()) proportional->second.insert(proportional->second.begin(), "sans");
  auto monospace = d.families.find(GUI_MONOSPACE);
  if (monospace != d.families.end()) {
    monospace->second.insert(monospace->second.begin(), "mono");
    monospace->second.push_back("sans");
  }
  std::vector<std::string> proportional_list;
  if (proportional != d.families.end()) proportional_list = proportional->second;
  auto with_proportional = [&](std::vector<std::string> head) {
    head.insert(head.end(), proportional_list.begin(), proportional_list.end());
    return head;
  };
  d.families[std::string(FONTS_FAMILY_BOLD)] = with_proportional({"bold", "sans"});

  d.fonts["serif"] = embedded_face("fonts/DejaVuSerif.ttf");
  d.fonts["serif-it"] = embedded_face("fonts/DejaVuSerif-Italic.ttf");
  d.fonts["serif-bf"] = embedded_face("fonts/DejaVuSerif-Bold.ttf");
  struct MathFamily {
    std::string_view family;
    const char* first;
  };
  for (MathFamily m : {MathFamily{MATH_FAMILY, "serif"}, MathFamily{MATH_FAMILY_IT, "serif-it"},
                       MathFamily{MATH_FAMILY_BF, "serif-bf"}}) {
    std::vector<std::string> head{m.first};
    if (std::string_view(m.first) != "serif") head.emplace_back("serif");
    d.families[std::string(m.family)] = with_proportional(std::move(head));
  }

  // Each family at the sizes the window draws it at; a size in between is drawn from the next larger one, scaled.
  // Body text (14.5) comes first: it is the default text. The plain-text formula is drawn at 20 and 13.2.
  d.sizes = {14.5f};
  d.family_sizes[std::string(GUI_PROPORTIONAL)] = {14.5f, 12.0f, 14.0f, 20.0f};
  d.family_sizes[std::string(GUI_MONOSPACE)] = {14.0f};
  d.family_sizes[std::string(FONTS_FAMILY_BOLD)] = {11.5f, 14.5f, 22.0f};
  // Formulas at 21 and conditions at 15.5; scripts, limits and enlarged operators are drawn scaled.
  d.family_sizes[std::string(MATH_FAMILY)] = {15.5f, 21.0f};
  d.family_sizes[std::string(MATH_FAMILY_IT)] = {15.5f, 21.0f};
  d.family_sizes[std::string(MATH_FAMILY_BF)] = {21.0f};
  d.glyph_ranges = fonts_glyph_ranges();
  return d;
}

void fonts_install(GuiContext& gui) { gui.set_fonts(fonts_definitions()); }
