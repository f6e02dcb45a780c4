/*
 * Parses one figure document with libxml2 and holds it to what the figure writer emits. svg_check
 * sends the parser's messages to on_error through a thread-local pointer, then copies the libxml
 * tree into owned SvgNode values with build. It compares the document's opening text byte for byte
 * and checks its first three children. Walk then visits every element, collecting classes, ids,
 * clipPath ids and url(#...) references, and the references are resolved only after the whole
 * walk. svg_check_answer runs this per document and then requires every id to be unique across the
 * set.
 */
#include "svg_check.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>

#include "figures/svg.h"
#include "json.h"

// [SECTION] Tree

std::optional<std::string> SvgNode::attr(std::string_view key) const {
  // Linear scan in document order; the first attribute with the key wins, and its value is copied
  // out.
  for (const auto& [k, v] : attributes) {
    if (k == key) return v;
  }
  return std::nullopt;
}

namespace {

template <class Pred>
void collect(const SvgNode& node, Pred pred, std::vector<const SvgNode*>& out) {
  // Pre-order: a node is tested before its children, which gives document order in out.
  if (pred(node)) out.push_back(&node);
  for (const SvgNode& child : node.children) collect(child, pred, out);
}

}  // namespace

std::vector<const SvgNode*> SvgNode::with_class(std::string_view cls) const {
  std::vector<const SvgNode*> out;
  // The whole class attribute must equal cls, so an element with class "a b" is not found by
  // with_class("a").
  collect(*this, [&](const SvgNode& n) { return n.attr("class") == std::optional<std::string>(std::string(cls)); },
          out);
  return out;
}

std::vector<const SvgNode*> SvgNode::named(std::string_view element) const {
  std::vector<const SvgNode*> out;
  collect(*this, [&](const SvgNode& n) { return n.name == element; }, out);
  return out;
}

std::vector<std::string> svg_stylesheet_classes() {
  std::vector<std::string> out;
  std::string_view css = FIG_STYLESHEET;
  // Each pass takes one rule: the selector text before its '{', then skips past the first '}'; a
  // rule missing either brace ends the scan.
  while (!css.empty()) {
    std::size_t open = css.find('{');
    std::size_t close = css.find('}');
    if (open == std::string_view::npos || close == std::string_view::npos) break;
    std::string_view selectors = css.substr(0, open);
    while (!selectors.empty()) {
      std::size_t comma = selectors.find(',');
      std::string_view one = selectors.substr(0, comma);
      // Selectors are taken as written, without trimming, so one counts only when '.' is its very
      // first character; ".a,.b{...}" gives "a" and "b".
      if (!one.empty() && one[0] == '.') out.emplace_back(one.substr(1));
      if (comma == std::string_view::npos) break;
      selectors.remove_prefix(comma + 1);
    }
    css.remove_prefix(close + 1);
  }
  return out;
}

// [SECTION] Parsing

namespace {

// Collects the parser's messages for the current parse on this thread.
thread_local std::string* parse_errors = nullptr;

// Active only while svg_check parses; with no parse under way the pointer is null and messages are
// dropped.
void on_error(void*, xmlErrorPtr error) {
  if (!parse_errors || !error) return;
  // Only the first message is kept, with trailing line feeds and spaces cut, as "line N: text".
  if (!parse_errors->empty()) return;  // the first fault only
  std::string message = error->message ? error->message : "unknown parser error";
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  *parse_errors = "line " + std::to_string(error->line) + ": " + message;
}

// Empty text counts as blank.
bool blank(std::string_view s) {
  for (char c : s) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
  }
  return true;
}

// A null libxml string becomes the empty string.
std::string to_text(const xmlChar* s) { return s ? std::string(reinterpret_cast<const char*>(s)) : std::string(); }

// Builds the tree; the first structural fault goes to `error`.
SvgNode build(xmlNodePtr node, std::string& error) {
  SvgNode out;
  out.name = to_text(node->name);
  for (xmlAttrPtr a = node->properties; a; a = a->next) {
    // The final argument 1 asks libxml to substitute entity references, so the stored value is
    // decoded text; the libxml buffer is freed right after the copy.
    xmlChar* value = xmlNodeListGetString(node->doc, a->children, 1);
    out.attributes.emplace_back(to_text(a->name), to_text(value));
    xmlFree(value);
  }
  bool has_elements = false;
  bool has_blank = false;
  // Text and CDATA pieces are joined into text; comments, processing instructions and every other
  // node type are a fault.
  for (xmlNodePtr c = node->children; c; c = c->next) {
    if (c->type == XML_ELEMENT_NODE) {
      has_elements = true;
      out.children.push_back(build(c, error));
    } else if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
      std::string t = to_text(c->content);
      if (blank(t)) has_blank = true;
      out.text += t;
    } else if (error.empty()) {
      error = "unexpected node of type " + std::to_string(static_cast<int>(c->type)) + " in <" + out.name + ">";
    }
  }
  // Children are built first, so a fault inside a child wins over these. Mixed content is refused:
  // <g> <rect/></g> fails on white space, and <g>a<rect/></g> on text.
  if (has_elements && has_blank && error.empty()) error = "white-space text between elements in <" + out.name + ">";
  if (has_elements && !blank(out.text) && error.empty()) error = "text beside elements in <" + out.name + ">";
  return out;
}

