/*
 * Parses, checks, formats and applies the Select By Rule rules. ParseSelectionRules splits the
 * text at commas, finds each key in the RuleKinds table and reads its range through
 * ParseRuleRange, which ends in CheckRuleRange. FormatSelectionRules writes the rules back with
 * the shortest numbers that read back exactly. PartialMeetsRules measures a partial against every
 * ticked rule through MeetsRule. SelectByRules validates the rules and the mode before taking the
 * set lock, passes each partial's verdict to ApplyPartialRule and then refreshes the set's
 * selection summary.
 */
#include "editing/SelectionRules.h"

#include "editing/SelectionCommands.h"
#include "model/PartialSet.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

// A whole word as a finite number.
bool ParseFinite(const std::string& word, double& value) {
  if (word.empty()) return false;
  // strtod sets errno only on a range error, so a stale ERANGE left from earlier would reject a
  // good number without this reset.
  errno = 0;
  char* end = nullptr;
  value = std::strtod(word.c_str(), &end);
  // The whole word must be read: "1.5x" stops at x and fails, "1e400" overflows with ERANGE, and
  // "nan" or "inf" parse but fail isfinite.
  return end == word.c_str() + word.size() && errno != ERANGE && std::isfinite(value);
}

// The shortest text strtod reads back to value exactly.
std::string ShortestText(double value) {
  char text[64];
  // to_chars with no format or precision writes the shortest text that reads back exactly; r.ptr
  // marks its end, since no terminator is written.
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
  return std::string(text, r.ptr);
}

const ZTRuleKindInfo* KindNamed(const std::string& key) {
  for (const ZTRuleKindInfo& info : RuleKinds())
    if (key == info.key) return &info;
  return nullptr;
}

std::string KeyList() {
  std::string keys;
  // Keys are joined by ", ", for example "time, freq, freq-any, db, dur, harmonic".
  for (const ZTRuleKindInfo& info : RuleKinds()) keys += std::string(keys.empty() ? "" : ", ") + info.key;
  return keys;
}

// The amplitude-weighted mean frequency of every breakpoint (the plain mean
// when the amplitudes sum to 0), as Print Average Frequencies weighs.
double MeanFrequency(const ZT_Par& par) {
  // Breakpoints at 100 Hz with amplitude 1 and 200 Hz with amplitude 3 give (100 + 600) / 4 = 175
  // Hz; with no amplitude column every weight is 0, so the plain mean is used. Callers reach this
  // only through PartialMeetsRules, which rejects count 0, so the division is never by zero.
  double weighted = 0.0, weights = 0.0, plain = 0.0;
  const bool hasAmp = par.HasColumn(2);
  for (int k = 0; k < par.count; ++k) {
    const float* row = par.Elem(k);
    const double amp = hasAmp ? row[2] : 0.0;
    weighted += amp * row[1];
    weights += amp;
    plain += row[1];
  }
  return weights != 0.0 ? weighted / weights : plain / par.count;
}

bool MeetsRule(const ZT_Par& par, ZTRuleKind kind, const ZTRuleRange& range) {
  switch (kind) {
  // This is an overlap test: a partial from 1 s to 3 s meets [3, 5) because 1 < 5 and 3 ≥ 3, but
  // it does not meet [0, 1).
  case ZTRuleKind::Time:
    // Sounds at some moment of [min, max).
    return par.startTime < range.max && par.endTime >= range.min;
  case ZTRuleKind::Frequency:
    return par.HasColumn(1) && range.Contains(MeanFrequency(par));
  case ZTRuleKind::FrequencyAny:
    if (!par.HasColumn(1)) return false;
    for (int k = 0; k < par.count; ++k)
      if (range.Contains(par.Elem(k)[1])) return true;
    return false;
  case ZTRuleKind::Loudness: {
    const float loudest = par.MaxAmp();
    // A partial with no positive amplitude counts as −inf dB, so it meets only a range whose
    // minimum is left open.
    const double dB = loudest > 0.0f ? 20.0 * std::log10(static_cast<double>(loudest))
                                     : -std::numeric_limits<double>::infinity();
    return range.Contains(dB);
  }
  case ZTRuleKind::Duration:
    return range.Contains(static_cast<double>(par.endTime) - par.startTime);
  case ZTRuleKind::Harmonic:
    return range.ContainsInclusive(par.harmonic);
  }
  return false;
}

} // namespace

