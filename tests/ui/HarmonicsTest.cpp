// The harmonic partials in the window: the analysis dialog's harmonic mode
// (what it refuses, what it remembers, what reaches the run), Edit > Select
// Harmonic Number... and Edit > Distill Harmonics... (their refusals, their
// results, the undo step), View > Show Fundamental (computed in the
// background, drawn over the partials, hidden again), the harmonic number
// under the mouse in the cursor window, and the states of these commands.

#include "GuiTestSupport.h"

#include "analysis/AnalysisParams.h"
#include "app/AnalyzeDialog.h"
#include "app/ZTApp.h"
#include "editing/SelectionCommands.h"
#include "editing/UndoManager.h"
#include "formats/SaveData.h"
#include "model/Partial.h"
#include "model/PartialSet.h"
#include "ui/CommandIds.h"
#include "ui/Document.h"
#include "ui/FundamentalLayer.h"
#include "ui/HarmonicDialogs.h"
#include "ui/StatusWindow.h"
#include "ui/View.h"
#include "ui/WindowState.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Every sound the tests write uses this rate, so the "quarter of the sample rate" bound the
// dialogs check is 11025 Hz here; that is why a maximum of 12000 or 20000 Hz is refused below.
constexpr int kRate = 44100;

// A mono float WAV: harmonics 1..count of f0 (amplitude 0.3 / h) for
// seconds, with a vibrato of depth (a ratio) at 5 Hz.
void WriteHarmonicTone(const std::string& path, double f0, int count, double seconds, double depth = 0.0) {
  // The zeroed SF_INFO gets only rate, channel count and format; libsndfile needs these three to
  // open a file for writing.
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  // ASSERT_NE in a void helper returns from the helper on failure, so no samples are written and
  // the test goes on with a missing or empty file.
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  // The length is truncated to whole frames: 0.3 s gives 13230 frames, 60 s gives 2646000.
  const int frames = static_cast<int>(seconds * kRate);
  std::vector<float> samples(static_cast<size_t>(frames));
  double phase = 0.0;
  for (int n = 0; n < frames; ++n) {
    // The instantaneous frequency swings by depth around f0 five times a second; with f0 = 220 and
    // depth 0.01 it moves between 217.8 and 222.2 Hz. Accumulating the phase, rather than
    // computing sin(f·t), keeps the wave continuous while f changes.
    const double f = f0 * (1.0 + depth * std::sin(2.0 * M_PI * 5.0 * n / kRate));
    phase += 2.0 * M_PI * f / kRate;
    double x = 0.0;
    // Harmonic h has amplitude 0.3/h. For 5 harmonics the peaks can add up to about 0.685, and the
    // halving below keeps the sample near 0.34, well inside the float range of ±1.
    for (int h = 1; h <= count; ++h) x += 0.3 / h * std::sin(h * phase);
    samples[static_cast<size_t>(n)] = static_cast<float>(x * 0.5);
  }
  // All frames are written in one call, and closing the file finishes its header.
  sf_writef_float(file, samples.data(), frames);
  sf_close(file);
}

// A mono float WAV whose fundamental is f1 (5 harmonics) up to switchAt
// seconds and f2 after, seconds long.
void WriteSteppedTone(const std::string& path, double f1, double f2, double switchAt, double seconds) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  const int frames = static_cast<int>(seconds * kRate);
  std::vector<float> samples(static_cast<size_t>(frames));
  double phase = 0.0;
  for (int n = 0; n < frames; ++n) {
    // The sample index is compared with switchAt·kRate (0.5 s gives frame 22050), so f1 is used
    // before that frame and f2 from it on. The phase runs on across the switch, so the step causes
    // no jump in the wave.
    phase += 2.0 * M_PI * (n < switchAt * kRate ? f1 : f2) / kRate;
    double x = 0.0;
    // With 0.15/h over 5 harmonics the peaks stay under about 0.35, so no further scaling is
    // applied.
    for (int h = 1; h <= 5; ++h) x += 0.15 / h * std::sin(h * phase);
    samples[static_cast<size_t>(n)] = static_cast<float>(x);
  }
  sf_writef_float(file, samples.data(), frames);
  sf_close(file);
}

// A partial from t0 to t1 (breakpoints every 10 ms) at frequency f,
// amplitude amp, with harmonic number harmonic.
ZT_Par* MakePartial(float t0, float t1, float f, float amp, int harmonic = 0) {
  // The breakpoint count is the span in 10 ms steps plus one, and never below 2. For example 0 ..
  // 0.29 s gives 30 rows and 0 .. 1 s gives 101. A zero span still gets two rows, at t0 and t0 +
  // 0.01.
  const int n = std::max(2, static_cast<int>(std::lround((t1 - t0) / 0.01f)) + 1);
  auto* p = new ZT_Par(4, n);
  for (int k = 0; k < n; ++k) {
    // Each row holds time, frequency, amplitude and a zero. Frequency and amplitude stay the same
    // over the whole partial, so its lowest and highest frequency both equal f.
    const float row[4] = {t0 + k * 0.01f, f, amp, 0.0f};
    p->AppendElem(row, 4);
  }
  // Harmonic 0 is what the tests treat as "on no harmonic". UpdateStats runs only after the last
  // row has been appended.
  p->harmonic = harmonic;
  p->UpdateStats();
  return p;
}

// The fragments a plain analysis leaves of a 200 Hz voice: harmonics 1 to
// 4, each cut into three pieces over 0 .. 0.9 s, plus one stray partial
// at 1310 Hz that lies on no harmonic (over 100 cents from the nearest).
std::vector<ZT_Par*> Fragments() {
  // The set holds 12 fragments and the stray partial, 13 partials in all. Piece k runs from 0.3k
  // to 0.3k + 0.29 s and is raised 0.2 % per piece. For harmonic 3 that gives 600, 601.2 and 602.4
  // Hz, with amplitude 0.2/3.
  std::vector<ZT_Par*> list;
  for (int h = 1; h <= 4; ++h)
    for (int piece = 0; piece < 3; ++piece)
      list.push_back(MakePartial(0.3f * piece, 0.3f * piece + 0.29f, 200.0f * h * (1.0f + 0.002f * piece),
                                 0.2f / h));
  list.push_back(MakePartial(0.1f, 0.4f, 1310.0f, 0.01f));
  return list;
}

// Status-bar field 0 is where the document's messages, such as the fundamental's, appear.
wxString Status(ZTDocument* doc) { return doc->GetStatusBar()->GetStatusText(0); }

