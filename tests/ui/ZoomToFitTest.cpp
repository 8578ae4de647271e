// View > Zoom To Fit: the partials' time range and frequencies up to just
// above the highest fill the view, from the menu, the key and the tool bar
// button; new documents open fitted while the preference says so, and at
// the fixed zoom when it does not; the command's state.

#include "GuiTestSupport.h"

#include "app/AnalyzeDialog.h"
#include "app/ZTApp.h"
#include "render/ViewMath.h"
#include "ui/CommandIds.h"
#include "ui/Document.h"
#include "ui/Scroller.h"
#include "ui/View.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/config.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cmath>

namespace {

const char* const kSweep = "sounds/stereo_speechL_sweepR_16bit_44k.wav";
const char* const kPartialFile = "CNMAT-Externs/bass.sdif";

// The time range and highest frequency of a document's partials.
struct Extent {
  float start = 0.0f, end = 0.0f, maxFreq = 0.0f;
};
Extent ExtentOf(const ZT_ParSet& set) {
  Extent e{set.Partial(0)->startTime, set.Partial(0)->endTime, set.Partial(0)->maxFreq};
  for (int i = 1; i < set.count; ++i) {
    e.start = std::min(e.start, set.Partial(i)->startTime);
    e.end = std::max(e.end, set.Partial(i)->endTime);
    e.maxFreq = std::max(e.maxFreq, set.Partial(i)->maxFreq);
  }
  return e;
}

// Sets the preference for the length of a test, as the preferences dialog
// would, and puts the stored value back after.
class ScopedFitPreference {
public:
  explicit ScopedFitPreference(bool fit) {
    wxConfigBase* config = wxConfigBase::Get();
    had_ = config->Read("view_open_zoomed_to_fit", &old_);
    config->Write("view_open_zoomed_to_fit", fit);
  }
  ~ScopedFitPreference() {
    wxConfigBase* config = wxConfigBase::Get();
    if (had_)
      config->Write("view_open_zoomed_to_fit", old_);
    else
      config->DeleteEntry("view_open_zoomed_to_fit");
  }

private:
  bool had_ = false;
  bool old_ = true;
};

class ZoomToFitTest : public ::testing::Test {
protected:
  void SetUp() override { CloseAllDocuments(); }
  void TearDown() override { CloseAllDocuments(); }

  // The right channel (the sweep) of the whole corpus sound, through the
  // analysis dialog.
  static ZTDocument* AnalyzeSweepRight() {
    const wxString path = wxString::FromUTF8(CorpusFile(kSweep));
    auto answer = ExpectDialog<ZTAnalyzeDialog>([&](ZTAnalyzeDialog* d) {
      d->TransferDataToWindow();
      if (!d->DoOpenFile(path)) return wxID_CANCEL;
      d->ChannelChoice()->SetSelection(1);
      EXPECT_EQ(d->ChannelChoice()->GetStringSelection(), "Right");
      return d->Validate() && d->TransferDataFromWindow() ? wxID_OK : wxID_CANCEL;
    });
    bool made = false;
    wxTEST_DIALOG(made = wxGetApp().DoAnalyzeDialog(wxString(), false), answer);
    EXPECT_TRUE(made);
    return made ? ZTDocument::AllDocuments().back() : nullptr;
  }

  static ZTDocument* OpenPartialFile() {
    bool ok = false;
    WithoutDialogs([&] { ok = wxGetApp().DoOpen(wxString::FromUTF8(CorpusFile(kPartialFile))); });
    EXPECT_TRUE(ok);
    return ok ? ZTDocument::AllDocuments().back() : nullptr;
  }

  // Every partial lies inside the view, and the range fills it: its ends
  // within a pixel of the view's left and right edges (or centred where a
  // zoom limit stops), its highest partial just below the top.
  static void ExpectWholeRangeShown(ZTDocument* doc) {
    ZTView* view = doc->View();
    const ZTViewMapping m = view->Mapping();
    const wxSize client = view->GetClientSize();
    const Extent e = ExtentOf(*doc->Partials());
    EXPECT_GE(m.X(e.start), 0);
    EXPECT_LE(m.X(e.end), client.x);
    EXPECT_LE(std::abs(m.X(e.start)), 1) << "the first partial starts at the left edge";
    EXPECT_LE(std::abs(m.X(e.end) - client.x), 1) << "the last ends at the right edge";
    EXPECT_GE(m.Y(e.maxFreq), 0) << "the highest partial is inside the view";
    EXPECT_NEAR(m.Frequency(0), e.maxFreq * (1.0f + kFitFrequencyHeadroom), e.maxFreq * 0.01f)
        << "just above the highest partial";
    EXPECT_NEAR(m.Frequency(client.y), 0.0f, 2.0f / m.vScale) << "frequency 0 at the bottom";
  }
};

TEST_F(ZoomToFitTest, TheStereoSweepsRightChannelFitsWhole) {
  ScopedFitPreference fit(false);
  ZTDocument* doc = AnalyzeSweepRight();
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(WaitFor([&] { return doc->IsShownOnScreen(); }));
  PumpEvents();
  ZTView* view = doc->View();
  EXPECT_FLOAT_EQ(view->HScale(), 200.0f) << "opened at the fixed zoom with the preference off";
  EXPECT_FLOAT_EQ(view->VScale(), 0.25f);
  const Extent e = ExtentOf(*doc->Partials());
  EXPECT_GT(e.maxFreq, 1000.0f) << "the sweep rises well above the first kilohertz";
  EXPECT_GT(e.end - e.start, 2.0f) << "and lasts most of the 2.5 s";

  SendCommand(doc, kCmdZoomToFit);
  ExpectWholeRangeShown(doc);
  SaveScreenshot(doc, "zoom-to-fit-sweep");

  // Zooming in and out again, then fitting, lands on the same view.
  const float hFit = view->HScale(), vFit = view->VScale();
  SendCommand(doc, kCmdZoomIn);
  SendCommand(doc, kCmdZoomIn);
  EXPECT_GT(view->HScale(), hFit);
  SendCommand(doc, kCmdZoomToFit);
  EXPECT_FLOAT_EQ(view->HScale(), hFit);
  EXPECT_FLOAT_EQ(view->VScale(), vFit);
  ExpectWholeRangeShown(doc);

  // The magnifier-1 command still goes back to the fixed zoom.
  SendCommand(doc, kCmdZoomReset);
  EXPECT_FLOAT_EQ(view->HScale(), 200.0f);
  EXPECT_FLOAT_EQ(view->VScale(), 0.25f);

  // The key does the same as the menu item. Keys go to the window with the
  // keyboard focus; a click gives it.
  wxUIActionSimulator keys;
  keys.MouseMove(view->ClientToScreen(wxPoint(300, 100)));
  keys.MouseClick();
  ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == view; }));
  keys.Char('f', wxMOD_CONTROL);
  EXPECT_TRUE(WaitFor([&] { return view->HScale() == hFit; })) << "Ctrl+F fits";
}

