// Document windows with partials: opening every corpus file, analysing a
// sound through the dialog, saving and reopening, export, import, revert,
// the save question on close, bad input, and the graph view's zoom.

#include "GuiTestSupport.h"

#include "app/AnalyzeDialog.h"
#include "app/Console.h"
#include "app/ZTApp.h"
#include "host/Preferences.h"
#include "ui/CommandIds.h"
#include "ui/Document.h"
#include "ui/DocumentIO.h"
#include "ui/Scroller.h"
#include "ui/StatusWindow.h"
#include "ui/ToolModel.h"
#include "ui/View.h"
#include "ui/WindowState.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <fstream>

namespace {

// The mono chord recording that most tests analyse. Its file name reappears in the expected titles
// "Analysis-<name>" and in the save names proposed later, so renaming the file changes many
// expectations.
const char* const kChord = "sounds/chord_vibrato_mono_16bit_44k.wav";

// Many checks count ZTDocument::AllDocuments(), so each test starts and ends with every document
// window closed. Files a test writes go into dir_, a folder made by MakeTestDir for this suite.
class DocumentTest : public ::testing::Test {
protected:
  void SetUp() override {
    CloseAllDocuments();
    dir_ = MakeTestDir("doc");
  }
  void TearDown() override { CloseAllDocuments(); }

  // Runs Open on path, answering every dialog it shows with the given
  // expectations.
  // Runs Open on path; expect answers the one dialog it may show.
  template <typename E> bool Open(const std::string& path, const E& expect) {
    // wxTEST_DIALOG is a statement and gives no value, so the result of DoOpen is caught by
    // assignment inside its first argument. ok stays false if that assignment never runs.
    bool ok = false;
    wxTEST_DIALOG(ok = wxGetApp().DoOpen(wxString::FromUTF8(path)), expect);
    return ok;
  }
  // Runs Open on path, which must show no dialog.
  bool Open(const std::string& path) {
    bool ok = false;
    // The result is caught by reference in the same way, with WithoutDialogs around the call in
    // place of a dialog expectation.
    WithoutDialogs([&] { ok = wxGetApp().DoOpen(wxString::FromUTF8(path)); });
    return ok;
  }