// What the view draws, off screen.
wxImage Render(ZTDocument* doc) {
  // The view draws into a bitmap the size of its client area, so image rows map to the same y
  // values that Mapping().Y() returns.
  ZTView* view = doc->View();
  const wxSize size = view->GetClientSize();
  wxBitmap bitmap(size, 24);
  {
    // The inner scope destroys the memory DC, which releases the bitmap before ConvertToImage
    // reads it.
    wxMemoryDC dc(bitmap);
    view->DrawContent(dc, wxRect(size), false);
  }
  return bitmap.ConvertToImage();
}

// Pixels of the fundamental's colour in image (within a little of it,
// for the antialiased edges).
int FundamentalPixels(const wxImage& image, int rowFrom = 0, int rowTo = -1) {
  // A pixel counts when each of its channels is within 29 of the line colour. rowTo is exclusive
  // and -1 means the whole height. Rows outside the image are clamped away, so a band partly off
  // the image counts only its visible rows.
  const wxColour c = ZTFundamentalLayer::LineColour();
  if (rowTo < 0) rowTo = image.GetHeight();
  int n = 0;
  for (int y = std::max(0, rowFrom); y < std::min(rowTo, image.GetHeight()); ++y)
    for (int x = 0; x < image.GetWidth(); ++x)
      if (std::abs(image.GetRed(x, y) - c.Red()) < 30 && std::abs(image.GetGreen(x, y) - c.Green()) < 30 &&
          std::abs(image.GetBlue(x, y) - c.Blue()) < 30)
        ++n;
  return n;
}

// A partial counts as selected when any range of it is selected, whether that range covers the
// whole partial or only part of it.
int SelectedPartialCount(ZT_ParSet* set) {
  int n = 0;
  for (int i = 0; i < set->count; ++i)
    if (!set->Partial(i)->selection.empty()) ++n;
  return n;
}

// Each test starts and ends with no documents. It also gets its own folder, named uniquely by
// MakeTestDir's counter, so sound files never carry over from another test.
class HarmonicsTest : public ::testing::Test {
protected:
  void SetUp() override {
    CloseAllDocuments();
    dir_ = MakeTestDir("harmonics");
  }
  void TearDown() override { CloseAllDocuments(); }

  // A fresh shown document holding list.
  ZTDocument* With(const std::vector<ZT_Par*>& list) {
    // FreshDocument closes whatever document is open, so each call to With leaves exactly one
    // document, holding list.
    ZTDocument* doc = FreshDocument();
    if (!doc) return nullptr;
    FillDocument(doc, list);
    // The WaitFor result is ignored. Tests that render or move the mouse rely on the window being
    // mapped by then, within the default 10 s.
    WaitFor([&] { return doc->IsShownOnScreen(); });
    return doc;
  }

  std::string dir_;
};

// ---------------------------------------------------------------------
// The analysis dialog

// Runs the sinusoidal analysis dialog on sound, the harmonic controls set
// by set; returns whether a document was made.
bool AnalyzeWith(const std::string& sound, const std::function<void(ZTAnalyzeDialog*)>& set) {
  // made stays false unless the dialog returns OK and the application then makes the document. The
  // dialog gets no preselected path; false chooses the sinusoidal analysis, not the phase vocoder.
  bool made = false;
  wxTEST_DIALOG(made = wxGetApp().DoAnalyzeDialog(wxString(), false),
                ExpectDialog<ZTAnalyzeDialog>([&](ZTAnalyzeDialog* d) {
                  // TransferDataToWindow fills the fields from the remembered static settings
                  // first, so set() changes a dialog that starts from the current state.
                  d->TransferDataToWindow();
                  if (!d->DoOpenFile(wxString::FromUTF8(sound))) return wxID_CANCEL;
                  set(d);
                  // Validate may show a message box. No expectation is given here, so an
                  // unexpected one counts as a failure and is cancelled.
                  return d->Validate() && d->TransferDataFromWindow() ? wxID_OK : wxID_CANCEL;
                }));
  return made;
}

// Each case sets one bad harmonic setting and expects exactly one message box whose text contains
// the words in says. The second case has a minimum above the maximum. The fourth case's 20000 Hz
// is above 44100 / 4 = 11025 Hz.
TEST_F(HarmonicsTest, TheAnalysisDialogRefusesHarmonicSettingsTheRunWouldRefuse) {
  const std::string sound = dir_ + "/tone.wav";
  WriteHarmonicTone(sound, 220.0, 5, 0.3);
  struct Case {
    const char *fmin, *fmax, *tolerance;
    const char* says; // part of the sentence shown
  };
  const Case cases[] = {
      {"0", "1000", "50", "fundamental range"},
      {"500", "400", "50", "fundamental range"},
      {"10", "1000", "50", "at least 20 Hz"},
      {"50", "20000", "50", "quarter of the sample rate"},
      {"50", "1000", "0", "tolerance"},
      {"50", "1000", "700", "tolerance"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fmin) + " " + c.fmax + " " + c.tolerance);
    std::vector<SeenMessage> seen;
    bool refused = false, acceptedWhenOff = false;
    wxTEST_DIALOG(wxGetApp().DoAnalyzeDialog(wxString(), false),
                  ExpectDialog<ZTAnalyzeDialog>([&](ZTAnalyzeDialog* d) {
                    d->TransferDataToWindow();
                    if (!d->DoOpenFile(wxString::FromUTF8(sound))) return wxID_CANCEL;
                    d->HarmonicCheck()->SetValue(true);
                    d->FundamentalMinField()->SetValue(c.fmin);
                    d->FundamentalMaxField()->SetValue(c.fmax);
                    d->ToleranceField()->SetValue(c.tolerance);
                    wxTEST_DIALOG(refused = !d->Validate(), ExpectMessageBox(wxID_OK, &seen));
                    // The same values do not matter while the mode is off.
                    d->HarmonicCheck()->SetValue(false);
                    WithoutDialogs([&] { acceptedWhenOff = d->Validate(); });
                    return wxID_CANCEL;
                  }));
    EXPECT_TRUE(refused);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].message.find(c.says), std::string::npos) << seen[0].message;
    EXPECT_TRUE(acceptedWhenOff);
  }
  EXPECT_TRUE(ZTDocument::AllDocuments().empty());
}

