// The spectrogram under the partials: the View menu items, the sound they
// find or are given, the picture in the view's pixels and its colours, the
// residual, the worker's cancel and its end with the document.

#include "GuiTestSupport.h"

#include "analysis/AnalysisParams.h"
#include "app/PrefsWindow.h"
#include "app/ZTApp.h"
#include "host/Preferences.h"
#include "model/PartialSet.h"
#include "ui/CommandIds.h"
#include "ui/Document.h"
#include "ui/Scroller.h"
#include "ui/SpectrogramUnderlay.h"
#include "ui/View.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/ffile.h>
#include <wx/statusbr.h>
#include <wx/uiaction.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kRate = 44100;

// A mono float WAV at path: the sum of sines (frequency Hz, amplitude) for
// seconds.
void WriteTone(const std::string& path, const std::vector<std::pair<double, double>>& sines, double seconds) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  const int frames = static_cast<int>(seconds * kRate);
  std::vector<float> samples(static_cast<size_t>(frames));
  for (int n = 0; n < frames; ++n) {
    double x = 0.0;
    for (const auto& [f, a] : sines) x += a * std::sin(2.0 * M_PI * f * n / kRate);
    samples[static_cast<size_t>(n)] = static_cast<float>(x);
  }
  sf_writef_float(file, samples.data(), frames);
  sf_close(file);
}

wxString Status(ZTDocument* doc) { return doc->GetStatusBar()->GetStatusText(0); }

// What the view draws, off screen (this also asks for pictures, as a
// paint does).
wxImage Render(ZTDocument* doc) {
  ZTView* view = doc->View();
  const wxSize size = view->GetClientSize();
  wxBitmap bitmap(size, 24);
  {
    wxMemoryDC dc(bitmap);
    view->DrawContent(dc, wxRect(size), false);
  }
  return bitmap.ConvertToImage();
}

// Renders until the picture for the current view has come.
bool RenderSettled(ZTDocument* doc, wxImage* image = nullptr) {
  ZTSpectrogramUnderlay* underlay = doc->Underlay();
  Render(doc);
  const bool settled = WaitFor([&] { return !underlay->Busy(); });
  const wxImage last = Render(doc);
  if (image) *image = last;
  return settled && !underlay->Busy();
}

class UnderlayTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = MakeTestDir("underlay");
    savedMap_ = gPrefSpectrogramColourMap;
    savedFloor_ = gPrefSpectrogramFloorDb;
    savedRange_ = gPrefSpectrogramRangeDb;
    gPrefSpectrogramColourMap = 0; // grey: black floor to white top
    gPrefSpectrogramFloorDb = -100.0;
    gPrefSpectrogramRangeDb = 90.0;
  }
  void TearDown() override {
    CloseAllDocuments();
    for (const char* key :
         {"view_spectrogram_colour_map", "view_spectrogram_floor_db", "view_spectrogram_range_db"})
      wxConfigBase::Get()->DeleteEntry(key);
    gPrefSpectrogramColourMap = savedMap_;
    gPrefSpectrogramFloorDb = savedFloor_;
    gPrefSpectrogramRangeDb = savedRange_;
  }

  // A fresh document holding the analysis of a steady tone on 440 Hz with
  // three harmonics, 1.5 s long.
  ZTDocument* AnalysedTone() {
    const std::string path = dir_ + "/harmonic.wav";
    WriteTone(path, {{440.0, 0.3}, {880.0, 0.15}, {1320.0, 0.1}, {1760.0, 0.05}}, 1.5);
    ZTDocument* doc = FreshDocument();
    if (!doc) return nullptr;
    ZTPropertyMap params;
    params[zt_analysis_keys::kFrequencyResolution] = wxVariant(60.0);
    if (!doc->DoAnalyze(wxString::FromUTF8(path), params)) return nullptr;
    doc->SetDirty(false);
    return doc;
  }

  std::string dir_;
  long savedMap_ = 0;
  double savedFloor_ = 0.0, savedRange_ = 0.0;
};