  // Analyses the first second of a corpus sound through the analysis
  // dialog; returns the new document.
  ZTDocument* Analyze(const char* sound) {
    // The corpus path goes straight to the dialog's DoOpenFile, so no file chooser is involved.
    // DoAnalyzeDialog below is given an empty path, so the dialog starts with no file.
    const wxString path = wxString::FromUTF8(CorpusFile(sound));
    auto answer = ExpectDialog<ZTAnalyzeDialog>([&](ZTAnalyzeDialog* d) {
      // Under wxTEST_DIALOG the dialog is never shown modally, so nothing has filled its controls
      // yet; this fills them by hand before they are checked.
      d->TransferDataToWindow();
      EXPECT_FALSE(d->AnalyzeButton()->IsEnabled()) << "no file yet";
      EXPECT_FALSE(d->Validate());
      // If the sound cannot be read, the answer is Cancel; made then stays false and Analyze
      // returns null.
      if (!d->DoOpenFile(path)) return wxID_CANCEL;
      EXPECT_TRUE(d->AnalyzeButton()->IsEnabled());
      // An end of 1.0 s keeps the analysis to the first second of the sound.
      d->EndField()->SetValue("1.0");
      // OK is returned only when validation and the transfer back into the dialog's stored values
      // both succeed; any refusal becomes Cancel.
      return d->Validate() && d->TransferDataFromWindow() ? wxID_OK : wxID_CANCEL;
    });
    bool made = false;
    // The second argument, false, picks the ordinary mode; the phase-vocoder test below passes
    // true.
    wxTEST_DIALOG(made = wxGetApp().DoAnalyzeDialog(wxString(), false), answer);
    EXPECT_TRUE(made);
    // The new window is taken to be the last entry of AllDocuments.
    return made ? ZTDocument::AllDocuments().back() : nullptr;
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  std::string dir_;
};

bool EndsWith(const std::string& s, const std::string& end) {
  // The size check must come first: s.size() - end.size() is unsigned and would wrap around for a
  // string shorter than the ending.
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

bool IsSoundFile(const std::string& path) {
  // A path counts as a sound if a folder on it is named sounds or if it ends in .wav, whatever the
  // file holds.
  return path.find("/sounds/") != std::string::npos || EndsWith(path, ".wav");
}

// Every breakpoint of two sets, value for value.
void ExpectSamePartials(const ZT_ParSet& a, const ZT_ParSet& b) {
  // A fatal ASSERT inside a void helper returns from the helper only; the calling test records the
  // failure and goes on.
  ASSERT_EQ(a.count, b.count);
  for (int i = 0; i < a.count; ++i) {
    const ZT_Par& p = *a.Partial(i);
    const ZT_Par& q = *b.Partial(i);
    ASSERT_EQ(p.count, q.count) << "partial " << i;
    // Values are compared with exact equality, the first three of each row. A file this program
    // wrote must read back with identical floats.
    for (int k = 0; k < p.count; ++k)
      for (int c = 0; c < 3; ++c) ASSERT_EQ(p.Elem(k)[c], q.Elem(k)[c]) << "partial " << i << " row " << k;
  }
}

TEST_F(DocumentTest, EveryCorpusAnalysisFileOpensIntoAWindowOrSaysWhy) {
  wxArrayString files;
  // Collects files in every subfolder of the corpus. Sorting keeps the order, and so the order of
  // any failures, the same on every run.
  wxDir::GetAllFiles(ZOLTA_CORPUS_DIR, &files, wxEmptyString, wxDIR_FILES | wxDIR_DIRS);
  files.Sort();
  int opened = 0;
  for (const wxString& file : files) {
    const std::string path = file.utf8_string();
    // Files the sound library reads go to the analysis dialog instead.
    if (EndsWith(path, ".md") || IsSoundFile(path) || IsReadableSoundFile(file)) continue;
    std::vector<SeenMessage> seen;
    // The message box is optional: a clean open shows none, a damaged or unreadable file shows
    // one, and seen records whatever appeared.
    const bool ok = Open(path, ExpectMessageBox(wxID_OK, &seen).Optional());
    if (ok) {
      ++opened;
      ZTDocument* doc = OnlyDocument();
      ASSERT_NE(doc, nullptr) << path;
      if (EndsWith(path, "carhorn.DAMAGED.sdif")) {
        // What opened is not the whole file: the user is told where it breaks.
        ASSERT_EQ(seen.size(), 1u) << path;
        EXPECT_EQ(seen[0].message, "\"carhorn.DAMAGED.sdif\" is damaged from byte 6040 on.");
      } else {
        EXPECT_TRUE(seen.empty()) << path << ": " << (seen.empty() ? "" : seen[0].message);
      }
      EXPECT_TRUE(doc->IsShown()) << path;
      EXPECT_FALSE(doc->IsDirty()) << path;
      // The title is the bare file name without its folder, for example pluck_A2_hetro.sdif.
      EXPECT_EQ(doc->GetTitle(), wxFileName(file).GetFullName()) << path;
      EXPECT_FALSE(doc->IsEmpty()) << path;
      // DataPath is where the partials were read from. FilePath stays empty for a file another
      // program wrote; in the save test below, a file this program wrote becomes the FilePath.
      EXPECT_EQ(doc->DataPath(), file);
      EXPECT_TRUE(doc->FilePath().empty()) << "written by another program: " << path;
    } else {
      EXPECT_TRUE(ZTDocument::AllDocuments().empty()) << "a failed open leaves no window: " << path;
      EXPECT_EQ(seen.size(), 1u) << "a failed open says why: " << path;
    }
    // Closing after each file keeps OnlyDocument and the empty-window check of the next file about
    // that file alone.
    CloseAllDocuments();
  }
  EXPECT_GE(opened, 30) << "most of the corpus are readable analyses";
}

TEST_F(DocumentTest, CommandLineFilesOpenAndTheOnesThatCannotAreNamedInOneDialog) {
  wxArrayString files;
  // Neither entry exists. A string that looks like a command-line option is treated as a file name
  // like any other.
  files.Add(wxString::FromUTF8(Path("no-such-file.sdif")));
  files.Add("--gtest_like_flag");
  bool opened = true;
  std::vector<SeenMessage> seen;
  // Only one message box is expected, so a second dialog for the second file would go unanswered.
  wxTEST_DIALOG(opened = wxGetApp().OpenLaunchFiles(files), ExpectMessageBox(wxID_OK, &seen));
  EXPECT_FALSE(opened);
  EXPECT_TRUE(ZTDocument::AllDocuments().empty());
  ASSERT_EQ(seen.size(), 1u) << "one dialog for both";
  EXPECT_EQ(seen[0].message, "2 files named on the command line could not be opened.");
  // The detail has one line per failed file, in the order the files were given, joined by a
  // newline.
  EXPECT_EQ(seen[0].detail, Path("no-such-file.sdif") + ": no such file\n--gtest_like_flag: no such file");

  // The files that can be opened are; the dialog names only the others.
  files.Clear();
  // The folder fails with its own reason while the analysis file opens. The call still returns
  // true because one file opened.
  files.Add(wxString::FromUTF8(dir_));
  files.Add(wxString::FromUTF8(CorpusFile("csound-utils/pluck_A2_hetro.sdif")));
  seen.clear();
  wxTEST_DIALOG(opened = wxGetApp().OpenLaunchFiles(files), ExpectMessageBox(wxID_OK, &seen));
  EXPECT_TRUE(opened);
  ASSERT_EQ(ZTDocument::AllDocuments().size(), 1u);
  EXPECT_EQ(ZTDocument::AllDocuments()[0]->GetTitle(), "pluck_A2_hetro.sdif");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].message, "A file named on the command line could not be opened.");
  EXPECT_EQ(seen[0].detail, dir_ + ": it is a folder");

