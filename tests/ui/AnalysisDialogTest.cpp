// The analysis dialog's checks before it closes and the runs it starts:
// files with more channels than the choice can list, times the analysis
// would refuse, and the channel the document records.

#include "GuiTestSupport.h"

#include "app/AnalyzeDialog.h"
#include "app/ZTApp.h"
#include "ui/Document.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <wx/checkbox.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const char* const kChord = "sounds/chord_vibrato_mono_16bit_44k.wav";

// A float WAV of channels channels, each a 440 Hz sine, frames long.
std::string WriteSines(const std::string& dir, int channels, int rate, int frames) {
  const std::string path = dir + "/sines" + std::to_string(channels) + ".wav";
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
  if (!file) return path;
  std::vector<float> samples(static_cast<size_t>(channels) * frames);
  for (int n = 0; n < frames; ++n)
    for (int c = 0; c < channels; ++c)
      samples[static_cast<size_t>(n) * channels + c] =
          0.5f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * n / rate));
  sf_writef_float(file, samples.data(), frames);
  sf_close(file);
  return path;
}

class AnalysisDialogTest : public ::testing::Test {
protected:
  void SetUp() override {
    CloseAllDocuments();
    dir_ = MakeTestDir("analysis-dialog");
  }
  void TearDown() override { CloseAllDocuments(); }

  // Runs the analysis command, the dialog answered by handle.
  bool Run(const std::function<int(ZTAnalyzeDialog*)>& handle) {
    bool made = false;
    wxTEST_DIALOG(made = wxGetApp().DoAnalyzeDialog(wxString(), false),
                  ExpectDialog<ZTAnalyzeDialog>(handle));
    return made;
  }

  std::string dir_;
};

// The choice cannot list more than 126 channels; such a file is analysed
// with all its channels mixed, as the command line does.
TEST_F(AnalysisDialogTest, AFileWithTooManyChannelsToListIsAnalysedMixed) {
  const std::string sound = WriteSines(dir_, 130, 8000, 4000);
  const bool made = Run([&](ZTAnalyzeDialog* d) {
    d->TransferDataToWindow();
    if (!d->DoOpenFile(wxString::FromUTF8(sound))) return wxID_CANCEL;
    EXPECT_EQ(d->ChannelChoice()->GetCount(), 0u);
    EXPECT_FALSE(d->ChannelChoice()->IsEnabled());
    return d->Validate() && d->TransferDataFromWindow() ? wxID_OK : wxID_CANCEL;
  });
  ASSERT_TRUE(made);
  ZTDocument* doc = OnlyDocument();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->InfoMap()["InputChannel"].GetLong(), 130) << "the channel count: all mixed";
  EXPECT_GT(doc->Partials()->count, 0);
}

// A start after the end is refused while the dialog is still open, in the
// analysis's own words, so the user can correct it there.
TEST_F(AnalysisDialogTest, AStartAfterTheEndIsRefusedBeforeTheDialogCloses) {
  const wxString path = wxString::FromUTF8(CorpusFile(kChord));
  std::vector<SeenMessage> seen;
  bool refused = false, acceptedOnceCorrected = false;
  const bool made = Run([&](ZTAnalyzeDialog* d) {
    d->TransferDataToWindow();
    if (!d->DoOpenFile(path)) return wxID_CANCEL;
    d->StartField()->SetValue("2.0");
    d->EndField()->SetValue("1.0");
    wxTEST_DIALOG(refused = !d->Validate(), ExpectMessageBox(wxID_OK, &seen));
    d->StartField()->SetValue("0.5");
    WithoutDialogs([&] { acceptedOnceCorrected = d->Validate(); });
    return wxID_CANCEL;
  });
  EXPECT_FALSE(made);
  EXPECT_TRUE(refused);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].message, "Error analyzing file \"chord_vibrato_mono_16bit_44k.wav\"");
  EXPECT_EQ(seen[0].detail, "The start time (2.000 s) is after the end time (1.000 s).");
  EXPECT_TRUE(acceptedOnceCorrected);
}

// The window records the channel as the command line does for the same
// analysis: a mono file's only entry is channel 0.
TEST_F(AnalysisDialogTest, AMonoAnalysisRecordsChannelZero) {
  const bool made = Run([&](ZTAnalyzeDialog* d) {
    d->TransferDataToWindow();
    if (!d->DoOpenFile(wxString::FromUTF8(CorpusFile(kChord)))) return wxID_CANCEL;
    d->EndField()->SetValue("0.5");
    return d->Validate() && d->TransferDataFromWindow() ? wxID_OK : wxID_CANCEL;
  });
  ASSERT_TRUE(made);
  ZTDocument* doc = OnlyDocument();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->InfoMap()["InputChannel"].GetLong(), 0);
}

// The sinusoidal analysis offers time reassignment in a check box, spelt
// right; the phase vocoder's dialog has no such box.
TEST_F(AnalysisDialogTest, TheReassignmentCheckBoxIsSpeltRight) {
  for (const bool phaseVocoder : {false, true}) {
    SCOPED_TRACE(phaseVocoder ? "phase vocoder" : "sinusoidal");
    std::vector<wxString> boxes;
    wxTEST_DIALOG(wxGetApp().DoAnalyzeDialog(wxString(), phaseVocoder),
                  ExpectDialog<ZTAnalyzeDialog>([&](ZTAnalyzeDialog* d) {
                    for (wxWindow* child : d->GetChildren())
                      if (auto* box = wxDynamicCast(child, wxCheckBox)) boxes.push_back(box->GetLabel());
                    return wxID_CANCEL;
                  }));
    const bool offered =
        std::find(boxes.begin(), boxes.end(), "Perform time reassignment transient sharpening") != boxes.end();
    EXPECT_EQ(offered, !phaseVocoder);
  }
}

} // namespace
