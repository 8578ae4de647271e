// The view's mouse tools driven by the real mouse: the area and lasso
// selections with each modifier mode, alone and with the menu item that
// makes them take whole partials, the click test (which hits only what is
// drawn), the breakpoint drag, a transposing drag, the pencil, Move
// Display, and Undo after each drag that changed partials.

#include "GuiTestSupport.h"

#include "editing/UndoManager.h"
#include "host/DataFolders.h"
#include "host/Preferences.h"
#include "model/PartialSet.h"
#include "ui/CommandIds.h"
#include "ui/Document.h"
#include "ui/Scroller.h"
#include "ui/ToolModel.h"
#include "ui/View.h"

#include <boost/scoped_ptr.hpp>
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// n breakpoints every 0.1 s from t0 at frequency f.
ZT_Par* Steady(int n, float t0, float f) {
  // Rows hold time, frequency and amplitude in that order, which is how the tests below read
  // Elem(k)[0], [1] and [2]. Every breakpoint gets amplitude 0.1.
  auto* p = new ZT_Par(3, n);
  for (int k = 0; k < n; ++k) {
    const float row[3] = {t0 + 0.1f * k, f, 0.1f};
    p->AppendElem(row, 3);
  }
  p->UpdateStats();
  return p;
}

using Snapshot = std::vector<std::vector<uint32_t>>;
// Copies each partial's floats as raw 32-bit words, so two snapshots compare equal only when every
// bit matches. This is stricter than float ==, and a NaN does not break it. The count x
// dataTypeCount values are read as one block starting at Elem(0).
Snapshot Take(const ZT_ParSet& set) {
  Snapshot s;
  for (int i = 0; i < set.count; ++i) {
    const ZT_Par& p = *set.Partial(i);
    std::vector<uint32_t> bits(static_cast<size_t>(p.count) * p.dataTypeCount);
    // An empty partial stores an empty vector and Elem(0) is not touched.
    if (!bits.empty()) std::memcpy(bits.data(), p.Elem(0), sizeof(float) * bits.size());
    s.push_back(bits);
  }
  return s;
}

using Selection = std::vector<std::set<unsigned>>;
// One set of selected breakpoint indices per partial, so an expectation can be written as a
// literal list of sets, with an empty set for a partial that has nothing selected.
Selection Selected(const ZT_ParSet& set) {
  Selection s(static_cast<size_t>(set.count));
  for (int i = 0; i < set.count; ++i)
    for (int k = 0; k < set.Partial(i)->count; ++k)
      if (set.Partial(i)->selection.contains(static_cast<unsigned>(k))) s[static_cast<size_t>(i)].insert(k);
  return s;
}

// Half-open: Span(2, 6) is {2, 3, 4, 5}, and Span(k, k) is empty.
std::set<unsigned> Span(unsigned first, unsigned last) {
  std::set<unsigned> s;
  for (unsigned k = first; k < last; ++k) s.insert(k);
  return s;
}

// AreaWholePartials and the current tool are static in ZTToolModel, so TearDown resets both along
// with any held keys. Otherwise a test that failed midway would pass its tool or modifier state on
// to the next test.
class ViewToolsTest : public ::testing::Test {
protected:
  void SetUp() override { CloseAllDocuments(); }
  void TearDown() override {
    ReleaseKeys();
    ZTToolModel::AreaWholePartials = false;
    ZTToolModel::DoSetTool(kToolSelectPartial, true);
    CloseAllDocuments();
  }

  // A shown document: partials at 300 and 600 Hz from 0.2 to 1.0 s, at
  // 900 Hz from 0.6 to 1.4 s, and at 100 Hz from 0.2 to 25.1 s, a breakpoint
  // every 0.1 s.
  ZTDocument* Known() {
    // Null when no document could be made. The waits and Raise put the window on screen and in
    // front before any test moves the real mouse, since simulated events reach whatever window
    // lies under the pointer.
    ZTDocument* doc = FreshDocument();
    if (!doc) return nullptr;
    boost::scoped_ptr<ZT_ParSet> set(new ZT_ParSet);
    set->AppendElem(Steady(9, 0.2f, 300.0f));
    set->AppendElem(Steady(9, 0.2f, 600.0f));
    set->AppendElem(Steady(9, 0.6f, 900.0f));
    set->AppendElem(Steady(250, 0.2f, 100.0f));
    set->minTimeSpan = 0.1f;
    set->UpdateTimeSet();
    doc->SetPartials(set, true);
    // Cleared after SetPartials, so UndoAvailable and IsDirty later reflect only what the test
    // itself did.
    doc->UndoManager()->Clear();
    doc->SetDirty(false);
    WaitFor([&] { return doc->IsShownOnScreen(); });
    doc->Raise();
    PumpEvents();
    return doc;
  }