  // Files that all open show nothing.
  CloseAllDocuments();
  // Removing the folder leaves only the readable analysis file, so no dialog may appear.
  files.RemoveAt(0);
  WithoutDialogs([&] { opened = wxGetApp().OpenLaunchFiles(files); });
  EXPECT_TRUE(opened);
}

TEST_F(DocumentTest, ASoundFileGivenToOpenGoesToTheAnalysisDialog) {
  // A stereo sound, so the channel list offers each side and the mix.
  const std::string sound = CorpusFile("sounds/stereo_speechL_sweepR_16bit_44k.wav");
  wxString chosen, channels;
  Open(sound, ExpectDialog<ZTAnalyzeDialog>([&](ZTAnalyzeDialog* d) {
         d->TransferDataToWindow();
         // The sound is loaded directly into the dialog, as a choice in its file chooser would
         // load it.
         d->DoOpenFile(wxString::FromUTF8(sound));
         chosen = d->SoundPath();
         for (unsigned i = 0; i < d->ChannelChoice()->GetCount(); ++i) channels += d->ChannelChoice()->GetString(i) + ";";
         // Index 2 is the mix, the last entry. With the eight-channel file below, the mix at index
         // 8 is likewise preselected.
         EXPECT_EQ(d->ChannelChoice()->GetSelection(), 2);
         // The sound lasts 2.5 s: the duration reads 00:00:02.500 and the end field defaults to
         // the whole length.
         EXPECT_EQ(d->DurationText(), "00:00:02.500");
         EXPECT_EQ(d->EndField()->GetValue(), "2.500");
         // Cancelling the dialog makes Open return with no document made.
         return wxID_CANCEL;
       }));
  EXPECT_EQ(chosen, wxString::FromUTF8(sound));
  EXPECT_EQ(channels, "Left;Right;Mix All Channels;");
  EXPECT_TRUE(ZTDocument::AllDocuments().empty()) << "a cancelled analysis makes no document";
}

TEST_F(DocumentTest, AnalysisDialogShowsSizesKeyNumberAndChannels) {
  struct Case {
    const char* resolution;
    const char* key;
    const char* sizes;
  };
  // The expected keys agree with 69 + 12·log2(f/440) for a resolution f: 440 gives 69.000 (A4) and
  // 40 gives 69 − 41.513 = 27.487 (Eb1). At 40 Hz the FFT size 16384 is the smallest power of two
  // at or above the window of 4411. A resolution of −5 shows "-" as the key, and the sizes of the
  // 440 row are not checked.
  const Case cases[] = {
      {"40", "27.487 (Eb1)", "Window size: 4411   FFT size: 16384   Hop size: 551"},
      {"440", "69.000 (A4)", nullptr},
      {"-5", "-", "Window size: 4095   FFT size: 8192   Hop size: 512"},
  };
  // One dialog serves all cases and is never shown: setting the size field updates the labels at
  // once, without OK.
  ZTAnalyzeDialog dialog(wxString(), false);
  dialog.TransferDataToWindow();
  for (const Case& c : cases) {
    dialog.SizeField()->SetValue(c.resolution);
    EXPECT_EQ(dialog.KeyLabel()->GetLabel(), c.key) << c.resolution;
    if (c.sizes) {
      EXPECT_EQ(dialog.SizesLabel()->GetLabel(), c.sizes) << c.resolution;
    }
  }
  // Mono offers only the mix; eight channels their numbers and the mix.
  ASSERT_TRUE(dialog.DoOpenFile(wxString::FromUTF8(CorpusFile(kChord))));
  EXPECT_EQ(dialog.ChannelChoice()->GetCount(), 1u);
  EXPECT_EQ(dialog.ChannelChoice()->GetString(0), "Mix All Channels");
  ASSERT_TRUE(dialog.DoOpenFile(wxString::FromUTF8(CorpusFile("sounds/sines_8ch_16bit_44k.wav"))));
  // Eight channels give nine entries, "1" to "8" and then the mix at index 8, which is the
  // selected one.
  EXPECT_EQ(dialog.ChannelChoice()->GetCount(), 9u);
  EXPECT_EQ(dialog.ChannelChoice()->GetString(0), "1");
  EXPECT_EQ(dialog.ChannelChoice()->GetSelection(), 8);

  // A file that is not a sound keeps the previous choice and says so.
  std::vector<SeenMessage> seen;
  bool ok = true;
  // The ATS file holds analysis data, not audio, so DoOpenFile refuses it with one message box and
  // returns false.
  wxTEST_DIALOG(ok = dialog.DoOpenFile(wxString::FromUTF8(CorpusFile("csound-utils/pluck_A2_F1.ats"))),
                ExpectMessageBox(wxID_OK, &seen));
  EXPECT_FALSE(ok);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].message, "Error opening file \"pluck_A2_F1.ats\". This is not a valid sound file.");
  // The list still holds the nine entries of the eight-channel file opened before.
  EXPECT_EQ(dialog.ChannelChoice()->GetCount(), 9u);

  // Phase-vocoder mode resets the hop from the window size.
  ZTAnalyzeDialog pvoc(wxString(), true);
  pvoc.TransferDataToWindow();
  pvoc.SizeField()->SetValue("2048");
  // 2048 gives a hop of 512, a quarter of the window, just as 1024 gives 256 in the phase-vocoder
  // test below.
  EXPECT_EQ(pvoc.HopField()->GetValue(), "512");
}

TEST_F(DocumentTest, AnalysisDialogRefusesAnUnusableResolution) {
  // The chord is loaded first, so the resolution is the only thing Validate can refuse.
  ZTAnalyzeDialog dialog(wxString(), false);
  dialog.TransferDataToWindow();
  ASSERT_TRUE(dialog.DoOpenFile(wxString::FromUTF8(CorpusFile(kChord))));
  for (const char* resolution : {"0", "-5", "20001", ""}) { // the field takes digits, signs and points only
    dialog.SizeField()->SetValue(resolution);
    std::vector<SeenMessage> seen;
    bool accepted = true;
    // Each refused value shows exactly one alert, and Validate returns false.
    wxTEST_DIALOG(accepted = dialog.Validate(), ExpectMessageBox(wxID_OK, &seen));
    EXPECT_FALSE(accepted) << resolution;
    ASSERT_EQ(seen.size(), 1u) << resolution;
    EXPECT_EQ(seen[0].message, "The frequency resolution must be above 0 Hz and at most 20000 Hz.");
  }
  // The upper bound is inclusive: 20000 is accepted.
  dialog.SizeField()->SetValue("20000");
  EXPECT_TRUE(dialog.Validate());
}

