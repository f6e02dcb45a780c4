// The figure document: stylesheet, root, ids, escaping, the list of at most four figures, and the
// check every figure test relies on.
#include <gtest/gtest.h>

#include "figures/svg.h"
#include "support/figure_support.h"

TEST(FigureSvg, StylesheetIsThirtyRules) {
  // The stylesheet is pinned to its exact byte length.
  EXPECT_EQ(FIG_STYLESHEET.size(), 1262u);
  std::vector<std::string> classes = svg_stylesheet_classes();
  EXPECT_EQ(classes.size(), 32u);  // 30 rules, one of them with three selectors
  EXPECT_EQ(std::count(FIG_STYLESHEET.begin(), FIG_STYLESHEET.end(), '{'), 30);
  EXPECT_TRUE(FIG_STYLESHEET.starts_with(".qorp-g{stroke:#8a879455;stroke-width:1}.qorp-f{"));
  EXPECT_TRUE(FIG_STYLESHEET.ends_with(".qorp-ht{fill:#7f7c8a;font-family:ui-monospace,Menlo,Consolas,monospace}"));
  // Rules are written without spaces, so a single find covers the whole sheet.
  EXPECT_EQ(FIG_STYLESHEET.find(' '), std::string_view::npos);
}

TEST(FigureSvg, DocumentLayout) {
  std::vector<Figure> figures;
  // The first argument is the inputs sentence appended to the body's caption, and the second is
  // the slug base. The plain title and caption keep their raw text, while the SVG escapes them.
  fig_svg_document(" Your inputs: T = 30.", "heat-index", figures,
                   FigureBody{"a < b & c", "<rect class=\"qorp-f\" x=\"1\" y=\"1\" width=\"1\" height=\"1\"/>", "Cap"});
  ASSERT_EQ(figures.size(), 1u);
  const Figure& f = figures[0];
  // Slug and ids both carry the figure's number, 1 for the first in the list.
  EXPECT_EQ(f.slug, "heat-index-live-1");
  EXPECT_EQ(f.title, "a < b & c");
  EXPECT_EQ(f.caption, "Cap Your inputs: T = 30.");
  // The whole document: root attributes, then the stylesheet inlined in a style element. Title and
  // desc follow with ids matching aria-labelledby and aria-describedby, then the body as given.
  EXPECT_EQ(f.svg,
            "<svg class=\"qorp\" viewBox=\"0 0 520 340\" role=\"img\" aria-labelledby=\"qorr-heat-index-1-t\" "
            "aria-describedby=\"qorr-heat-index-1-d\" xmlns=\"http://www.w3.org/2000/svg\" "
            "font-family=\"system-ui, sans-serif\" font-size=\"12\" width=\"520\" height=\"340\"><style>" +
                std::string(FIG_STYLESHEET) +
                "</style><title id=\"qorr-heat-index-1-t\">a &lt; b &amp; c</title>"
                "<desc id=\"qorr-heat-index-1-d\">Cap Your inputs: T = 30.</desc>"
                "<rect class=\"qorp-f\" x=\"1\" y=\"1\" width=\"1\" height=\"1\"/></svg>");
  EXPECT_TRUE(svg_check(f.svg).ok()) << svg_check(f.svg).error;
}