  // Client position of a time and frequency; fails when it is out of sight.
  wxPoint At(ZTDocument* doc, float t, float f) {
    // Reads the mapping afresh on each call, so points follow the current zoom and scroll. A point
    // out of view is reported as a failure but is still returned.
    const ZTViewMapping m = doc->View()->Mapping();
    const wxPoint p(m.X(t), m.Y(f));
    const wxSize size = doc->View()->GetClientSize();
    EXPECT_TRUE(p.x >= 0 && p.y >= 0 && p.x < size.x && p.y < size.y)
        << "(" << t << " s, " << f << " Hz) is at " << p.x << ", " << p.y << " in " << size.x << " x "
        << size.y;
    return p;
  }

  // Drags the real mouse through the client points with the keys held,
  // letting the view take a drag step at each point.
  void Drag(ZTView* view, const std::vector<wxPoint>& points, const std::vector<int>& keys = {}) {
    // Keys go down before the button so the tool sees its modifier mode from the first event. With
    // a single point the drag is a plain click. With more points, each move waits until the
    // pointer has arrived, and lasso and pencil also wait for a new recorded point so no step is
    // lost from the outline or stroke.
    Hold(keys);
    wxUIActionSimulator sim;
    sim.MouseMove(view->ClientToScreen(points.front()));
    PumpEvents();
    sim.MouseDown();
    // The wait also ends when tool 0 is current, for which no drag tool is expected.
    EXPECT_TRUE(WaitFor([&] { return view->DragTool() != 0 || ZTToolModel::CurrentTool == 0; }, 3000));
    for (size_t i = 1; i < points.size(); ++i) {
      const size_t before = view->DragPointCount();
      sim.MouseMove(view->ClientToScreen(points[i]));
      const wxPoint target = points[i];
      WaitFor([&] { return view->ScreenToClient(wxGetMousePosition()) == target; }, 3000);
      // A lasso or pencil takes a point at each step.
      if (ZTToolModel::CurrentTool == kToolLasso || ZTToolModel::CurrentTool == kToolDrawPartial)
        WaitFor([&] { return view->DragPointCount() > before; }, 3000);
      PumpEvents();
    }
    sim.MouseUp();
    EXPECT_TRUE(WaitFor([&] { return view->DragTool() == 0; }, 3000)) << "the drag ends";
    PumpEvents();
    ReleaseKeys();
  }

  void Hold(const std::vector<int>& keys) { keys_.Hold(keys); }
  void ReleaseKeys() { keys_.Release(); }

  // Chooses the Edit menu's check item for whole partials as the menu
  // does, and checks that the item shows the new state.
  static void SetAreaWholePartials(ZTDocument* doc, bool on) {
    // The new check state travels in the event's int, as for a check menu item. UpdateWindowUI
    // then lets the update handlers set the item, so IsChecked shows what the document now reports
    // rather than what the event asked for.
    wxCommandEvent event(wxEVT_MENU, kCmdAreaWholePartials);
    event.SetInt(on ? 1 : 0);
    event.SetEventObject(doc);
    doc->ProcessWindowEvent(event);
    doc->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    wxMenuItem* item = doc->GetMenuBar() ? doc->GetMenuBar()->FindItem(kCmdAreaWholePartials) : nullptr;
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->IsCheckable());
    EXPECT_EQ(item->IsChecked(), on);
  }

  static void Undo(ZTDocument* doc) {
    wxCommandEvent event(wxEVT_MENU, wxID_UNDO);
    event.SetEventObject(doc);
    WithoutDialogs([&] { doc->ProcessWindowEvent(event); });
  }

  // Remembers the keys pressed through Hold, for ReleaseKeys and TearDown to let go.
  HeldKeys keys_;
};