TEST_F(DocumentTest, AnalysisFillsANewModifiedDocumentAndTheViewZooms) {
  // With the console open, the analysis statistics appear in it.
  wxCommandEvent showConsole(wxEVT_MENU, kCmdShowConsole);
  wxGetApp().OnShowConsole(showConsole);
  ZTDocument* doc = Analyze(kChord);
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(ZTApp::sConsole, nullptr);
  // Log output may be held back; flushing writes it out before the text is read.
  wxLog::FlushActive();
  EXPECT_TRUE(ZTApp::sConsole->TextControl()->GetValue().Contains("Total partials:"));
  SaveScreenshot(ZTApp::sConsole, "console-after-analysis");
  // The console is destroyed here so that it does not outlive the test.
  ZTApp::sConsole->Destroy();
  EXPECT_EQ(doc->GetTitle(), "Analysis-chord_vibrato_mono_16bit_44k.wav");
  EXPECT_TRUE(doc->IsDirty());
  EXPECT_EQ(doc->SampleRate(), 44100.0);
  EXPECT_GE(doc->Partials()->count, 3) << "three sines and their sidebands";
  EXPECT_TRUE(doc->FilePath().empty());
  // minFreqStr is static. Analyze never set the size field, so "40" is the value the dialog
  // offered, and confirming kept it for the next dialog.
  EXPECT_EQ(ZTAnalyzeDialog::minFreqStr, "40") << "the confirmed values stay for the next dialog";
  ZTView* view = doc->View();
  // The view paints only once the window is on screen, so the screenshot and the segment count
  // come after this wait.
  WaitFor([&] { return doc->IsShownOnScreen(); });
  SaveScreenshot(doc, "partials-full-view");
  EXPECT_GT(view->Painter().SegmentCount(), 0u) << "the paint drew the partials";

  // Zoom in six times in time and frequency: the scales grow by 1.25 each
  // from the zoom the document opened at (fitted to its partials).
  const float opened = view->HScale();
  wxCommandEvent zoom(wxEVT_MENU, kCmdZoomIn);
  for (int i = 0; i < 6; ++i) doc->ProcessWindowEvent(zoom);
  // Six steps of 1.25 multiply the scale by about 3.8147. The tolerance is one ten-thousandth of
  // the starting scale.
  EXPECT_NEAR(view->HScale(), opened * std::pow(1.25f, 6), opened * 0.0001f) << "float products of 1.25";
  // Bring the lowest partials into view.
  doc->Scroller()->SetScroll(0, view->VirtualHeight() - view->GetClientSize().y - 100, true);
  SaveScreenshot(doc, "partials-zoomed-in");
  wxCommandEvent reset(wxEVT_MENU, kCmdZoomReset);
  doc->ProcessWindowEvent(reset);
  // Reset goes to a fixed scale of 200, not back to the fitted scale the window opened with.
  EXPECT_FLOAT_EQ(view->HScale(), 200.0f);
  wxCommandEvent zoomOut(wxEVT_MENU, kCmdZoomOut);
  // The three zoom-out steps are only captured in a screenshot; no scale is checked.
  for (int i = 0; i < 3; ++i) doc->ProcessWindowEvent(zoomOut);
  SaveScreenshot(doc, "partials-zoomed-out");
}

TEST_F(DocumentTest, AnalysisDialogScreenshot) {
  // What the user sees: the dialog with a file chosen.
  ZTAnalyzeDialog dialog(wxString(), false);
  // Unlike the other dialog tests, this dialog is shown, so there is a laid-out image to capture.
  dialog.Show();
  ASSERT_TRUE(dialog.DoOpenFile(wxString::FromUTF8(CorpusFile(kChord))));
  SaveScreenshot(&dialog, "analysis-dialog");
  // The dialog is hidden before the object on the stack goes out of scope.
  dialog.Hide();
}

TEST_F(DocumentTest, ADocumentFullOfPartialsZoomedInAndOut) {
  // Opening an ATS analysis must show no dialog, since this Open overload expects none.
  ASSERT_TRUE(Open(CorpusFile("csound-utils/speech_F4.ats")));
  ZTDocument* doc = OnlyDocument();
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(WaitFor([&] { return doc->IsShownOnScreen(); }));
  SaveScreenshot(doc, "document-full-view");
  wxCommandEvent zoomOut(wxEVT_MENU, kCmdZoomOutFreq);
  for (int i = 0; i < 3; ++i) doc->ProcessWindowEvent(zoomOut);
  SaveScreenshot(doc, "document-zoomed-out");
  wxCommandEvent zoomIn(wxEVT_MENU, kCmdZoomIn);
  for (int i = 0; i < 9; ++i) doc->ProcessWindowEvent(zoomIn);
  ZTView* view = doc->View();
  // The view scrolls a third of the way across and to the very bottom of its virtual area.
  doc->Scroller()->SetScroll(view->VirtualWidth() / 3, view->VirtualHeight() - view->GetClientSize().y, true);
  SaveScreenshot(doc, "document-zoomed-in");
  bool dots = false;
  view->GetDrawStride(doc->Partials(), dots);
  // Even zoomed in, the paint must still draw more than a hundred segments.
  EXPECT_GT(view->Painter().SegmentCount(), 100u);
}