const std::array<ZTRuleKindInfo, kRuleKindCount>& RuleKinds() {
  // The rows must follow ZTRuleKind order, because every lookup indexes this table by
  // static_cast<int>(kind).
  static const std::array<ZTRuleKindInfo, kRuleKindCount> kinds = {{
      {ZTRuleKind::Time, "time", "Sounding between", "seconds"},
      {ZTRuleKind::Frequency, "freq", "Mean frequency from", "Hz"},
      {ZTRuleKind::FrequencyAny, "freq-any", "A breakpoint's frequency from", "Hz"},
      {ZTRuleKind::Loudness, "db", "Loudest breakpoint from", "dB"},
      {ZTRuleKind::Duration, "dur", "Duration from", "seconds"},
      {ZTRuleKind::Harmonic, "harmonic", "Harmonic number from", "(0 = none)", true},
  }};
  return kinds;
}

bool ZTSelectionRules::Any() const {
  for (bool b : on)
    if (b) return true;
  return false;
}

std::string CheckRuleRange(ZTRuleKind kind, const ZTRuleRange& range) {
  const ZTRuleKindInfo& info = RuleKinds()[static_cast<int>(kind)];
  const std::string name = std::string("The ") + info.key + " rule";
  // NaN is checked first: any comparison with NaN is false, so a NaN end would slip past every
  // later test.
  if (std::isnan(range.min) || std::isnan(range.max)) return name + " needs numbers for its range.";
  if (std::isinf(range.min) && range.min < 0 && std::isinf(range.max) && range.max > 0)
    return name + " needs a minimum, a maximum or both.";
  if (info.wholeInclusive) {
    // Open (infinite) ends are skipped; "harmonic=2.5..4" is refused with "not 2.5".
    for (const double end : {range.min, range.max})
      if (std::isfinite(end) && (end < 0 || end != std::floor(end)))
        return name + " needs whole numbers from 0 up, not " + ShortestText(end) + ".";
  }
  if (range.min > range.max)
    return name + "'s minimum " + ShortestText(range.min) + " is above its maximum " +
           ShortestText(range.max) + ".";
  // "harmonic=3..3" selects one harmonic, while "dur=1..1" is empty and refused.
  if (range.min == range.max && !info.wholeInclusive)
    return name + "'s range from " + ShortestText(range.min) + " up to " + ShortestText(range.max) +
           " is empty (the maximum is not included).";
  return std::string();
}

bool ParseRuleRange(ZTRuleKind kind, const std::string& text, ZTRuleRange& range, std::string& error) {
  const ZTRuleKindInfo& info = RuleKinds()[static_cast<int>(kind)];
  // The text splits at the first "..". An end left empty keeps ZTRuleRange's default infinity, so
  // ".." leaves both ends open and CheckRuleRange refuses it.
  const size_t dots = text.find("..");
  if (dots == std::string::npos) {
    error =
        std::string(info.key) + "=\"" + text + "\" is not a range MIN..MAX (MIN.. or ..MAX for an open end)";
    return false;
  }
  const std::string lo = text.substr(0, dots), hi = text.substr(dots + 2);
  ZTRuleRange r;
  if (!lo.empty() && !ParseFinite(lo, r.min)) {
    error = std::string(info.key) + ": \"" + lo + "\" is not a finite number";
    return false;
  }
  if (!hi.empty() && !ParseFinite(hi, r.max)) {
    error = std::string(info.key) + ": \"" + hi + "\" is not a finite number";
    return false;
  }
  error = CheckRuleRange(kind, r);
  if (!error.empty()) return false;
  // range is written only on success, so a failed parse leaves the caller's range as it was.
  range = r;
  return true;
}

