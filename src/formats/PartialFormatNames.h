#pragma once
// The names front ends give the partial file formats they write: "sdif"
// (the document layout Save writes) and the export formats, by the names
// zolta-cli's --format and the Python module's format argument take.

#include <string>
#include <vector>

// The export id of a format name (ZTExportFormat in SaveData.h), 0 for
// "sdif", -1 for a name that is not a format.
int PartialFormatId(const std::string& format);

// Every name: "sdif" first, then the export formats.
std::vector<std::string> PartialFormatNames();
