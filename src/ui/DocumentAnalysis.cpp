// ZTDocument: analysis of a sound file into this (new, hidden) document.
// The runs themselves are the core's (analysis/AnalysisRun.h); here the
// result becomes the document's set, title and sample rate.

#include "analysis/AnalysisParams.h"
#include "analysis/AnalysisRun.h"
#include "ui/Document.h"
#include "ui/WindowUtils.h"

#include <wx/filename.h>

#include <cmath>

namespace {

bool TakeAnalysis(ZTDocument& doc, const wxString& path, const ZTPropertyMap& params, ZTAnalysisOutput& out) {
  // An empty document would only look like a failure nobody reported.
  if (out.set->count == 0) {
    ShowNoPartialsFound(path, "no document was opened");
    return false;
  }
  boost::scoped_ptr<ZT_ParSet> set(out.set.release());
  doc.SetSampleRate(out.sampleRate);
  doc.SetPartials(set, true);
  doc.SetSourceSoundPath(path);
  double start = 0.0;
  GetPropertyValue(params, zt_analysis_keys::kStartTime, start);
  doc.SetSourceStartTime(std::isfinite(start) && start > 0.0 ? start : 0.0);
  doc.SetTitle("Analysis-" + wxFileName(path).GetFullName());
  doc.SetDirty(true);
  return true;
}

} // namespace

bool ZTDocument::DoAnalyze(const wxString& path, const ZTPropertyMap& params) {
  ZTAnalysisOutput out;
  if (!RunSinusoidalAnalysis(path, params, *infoMap, out) || !out.set) return false;
  return TakeAnalysis(*this, path, params, out);
}

bool ZTDocument::DoAnalyzePVOC(const wxString& path, const ZTPropertyMap& params) {
  ZTAnalysisOutput out;
  if (!RunPVOCAnalysis(path, params, out) || !out.set) return false;
  return TakeAnalysis(*this, path, params, out);
}