TEST_F(ZoomToFitTest, NewDocumentsOpenFittedOnlyWhileThePreferenceIsOn) {
  struct Case {
    const char* what;
    bool analyse;
  };
  for (const Case c : {Case{"an opened partial file", false}, Case{"a new analysis", true}}) {
    SCOPED_TRACE(c.what);
    {
      ScopedFitPreference fit(true);
      ZTDocument* doc = c.analyse ? AnalyzeSweepRight() : OpenPartialFile();
      ASSERT_NE(doc, nullptr);
      ASSERT_TRUE(WaitFor([&] { return doc->IsShownOnScreen(); }));
      PumpEvents();
      EXPECT_NE(doc->View()->HScale(), 200.0f);
      ExpectWholeRangeShown(doc);
      CloseAllDocuments();
    }
    {
      ScopedFitPreference fit(false);
      ZTDocument* doc = c.analyse ? AnalyzeSweepRight() : OpenPartialFile();
      ASSERT_NE(doc, nullptr);
      ASSERT_TRUE(WaitFor([&] { return doc->IsShownOnScreen(); }));
      PumpEvents();
      EXPECT_FLOAT_EQ(doc->View()->HScale(), 200.0f);
      EXPECT_FLOAT_EQ(doc->View()->VScale(), 0.25f);
      CloseAllDocuments();
    }
  }
}

TEST_F(ZoomToFitTest, AnOpeningFitFollowsTheWindowSizeUntilTheUserZooms) {
  ScopedFitPreference fit(true);
  ZTDocument* doc = OpenPartialFile();
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(WaitFor([&] { return doc->IsShownOnScreen(); }));
  PumpEvents();
  ZTView* view = doc->View();
  EXPECT_TRUE(doc->Scroller()->FitFollowsSize());
  const wxSize size = doc->GetSize();
  doc->SetSize(wxSize(size.x - 200, size.y - 100));
  ASSERT_TRUE(WaitFor([&] { return view->GetClientSize().x < size.x - 150; }));
  PumpEvents();
  ExpectWholeRangeShown(doc);

  SendCommand(doc, kCmdZoomOut);
  EXPECT_FALSE(doc->Scroller()->FitFollowsSize());
  const float hScale = view->HScale(), vScale = view->VScale();
  doc->SetSize(size);
  ASSERT_TRUE(WaitFor([&] { return view->GetClientSize().x > size.x - 150; }));
  PumpEvents();
  EXPECT_FLOAT_EQ(view->HScale(), hScale) << "the user's zoom stays";
  EXPECT_FLOAT_EQ(view->VScale(), vScale);
}

TEST_F(ZoomToFitTest, EnabledWithPartialsAndAnEmptyDocumentKeepsTheDefaultZoom) {
  ZTDocument* doc = FreshDocument();
  ASSERT_NE(doc, nullptr);
  EXPECT_FALSE(CommandState(doc, kCmdZoomToFit).enabled) << "nothing to fit";
  SendCommand(doc, kCmdZoomToFit);
  EXPECT_FLOAT_EQ(doc->View()->HScale(), 200.0f);
  EXPECT_FLOAT_EQ(doc->View()->VScale(), 0.25f);

  CloseAllDocuments();
  ZTDocument* full = OpenPartialFile();
  ASSERT_NE(full, nullptr);
  EXPECT_TRUE(CommandState(full, kCmdZoomToFit).enabled);

  // The menu item with its key, and the tool bar button beside the
  // magnifier buttons.
  wxMenuItem* item = full->GetMenuBar()->FindItem(kCmdZoomToFit);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetItemLabelText(), "Zoom To Fit");
  EXPECT_EQ(item->GetItemLabel().AfterFirst('\t'), "Ctrl+F");
  wxToolBar* bar = full->GetToolBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(bar->FindById(kCmdZoomToFit), nullptr);
  EXPECT_EQ(bar->GetToolPos(kCmdZoomToFit), bar->GetToolPos(kCmdZoomReset) + 1);
  EXPECT_EQ(bar->GetToolShortHelp(kCmdZoomToFit), "Zoom To Fit");
}

} // namespace
