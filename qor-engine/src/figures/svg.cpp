/*
 * Turns a figure kind's body into a complete SVG document and escapes the text written into it.
 * fig_svg_document builds the root with the embedded stylesheet and a title and description that
 * the root's aria attributes point to. Their ids come from the slug base and the figure's place in
 * the list. It then copies the body in, with each "CLIPID" swapped for the clip id. The title, the
 * caption and the base go through the escape functions, which all rest on fig_xml_escape_append.
 */
#include "figures/svg.h"

#include "figures/chars.h"
#include "utf8.h"

// Thirty rules, selector then declarations, with no white space between or inside them.
const std::string_view FIG_STYLESHEET =
    ".qorp-g{stroke:#8a879455;stroke-width:1}"
    ".qorp-f{fill:none;stroke:#8a8794}"
    ".qorp-t{fill:#85828f;font-family:ui-monospace,Menlo,Consolas,monospace;font-size:14px}"
    ".qorp-l{fill:#7f7c8a;font-size:15px;font-weight:600}"
    ".qorp-c{fill:none;stroke:#e0306f;stroke-width:2.6;stroke-linejoin:round;stroke-linecap:round}"
    ".qorp-c2,.qorp-c3,.qorp-c4{fill:none;stroke-width:2.4;stroke-linejoin:round;stroke-linecap:round}"
    ".qorp-c2{stroke:#18a874}"
    ".qorp-c3{stroke:#7a5cf0}"
    ".qorp-c4{stroke:#8a8794;stroke-width:1.8}"
    ".qorp-m{fill:#18a874;stroke:#8a8794;stroke-width:1}"
    ".qorp-mt{fill:#18a874;font-family:ui-monospace,Menlo,Consolas,monospace;font-size:15px;font-weight:600}"
    ".qorp-d{fill:#e0306f}"
    ".qorp-d2{fill:#18a874}"
    ".qorp-d3{fill:#7a5cf0}"
    ".qorp-d4{fill:#8a8794}"
    ".qorp-b{fill:#e0306f99}"
    ".qorp-b2{fill:#18a87499}"
    ".qorp-b3{fill:#7a5cf099}"
    ".qorp-b4{fill:#8a879473}"
    ".qorp-s{fill:#e0306f40}"
    ".qorp-s2{fill:#18a87440}"
    ".qorp-s3{fill:#7a5cf040}"
    ".qorp-s4{fill:#8a879440}"
    ".qorp-bt{fill:#7f7c8a;font-size:13px;font-weight:600}"
    ".qorp-lt{fill:#7f7c8a;font-size:13px}"
    ".qorp-k{fill:none;stroke:#8a8794;stroke-width:2}"
    ".qorp-vt{fill:#18a874;font-family:ui-monospace,Menlo,Consolas,monospace;font-size:13px}"
    ".qorp-hp{fill:#e0306f}"
    ".qorp-hn{fill:#7a5cf0}"
    ".qorp-ht{fill:#7f7c8a;font-family:ui-monospace,Menlo,Consolas,monospace}";

namespace {

// Characters XML 1.0 does not allow in a document, even as references.
bool xml_forbidden(char32_t c) {
  return (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D) || c == 0xFFFE || c == 0xFFFF;
}

}  // namespace

void fig_xml_escape_append(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size());
  std::size_t i = 0;
  // ASCII bytes are handled one at a time; tab, line feed and carriage return pass unchanged. A
  // longer sequence is measured with utf8_sequence_length and, when well formed, copied as its
  // original bytes unless it decodes to U+FFFE or U+FFFF. An ill-formed byte yields one U+FFFD,
  // and the scan resumes at the next byte.
  while (i < text.size()) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      switch (b) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
          if (xml_forbidden(b)) {
            out += "\xEF\xBF\xBD";
          } else {
            out += static_cast<char>(b);
          }
      }
      ++i;
      continue;
    }
    std::size_t n = utf8_sequence_length(text, i);
    if (n == 0) {
      // An ill-formed byte would make the whole document unreadable.
      out += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    std::size_t next = 0;
    char32_t c = fig_char_at(text, i, next);
    if (xml_forbidden(c)) {
      out += "\xEF\xBF\xBD";
    } else {
      out.append(text.substr(i, n));
    }
    i += n;
  }
}

std::string fig_xml_escape(std::string_view text) {
  std::string out;
  fig_xml_escape_append(out, text);
  return out;
}

void fig_xml_attr_escape_append(std::string& out, std::string_view text) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only tab, line feed and carriage return are split out, so "a\tb" becomes "a&#9;b". Each
    // stretch between them still goes through the text escape.
    const char* ref = text[i] == '\t' ? "&#9;" : text[i] == '\n' ? "&#10;" : text[i] == '\r' ? "&#13;" : nullptr;
    if (!ref) continue;
    fig_xml_escape_append(out, text.substr(start, i - start));
    out += ref;
    start = i + 1;
  }
  fig_xml_escape_append(out, text.substr(start));
}

void fig_svg_document(std::string_view suffix, std::string_view slug_base, std::vector<Figure>& figures,
                      const std::optional<FigureBody>& body) {
  if (!body) return;
  std::string caption = body->caption;
  caption += suffix;
  std::size_t n = figures.size();
  // The caption already carries the suffix. The number counts from 1: with two figures already
  // held and base "beam", the new figure gets slug "beam-live-3", id "qorr-beam-3" and clip id
  // "qorr-beam-3-k".
  if (n >= FIG_MAX_FIGURES) return;
  std::string number = std::to_string(n + 1);

  std::string slug(slug_base);
  slug += "-live-";
  slug += number;
  // The id goes into attributes and url() references: the base is escaped like any text.
  std::string id = "qorr-";
  fig_xml_attr_escape_append(id, slug_base);
  id += '-';
  id += number;
  std::string clip = id + "-k";

  std::string svg;
  svg.reserve(FIG_STYLESHEET.size() + body->body.size() + body->title.size() + caption.size() + 512);
  svg += "<svg class=\"qorp\" viewBox=\"0 0 520 340\" role=\"img\" aria-labelledby=\"";
  svg += id;
  svg += "-t\" aria-describedby=\"";
  svg += id;
  svg += "-d\" xmlns=\"http://www.w3.org/2000/svg\" font-family=\"system-ui, sans-serif\" font-size=\"12\" "
         "width=\"520\" height=\"340\"><style>";
  svg += FIG_STYLESHEET;
  svg += "</style><title id=\"";
  svg += id;
  svg += "-t\">";
  fig_xml_escape_append(svg, body->title);
  svg += "</title><desc id=\"";
  svg += id;
  svg += "-d\">";
  fig_xml_escape_append(svg, caption);
  svg += "</desc>";
  std::string_view rest = body->body;
  // Each "CLIPID" found is stepped over by its six characters, so every occurrence is replaced
  // once and the inserted clip id is never searched again.
  for (std::size_t at; (at = rest.find("CLIPID")) != std::string_view::npos;) {
    svg += rest.substr(0, at);
    svg += clip;
    rest.remove_prefix(at + 6);
  }
  svg += rest;
  svg += "</svg>";

  // The Figure keeps the plain title, while the document holds the escaped one.
  figures.push_back(Figure{std::move(slug), body->title, std::move(svg), std::move(caption)});
}
