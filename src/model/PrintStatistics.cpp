#include "model/PrintStatistics.h"

#include <wx/log.h>

#include <algorithm>

void PrintStatistics(const ZT_ParSet& set, const ZTPropertyMap* info) {
  const wxString rule(wxT('='), 30);
  wxLogMessage("%s", rule);
  if (info && !info->empty()) {
    wxLogMessage("SDIF 1NVT information:");
    for (const auto& entry : *info) wxLogMessage("1NVT  %s  %s", entry.first, entry.second.MakeString());
  }
  long points = 0;
  int shortest = 0, longest = 0;
  int underHalf = 0, underOne = 0, longer = 0;
  for (int i = 0; i < set.count; ++i) {
    const ZT_Par* partial = set.Partial(i);
    points += partial->count;
    shortest = i == 0 ? partial->count : std::min(shortest, partial->count);
    longest = std::max(longest, partial->count);
    const float duration =
        partial->count > 0 ? partial->Elem(partial->count - 1)[0] - partial->Elem(0)[0] : 0.0f;
    if (duration < 0.5f)
      ++underHalf;
    else if (duration < 1.0f)
      ++underOne;
    else
      ++longer;
  }
  const int elements = set.count > 0 ? set.Partial(0)->dataTypeCount : 0;
  wxLogMessage("Total partials: %d    Total points %d", set.count, static_cast<int>(points));
  wxLogMessage("Elements per point %d", elements);
  wxLogMessage("Required storage %f MB",
               ((static_cast<double>(set.count) * 23 + static_cast<double>(points) * elements) * 4 + 68) /
                   1048576.0);
  wxLogMessage("Minimum length partial: %d pts.", shortest);
  wxLogMessage("Maximum length partial: %d pts.", longest);
  wxLogMessage("%d partials less than %f seconds", underHalf, 0.5);
  wxLogMessage("%d partials between %f and %f seconds", underOne, 0.5, 1.0);
  wxLogMessage("%d partials greater then %f seconds", longer, 1.0);
  if (elements > 4) {
    float noise = 0.0f;
    for (int i = 0; i < set.count; ++i) {
      const ZT_Par* partial = set.Partial(i);
      if (partial->dataTypeCount < 5) continue;
      for (int j = 0; j < partial->count; ++j) noise = std::max(noise, partial->Elem(j)[4]);
    }
    wxLogMessage("Maximum noise value is %f", noise);
  }
  wxLogMessage("%s", rule);
}
