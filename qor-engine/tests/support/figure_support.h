// Figure test support: a renderer's body wrapped into its figure document and put through the
// strict SVG check, so that every figure test reads the parsed tree.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "figures/svg.h"
#include "svg_check.h"

// The body as the single figure of an answer ("render", empty caption), checked; the test fails
// with the check's fault when the document is not sound.
inline SvgNode checked_figure(const std::string& body, const std::string& title = "render",
                              const std::string& caption = "") {
  std::vector<Figure> figures;
  fig_svg_document("", "render", figures, FigureBody{title, body, caption});
  SvgChecked checked = svg_check(figures.at(0).svg);
  EXPECT_TRUE(checked.ok()) << checked.error << "\n" << figures[0].svg;
  return checked.root ? *checked.root : SvgNode{};
}

// The texts of the elements with the class, in document order.
inline std::vector<std::string> texts_of(const SvgNode& root, const char* cls) {
  std::vector<std::string> out;
  for (const SvgNode* n : root.with_class(cls)) out.push_back(n->text);
  return out;
}
