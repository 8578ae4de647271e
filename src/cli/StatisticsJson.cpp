#include "cli/StatisticsJson.h"

#include "cli/TerminalHost.h"

#include <cstdio>

void QuietReportForJson() {
  if (auto* terminal = dynamic_cast<TerminalHost*>(&HostServices())) terminal->SetQuiet(true);
}

void PrintReportHeading(const std::string& path) {
  std::printf("File: %s\n", path.c_str());
  std::fflush(stdout);
}