// A chosen sound with one tone: its row is drawn bright in the view's
// pixels, the rows away from it dark; the colour preferences recolour it.
TEST_F(UnderlayTest, AChosenSoundsToneIsABrightRowInTheView) {
  const std::string tone = dir_ + "/tone1000.wav";
  WriteTone(tone, {{1000.0, 0.5}}, 2.0);
  ZTDocument* doc = FreshDocument();
  ASSERT_NE(doc, nullptr);
  EXPECT_FALSE(CommandState(doc, kCmdShowSpectrogram).checked);
  wxTEST_DIALOG(SendCommand(doc, kCmdChooseSpectrogramSound), ExpectFile(tone));
  EXPECT_TRUE(CommandState(doc, kCmdShowSpectrogram).checked);
  EXPECT_EQ(doc->Underlay()->SourcePath(), tone);

  wxImage image;
  ASSERT_TRUE(RenderSettled(doc, &image));
  const ZTViewMapping m = doc->View()->Mapping();
  const int x = m.X(1.0f);
  const int toneY = m.Y(1000.0f), quietY = m.Y(1600.0f);
  ASSERT_TRUE(x > 0 && x < image.GetWidth() && toneY > 0 && toneY < image.GetHeight())
      << "the tone is in view at the default zoom";
  ASSERT_TRUE(quietY > 0 && quietY < image.GetHeight());
  // -6 dB is above the top of the map (white); silence is the floor
  // (black, lightened toward white for the partials' sake).
  EXPECT_GE(image.GetRed(x, toneY), 250);
  EXPECT_LT(image.GetRed(x, quietY), 100);
  EXPECT_EQ(image.GetRed(x, quietY), image.GetBlue(x, quietY)) << "the grey map";
  // A 0.5 sine peaks at -6 dB; 1000 Hz lies half-way between two bins of
  // the 16384-point transform this zoom (4 Hz a row) chooses, which costs
  // the Hann window's 1.42 dB of scalloping.
  EXPECT_NEAR(doc->Underlay()->LevelAt(1.0, 1000.0), -7.42, 0.3);

  // Past the sound's end the view stays white.
  const int after = m.X(2.3f);
  if (after < image.GetWidth()) {
    EXPECT_EQ(image.GetRed(after, quietY), 255);
  }

  // Viridis: the floor becomes violet, with no new transform.
  const size_t pictures = doc->Underlay()->CachedPictures();
  gPrefSpectrogramColourMap = 1;
  image = Render(doc);
  EXPECT_FALSE(doc->Underlay()->Busy());
  EXPECT_EQ(doc->Underlay()->CachedPictures(), pictures);
  EXPECT_GT(image.GetBlue(x, quietY), image.GetGreen(x, quietY) + 20);
  // A floor above the tone shows it in the first colour too.
  gPrefSpectrogramFloorDb = 10.0;
  image = Render(doc);
  for (auto channel : {&wxImage::GetRed, &wxImage::GetGreen, &wxImage::GetBlue})
    EXPECT_EQ((image.*channel)(x, toneY), (image.*channel)(x, quietY));

  // The menu item hides it again.
  SendCommand(doc, kCmdShowSpectrogram);
  EXPECT_FALSE(CommandState(doc, kCmdShowSpectrogram).checked);
  image = Render(doc);
  EXPECT_EQ(image.GetRed(x, quietY), 255);
}

// Over the spectrogram a quiet partial recedes into the picture: where the
// picture is dark its line is dark, not the light grey it has on white; a
// loud one stays black.
TEST_F(UnderlayTest, QuietPartialsRecedeIntoThePicture) {
  const std::string tone = dir_ + "/tone1000.wav";
  WriteTone(tone, {{1000.0, 0.5}}, 2.0);
  ZTDocument* doc = FreshDocument();
  ASSERT_NE(doc, nullptr);
  // Two partials over the silent rows above the tone: a quiet one (grey
  // 235 on white) and a loud one; a breakpoint every 0.01 s.
  boost::scoped_ptr<ZT_ParSet> set(new ZT_ParSet);
  for (const auto& [frequency, amp] : {std::pair{1300.0f, 0.0005f}, std::pair{1600.0f, 0.1f}}) {
    auto* p = new ZT_Par(4, 200);
    for (int k = 0; k < 200; ++k) {
      const float row[4] = {k * 0.01f, frequency, amp, 0.0f};
      p->AppendElem(row, 4);
    }
    p->UpdateStats();
    set->AppendElem(p);
  }
  set->minTimeSpan = 0.01f;
  set->UpdateTimeSet();
  doc->SetPartials(set, true);
  doc->SetDirty(false);
  const ZTViewMapping m = doc->View()->Mapping();
  const int x = m.X(1.005f), quietY = m.Y(1300.0f), loudY = m.Y(1600.0f);
  wxImage image = Render(doc);
  ASSERT_TRUE(x > 0 && x < image.GetWidth() && loudY > 0 && quietY < image.GetHeight());
  EXPECT_EQ(image.GetRed(x, quietY), 235) << "light grey on white";

  wxTEST_DIALOG(SendCommand(doc, kCmdChooseSpectrogramSound), ExpectFile(tone));
  ASSERT_TRUE(RenderSettled(doc, &image));
  // The grey map's floor, lightened toward white, is below 100 (see
  // above); the quiet line darkens it a little more.
  const int floor = image.GetRed(x, (quietY + loudY) / 2);
  EXPECT_LT(floor, 100);
  EXPECT_LE(image.GetRed(x, quietY), floor);
  EXPECT_GE(image.GetRed(x, quietY), floor * 235 / 255 - 2);
  EXPECT_EQ(image.GetRed(x, loudY), 0);
  SaveScreenshot(doc, "underlay-quiet-partials");
}