// The dialog keeps its confirmed settings in static members shared by every test. They are saved
// here and put back at the end, so later tests see the settings they started with.
TEST_F(HarmonicsTest, TheHarmonicModeIsRememberedAndReachesTheRun) {
  const std::string sound = dir_ + "/tone.wav";
  WriteHarmonicTone(sound, 220.0, 6, 1.0);
  const wxString savedMin = ZTAnalyzeDialog::harmonicFminStr, savedMax = ZTAnalyzeDialog::harmonicFmaxStr,
                 savedTol = ZTAnalyzeDialog::harmonicToleranceStr;
  const bool savedMode = ZTAnalyzeDialog::harmonicMode, savedKeep = ZTAnalyzeDialog::keepInharmonic;

  // A cancelled dialog changes nothing.
  wxTEST_DIALOG(wxGetApp().DoAnalyzeDialog(wxString(), false),
                ExpectDialog<ZTAnalyzeDialog>([&](ZTAnalyzeDialog* d) {
                  d->TransferDataToWindow();
                  d->HarmonicCheck()->SetValue(!savedMode);
                  d->FundamentalMinField()->SetValue("123");
                  return wxID_CANCEL;
                }));
  EXPECT_EQ(ZTAnalyzeDialog::harmonicFminStr, savedMin);
  EXPECT_EQ(ZTAnalyzeDialog::harmonicMode, savedMode);

  // These values are confirmed, so they become the remembered settings that the reopened dialog
  // checks below.
  ASSERT_TRUE(AnalyzeWith(sound, [](ZTAnalyzeDialog* d) {
    d->HarmonicCheck()->SetValue(true);
    d->FundamentalMinField()->SetValue("80");
    d->FundamentalMaxField()->SetValue("600");
    d->ToleranceField()->SetValue("40");
    d->KeepInharmonicCheck()->SetValue(false);
  }));
  ZTDocument* doc = OnlyDocument();
  ASSERT_NE(doc, nullptr);
  // The document's info map records the parameters of the run that made it. Keep Inharmonic is
  // stored as a number, so false reads back as 0.
  ZTPropertyMap& info = doc->InfoMap();
  ASSERT_TRUE(info.count("HarmonicAnalysis"));
  EXPECT_DOUBLE_EQ(info["FundamentalMin"].GetDouble(), 80.0);
  EXPECT_DOUBLE_EQ(info["FundamentalMax"].GetDouble(), 600.0);
  EXPECT_DOUBLE_EQ(info["HarmonicTolerance"].GetDouble(), 40.0);
  EXPECT_EQ(info["KeepInharmonic"].GetLong(), 0);
  // Each partial follows a harmonic of 220 Hz.
  ZT_ParSet* set = doc->Partials();
  ASSERT_GT(set->count, 0);
  // Halfway between a partial's lowest and highest frequency, divided by 220·h, must be within 3 %
  // of 1. For harmonic 3 that allows 640.2 .. 679.8 Hz. The max(1, …) only keeps the ratio finite
  // if a harmonic number is 0.
  for (int i = 0; i < set->count; ++i) {
    const ZT_Par* p = set->Partial(i);
    EXPECT_GE(p->harmonic, 1) << "partial " << i;
    EXPECT_NEAR(0.5 * (p->minFreq + p->maxFreq) / (220.0 * std::max(1, p->harmonic)), 1.0, 0.03) << "partial " << i;
  }

  // The next dialog offers what was confirmed.
  wxTEST_DIALOG(wxGetApp().DoAnalyzeDialog(wxString(), false),
                ExpectDialog<ZTAnalyzeDialog>([&](ZTAnalyzeDialog* d) {
                  d->TransferDataToWindow();
                  EXPECT_TRUE(d->HarmonicCheck()->GetValue());
                  EXPECT_EQ(d->FundamentalMinField()->GetValue(), "80");
                  EXPECT_EQ(d->FundamentalMaxField()->GetValue(), "600");
                  EXPECT_EQ(d->ToleranceField()->GetValue(), "40");
                  EXPECT_FALSE(d->KeepInharmonicCheck()->GetValue());
                  // GetAnalysisParams shows what the run would get from the dialog, checked here
                  // without starting one.
                  ZTPropertyMap params;
                  d->GetAnalysisParams(params);
                  EXPECT_TRUE(params[zt_analysis_keys::kHarmonic].GetBool());
                  return wxID_CANCEL;
                }));
  // The phase vocoder has no harmonic mode and never asks for it.
  wxTEST_DIALOG(wxGetApp().DoAnalyzeDialog(wxString(), true),
                ExpectDialog<ZTAnalyzeDialog>([&](ZTAnalyzeDialog* d) {
                  EXPECT_EQ(d->HarmonicCheck(), nullptr);
                  ZTPropertyMap params;
                  d->GetAnalysisParams(params);
                  EXPECT_FALSE(params[zt_analysis_keys::kHarmonic].GetBool());
                  return wxID_CANCEL;
                }));

  // The statics are restored by hand; the dialog runs above did not confirm anything that needs
  // undoing here.
  ZTAnalyzeDialog::harmonicFminStr = savedMin;
  ZTAnalyzeDialog::harmonicFmaxStr = savedMax;
  ZTAnalyzeDialog::harmonicToleranceStr = savedTol;
  ZTAnalyzeDialog::harmonicMode = savedMode;
  ZTAnalyzeDialog::keepInharmonic = savedKeep;
}

// ---------------------------------------------------------------------
// Select Harmonic Number

// Answers the Select Harmonic Number dialog with number and mode (a
// ZTSelectMode), or cancels when number is null.
ExpectDialog<ZTSelectHarmonicDialog> AnswerHarmonic(const char* number, int mode = 0,
                                                    std::vector<SeenMessage>* refusals = nullptr) {
  // The handler captures by value because it is called after AnswerHarmonic has returned. The
  // string literals it is given outlive it.
  return ExpectDialog<ZTSelectHarmonicDialog>([=](ZTSelectHarmonicDialog* d) {
    d->TransferDataToWindow();
    // Every return is cast to int because wxID_OK and wxID_CANCEL are enumerators, and the
    // lambda's returns must share one type.
    if (!number) return static_cast<int>(wxID_CANCEL);
    d->NumberField()->SetValue(number);
    // The mode is the index of the Mode box. Index 0 replaces the selection: answering "0" with it
    // leaves only partial 4 selected, dropping partial 3.
    d->ModeBox()->SetSelection(mode);
    bool valid = false;
    // With refusals given, the one message box that Validate shows is expected, answered OK and
    // recorded. Without them, any box would be an unexpected dialog.
    if (refusals) {
      wxTEST_DIALOG(valid = d->Validate(), ExpectMessageBox(wxID_OK, refusals));
    } else {
      valid = d->Validate();
    }
    return valid && d->TransferDataFromWindow() ? static_cast<int>(wxID_OK) : static_cast<int>(wxID_CANCEL);
  });
}

