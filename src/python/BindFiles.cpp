// Reading and writing analysis files and subtracting sound files, through
// the functions zolta-cli's info, convert and subtract call.

#include "python/Bindings.h"
#include "python/InputChecks.h"
#include "python/PythonHost.h"

#include "formats/ImportData.h"
#include "formats/PartialFormatNames.h"
#include "formats/SaveData.h"
#include "host/Progress.h"
#include "soundfile/SoundFileFormats.h"
#include "soundfile/SoundSubtraction.h"
#include "synthesis/OutputSoundFormat.h"
#include "synthesis/SubtractionInputs.h"

#include <wx/filename.h>

namespace {

// Checks the path as an analysis input and imports it without the interpreter lock. It then moves
// the set, information, sample rate and path into a new PartialSet.
py::object Read(const py::handle& pathArgument, const py::object& progress) {
  const std::string path = PathArgument(pathArgument);
  CheckInputFile(path, ZTInputKind::kAnalysis);
  ZTImportedData data;
  ZTPyCall call(progress);
  // Notices raised during the import are prefixed with the path, so a warning about a partial read
  // names its file.
  call.SetNoticePrefix(path + ": ");
  const bool read = WithoutInterpreterLock(false, [&] {
    StProgressDialog display("Open", "Opening file...");
    return ImportAnalysisData(wxString::FromUTF8(path), data);
  });
  // On failure only the first error message is kept. It is shortened by ImportFailureReason and
  // prefixed with the path, and the other alerts are dropped before Finish raises.
  if (!read) {
    // The importer's long explanation of the formats is not needed here.
    const std::string first = call.FirstErrorMessage();
    call.DropAlerts();
    call.Finish(false, path + ": " + Utf8(ImportFailureReason(wxString::FromUTF8(first))));
  }
  call.Finish(true);
  auto set = std::make_unique<ZTPySet>(std::move(data.set));
  set->info = std::move(data.info);
  set->sampleRate = data.sampleRate;
  set->source = path;
  return py::cast(std::move(set));
}

std::string FormatNames() {
  std::string names;
  // Joins the names with ", " and no leading separator; for example, sdif and coll give "sdif,
  // coll".
  for (const std::string& name : PartialFormatNames()) names += (names.empty() ? "" : ", ") + name;
  return names;
}

void Write(ZTPySet& set, const py::handle& pathArgument, const std::string& format,
           const py::object& progress) {
  const std::string path = PathArgument(pathArgument);
  // Id 0 is the SDIF document layout, written with the info entries and the sample rate. Any other
  // id of 0 or more goes to ExportDocumentData, and a negative id means the format name is
  // unknown.
  const int formatId = PartialFormatId(format);
  if (formatId < 0) throw py::value_error("Unknown output format \"" + format + "\": use " + FormatNames());
  ZTPySet::Busy busy(set);
  // This is a copy, so the entries that saving adds end up in the file and not in set.info.
  ZTPropertyMap info = set.info; // the entries Save adds belong to the file
  ZTPyCall call(progress);
  const wxString output = wxString::FromUTF8(path);
  const ZT_ParSet& rows = set.Set();
  // The interpreter lock is released while the file is written, and busy keeps the set marked as
  // in use meanwhile.
  const bool written = WithoutInterpreterLock(false, [&] {
    // The writers take the set as changeable but only read it.
    ZT_ParSet& writable = const_cast<ZT_ParSet&>(rows);
    if (formatId == 0) {
      StProgressDialog display("Save", "Saving file...");
      return SaveDocumentData(output, writable, info, set.sampleRate);
    }
    StProgressDialog display("Export", "Exporting file...");
    return ExportDocumentData(output, writable, formatId);
  });
  const std::string failure = "Could not write \"" + path + "\"";
  // A failed write of an empty set gets this one specific reason in place of the writers' alerts.
  if (!written && rows.count == 0) {
    call.DropAlerts();
    call.Finish(false, failure + ": the file holds no partials");
  }
  // In every other case a failure raises with the general message, and success returns normally.
  call.Finish(written, failure, true);
}

// Checks that both inputs exist as sound files. Off the interpreter lock it then resolves the
// output formats, checks each input and that their rates agree, and subtracts. Any step that
// answers false ends with the same error.
void Subtract(const py::handle& a, const py::handle& b, const py::handle& out, const std::string& fileFormat,
              const std::string& dataFormat, const py::object& progress) {
  const std::string source = PathArgument(a), subtrahend = PathArgument(b), output = PathArgument(out);
  CheckInputFile(source, ZTInputKind::kSound);
  CheckInputFile(subtrahend, ZTInputKind::kSound);
  ZTPyCall call(progress);
  wxString reason;
  const bool done = WithoutInterpreterLock(false, [&] {
    wxString file, data;
    // Empty format names leave the choice to the output file's extension.
    if (!ResolveOutputSoundFormats(wxString::FromUTF8(fileFormat), wxString::FromUTF8(dataFormat),
                                   wxString::FromUTF8(output), file, data))
      return false;
    ZTSubtractionInput first, second;
    if (!CheckSubtractionInput(wxString::FromUTF8(source), &first) ||
        !CheckSubtractionInput(wxString::FromUTF8(subtrahend), &second) ||
        !CheckSubtractionRates(first, second))
      return false;
    // The format override lasts only for this subtraction and ends with the lambda.
    StSoundFormatOverride formats(file, data);
    StProgressDialog display("Subtract", "Subtracting files...");
    return SubtractSoundFiles(source.c_str(), subtrahend.c_str(), output.c_str(), &reason);
  });
  // The message names the output file without its folder and adds the subtraction's reason, or
  // "the subtraction failed" when no reason was given.
  call.Finish(done, Utf8(AlertLine("Error writing file \"" +
                                       wxFileName(wxString::FromUTF8(output)).GetFullName() + "\"",
                                   reason.empty() ? wxString("the subtraction failed") : reason)));
}

} // namespace

void BindFiles(py::module_& m, ZTPySetClass& set) {
  m.def("read", &Read, py::arg("path"), py::kw_only(), py::arg("progress") = py::none(),
        R"doc(Reads an analysis file (SDIF, ATS, the text formats, coll, SNDAN) into a PartialSet, as
zolta-cli info and convert read it. A damaged file read in part gives a
ZoltaWarning. Raises FileNotFoundError for a missing file and ZoltaError
with zolta-cli's reason for a file that cannot be read.)doc");
  set.def("write", &Write, py::arg("path"), py::arg("format") = "sdif", py::kw_only(),
          py::arg("progress") = py::none(),
          R"doc(Writes the set as zolta-cli convert does: format "sdif" (the document layout, with the
information entries) or an export format: "1trc-resampled", "1trc-exact", "rbep",
"text-frames", "text-partials", "coll". The file is replaced only when it is
complete. Raises ValueError for an unknown format and ZoltaError when nothing
could be written.)doc");
  m.def("subtract", &Subtract, py::arg("a"), py::arg("b"), py::arg("output"), py::kw_only(),
        py::arg("file_format") = "", py::arg("data_format") = "", py::arg("progress") = py::none(),
        R"doc(Writes the residual of sound file a minus sound file b (one channel, at a's rate) to output,
as zolta-cli subtract. file_format and data_format name the output format as its
--file-format and --data-format do ("WAV (Microsoft)", "24 bit PCM"); by default the
output's extension decides. Raises ZoltaError with zolta-cli's message on failure.)doc");
}