TEST(FigureSvg, NumberingClipIdsAndTheFourFigureLimit) {
  std::vector<Figure> figures;
  const std::string body =
      "<clipPath id=\"CLIPID\"><rect x=\"96\" y=\"44\" width=\"408\" height=\"234\"/></clipPath>"
      "<g clip-path=\"url(#CLIPID)\"></g>";
  // Five bodies and an empty one: the list stops at four, and the empty body adds nothing.
  for (int k = 0; k < 5; ++k) fig_svg_document("", "heat-index", figures, FigureBody{"t", body, "c"});
  fig_svg_document("", "heat-index", figures, std::nullopt);
  ASSERT_EQ(figures.size(), 4u);
  EXPECT_EQ(figures[1].slug, "heat-index-live-2");
  // The CLIPID placeholder becomes the figure's own id, ending in -k, in both the clip path and
  // its reference.
  EXPECT_NE(figures[0].svg.find("<clipPath id=\"qorr-heat-index-1-k\">"), std::string::npos);
  EXPECT_NE(figures[0].svg.find("url(#qorr-heat-index-1-k)"), std::string::npos);
  EXPECT_EQ(figures[0].svg.find("CLIPID"), std::string::npos);
  EXPECT_NE(figures[1].svg.find("qorr-heat-index-2-t"), std::string::npos);
  std::vector<std::string> documents;
  for (const Figure& f : figures) documents.push_back(f.svg);
  // An empty string means the documents pass together; a repeated document repeats ids across
  // figures.
  EXPECT_EQ(svg_check_answer(documents), "");
  documents.push_back(figures[0].svg);
  EXPECT_EQ(svg_check_answer(documents), "the id \"qorr-heat-index-1-t\" occurs in two figures");
}

