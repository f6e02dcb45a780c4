// The SVG document of a figure: the fixed 520 x 340 root with its stylesheet of 30 rules, an
// accessible title and description, ids unique among the figures of one answer, and the escaping
// of every text written into a document.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "figures/records.h"

// The most figures one answer holds.
inline constexpr std::size_t FIG_MAX_FIGURES = 4;

// The stylesheet every figure document embeds, 30 rules with no white space (1262 bytes).
extern const std::string_view FIG_STYLESHEET;

// Wraps a figure kind's body into the n-th document of the answer and appends the Figure: slug
// "{base}-live-{n}", document id "qorr-{base}-{n}" (the base escaped), title and caption escaped
// into the document, every "CLIPID" of the body replaced by the id followed by "-k". An absent
// body, or a list that already holds 4 figures, changes nothing.
void fig_svg_document(std::string_view suffix, std::string_view slug_base, std::vector<Figure>& figures,
                      const std::optional<FigureBody>& body);

// The text made safe for SVG text content and double-quoted attributes: "&", "<", ">" and the
// double quote as entities; every character XML 1.0 forbids (U+0000-U+0008, U+000B, U+000C,
// U+000E-U+001F, U+FFFE, U+FFFF) and every ill-formed UTF-8 sequence as U+FFFD; the apostrophe
// and all else unchanged.
std::string fig_xml_escape(std::string_view text);
void fig_xml_escape_append(std::string& out, std::string_view text);

// fig_xml_escape for an attribute value that must read back exactly: tab, line feed and carriage
// return are written as character references, which the reader's attribute normalisation keeps.
void fig_xml_attr_escape_append(std::string& out, std::string_view text);