TEST_F(ViewToolsTest, AreaSelectionsCombineWithTheSelectionByTheKeysHeld) {
  // Before each drag, breakpoints 0..3 (0.2 to 0.5 s) of the 600 Hz partial
  // are selected. Partials: 0 at 300 Hz, 1 at 600 Hz, 2 at 900 Hz (from
  // 0.6 s), 3 at 100 Hz (to 25.1 s).
  enum Shape { Box, Lasso };
  // wholeItem defaults to false, so only the cases that set it run with the menu item on. The last
  // case turns it off again to show that ctrl+alt then removes single breakpoints rather than
  // whole partials.
  struct Case {
    const char* name;
    int tool;
    Shape shape;
    std::vector<int> keys;
    Selection expected;
    bool wholeItem = false; // Edit > Area Tools Take Whole Partials checked
  };
  const std::set<unsigned> none;
  // Breakpoints lie at 0.2 + 0.1 k s, so 0.35 to 0.75 s holds k = 2..5 of the partials starting at
  // 0.2 s and k = 0..1 of the 900 Hz one; only 600 and 900 Hz fall in 450..1000 Hz. Against the
  // preset 0..3 of partial 1, shift gives 0..5, ctrl+alt leaves 0..1 and ctrl+shift keeps 2..3.
  // The time band ignores frequency, so 300 and 100 Hz gain 2..5 too; taken whole, the 100 Hz
  // partial is 0..249.
  const Case cases[] = {
      {"rectangle replaces", kToolRectangle, Box, {}, {none, Span(2, 6), Span(0, 2), none}},
      {"rectangle adds with shift", kToolRectangle, Box, {WXK_SHIFT}, {none, Span(0, 6), Span(0, 2), none}},
      {"rectangle removes with ctrl+alt",
       kToolRectangle,
       Box,
       {WXK_CONTROL, WXK_ALT},
       {none, Span(0, 2), none, none}},
      {"rectangle intersects with ctrl+shift",
       kToolRectangle,
       Box,
       {WXK_CONTROL, WXK_SHIFT},
       {none, Span(2, 4), none, none}},
      {"rectangle takes whole partials with ctrl",
       kToolRectangle,
       Box,
       {WXK_CONTROL},
       {none, Span(0, 9), Span(0, 9), none}},
      {"time band takes every frequency",
       kToolTimeRegion,
       Box,
       {},
       {Span(2, 6), Span(2, 6), Span(0, 2), Span(2, 6)}},
      {"time band adds with shift",
       kToolTimeRegion,
       Box,
       {WXK_SHIFT},
       {Span(2, 6), Span(0, 6), Span(0, 2), Span(2, 6)}},
      {"time band removes with ctrl+alt",
       kToolTimeRegion,
       Box,
       {WXK_CONTROL, WXK_ALT},
       {none, Span(0, 2), none, none}},
      {"frequency band takes every time in sight",
       kToolFrequencyRegion,
       Box,
       {},
       {none, Span(0, 9), Span(0, 9), none}},
      {"frequency band intersects with ctrl+shift",
       kToolFrequencyRegion,
       Box,
       {WXK_CONTROL, WXK_SHIFT},
       {none, Span(0, 4), none, none}},
      {"lasso replaces", kToolLasso, Lasso, {}, {none, Span(2, 6), Span(0, 2), none}},
      {"lasso adds with shift", kToolLasso, Lasso, {WXK_SHIFT}, {none, Span(0, 6), Span(0, 2), none}},
      {"lasso removes with ctrl+alt",
       kToolLasso,
       Lasso,
       {WXK_CONTROL, WXK_ALT},
       {none, Span(0, 2), none, none}},
      {"lasso takes whole partials with ctrl",
       kToolLasso,
       Lasso,
       {WXK_CONTROL},
       {none, Span(0, 9), Span(0, 9), none}},
      // The menu item makes whole partials combine with every mode.
      {"rectangle replaces with whole partials by the menu item",
       kToolRectangle,
       Box,
       {},
       {none, Span(0, 9), Span(0, 9), none},
       true},
      {"rectangle adds whole partials with shift and the menu item",
       kToolRectangle,
       Box,
       {WXK_SHIFT},
       {none, Span(0, 9), Span(0, 9), none},
       true},
      {"rectangle removes whole partials with ctrl+alt and the menu item",
       kToolRectangle,
       Box,
       {WXK_CONTROL, WXK_ALT},
       {none, none, none, none},
       true},
      {"rectangle intersects whole partials with ctrl+shift and the menu item",
       kToolRectangle,
       Box,
       {WXK_CONTROL, WXK_SHIFT},
       {none, Span(0, 4), none, none},
       true},
      {"time band adds whole partials with shift and the menu item",
       kToolTimeRegion,
       Box,
       {WXK_SHIFT},
       {Span(0, 9), Span(0, 9), Span(0, 9), Span(0, 250)},
       true},
      {"frequency band removes whole partials with ctrl+alt and the menu item",
       kToolFrequencyRegion,
       Box,
       {WXK_CONTROL, WXK_ALT},
       {none, none, none, none},
       true},
      {"lasso adds whole partials with shift and the menu item",
       kToolLasso,
       Lasso,
       {WXK_SHIFT},
       {none, Span(0, 9), Span(0, 9), none},
       true},
      {"lasso removes breakpoints again with the menu item off",
       kToolLasso,
       Lasso,
       {WXK_CONTROL, WXK_ALT},
       {none, Span(0, 2), none, none}},
  };
  ZTDocument* doc = Known();
  ASSERT_NE(doc, nullptr);
  ZTView* view = doc->View();
  ZT_ParSet& set = *doc->Partials();
  const Snapshot values = Take(set);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from the same selection, breakpoints 0..3 of partial 1, with the set's
    // selection stats recomputed so hasSelection matches it.
    set.SelectNone();
    set.Partial(1)->selection.insert(0u, 4u);
    set.UpdateSelectionStats();
    // Set on or off for every case, so a case never inherits the menu item's state from the one
    // before.
    SetAreaWholePartials(doc, c.wholeItem);
    ZTToolModel::DoSetTool(c.tool, true);
    // From 0.35 to 0.75 s and from 450 to 1000 Hz.
    const wxPoint a = At(doc, 0.35f, 1000.0f), b = At(doc, 0.75f, 450.0f);
    if (c.shape == Box) {
      // The midpoint gives the view a move step between press and release.
      Drag(view, {a, wxPoint((a.x + b.x) / 2, (a.y + b.y) / 2), b}, c.keys);
    } else {
      // The outline walks the rectangle's edges on screen in quarter steps, 16 points in all, and
      // stops one step short of a. The expected sets still match the rectangle's, so the lasso
      // closes the last edge itself.
      std::vector<wxPoint> outline{a};
      for (int k = 1; k <= 4; ++k) outline.emplace_back(a.x + (b.x - a.x) * k / 4, a.y);
      for (int k = 1; k <= 4; ++k) outline.emplace_back(b.x, a.y + (b.y - a.y) * k / 4);
      for (int k = 1; k <= 4; ++k) outline.emplace_back(b.x - (b.x - a.x) * k / 4, b.y);
      for (int k = 1; k <= 3; ++k) outline.emplace_back(a.x, b.y - (b.y - a.y) * k / 4);
      Drag(view, outline, c.keys);
    }
    EXPECT_EQ(Selected(set), c.expected);
    // Selection(4) is four empty sets, so hasSelection must be false exactly when nothing was
    // selected.
    EXPECT_EQ(set.hasSelection, c.expected != Selection(4));
  }
  EXPECT_EQ(Take(set), values) << "selections change no breakpoint";
  EXPECT_FALSE(doc->UndoManager()->UndoAvailable()) << "selections record nothing";
}