TEST(FigureSvg, Escape) {
  struct Case {
    std::string text;
    std::string want;
  };
  // In these cases U+FFFD (bytes EF BF BD) replaces the control characters XML forbids, U+FFFE,
  // U+FFFF and ill-formed bytes. The single quote stays, and multi-byte characters pass unchanged.
  const Case cases[] = {
      {"a < b & c", "a &lt; b &amp; c"},
      {"&amp;", "&amp;amp;"},  // "&" first, once
      {"\"q\" 'a' >", "&quot;q&quot; 'a' &gt;"},
      {"bell\x07!", "bell\xEF\xBF\xBD!"},
      {std::string("nul\0x", 5), "nul\xEF\xBF\xBDx"},
      {"tab\tlf\ncr\r", "tab\tlf\ncr\r"},  // allowed control characters stay
      {"\x0B\x0C\x1F", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xEF\xBF\xBE\xEF\xBF\xBF", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // U+FFFE, U+FFFF
      {"\xC3(", "\xEF\xBF\xBD("},                                // ill-formed UTF-8
      {"µ°C ∑ 😀", "µ°C ∑ 😀"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(fig_xml_escape(c.text), c.want);
  }
}

// A caption with a character XML forbids: the document still parses, and the plain caption keeps it.
TEST(FigureSvg, ForbiddenCharactersInTitleAndCaption) {
  std::vector<Figure> figures;
  // Title, caption and the inputs sentence each hold a forbidden control character.
  fig_svg_document(" Your inputs: s = \x07.", "render", figures, FigureBody{"T\x01tle", "", "Ring\x07"});
  ASSERT_EQ(figures.size(), 1u);
  EXPECT_EQ(figures[0].caption, "Ring\x07 Your inputs: s = \x07.");
  EXPECT_EQ(figures[0].title, "T\x01tle");
  SvgChecked checked = svg_check(figures[0].svg);
  ASSERT_TRUE(checked.ok()) << checked.error;
  // Inside the document each forbidden character reads back as U+FFFD.
  EXPECT_EQ(checked.root->named("desc")[0]->text, "Ring\uFFFD Your inputs: s = \uFFFD.");
  EXPECT_EQ(checked.root->named("title")[0]->text, "T\uFFFDtle");
}

// A slug base with markup characters is escaped in every id; the plain slug keeps it.
TEST(FigureSvg, SlugBaseEscapedInIds) {
  std::vector<Figure> figures;
  // The slug base is used raw in the slug and escaped in each id attribute, so the parsed
  // attribute reads back unescaped.
  fig_svg_document("", "a\"b<c>&d", figures,
                   FigureBody{"t",
                              "<clipPath id=\"CLIPID\"><rect x=\"0\" y=\"0\" width=\"1\" height=\"1\"/></clipPath>"
                              "<g clip-path=\"url(#CLIPID)\"></g>",
                              ""});
  ASSERT_EQ(figures.size(), 1u);
  EXPECT_EQ(figures[0].slug, "a\"b<c>&d-live-1");
  SvgChecked checked = svg_check(figures[0].svg);
  ASSERT_TRUE(checked.ok()) << checked.error;
  EXPECT_EQ(checked.root->attr("aria-labelledby"), "qorr-a\"b<c>&d-1-t");
  // White space in the base reads back unchanged from the attributes.
  fig_svg_document("", "a\tb\nc", figures, FigureBody{"t", "", ""});
  SvgChecked spaced = svg_check(figures[1].svg);
  ASSERT_TRUE(spaced.ok()) << spaced.error;
  EXPECT_EQ(spaced.root->attr("aria-describedby"), "qorr-a\tb\nc-2-d");
  // Removing the second figure makes the next one number 2 again, because numbers follow the
  // position in the list.
  figures.pop_back();
  // A base that reads like a reference is only a name.
  fig_svg_document("", "url(#x)", figures, FigureBody{"t", "", ""});
  // A base shaped like url(#x) puts that text into the ids, and the check must not take it for a
  // clip reference.
  EXPECT_TRUE(svg_check(figures[1].svg).ok()) << svg_check(figures[1].svg).error;
  figures.pop_back();
  // "CLIPID" inside an escaped user text is replaced too, as the body is written.
  fig_svg_document("", "x", figures, FigureBody{"t", "<text class=\"qorp-lt\" x=\"1\" y=\"1\">CLIPID</text>", ""});
  EXPECT_NE(figures[1].svg.find(">qorr-x-2-k</text>"), std::string::npos);
}

TEST(FigureSvg, CheckFaults) {
  // Wraps a body in a full document with title t and caption c, so that only the body's fault is
  // reported.
  auto document = [](const std::string& body) {
    std::vector<Figure> figures;
    fig_svg_document("", "render", figures, FigureBody{"t", body, "c"});
    return figures[0].svg;
  };
  struct Case {
    std::string body;
    std::string error;
  };
  // Each body holds one fault and expects exactly the check's message. The faults are an unknown
  // class, a non-finite or negative number, a reference to no clip path, path data outside the
  // accepted form, white space between elements, a repeated id and XML parse errors.
  const Case cases[] = {
      {"<rect class=\"qorp-x\" x=\"1\" y=\"1\" width=\"1\" height=\"1\"/>",
       "<rect> has the class \"qorp-x\" the stylesheet lacks"},
      {"<rect class=\"qorp-f\" x=\"nan\" y=\"1\" width=\"1\" height=\"1\"/>", "<rect> x=\"nan\" is no finite number"},
      {"<rect class=\"qorp-f\" x=\"1\" y=\"1\" width=\"-1\" height=\"1\"/>", "<rect> width=\"-1\" is negative"},
      {"<g clip-path=\"url(#nope)\"></g>", "url(#nope) names no clip path of the document"},
      {"<path class=\"qorp-c\" d=\"M1,2 C3,4\"/>", "<path> has the path data \"M1,2 C3,4\""},
      {"<path class=\"qorp-c\" d=\"M1,2  L3,4\"/>", "<path> has the path data \"M1,2  L3,4\""},
      {"<path class=\"qorp-c\" d=\"\"/>", "<path> has the path data \"\""},
      {"<g> <rect class=\"qorp-f\"/></g>", "white-space text between elements in <g>"},
      {"<text class=\"qorp-t\" id=\"a\">1</text><text class=\"qorp-t\" id=\"a\">2</text>",
       "the id \"a\" occurs twice"},
      {"<text>&bogus;</text>", "XML: line 1: Entity 'bogus' not defined"},
      {"<text>a</tex>", "XML: line 1: Opening and ending tag mismatch: text line 1 and tex"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(svg_check(document(c.body)).error, c.error);
  }
  // A document lacking the fixed start, or not parsing at all, is rejected before any element
  // check.
  EXPECT_EQ(svg_check("<svg/>").error, "the document does not begin with the figure's root, stylesheet and title");
  EXPECT_EQ(svg_check("").error, "the document does not parse");
  // Accepted path data: M, L and Z with single spaces and comma-separated pairs.
  EXPECT_TRUE(svg_check(document("<path class=\"qorp-c\" d=\"M1.0,2.0 L3.0,-4.5 Z\"/>")).ok());
}