TEST_F(HarmonicsTest, SelectHarmonicNumberSelectsWholePartialsByModeWithoutAnUndoStep) {
  // Indices 0 .. 4 carry harmonics 1, 2, 2, 3 and 0. Harmonic 2 is split in two, so selecting it
  // must pick up both partials.
  ZTDocument* doc = With({MakePartial(0.0f, 1.0f, 200.0f, 0.1f, 1), MakePartial(0.0f, 0.5f, 400.0f, 0.1f, 2),
                          MakePartial(0.5f, 1.0f, 400.0f, 0.1f, 2), MakePartial(0.0f, 1.0f, 600.0f, 0.1f, 3),
                          MakePartial(0.2f, 0.4f, 777.0f, 0.1f, 0)});
  ASSERT_NE(doc, nullptr);
  ZT_ParSet* set = doc->Partials();
  auto selected = [&](int i) { return !set->Partial(i)->selection.empty(); };

  wxTEST_DIALOG(SendCommand(doc, kCmdSelectHarmonicNumber), AnswerHarmonic("2"));
  // The trace runs: "2" selects {1, 2}; adding "3" gives {1, 2, 3}; removing "2" leaves {3}; "0",
  // replacing, leaves {4}.
  EXPECT_EQ(SelectedPartialCount(set), 2);
  EXPECT_TRUE(selected(1) && selected(2));
  // The first selected breakpoint is 0 and the selection ends at the breakpoint count, so the
  // whole partial is selected, not a time range of it.
  EXPECT_EQ(set->Partial(1)->selection.front(), 0u) << "whole partials";
  EXPECT_EQ(set->Partial(1)->selection.back_end(), static_cast<unsigned>(set->Partial(1)->count));

  wxTEST_DIALOG(SendCommand(doc, kCmdSelectHarmonicNumber), AnswerHarmonic("3", kSelectAdd));
  EXPECT_EQ(SelectedPartialCount(set), 3);
  EXPECT_TRUE(selected(3));

  wxTEST_DIALOG(SendCommand(doc, kCmdSelectHarmonicNumber), AnswerHarmonic("2", kSelectRemove));
  EXPECT_EQ(SelectedPartialCount(set), 1);
  EXPECT_TRUE(selected(3));

  wxTEST_DIALOG(SendCommand(doc, kCmdSelectHarmonicNumber), AnswerHarmonic("0"));
  EXPECT_EQ(SelectedPartialCount(set), 1) << "0 selects the partials on no harmonic";
  EXPECT_TRUE(selected(4));

  // A cancelled dialog leaves the selection.
  wxTEST_DIALOG(SendCommand(doc, kCmdSelectHarmonicNumber), AnswerHarmonic(nullptr));
  EXPECT_TRUE(selected(4));
  // Selecting partials makes no undo step and leaves the document unmodified.
  EXPECT_FALSE(doc->UndoManager()->UndoAvailable()) << "selections make no undo step";
  EXPECT_FALSE(doc->IsDirty());
}

TEST_F(HarmonicsTest, SelectHarmonicNumberRefusesWhatIsNotAHarmonicNumber) {
  ZTDocument* doc = With({MakePartial(0.0f, 1.0f, 200.0f, 0.1f, 1)});
  ASSERT_NE(doc, nullptr);
  // The empty text, a negative number, a fraction, a number above 9999 and a non-number must all
  // be refused with the same sentence. Each refused dialog is cancelled, so nothing gets selected.
  for (const char* text : {"", "-1", "2.5", "10000", "x"}) {
    SCOPED_TRACE(text);
    std::vector<SeenMessage> seen;
    wxTEST_DIALOG(SendCommand(doc, kCmdSelectHarmonicNumber), AnswerHarmonic(text, 0, &seen));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, "The harmonic number must be a whole number from 0 to 9999.");
    EXPECT_EQ(SelectedPartialCount(doc->Partials()), 0) << "nothing selected";
  }
  // The last number confirmed is offered again.
  wxTEST_DIALOG(SendCommand(doc, kCmdSelectHarmonicNumber), AnswerHarmonic("1"));
  wxString offered;
  wxTEST_DIALOG(SendCommand(doc, kCmdSelectHarmonicNumber),
                ExpectDialog<ZTSelectHarmonicDialog>([&](ZTSelectHarmonicDialog* d) {
                  d->TransferDataToWindow();
                  offered = d->NumberField()->GetValue();
                  return wxID_CANCEL;
                }));
  EXPECT_EQ(offered, "1");
}

// ---------------------------------------------------------------------
// Distill Harmonics

// Answers the Distill Harmonics dialog: range, tolerance and source; or
// cancels when fmin is null.
ExpectDialog<ZTDistillDialog> AnswerDistill(const char* fmin, const char* fmax = "1000",
                                            const char* tolerance = "50", bool fromSound = false,
                                            std::vector<SeenMessage>* refusals = nullptr) {
  // Like AnswerHarmonic, the handler captures by value and casts its returns to int.
  return ExpectDialog<ZTDistillDialog>([=](ZTDistillDialog* d) {
    d->TransferDataToWindow();
    if (!fmin) return static_cast<int>(wxID_CANCEL);
    d->MinField()->SetValue(fmin);
    d->MaxField()->SetValue(fmax);
    d->ToleranceField()->SetValue(tolerance);
    // Both radio buttons are set, so the pair agrees whichever source the dialog remembered.
    d->FromSoundButton()->SetValue(fromSound);
    d->FromPartialsButton()->SetValue(!fromSound);
    bool valid = false;
    if (refusals) {
      wxTEST_DIALOG(valid = d->Validate(), ExpectMessageBox(wxID_OK, refusals));
    } else {
      valid = d->Validate();
    }
    return valid && d->TransferDataFromWindow() ? static_cast<int>(wxID_OK) : static_cast<int>(wxID_CANCEL);
  });
}

