// The document window's command states, its nudge keys, and rendering and
// subtracting sound files through their dialogs, with the alerts of the
// ways they fail.

#include "GuiTestSupport.h"

#include "SoundFileReading.h"
#include "SynthTestSets.h"
#include "app/GuiHost.h"
#include "app/ZTApp.h"
#include "audio/AudioOutput.h"
#include "editing/UndoManager.h"
#include "host/Progress.h"
#include "synthesis/RenderToFile.h"
#include "synthesis/SynthModel.h"
#include "ui/CommandIds.h"
#include "ui/Document.h"
#include "ui/View.h"
#include "ui/WindowState.h"

#include <boost/scoped_ptr.hpp>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/uiaction.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Each test starts from a shared synth model with time scale, pitch ratio and both gains at 1, so
// a rendering depends only on the partials until a test changes a control. The shared clipboard
// set is held aside for the test, and TearDown stops playback, closes every window and puts that
// set back.
class DocumentCommandsTest : public ::testing::Test {
protected:
  void SetUp() override {
    UseFloatWavOutput();
    SynthModel* model = SynthModel::SetupSynthModel();
    // SetUp runs again before each test, so a value a test changes here, such as the pitch ratio
    // in the synthesis test, returns to 1 for the next test.
    model->timeScale = 1.0f;
    model->pitchRatio = 1.0f;
    model->ampGain = 1.0f;
    model->noiseGain = 1.0f;
    // The clipboard taken here is handed back by SetClipboard in TearDown, so the test's copies
    // and cuts do not replace what the clipboard held before.
    clipboard_ = ZTDocument::TakeClipboard();
  }
  void TearDown() override {
    // Playback is stopped before the windows close, so no window is destroyed while the synth is
    // running.
    SynthModel::SynthStop(nullptr, false);
    CloseAllDocuments();
    ZTDocument::SetClipboard(clipboard_);
    clipboard_ = nullptr;
  }

  // A fresh window holding partials, unmodified, with an empty history.
  static ZTDocument* DocumentWith(const std::vector<ZT_Par*>& list) {
    // SetPartials can leave an undo step and a modified mark behind. Both are cleared, so a test
    // can check that one edit yields exactly one undo step and is the only thing that made the
    // window modified.
    ZTDocument* doc = FreshDocument();
    if (!doc) return nullptr;
    boost::scoped_ptr<ZT_ParSet> set(MakeSet(list).release());
    doc->SetPartials(set, true);
    doc->UndoManager()->Clear();
    doc->SetDirty(false);
    return doc;
  }

  // Selects every breakpoint of partial i, the range [0, count). UpdateSelectionStats follows so
  // the set's summary of the selection agrees with the per-partial selection just given.
  static void SelectPartial(ZTDocument* doc, int i) {
    ZT_ParSet* set = doc->Partials();
    set->Partial(i)->selection.insert(0u, static_cast<unsigned>(set->Partial(i)->count));
    set->UpdateSelectionStats();
  }

  // Sends id as a menu command with the window as its source. ProcessWindowEvent dispatches
  // synchronously, so the handler, and any dialog it opens, has run before Command returns.
  static void Command(ZTDocument* doc, int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(doc);
    doc->ProcessWindowEvent(event);
  }

  // The clipboard set held aside from SetUp to TearDown; it is null again after TearDown.
  ZT_ParSet* clipboard_ = nullptr;
};

// Enabled and, where the answer sets one, checked state of id.
struct State {
  bool enabled;
  // The mark is an int rather than a bool so "not set" can be told apart from "unchecked".
  int checked; // -1 when the answer sets no mark
};
// Asks the window for id's state the way a menu does before it opens. A handler that never calls
// Enable leaves the item enabled, hence !GetSetEnabled() counts as enabled. Checked is reported
// only when the handler called Check; for example, the 1x speed item answers 1 and the other
// speeds 0.
State StateOf(ZTDocument* doc, int id) {
  wxUpdateUIEvent event(id);
  event.SetEventObject(doc);
  doc->ProcessWindowEvent(event);
  return {!event.GetSetEnabled() || event.GetEnabled(), event.GetSetChecked() ? int(event.GetChecked()) : -1};
}

