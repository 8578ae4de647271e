/*
 * Maps front-end format names to export ids through one static table, with "sdif" handled outside
 * it as id 0.
 */
#include "formats/PartialFormatNames.h"

#include "formats/SaveData.h"

#include <map>

namespace {

const std::map<std::string, int>& ExportIds() {
  static const std::map<std::string, int> ids = {
      {"1trc-resampled", kExportSdif1TRCResampled},
      {"1trc-exact", kExportSdif1TRCExact},
      {"rbep", kExportSdifRBEP},
      {"1hrm", kExportSdif1HRM},
      {"text-frames", kExportTextFrames},
      {"text-partials", kExportTextPartials},
      {"coll", kExportColl},
  };
  return ids;
}

} // namespace

int PartialFormatId(const std::string& format) {
  if (format == "sdif") return 0;
  const auto it = ExportIds().find(format);
  return it == ExportIds().end() ? -1 : it->second;
}

std::vector<std::string> PartialFormatNames() {
  std::vector<std::string> names = {"sdif"};
  // std::map iterates in key order, so the list is sdif, 1hrm, 1trc-exact, 1trc-resampled, coll,
  // rbep, text-frames, text-partials.
  for (const auto& entry : ExportIds()) names.push_back(entry.first);
  return names;
}
