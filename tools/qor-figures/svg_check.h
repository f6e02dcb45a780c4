// The strict check of a figure document, shared by the figure tests, the qor-figures driver and the
// fuzz targets: libxml2 reads the text with no recovery and no network, and the tree must be what
// the figures write: the fixed root, stylesheet and title first, no white-space text between
// elements, only the stylesheet's classes, unique ids, clip-path references that resolve, finite
// coordinates and sizes, and path data of M, L and Z commands only.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One element of a parsed document: its name, attributes in document order, the text directly
// inside it (its text children joined) and its element children.
struct SvgNode {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::string text;
  std::vector<SvgNode> children;

  // The attribute's value, or none.
  std::optional<std::string> attr(std::string_view key) const;
  // Every element of the subtree (this one first) whose class attribute is `cls`, in document order.
  std::vector<const SvgNode*> with_class(std::string_view cls) const;
  // Every element of the subtree with the given name, in document order.
  std::vector<const SvgNode*> named(std::string_view element) const;
};

// The answer of the check: the parsed tree, or the first fault found.
struct SvgChecked {
  std::optional<SvgNode> root;
  std::string error;
  bool ok() const { return error.empty(); }
};

// Parses and checks one figure document.
SvgChecked svg_check(std::string_view svg);

// Checks every document of one answer and that no id occurs in two of them; the first fault, or
// the empty text.
std::string svg_check_answer(std::span<const std::string> documents);

// The stylesheet's class names ("qorp-g", ...), in stylesheet order.
std::vector<std::string> svg_stylesheet_classes();