// Every listed id is checked in four cumulative phases. Each row's four booleans are indexed by
// phase, and its mark must hold in every phase.
TEST_F(DocumentCommandsTest, EveryCommandStateFollowsPartialsSelectionAndPlayback) {
  // Per id: enabled with no partials, with partials, with a selection and
  // while this document plays; the mark it carries in all four (-1: none).
  struct Row {
    std::vector<int> ids;
    bool empty, partials, selection, playing;
    int checked;
  };
  // For example, the Synthesize To File row reads false, true, true, false: disabled with no
  // partials, enabled once there are partials and with a selection, and disabled again while this
  // document plays.
  const Row rows[] = {
      {{kCmdNewFromSelection, kCmdSelectNone, kCmdSelectInverse, kCmdSplit, kCmdSlice, kCmdJoin,
        kCmdSelectHarmonics, kCmdSelectComplete, kCmdAverageFrequencies, kCmdFadeIn, kCmdFadeOut, wxID_CUT,
        wxID_COPY, wxID_CLEAR},
       false,
       false,
       true,
       true,
       -1},
      {{kCmdSelectByRule, kCmdSelectBelowThreshold, kCmdSelectBelowDuration, kCmdPVOCSynthesis,
        kCmdSynthRealtime, kCmdTranspose, kCmdScaleAmp, kCmdTimeStretch, kCmdTimeOffset, 80,
        kCmdFrequencyShift, kCmdFrequencyFlip, kCmdFrequencyWarp, wxID_SELECTALL, kCmdZoomToFit},
       false,
       true,
       true,
       true,
       -1},
      {{kCmdSynthToFile, kCmdSynthToNewFile}, false, true, true, false, -1},
      {{kCmdInsert, wxID_PASTE}, false, false, false, false, -1},
      {{kCmdSynthOscillators, kCmdSynthInverseFFT}, true, true, true, true, 0},
      {{kCmdSynthOscillatorsPhase}, true, true, true, true, 1},
      {{kCmdSynthSelectionOnly}, true, true, true, true, 1},
      {{kCmdSynthApplyControls}, true, true, true, true, 0},
      {{kCmdShowSpectrogram}, true, true, true, true, 0},
      {{kCmdShowResidual}, false, true, true, true, 0},
      {{kCmdUpdateResidual}, false, false, false, false, -1}, // only while the residual shows
      {{kCmdSynthPlay}, true, true, true, false, -1},
      {{kCmdSynthStop}, false, false, false, true, -1},
      {{kCmdSpeed1x}, true, true, true, true, 1},
      {{kCmdSpeed2x, kCmdSpeedHalf, kCmdSpeedQuarter, kCmdSpeedEighth, kCmdSpeedOther},
       true,
       true,
       true,
       true,
       0},
      {{wxID_CLOSE, wxID_EXIT, wxID_CLOSE_ALL}, true, true, true, false, -1},
      {{wxID_SAVE, wxID_REVERT, wxID_UNDO, wxID_REDO}, false, false, false, false, -1},
      {{kCmdExportTextFrames, kCmdExportTextPartials, kCmdExportSDIFResampled, kCmdExportSDIFRBEP,
        kCmdExportColl},
       true,
       true,
       true,
       true,
       0},
      {{kCmdExportSDIFExact}, true, true, true, true, 1},
      {{34, 35, 47, 57, 58, 81, 85, 86, 87, 88, 89}, false, false, false, false, -1},
      {{kCmdNewCodeWindow,
        kCmdSaveCopy,
        kCmdImportFrom,
        kCmdImport,
        kCmdExport,
        kCmdExportAs,
        kCmdUnimplemented,
        kCmdAnalyze,
        kCmdAnalyzePVOC,
        kCmdSynthMethodMenu,
        kCmdSubtractSounds,
        kCmdChooseSpectrogramSound,
        kCmdSpeedFirst,
        kCmdZoomInTime,
        kCmdZoomReset,
        kCmdRewindMark,
        kCmdScrollRight,
        kCmdScrollEnd,
        70,
        73,
        kCmdShowTools,
        kCmdShowConsole,
        kCmdWindowListFirst,
        kToolSelectPartial,
        kToolDrawPartial,
        wxID_OPEN,
        wxID_NEW,
        wxID_SAVEAS,
        wxID_ABOUT,
        wxID_HELP,
        wxID_HELP_COMMANDS,
        wxID_PREFERENCES},
       true,
       true,
       true,
       true,
       -1},
  };

  // Realtime playback in the last phase needs audio output set up before the test starts it.
  ASSERT_TRUE(SetupPortAudio(false));
  ZTDocument* doc = DocumentWith({});
  ASSERT_NE(doc, nullptr);
  // The export format is global window state. Setting it to SDIF exact makes that item carry the
  // only check among the export formats, and the old format is restored at the end.
  const int oldFormat = ZTWindowState::ExportFormat();
  ZTWindowState::SetExportFormat(kCmdExportSDIFExact);
  enum Phase { kEmpty, kPartials, kSelection, kPlaying };
  const char* phaseNames[] = {"empty", "partials", "selection", "playing"};
  // The phases build on each other. The partials phase opens a second window, the selection is
  // made in that window, and playback starts there, so each phase's state includes the previous
  // ones.
  for (int phase = kEmpty; phase <= kPlaying; ++phase) {
    if (phase == kPartials) doc = DocumentWith({SteadyPartial(440.0f, 0.1f, 0.0f, 20.0f, 0.5f)});
    if (phase == kSelection) SelectPartial(doc, 0);
    if (phase == kPlaying) {
      // DoSynthRT starts playback. The wait until SynthBusy reports it running keeps the playing
      // column from being checked before the transport has started.
      ASSERT_TRUE(doc->DoSynthRT(false, false, false));
      ASSERT_TRUE(WaitFor([] { return SynthBusy(); }));
    }
    // These settings are reapplied every phase. With method 1, the table expects the
    // phase-oscillator item checked and the oscillator and inverse-FFT items unchecked; Selection
    // Only is checked and Apply Controls unchecked.
    doc->SetSynthMethod(1);
    doc->SetSynthSelectionOnly(true);
    doc->SetSynthApplyControls(false);
    for (const Row& row : rows) {
      // expected[phase] picks this phase's column from the row.
      const bool expected[] = {row.empty, row.partials, row.selection, row.playing};
      for (int id : row.ids) {
        const State s = StateOf(doc, id);
        EXPECT_EQ(s.enabled, expected[phase]) << "id " << id << ", " << phaseNames[phase];
        if (row.checked >= 0) {
          EXPECT_EQ(s.checked, row.checked) << "id " << id << ", " << phaseNames[phase];
        }
      }
    }
  }
  {
    // A long operation's progress dialog turns everything off, Undo too.
    ZTDocument::StEditCommand scope(*doc);
    // Inside the edit-command scope, recording 0 before DoScaleAmp and 1 after leaves one undo
    // step. Undo is therefore enabled before the progress dialog opens, so its later disabled
    // state comes from the dialog alone.
    doc->RecordEditUndoRedo(0, false);
    doc->DoScaleAmp(1.0f, false);
    doc->RecordEditUndoRedo(1, false);
    ASSERT_TRUE(StateOf(doc, wxID_UNDO).enabled);
    // While this progress dialog exists, every id in the table, whatever its row, must answer
    // disabled.
    StProgressDialog progress("Analyze", "Analyzing file...");
    for (const Row& row : rows)
      for (int id : row.ids)
        EXPECT_FALSE(StateOf(doc, id).enabled) << "id " << id << " under a progress dialog";
    EXPECT_FALSE(StateOf(doc, wxID_UNDO).enabled);
  }
  // Playback from the playing phase is stopped, and the export format restored, before the test
  // returns.
  SynthModel::SynthStop(nullptr, false);
  ZTWindowState::SetExportFormat(oldFormat);
}

