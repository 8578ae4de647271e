#include "editing/SelectionCommands.h"

#include "model/PartialSet.h"

const char* const kAmplitudeThresholdInitialText = "-60";
const char* const kDurationThresholdInitialText = "0.1";

ZTEditResult SelectAllPartials(ZT_ParSet&) { return {}; }
ZTEditResult SelectNoPartials(ZT_ParSet&) { return {}; }
ZTEditResult InvertSelection(ZT_ParSet&) { return {}; }
ZTEditResult SelectBelowAmplitude(ZT_ParSet&, double, int) { return {}; }
ZTEditResult SelectBelowDuration(ZT_ParSet&, double, int) { return {}; }
ZTEditResult SelectCompletePartials(ZT_ParSet&) { return {}; }
int WarnLargeSelection(const ZT_ParSet*, int, const wxString&) { return 0; }
ZTEditResult SelectHarmonics(ZT_ParSet&) { return {}; }
ZTEditResult PrintAverageFrequencies(ZT_ParSet&) { return {}; }
ZTEditResult SelectPointsIntersecting(ZT_ParSet&, float, float, float, float, int, bool,
                                      const ZTRegionTest&) {
  return {};
}
std::vector<ZT_ParSelection> SnapshotSelection(const ZT_ParSet&) { return {}; }
void CombineSelection(ZT_ParSet&, const std::vector<ZT_ParSelection>&, int) {}
wxString AmplitudeThresholdTitle(int) { return wxString(); }
wxString AmplitudeThresholdPrompt(int) { return wxString(); }
wxString DurationThresholdTitle(int) { return wxString(); }
wxString DurationThresholdPrompt(int) { return wxString(); }