bool ParseSelectionRules(const std::string& text, ZTSelectionRules& rules, std::string& error) {
  ZTSelectionRules parsed;
  std::istringstream in(text);
  std::string word;
  bool any = false;
  // getline yields no word after a trailing comma, so that case is caught after the loop. An empty
  // word between two commas has the key "", which is reported as an unknown rule.
  while (std::getline(in, word, ',')) {
    const size_t equals = word.find('=');
    const std::string key = word.substr(0, equals);
    const ZTRuleKindInfo* info = KindNamed(key);
    if (!info) {
      error = "unknown rule \"" + word + "\" (the rules are " + KeyList() + ")";
      return false;
    }
    if (equals == std::string::npos) {
      error = "the " + key + " rule needs a range: " + key + "=MIN..MAX";
      return false;
    }
    if (parsed.On(info->kind)) {
      error = "the " + key + " rule is given twice";
      return false;
    }
    // The range is parsed into the local copy; rules is assigned only at the end, so any failure
    // leaves the caller's rules untouched.
    if (!ParseRuleRange(info->kind, word.substr(equals + 1), parsed.Range(info->kind), error)) return false;
    parsed.On(info->kind) = true;
    any = true;
  }
  if (!any || (!text.empty() && text.back() == ',')) {
    error = any ? "an empty rule after the last comma" : "no rule given (the rules are " + KeyList() + ")";
    return false;
  }
  rules = parsed;
  return true;
}

std::string FormatRuleRange(const ZTRuleRange& range) {
  std::string text;
  // Infinite ends are written as nothing, so a range with min −inf and max 2 becomes "..2", which
  // ParseRuleRange reads back to the same range.
  if (std::isfinite(range.min)) text += ShortestText(range.min);
  text += "..";
  if (std::isfinite(range.max)) text += ShortestText(range.max);
  return text;
}

std::string FormatSelectionRules(const ZTSelectionRules& rules) {
  std::string text;
  for (const ZTRuleKindInfo& info : RuleKinds()) {
    if (!rules.On(info.kind)) continue;
    if (!text.empty()) text += ",";
    text += std::string(info.key) + "=" + FormatRuleRange(rules.Range(info.kind));
  }
  return text;
}

bool PartialMeetsRules(const ZT_Par& par, const ZTSelectionRules& rules) {
  // An empty partial, or no ticked rule, never meets, which gives the dialog's preview count of 0.
  if (par.count == 0 || !rules.Any()) return false;
  for (const ZTRuleKindInfo& info : RuleKinds())
    if (rules.On(info.kind) && !MeetsRule(par, info.kind, rules.Range(info.kind))) return false;
  return true;
}

int CountPartialsMeetingRules(const ZT_ParSet& set, const ZTSelectionRules& rules) {
  int n = 0;
  for (int i = 0; i < set.count; ++i)
    if (PartialMeetsRules(*set.Partial(i), rules)) ++n;
  return n;
}

ZTEditResult SelectByRules(ZT_ParSet& set, const ZTSelectionRules& rules, int mode) {
  // Every check comes before the lock, so a refusal changes nothing.
  if (!rules.Any()) return ZTEditResult::Refuse("Tick at least one rule to select by.");
  for (const ZTRuleKindInfo& info : RuleKinds()) {
    if (!rules.On(info.kind)) continue;
    const std::string problem = CheckRuleRange(info.kind, rules.Range(info.kind));
    if (!problem.empty()) return ZTEditResult::Refuse(wxString::FromUTF8(problem.c_str()));
  }
  if (mode < kSelectReplace || mode > kSelectIntersect)
    return ZTEditResult::Refuse(wxString::Format("Unknown selection mode %d.", mode));
  if (set.count == 0) return {};
  StParSetLock guard(set);
  // If the lock cannot be taken, the command returns without changing the selection.
  if (!guard.Held()) return {};
  for (int i = 0; i < set.count; ++i) {
    ZT_Par& par = *set.Partial(i);
    ApplyPartialRule(par, PartialMeetsRules(par, rules), mode);
  }
  // The set's summary (hasSelection and the selection times) is refreshed once, after every
  // partial has been updated.
  set.UpdateSelectionStats();
  ZTEditResult r;
  r.done = true;
  return r;
}
