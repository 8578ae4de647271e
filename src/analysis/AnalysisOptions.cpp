/*
 * Turns a front end's analysis options into a run's parameter map and starts the run. Both
 * analysis entry points first check the file through SoundFileParams, then AnalysisParamsFor
 * resolves the channel text to an index and copies each option under its key, adding hop, start
 * and end only when they were given. Every refusal shows its error dialog before returning false.
 */
#include "analysis/AnalysisOptions.h"

#include "analysis/AnalysisParams.h"
#include "dsp/AnalysisWindow.h"
#include "host/HostServices.h"
#include "soundfile/SoundInput.h"

#include <wx/filename.h>

#include <cerrno>
#include <cstdlib>

namespace {
wxString FileName(const wxString& path) { return wxFileName(path).GetFullName(); }
} // namespace

std::string AnalysisResolutionProblem(const std::string& text) {
  char* end = nullptr;
  // strtod leaves end at the start for text with no number (including empty text), and stops early
  // on trailing text: "40Hz" stops at 'H' and is refused.
  const double hz = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0' || !IsUsableResolution(static_cast<float>(hz)))
    return "the frequency resolution must be a number of Hz above 0 and at most 20000, not \"" + text + "\"";
  return std::string();
}

// "left" and "right" are channels 1 and 2, N is 1-based.
long AnalysisChannelIndex(const std::string& text, int channels, const wxString& path) {
  long number = 0;
  // The channel count is one past the last zero-based index, the value the run reads as all
  // channels mixed.
  if (text == "mix") return channels;
  if (text == "left")
    number = 1;
  else if (text == "right")
    number = 2;
  else {
    char* end = nullptr;
    errno = 0;
    number = std::strtol(text.c_str(), &end, 10);
    // errno catches values strtol cannot hold, and number < 1 refuses "0" and negatives; "3"
    // passes here and is only refused below if the file has fewer channels.
    if (text.empty() || *end != '\0' || errno != 0 || number < 1) {
      ShowErrorDialog(wxString::Format("Invalid channel \"%s\"", wxString::FromUTF8(text)),
                      "use left, right, mix or a channel number from 1");
      return -1;
    }
  }
  if (number > channels) {
    ShowErrorDialog(wxString::Format("Error analyzing file \"%s\"", FileName(path)),
                    wxString::Format("it has no channel %s (it has %d)", wxString::FromUTF8(text), channels));
    return -1;
  }
  // From the 1-based number to the index: "right" on a stereo file gives 2 - 1 = 1.
  return number - 1;
}

bool AnalysisParamsFor(const ZTAnalysisOptions& options, const wxString& path, const SF_INFO& sfInfo,
                       ZTPropertyMap& params) {
  const long channel = AnalysisChannelIndex(options.channel, sfInfo.channels, path);
  if (channel < 0) return false;
  namespace keys = zt_analysis_keys;
  params[keys::kFrequencyResolution] = wxVariant(options.resolution);
  params[keys::kAmplitudeMinimum] = wxVariant(options.minAmp);
  params[keys::kAmplitudePeakThresh] = wxVariant(options.peakThresh);
  params[keys::kTimeReassignment] = wxVariant(options.reassign);
  params[keys::kAnalysisChannel] = wxVariant(channel);
  params[keys::kPVOCWindowSize] = wxVariant(options.window);
  // Without this key the run keeps the hop it derives from the window.
  if (options.hopGiven) params[keys::kPVOCHopSize] = wxVariant(options.hop);
  if (options.harmonic) {
    // Checked only once the channel is known good, so a bad channel is reported first.
    if (options.pvoc) {
      ShowErrorDialog("--harmonic is a mode of the sinusoidal analysis", "leave out --pvoc");
      return false;
    }
    params[keys::kHarmonic] = wxVariant(true);
    params[keys::kHarmonicFmin] = wxVariant(options.fmin);
    params[keys::kHarmonicFmax] = wxVariant(options.fmax);
    params[keys::kHarmonicTolerance] = wxVariant(options.tolerance);
    params[keys::kHarmonicKeepInharmonic] = wxVariant(options.keepInharmonic);
  }
  if (options.startGiven) params[keys::kStartTime] = wxVariant(options.start);
  if (options.endGiven) {
    // The file's duration goes with the end, because the run applies the end only when that
    // duration exceeds it: 44100 frames at 44100 Hz give 1.0 s, so an end of 2.0 s is ignored.
    params[keys::kEndTime] = wxVariant(options.end);
    params[keys::kFileEndTime] = wxVariant(double(sfInfo.frames) / double(sfInfo.samplerate));
  }
  return true;
}

namespace {

// The run's parameter map for the sound file at path; false, with the
// error shown, when it is no sound file or the options do not fit it.
bool SoundFileParams(const ZTAnalysisOptions& options, const wxString& path, ZTPropertyMap& params) {
  SF_INFO sfInfo;
  wxString formatName;
  if (!CheckSoundFile(path.fn_str(), sfInfo, formatName)) {
    ShowErrorDialog("Error opening file \"" + FileName(path) + "\". This is not a valid sound file.", "");
    return false;
  }
  return AnalysisParamsFor(options, path, sfInfo, params);
}

} // namespace

bool AnalyzeSoundFile(const ZTAnalysisOptions& options, const wxString& path, ZTPropertyMap& info,
                      ZTAnalysisOutput& out) {
  ZTPropertyMap params;
  if (!SoundFileParams(options, path, params)) return false;
  return options.pvoc ? RunPVOCAnalysis(path, params, out) : RunSinusoidalAnalysis(path, params, info, out);
}

bool AnalyzeSoundFilePVOC(const ZTAnalysisOptions& options, const wxString& path, ZTGridFrameSink& sink,
                          ZTAnalysisOutput& out) {
  // The copy forces the phase vocoder, so harmonic options are refused here just as with --pvoc.
  ZTAnalysisOptions pvoc = options;
  pvoc.pvoc = true;
  ZTPropertyMap params;
  if (!SoundFileParams(pvoc, path, params)) return false;
  return RunPVOCAnalysis(path, params, sink, out);
}
