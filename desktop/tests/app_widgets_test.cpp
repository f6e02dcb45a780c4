// The application's own widgets in headless frames: frames drawn behind their content and as wide as the region,
// wrapping rows, labels that wrap and lean, several-section labels, links and buttons, and the frame record.
#include <gtest/gtest.h>

#include "app/widgets.h"

namespace {

// Each Frame owns a fresh 800 by 600 headless context, and run wraps one frame's body in
// recording, so find sees only the items that body drew.
struct Frame {
  std::unique_ptr<GuiContext> gui = GuiContext::create_headless(ImVec2(800, 600));
  // Runs `body` inside a fixed window `width` points wide, recording.
  void run(float width, const std::function<void()>& body) {
    // Recording starts before the frame and stops after it; RecordOnlyWhileRecording shows that
    // items added outside this window are dropped.
    ui_record_start();
    gui->run_frame([&] {
      // Position and size are set before Begin, so the window sits at the origin and its region is
      // the given width minus the window padding on both sides.
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(width, 580));
      // NoDecoration removes the title bar, so content starts at the window padding, which the
      // frame-width arithmetic below relies on.
      ImGui::Begin("w", nullptr, ImGuiWindowFlags_NoDecoration);
      body();
      ImGui::End();
    });
    ui_record_stop();
  }
};

// Returns the first recorded item whose kind and text both match, or null; callers that
// dereference it without an ASSERT rely on that item having been drawn.
const UiItem* find(UiKind kind, std::string_view text) {
  for (const UiItem& i : ui_record())
    if (i.kind == kind && i.text == text) return &i;
  return nullptr;
}

TEST(UiWidgets, FrameSpansTheRegionAndHoldsItsContentInsideItsMargin) {
  Frame f;
  ImVec2 after;
  f.run(400, [&] {
    // The 16,16 pair is the inner margin the label offsets below must match, and the first colour
    // is the fill the recorded frame must carry.
    ui_frame_begin({ImVec2(16, 16), 10, IM_COL32(1, 2, 3, 255), 1.0f, IM_COL32(9, 9, 9, 255), true});
    ui_label(*f.gui, GUI_PROPORTIONAL, 14, IM_COL32_WHITE, "inside");
    ui_frame_end();
    after = ImGui::GetCursorScreenPos();
  });
  const UiItem* frame = find(UiKind::Frame, "");
  const UiItem* label = find(UiKind::Label, "inside");
  ASSERT_TRUE(frame && label);
  EXPECT_EQ(label->min.x, frame->min.x + 16);
  EXPECT_EQ(label->min.y, frame->min.y + 16);
  EXPECT_GE(frame->max.y, label->max.y + 16);
  // With window padding p, the region starts at x = p and is 400 - 2p wide, so the frame's right
  // edge must be exactly 400 - p: the full region, not the label's width.
  EXPECT_EQ(frame->max.x, ImGui::GetStyle().WindowPadding.x + (400 - 2 * ImGui::GetStyle().WindowPadding.x));
  EXPECT_GE(after.y, frame->max.y);  // the next item follows below the frame
  EXPECT_EQ(frame->colour, IM_COL32(1, 2, 3, 255));
}

TEST(UiWidgets, WrapRowBreaksWhenTheNextItemDoesNotFit) {
  struct Case {
    float width;
    bool one_line;
  };
  // At 600 points all three words fit on one row; at 120 they cannot, so gamma starts a lower row
  // than alpha.
  for (const Case& c : {Case{600, true}, Case{120, false}}) {
    SCOPED_TRACE(c.width);
    Frame f;
    f.run(c.width, [&] {
      UiWrapRow row;
      for (const char* t : {"alpha", "beta", "gamma"}) {
        // next is given the width of the item about to be drawn, before it is drawn, so the row
        // can break ahead of a label that would not fit.
        row.next(UiWrapRow::text_width(*f.gui, GUI_PROPORTIONAL, 14, t));
        ui_label(*f.gui, GUI_PROPORTIONAL, 14, IM_COL32_WHITE, t);
      }
    });
    EXPECT_EQ(find(UiKind::Label, "alpha")->min.y == find(UiKind::Label, "gamma")->min.y, c.one_line);
  }
}

TEST(UiWidgets, LabelsWrapAndRichLabelsJoinTheirSections) {
  Frame f;
  f.run(200, [&] {
    ui_label(*f.gui, GUI_PROPORTIONAL, 14, IM_COL32_WHITE, "a long text that cannot fit on one line of this narrow window");
    // The recorded text is the sections' texts joined in order, spaces kept, whatever family and
    // size each section uses.
    ui_rich_label(*f.gui, {{"HI", GUI_MONOSPACE, 17, 1}, {" = ", GUI_MONOSPACE, 17, 2}, {"305", "bold", 19, 3}, {" K", GUI_PROPORTIONAL, 16, 4}});
    ui_label(*f.gui, GUI_PROPORTIONAL, 14, IM_COL32_WHITE, "lean", true);
  });
  const UiItem* wrapped = find(UiKind::Label, "a long text that cannot fit on one line of this narrow window");
  ASSERT_TRUE(wrapped);
  EXPECT_LE(wrapped->max.x, 200);
  // At size 14 one line is under 20 points tall, so a greater height means the text wrapped within
  // the 200-point window.
  EXPECT_GT(wrapped->max.y - wrapped->min.y, 20);  // more than one line
  EXPECT_TRUE(find(UiKind::Label, "HI = 305 K"));
  EXPECT_TRUE(find(UiKind::Label, "lean")->italic);
}