// The preferences dialog sets the colour map, floor and range; the view
// recolours the picture it has. A range that cannot make a picture is not
// taken.
TEST_F(UnderlayTest, ThePreferencesDialogSetsTheColours) {
  const std::string tone = dir_ + "/tone1000.wav";
  WriteTone(tone, {{1000.0, 0.5}}, 2.0);
  ZTDocument* doc = FreshDocument();
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(doc->ChooseSpectrogramSound(tone));
  wxImage image;
  ASSERT_TRUE(RenderSettled(doc, &image));
  const ZTViewMapping m = doc->View()->Mapping();
  const int x = m.X(1.0f), quietY = m.Y(1600.0f);
  EXPECT_EQ(image.GetRed(x, quietY), image.GetBlue(x, quietY)) << "grey to start with";

  auto setPrefs = [](int map, const char* floor, const char* range) {
    wxCommandEvent command(wxEVT_MENU, wxID_PREFERENCES);
    wxTEST_DIALOG(wxGetApp().OnPreferences(command), ExpectDialog<ZTPrefsWindow>([&](ZTPrefsWindow* dialog) {
                    dialog->TransferDataToWindow();
                    auto* choice = dynamic_cast<wxChoice*>(dialog->FindWindow("view_spectrogram_colour_map"));
                    auto* floorField =
                        dynamic_cast<wxTextCtrl*>(dialog->FindWindow("view_spectrogram_floor_db"));
                    auto* rangeField =
                        dynamic_cast<wxTextCtrl*>(dialog->FindWindow("view_spectrogram_range_db"));
                    EXPECT_TRUE(choice && floorField && rangeField);
                    if (!choice || !floorField || !rangeField) return wxID_CANCEL;
                    choice->SetSelection(map);
                    floorField->SetValue(floor);
                    rangeField->SetValue(range);
                    return dialog->TransferDataFromWindow() ? wxID_OK : wxID_CANCEL;
                  }));
  };
  setPrefs(1, "-80", "60");
  EXPECT_EQ(gPrefSpectrogramColourMap, 1);
  EXPECT_EQ(gPrefSpectrogramFloorDb, -80.0);
  EXPECT_EQ(gPrefSpectrogramRangeDb, 60.0);
  image = Render(doc);
  EXPECT_FALSE(doc->Underlay()->Busy()) << "new colours need no new transform";
  EXPECT_GT(image.GetBlue(x, quietY), image.GetGreen(x, quietY) + 20) << "the viridis floor is violet";

  setPrefs(0, "-80", "0");
  EXPECT_EQ(gPrefSpectrogramRangeDb, 90.0) << "an empty range falls back to the default";
  image = Render(doc);
  EXPECT_EQ(image.GetRed(x, quietY), image.GetBlue(x, quietY));
}