TEST_F(ViewToolsTest, AClickSelectsAndDraggingABreakpointKeepsTimeOrderAndUndoes) {
  ZTDocument* doc = Known();
  ASSERT_NE(doc, nullptr);
  ZTView* view = doc->View();
  ZT_ParSet& set = *doc->Partials();
  const Snapshot before = Take(set);
  ZTToolModel::DoSetTool(kToolSelectPartial, true);
  // At 400 pixels a second every breakpoint is drawn, with its dot.
  ASSERT_TRUE(view->ZoomXY(2.0f, 1.0f));
  view->Refresh();
  PumpEvents();
  bool dots = false;
  // A stride of 1 means every breakpoint is drawn, so the click below can land on a single
  // breakpoint rather than only on a segment.
  ASSERT_EQ(view->GetDrawStride(&set, dots), 1);

  // Breakpoint 3 of the 300 Hz partial (0.5 s), 3 pixels off: selected alone.
  const wxPoint p = At(doc, 0.5f, 300.0f);
  // A one-point Drag is a click 2 pixels right of and 2 below the breakpoint. Its neighbours are
  // 0.1 s away, which is 40 pixels at this zoom.
  Drag(view, {p + wxPoint(2, 2)});
  EXPECT_EQ(Selected(set), (Selection{{3}, {}, {}, {}}));
  // With shift, a second click deselects it.
  Drag(view, {p + wxPoint(2, 2)}, {WXK_SHIFT});
  EXPECT_FALSE(set.hasSelection);
  // Between two breakpoints, on the line: the whole partial.
  Drag(view, {At(doc, 0.55f, 600.0f)});
  EXPECT_EQ(Selected(set), (Selection{{}, Span(0, 9), {}, {}}));
  // Empty space clears the selection.
  Drag(view, {At(doc, 0.55f, 450.0f)});
  EXPECT_FALSE(set.hasSelection);
  EXPECT_FALSE(doc->UndoManager()->UndoAvailable()) << "clicks record nothing";

  // Drag breakpoint 3 (0.5 s) by 50 pixels right and 40 up: 0.125 s later,
  // 160 Hz higher, past its neighbour at 0.6 s.
  Drag(view, {p, p + wxPoint(20, -15), p + wxPoint(50, -40)});
  // The count stays 9 because the breakpoint is reordered from index 3 to index 4, behind the one
  // at 0.6 s, rather than being added or dropped. 300 + 160 gives the 460 Hz checked below, which
  // also becomes the partial's maxFreq.
  const ZT_Par& moved = *set.Partial(0);
  ASSERT_EQ(moved.count, 9);
  for (int k = 1; k < moved.count; ++k)
    EXPECT_LT(moved.Elem(k - 1)[0], moved.Elem(k)[0]) << "time order at " << k;
  EXPECT_NEAR(moved.Elem(4)[0], 0.625f, 1e-4f) << "the breakpoint now follows the one at 0.6 s";
  EXPECT_NEAR(moved.Elem(4)[1], 460.0f, 1e-2f);
  EXPECT_NEAR(moved.maxFreq, 460.0f, 1e-2f);
  EXPECT_TRUE(doc->IsDirty());

  // A single Undo must bring back the bit-exact snapshot and leave nothing more to undo, so the
  // drag's intermediate steps record no entries of their own.
  Undo(doc);
  EXPECT_EQ(Take(set), before) << "undo restores every bit";
  EXPECT_FALSE(doc->UndoManager()->UndoAvailable()) << "the drag was one undo step";
}