// Every breakpoint value of a set, bit for bit.
std::vector<uint32_t> Bits(const ZT_ParSet& set) {
  // Each float's bits are copied into an integer, so comparison is exact and a NaN matches itself.
  // Values are taken partial by partial, breakpoint by breakpoint, data type by data type, so
  // equal vectors mean the same values in the same order.
  std::vector<uint32_t> bits;
  for (int i = 0; i < set.count; ++i) {
    const ZT_Par& p = *set.Partial(i);
    for (int k = 0; k < p.count; ++k)
      for (int c = 0; c < p.dataTypeCount; ++c) {
        uint32_t b;
        std::memcpy(&b, &p.Elem(k)[c], sizeof b);
        bits.push_back(b);
      }
  }
  return bits;
}

// Builds a key-down event carrying the given wx modifiers. Raw control sets both the raw and the
// ordinary control flag, so a handler that tests either one sees the Control key.
wxKeyEvent Key(int code, int modifiers) {
  wxKeyEvent event(wxEVT_KEY_DOWN);
  event.m_keyCode = code;
  event.SetShiftDown(modifiers & wxMOD_SHIFT);
  event.SetAltDown(modifiers & wxMOD_ALT);
  event.SetRawControlDown(modifiers & wxMOD_RAW_CONTROL);
  event.SetControlDown(modifiers & wxMOD_RAW_CONTROL);
  return event;
}

