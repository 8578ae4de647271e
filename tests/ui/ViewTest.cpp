// The graph view's drawing rules, the scroller's bars and the document's
// command states.

#include "GuiTestSupport.h"

#include "app/ZTApp.h"
#include "host/Preferences.h"
#include "model/PartialSet.h"
#include "render/PartialPainter.h"
#include "ui/CommandIds.h"
#include "ui/Document.h"
#include "ui/Scroller.h"
#include "ui/View.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include <cmath>
#include <memory>

namespace {

// A partial of n breakpoints every spacing seconds from t0 at frequency f.
ZT_Par* MakePartial(int n, float t0, float spacing, float f, float amp) {
  auto* p = new ZT_Par(4, n);
  for (int k = 0; k < n; ++k) {
    const float row[4] = {t0 + k * spacing, f, amp, 0.0f};
    p->AppendElem(row, 4);
  }
  p->UpdateStats();
  return p;
}

struct Painted {
  size_t segments, selectedSegments, dots, selectedDots;
};

Painted Paint(const ZT_ParSet& set, float hScale) {
  wxBitmap bitmap(400, 300, 24);
  wxMemoryDC dc(bitmap);
  std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
  ZTViewMapping m;
  m.hScale = hScale;
  m.vScale = 0.25f;
  m.virtualHeight = 5525;
  m.scrollY = 5525 - 300;
  ZTPartialPainter painter;
  painter.Paint(*gc, set, m, wxRect(0, 0, 400, 300));
  return {painter.SegmentCount(), painter.SelectedSegmentCount(), painter.DotCount(), painter.SelectedDotCount()};
}

TEST(ViewTest, PainterThinsBreakpointsAndShowsDotsWhenZoomedIn) {
  // Dots need a line width of more than 1 (the default is 3).
  const long savedWidth = gPrefViewLineWidth;
  gPrefViewLineWidth = 3;
  ZT_ParSet set;
  set.AppendElem(MakePartial(50, 0.0f, 0.01f, 440.0f, 0.1f));
  set.minTimeSpan = 0.01f;
  set.UpdateTimeSet();

  // 200 px/s: stride 8, no dots; 49 gaps drawn as ceil(49 / 8) segments.
  Painted p = Paint(set, 200.0f);
  EXPECT_EQ(p.segments, 7u);
  EXPECT_EQ(p.dots, 0u);
  // 1600 px/s: every breakpoint, with a dot at each (0.3 s fit in 400 px:
  // the walk stops past the right edge).
  p = Paint(set, 1600.0f);
  EXPECT_GE(p.segments, 25u);
  EXPECT_LT(p.segments, 49u) << "segments right of the box are not drawn";
  EXPECT_EQ(p.dots, p.segments + 1);

  // Selected breakpoints [10, 20) draw red segments between selected ends.
  set.Partial(0)->selection.insert(10, 20);
  p = Paint(set, 1600.0f);
  EXPECT_EQ(p.selectedSegments, 9u);
  EXPECT_EQ(p.selectedDots, 10u);
  gPrefViewLineWidth = savedWidth;
}

TEST(ViewTest, ShortPartialsFollowTheDrawAllPreference) {
  ZT_ParSet set;
  set.AppendElem(MakePartial(4, 0.5f, 0.01f, 880.0f, 0.1f)); // 4 breakpoints, stride 8 at 200 px/s
  set.minTimeSpan = 0.01f;
  set.UpdateTimeSet();
  const bool saved = gPrefDrawZeroLengthPartials;
  gPrefDrawZeroLengthPartials = false;
  EXPECT_EQ(Paint(set, 200.0f).segments, 0u);
  gPrefDrawZeroLengthPartials = true;
  EXPECT_EQ(Paint(set, 200.0f).segments, 1u) << "drawn as one segment at least a pixel long";
  gPrefDrawZeroLengthPartials = saved;
}

TEST(ViewTest, PartialsOutsideTheUpdateBoxAreSkipped) {
  ZT_ParSet visible, mixed;
  for (ZT_ParSet* set : {&visible, &mixed}) {
    set->AppendElem(MakePartial(20, 0.0f, 0.01f, 440.0f, 0.1f));
    set->minTimeSpan = 0.01f;
  }
  mixed.AppendElem(MakePartial(20, 0.0f, 0.01f, 15000.0f, 0.1f)); // far above the 1200 Hz shown
  mixed.AppendElem(MakePartial(20, 5.0f, 0.01f, 440.0f, 0.1f));   // far right of the 2 s shown
  visible.UpdateTimeSet();
  mixed.UpdateTimeSet();
  EXPECT_EQ(Paint(mixed, 200.0f).segments, Paint(visible, 200.0f).segments);
}

TEST(ViewTest, ABrokenFilesValuesNeitherOverflowNorHang) {
  ZTDocument* doc = FreshDocument();
  ASSERT_NE(doc, nullptr);
  boost::scoped_ptr<ZT_ParSet> set(new ZT_ParSet);
  set->AppendElem(MakePartial(10, 0.0f, 0.01f, 1e30f, 0.1f));
  set->AppendElem(MakePartial(10, 1e30f, 1e29f, 440.0f, 0.1f));
  set->AppendElem(MakePartial(10, 0.0f, 0.01f, std::nanf(""), std::nanf("")));
  set->minTimeSpan = 0.01f;
  set->UpdateTimeSet();
  doc->SetPartials(set, true);
  ZTView* view = doc->View();
  EXPECT_LE(view->VirtualWidth(), 1 << 28);
  EXPECT_LE(view->VirtualHeight(), 1 << 28);
  wxCommandEvent zoom(wxEVT_MENU, kCmdZoomIn), end(wxEVT_MENU, kCmdScrollEnd);
  doc->ProcessWindowEvent(zoom);
  doc->ProcessWindowEvent(end);
  doc->RefreshContent();
  doc->Update();
  PumpEvents();
  Paint(*doc->Partials(), 200.0f);
  doc->SetDirty(false);
}

TEST(ViewTest, ShadingColoursOfPlainAndSelectedLines) {
  EXPECT_EQ(ZTPartialPainter::BucketColour(ZTPartialPainter::BucketFor(235, false)), wxColour(235, 235, 235));
  EXPECT_EQ(ZTPartialPainter::BucketColour(ZTPartialPainter::BucketFor(0, true)), wxColour(240, 0, 0));
  EXPECT_EQ(ZTPartialPainter::BucketColour(ZTPartialPainter::BucketFor(200, true)), wxColour(240, 120, 120));
}

bool Enabled(ZTDocument* doc, int id, bool* checked = nullptr) {
  wxUpdateUIEvent event(id);
  event.SetEventObject(doc);
  doc->ProcessWindowEvent(event);
  if (checked) *checked = event.GetSetChecked() && event.GetChecked();
  return !event.GetSetEnabled() || event.GetEnabled();
}

TEST(ViewTest, CommandStatesFollowTheDocument) {
  ZTDocument* doc = FreshDocument();
  ASSERT_NE(doc, nullptr);
  EXPECT_FALSE(Enabled(doc, wxID_SAVE)) << "nothing to save";
  EXPECT_FALSE(Enabled(doc, wxID_REVERT));
  EXPECT_FALSE(Enabled(doc, kCmdFrequencyWarp));
  EXPECT_FALSE(Enabled(doc, wxID_PASTE)) << "nothing cut or copied";
  EXPECT_TRUE(Enabled(doc, kCmdZoomIn));
  doc->DoEnableDisableUI();
  EXPECT_FALSE(doc->GetToolBar()->GetToolEnabled(wxID_SAVE)) << "the tool bar follows the same rules";
  EXPECT_FALSE(doc->GetMenuBar()->IsEnabled(wxID_SAVE));
  doc->SetDirty(true);
  EXPECT_TRUE(Enabled(doc, wxID_SAVE));
  doc->DoEnableDisableUI();
  EXPECT_TRUE(doc->GetToolBar()->GetToolEnabled(wxID_SAVE));
  EXPECT_TRUE(doc->GetMenuBar()->IsEnabled(wxID_SAVE));
  EXPECT_FALSE(Enabled(doc, wxID_REVERT)) << "no file to revert to";
  doc->SetDataPath("/somewhere/file.sdif");
  EXPECT_TRUE(Enabled(doc, wxID_REVERT));

  // The export format is one choice for all documents; choosing the same
  // one again keeps the export file. (Tests before this one may have
  // chosen another: start from text frames.)
  wxCommandEvent textFrames(wxEVT_MENU, kCmdExportTextFrames);
  doc->ProcessWindowEvent(textFrames);
  bool checked = false;
  Enabled(doc, kCmdExportTextFrames, &checked);
  EXPECT_TRUE(checked);
  doc->SetExportPath("/somewhere/out.txt");
  wxCommandEvent same(wxEVT_MENU, kCmdExportTextFrames);
  doc->ProcessWindowEvent(same);
  EXPECT_EQ(doc->ExportPath(), "/somewhere/out.txt");
  wxCommandEvent other(wxEVT_MENU, kCmdExportSDIFRBEP);
  doc->ProcessWindowEvent(other);
  EXPECT_TRUE(doc->ExportPath().empty());
  Enabled(doc, kCmdExportSDIFRBEP, &checked);
  EXPECT_TRUE(checked);
  Enabled(doc, kCmdExportTextFrames, &checked);
  EXPECT_FALSE(checked);
  doc->SetDirty(false);
}

TEST(ViewTest, ScrollBarsKeepTheirEndsAndTheCentreWhenZooming) {
  ZTDocument* doc = FreshDocument();
  ASSERT_NE(doc, nullptr);
  boost::scoped_ptr<ZT_ParSet> set(new ZT_ParSet);
  set->AppendElem(MakePartial(1000, 0.0f, 0.01f, 440.0f, 0.1f)); // 10 s
  set->minTimeSpan = 0.01f;
  set->UpdateTimeSet();
  doc->SetPartials(set, true);
  ZTView* view = doc->View();
  ZTScroller* scroller = doc->Scroller();
  ASSERT_GT(view->VirtualWidth(), view->GetClientSize().x) << "10 s at 200 px/s is wider than the window";

  // At 0 the bar stays at 0 through a zoom.
  EXPECT_EQ(scroller->HorizontalPosition(), 0);
  scroller->ZoomXY(1.25f, 1.0f);
  EXPECT_EQ(scroller->HorizontalPosition(), 0);

  // In the middle the time at the centre of the view stays there.
  const int width = view->GetClientSize().x;
  scroller->SetScroll((view->VirtualWidth() - width) / 2, scroller->VerticalPosition(), true);
  const float centre = view->Mapping().Time(width / 2);
  scroller->ZoomXY(1.25f, 1.0f);
  EXPECT_NEAR(view->Mapping().Time(width / 2), centre, 2.0f / view->HScale()) << "within two pixels of rounding";

  // At the end the bar stays at the end.
  scroller->SetScroll(view->VirtualWidth() - width, scroller->VerticalPosition(), true);
  scroller->ZoomXY(1.25f, 1.0f);
  EXPECT_EQ(scroller->HorizontalPosition(), view->VirtualWidth() - width);

  // Scrolling past either end stops at it; a zero step does nothing.
  scroller->DoScroll(-1000000, 0, true, false);
  EXPECT_EQ(scroller->HorizontalPosition(), 0);
  scroller->DoScroll(1000000, 0, true, false);
  EXPECT_EQ(scroller->HorizontalPosition(), view->VirtualWidth() - width);

  // The Home and End keys' commands and a line step to the right.
  wxCommandEvent home(wxEVT_MENU, kCmdScrollHome), end(wxEVT_MENU, kCmdScrollEnd), right(wxEVT_MENU, kCmdScrollRight);
  doc->ProcessWindowEvent(home);
  EXPECT_EQ(scroller->HorizontalPosition(), 0);
  ZTScroller::ResetLineSteps();
  doc->ProcessWindowEvent(right);
  EXPECT_EQ(scroller->HorizontalPosition(), 24);
  doc->ProcessWindowEvent(end);
  EXPECT_EQ(scroller->HorizontalPosition(), view->VirtualWidth() - width);
  EXPECT_EQ(scroller->VerticalPosition(), view->VirtualHeight() - view->GetClientSize().y) << "lowest frequencies";

  // Zoomed out until it all fits, the bar is disabled at 0.
  for (int i = 0; i < 12; ++i) scroller->ZoomXY(0.8f, 1.0f);
  EXPECT_EQ(scroller->HorizontalPosition(), 0);
  doc->SetDirty(false);
}

TEST(ViewTest, HeldScrollArrowsSpeedUpAndAPauseStartsAgain) {
  ZTScroller::ResetLineSteps();
  const int page = 1000;
  EXPECT_EQ(ZTScroller::LineStep(10000, page), 24);
  EXPECT_EQ(ZTScroller::LineStep(10050, page), 24) << "the run starts";
  EXPECT_EQ(ZTScroller::LineStep(11050, page), 24) << "a pause of a second starts again";
  ZTScroller::LineStep(11100, page);
  int last = 24;
  std::uint64_t t = 11100;
  for (int i = 0; i < 200 && t < 11100 + 10100; ++i) {
    t += 50;
    last = ZTScroller::LineStep(t, page);
  }
  EXPECT_EQ(last, page - 24) << "after ten seconds a step is a page";
}

} // namespace