TEST_F(DocumentTest, PhaseVocoderAnalysisKeepsEveryBinAndTheDialogKeepsConfirmedValues) {
  const wxString path = wxString::FromUTF8(CorpusFile(kChord));
  // A cancelled dialog changes none of the values it reopens with.
  wxTEST_DIALOG(wxGetApp().DoAnalyzeDialog(path, true), ExpectDialog<ZTAnalyzeDialog>([&](ZTAnalyzeDialog* d) {
                  d->TransferDataToWindow();
                  d->SizeField()->SetValue("512");
                  return wxID_CANCEL;
                }));
  // After a cancel the static pvocWindowStr stays 4096, although the field read 512.
  EXPECT_EQ(ZTAnalyzeDialog::pvocWindowStr, "4096");

  bool made = false;
  // The second run keeps 0.2 s of the chord with a 1024-point window, and confirms.
  wxTEST_DIALOG(made = wxGetApp().DoAnalyzeDialog(path, true), ExpectDialog<ZTAnalyzeDialog>([&](ZTAnalyzeDialog* d) {
                  d->TransferDataToWindow();
                  d->DoOpenFile(path);
                  d->SizeField()->SetValue("1024");
                  d->EndField()->SetValue("0.2");
                  return d->Validate() && d->TransferDataFromWindow() ? wxID_OK : wxID_CANCEL;
                }));
  ASSERT_TRUE(made);
  EXPECT_EQ(ZTAnalyzeDialog::pvocWindowStr, "1024");
  EXPECT_EQ(ZTAnalyzeDialog::hopSizeStr, "256") << "the hop follows the window";
  ZTDocument* doc = OnlyDocument();
  ASSERT_NE(doc, nullptr);
  // A 1024-point real FFT has 1024/2 + 1 = 513 bins from 0 Hz to half the sample rate.
  EXPECT_EQ(doc->Partials()->count, 1024 / 2 + 1) << "one partial per bin of the 1024-point FFT";
  EXPECT_EQ(doc->GetTitle(), "Analysis-chord_vibrato_mono_16bit_44k.wav");
  // As with the ordinary analysis, the result is unsaved and marked modified.
  EXPECT_TRUE(doc->IsDirty());
}

TEST_F(DocumentTest, AFailedAnalysisLeavesNoWindow) {
  // A start after the end is refused by the analysis, which says so.
  const wxString path = wxString::FromUTF8(CorpusFile(kChord));
  auto answer = ExpectDialog<ZTAnalyzeDialog>([&](ZTAnalyzeDialog* d) {
    d->TransferDataToWindow();
    d->DoOpenFile(path);
    // The start, 2.0 s, lies after the end, 1.0 s.
    d->StartField()->SetValue("2.0");
    d->EndField()->SetValue("1.0");
    return d->Validate() && d->TransferDataFromWindow() ? wxID_OK : wxID_CANCEL;
  });
  std::vector<SeenMessage> seen;
  bool made = true;
  wxTEST_DIALOG(made = wxGetApp().DoAnalyzeDialog(wxString(), false), answer,
                ExpectMessageBox(wxID_OK, &seen).Optional());
  EXPECT_FALSE(made);
  // Top-level windows are destroyed at idle time, so events are pumped before the windows are
  // counted.
  PumpEvents();
  EXPECT_TRUE(ZTDocument::AllDocuments().empty());
}

// An analysis that finds nothing opens no empty window: it says so, as
// zolta-cli analyze does.
TEST_F(DocumentTest, AnAnalysisThatFindsNoPartialsOpensNoWindowAndSaysSo) {
  const std::string silence = Path("silence.wav");
  {
    // One second of silence, written with libsndfile: 44100 zero samples as mono 16-bit PCM at
    // 44.1 kHz.
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(silence.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    const std::vector<float> zeros(44100, 0.0f);
    sf_write_float(file, zeros.data(), static_cast<sf_count_t>(zeros.size()));
    // The file is closed before the dialog opens it, so its header holds the final length.
    sf_close(file);
  }
  auto answer = ExpectDialog<ZTAnalyzeDialog>([&](ZTAnalyzeDialog* d) {
    d->TransferDataToWindow();
    if (!d->DoOpenFile(wxString::FromUTF8(silence))) return wxID_CANCEL;
    // No field is changed, so the default thresholds run on the silence.
    return d->Validate() && d->TransferDataFromWindow() ? wxID_OK : wxID_CANCEL;
  });
  std::vector<SeenMessage> seen;
  bool made = true;
  wxTEST_DIALOG(made = wxGetApp().DoAnalyzeDialog(wxString(), false), answer, ExpectMessageBox(wxID_OK, &seen));
  EXPECT_FALSE(made);
  PumpEvents();
  EXPECT_TRUE(ZTDocument::AllDocuments().empty());
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].message, "No partials found in \"silence.wav\"");
  EXPECT_EQ(seen[0].detail, "no document was opened; try lower thresholds");
}

