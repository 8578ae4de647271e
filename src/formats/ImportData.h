#pragma once
// Reading an analysis file into a new partial set: the core of Open,
// Import and Revert (the document window adds the dialogs around it and
// hands the result to itself).
//
// ImportAnalysisData(path, out):
//  1. Checks that path can be opened; if not, shows the alert "Error opening
//     analysis file "<name>"." and returns false.
//  2. Tries the readers in this order, each on a fresh set and information
//     map (what a failing reader appended is dropped),
//     stopping at the first that succeeds and while the progress display
//     (StProgressDialog, if the caller opened one) is not cancelled: ATS,
//     text frames, text partials, OM text, coll, SDIF, SNDAN MQ, SNDAN AN.
//  3. Returns false without a message on cancel, and also when the SDIF
//     reader found no usable frame (it has already shown its alert).
//  4. Returns false after the alert "The format of "<name>" appears to be
//     invalid." when no reader accepts the file.
//  5. Otherwise prepares the set (statistics of every partial, the set's
//     breakpoint spacing, its time index), takes the sample rate from the
//     "SamplingRate" entry (44100 Hz when absent; 0 logs an error and keeps
//     44100), notes whether "WrittenBy" names this program, logs the
//     statistics report, and returns true with everything in out.
// Alerts go through ShowErrorDialog, diagnostics through wxLog. Main thread.

#include "model/PartialSet.h"
#include "model/PropertyMap.h"

#include <wx/string.h>

#include <memory>

struct ZTImportedData {
  std::unique_ptr<ZT_ParSet> set;
  ZTPropertyMap info;                // 1NVT entries of an SDIF file, else empty
  double sampleRate = 44100.0;       // Hz
  bool writtenByThisProgram = false; // "WrittenBy" begins with "ZOLTA_Version"
};

bool ImportAnalysisData(const wxString& path, ZTImportedData& out);

// Why a file could not be read, for front ends that say it in one line:
// "not a readable analysis file", with the importer's first error alert
// (its statement only, without the long explanation of the formats) in
// parentheses when there was one.
wxString ImportFailureReason(const wxString& firstErrorMessage);

// Step 5 alone: statistics, spacing and time index of a set just read.
void PrepareImportedSet(ZT_ParSet& set);