// Where the sound comes from, and a sound that cannot be read: one line in
// the status bar, the item unchecked, no dialog.
TEST_F(UnderlayTest, TheSourceIsFoundOrTheStatusBarSaysWhyNot) {
  const std::string tone = dir_ + "/source.wav";
  WriteTone(tone, {{500.0, 0.5}}, 0.5);
  const std::string text = dir_ + "/notes.txt";
  {
    wxFFile file(text, "w");
    file.Write("not a sound");
  }
  struct Case {
    const char* name;
    wxString inputFile; // empty: none
    wxString analysedFrom;
    bool shown;
    const char* statusOrPath;
  };
  const Case cases[] = {
      {"absolute input file", tone, "", true, "source.wav"},
      {"input file relative to the document", "source.wav", "", true, "source.wav"},
      {"only the analysed sound", "", tone, true, "source.wav"},
      {"missing input file", dir_ + "/gone.wav", "", false, "is missing"},
      {"input file that is no sound", text, "", false, "cannot be read"},
      {"no source at all", "", "", false, "names no source sound"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZTDocument* doc = FreshDocument();
    ASSERT_NE(doc, nullptr);
    doc->SetFilePath(wxString::FromUTF8(dir_ + "/doc.sdif"));
    if (!c.inputFile.empty()) doc->InfoMap()["InputFile"] = wxVariant(c.inputFile);
    doc->SetSourceSoundPath(c.analysedFrom);
    WithoutDialogs([&] { SendCommand(doc, kCmdShowSpectrogram); });
    EXPECT_EQ(CommandState(doc, kCmdShowSpectrogram).checked, c.shown);
    if (c.shown) {
      EXPECT_EQ(doc->Underlay()->SourcePath(), tone);
    } else {
      EXPECT_NE(Status(doc).Find(c.statusOrPath), wxNOT_FOUND) << Status(doc);
      EXPECT_NE(Status(doc).Find("Choose Spectrogram Sound"), wxNOT_FOUND);
      // Asking again says it again, still without a dialog.
      WithoutDialogs([&] { SendCommand(doc, kCmdShowSpectrogram); });
      EXPECT_FALSE(CommandState(doc, kCmdShowSpectrogram).checked);
      WithoutDialogs([&] { Render(doc); });
    }
  }
  // A new source named while it shows (a revert, an import) is followed;
  // one that cannot be read switches it off with the message.
  ZTDocument* doc = FreshDocument();
  ASSERT_NE(doc, nullptr);
  const std::string other = dir_ + "/other.wav";
  WriteTone(other, {{700.0, 0.5}}, 0.5);
  doc->InfoMap()["InputFile"] = wxVariant(wxString::FromUTF8(tone));
  ASSERT_TRUE(doc->ShowSpectrogram(true));
  doc->InfoMap()["InputFile"] = wxVariant(wxString::FromUTF8(other));
  EXPECT_TRUE(WaitFor([&] { return doc->Underlay()->SourcePath() == other; }));
  doc->InfoMap()["InputFile"] = wxVariant(wxString::FromUTF8(dir_ + "/gone.wav"));
  WithoutDialogs([&] { EXPECT_TRUE(WaitFor([&] { return !CommandState(doc, kCmdShowSpectrogram).checked; })); });
  EXPECT_NE(Status(doc).Find("is missing"), wxNOT_FOUND);

  // A chosen sound that cannot be read keeps the underlay off.
  doc = FreshDocument();
  ASSERT_NE(doc, nullptr);
  wxTEST_DIALOG(SendCommand(doc, kCmdChooseSpectrogramSound), ExpectFile(text));
  EXPECT_FALSE(CommandState(doc, kCmdShowSpectrogram).checked);
  EXPECT_NE(Status(doc).Find("cannot be read"), wxNOT_FOUND);
}

// After an analysis the underlay shows the analysed sound; zooming asks for
// a sharper picture, a short scroll reuses the one it has.
TEST_F(UnderlayTest, AnAnalysisShowsItsSoundAndThePictureFollowsTheZoom) {
  ZTDocument* doc = AnalysedTone();
  ASSERT_NE(doc, nullptr);
  ZTSpectrogramUnderlay* underlay = doc->Underlay();
  WithoutDialogs([&] { SendCommand(doc, kCmdShowSpectrogram); });
  ASSERT_TRUE(CommandState(doc, kCmdShowSpectrogram).checked) << Status(doc);
  ASSERT_TRUE(RenderSettled(doc));
  EXPECT_EQ(underlay->CachedPictures(), 1u);
  // The partials of the four harmonics lie on the ridges.
  int steady = 0;
  for (int i = 0; i < doc->Partials()->count; ++i) {
    const ZT_Par* p = doc->Partials()->Partial(i);
    if (p->count < 2 || p->Elem(p->count - 1)[0] - p->Elem(0)[0] < 1.0f) continue;
    ++steady;
    const float* mid = p->Elem(p->count / 2);
    EXPECT_GT(underlay->LevelAt(mid[0], mid[1]), underlay->LevelAt(mid[0], mid[1] + 150.0f) + 30.0f)
        << "partial at " << mid[1] << " Hz";
  }
  EXPECT_EQ(steady, 4);
  SaveScreenshot(doc, "underlay-tone");

  SendCommand(doc, kCmdZoomIn);
  ASSERT_TRUE(RenderSettled(doc));
  EXPECT_EQ(underlay->CachedPictures(), 2u) << "a picture for the new zoom";
  SendCommand(doc, kCmdScrollRight);
  Render(doc);
  EXPECT_FALSE(underlay->Busy()) << "a short scroll stays inside the picture";
  EXPECT_EQ(underlay->CachedPictures(), 2u);
  SendCommand(doc, kCmdZoomOut);
  Render(doc);
  EXPECT_FALSE(underlay->Busy()) << "the first zoom's picture is still held";
}

// The residual of the analysed tone is far below the source where the
// partials lie; switching back shows the source again.
TEST_F(UnderlayTest, TheResidualIsQuietWhereThePartialsLie) {
  ZTDocument* doc = AnalysedTone();
  ASSERT_NE(doc, nullptr);
  ZTSpectrogramUnderlay* underlay = doc->Underlay();
  EXPECT_FALSE(CommandState(doc, kCmdShowResidual).checked);
  WithoutDialogs([&] { SendCommand(doc, kCmdShowSpectrogram); });
  ASSERT_TRUE(RenderSettled(doc));
  std::vector<float> source;
  for (double f : {440.0, 880.0, 1320.0}) source.push_back(underlay->LevelAt(0.75, f));

  SendCommand(doc, kCmdShowResidual);
  ASSERT_TRUE(CommandState(doc, kCmdShowResidual).checked) << Status(doc);
  const wxString residualPath = underlay->ResidualPath();
  ASSERT_FALSE(residualPath.empty());
  EXPECT_TRUE(wxFileExists(residualPath));
  ASSERT_TRUE(RenderSettled(doc));
  for (size_t i = 0; i < source.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_LT(underlay->LevelAt(0.75, 440.0 * (i + 1)), source[i] - 30.0f);
  }
  SaveScreenshot(doc, "underlay-tone-residual");

  // With a selection, Update Residual covers its time range only (silence
  // elsewhere), in a new file; the old one goes.
  ZT_ParSet* set = doc->Partials();
  for (int i = 0; i < set->count; ++i) {
    ZT_Par* p = set->Partial(i);
    for (int k = 0; k < p->count; ++k)
      if (p->Elem(k)[0] >= 0.9f && p->Elem(k)[0] <= 1.4f) p->selection.insert(k, k + 1);
  }
  set->UpdateSelectionStats();
  ASSERT_TRUE(set->hasSelection);
  SendCommand(doc, kCmdUpdateResidual);
  EXPECT_FALSE(wxFileExists(residualPath));
  EXPECT_TRUE(wxFileExists(underlay->ResidualPath()));
  ASSERT_TRUE(RenderSettled(doc));
  // The columns' windows (16384 samples, 0.37 s) lie wholly outside and
  // wholly inside the selection's range.
  EXPECT_EQ(underlay->LevelAt(0.4, 440.0), kSpectrogramFloorDb);
  EXPECT_LT(underlay->LevelAt(1.15, 440.0), source[0] - 30.0f);
  EXPECT_GT(underlay->LevelAt(1.15, 440.0), kSpectrogramFloorDb);

  SendCommand(doc, kCmdShowResidual);
  EXPECT_FALSE(CommandState(doc, kCmdShowResidual).checked);
  EXPECT_TRUE(CommandState(doc, kCmdShowSpectrogram).checked);
  ASSERT_TRUE(RenderSettled(doc));
  EXPECT_NEAR(underlay->LevelAt(0.75, 440.0), source[0], 0.5);

  // The residual file goes with the document.
  const wxString last = underlay->ResidualPath();
  CloseAllDocuments();
  EXPECT_FALSE(wxFileExists(last));
}

// Escape stops a long picture and the same view does not ask again; a
// closed document leaves no worker behind.
TEST_F(UnderlayTest, CancelAndCloseStopTheWorker) {
  const std::string tone = dir_ + "/long.wav";
  WriteTone(tone, {{300.0, 0.5}}, 60.0);
  ZTDocument* doc = FreshDocument();
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(doc->ChooseSpectrogramSound(tone));
  ZTSpectrogramUnderlay* underlay = doc->Underlay();
  // Far zoomed in: the longest transforms, thousands of them.
  for (int i = 0; i < 6; ++i) SendCommand(doc, kCmdZoomInTime);
  for (int i = 0; i < 3; ++i) SendCommand(doc, kCmdZoomInFreq);
  doc->View()->SetFocus();
  ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == doc->View(); }));
  Render(doc);
  EXPECT_EQ(ZTSpectrogramUnderlay::LiveWorkers(), 1);
  // Thousands of 32768-point transforms: still running when the next lines
  // run.
  ASSERT_TRUE(underlay->Busy());
  wxUIActionSimulator().Char(WXK_ESCAPE);
  EXPECT_TRUE(WaitFor([&] { return !underlay->Busy(); }));
  EXPECT_EQ(Status(doc), "Spectrogram cancelled.");
  Render(doc);
  EXPECT_FALSE(underlay->Busy()) << "the cancelled view is not asked for again";
  SendCommand(doc, kCmdScrollHome);
  SendCommand(doc, kCmdZoomOutTime);
  Render(doc);
  EXPECT_TRUE(underlay->Busy()) << "a new view is asked for";
  // Its progress shows in the status bar, and the text there before comes
  // back at the end.
  doc->SetStatusText("Before the picture", 0);
  EXPECT_TRUE(WaitFor([&] { return Status(doc).StartsWith("Computing the spectrogram... "); }));
  EXPECT_TRUE(WaitFor([&] { return !underlay->Busy(); }));
  EXPECT_EQ(Status(doc), "Before the picture");
  EXPECT_EQ(underlay->CachedPictures(), 1u);

  // Closing while a picture is computed stops the worker midway.
  SendCommand(doc, kCmdZoomInTime);
  Render(doc);
  EXPECT_TRUE(underlay->Busy());
  CloseAllDocuments();
  EXPECT_EQ(ZTSpectrogramUnderlay::LiveWorkers(), 0);
}