TEST_F(DocumentCommandsTest, NudgeKeysMoveTheSelectionByOneUndoStep) {
  enum What { kNone, kTime, kFrequency, kAmplitude };
  struct Case {
    const char* keys;
    int code;
    int modifiers;
    What what;
    float amount; // pixels (time, frequency) or dB
  };
  // ctrl is raw control, which Key maps onto both control flags.
  const int alt = wxMOD_ALT, shift = wxMOD_SHIFT, ctrl = wxMOD_RAW_CONTROL;
  const Case cases[] = {
      {"Alt+;", ';', alt, kTime, -4.0f},
      {"Alt+'", '\'', alt, kTime, 4.0f},
      {"Alt+Shift+;", ';', alt | shift, kTime, -20.0f},
      {"Alt+Shift+' (reported as \")", '"', alt | shift, kTime, 20.0f},
      {"Alt+-", '-', alt, kAmplitude, -1.5f},
      {"Alt+=", '=', alt, kAmplitude, 1.5f},
      {"Alt+Shift+=", '=', alt | shift, kAmplitude, 6.0f},
      {"Alt+Shift+- (reported as _)", '_', alt | shift, kAmplitude, -6.0f},
      {"Ctrl+Alt+-", '-', ctrl | alt, kFrequency, -2.0f},
      {"Ctrl+Alt+=", '=', ctrl | alt, kFrequency, 2.0f},
      {"Ctrl+Alt+Shift+=", '=', ctrl | alt | shift, kFrequency, 10.0f},
      {"; alone", ';', 0, kNone, 0.0f},
      {"Ctrl+; (the preferences)", ';', ctrl, kNone, 0.0f},
      {"Ctrl+Alt+;", ';', ctrl | alt, kNone, 0.0f},
      {"Ctrl+Shift+= (Option)", '=', ctrl | shift, kNone, 0.0f},
      {"Alt+X", 'X', alt, kNone, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // A fresh window for each case, so every key starts from the same breakpoints and an empty
    // undo history.
    ZTDocument* doc = DocumentWith(
        {SteadyPartial(440.0f, 0.25f, 0.5f, 1.5f, 0.1f), SteadyPartial(880.0f, 0.25f, 0.5f, 1.5f, 0.1f)});
    ASSERT_NE(doc, nullptr);
    SelectPartial(doc, 0);
    const std::vector<uint32_t> before = Bits(*doc->Partials());
    // The expectations below read Elem(0)[0] as time, [1] as frequency and [2] as amplitude, so
    // this is the second partial's first frequency.
    const float otherFrequency = doc->Partials()->Partial(1)->Elem(0)[1];
    wxKeyEvent key = Key(c.code, c.modifiers);
    WithoutDialogs([&] { doc->OnKeyDown(key); });
    const ZT_Par& p = *doc->Partials()->Partial(0);
    if (c.what == kNone) {
      // A key that moves nothing must be skipped so it can still reach other handlers, and it must
      // leave both the data and the history untouched.
      EXPECT_TRUE(key.GetSkipped()) << "passed on";
      EXPECT_EQ(Bits(*doc->Partials()), before);
      EXPECT_FALSE(doc->UndoManager()->UndoAvailable());
      continue;
    }
    EXPECT_FALSE(key.GetSkipped());
    // Time and frequency nudges are in pixels, so the expected change is the amount divided by the
    // view's scale. With an hScale of 100 pixels per second, Alt+' would move 0.5 s to 0.54 s.
    // Amplitude nudges are in dB: +1.5 dB multiplies 0.25 by 10^(1.5/20), about 1.1885, giving
    // about 0.2971.
    const float hScale = doc->View()->HScale(), vScale = doc->View()->VScale();
    const float t = c.what == kTime ? 0.5f + c.amount / hScale : 0.5f;
    const float f = c.what == kFrequency ? 440.0f + c.amount / vScale : 440.0f;
    const float a = c.what == kAmplitude ? 0.25f * std::pow(10.0f, c.amount / 20.0f) : 0.25f;
    EXPECT_NEAR(p.Elem(0)[0], t, 1e-5f);
    EXPECT_NEAR(p.Elem(0)[1], f, 1e-3f);
    EXPECT_NEAR(p.Elem(0)[2], a, 1e-5f);
    EXPECT_EQ(doc->Partials()->Partial(1)->Elem(0)[1], otherFrequency) << "the unselected partial stays";
    EXPECT_TRUE(doc->IsDirty());
    // Undo is sent the way the Edit menu sends it; a single Undo must restore every bit and empty
    // the history.
    WithoutDialogs([&] { Command(doc, wxID_UNDO); });
    EXPECT_EQ(Bits(*doc->Partials()), before) << "one Undo restores every bit";
    EXPECT_FALSE(doc->UndoManager()->UndoAvailable()) << "one undo step";
  }
}

// The amplitude of hz in the middle of a rendering at 44100 Hz.
double AmplitudeOf(const std::vector<float>& x, double hz) {
  // At 44100 Hz, 441 Hz is an angular step of 2π/100 per sample, 100 samples per period. The
  // sample range given by 5000 and 17000 stays inside a 0.5 s rendering of 22050 samples and away
  // from its start. The second result returned through rest is not used.
  double rest = 0.0;
  return FitSinusoid(x, 5000, 17000, 2.0 * M_PI * hz / 44100.0, &rest);
}

// The keys reach the window from the keyboard, through the focused view.
TEST_F(DocumentCommandsTest, NudgeKeysArriveFromTheKeyboard) {
  ZTDocument* doc = DocumentWith({SteadyPartial(440.0f, 0.25f, 0.5f, 1.5f, 0.1f)});
  ASSERT_NE(doc, nullptr);
  SelectPartial(doc, 0);
  // A simulated key goes to whichever window has focus, so the test waits until this window is on
  // screen and its view holds the focus.
  ASSERT_TRUE(WaitFor([&] { return doc->IsShownOnScreen(); }));
  doc->Raise();
  doc->View()->SetFocus();
  ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == doc->View(); }));
  wxUIActionSimulator sim;
  // Alt+= is the +1.5 dB nudge, so the first amplitude should become 0.25 times 10^(1.5/20).
  sim.Char('=', wxMOD_ALT);
  // The key travels through the event loop, so the test waits for the undo step to appear instead
  // of checking at once.
  EXPECT_TRUE(WaitFor([&] { return doc->UndoManager()->UndoAvailable(); }));
  EXPECT_NEAR(doc->Partials()->Partial(0)->Elem(0)[2], 0.25f * std::pow(10.0f, 1.5f / 20.0f), 1e-5f);
}

