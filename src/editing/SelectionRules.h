#pragma once
// Select By Rule: whole partials chosen by what can be measured of each
// one (when it sounds, its frequency, its loudest breakpoint, its
// duration), every ticked rule at once.
//
// Each rule is one kind from the table RuleKinds() and a range of that
// kind's measure. A range is closed below and open above, [min, max), as
// the area selection's box is; either end may be left open (±inf), not
// both. A kind counting in whole numbers (the harmonic number) takes whole
// ends and includes both, [min, max]: "harmonics 1 to 5" reads as five
// harmonics, and a single one is "3..3". A new kind of rule is one more
// ZTRuleKind, one row of the table and one case in the measurement.
//
// The rules' text, shared by zolta-cli edit, the Python module and the
// remembered preference: KEY=MIN..MAX joined by commas, an end left out
// for an open range ("time=0.5..2,freq=100..400,db=-60..,dur=..0.5",
// "harmonic=1..5").
// Main thread only; SelectByRules takes the set lock.

#include "editing/EditResult.h"

#include <array>
#include <limits>
#include <string>
#include <vector>

class ZT_Par;
class ZT_ParSet;

enum class ZTRuleKind {
  Time,         // seconds: the partial sounds at some time in the range
  Frequency,    // Hz: its amplitude-weighted mean frequency is in the range
  FrequencyAny, // Hz: any of its breakpoints has a frequency in the range
  Loudness,     // dB (20 log10 of amplitude): its loudest breakpoint
  Duration,     // seconds: endTime − startTime
  Harmonic,     // whole number, both ends included: ZT_Par::harmonic (0 = none)
};
constexpr int kRuleKindCount = 6;

struct ZTRuleKindInfo {
  ZTRuleKind kind;
  const char* key;   // in the rules' text
  const char* label; // in the dialog, before the range
  const char* units; // in the dialog, after the range
  // Whole-number ends, the maximum included; otherwise [min, max).
  bool wholeInclusive = false;
};
// One row per kind, in ZTRuleKind order.
const std::array<ZTRuleKindInfo, kRuleKindCount>& RuleKinds();

struct ZTRuleRange {
  double min = -std::numeric_limits<double>::infinity();
  double max = std::numeric_limits<double>::infinity();
  bool Contains(double value) const { return value >= min && value < max; }
  bool ContainsInclusive(double value) const { return value >= min && value <= max; }
};

struct ZTSelectionRules {
  // Which rules are ticked, and each one's range (kept while unticked, so
  // a dialog offers it again).
  std::array<bool, kRuleKindCount> on{};
  std::array<ZTRuleRange, kRuleKindCount> range{};

  bool Any() const;
  bool& On(ZTRuleKind kind) { return on[static_cast<int>(kind)]; }
  bool On(ZTRuleKind kind) const { return on[static_cast<int>(kind)]; }
  ZTRuleRange& Range(ZTRuleKind kind) { return range[static_cast<int>(kind)]; }
  const ZTRuleRange& Range(ZTRuleKind kind) const { return range[static_cast<int>(kind)]; }
};

// Empty when range can select something, else the message to show: no NaN
// ends, not both ends open, min below max ("min above max", or an empty
// range when they are equal). A whole-number kind also needs whole ends of
// 0 or more and allows min == max (one value).
std::string CheckRuleRange(ZTRuleKind kind, const ZTRuleRange& range);

// "MIN..MAX", "MIN..", "..MAX" into range; false with a message.
bool ParseRuleRange(ZTRuleKind kind, const std::string& text, ZTRuleRange& range, std::string& error);
// The rules' text into rules (every rule named is ticked, the others off);
// false with a message naming the bad part. At least one rule; each kind
// at most once.
bool ParseSelectionRules(const std::string& text, ZTSelectionRules& rules, std::string& error);
// The ticked rules as text ParseSelectionRules reads back to the same
// ranges (shortest round-tripping numbers).
std::string FormatSelectionRules(const ZTSelectionRules& rules);
// One range as text, "MIN..MAX" with open ends left out.
std::string FormatRuleRange(const ZTRuleRange& range);

// Whether par meets every ticked rule. An empty partial meets none.
bool PartialMeetsRules(const ZT_Par& par, const ZTSelectionRules& rules);
// The number of partials of set meeting every ticked rule (the dialog's
// preview). No rule ticked: 0.
int CountPartialsMeetingRules(const ZT_ParSet& set, const ZTSelectionRules& rules);

// The command: the partials meeting every ticked rule, combined with the
// selection by mode as the threshold commands do (whole partials). Needs
// partials; refuses (result.error, nothing changed) no ticked rule, a
// range CheckRuleRange refuses or an unknown mode. Records no undo step.
ZTEditResult SelectByRules(ZT_ParSet& set, const ZTSelectionRules& rules, int mode);