TEST_F(HarmonicsTest, DistillJoinsTheFragmentsOfEachHarmonicAsOneUndoStep) {
  // The document starts with the 13 partials from Fragments, all with harmonic 0.
  ZTDocument* doc = With(Fragments());
  ASSERT_NE(doc, nullptr);
  ZT_ParSet* set = doc->Partials();
  const int before = set->count;

  // With the fundamental range 100 .. 400 Hz and 50 cents, the three fragments of each harmonic
  // must merge into one partial. That partial lies within 1 % of 200·h, since the fragments drift
  // at most 0.4 %.
  wxTEST_DIALOG(SendCommand(doc, kCmdDistillHarmonics), AnswerDistill("100", "400"));
  ASSERT_LT(set->count, before);
  // The vector is indexed directly by harmonic number; slot 0 is unused.
  std::vector<int> perHarmonic(5, 0);
  for (int i = 0; i < set->count; ++i) {
    const ZT_Par* p = set->Partial(i);
    if (p->harmonic >= 1 && p->harmonic <= 4) {
      ++perHarmonic[static_cast<size_t>(p->harmonic)];
      EXPECT_NEAR(0.5 * (p->minFreq + p->maxFreq) / (200.0 * p->harmonic), 1.0, 0.01);
      EXPECT_FALSE(p->selection.empty()) << "the new harmonic partials are selected";
    }
  }
  for (int h = 1; h <= 4; ++h) EXPECT_EQ(perHarmonic[static_cast<size_t>(h)], 1) << "harmonic " << h;
  EXPECT_TRUE(doc->IsDirty());
  ASSERT_TRUE(doc->UndoManager()->UndoAvailable());

  // A single undo must bring back all 13 partials with harmonic 0, so the whole distill is one
  // undo step.
  SendCommand(doc, wxID_UNDO);
  ASSERT_EQ(set->count, before) << "one undo step brings every fragment back";
  for (int i = 0; i < set->count; ++i) EXPECT_EQ(set->Partial(i)->harmonic, 0);
  EXPECT_FALSE(doc->UndoManager()->UndoAvailable());
  // Redo applies the distill again and merges the fragments once more.
  SendCommand(doc, wxID_REDO);
  EXPECT_LT(set->count, before);
}

TEST_F(HarmonicsTest, DistillRefusesABadRangeOrToleranceAndKeepsThePartials) {
  ZTDocument* doc = With(Fragments());
  ASSERT_NE(doc, nullptr);
  const int before = doc->Partials()->count;
  struct Case {
    const char *fmin, *fmax, *tolerance, *says;
  };
  // Each bad range or tolerance must be refused with one message. A tolerance of 601 is refused,
  // while the analysis dialog's case used 700.
  const Case cases[] = {
      {"0", "400", "50", "fundamental range"},
      {"400", "100", "50", "fundamental range"},
      {"100", "400", "0", "tolerance"},
      {"100", "400", "601", "tolerance"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fmin) + " " + c.fmax + " " + c.tolerance);
    std::vector<SeenMessage> seen;
    // Each refused dialog is cancelled, so the partials, the undo history and the modified mark
    // are checked only once, after all cases.
    wxTEST_DIALOG(SendCommand(doc, kCmdDistillHarmonics), AnswerDistill(c.fmin, c.fmax, c.tolerance, false, &seen));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].message.find(c.says), std::string::npos) << seen[0].message;
  }
  // Cancel changes nothing either.
  wxTEST_DIALOG(SendCommand(doc, kCmdDistillHarmonics), AnswerDistill(nullptr));
  EXPECT_EQ(doc->Partials()->count, before);
  EXPECT_FALSE(doc->UndoManager()->UndoAvailable());
  EXPECT_FALSE(doc->IsDirty());
}

TEST_F(HarmonicsTest, DistillFollowsTheSourceSoundWhenTheDocumentHasOne) {
  const std::string sound = dir_ + "/voice.wav";
  WriteHarmonicTone(sound, 200.0, 4, 0.9);
  ZTDocument* doc = With(Fragments());
  ASSERT_NE(doc, nullptr);

  // Without a sound only the estimate from the partials can be chosen.
  bool soundOffered = true;
  // This handler skips TransferDataToWindow and reads the button's enabled state as the dialog
  // built it.
  wxTEST_DIALOG(SendCommand(doc, kCmdDistillHarmonics), ExpectDialog<ZTDistillDialog>([&](ZTDistillDialog* d) {
                  soundOffered = d->FromSoundButton()->IsEnabled();
                  return wxID_CANCEL;
                }));
  EXPECT_FALSE(soundOffered);

  // Only after a source sound is set can the source be "from sound". Its bound is 44100 / 4 =
  // 11025 Hz, so 12000 is refused.
  doc->SetSourceSoundPath(wxString::FromUTF8(sound));
  // Tracking the sound has its own bound: a quarter of the sample rate.
  std::vector<SeenMessage> seen;
  wxTEST_DIALOG(SendCommand(doc, kCmdDistillHarmonics), AnswerDistill("100", "12000", "50", true, &seen));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(seen[0].message.find("quarter of the sample rate"), std::string::npos) << seen[0].message;

  const int before = doc->Partials()->count;
  wxTEST_DIALOG(SendCommand(doc, kCmdDistillHarmonics), AnswerDistill("100", "400", "50", true));
  ZT_ParSet* set = doc->Partials();
  EXPECT_LT(set->count, before);
  int harmonics = 0;
  for (int i = 0; i < set->count; ++i)
    if (set->Partial(i)->harmonic > 0) ++harmonics;
  // The sound has exactly 4 harmonics of 200 Hz, so following it must number exactly four
  // partials.
  EXPECT_EQ(harmonics, 4);
  // fromSoundChosen is static and stays set after this test.
  EXPECT_TRUE(ZTDistillDialog::fromSoundChosen) << "the choice is remembered";
}

// ---------------------------------------------------------------------
// Show Fundamental