// A mono float WAV of n samples of value at rate.
void WriteSound(const std::string& path, int rate, int n, float value) {
  // Writes n mono float samples, all equal to value. A failed ASSERT_NE in this void helper
  // returns from the helper only, so the calling test goes on.
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr);
  std::vector<float> samples(static_cast<size_t>(n), value);
  sf_writef_float(f, samples.data(), n);
  sf_close(f);
}

TEST_F(DocumentCommandsTest, SynthesisAndSubtractionWriteTheirFilesThroughTheDialogs) {
  const std::string dir = MakeTestDir("synthesis_commands");
  // A 441 Hz partial at amplitude 0.5, running from 0 to 0.5 s.
  ZTDocument* doc = DocumentWith({SteadyPartial(441.0f, 0.5f, 0.0f, 0.5f, 0.01f)});
  ASSERT_NE(doc, nullptr);
  // Apply Controls is off, so the rendering ignores the transport controls.
  doc->SetSynthMethod(0);
  doc->SetSynthApplyControls(false);
  doc->SetSampleRate(44100.0);
  const std::string rendered = dir + "/tone.wav";

  // Synthesize To New File asks, proposing the window's title.
  SeenFileDialog seen;
  // The save dialog is answered with rendered, and what the dialog proposed is recorded in seen.
  wxTEST_DIALOG(Command(doc, kCmdSynthToNewFile), ExpectFile(rendered, &seen));
  EXPECT_EQ(seen.filename, wxFileName(doc->GetTitle()).GetName().utf8_string() + ".wav");
  EXPECT_EQ(seen.wildcard, "*.wav");
  SF_INFO info{};
  std::vector<float> tone = ReadSound(rendered, &info);
  ASSERT_FALSE(tone.empty());
  EXPECT_EQ(info.samplerate, 44100);
  // 0.5 s at 44100 Hz is 22050 samples; the check allows 2 samples either way.
  EXPECT_NEAR(tone.size(), 22050u, 2u);
  EXPECT_NEAR(AmplitudeOf(tone, 441.0), 0.5, 0.01);

  // Synthesize To File reuses the remembered file without asking.
  ASSERT_TRUE(wxRemoveFile(rendered));
  // The path is remembered, so no dialog may appear, and the file is written again at the same
  // length.
  WithoutDialogs([&] { Command(doc, kCmdSynthToFile); });
  EXPECT_EQ(ReadSound(rendered).size(), tone.size());

  // The tone minus itself is silence of the tone's length.
  const std::string residual = dir + "/residual.wav";
  SeenFileDialog seenOutput;
  // Subtract asks three times: for the source, for the sound to subtract, and for the residual's
  // name. Giving the tone twice subtracts it from itself.
  wxTEST_DIALOG(Command(doc, kCmdSubtractSounds), ExpectFile(rendered), ExpectFile(rendered),
                ExpectFile(residual, &seenOutput));
  EXPECT_EQ(seenOutput.filename, "residual.wav");
  const std::vector<float> rest = ReadSound(residual, &info);
  ASSERT_EQ(rest.size(), tone.size());
  EXPECT_EQ(info.channels, 1);
  float peak = 0.0f;
  for (float x : rest) peak = std::max(peak, std::fabs(x));
  // Identical inputs must cancel to exactly zero, not merely to a small value.
  EXPECT_EQ(peak, 0.0f);

  // Cancelling any of the three dialogs writes nothing.
  ASSERT_TRUE(wxRemoveFile(residual));
  // The first call cancels at the residual's name, and the second at the source.
  wxTEST_DIALOG(Command(doc, kCmdSubtractSounds), ExpectFile(rendered), ExpectFile(rendered), ExpectFile(""));
  wxTEST_DIALOG(Command(doc, kCmdSubtractSounds), ExpectFile(""));
  EXPECT_FALSE(wxFileName::FileExists(residual));

  // Selection Only with a selection renders the selected partial alone
  // (in a new window: the ones above are closed).
  ZTDocument* pair = DocumentWith(
      {SteadyPartial(441.0f, 0.5f, 0.0f, 0.5f, 0.01f), SteadyPartial(882.0f, 0.25f, 0.0f, 0.5f, 0.01f)});
  // Partial 1 is the 882 Hz one at 0.25. With Selection Only set, the 441 Hz partial must be
  // absent from the rendering.
  SelectPartial(pair, 1);
  pair->SetSynthMethod(0);
  pair->SetSynthApplyControls(false);
  pair->SetSynthSelectionOnly(true);
  const std::string upper = dir + "/upper.wav";
  // This new window has no remembered path yet, so Synthesize To File opens a dialog.
  wxTEST_DIALOG(Command(pair, kCmdSynthToFile), ExpectFile(upper));
  const std::vector<float> octave = ReadSound(upper);
  ASSERT_FALSE(octave.empty());
  EXPECT_NEAR(AmplitudeOf(octave, 882.0), 0.25, 0.01);
  EXPECT_NEAR(AmplitudeOf(octave, 441.0), 0.0, 0.01);

  // Apply Controls takes the transport's transposition; Synthesize To New
  // File asks although a file is remembered.
  pair->SetSynthApplyControls(true);
  // With Apply Controls on, a pitch ratio of 2 moves 882 Hz to 1764 Hz while keeping its 0.25
  // amplitude.
  SynthModel::SetupSynthModel()->pitchRatio = 2.0f;
  const std::string transposed = dir + "/transposed.wav";
  wxTEST_DIALOG(Command(pair, kCmdSynthToNewFile), ExpectFile(transposed));
  EXPECT_NEAR(AmplitudeOf(ReadSound(transposed), 1764.0), 0.25, 0.01);
  // The newly chosen file replaces the remembered one.
  EXPECT_EQ(pair->LastSynthPath().utf8_string(), transposed);
}