TEST_F(DocumentTest, SaveAndReopenGiveIdenticalPartials) {
  ZTDocument* doc = Analyze(kChord);
  ASSERT_NE(doc, nullptr);
  // The first Save proposes the sound's name with the document extension.
  SeenFileDialog seen;
  // The file dialog is answered with chord.sdif in place of the name it proposed.
  const std::string target = Path("chord.sdif");
  wxCommandEvent save(wxEVT_MENU, wxID_SAVE);
  wxTEST_DIALOG(doc->ProcessWindowEvent(save), ExpectFile(target, &seen));
  EXPECT_EQ(seen.filename, "chord_vibrato_mono_16bit_44k.sdif");
  EXPECT_EQ(seen.wildcard, "*.sdif");
  // After the save the modified mark clears and the title becomes the chosen file name.
  EXPECT_FALSE(doc->IsDirty());
  EXPECT_EQ(doc->FilePath(), wxString::FromUTF8(target));
  EXPECT_EQ(doc->GetTitle(), "chord.sdif");

  // Save of an unmodified document does nothing (no dialog).
  WithoutDialogs([&] { doc->ProcessWindowEvent(save); });

  // Open shows no dialog here. The reopened file becomes a second window, the last one in
  // AllDocuments.
  ASSERT_TRUE(Open(target));
  ASSERT_EQ(ZTDocument::AllDocuments().size(), 2u);
  ZTDocument* reopened = ZTDocument::AllDocuments().back();
  EXPECT_EQ(reopened->FilePath(), wxString::FromUTF8(target)) << "a file this program wrote is the document's file";
  EXPECT_FALSE(reopened->IsDirty());
  EXPECT_EQ(reopened->SampleRate(), 44100.0);
  // The saved and the reopened partials must match value for value.
  ExpectSamePartials(*doc->Partials(), *reopened->Partials());

  // Save A Copy As proposes "<name> copy" beside the file and leaves the
  // document as it was.
  reopened->SetDirty(true);
  wxCommandEvent copy(wxEVT_MENU, kCmdSaveCopy);
  wxTEST_DIALOG(reopened->ProcessWindowEvent(copy), ExpectFile(Path("chord copy.sdif"), &seen));
  EXPECT_EQ(seen.filename, "chord copy.sdif");
  EXPECT_EQ(seen.directory, dir_);
  EXPECT_TRUE(wxFileName::FileExists(Path("chord copy.sdif")));
  EXPECT_TRUE(reopened->IsDirty());
  EXPECT_EQ(reopened->GetTitle(), "chord.sdif");
}

TEST_F(DocumentTest, ExportWritesEachFormatAndAsksAgainAfterAFormatChange) {
  ZTDocument* doc = Analyze(kChord);
  ASSERT_NE(doc, nullptr);
  struct Case {
    int format;
    const char* name;
  };
  // expectedExt treats every id up to kCmdExportTextPartials as a text format. The two text
  // command ids must therefore be numbered below the three SDIF ones.
  const Case cases[] = {{kCmdExportTextFrames, "frames.txt"},
                        {kCmdExportTextPartials, "partials.txt"},
                        {kCmdExportSDIFResampled, "resampled.sdif"},
                        {kCmdExportSDIFExact, "exact.sdif"},
                        {kCmdExportSDIFRBEP, "rbep.sdif"}};
  for (const Case& c : cases) {
    wxCommandEvent format(wxEVT_MENU, c.format);
    // Choosing a format is itself a menu command, and it clears ExportPath.
    doc->ProcessWindowEvent(format);
    EXPECT_TRUE(doc->ExportPath().empty()) << "a new format forgets the export file";
    SeenFileDialog seen;
    wxCommandEvent exportCommand(wxEVT_MENU, kCmdExport);
    wxTEST_DIALOG(doc->ProcessWindowEvent(exportCommand), ExpectFile(Path(c.name), &seen));
    const wxString expectedExt = c.format <= kCmdExportTextPartials ? "txt" : "sdif";
    // For every format, the proposed name is the sound's base name with that format's extension.
    EXPECT_EQ(seen.filename, "chord_vibrato_mono_16bit_44k." + expectedExt);
    ASSERT_TRUE(wxFileName::FileExists(Path(c.name))) << c.name;
    EXPECT_EQ(doc->ExportPath(), wxString::FromUTF8(Path(c.name)));
    // The same format again exports without a dialog.
    doc->ProcessWindowEvent(format);
    // Removing the file first shows that the export without a dialog really wrote it.
    wxRemoveFile(Path(c.name));
    WithoutDialogs([&] { doc->ProcessWindowEvent(exportCommand); });
    EXPECT_TRUE(wxFileName::FileExists(Path(c.name))) << c.name;

    // Each export reads back into a document.
    ASSERT_TRUE(Open(Path(c.name))) << c.name;
    ZTDocument* back = ZTDocument::AllDocuments().back();
    EXPECT_FALSE(back->IsEmpty()) << c.name;
    // The reopened window is destroyed and the events pumped, so only the analysed window is left
    // for the next format.
    back->Destroy();
    PumpEvents();
  }
}