// A number written wholly as a finite decimal.
std::optional<double> read_number(const std::string& text) {
  // Only an optional sign, digits and one optional point, with at least one digit: "-3", "1." and
  // ".5" pass; "1e3", "+", " 1" and "" fail.
  if (text.empty()) return std::nullopt;
  std::string_view s = text;
  std::size_t i = 0;
  if (s[i] == '-' || s[i] == '+') ++i;
  bool digits = false;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, digits = true;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, digits = true;
  }
  if (!digits || i != s.size()) return std::nullopt;
  // The pattern already matched, so strtod reads the whole text; a value too large for a double
  // comes back infinite and is refused.
  double x = std::strtod(text.c_str(), nullptr);
  if (!std::isfinite(x)) return std::nullopt;
  return x;
}

// "M" / "L" commands each with "x,y", and "Z", each followed by at most one space.
bool path_data(const std::string& d) {
  if (d.empty()) return false;
  std::size_t i = 0;
  while (i < d.size()) {
    char c = d[i++];
    if (c == 'Z') {
    } else if (c == 'M' || c == 'L') {
      std::size_t comma = d.find(',', i);
      if (comma == std::string::npos) return false;
      // The y value runs to the next space or to the end.
      std::size_t end = d.find(' ', comma);
      if (end == std::string::npos) end = d.size();
      if (!read_number(d.substr(i, comma - i)) || !read_number(d.substr(comma + 1, end - comma - 1))) return false;
      i = end;
    } else {
      return false;
    }
    // Exactly one space follows a command: "M1,2 L3,4 Z" and one trailing space pass, "M1,2  L3,4"
    // fails. Z takes no operands, and lowercase letters fail.
    if (i < d.size()) {
      if (d[i] != ' ') return false;
      ++i;  // one space after each command, the last one included
    }
  }
  return true;
}

struct Walk {
  // Filled from the stylesheet, plus "qorp", before the walk starts.
  std::set<std::string> classes;
  std::set<std::string> ids;
  // Only clipPath ids can be the target of a url(#...) reference.
  std::set<std::string> clip_ids;
  // Resolved after the walk, since a reference may come before the clipPath it names.
  std::vector<std::string> references;
  std::string error;

  // Only the first fault is kept; later calls are ignored.
  void fail(std::string text) {
    if (error.empty()) error = std::move(text);
  }

  void visit(const SvgNode& node) {
    static const char* const NUMBERS[] = {"x", "y", "x1", "y1", "x2", "y2", "cx", "cy", "r", "width", "height",
                                          "font-size", "fill-opacity"};
    static const char* const SIZES[] = {"r", "width", "height", "font-size", "fill-opacity"};
    for (const auto& [key, value] : node.attributes) {
      if (key == "class") {
        std::size_t start = 0;
        // Splits on single spaces; an empty piece from a doubled or trailing space, or from
        // class="", is looked up like any other name.
        while (start <= value.size()) {
          std::size_t space = value.find(' ', start);
          std::string one = value.substr(start, space == std::string::npos ? std::string::npos : space - start);
          if (!classes.count(one)) fail("<" + node.name + "> has the class \"" + one + "\" the stylesheet lacks");
          if (space == std::string::npos) break;
          start = space + 1;
        }
      } else if (key == "id") {
        // An id seen twice in one document fails.
        if (!ids.insert(value).second) fail("the id \"" + value + "\" occurs twice");
        if (node.name == "clipPath") clip_ids.insert(value);
      } else if (key == "d") {
        if (!path_data(value)) fail("<" + node.name + "> has the path data \"" + value + "\"");
      }
      // Coordinates must be plain finite decimals, so x="1e3" fails; the SIZES subset must also be
      // at least 0, so width="-1" fails.
      for (const char* n : NUMBERS) {
        if (key != n) continue;
        std::optional<double> x = read_number(value);
        if (!x) {
          fail("<" + node.name + "> " + key + "=\"" + value + "\" is no finite number");
        } else {
          for (const char* s : SIZES) {
            if (key == s && *x < 0) fail("<" + node.name + "> " + key + "=\"" + value + "\" is negative");
          }
        }
      }
      // Ids and the references to them are names, not paint: a "url(#" inside them is text.
      bool names = key == "id" || key == "aria-labelledby" || key == "aria-describedby";
      // Every url(# in the value is recorded up to the next ')': clip-path="url(#c1)" adds "c1".
      for (std::size_t at = names ? std::string::npos : value.find("url(#"); at != std::string::npos;
           at = value.find("url(#", at + 1)) {
        std::size_t end = value.find(')', at);
        if (end == std::string::npos) {
          fail("<" + node.name + "> has an unclosed url(#");
          break;
        }
        references.push_back(value.substr(at + 5, end - at - 5));
      }
    }
    for (const SvgNode& child : node.children) visit(child);
  }
};

}  // namespace

