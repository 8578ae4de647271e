#pragma once
// Saving and exporting a document's partials: the core of Save, Save As,
// Save A Copy As, Export and Export As (the document window adds the file
// dialogs, paths, title and modified state around it).
//
// Every write goes through a temporary file in the target's folder that
// replaces the target only when it is complete (wxNTempFile): after any
// failure or cancel the target keeps its old content byte for byte, and no
// new file appears under the target's name. Failures are logged. The set
// must be prepared (statistics and time index up to date). Main thread.

#include "model/PartialSet.h"
#include "model/PropertyMap.h"

#include <wx/string.h>

// The export formats, by command id.
enum ZTExportFormat : int {
  kExportTextFrames = 7000,        // "Text - Resampled Frames"
  kExportTextPartials = 7001,      // "Text - Partials"
  kExportSdif1TRCResampled = 7002, // "SDIF 1TRC - Resampled Frames"
  kExportSdif1TRCExact = 7003,     // "SDIF 1TRC - Exact Interpolated"
  kExportSdifRBEP = 7004,          // "SDIF RBEP"
  kExportColl = 7005,              // coll text (no menu item)
  kExportSdif1HRM = 7006,          // "SDIF 1HRM - Harmonic Partials"
};

// The document file: adds to info, each only when absent, "Date" (now),
// "StreamID" = "0", "WrittenBy" = "ZOLTA_Version_" + the program's version
// (ZoltaVersion(), e.g. "ZOLTA_Version_0.7.4") and "SamplingRate"
// = sampleRate as an integer, removes "AnalysisSamplerate", then writes the
// SDIF document layout. False for an empty path or a failed write.
bool SaveDocumentData(const wxString& path, ZT_ParSet& set, ZTPropertyMap& info, double sampleRate);
// The entries SaveDocumentData adds to info and the one it removes.
void AddDocumentSaveEntries(ZTPropertyMap& info, double sampleRate);

// Writes set in an export format (7000-7006) with an empty information
// map (the 1HRM export: only "WrittenBy", as Save writes it). Any other format shows the alert "Unknown export format." and
// returns false.
bool ExportDocumentData(const wxString& path, ZT_ParSet& set, int exportFormat);

// "txt" for the two text formats, "coll" for coll, "sdif" otherwise; with
// forExport false always "sdif".
wxString GetExportFileExtension(int exportFormat, bool forExport);