TEST_F(DocumentTest, ImportAsksBeforeReplacingAndRefusesSoundFiles) {
  ZTDocument* doc = Analyze(kChord);
  ASSERT_NE(doc, nullptr);
  // The analysed count lets the test show that a declined import left the partials alone.
  const int analysed = doc->Partials()->count;
  const std::string ats = CorpusFile("csound-utils/pluck_A2_F1.ats");

  // Declining leaves everything.
  std::vector<SeenMessage> seen;
  wxCommandEvent importFrom(wxEVT_MENU, kCmdImportFrom);
  // The first message box is the replace question. Cancel stops the import before any file dialog.
  wxTEST_DIALOG(doc->ProcessWindowEvent(importFrom), ExpectMessageBox(wxID_CANCEL, &seen));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].message, "Replace contents of current document \"Analysis-chord_vibrato_mono_16bit_44k.wav\"?");
  EXPECT_EQ(seen[0].detail, "Importing will replace the contents of the current document with the imported data.");
  EXPECT_EQ(doc->Partials()->count, analysed);
  EXPECT_TRUE(doc->ImportPath().empty());

  // A sound file is refused with its explanation.
  seen.clear();
  // Three dialogs in order: the replace question (OK), the file chooser answered with the chord
  // WAV, and then the refusal.
  wxTEST_DIALOG(doc->ProcessWindowEvent(importFrom), ExpectMessageBox(wxID_OK), ExpectFile(CorpusFile(kChord)),
                ExpectMessageBox(wxID_OK, &seen));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].message, "Audio data must first be analyzed by chosing \"Open\" from the File menu.");
  EXPECT_EQ(seen[0].detail, "The import command is for importing analysis data in SDIF, SNDAN MQ, SNDAN AN, ATS, "
                            "or text format.");
  EXPECT_TRUE(doc->ImportPath().empty());

  // An analysis file replaces the partials and leaves the document modified.
  wxTEST_DIALOG(doc->ProcessWindowEvent(importFrom), ExpectMessageBox(wxID_OK), ExpectFile(ats));
  EXPECT_EQ(doc->ImportPath(), wxString::FromUTF8(ats));
  const int imported = doc->Partials()->count;
  EXPECT_GE(imported, 65) << "the ATS file has 65 partial slots";
  EXPECT_TRUE(doc->IsDirty());
  EXPECT_EQ(doc->GetTitle(), "Analysis-chord_vibrato_mono_16bit_44k.wav") << "import keeps the title";

  // Revert re-imports the file and the document stays modified.
  doc->Partials()->RemoveElem(0);
  seen.clear();
  wxCommandEvent revert(wxEVT_MENU, wxID_REVERT);
  // Revert asks one question before it re-imports; here it is answered OK.
  wxTEST_DIALOG(doc->ProcessWindowEvent(revert), ExpectMessageBox(wxID_OK, &seen));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].message, "Revert changes to document \"Analysis-chord_vibrato_mono_16bit_44k.wav\"?");
  // Revert reads ImportPath again and gives back the imported count. With no saved file the
  // document stays modified, unlike the revert to a saved file in the next test.
  EXPECT_EQ(doc->Partials()->count, imported);
  EXPECT_TRUE(doc->IsDirty());

  // A failed import puts the previous import path back.
  const std::string junk = Path("junk.bin");
  // A short text file that no importer reads.
  std::ofstream(junk) << "not an analysis of anything";
  // Three dialogs: the replace question, the file chooser answered with the junk file, and the
  // error alert.
  wxTEST_DIALOG(doc->ProcessWindowEvent(importFrom), ExpectMessageBox(wxID_OK), ExpectFile(junk),
                ExpectMessageBox(wxID_OK));
  EXPECT_EQ(doc->ImportPath(), wxString::FromUTF8(ats));
  EXPECT_EQ(doc->Partials()->count, imported);
}

TEST_F(DocumentTest, RevertToTheSavedFileClearsTheModifiedMark) {
  ZTDocument* doc = Analyze(kChord);
  ASSERT_NE(doc, nullptr);
  // DoSaveAs writes the file without showing a file dialog.
  ASSERT_TRUE(doc->DoSaveAs(wxString::FromUTF8(Path("saved.sdif"))));
  const int saved = doc->Partials()->count;
  // The partials change and the mark is set by hand, as an edit would set it.
  doc->Partials()->RemoveElem(0);
  doc->SetDirty(true);
  // wxFrame::GetTitle returns the frame's own title with the leading "*". doc->GetTitle, used
  // elsewhere, returns the name without it.
  EXPECT_EQ(doc->wxFrame::GetTitle(), "*saved.sdif") << "the modified mark";
  wxCommandEvent revert(wxEVT_MENU, wxID_REVERT);
  wxTEST_DIALOG(doc->ProcessWindowEvent(revert), ExpectMessageBox(wxID_OK));
  // Reverting to a saved file reads it back and clears the mark, unlike the revert of an import.
  EXPECT_EQ(doc->Partials()->count, saved);
  EXPECT_FALSE(doc->IsDirty());
  EXPECT_EQ(doc->wxFrame::GetTitle(), "saved.sdif");
}

TEST_F(DocumentTest, ClosingAModifiedDocumentAsksToSave) {
  ZTDocument* doc = Analyze(kChord);
  ASSERT_NE(doc, nullptr);
  std::vector<SeenMessage> seen;
  // Cancel keeps the window.
  wxTEST_DIALOG(doc->Close(false), ExpectMessageBox(wxID_CANCEL, &seen));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].message, "Save changes to document \"Analysis-chord_vibrato_mono_16bit_44k.wav\" before closing?");
  EXPECT_EQ(ZTDocument::AllDocuments().size(), 1u);

  // Yes with a cancelled file dialog keeps it too.
  wxTEST_DIALOG(doc->Close(false), ExpectMessageBox(wxID_YES), ExpectFile(""));
  EXPECT_EQ(ZTDocument::AllDocuments().size(), 1u);

  // Yes with a file saves, then closes.
  const std::string target = Path("closing.sdif");
  wxTEST_DIALOG(doc->Close(false), ExpectMessageBox(wxID_YES), ExpectFile(target));
  EXPECT_TRUE(ZTDocument::AllDocuments().empty());
  EXPECT_TRUE(wxFileName::FileExists(target));

  // No closes without saving; Close All walks every window.
  ZTDocument* second = Analyze(kChord);
  ASSERT_NE(second, nullptr);
  wxCommandEvent closeAll(wxEVT_MENU, wxID_CLOSE_ALL);
  // There is one question for the one modified window, and No closes it unsaved. Destruction is
  // deferred, hence the pump before the count.
  wxTEST_DIALOG(second->ProcessWindowEvent(closeAll), ExpectMessageBox(wxID_NO));
  PumpEvents();
  EXPECT_TRUE(ZTDocument::AllDocuments().empty());

  // Exit answered with Cancel leaves the window and the program running.
  ZTDocument* third = Analyze(kChord);
  ASSERT_NE(third, nullptr);
  wxCommandEvent exitCommand(wxEVT_MENU, wxID_EXIT);
  // Answering the save question with Cancel stops the quit.
  wxTEST_DIALOG(third->ProcessWindowEvent(exitCommand), ExpectMessageBox(wxID_CANCEL));
  EXPECT_EQ(ZTDocument::AllDocuments().size(), 1u);
  EXPECT_FALSE(ZTWindowState::Quitting());
  EXPECT_NE(ZTWindowState::ToolWindow(), nullptr) << "the floating windows stay";
}