// The screenshots of a real sound's analysis with the underlay on.
TEST_F(UnderlayTest, Screenshots) {
  ZTDocument* doc = FreshDocument();
  ASSERT_NE(doc, nullptr);
  ZTPropertyMap params;
  params[zt_analysis_keys::kFrequencyResolution] = wxVariant(40.0);
  ASSERT_TRUE(
      doc->DoAnalyze(wxString::FromUTF8(CorpusFile("sounds/chord_vibrato_mono_16bit_44k.wav")), params));
  doc->SetDirty(false);
  gPrefSpectrogramColourMap = 1;
  WithoutDialogs([&] { SendCommand(doc, kCmdShowSpectrogram); });
  ASSERT_TRUE(CommandState(doc, kCmdShowSpectrogram).checked) << Status(doc);
  for (int i = 0; i < 3; ++i) SendCommand(doc, kCmdZoomInFreq);
  doc->Scroller()->SetScroll(0, doc->View()->VirtualHeight() - doc->View()->GetClientSize().y, true);
  ASSERT_TRUE(RenderSettled(doc));
  SaveScreenshot(doc, "underlay-source");
  SendCommand(doc, kCmdShowResidual);
  ASSERT_TRUE(CommandState(doc, kCmdShowResidual).checked) << Status(doc);
  ASSERT_TRUE(RenderSettled(doc));
  SaveScreenshot(doc, "underlay-residual");

  // Speech: thousands of partials, most of them quiet, over its
  // spectrogram.
  CloseAllDocuments();
  doc = FreshDocument();
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(doc->DoAnalyze(wxString::FromUTF8(CorpusFile("sounds/speech_mono_16bit_44k.wav")), params));
  doc->SetDirty(false);
  WithoutDialogs([&] { SendCommand(doc, kCmdShowSpectrogram); });
  ASSERT_TRUE(CommandState(doc, kCmdShowSpectrogram).checked) << Status(doc);
  for (int i = 0; i < 2; ++i) SendCommand(doc, kCmdZoomInFreq);
  doc->Scroller()->SetScroll(0, doc->View()->VirtualHeight() - doc->View()->GetClientSize().y, true);
  ASSERT_TRUE(RenderSettled(doc));
  SaveScreenshot(doc, "underlay-speech");
}

} // namespace
