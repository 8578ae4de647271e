#pragma once
// Writing a set of partials the way zolta-cli convert does: the document
// SDIF layout as Save writes it ("sdif"), or one of the export formats.
// Shared by every subcommand that writes partials.

#include "formats/PartialFormatNames.h"

#include <CLI/CLI.hpp>

#include <string>

struct ZTImportedData;

// --format for a subcommand: "sdif" (the default) or an export format name.
void AddPartialFormatOption(CLI::App* sub, std::string& format);

// Writes data's set to out in format; on failure the reason has been shown
// (one alert) and false is returned. Output goes through a temporary file,
// so a failure leaves nothing new under out.
bool WritePartialOutput(const std::string& out, const std::string& format, ZTImportedData& data);