// The desktop's host, except that the user has pressed Cancel on every
// progress dialog.
class CancellingHost final : public ZTHostServices {
public:
  // The host installs itself on construction and restores the GUI host on destruction, so the
  // cancel lasts exactly as long as the enclosing scope. Every call except IsCancelled is passed
  // to the GUI host unchanged.
  CancellingHost() { SetHostServices(this); }
  ~CancellingHost() override { SetHostServices(&TheGuiHost()); }
  void BeginProgress(const wxString& title, const wxString& message) override {
    TheGuiHost().BeginProgress(title, message);
  }
  void EndProgress() override { TheGuiHost().EndProgress(); }
  void SetProgress(int permille) override { TheGuiHost().SetProgress(permille); }
  // Answering true on every poll makes a rendering stop at the first progress check it reaches.
  bool IsCancelled() const override { return true; }
  void ShowError(const wxString& message, const wxString& detail) override { TheGuiHost().ShowError(message, detail); }
  int ShowMessage(const wxString& message, const wxString& detail, long style) override {
    return TheGuiHost().ShowMessage(message, detail, style);
  }
  bool AskYesNo(const wxString& question) override { return TheGuiHost().AskYesNo(question); }
  void Log(wxLogLevel level, const wxString& text) override { TheGuiHost().Log(level, text); }
};