TEST_F(HarmonicsTest, ShowFundamentalDrawsTheSourceSoundsFundamentalComputedInTheBackground) {
  const std::string sound = dir_ + "/voice.wav";
  // The 1 % vibrato moves 220 Hz by ±2.2 Hz, inside the 3 % the check below allows (213.4 .. 226.6
  // Hz).
  WriteHarmonicTone(sound, 220.0, 5, 1.0, 0.01);
  ZTDocument* doc = With({MakePartial(0.0f, 1.0f, 220.0f, 0.1f), MakePartial(0.0f, 1.0f, 440.0f, 0.05f)});
  ASSERT_NE(doc, nullptr);
  // The source sound is named through the info map's InputFile entry instead of
  // SetSourceSoundPath. Both routes are exercised in this file.
  doc->InfoMap()["InputFile"] = wxVariant(wxString::FromUTF8(sound));
  ZTFundamentalLayer* layer = doc->Fundamental();
  ASSERT_NE(layer, nullptr);
  // plain counts pixels already near the line colour before the fundamental is shown. Later counts
  // are compared with it, not with zero.
  const int plain = FundamentalPixels(Render(doc));

  WithoutDialogs([&] { SendCommand(doc, kCmdShowFundamental); });
  EXPECT_TRUE(CommandState(doc, kCmdShowFundamental).checked);
  // The track is computed in the background, so the check waits up to 30 s for the worker to
  // finish.
  ASSERT_TRUE(WaitFor([&] { return !layer->Busy(); }, 30000));
  ASSERT_FALSE(layer->Track().Empty());
  int near = 0;
  for (const ZTFundamentalFrame& f : layer->Track().frames)
    if (f.Voiced() && std::fabs(f.frequency / 220.0 - 1.0) < 0.03) ++near;
  EXPECT_GT(near, static_cast<int>(layer->Track().frames.size()) / 2) << "voiced at about 220 Hz";
  EXPECT_TRUE(Status(doc).StartsWith("Fundamental:")) << Status(doc);

  // Drawn at the fundamental's height, over the partials.
  const wxImage shown = Render(doc);
  const int y220 = doc->View()->Mapping().Y(220.0f);
  // The band covers the 9 rows from y220 - 4 to y220 + 4, because rowTo is exclusive.
  EXPECT_GT(FundamentalPixels(shown, y220 - 4, y220 + 5), 50);
  // Rows from the top down to 40 above the line must match the bare drawing, so the line is drawn
  // at its frequency and nowhere else.
  EXPECT_EQ(FundamentalPixels(shown, 0, y220 - 40), plain) << "only there";
  SaveScreenshot(doc, "fundamental-shown");

  SendCommand(doc, kCmdShowFundamental);
  EXPECT_FALSE(CommandState(doc, kCmdShowFundamental).checked);
  EXPECT_EQ(FundamentalPixels(Render(doc)), plain) << "hidden again";
  // Shown again from what is held, without computing anew.
  SendCommand(doc, kCmdShowFundamental);
  // Showing the fundamental again uses the track already held, so the layer is not busy right
  // after the command.
  EXPECT_FALSE(layer->Busy());
  EXPECT_GT(FundamentalPixels(Render(doc)), plain);
}

TEST_F(HarmonicsTest, ShowFundamentalWithoutASoundEstimatesFromThePartials) {
  ZTDocument* doc = With(Fragments());
  ASSERT_NE(doc, nullptr);
  ZTFundamentalLayer* layer = doc->Fundamental();
  // Partials alone are enough to enable the command, even when there is no sound.
  EXPECT_TRUE(CommandState(doc, kCmdShowFundamental).enabled);
  SendCommand(doc, kCmdShowFundamental);
  ASSERT_TRUE(layer->Shown());
  // Estimating from the partials finishes inside the command, so no wait is needed before reading
  // the track.
  EXPECT_FALSE(layer->Busy()) << "the estimate from the partials is done at once";
  int voiced = 0;
  for (const ZTFundamentalFrame& f : layer->Track().frames)
    if (f.Voiced()) {
      ++voiced;
      EXPECT_NEAR(f.frequency, 200.0, 4.0) << "at " << f.time;
    }
  EXPECT_GT(voiced, 0);
  const int y200 = doc->View()->Mapping().Y(200.0f);
  // Every voiced frame must be within 4 Hz of the 200 Hz fundamental, and at least 20 line pixels
  // must lie around its row.
  EXPECT_GT(FundamentalPixels(Render(doc), y200 - 4, y200 + 5), 20);
}

TEST_F(HarmonicsTest, TheFundamentalFollowsWhatItWasComputedFrom) {
  const std::string low = dir_ + "/low.wav", high = dir_ + "/high.wav";
  WriteHarmonicTone(low, 150.0, 5, 0.6);
  WriteHarmonicTone(high, 300.0, 5, 0.6);
  ZTDocument* doc = With(Fragments());
  ASSERT_NE(doc, nullptr);
  ZTFundamentalLayer* layer = doc->Fundamental();
  // The median of the voiced frames' frequencies is found with nth_element. With no voiced frames
  // it returns 0, which fails any check below.
  auto voicedMedian = [&] {
    std::vector<double> f;
    for (const ZTFundamentalFrame& frame : layer->Track().frames)
      if (frame.Voiced()) f.push_back(frame.frequency);
    if (f.empty()) return 0.0;
    std::nth_element(f.begin(), f.begin() + f.size() / 2, f.end());
    return f[f.size() / 2];
  };

  doc->InfoMap()["InputFile"] = wxVariant(wxString::FromUTF8(low));
  SendCommand(doc, kCmdShowFundamental);
  ASSERT_TRUE(WaitFor([&] { return !layer->Busy(); }, 30000));
  EXPECT_NEAR(voicedMedian(), 150.0, 3.0);
  // Another source sound: computed again in the background.
  doc->InfoMap()["InputFile"] = wxVariant(wxString::FromUTF8(high));
  // Changing InputFile alone must trigger a new computation; the wait ends once the layer reports
  // the new source and is idle.
  ASSERT_TRUE(WaitFor([&] { return layer->Source() == wxString::FromUTF8(high) && !layer->Busy(); }, 30000));
  EXPECT_TRUE(layer->Shown());
  EXPECT_NEAR(voicedMedian(), 300.0, 6.0);

  // Estimated from the partials, then the set is replaced: hidden, said.
  doc->InfoMap().erase("InputFile");
  // The first command hides the fundamental and the second shows it again. With no InputFile, the
  // second one estimates from the partials, giving about 200 Hz.
  SendCommand(doc, kCmdShowFundamental);
  SendCommand(doc, kCmdShowFundamental);
  ASSERT_TRUE(layer->Shown());
  EXPECT_NEAR(voicedMedian(), 200.0, 4.0);
  // Replacing the partial set must hide a fundamental that was estimated from the old partials,
  // and say so in the status bar.
  FillDocument(doc, Fragments());
  EXPECT_TRUE(WaitFor([&] { return !layer->Shown(); }, 3000));
  EXPECT_TRUE(Status(doc).StartsWith("Fundamental: hidden")) << Status(doc);
}

