/*
 * Builds the one-line JSON statistics object by string concatenation. GatherStatistics supplies
 * the counts, and the helpers in the anonymous namespace quote text, format numbers and render
 * property values. Two small functions beside it silence a terminal host's info lines for a JSON
 * run and print the heading of a text report.
 */
#include "cli/StatisticsJson.h"

#include "cli/TerminalHost.h"
#include "model/PrintStatistics.h"

#include <cmath>
#include <cstdio>

namespace {

std::string Escaped(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    default:
      if (c < 0x20) {
        char code[8];
        std::snprintf(code, sizeof code, "\\u%04x", c);
        out += code;
      } else {
        out += static_cast<char>(c);
      }
    }
  }
  return out + "\"";
}

// A number JSON can hold; null for infinities and NaN, which it cannot.
std::string Number(double value) {
  if (!std::isfinite(value)) return "null";
  char text[32];
  // %.9g keeps nine significant digits, enough to round-trip any float but not every double; 44100
  // prints as 44100.
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

std::string Utf8(const wxString& s) { return std::string(s.utf8_str().data()); }

// Chooses the JSON form by the variant's type name. Doubles go through Number, so NaN becomes
// null; longs and bools become bare literals; every other type is rendered by MakeString and
// quoted.
std::string Value(const wxVariant& value) {
  const wxString type = value.GetType();
  if (type == "double") return Number(value.GetDouble());
  if (type == "long") return std::to_string(value.GetLong());
  if (type == "bool") return value.GetBool() ? "true" : "false";
  return Escaped(Utf8(value.MakeString()));
}

} // namespace

std::string StatisticsJson(const std::string& file, const std::string& output, double sampleRate,
                           const ZT_ParSet& set, const ZTPropertyMap& info) {
  const ZTPartialStatistics s = GatherStatistics(set);
  std::string json = "{\"file\": " + Escaped(file);
  if (!output.empty()) json += ", \"output\": " + Escaped(output);
  json += ", \"sample_rate\": " + Number(sampleRate);
  json += ", \"partials\": " + std::to_string(s.partials);
  json += ", \"points\": " + std::to_string(s.points);
  json += ", \"elements_per_point\": " + std::to_string(s.elementsPerPoint);
  json += ", \"storage_mb\": " + Number(s.storageMB);
  json += ", \"shortest_partial_points\": " + std::to_string(s.shortestPoints);
  json += ", \"longest_partial_points\": " + std::to_string(s.longestPoints);
  json += ", \"partials_under_half_second\": " + std::to_string(s.underHalfSecond);
  json += ", \"partials_half_to_one_second\": " + std::to_string(s.halfToOneSecond);
  json += ", \"partials_over_one_second\": " + std::to_string(s.overOneSecond);
  // Null rather than 0 without a noise column, so a script can tell missing noise data from zero
  // noise.
  json += ", \"max_noise\": " + (s.hasNoise ? Number(s.maxNoise) : std::string("null"));
  json += ", \"start_time\": " + Number(s.startTime);
  json += ", \"end_time\": " + Number(s.endTime);
  // Partials per harmonic number, only numbers that occur.
  json += ", \"harmonic_partials\": " + std::to_string(s.harmonicPartials);
  json += ", \"harmonics\": {";
  bool firstHarmonic = true;
  // Index 0 is skipped and zero counts are left out, so no harmonic numbers give {}. The keys are
  // the numbers written as strings, since JSON keys must be strings.
  for (size_t k = 1; k < s.perHarmonic.size(); ++k) {
    if (s.perHarmonic[k] == 0) continue;
    if (!firstHarmonic) json += ", ";
    firstHarmonic = false;
    json += "\"" + std::to_string(k) + "\": " + std::to_string(s.perHarmonic[k]);
  }
  json += "}";
  json += ", \"info\": {";
  bool first = true;
  for (const auto& entry : info) {
    if (!first) json += ", ";
    first = false;
    json += Escaped(Utf8(entry.first)) + ": " + Value(entry.second);
  }
  return json + "}}\n";
}

void QuietReportForJson() {
  // Only a TerminalHost has a quiet mode; under any other host this does nothing.
  if (auto* terminal = dynamic_cast<TerminalHost*>(&HostServices())) terminal->SetQuiet(true);
}

void PrintReportHeading(const std::string& path) {
  std::printf("File: %s\n", path.c_str());
  // Flushed at once so the heading appears before later output, even where stdout is buffered.
  std::fflush(stdout);
}