TEST_F(DocumentTest, BadInputNeverLeavesAWindowAndSaysWhatWentWrong) {
  const std::string corrupt = Path("corrupt.sdif");
  // The explicit length of 16 keeps the NUL bytes inside the literal; without it the string would
  // end at the first NUL.
  std::ofstream(corrupt, std::ios::binary) << std::string("SDIF\0\0\0\x08garbage", 16) << std::string(300, '\xff');
  const std::string empty = Path("empty.ats");
  // An .ats file of zero bytes.
  std::ofstream(empty).close();
  struct Case {
    std::string path;
    std::string message;
  };
  // An empty message means only that exactly one alert must appear; its wording is not checked, as
  // for the folder and the corrupt file.
  const Case cases[] = {
      {Path("missing.sdif"), "Error opening analysis file \"missing.sdif\"."},
      {Path("subdir"), ""},
      {empty, "The format of \"empty.ats\" appears to be invalid."},
      {corrupt, ""},
  };
  // The folder is made after the table is built and before the loop tries to open it.
  wxFileName::Mkdir(Path("subdir"));
  for (const Case& c : cases) {
    std::vector<SeenMessage> seen;
    const bool ok = Open(c.path, ExpectMessageBox(wxID_OK, &seen).Optional());
    EXPECT_FALSE(ok) << c.path;
    EXPECT_TRUE(ZTDocument::AllDocuments().empty()) << c.path;
    ASSERT_EQ(seen.size(), 1u) << "a failure is always explained: " << c.path;
    if (!c.message.empty()) {
      EXPECT_EQ(seen[0].message, c.message);
    }
  }
  // The expected text must come through a round trip via wxString and UTF-8 unchanged.
  EXPECT_EQ(std::string(wxString("The format of \"empty.ats\" appears to be invalid.").utf8_string()),
            "The format of \"empty.ats\" appears to be invalid.");
}

TEST_F(DocumentTest, MouseOverTheViewShowsWhereItIs) {
  ZTDocument* doc = Analyze(kChord);
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(WaitFor([&] { return doc->IsShownOnScreen(); }));
  ZTView* view = doc->View();
  ZTStatusWindow* status = ZTWindowState::StatusWindow();
  ASSERT_NE(status, nullptr);
  // The status texts are reset to "-", so any change shows the mouse move has reached the view.
  status->ClearCursorLoc();
  // A point 200 pixels from the left and 100 above the bottom of the view.
  const wxPoint inView(200, view->GetClientSize().y - 100);
  wxUIActionSimulator sim;
  // A real mouse move through the system, not an event sent straight to the view.
  sim.MouseMove(view->ClientToScreen(inView));
  ASSERT_TRUE(WaitFor([&] { return status->TimeText() != "-"; })) << "the cursor window follows the mouse";
  const ZTViewMapping m = view->Mapping();
  // Both texts format the view's own mapping of the pixel to three decimals; for example, 1.5 s
  // shows as "1.500 sec.".
  EXPECT_EQ(status->TimeText(), wxString::Format("%.3f sec.", m.Time(inView.x)));
  EXPECT_EQ(status->FrequencyText(), wxString::Format("%.3f Hz", m.Frequency(inView.y)));
}

} // namespace

namespace {

TEST_F(DocumentTest, KeysZoomTheViewAndChooseTools) {
  ZTDocument* doc = Analyze(kChord);
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(WaitFor([&] { return doc->IsShownOnScreen(); }));
  ZTView* view = doc->View();
  // Keys go to the window with the keyboard focus; a click gives it.
  wxUIActionSimulator sim;
  // The click lands 300 pixels across and 100 down in the view.
  sim.MouseMove(view->ClientToScreen(wxPoint(300, 100)));
  sim.MouseClick();
  ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == view; })) << "the view takes the focus on a click";

  const float before = view->HScale();
  // Ctrl+] zooms in by the same factor of 1.25 as the menu command.
  sim.Char(']', wxMOD_CONTROL);
  EXPECT_TRUE(WaitFor([&] { return view->HScale() != before; })) << "Ctrl+] zooms in";
  EXPECT_FLOAT_EQ(view->HScale(), before * 1.25f);

  // With the view focused, plain letters choose tools. CurrentTool is a static member, so one
  // value serves the whole program.
  sim.Char('b');
  EXPECT_TRUE(WaitFor([] { return ZTToolModel::CurrentTool == kToolScrub; })) << "b chooses Playback Scrub";
  sim.Char('a');
  EXPECT_TRUE(WaitFor([] { return ZTToolModel::CurrentTool == kToolSelectPartial; }));
}

} // namespace
