/*
 * Writes a document as SDIF with its information entries completed, or exports it through the
 * writer that the format id selects. Also names the file extension for each format.
 */
#include "formats/SaveData.h"

#include "formats/SdifPartials.h"
#include "formats/TextFormats.h"
#include "host/HostServices.h"
#include "host/Version.h"

#include <wx/datetime.h>

namespace {
// Existing values are never overwritten: a Date already in info stays instead of the current time.
void InsertIfAbsent(ZTPropertyMap& info, const wxString& key, const wxVariant& value) {
  if (info.find(key) == info.end()) info[key] = value;
}
} // namespace

void AddDocumentSaveEntries(ZTPropertyMap& info, double sampleRate) {
  InsertIfAbsent(info, "Date", wxVariant(wxDateTime::Now().Format()));
  InsertIfAbsent(info, "StreamID", wxVariant(wxString("0")));
  InsertIfAbsent(info, "WrittenBy", wxVariant(wxString("ZOLTA_Version_") + ZoltaVersion()));
  // AnalysisSamplerate is always dropped. SamplingRate is added as a whole number only when
  // absent, so 44100.7 Hz is stored as 44100.
  info.erase("AnalysisSamplerate");
  InsertIfAbsent(info, "SamplingRate", wxVariant(static_cast<long>(sampleRate)));
}

bool SaveDocumentData(const wxString& path, ZT_ParSet& set, ZTPropertyMap& info, double sampleRate) {
  if (path.empty()) return false;
  AddDocumentSaveEntries(info, sampleRate);
  return WriteSDIFFile(path.fn_str(), set, info, kSdifWriteDocument);
}

bool ExportDocumentData(const wxString& path, ZT_ParSet& set, int exportFormat) {
  if (path.empty()) return false;
  const wxCharBuffer file = path.fn_str();
  // The SDIF exports get an empty information map, so no document entries go into them.
  const ZTPropertyMap none;
  switch (exportFormat) {
  case kExportTextFrames:
    return WriteTextFrameFormat(file.data(), set);
  case kExportTextPartials:
    return WriteTextPartialsFormat(file.data(), set);
  case kExportSdif1TRCResampled:
    return WriteSDIFFile(file.data(), set, none, kSdifWrite1TRCResampled);
  case kExportSdif1TRCExact:
    return WriteSDIFFile(file.data(), set, none, kSdifWrite1TRCExact);
  case kExportSdifRBEP:
    return WriteSDIFFile(file.data(), set, none, kSdifWriteRBEP);
  case kExportColl:
    return WriteCollTextFormat(file.data(), set);
  case kExportSdif1HRM: {
    // A new layout says who wrote it, so that this program reads its rows
    // as written (no zero-amplitude rule splits a harmonic's partial).
    ZTPropertyMap writer;
    writer["WrittenBy"] = wxVariant(wxString("ZOLTA_Version_") + ZoltaVersion());
    return WriteSDIFFile(file.data(), set, writer, kSdifWrite1HRM);
  }
  default:
    // Any id not listed above shows this alert and writes nothing.
    ShowErrorDialog("Unknown export format.", " ");
    return false;
  }
}

wxString GetExportFileExtension(int exportFormat, bool forExport) {
  // A save (forExport false) is always .sdif, whatever the id; exports other than text and coll
  // are SDIF as well.
  if (!forExport) return "sdif";
  if (exportFormat == kExportTextFrames || exportFormat == kExportTextPartials) return "txt";
  if (exportFormat == kExportColl) return "coll";
  return "sdif";
}