TEST_F(ViewToolsTest, AClickHitsOnlyThePartialsDrawnAtThisDensity) {
  // A partial of three breakpoints shrinks to one segment once the stride
  // reaches 2; it is drawn (and so can be clicked) only while the
  // preference to draw every partial is on. The long partial beside it is
  // drawn at any stride.
  struct Case {
    const char* name;
    bool drawAll;
    float t, f;
    Selection expected;
  };
  // 0.4 s is the middle of the short partial's 0.3..0.5 s, and 0.9 s at 300 Hz lies on the long
  // partial, which runs from 0.1 to 10.0 s.
  const Case cases[] = {
      {"a hidden short partial is not hit", false, 0.4f, 600.0f, {{}, {}}},
      {"a short partial drawn by the preference is hit", true, 0.4f, 600.0f, {{}, Span(0, 3)}},
      {"a long partial is hit either way", false, 0.9f, 300.0f, {Span(0, 100), {}}},
  };
  ZTDocument* doc = FreshDocument();
  ASSERT_NE(doc, nullptr);
  {
    // The scope ends the local scoped_ptr right after SetPartials; from then on the test reaches
    // the partials only through doc->Partials().
    boost::scoped_ptr<ZT_ParSet> set(new ZT_ParSet);
    set->AppendElem(Steady(100, 0.1f, 300.0f));
    set->AppendElem(Steady(3, 0.3f, 600.0f));
    set->minTimeSpan = 0.01f; // mean spacing that makes the stride large
    set->UpdateTimeSet();
    doc->SetPartials(set, true);
  }
  doc->UndoManager()->Clear();
  WaitFor([&] { return doc->IsShownOnScreen(); });
  doc->Raise();
  PumpEvents();
  ZTView* view = doc->View();
  ZT_ParSet& set = *doc->Partials();
  bool dots = true;
  ASSERT_GE(view->GetDrawStride(&set, dots), 2);
  ZTToolModel::DoSetTool(kToolSelectPartial, true);
  const bool saved = gPrefDrawZeroLengthPartials;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The preference is set and the view redrawn before each click, because a hit counts only what
    // the last drawing showed.
    gPrefDrawZeroLengthPartials = c.drawAll;
    set.SelectNone();
    view->Refresh();
    PumpEvents();
    Drag(view, {At(doc, c.t, c.f)});
    EXPECT_EQ(Selected(set), c.expected);
  }
  gPrefDrawZeroLengthPartials = saved;
}

TEST_F(ViewToolsTest, TransformDragsChangeTheSelectionByTheDistanceAndUndoAsOneStep) {
  struct Case {
    const char* name;
    int tool;
    wxPoint move;
  };
  const Case cases[] = {
      {"transpose", kToolTranspose, wxPoint(0, -100)},
      {"frequency shift", kToolFrequencyShift, wxPoint(0, -100)},
      {"move", kToolMove, wxPoint(40, -60)},
      {"time offset", kToolTimeOffset, wxPoint(40, 0)},
      {"time stretch", kToolTimeStretch, wxPoint(60, 0)},
  };
  ZTDocument* doc = Known();
  ASSERT_NE(doc, nullptr);
  ZTView* view = doc->View();
  ZT_ParSet& set = *doc->Partials();
  const Snapshot before = Take(set);
  // The scales are read once, so the dt and df below rely on no case zooming the view.
  const float hScale = view->HScale(), vScale = view->VScale();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set.SelectNone();
    set.Partial(1)->selection.insert(0u, 9u);
    set.UpdateSelectionStats();
    ZTToolModel::DoSetTool(c.tool, true);
    // From the middle of the 600 Hz partial (0.6 s), in three steps.
    const wxPoint from = At(doc, 0.6f, 600.0f);
    const ZTViewMapping m = view->Mapping();
    // f0 and f1 are the frequencies under the start and end points. The transpose must multiply
    // every selected frequency by f1 / f0 and keep the times, while the frequency shift adds the
    // plain difference df.
    const float f0 = m.Frequency(from.y), f1 = m.Frequency(from.y + c.move.y);
    Drag(view, {from, from + wxPoint(c.move.x / 3, c.move.y / 3),
                from + wxPoint(c.move.x * 2 / 3, c.move.y * 2 / 3), from + c.move});
    const ZT_Par& p = *set.Partial(1);
    const ZT_Par& was = *set.Partial(0); // unselected, unchanged
    EXPECT_EQ(was.Elem(0)[1], 300.0f);
    // dt and df turn pixels into seconds and hertz. Screen y grows downwards, so a move of -100
    // pixels gives a positive df.
    const float dt = c.move.x / hScale, df = -c.move.y / vScale;
    for (int k = 0; k < p.count; ++k) {
      SCOPED_TRACE(k);
      // Breakpoint k's time before the drag.
      const float t = 0.2f + 0.1f * k;
      switch (c.tool) {
      case kToolTranspose:
        EXPECT_NEAR(p.Elem(k)[1], 600.0f * f1 / f0, 0.05f);
        EXPECT_NEAR(p.Elem(k)[0], t, 1e-5f);
        break;
      case kToolFrequencyShift:
        EXPECT_NEAR(p.Elem(k)[1], 600.0f + df, 0.05f);
        break;
      case kToolMove:
        EXPECT_NEAR(p.Elem(k)[1], 600.0f + df, 0.05f);
        EXPECT_NEAR(p.Elem(k)[0], t + dt, 1e-4f);
        break;
      case kToolTimeOffset:
        EXPECT_NEAR(p.Elem(k)[0], t + dt, 1e-4f);
        EXPECT_EQ(p.Elem(k)[1], 600.0f);
        break;
      case kToolTimeStretch: {
        // Stretched about the selection's start (0.2 s) so that 0.6 s lands
        // under the mouse.
        const float factor = (0.6f + dt - 0.2f) / (0.6f - 0.2f);
        // Worked example: if hScale were 200 px/s, 60 pixels would give dt = 0.3 s and a factor of
        // (0.9 - 0.2) / 0.4 = 1.75. The last breakpoint at 1.0 s would then move to 0.2 + 0.8 x
        // 1.75 = 1.6 s.
        EXPECT_NEAR(p.Elem(k)[0], 0.2f + (t - 0.2f) * factor, 2e-3f);
        break;
      }
      }
    }
    EXPECT_TRUE(doc->UndoManager()->UndoAvailable());
    // Undone within the case, so each case starts from the untouched partials.
    Undo(doc);
    EXPECT_EQ(Take(set), before) << "undo restores every bit";
    EXPECT_FALSE(doc->UndoManager()->UndoAvailable()) << "the drag was one undo step";
  }

  // Without a selection the drag does not start and nothing changes.
  set.SelectNone();
  ZTToolModel::DoSetTool(kToolFrequencyShift, true);
  const wxPoint from = At(doc, 0.6f, 600.0f);
  // The mouse is driven here directly instead of through Drag, which expects a drag tool to start
  // after the press.
  wxUIActionSimulator sim;
  sim.MouseMove(view->ClientToScreen(from));
  sim.MouseDown();
  PumpEvents();
  EXPECT_EQ(view->DragTool(), 0);
  sim.MouseMove(view->ClientToScreen(from + wxPoint(0, -50)));
  sim.MouseUp();
  PumpEvents();
  EXPECT_EQ(Take(set), before);
  EXPECT_FALSE(doc->UndoManager()->UndoAvailable());
}

