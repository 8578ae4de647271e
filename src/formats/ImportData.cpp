/*
 * Turns a path into a prepared partial set by trying each format reader in turn on the same file.
 * All readers share one set and one information map; after each failure these are reset, so only
 * the accepting reader's output survives. The SDIF reader's no-valid-frames flag ends the import
 * quietly. A damage record noted by any reader produces a warning after a successful read.
 */
#include "formats/ImportData.h"

#include "formats/AtsReader.h"
#include "formats/SdifPartials.h"
#include "formats/SndanReader.h"
#include "formats/TextFormats.h"
#include "host/HostServices.h"
#include "host/Progress.h"
#include "model/PrintStatistics.h"

#include <wx/filename.h>
#include <wx/log.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/stat.h>

namespace {

constexpr int kSpacingSample = 1024; // partials whose spacing is averaged

// With no progress display shown, cancel is never reported, so the readers run until one accepts
// the file.
bool Cancelled() { return ProgressShown() && HostServices().IsCancelled(); }

// The reader kept what it could of a damaged file: the user must know that
// what opened is not the whole file.
void ReportDamage(const wxString& name, const ZTReadDamage& damage, const ZT_ParSet& set) {
  // Example: 3 partials, framesKept 1, times 0 and 2.5, framesDropped 2, stopped true. This gives
  // "Kept 3 partials from 1 frame, 0 s to 2.5 s; 2 damaged frames were passed over; the rest of
  // the file could not be read."
  wxString kept = wxString::Format("Kept %d partial%s from %d frame%s", set.count, set.count == 1 ? "" : "s",
                                   damage.framesKept, damage.framesKept == 1 ? "" : "s");
  if (set.count > 0) kept += wxString::Format(", %g s to %g s", double(set.startTime), double(set.endTime));
  if (damage.framesDropped > 0)
    kept += wxString::Format("; %d damaged frame%s passed over", damage.framesDropped,
                             damage.framesDropped == 1 ? " was" : "s were");
  kept += damage.stopped ? "; the rest of the file could not be read." : ".";
  ShowMessageDialog(wxString::Format("\"%s\" is damaged from byte %ld on.", name, damage.offset), kept,
                    wxOK | wxICON_WARNING);
}

} // namespace

void PrepareImportedSet(ZT_ParSet& set) {
  for (int i = 0; i < set.count; ++i) set.Partial(i)->UpdateStats();
  // Spacing is the mean of UpdateMinTimeSpan over at most the first 1024 partials. Two partials
  // with 0.01 s and 0.03 s give 0.02 s; an empty set gets 0.
  const int sample = std::min(set.count, kSpacingSample);
  double spacing = 0.0;
  for (int i = 0; i < sample; ++i) spacing += set.Partial(i)->UpdateMinTimeSpan(true);
  set.minTimeSpan = sample > 0 ? static_cast<float>(spacing / sample) : 0.0f;
  set.UpdateTimeSet();
}

bool ImportAnalysisData(const wxString& path, ZTImportedData& out) {
  wxString name = wxFileName(path).GetFullName();
  if (name.empty()) name = path; // a folder given with its trailing slash
  const wxCharBuffer file = path.fn_str();
  {
    // A folder opens as a stream on Linux; no reader can make sense of it.
    struct stat info;
    if (stat(file.data(), &info) == 0 && S_ISDIR(info.st_mode)) {
      ShowErrorDialog("Error opening analysis file \"" + name + "\".", "It is a folder.");
      return false;
    }
    // The probe only tests that the path opens for reading and is closed at once; each reader
    // opens the path again itself.
    FILE* probe = std::fopen(file.data(), "rb");
    if (!probe) {
      ShowErrorDialog("Error opening analysis file \"" + name + "\".", " ");
      return false;
    }
    std::fclose(probe);
  }

  auto set = std::make_unique<ZT_ParSet>();
  ZTPropertyMap info;
  bool noValidFrames = false;
  ZTReadDamage damage;
  bool read = false;
  const char* f = file.data();
  using Reader = std::function<bool(const char*, ZT_ParSet&)>;
  const Reader before[] = {ReadATSFile,
                           [&](const char* p, ZT_ParSet& s) { return ReadTextFrameFormat(p, s, &damage); },
                           ReadTextPartialsFormat, ReadOMTextFormat, ReadCollTextFormat};
  // A reader that fails after appending partials (a damaged file of its
  // format) must not leave them for the next reader to return.
  auto fresh = [&] {
    // Only a set that received partials is replaced; the information map is cleared after every
    // failure.
    if (set->count > 0) set = std::make_unique<ZT_ParSet>();
    info.clear();
  };
  for (const Reader& reader : before)
    if (!read && !Cancelled()) {
      read = reader(f, *set);
      if (!read) fresh();
    }
  if (!read && !Cancelled()) {
    read = ReadSDIFFile(f, *set, info, &noValidFrames, &damage);
    if (!read) fresh();
  }
  const Reader after[] = {ReadSNDAN_MQFormat, ReadSNDAN_ANFormat};
  for (const Reader& reader : after)
    if (!read && !Cancelled() && !noValidFrames) {
      read = reader(f, *set);
      if (!read) fresh();
    }

  // Cancel is checked once more, so a cancel noticed after a reader succeeded still discards its
  // result.
  if (Cancelled() || noValidFrames) return false;
  if (!read) {
    ShowErrorDialog(
        "The format of \"" + name + "\" appears to be invalid.",
        "Analysis data must be in SDIF, SNDAN MQ, SNDAN AN, ATS, or text format.\n\nAudio data must be "
        "in AIFF, WAV, SND, or SF format. Compressed formats such as MP3, M4A and WMA are not supported.");
    return false;
  }

  PrepareImportedSet(*set);
  double sampleRate = 44100.0;
  double stored = 0.0;
  if (GetPropertyValue(info, "SamplingRate", stored)) {
    if (stored != 0.0)
      sampleRate = stored;
    else
      wxLogError("could not read analysis sampling rate");
  }
  const bool ours = WrittenByThisProgram(info);
  PrintStatistics(*set, &info);
  if (damage.found) ReportDamage(name, damage, *set);

  // out is written only here, so on any false result it keeps what it held.
  out.set = std::move(set);
  out.info = std::move(info);
  out.sampleRate = sampleRate;
  out.writtenByThisProgram = ours;
  return true;
}

wxString ImportFailureReason(const wxString& firstErrorMessage) {
  wxString reason = "not a readable analysis file";
  if (!firstErrorMessage.empty()) reason << " (" << AlertLine(firstErrorMessage, wxEmptyString) << ")";
  return reason;
}