// Partials analysed from a later start have their time 0 there: the
// fundamental shown and the one distill follows are the sound's from that
// start, not from the file's beginning.
TEST_F(HarmonicsTest, TheSourcesFundamentalStartsWhereTheAnalysedRegionDoes) {
  const std::string sound = dir_ + "/stepped.wav";
  // The tone is 150 Hz for the first 0.5 s and 300 Hz after. An analysis starting at 0.5 s
  // therefore sees only 300 Hz. Frames timed from the file's start would read 150 Hz instead.
  WriteSteppedTone(sound, 150.0, 300.0, 0.5, 1.2);
  const bool savedMode = ZTAnalyzeDialog::harmonicMode;
  // Harmonic mode is switched off both in the static setting and in the checkbox, so a plain
  // analysis runs. The static value is restored right after the run.
  ZTAnalyzeDialog::harmonicMode = false;
  ASSERT_TRUE(AnalyzeWith(sound, [](ZTAnalyzeDialog* d) {
    d->HarmonicCheck()->SetValue(false);
    d->StartField()->SetValue("0.5");
  }));
  ZTAnalyzeDialog::harmonicMode = savedMode;
  ZTDocument* doc = OnlyDocument();
  ASSERT_NE(doc, nullptr);
  EXPECT_DOUBLE_EQ(doc->SourceStartTime(), 0.5);
  ZTFundamentalLayer* layer = doc->Fundamental();
  SendCommand(doc, kCmdShowFundamental);
  ASSERT_TRUE(WaitFor([&] { return !layer->Busy(); }, 30000));
  int early = 0;
  for (const ZTFundamentalFrame& f : layer->Track().frames)
    if (f.Voiced() && f.time > 0.05 && f.time < 0.4) {
      ++early;
      EXPECT_NEAR(f.frequency, 300.0, 6.0) << "at " << f.time;
    }
  EXPECT_GT(early, 10);

  // Distill from the sound must follow the same offset, so its harmonic partials lie within 3 % of
  // multiples of 300 Hz, not of 150 Hz.
  wxTEST_DIALOG(SendCommand(doc, kCmdDistillHarmonics), AnswerDistill("100", "500", "50", true));
  ZT_ParSet* set = doc->Partials();
  int harmonics = 0;
  for (int i = 0; i < set->count; ++i) {
    const ZT_Par* p = set->Partial(i);
    if (p->harmonic < 1) continue;
    ++harmonics;
    EXPECT_NEAR(0.5 * (p->minFreq + p->maxFreq) / (300.0 * p->harmonic), 1.0, 0.03);
  }
  EXPECT_GE(harmonics, 3);
}

TEST_F(HarmonicsTest, ShowFundamentalNeedsASoundOrPartialsAndSaysWhatWentWrong) {
  ZTDocument* doc = FreshDocument();
  ASSERT_NE(doc, nullptr);
  // A new document has neither partials nor a sound, so the command is disabled. Calling
  // ShowFundamental directly must still fail without a dialog.
  EXPECT_FALSE(CommandState(doc, kCmdShowFundamental).enabled) << "an empty document with no sound";
  WithoutDialogs([&] { EXPECT_FALSE(doc->ShowFundamental(true)); });
  EXPECT_FALSE(CommandState(doc, kCmdShowFundamental).checked);

  // A sound that is not a sound: said in the status bar, never a dialog.
  const std::string bogus = dir_ + "/bogus.wav";
  {
    // The file has a .wav name but holds text, so reading it as a sound fails.
    FILE* f = std::fopen(bogus.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not a sound", f);
    std::fclose(f);
  }
  doc->InfoMap()["InputFile"] = wxVariant(wxString::FromUTF8(bogus));
  // An unreadable sound leaves the command disabled. The direct call still fails, and the reason
  // appears in the status bar, not in a dialog.
  EXPECT_FALSE(CommandState(doc, kCmdShowFundamental).enabled) << "an unreadable sound counts as none";
  WithoutDialogs([&] { EXPECT_FALSE(doc->ShowFundamental(true)); });
  EXPECT_TRUE(Status(doc).StartsWith("Fundamental:")) << Status(doc);
}

TEST_F(HarmonicsTest, TheFundamentalsWorkerStopsOnEscapeAndEndsWithItsDocument) {
  const std::string sound = dir_ + "/long.wav";
  // A 60 s tone with 8 harmonics takes long enough that the worker is still busy right after the
  // command returns.
  WriteHarmonicTone(sound, 150.0, 8, 60.0);
  ZTDocument* doc = With({MakePartial(0.0f, 60.0f, 150.0f, 0.1f)});
  ASSERT_NE(doc, nullptr);
  doc->SetSourceSoundPath(wxString::FromUTF8(sound));
  ZTFundamentalLayer* layer = doc->Fundamental();
  SendCommand(doc, kCmdShowFundamental);
  ASSERT_TRUE(layer->Busy());
  EXPECT_TRUE(CommandState(doc, kCmdShowFundamental).checked);
  // The Escape key goes straight to the document's handlers, not through the real keyboard.
  wxKeyEvent escape(wxEVT_KEY_DOWN);
  escape.m_keyCode = WXK_ESCAPE;
  escape.SetEventObject(doc);
  doc->ProcessWindowEvent(escape);
  // Cancelling is finished when the key handler returns: nothing is busy, the status says so, the
  // fundamental is hidden and no worker is left running.
  EXPECT_FALSE(layer->Busy());
  EXPECT_EQ(Status(doc), "Fundamental cancelled.");
  EXPECT_FALSE(CommandState(doc, kCmdShowFundamental).checked) << "a stopped fundamental is hidden";
  EXPECT_EQ(ZTFundamentalLayer::LiveWorkers(), 0);

  // Closing the document while it computes leaves no worker behind.
  SendCommand(doc, kCmdShowFundamental);
  ASSERT_TRUE(layer->Busy());
  // CloseAllDocuments destroys the document while its worker runs, then pumps events; the worker
  // count must be zero after that.
  CloseAllDocuments();
  EXPECT_EQ(ZTFundamentalLayer::LiveWorkers(), 0);
}

// ---------------------------------------------------------------------
// The cursor window and the command states

TEST_F(HarmonicsTest, TheCursorWindowShowsTheHarmonicNumberUnderTheMouse) {
  // At 1000 Hz there is a partial with harmonic 3, and at 3000 Hz one with harmonic 0, shown as
  // "none". At 2000 Hz there is no partial, shown as "-".
  ZTDocument* doc = With({MakePartial(0.0f, 2.0f, 1000.0f, 0.1f, 3), MakePartial(0.0f, 2.0f, 3000.0f, 0.1f, 0)});
  ASSERT_NE(doc, nullptr);
  ZTView* view = doc->View();
  // The cursor window is shared between documents. The command is sent only when that window is
  // missing, so one left open by an earlier test is reused.
  if (!ZTWindowState::StatusWindow()) SendCommand(doc, kCmdShowCursor);
  ASSERT_TRUE(WaitFor([] { return ZTWindowState::StatusWindow() != nullptr; }));
  ZTStatusWindow* status = ZTWindowState::StatusWindow();
  // The document is raised so the simulated mouse lands on its view and not on another window.
  doc->Raise();
  const ZTViewMapping m = view->Mapping();
  struct Case {
    float frequency;
    const char* shown;
  };
  const Case cases[] = {{1000.0f, "3"}, {3000.0f, "none"}, {2000.0f, "-"}};
  wxUIActionSimulator sim;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frequency);
    // The point is at 0.5 s and each case's frequency; it must fall inside the view's client area,
    // or the mouse would not be over the view.
    const wxPoint at(m.X(0.5f), m.Y(c.frequency));
    ASSERT_GE(at.y, 0) << "in sight";
    ASSERT_LT(at.y, view->GetClientSize().y);
    // The real mouse moves to screen coordinates, and the cursor window updates from the resulting
    // events, so the check waits up to 3 s for the text.
    sim.MouseMove(view->ClientToScreen(at));
    EXPECT_TRUE(WaitFor([&] { return status->HarmonicText() == c.shown; }, 3000)) << status->HarmonicText();
  }
}

