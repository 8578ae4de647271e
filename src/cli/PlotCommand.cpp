// zolta-cli plot: a partial file drawn to a PNG picture with axes, over the
// spectrogram of a sound (or of the residual that its partials leave) when
// one is given. Drawn by the same code as the graph view, without a display.

#include "analysis/Spectrogram.h"
#include "cli/Commands.h"
#include "formats/ImportData.h"
#include "formats/NTempFile.h"
#include "formats/OwnedTempFile.h"
#include "host/HostServices.h"
#include "host/Preferences.h"
#include "host/Progress.h"
#include "model/PartialSet.h"
#include "render/PlotPicture.h"
#include "render/SpectrogramImage.h"
#include "soundfile/SoundInput.h"
#include "synthesis/Residual.h"

#include <wx/filename.h>
#include <wx/image.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace {

struct PlotOptions {
  std::string input, output, sound;
  bool residual = false;
  int width = 1600, height = 1000;
  double start = 0.0, end = 0.0, fmin = 0.0, fmax = 0.0;
  // The options of the four above, to tell a value given from a default.
  const CLI::Option *startOption = nullptr, *endOption = nullptr, *fminOption = nullptr,
                    *fmaxOption = nullptr;
  bool Given(const CLI::Option* option) const { return option && option->count() > 0; }
};

// Room above the highest partial, so that it does not run along the frame.
constexpr double kHeadroom = 1.05;

// Failures go through the host as alerts, so that the diagnostics held
// back during the run are not printed after the one line.
int UsageError(const std::string& text) {
  ShowErrorDialog(wxString::FromUTF8(text + " (see zolta-cli plot --help)"), wxEmptyString);
  return kExitUsage;
}

int Failure(const std::string& path, const std::string& reason) {
  ShowErrorDialog(wxString::FromUTF8(path), wxString::FromUTF8(reason));
  return kExitFailure;
}

// The spectrogram image of the sound at path under the plot area. A large
// area is computed with fewer cells (kSpectrogramMaxCells at most) and
// scaled up.
bool UnderlayImage(const ZTPlotSpec& spec, const wxString& path, wxImage& image) {
  const wxRect area = PlotArea(spec);
  ZTSpectrogramRequest request =
      SpectrogramRequestForArea(PlotMapping(spec), area, std::string(path.fn_str()));
  const double cells = static_cast<double>(request.columns) * request.rows;
  if (cells > kSpectrogramMaxCells) {
    const double shrink = std::sqrt(kSpectrogramMaxCells / cells);
    request.columns = std::max(1, static_cast<int>(request.columns * shrink));
    request.rows = std::max(1, static_cast<int>(request.rows * shrink));
  }
  ZTSpectrogram spectrogram;
  {
    StProgressDialog progress("Plot", "Computing spectrogram...");
    spectrogram = ComputeSpectrogram(request, [](double done) { return SetReadProgress(done, 1.0); });
  }
  if (spectrogram.status != ZTSpectrogramStatus::kOk) {
    ShowErrorDialog(wxString::FromUTF8(spectrogram.message), wxEmptyString);
    return false;
  }
  image = SpectrogramImage(spectrogram, spec.legend.floorDb, spec.legend.rangeDb, spec.legend.map);
  if (image.IsOk() && (image.GetWidth() != area.width || image.GetHeight() != area.height))
    image.Rescale(area.width, area.height, wxIMAGE_QUALITY_BILINEAR);
  return image.IsOk();
}