// The view drawn off screen, from the steady layer's bitmap where the view
// keeps one or in full.
wxImage Render(ZTView* view, bool useSteadyLayer) {
  // The memory DC's scope closes before ConvertToImage, so the bitmap is no longer selected into a
  // DC when its pixels are read.
  const wxSize size = view->GetClientSize();
  wxBitmap bitmap(size.x, size.y, 24);
  {
    wxMemoryDC dc(bitmap);
    view->DrawContent(dc, wxRect(size), useSteadyLayer);
  }
  return bitmap.ConvertToImage();
}

// Sizes are compared first, so memcmp reads the same count of RGB bytes, 3 per pixel, from both
// images. Alpha is not compared.
bool SamePixels(const wxImage& a, const wxImage& b) {
  return a.GetSize() == b.GetSize() &&
         std::memcmp(a.GetData(), b.GetData(), static_cast<size_t>(a.GetWidth()) * a.GetHeight() * 3) == 0;
}

TEST_F(ViewToolsTest, DragStepsOverTheKeptSteadyLayerDrawWhatAFullRedrawDraws) {
  ZTDocument* doc = Known();
  ASSERT_NE(doc, nullptr);
  ZTView* view = doc->View();
  ZTScroller* scroller = doc->Scroller();
  ZT_ParSet& set = *doc->Partials();
  // The whole 600 Hz partial and the first half of the 900 Hz one move;
  // the 900 Hz partial's other half is grey among the moving partials.
  set.SelectNone();
  set.Partial(1)->selection.insert(0u, 9u);
  set.Partial(2)->selection.insert(0u, 4u);
  set.UpdateSelectionStats();
  const Snapshot before = Take(set);
  ZTToolModel::DoSetTool(kToolTranspose, true);
  // Drawn before the drag, for the later check that the moved pictures differ from it.
  const wxImage still = Render(view, true);
  EXPECT_FALSE(view->SteadyLayerHeld()) << "no layer is kept outside a drag";

  const wxPoint from = At(doc, 0.6f, 600.0f);
  wxUIActionSimulator sim;
  sim.MouseMove(view->ClientToScreen(from));
  PumpEvents();
  sim.MouseDown();
  ASSERT_TRUE(WaitFor([&] { return view->DragTool() == kToolTranspose; }, 3000));
  for (int step = 1; step <= 2; ++step) {
    SCOPED_TRACE(step);
    const float f = set.Partial(1)->Elem(0)[1];
    sim.MouseMove(view->ClientToScreen(from + wxPoint(0, -40 * step)));
    // Waiting until partial 1's first frequency has risen, not just for the pointer, makes sure
    // the drag step has changed the data before the pictures are made.
    ASSERT_TRUE(WaitFor([&] { return set.Partial(1)->Elem(0)[1] > f; }, 3000));
    view->Update();
    const wxImage layered = Render(view, true);
    EXPECT_TRUE(view->SteadyLayerHeld());
    // The picture built on the kept layer must match a full redraw pixel for pixel.
    EXPECT_TRUE(SamePixels(layered, Render(view, false)));
    EXPECT_FALSE(SamePixels(layered, still)) << "the moved partials are drawn where they are now";
  }

  // A change to a partial outside the selection drops the layer; the next
  // picture shows the change.
  for (int k = 0; k < set.Partial(0)->count; ++k) set.Partial(0)->Elem(k)[1] = 400.0f;
  set.Partial(0)->UpdateStats();
  doc->RefreshContent();
  EXPECT_FALSE(view->SteadyLayerHeld());
  // Rendering with the layer builds it again, which the next check confirms.
  EXPECT_TRUE(SamePixels(Render(view, true), Render(view, false)));
  EXPECT_TRUE(view->SteadyLayerHeld()) << "made again while the drag goes on";

  // Scrolling during the drag draws the layer anew for the new position.
  const wxImage unscrolled = Render(view, true);
  // Scrolls 25 pixels right and 25 up while the drag is still held.
  scroller->SetScroll(scroller->HorizontalPosition() + 25, scroller->VerticalPosition() - 25, false);
  const wxImage scrolled = Render(view, true);
  EXPECT_FALSE(SamePixels(scrolled, unscrolled));
  EXPECT_TRUE(SamePixels(scrolled, Render(view, false)));

  sim.MouseUp();
  EXPECT_TRUE(WaitFor([&] { return view->DragTool() == 0; }, 3000));
  EXPECT_FALSE(view->SteadyLayerHeld()) << "the drag's end drops the layer";
  Undo(doc);
  // Only partial 1 is compared, because partial 0 was rewritten outside undo and the full snapshot
  // no longer matches.
  EXPECT_EQ(Take(set)[1], before[1]);
}

