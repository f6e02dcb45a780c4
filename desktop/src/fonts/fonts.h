// The window's fonts: six embedded DejaVu faces registered with the GUI context under short names and arranged into
// families with fallback lists, so that proportional and monospace text, bold headings and the typesetter's three
// math styles each find their glyphs.
//
// Fonts: "sans" (DejaVu Sans), "bold" (DejaVu Sans Bold), "mono" (DejaVu Sans Mono), "serif", "serif-it",
// "serif-bf" (DejaVu Serif Book, Italic and Bold). Families, first to last:
//   proportional  sans, then the toolkit's own proportional fonts
//   monospace     mono, then the toolkit's own monospace fonts, then sans
//   bold          bold, sans, then the whole proportional list
//   math          serif, then the whole proportional list
//   math-it       serif-it, serif, then the whole proportional list
//   math-bf       serif-bf, serif, then the whole proportional list
// There is no family named after a font.
#pragma once

#include <string_view>
#include <vector>

#include "platform/gui.h"

inline constexpr std::string_view FONTS_FAMILY_BOLD = "bold";

// The definitions fonts_install gives a context: the fonts and families above, each family prepared at the
// sizes the window draws it at (the math families at their two sizes, drawn scaled for the others), for the
// characters the program can show.
GuiFontDefinitions fonts_definitions();

// Installs the fonts and families into the context; they take effect at its next frame. A second call changes
// nothing.
void fonts_install(GuiContext& gui);

// The characters the program can show, as the toolkit's glyph ranges (pairs of first and last code point, then 0):
// printable Latin-1, Latin Extended-A and Greek for typed text, the symbols of the window and the typesetter,
// and every character of the embedded documents.
const std::vector<ImWchar>& fonts_glyph_ranges();