TEST(UiWidgets, ButtonsKeepTheirLeastSizeAndFill) {
  Frame f;
  // clicked starts true, so a false result can only come from the disabled button's own call.
  bool clicked = true;
  f.run(400, [&] {
    // The trailing false makes the button disabled, which is why it reports no click and its
    // record has enabled false; 110 by 30 is the least size, recorded exactly.
    clicked = ui_button(*f.gui, {"Go", "bold", 14.5f, IM_COL32_WHITE, IM_COL32(0xe0, 0x30, 0x6f, 0xff),
                                 ImVec2(110, 30), false});
    ui_link(*f.gui, GUI_PROPORTIONAL, 14, IM_COL32(0, 0, 255, 255), "a link");
  });
  EXPECT_FALSE(clicked);
  const UiItem* b = find(UiKind::Button, "Go");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->max.x - b->min.x, 110);
  EXPECT_EQ(b->max.y - b->min.y, 30);
  EXPECT_FALSE(b->enabled);
  EXPECT_EQ(b->colour, IM_COL32(0xe0, 0x30, 0x6f, 0xff));
  EXPECT_TRUE(find(UiKind::Link, "a link"));
}

TEST(UiWidgets, ItalicsLeanEachGlyphAboutItsLinesBaseline) {
  Frame f;
  int first = 0, last = 0;
  float font_size = 0;
  f.run(120, [&] {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // Vertex counts read before and after the label bound its glyph quads, four vertices each, so
    // [first, last) holds nothing else.
    first = dl->VtxBuffer.Size;
    ui_label(*f.gui, GUI_PROPORTIONAL, 14, IM_COL32_WHITE, "Il Il Il Il Il Il Il Il Il", true);
    last = dl->VtxBuffer.Size;
    font_size = 14;
  });
  // The window's draw list is looked up in the frame's own context, which must be made current
  // before FindWindowByName.
  ImGui::SetCurrentContext(f.gui->imgui());
  ImDrawList* dl = ImGui::FindWindowByName("w")->DrawList;
  ASSERT_GT(last - first, 8);
  ASSERT_EQ((last - first) % 4, 0);
  // Every glyph quad (top-left, top-right, bottom-right, bottom-left) leans right by the same amount per point of
  // height, wrapped lines included.
  std::vector<float> tops;
  for (int i = first; i < last; i += 4) {
    const ImDrawVert* q = &dl->VtxBuffer[i];
    // Lean is the top-left vertex's shift right of the bottom-left one per point of height: 0.2
    // means a 10-point glyph has its top 2 points right of its base.
    float lean = (q[0].pos.x - q[3].pos.x) / (q[3].pos.y - q[0].pos.y);
    EXPECT_NEAR(lean, 0.2f, 1e-3f) << i;
    // The right edge shifts by the same amount, so each quad is sheared as a whole rather than
    // moved.
    EXPECT_NEAR(q[1].pos.x - q[2].pos.x, q[0].pos.x - q[3].pos.x, 1e-3f);
    // A quad starts a new line when its top lies more than 7 points (half of 14) below the last
    // line's top; tops within one line differ by less.
    if (tops.empty() || q[0].pos.y > tops.back() + font_size / 2) tops.push_back(q[0].pos.y);
  }
  EXPECT_GT(tops.size(), 1u);  // the label wrapped
  const UiItem* label = find(UiKind::Label, "Il Il Il Il Il Il Il Il Il");
  ASSERT_TRUE(label);
  EXPECT_TRUE(label->italic);
  EXPECT_EQ(label->family, GUI_PROPORTIONAL);
}

TEST(UiWidgets, PushedFontsDrawTheToolkitsWidgetsAtTheirSize) {
  Frame f;
  float inner = 0, outer = 0, after = 0, base = 0;
  f.run(300, [&] {
    base = ImGui::GetFontSize();
    ui_push_font(*f.gui, GUI_PROPORTIONAL, 20);
    outer = ImGui::GetFontSize();
    ui_push_font(*f.gui, GUI_PROPORTIONAL, 13.5f);
    inner = ImGui::GetFontSize();
    ImGui::Selectable("small");
    ui_pop_font();
    after = ImGui::GetFontSize();
    // Pushes nest: after the inner pop the size is the outer 20 again, not the window's base size.
    ui_pop_font();
  });
  EXPECT_EQ(outer, 20);
  EXPECT_EQ(inner, 13.5f);
  EXPECT_EQ(after, 20);  // the outer font at its own pushed size again
  ImGui::SetCurrentContext(f.gui->imgui());
  // Sizes must come from the pushes, not from changing a font's Scale, so every font's Scale is
  // still 1 after the frame.
  for (ImFont* font : ImGui::GetIO().Fonts->Fonts) EXPECT_EQ(font->Scale, 1.0f);
  // A fresh frame starts at the base size, so the balanced pushes and pops leave nothing behind.
  f.run(300, [&] { EXPECT_EQ(ImGui::GetFontSize(), base); });
}

TEST(UiWidgets, RecordOnlyWhileRecording) {
  ui_record_start();
  ui_record_stop();
  UiItem item;
  item.text = "x";
  ui_record_add(item);
  // ui_record_add after ui_record_stop is ignored, so the record stays empty even though an item
  // was added.
  EXPECT_TRUE(ui_record().empty());
}

}  // namespace