TEST_F(ViewToolsTest, APencilStrokeBecomesOnePartialAlongIt) {
  ZTDocument* doc = Known();
  ASSERT_NE(doc, nullptr);
  ZTView* view = doc->View();
  ZT_ParSet& set = *doc->Partials();
  const Snapshot before = Take(set);
  ZTToolModel::DoSetTool(kToolDrawPartial, true);
  struct Case {
    const char* name;
    bool leftwards;
  };
  // Both directions run in turn. The Undo at the end of each leaves four partials again, so the
  // new partial sits at index 4 both times.
  for (const Case c : {Case{"left to right", false}, Case{"right to left", true}}) {
    SCOPED_TRACE(c.name);
    // A level stroke at 1200 Hz from 1.5 to 2.0 s, in 5-pixel steps.
    const wxPoint a = At(doc, 1.5f, 1200.0f), b = At(doc, 2.0f, 1200.0f);
    std::vector<wxPoint> stroke;
    for (int x = a.x; x <= b.x; x += 5) stroke.emplace_back(x, a.y);
    // Reversed, the mouse goes down at the right end, 2.0 s, and moves towards 1.5 s.
    if (c.leftwards) std::reverse(stroke.begin(), stroke.end());
    Drag(view, stroke);
    ASSERT_EQ(set.count, 5) << "one new partial";
    const ZT_Par& p = *set.Partial(4);
    ASSERT_GE(p.count, 2);
    const ZTViewMapping m = view->Mapping();
    const float y = m.Frequency(a.y);
    for (int k = 0; k < p.count; ++k) {
      SCOPED_TRACE(k);
      // Each breakpoint must lie within one pixel's frequency of the row the stroke followed.
      EXPECT_NEAR(p.Elem(k)[1], y, 1.0f / view->VScale() + 0.01f);
      EXPECT_GE(p.Elem(k)[0], 1.5f - 1e-3f);
      EXPECT_LE(p.Elem(k)[0], 2.0f + 1e-3f);
      if (k > 0) {
        // Times rise strictly, by more than 0.004 s, in both directions, so a leftward stroke is
        // stored in time order rather than in drawing order.
        EXPECT_GT(p.Elem(k)[0], p.Elem(k - 1)[0] + 0.004f);
      }
    }
    // Drawn leftwards, the first point of the stroke is the latest in time, so it becomes the last
    // breakpoint; the check allows one pixel of time.
    EXPECT_NEAR(p.Elem(c.leftwards ? p.count - 1 : 0)[0], c.leftwards ? 2.0f : 1.5f,
                1.0f / view->HScale() + 1e-3f)
        << "the stroke starts where the mouse went down";
    // Both ends of the new partial get amplitude 0.
    EXPECT_EQ(p.Elem(0)[2], 0.0f);
    EXPECT_EQ(p.Elem(p.count - 1)[2], 0.0f);
    Undo(doc);
    EXPECT_EQ(Take(set), before);
    EXPECT_FALSE(doc->UndoManager()->UndoAvailable());
  }
}