TEST_F(HarmonicsTest, TheHarmonicCommandsNeedPartialsAndTheExportFormatIsListed) {
  struct Row {
    int id;
    bool empty, partials;
  };
  const Row rows[] = {
      {kCmdDistillHarmonics, false, true},
      {kCmdSelectHarmonicNumber, false, true},
      {kCmdShowFundamental, false, true},
  };
  // The first pass uses an empty document and the second one with partials. With closes the first
  // document, so after the loop the partials document is the only one.
  for (const bool withPartials : {false, true}) {
    SCOPED_TRACE(withPartials ? "partials" : "empty");
    ZTDocument* doc = withPartials ? With({MakePartial(0.0f, 1.0f, 200.0f, 0.1f, 1)}) : FreshDocument();
    ASSERT_NE(doc, nullptr);
    // DoEnableDisableUI refreshes the menu items, so the menu bar's enabled state can be compared
    // with the update handlers' answer.
    doc->DoEnableDisableUI();
    for (const Row& r : rows) {
      EXPECT_EQ(CommandState(doc, r.id).enabled, withPartials ? r.partials : r.empty) << "id " << r.id;
      EXPECT_EQ(doc->GetMenuBar()->IsEnabled(r.id), withPartials ? r.partials : r.empty) << "menu item " << r.id;
    }
  }
  ZTDocument* doc = OnlyDocument();
  ASSERT_NE(doc, nullptr);
  wxMenuItem* item = doc->GetMenuBar()->FindItem(kCmdExportSDIF1HRM);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetItemLabelText(), "SDIF 1HRM - Harmonic Partials");
  // The menu command's id equals the export format's value, so choosing the item stores the id
  // itself as the export format.
  EXPECT_EQ(static_cast<int>(kCmdExportSDIF1HRM), static_cast<int>(kExportSdif1HRM));
  const int saved = ZTWindowState::ExportFormat();
  SendCommand(doc, kCmdExportSDIF1HRM);
  EXPECT_EQ(ZTWindowState::ExportFormat(), kCmdExportSDIF1HRM);
  EXPECT_TRUE(CommandState(doc, kCmdExportSDIF1HRM).checked);
  EXPECT_TRUE(doc->GetFileExtension(true).Contains("sdif"));
  // The export format is shared window state and is put back for later tests.
  ZTWindowState::SetExportFormat(saved);
  EXPECT_EQ(doc->GetMenuBar()->FindItem(kCmdSelectHarmonicNumber)->GetItemLabelText(), "Select Harmonic Number...");
  EXPECT_EQ(doc->GetMenuBar()->FindItem(kCmdDistillHarmonics)->GetItemLabelText(), "Distill Harmonics...");
  EXPECT_EQ(doc->GetMenuBar()->FindItem(kCmdShowFundamental)->GetItemLabelText(), "Show Fundamental");
}

// The harmonic export writes the harmonic partials with their numbers; a
// document without any is refused with the reason, and no file is made.
TEST_F(HarmonicsTest, TheHarmonicExportKeepsTheNumbersAndRefusesADocumentWithoutAny) {
  const int saved = ZTWindowState::ExportFormat();
  // The format is set before the document is made, so DoExport writes the harmonic format.
  ZTWindowState::SetExportFormat(kCmdExportSDIF1HRM);
  ZTDocument* doc = With({MakePartial(0.0f, 1.0f, 200.0f, 0.1f, 1), MakePartial(0.0f, 1.0f, 400.0f, 0.05f, 2),
                          MakePartial(0.2f, 0.5f, 777.0f, 0.02f, 0)});
  ASSERT_NE(doc, nullptr);
  const wxString path = wxString::FromUTF8(dir_ + "/voice-1hrm.sdif");
  // DoExport takes the path directly, with no file dialog, and must show no dialog for a document
  // that has harmonic partials.
  WithoutDialogs([&] { EXPECT_TRUE(doc->DoExport(path)); });
  ZTDocument* back = FreshDocument();
  ASSERT_NE(back, nullptr);
  // The import goes into a fresh document, which also closes the exported one.
  WithoutDialogs([&] { ASSERT_TRUE(back->DoImportData(path, true)); });
  std::vector<int> numbers;
  for (int i = 0; i < back->Partials()->count; ++i) numbers.push_back(back->Partials()->Partial(i)->harmonic);
  std::sort(numbers.begin(), numbers.end());
  // The 777 Hz partial has harmonic 0 and is left out, so only harmonics 1 and 2 come back.
  EXPECT_EQ(numbers, (std::vector<int>{1, 2})) << "the harmonic partials only, with their numbers";

  ZTDocument* plain = With({MakePartial(0.0f, 1.0f, 200.0f, 0.1f, 0)});
  ASSERT_NE(plain, nullptr);
  const wxString none = wxString::FromUTF8(dir_ + "/none.sdif");
  std::vector<SeenMessage> seen;
  bool exported = true;
  // A document whose only partial has harmonic 0 is refused with one message box, answered OK, and
  // no file is created.
  wxTEST_DIALOG(exported = plain->DoExport(none), ExpectMessageBox(wxID_OK, &seen));
  EXPECT_FALSE(exported);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(seen[0].message.find("no harmonic partials"), std::string::npos) << seen[0].message;
  EXPECT_FALSE(wxFileExists(none));
  // The saved export format is restored for later tests.
  ZTWindowState::SetExportFormat(saved);
}

} // namespace