// Reads the whole file as bytes for exact comparison; a file that cannot be opened reads as an
// empty string.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Cancel never replaces a finished rendering with a truncated one, and the
// status bar says what each rendering left behind.
TEST_F(DocumentCommandsTest, CancelledRenderingKeepsAFinishedFileAndTheStatusBarSaysSo) {
  const std::string dir = MakeTestDir("cancelled_synthesis");
  // A 20 s partial makes the rendering long enough that a cancel ends it partway.
  ZTDocument* doc = DocumentWith({SteadyPartial(441.0f, 0.5f, 0.0f, 20.0f, 0.05f)});
  ASSERT_NE(doc, nullptr);
  doc->SetSynthMethod(0);
  doc->SetSynthApplyControls(false);
  doc->SetSampleRate(44100.0);
  auto status = [doc] { return doc->GetStatusBar()->GetStatusText(0).utf8_string(); };

  const std::string take = dir + "/take.wav";
  wxTEST_DIALOG(Command(doc, kCmdSynthToNewFile), ExpectFile(take));
  const size_t whole = ReadSound(take).size();
  // 20 s at 44100 Hz is 882000 samples.
  ASSERT_NEAR(double(whole), 20.0 * 44100.0, 2.0);
  EXPECT_EQ(status(), "Wrote \"take.wav\": " + FormatSoundLength(double(whole) / 44100.0).utf8_string() +
                          " at 44100 Hz.");
  const std::string finished = Slurp(take);

  {
    // Synthesize To File writes take.wav again under a host that always cancels. The test requires
    // the file to be byte-identical afterwards.
    CancellingHost cancel;
    WithoutDialogs([&] { Command(doc, kCmdSynthToFile); });
  }
  EXPECT_EQ(Slurp(take), finished) << "the finished rendering is kept whole";
  EXPECT_EQ(status(), "Synthesis cancelled; \"take.wav\" keeps its previous content.");

  // A new file keeps what was rendered before the cancel.
  const std::string fresh = dir + "/fresh.wav";
  {
    CancellingHost cancel;
    // The host is replaced only around the command; its destructor restores the GUI host before
    // the file is read.
    wxTEST_DIALOG(Command(doc, kCmdSynthToNewFile), ExpectFile(fresh));
  }
  SF_INFO info{};
  const size_t kept = ReadSound(fresh, &info).size();
  EXPECT_GT(kept, 0u);
  // The cancelled rendering must keep some samples, but fewer than half of the 882000 a full
  // rendering writes.
  EXPECT_LT(kept, whole / 2);
  EXPECT_EQ(status(), "Synthesis cancelled; \"fresh.wav\" keeps the first " +
                          FormatSoundLength(double(kept) / 44100.0).utf8_string() + " rendered, at 44100 Hz.");
  wxArrayString left;
  wxDir::GetAllFiles(dir, &left);
  // Only take.wav and fresh.wav may remain; any further file in the folder fails the count.
  EXPECT_EQ(left.size(), 2u) << "no temporary files are left";
}

TEST_F(DocumentCommandsTest, PhaseVocoderSynthesisWritesOnlyAPhaseVocoderAnalysis) {
  const std::string dir = MakeTestDir("pvoc_synthesis");
  struct Case {
    int partials;
    bool valid;
  };
  for (const Case& c : {Case{6, false}, Case{4, true}}) {
    std::vector<ZT_Par*> bins;
    for (int i = 0; i < c.partials; ++i)
      bins.push_back(SteadyPartial(i * 5512.5f, i == 1 ? 0.5f : 0.0f, 0.0f, 0.5f, 0.01f, 4));
    ZTDocument* doc = DocumentWith(bins);
    ASSERT_NE(doc, nullptr);
    const std::string out = dir + "/bins" + std::to_string(c.partials) + ".wav";
    if (c.valid) {
      wxTEST_DIALOG(Command(doc, kCmdPVOCSynthesis), ExpectFile(out));
      const std::vector<float> sound = ReadSound(out);
      // 0.5 s at 44100 Hz is 22050 samples; the check allows 64 samples either way.
      EXPECT_NEAR(double(sound.size()), 0.5 * 44100.0, 64.0);
      EXPECT_EQ(doc->LastSynthPath().utf8_string(), out);
    } else {
      std::vector<SeenMessage> seen;
      // The refusal is a single message box answered with OK. No file dialog comes before it, and
      // no file is written.
      wxTEST_DIALOG(Command(doc, kCmdPVOCSynthesis), ExpectMessageBox(wxID_OK, &seen));
      ASSERT_EQ(seen.size(), 1u);
      EXPECT_EQ(seen[0].message, "This document does not appear to be a valid phase vocoder analysis.");
      EXPECT_FALSE(wxFileName::FileExists(out));
    }
  }
}