TEST_F(ViewToolsTest, MoveDisplayScrollsWithTheMouseAndRecordsNothing) {
  ZTDocument* doc = Known();
  ASSERT_NE(doc, nullptr);
  ZTView* view = doc->View();
  ZTScroller* scroller = doc->Scroller();
  ASSERT_GT(view->VirtualWidth(), view->GetClientSize().x + 100) << "room to scroll";
  ZTToolModel::DoSetTool(kToolMoveDisplay, true);
  const int x0 = scroller->HorizontalPosition(), y0 = scroller->VerticalPosition();
  const wxPoint from(view->GetClientSize().x / 2, view->GetClientSize().y / 2);
  // The content follows the mouse: moving it 80 left and 20 down scrolls 80 right and 20 up, with
  // the vertical position clamped at 0 as the std::max below allows.
  Drag(view, {from, from + wxPoint(-30, 0), from + wxPoint(-80, 20)});
  EXPECT_EQ(scroller->HorizontalPosition(), x0 + 80);
  EXPECT_EQ(scroller->VerticalPosition(), std::max(0, y0 - 20));
  // Scrolling is not an edit, so it adds no undo step and the document stays clean.
  EXPECT_FALSE(doc->UndoManager()->UndoAvailable());
  EXPECT_FALSE(doc->IsDirty());
}

TEST_F(ViewToolsTest, EveryToolHasItsCursorPicture) {
  for (const char* name :
       {"lasso", "shift", "transpose", "slide", "stretch", "scrub", "hibeam", "hand", "pencil"}) {
    SCOPED_TRACE(name);
    for (const char* suffix : {".png", "@2x.png"}) {
      const wxString path = FindDataFile(wxString("cursors/") + name + suffix);
      ASSERT_FALSE(path.empty());
      wxImage image;
      ASSERT_TRUE(image.LoadFile(path, wxBITMAP_TYPE_PNG));
      // The plain picture is 16 pixels wide and the @2x one 32.
      EXPECT_EQ(image.GetWidth(), suffix[0] == '.' ? 16 : 32);
      EXPECT_TRUE(image.HasAlpha());
    }
  }
}

TEST_F(ViewToolsTest, ADragPastTheEdgeScrollsByTheDistanceOutside) {
  ZTDocument* doc = Known();
  ASSERT_NE(doc, nullptr);
  ZTView* view = doc->View();
  ZTScroller* scroller = doc->Scroller();
  ZTToolModel::DoSetTool(kToolRectangle, true);
  const wxSize size = view->GetClientSize();
  const int x0 = scroller->HorizontalPosition();
  wxUIActionSimulator sim;
  sim.MouseMove(view->ClientToScreen(wxPoint(size.x / 2, size.y / 2)));
  PumpEvents();
  sim.MouseDown();
  // The mouse rests 30 pixels past the right edge with the button still down. The test expects
  // repeated scroll passes of exactly that distance while it rests there, so after at least three
  // passes the offset is a multiple of 30.
  sim.MouseMove(view->ClientToScreen(wxPoint(size.x + 30, size.y / 2)));
  EXPECT_TRUE(WaitFor([&] { return scroller->HorizontalPosition() >= x0 + 90; }, 5000))
      << "30 pixels a pass, pass after pass";
  EXPECT_EQ((scroller->HorizontalPosition() - x0) % 30, 0);
  sim.MouseUp();
  EXPECT_TRUE(WaitFor([&] { return view->DragTool() == 0; }));
  // x1 is read after the drag has ended, and pumping events once more must not move it.
  const int x1 = scroller->HorizontalPosition();
  PumpEvents();
  EXPECT_EQ(scroller->HorizontalPosition(), x1) << "the scrolling stops with the drag";
}

TEST(ViewLassoTest, PointsInsideAnOutlineFollowTheEvenOddRule) {
  // An L-shaped outline: the notch at the upper right is outside.
  const std::vector<wxPoint> outline{{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 20}, {0, 20}};
  struct Case {
    int x, y;
    bool inside;
  };
  // (15, 5) lies in the notch, outside. (25, 15) and (-1, 10) are beyond the outline, and (5, 19)
  // is just inside the bottom edge.
  for (const Case& c : {Case{5, 5, true}, Case{15, 5, false}, Case{15, 15, true}, Case{25, 15, false},
                        Case{-1, 10, false}, Case{5, 19, true}}) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    EXPECT_EQ(ZTView::PointInRegion(c.x, c.y, outline), c.inside);
  }
  // An empty outline contains no point and has an empty bounding box. For the L shape the box runs
  // from 0 to 20 both ways, giving a width and height of 20.
  EXPECT_FALSE(ZTView::PointInRegion(0, 0, {}));
  EXPECT_EQ(ZTView::RegionBoundingBox(outline), wxRect(0, 0, 20, 20));
  EXPECT_EQ(ZTView::RegionBoundingBox({}), wxRect());
}

} // namespace