int RunPlot(const PlotOptions& o) {
  const wxString output = wxString::FromUTF8(o.output);
  for (double v : {o.start, o.end, o.fmin, o.fmax})
    if (!std::isfinite(v)) return UsageError("times and frequencies must be finite numbers");
  if (!o.sound.empty()) {
    const std::string problem = InputFileProblem(o.sound, ZTInputKind::kSound);
    if (!problem.empty()) return Failure(o.sound, problem);
  }

  ZTImportedData data;
  if (!ImportAnalysisInput(o.input, data)) return kExitFailure; // said why
  const ZT_ParSet* set = data.set.get();
  const bool hasPartials = set && set->count > 0 && set->endTime > set->startTime;

  SF_INFO info{};
  if (!o.sound.empty() && !OpenSoundFileForReading(o.sound.c_str(), info))
    return Failure(o.sound, "not a sound file");
  if (!hasPartials && info.frames <= 0)
    return Failure(o.input, "holds no partials; there is nothing to plot");

  // Defaults: the partials' time range (the sound's when there are none);
  // 0 Hz up to the sound's Nyquist frequency, or without a sound up to just
  // above the highest partial.
  ZTPlotSpec spec;
  spec.width = o.width;
  spec.height = o.height;
  spec.legend.shown = !o.sound.empty();
  // The spectrogram's colours are the window's.
  spec.legend.floorDb = static_cast<float>(gPrefSpectrogramFloorDb);
  spec.legend.rangeDb = static_cast<float>(gPrefSpectrogramRangeDb);
  spec.legend.map = gPrefSpectrogramColourMap == 0 ? ZTColourMap::kGrey : ZTColourMap::kViridis;
  const double duration = info.samplerate > 0 ? static_cast<double>(info.frames) / info.samplerate : 0.0;
  spec.startTime = o.Given(o.startOption) ? o.start : hasPartials ? set->startTime : 0.0;
  spec.endTime = o.Given(o.endOption) ? o.end : hasPartials ? set->endTime : duration;
  double highest = 0.0;
  for (int i = 0; set && i < set->count; ++i)
    if (set->Partial(i)->count > 0)
      highest = std::max(highest, static_cast<double>(set->Partial(i)->maxFreq));
  spec.lowFrequency = o.Given(o.fminOption) ? o.fmin : 0.0;
  spec.highFrequency = o.Given(o.fmaxOption) ? o.fmax
                       : info.samplerate > 0 ? info.samplerate / 2.0
                                             : highest * kHeadroom;
  if (!(spec.endTime > spec.startTime))
    return UsageError(wxString::Format("the end time (%g s) must lie after the start time (%g s)",
                                       spec.endTime, spec.startTime)
                          .ToStdString());
  if (spec.lowFrequency < 0.0) return UsageError("--fmin must not be negative");
  if (!(spec.highFrequency > spec.lowFrequency))
    return UsageError(wxString::Format("the highest frequency (%g Hz) must lie above the lowest (%g Hz)",
                                       spec.highFrequency, spec.lowFrequency)
                          .ToStdString());

  if (!PlotSpecUsable(spec)) {
    const std::string range =
        wxString::Format("%g .. %g s and %g .. %g Hz cannot be drawn on %d x %d pixels", spec.startTime,
                         spec.endTime, spec.lowFrequency, spec.highFrequency, spec.width, spec.height)
            .ToStdString();
    // A range the options chose is a usage error; one taken from the file
    // is the file's.
    const bool chosen =
        o.Given(o.startOption) && o.Given(o.endOption) && o.Given(o.fminOption) && o.Given(o.fmaxOption);
    return chosen ? UsageError(range) : Failure(o.input, "its " + range);
  }

  wxImage underlay;
  if (!o.sound.empty()) {
    const wxString sound = wxString::FromUTF8(o.sound);
    if (o.residual) {
      const ZTOwnedTempFile residual(wxFileName::CreateTempFileName("zolta-residual"));
      wxString reason;
      if (residual.Path().empty() || !set ||
          !WriteResidualSound(*set, sound, spec.startTime, spec.endTime, residual.Path(), &reason)) {
        return Failure(o.input, reason.empty() ? std::string("the residual could not be made")
                                               : std::string(reason.utf8_str()));
      }
      if (!UnderlayImage(spec, residual.Path(), underlay)) return kExitFailure;
    } else if (!UnderlayImage(spec, sound, underlay)) {
      return kExitFailure;
    }
  }

  const wxImage picture = DrawPlot(spec, hasPartials ? set : nullptr, underlay);
  if (!picture.IsOk()) return Failure(o.output, "the picture could not be drawn");
  // Written beside the output and renamed over it only when complete.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  wxNTempFile temp;
  if (!temp.Open(output)) return Failure(o.output, WriteFailureReason(o.output));
  temp.file().Close();
  if (!picture.SaveFile(temp.GetTempName(), wxBITMAP_TYPE_PNG) || !temp.Commit())
    return Failure(o.output, WriteFailureReason(o.output));
  return 0;
}

} // namespace

void RegisterPlotCommand(CLI::App& app) {
  auto o = std::make_shared<PlotOptions>();
  CLI::App* sub = app.add_subcommand(
      "plot", "Draw an analysis file's partials (over a sound's spectrogram) to a PNG picture with axes");
  AddInputFile(sub, "PARTIALS", o->input, ZTInputKind::kAnalysis, "Analysis file to draw");
  sub->add_option("-o,--output", o->output, "PNG file to write")->required();
  CLI::Option* sound =
      sub->add_option("--sound", o->sound, "Sound file whose spectrogram is drawn under the partials");
  sub->add_flag("--residual", o->residual,
                "Draw the spectrogram of the sound minus the partials resynthesised with phase instead")
      ->needs(sound);
  const std::string sides =
      " in pixels (" + std::to_string(kPlotMinSide) + " to " + std::to_string(kPlotMaxSide) + ")";
  sub->add_option("--width", o->width, "Picture width" + sides + "; default 1600")
      ->check(CLI::Range(kPlotMinSide, kPlotMaxSide));
  sub->add_option("--height", o->height, "Picture height" + sides + "; default 1000")
      ->check(CLI::Range(kPlotMinSide, kPlotMaxSide));
  o->startOption =
      sub->add_option("--start", o->start, "First time shown, s; default: where the partials begin");
  o->endOption = sub->add_option("--end", o->end, "Last time shown, s; default: where the partials end");
  o->fminOption = sub->add_option("--fmin", o->fmin, "Lowest frequency shown, Hz; default 0");
  o->fmaxOption = sub->add_option(
      "--fmax", o->fmax,
      "Highest frequency shown, Hz; default: the sound's Nyquist frequency, else just above the "
      "highest partial");
  AddCommand(
      sub, [o]() { return RunPlot(*o); }, ZTCommandOutput::kQuietOnSuccess);
}