TEST_F(DocumentCommandsTest, FailedSynthesisAndSubtractionSayWhyAndLeaveNoFile) {
  const std::string dir = MakeTestDir("synthesis_failures");
  const std::string at44 = dir + "/a44.wav", at22 = dir + "/a22.wav", text = dir + "/notes.wav";
  // Two readable sounds at different rates, and a text file with a .wav name that cannot be read
  // as sound.
  WriteSound(at44, 44100, 4410, 0.5f);
  WriteSound(at22, 22050, 2205, 0.25f);
  std::ofstream(text) << "not a sound\n";
  ZTDocument* doc = DocumentWith({SteadyPartial(441.0f, 0.5f, 0.0f, 0.5f, 0.01f)});
  ASSERT_NE(doc, nullptr);

  struct Case {
    const char* what;
    int command;
    std::vector<std::string> answers; // the file dialogs' answers in order
    std::string output;
    std::string message;
    // A piece that the message's detail text must contain.
    std::string reasonPart;
  };
  const std::string missing = dir + "/no such folder/out.wav";
  // Each case's answers stop where the failure is reported. The unreadable source has one answer
  // because the message box follows the first dialog.
  const Case cases[] = {
      // Each input is checked as soon as it is chosen, and named.
      {"sample rates that differ",
       kCmdSubtractSounds,
       {at44, at22},
       dir + "/r1.wav",
       "The sample rates differ",
       "\"a44.wav\" is at 44100 Hz and \"a22.wav\" at 22050 Hz"},
      {"an unreadable source",
       kCmdSubtractSounds,
       {text},
       dir + "/r2.wav",
       "\"notes.wav\" cannot be subtracted",
       "it cannot be read as a sound file"},
      {"an unreadable sound to subtract",
       kCmdSubtractSounds,
       {at44, text},
       dir + "/r3.wav",
       "\"notes.wav\" cannot be subtracted",
       "it cannot be read as a sound file"},
      {"a residual named for a format that cannot be written",
       kCmdSubtractSounds,
       {at44, at44, dir + "/r4.xyz"},
       dir + "/r4.xyz",
       "Cannot write \"r4.xyz\"",
       ".flac"},
      {"a rendering named for a format that cannot be written",
       kCmdSynthToNewFile,
       {dir + "/tone.m4a"},
       dir + "/tone.m4a",
       "Cannot write \"tone.m4a\"",
       ".wav"},
      {"a residual into a missing folder",
       kCmdSubtractSounds,
       {at44, at44, missing},
       missing,
       "Error writing file \"out.wav\"",
       "out.wav"},
      {"a rendering into a missing folder",
       kCmdSynthToNewFile,
       {missing},
       missing,
       "Could not open sound file \"" + missing + "\"",
       "No such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<SeenMessage> seen;
    // The number of answers sets how many file dialogs come before the message box.
    if (c.answers.size() == 3) {
      wxTEST_DIALOG(Command(doc, c.command), ExpectFile(c.answers[0]), ExpectFile(c.answers[1]),
                    ExpectFile(c.answers[2]), ExpectMessageBox(wxID_OK, &seen));
    } else if (c.answers.size() == 2) {
      wxTEST_DIALOG(Command(doc, c.command), ExpectFile(c.answers[0]), ExpectFile(c.answers[1]),
                    ExpectMessageBox(wxID_OK, &seen));
    } else {
      wxTEST_DIALOG(Command(doc, c.command), ExpectFile(c.answers[0]), ExpectMessageBox(wxID_OK, &seen));
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, c.message);
    EXPECT_NE(seen[0].detail.find(c.reasonPart), std::string::npos) << seen[0].detail;
    EXPECT_FALSE(wxFileName::FileExists(c.output));
  }
  // Every rendering above failed, so the window still has no remembered path.
  EXPECT_TRUE(doc->LastSynthPath().empty()) << "a failed rendering is not remembered";
  wxArrayString left;
  wxDir::GetAllFiles(dir, &left);
  // Only the two sounds and the text file written at the start may remain; any residual or
  // rendering left behind raises the count.
  EXPECT_EQ(left.size(), 3u) << "no temporary files are left";
}

} // namespace