SvgChecked svg_check(std::string_view svg) {
  SvgChecked out;
  // xmlReadMemory takes the length as int, so longer texts are refused before parsing.
  if (svg.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    out.error = "the document is too long to read";
    return out;
  }
  std::string errors;
  // The hook is installed only around this parse; resetting the pointer afterwards makes on_error
  // ignore any later libxml messages on this thread.
  parse_errors = &errors;
  xmlSetStructuredErrorFunc(nullptr, on_error);
  // No recovery flag, so malformed input yields a message; XML_PARSE_NONET blocks network fetches.
  xmlDocPtr doc = xmlReadMemory(svg.data(), static_cast<int>(svg.size()), "figure.svg", "UTF-8",
                                XML_PARSE_NONET);
  xmlSetStructuredErrorFunc(nullptr, nullptr);
  parse_errors = nullptr;
  // Any recorded message fails the check, even when libxml still returned a document.
  if (!doc || !errors.empty()) {
    out.error = errors.empty() ? std::string("the document does not parse") : "XML: " + errors;
    if (doc) xmlFreeDoc(doc);
    return out;
  }
  xmlNodePtr root = xmlDocGetRootElement(doc);
  if (!root) {
    xmlFreeDoc(doc);
    out.error = "the document has no root element";
    return out;
  }
  std::string error;
  SvgNode tree = build(root, error);
  xmlFreeDoc(doc);
  if (!error.empty()) {
    out.error = error;
    return out;
  }

  // The fixed beginning: the root with its attributes in order, the stylesheet and the title.
  std::string id;
  // The id is aria-labelledby minus its "-t": "fig-3-t" gives "fig-3". A bare "-t", or a value
  // without the suffix, leaves the id empty, which fails below.
  if (std::optional<std::string> labelled = tree.attr("aria-labelledby");
      labelled && labelled->size() > 2 && labelled->ends_with("-t")) {
    id = labelled->substr(0, labelled->size() - 2);
  }
  // The id as written in the text: attribute values are escaped by the writer.
  std::string written;
  fig_xml_attr_escape_append(written, id);
  // The opening is compared as raw text, so attribute order, quoting, spacing and the embedded
  // stylesheet must match the writer byte for byte.
  std::string head = "<svg class=\"qorp\" viewBox=\"0 0 520 340\" role=\"img\" aria-labelledby=\"" + written +
                     "-t\" aria-describedby=\"" + written +
                     "-d\" xmlns=\"http://www.w3.org/2000/svg\" font-family=\"system-ui, sans-serif\" "
                     "font-size=\"12\" width=\"520\" height=\"340\"><style>" +
                     std::string(FIG_STYLESHEET) + "</style><title id=\"" + written + "-t\">";
  if (id.empty() || !svg.starts_with(head)) {
    out.error = "the document does not begin with the figure's root, stylesheet and title";
    return out;
  }
  // Nothing, not even a line feed, may follow the closing tag.
  if (!svg.ends_with("</svg>")) {
    out.error = "the document does not end with its root's closing tag";
    return out;
  }
  // desc must carry the id plus "-d", the same name the root's aria-describedby uses.
  if (tree.children.size() < 3 || tree.children[0].name != "style" || tree.children[1].name != "title" ||
      tree.children[2].name != "desc" || tree.children[2].attr("id") != std::optional<std::string>(id + "-d")) {
    out.error = "the root does not hold style, title and desc first";
    return out;
  }

  Walk walk;
  for (std::string& c : svg_stylesheet_classes()) walk.classes.insert(std::move(c));
  // The root's own class passes whether or not the stylesheet lists it.
  walk.classes.insert("qorp");
  walk.visit(tree);
  for (const std::string& ref : walk.references) {
    // A reference to the id of any other element, such as a <g>, fails too.
    if (!walk.clip_ids.count(ref)) walk.fail("url(#" + ref + ") names no clip path of the document");
  }
  if (!walk.error.empty()) {
    out.error = walk.error;
    return out;
  }
  out.root = std::move(tree);
  return out;
}

std::string svg_check_answer(std::span<const std::string> documents) {
  std::set<std::string> ids;
  for (std::size_t k = 0; k < documents.size(); ++k) {
    SvgChecked checked = svg_check(documents[k]);
    // Figures are numbered from 1; the first failing document ends the check.
    if (!checked.ok()) return "figure " + std::to_string(k + 1) + ": " + checked.error;
    std::vector<const SvgNode*> all;
    // Each document has already passed its own id check, so a repeat found here spans two figures.
    collect(*checked.root, [](const SvgNode& n) { return n.attr("id").has_value(); }, all);
    for (const SvgNode* n : all) {
      if (!ids.insert(*n->attr("id")).second) return "the id \"" + *n->attr("id") + "\" occurs in two figures";
    }
  }
  // Empty text means every document passed; an empty span passes as well.
  return {};
}
