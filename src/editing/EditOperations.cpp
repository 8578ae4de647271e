/*
 * Holds the command line's table of edit operations: each kind's name, value syntax, value count
 * limits, help and the code it runs. The parser turns "NAME[:MODE][=V,...]" into an EditOperation
 * that points at its table row. It first checks the count of values. Then it either hands the
 * words to the kind's own parser, which fills op.argument, or reads them as finite numbers and
 * applies the kind's check and, for amount commands, the transform limits. ApplyEditOperation runs
 * the kind on the session's set under a progress dialog. The help text and the operation list come
 * from the same table, so they always match what the parser accepts.
 */
#include "editing/EditOperations.h"

#include "editing/FrequencyWarp.h"
#include "editing/ScalaTuning.h"
#include "editing/HarmonicEdits.h"
#include "editing/SelectionCommands.h"
#include "editing/SelectionRules.h"
#include "editing/StructuralEdits.h"
#include "editing/Transforms.h"
#include "host/HostServices.h"
#include "host/Progress.h"
#include "model/Partial.h"
#include "model/PartialSet.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <limits>
#include <sstream>

using EditRun = std::function<ZTEditResult(EditSession&, const EditOperation&)>;
// Reads the words after '=' of a kind whose values are not plain numbers
// into op.argument; false with a one-line error.
using EditParse =
    std::function<bool(const std::vector<std::string>& words, EditOperation& op, std::string& error)>;

// Checks the numbers of a kind whose values have limits of their own: the
// one-line error, or "" when they can be used.
using EditCheck = std::function<std::string(const EditOperation& op, const std::vector<std::string>& words)>;

// One row of the operation table. minValues and maxValues bound the count of comma-separated words
// after '=', where an empty text after '=' counts as one word. selection marks the kinds that
// accept :MODE.
struct EditOperationKind {
  const char* name;
  const char* values; // how the values are written in the help, "" for none
  int minValues, maxValues;
  bool selection; // a selection operation: takes a mode
  bool needsSelection;
  const char* help;
  EditRun run;
  EditParse parse = nullptr; // null: the values are numbers
  EditCheck check = nullptr; // for numbers: their limits beyond being finite
};

namespace {

// Used as the open ends of the frequency range when select-area is given only times.
constexpr float kInf = std::numeric_limits<float>::infinity();

// Paste takes a negative time as "keep the clipboard's own times"; a
// negative time given on purpose would be silently ignored that way, so it
// is refused here and the way to keep the times is to leave it out.
std::string CheckPasteTime(const EditOperation& op, const std::vector<std::string>& words) {
  // With no values, paste is accepted and keeps the clipboard's times. words[0] is the word that
  // gave values[0], since each word yields one value.
  if (op.values.empty() || op.values[0] >= 0.0) return "";
  return "paste: the time must be 0 seconds or later, not \"" + words[0] +
         "\" (leave it out to paste at the clipboard's own times)";
}

// insert always has exactly one value, so values[0] exists here.
std::string CheckInsertTime(const EditOperation& op, const std::vector<std::string>& words) {
  if (op.values[0] >= 0.0) return "";
  return "insert: the time must be 0 seconds or later, not \"" + words[0] + "\"";
}

std::string CheckDistillRange(const EditOperation& op, const std::vector<std::string>&) {
  // A single value is refused because the range needs both ends. With no values the default range
  // is kept.
  if (op.values.size() == 1) return std::string("usage: distill[=") + "FMIN,FMAX]";
  if (op.values.size() != 2) return "";
  ZTDistillSettings settings;
  settings.fminHz = op.values[0];
  settings.fmaxHz = op.values[1];
  const wxString problem = DistillSettingsProblem(settings);
  return problem.empty() ? "" : "distill: " + problem.utf8_string();
}

std::string CheckHarmonicNumber(const EditOperation& op, const std::vector<std::string>& words) {
  const double k = op.values[0];
  // k must be whole and within 0 to kMaxHarmonicNumber. For example "2.5" fails the floor test and
  // "3" passes, which also makes the later cast to int exact.
  if (k == std::floor(k) && k >= 0.0 && k <= kMaxHarmonicNumber) return "";
  return "select-harmonic-number: \"" + words[0] + "\" is not a harmonic number (a whole number from 0 to " +
         std::to_string(kMaxHarmonicNumber) + ")";
}

// A one-line notice through the host: a warning line in zolta-cli.
void Warn(const std::string& text) {
  HostServices().ShowMessage(wxString::FromUTF8(text.c_str()), wxEmptyString, wxOK | wxICON_WARNING);
}

// A selection command without a mode of its own, combined with the
// selection before it by the operation's mode.
EditRun WithMode(std::function<ZTEditResult(ZT_ParSet&)> command) {
  // The command builds its selection as if replacing. The snapshot taken before it lets
  // CombineSelection merge the result with the earlier selection by add, remove or intersect, but
  // only when the command reports done.
  return [command](EditSession& s, const EditOperation& op) {
    const std::vector<ZT_ParSelection> before = SnapshotSelection(*s.set);
    ZTEditResult r = command(*s.set);
    if (r.done && op.mode != kSelectReplace) CombineSelection(*s.set, before, op.mode);
    return r;
  };
}

EditRun Transform(ZTTransform command) {
  return [command](EditSession& s, const EditOperation& op) {
    // Each transform kind takes exactly one value, and its limits were already checked at parse
    // time by CheckTransformAmount.
    return RunTransformCommand(*s.set, command, op.values[0]);
  };
}

EditRun Area(bool wholePartials) {
  return [wholePartials](EditSession& s, const EditOperation& op) {
    const auto& v = op.values;
    // With two values the frequency range is open at both ends. Three values are refused at parse
    // time, so v[2] and v[3] always come together.
    const float fmin = v.size() > 2 ? static_cast<float>(v[2]) : -kInf;
    const float fmax = v.size() > 3 ? static_cast<float>(v[3]) : kInf;
    return SelectPointsIntersecting(*s.set, static_cast<float>(v[0]), static_cast<float>(v[1]), fmin, fmax,
                                    op.mode, wholePartials);
  };
}

// Runs a clipboard command on the session's clipboard slot.
ZTEditResult WithClipboard(EditSession& s, const std::function<ZTEditResult(ZT_ParSet*&)>& command) {
  // The pointer is released so the command can replace or delete the clipboard through the
  // reference. It is put back into the session's slot on both the normal path and the exception
  // path, so the session owns whatever the command left there.
  ZT_ParSet* clipboard = s.clipboard.release();
  ZTEditResult r;
  try {
    r = command(clipboard);
  } catch (...) {
    s.clipboard.reset(clipboard);
    throw;
  }
  s.clipboard.reset(clipboard);
  return r;
}

bool ParseRules(const std::vector<std::string>& words, EditOperation& op, std::string& error) {
  std::string text;
  // The words are joined back with commas, because SplitValues split the rule text at its commas.
  for (const std::string& word : words) text += (text.empty() ? "" : ",") + word;
  ZTSelectionRules rules;
  if (!ParseSelectionRules(text, rules, error)) return false;
  op.argument = rules;
  return true;
}

// A number filling the whole word ("nan" and "inf" too), and a finite one.
bool ParseNumber(const std::string& word, double& value);
bool ParseFiniteWord(const std::string& word, double& value);

// The options a warp and a tuning share, each a word of its own: a number
// (a trailing % allowed) is the strength in percent, "mean" moves each
// partial by its mean and "each" each breakpoint, "ref=HZ" (tunings only)
// is the reference pitch.
bool ParseWarpOption(const std::string& word, bool tuning, ZTFrequencyWarp& warp, std::string& error) {
  if (word == "mean" || word == "each") {
    warp.move = word == "mean" ? ZTWarpMove::PartialMean : ZTWarpMove::EachBreakpoint;
    return true;
  }
  // "ref=" is taken only for tunings. For a warp it falls through to the strength parse and fails
  // there with the warp's message.
  if (tuning && word.compare(0, 4, "ref=") == 0) {
    if (!ParseFiniteWord(word.substr(4), warp.tuning.referenceHz) || warp.tuning.referenceHz <= 0.0) {
      error = "\"" + word + "\": the reference must be a number of Hz above 0";
      return false;
    }
    return true;
  }
  // A single trailing % is dropped, so "75%" reads as 75. A lone "%" becomes empty and is refused.
  std::string number = word;
  if (!number.empty() && number.back() == '%') number.pop_back();
  if (!ParseFiniteWord(number, warp.strengthPercent)) {
    error = "\"" + word + "\" is not " +
            (tuning ? "a strength (0 to 100), mean, each or ref=HZ"
                    : "a point FROM:TO, a strength (0 to 100), mean or each");
    return false;
  }
  return true;
}

bool FinishWarp(ZTFrequencyWarp& warp, EditOperation& op, std::string& error) {
  error = CheckFrequencyWarp(warp);
  if (!error.empty()) return false;
  op.argument = warp;
  return true;
}

bool ParseWarpCurve(const std::vector<std::string>& words, EditOperation& op, std::string& error) {
  ZTFrequencyWarp warp;
  for (const std::string& word : words) {
    // A word with a colon is a curve point and any other word is an option. Points are kept in the
    // order given; for example "100:200" maps 100 Hz to 200 Hz.
    const size_t colon = word.find(':');
    if (colon == std::string::npos) {
      if (!ParseWarpOption(word, false, warp, error)) return false;
      continue;
    }
    ZTWarpPoint point;
    if (!ParseFiniteWord(word.substr(0, colon), point.from) ||
        !ParseFiniteWord(word.substr(colon + 1), point.to)) {
      error = "\"" + word + "\" is not a point FROM:TO of two frequencies in Hz";
      return false;
    }
    warp.curve.push_back(point);
  }
  return FinishWarp(warp, op, error);
}

bool ParseTuneScala(const std::vector<std::string>& words, EditOperation& op, std::string& error) {
  ZTFrequencyWarp warp;
  warp.toTuning = true;
  // words[0] exists because tune takes at least one value, and "tune=" yields a single empty word.
  if (words[0].empty()) {
    error = "the Scala file (.scl) to tune to is missing";
    return false;
  }
  // The file is read here, so a malformed one stops the command before
  // anything is read or written.
  if (!ReadScalaTuning(words[0], warp.tuning, error)) return false;
  // The default reference is set before the options are read, so a later ref= option overrides it.
  warp.tuning.referenceHz = kScalaDefaultReferenceHz;
  for (size_t i = 1; i < words.size(); ++i)
    if (!ParseWarpOption(words[i], true, warp, error)) return false;
  return FinishWarp(warp, op, error);
}

bool ParseTuneEqual(const std::vector<std::string>& words, EditOperation& op, std::string& error) {
  ZTFrequencyWarp warp;
  warp.toTuning = true;
  double divisions = 12.0;
  size_t first = 0;
  // A first word that is a number (without %) is the divisions: the
  // strength comes after it.
  double number = 0.0;
  // ParseNumber accepts "nan" and "inf", so these get the divisions error rather than an option
  // error. "50%" fails ParseNumber and is read as a strength. For example "tune-equal=19,50" gives
  // 19 divisions at 50 % strength.
  if (!words.empty() && ParseNumber(words[0], number)) {
    divisions = number;
    if (!std::isfinite(divisions) || divisions < 1.0 || divisions > 1200.0 ||
        divisions != std::floor(divisions)) {
      error = "\"" + words[0] + "\": the divisions of the octave must be a whole number from 1 to 1200";
      return false;
    }
    first = 1;
  } else if (!words.empty() && words[0].empty()) {
    error = "usage: tune-equal[=DIVISIONS[,STRENGTH][,mean|each][,ref=HZ]]";
    return false;
  }
  // The tuning is built at 440 Hz, and a ref= option read after this line resets referenceHz.
  warp.tuning = EqualTemperament(static_cast<int>(divisions), 440.0);
  for (size_t i = first; i < words.size(); ++i)
    if (!ParseWarpOption(words[i], true, warp, error)) return false;
  return FinishWarp(warp, op, error);
}

EditRun Warp() {
  return [](EditSession& s, const EditOperation& op) {
    // Only the warp, tune and tune-equal kinds use this run, and their parsers store a
    // ZTFrequencyWarp through FinishWarp.
    return RunFrequencyWarp(*s.set, std::any_cast<const ZTFrequencyWarp&>(op.argument));
  };
}

const std::vector<EditOperationKind>& Kinds() {
  // The table is built once on the first call. op.kind points into it, so those pointers stay
  // valid afterwards. Its order is the order of the help and of the operation list.
  static const std::vector<EditOperationKind> kinds = {
      {"select-all", "", 0, 0, true, false, "Select every breakpoint",
       WithMode([](ZT_ParSet& set) { return SelectAllPartials(set); })},
      {"select-none", "", 0, 0, true, false, "Select nothing",
       WithMode([](ZT_ParSet& set) { return SelectNoPartials(set); })},
      {"invert-selection", "", 0, 0, true, false, "Select what is not selected, and only that",
       WithMode([](ZT_ParSet& set) { return InvertSelection(set); })},
      {"select-below-amplitude", "DB", 1, 1, true, false,
       "Select partials whose loudest breakpoint is below DB (20 log10 of amplitude)",
       [](EditSession& s, const EditOperation& op) {
         // Commands that take the mode themselves are handed op.mode directly rather than going
         // through WithMode.
         return SelectBelowAmplitude(*s.set, op.values[0], op.mode);
       }},
      {"select-below-duration", "SECONDS", 1, 1, true, false, "Select partials shorter than SECONDS",
       [](EditSession& s, const EditOperation& op) {
         return SelectBelowDuration(*s.set, op.values[0], op.mode);
       }},
      {"select-complete-partials", "", 0, 0, true, true, "Select the whole of every partly selected partial",
       WithMode([](ZT_ParSet& set) { return SelectCompletePartials(set); })},
      {"select-harmonics", "", 0, 0, true, true,
       "Add the harmonics of the selected partials found in other partials",
       WithMode([](ZT_ParSet& set) { return SelectHarmonics(set); })},
      {"select-harmonic-number", "K", 1, 1, true, false,
       "Select the partials of harmonic K (1 the fundamental; 0 those of no harmonic)",
       [](EditSession& s, const EditOperation& op) {
         // The cast is exact because CheckHarmonicNumber admits only whole numbers.
         return SelectHarmonicNumber(*s.set, static_cast<int>(op.values[0]), op.mode);
       },
       nullptr, CheckHarmonicNumber},
      {"select-area", "TMIN,TMAX[,FMIN,FMAX]", 2, 4, true, false,
       "Select the breakpoints from TMIN to TMAX seconds (and FMIN to FMAX Hz)", Area(false)},
      {"select-area-partials", "TMIN,TMAX[,FMIN,FMAX]", 2, 4, true, false,
       "Select whole partials with a breakpoint in that area", Area(true)},
      {"select-by-rule", "RULE[,RULE...]", 1, kRuleKindCount, true, false,
       "Select whole partials meeting every RULE, KEY=MIN..MAX (an end may be left out; MAX not included) "
       "with KEY time (sounding within, s), freq (mean, Hz), freq-any (any breakpoint, Hz), db (loudest "
       "breakpoint), dur (duration, s) or harmonic (harmonic numbers, whole, MAX included, 0 = none)",
       [](EditSession& s, const EditOperation& op) {
         // op.argument was filled by ParseRules when the text was parsed.
         return SelectByRules(*s.set, std::any_cast<const ZTSelectionRules&>(op.argument), op.mode);
       },
       ParseRules},
      {"transpose", "SEMITONES", 1, 1, false, false, "Transpose the selection (or everything)",
       Transform(ZTTransform::Transpose)},
      {"change-amplitude", "DB", 1, 1, false, false, "Change the amplitude of the selection (or everything)",
       Transform(ZTTransform::ChangeAmplitude)},
      {"fade-in", "SECONDS", 1, 1, false, true,
       "Fade the selected partials in from their first selected breakpoint", Transform(ZTTransform::FadeIn)},
      {"fade-out", "SECONDS", 1, 1, false, true,
       "Fade the selected partials out to their last selected breakpoint", Transform(ZTTransform::FadeOut)},
      {"time-shift", "SECONDS", 1, 1, false, false, "Move the selected partials (or everything) in time",
       Transform(ZTTransform::TimeShift)},
      {"frequency-shift", "HZ", 1, 1, false, false, "Add HZ to the selected frequencies (or to all)",
       Transform(ZTTransform::FrequencyShift)},
      {"time-stretch", "FACTOR", 1, 1, false, false,
       "Stretch the selection in time by FACTOR, moving what follows (or stretch everything)",
       Transform(ZTTransform::ScaleTime)},
      {"frequency-flip", "", 0, 0, false, true, "Mirror the selected frequencies within the band they occupy",
       [](EditSession& s, const EditOperation&) { return RunFlipFrequencies(*s.set); }},
      {"warp", "FROM:TO[,FROM:TO...][,STRENGTH][,mean|each]", 1, std::numeric_limits<int>::max(), false,
       false,
       "Map the selected frequencies (or all) through the curve of FROM:TO points (Hz, log-frequency "
       "interpolation); STRENGTH 0-100 % of the way (100), mean: move each partial by its mean",
       Warp(), ParseWarpCurve},
      {"tune", "FILE.scl[,STRENGTH][,mean|each][,ref=HZ]", 1, 4, false, false,
       "Pull the selected frequencies (or all) toward the nearest pitch of a Scala scale whose 1/1 is HZ "
       "(261.6256, middle C)",
       Warp(), ParseTuneScala},
      {"tune-equal", "[DIVISIONS[,STRENGTH][,mean|each][,ref=HZ]]", 0, 4, false, false,
       "Pull them toward equal temperament of DIVISIONS steps per octave (12) from ref (A4, 440 Hz)", Warp(),
       ParseTuneEqual},
      {"clear", "", 0, 0, false, true, "Delete the selected breakpoints",
       [](EditSession& s, const EditOperation&) { return ClearSelection(*s.set); }},
      {"cut", "", 0, 0, false, true, "Move the selected breakpoints to the clipboard",
       [](EditSession& s, const EditOperation&) {
         return WithClipboard(s, [&](ZT_ParSet*& clip) { return CutSelection(*s.set, clip); });
       }},
      {"copy", "", 0, 0, false, true, "Copy the selected breakpoints to the clipboard",
       [](EditSession& s, const EditOperation&) {
         return WithClipboard(s, [&](ZT_ParSet*& clip) { return CopySelection(*s.set, clip); });
       }},
      {"paste", "[SECONDS]", 0, 1, false, false,
       "Add the clipboard's partials, selected (from SECONDS on, 0 or later; else at their own times)",
       [](EditSession& s, const EditOperation& op) {
         // With an empty clipboard this warns and returns an empty result rather than running the
         // paste.
         if (!s.clipboard) {
           Warn(op.text + ": nothing was cut or copied; nothing changed");
           return ZTEditResult();
         }
         // -1 asks for the clipboard's own times. CheckPasteTime keeps a time the user gives from
         // ever being negative.
         const float at = op.values.empty() ? -1.0f : static_cast<float>(op.values[0]);
         return WithClipboard(s, [&](ZT_ParSet*& clip) { return PasteClipboard(*s.set, clip, at); });
       },
       nullptr, CheckPasteTime},
      {"insert", "SECONDS", 1, 1, false, false,
       "Paste in time: move everything from SECONDS on later by the clipboard's duration (splitting the "
       "partials sounding across SECONDS) and add the clipboard's partials there, selected",
       [](EditSession& s, const EditOperation& op) {
         if (!s.clipboard) {
           Warn(op.text + ": nothing was cut or copied; nothing changed");
           return ZTEditResult();
         }
         return WithClipboard(s, [&](ZT_ParSet*& clip) {
           return InsertClipboard(*s.set, clip, static_cast<float>(op.values[0]));
         });
       },
       nullptr, CheckInsertTime},
      {"split", "", 0, 0, false, true, "Cut the selected partials at the start of every selected run",
       [](EditSession& s, const EditOperation&) { return SplitSelection(*s.set); }},
      {"slice", "", 0, 0, false, true, "Cut the selected partials into selected and unselected pieces",
       [](EditSession& s, const EditOperation&) { return SliceSelection(*s.set); }},
      {"join", "", 0, 0, false, true, "Join the selected partials end to end",
       [](EditSession& s, const EditOperation&) { return JoinSelection(*s.set); }},
      {"distill", "[FMIN,FMAX]", 0, 2, false, false,
       "Join the fragments on each harmonic of the fundamental (estimated from the partials within FMIN to "
       "FMAX Hz, default 50 to 1000) into one partial per harmonic and voiced stretch",
       [](EditSession& s, const EditOperation& op) {
         ZTDistillSettings settings;
         // Only two values set the range. A single value was refused by CheckDistillRange, and no
         // values keep the defaults.
         if (op.values.size() == 2) {
           settings.fminHz = op.values[0];
           settings.fmaxHz = op.values[1];
         }
         return DistillHarmonics(*s.set, settings);
       },
       nullptr, CheckDistillRange},
      {"keep-selection", "", 0, 0, false, true,
       "Keep only the selected breakpoints, moved so that the earliest is at 0 s",
       [](EditSession& s, const EditOperation&) {
         // When no set comes back, r is returned untouched. Otherwise the new set replaces the
         // session's set.
         std::unique_ptr<ZT_ParSet> kept = NewSetFromSelection(*s.set);
         ZTEditResult r;
         if (!kept) return r;
         s.set = std::move(kept);
         r.done = r.dataChanged = r.timeLimitsChanged = true;
         return r;
       }},
      {"print-average-frequencies", "", 0, 0, false, true,
       "Print the amplitude-weighted mean frequency of each selected partial",
       [](EditSession& s, const EditOperation&) {
         // The reports are switched on around the print and switched off again on both the normal
         // path and the exception path.
         if (s.showReports) s.showReports(true);
         ZTEditResult r;
         try {
           r = PrintAverageFrequencies(*s.set);
         } catch (...) {
           if (s.showReports) s.showReports(false);
           throw;
         }
         if (s.showReports) s.showReports(false);
         return r;
       }},
  };
  return kinds;
}

// A mode's index in this array is the number stored in op.mode.
const char* const kModes[] = {"replace", "add", "remove", "intersect"};

// A whole word as a number; "nan" and "inf" read as numbers here and are
// refused as amounts.
bool ParseNumber(const std::string& word, double& value) {
  // An empty word, as from "x=" or "a,,b", is not a number.
  if (word.empty()) return false;
  errno = 0;
  char* end = nullptr;
  value = std::strtod(word.c_str(), &end);
  // The whole word must be consumed, so "3s" stops at 's' and fails. ERANGE, for example from
  // "1e999", fails too.
  return end == word.c_str() + word.size() && errno != ERANGE;
}

bool ParseFiniteWord(const std::string& word, double& value) {
  return ParseNumber(word, value) && std::isfinite(value);
}

// The values after '=', split at commas; an empty text is one empty value.
std::vector<std::string> SplitValues(const std::string& text) {
  // For example "a,,b" gives a, "" and b. For "a," getline yields only "a", so the trailing empty
  // word is added here.
  if (text.empty()) return {""};
  std::vector<std::string> words;
  std::string word;
  std::istringstream in(text);
  while (std::getline(in, word, ',')) words.push_back(word);
  if (!text.empty() && text.back() == ',') words.push_back("");
  return words;
}

// The amount command an operation runs, if it is one.
bool TransformOf(const std::string& name, ZTTransform& command) {
  // These names must match the table's names, or the transform limits are never checked at parse
  // time.
  static const std::pair<const char*, ZTTransform> transforms[] = {
      {"transpose", ZTTransform::Transpose},    {"change-amplitude", ZTTransform::ChangeAmplitude},
      {"fade-in", ZTTransform::FadeIn},         {"fade-out", ZTTransform::FadeOut},
      {"time-shift", ZTTransform::TimeShift},   {"frequency-shift", ZTTransform::FrequencyShift},
      {"time-stretch", ZTTransform::ScaleTime},
  };
  for (const auto& t : transforms)
    if (name == t.first) {
      command = t.second;
      return true;
    }
  return false;
}

} // namespace

bool ParseEditOperation(const std::string& text, EditOperation& op, std::string& error) {
  // op is reset first, so nothing from an earlier parse remains in it.
  op = EditOperation();
  op.text = text;
  const size_t equals = text.find('=');
  std::string head = text.substr(0, equals);
  std::string modeName;
  // The colon is looked for only before '=', so the colons in warp points are not taken as a mode.
  const size_t colon = head.find(':');
  if (colon != std::string::npos) {
    modeName = head.substr(colon + 1);
    head = head.substr(0, colon);
  }
  for (const EditOperationKind& kind : Kinds())
    if (head == kind.name) op.kind = &kind;
  if (!op.kind) {
    error = "unknown edit operation \"" + text + "\" (zolta-cli edit --help lists them)";
    return false;
  }
  const EditOperationKind& kind = *op.kind;
  if (colon != std::string::npos) {
    if (!kind.selection) {
      error = std::string(kind.name) + " takes no selection mode";
      return false;
    }
    // Without a colon, op.mode keeps the value given by EditOperation().
    op.mode = -1;
    for (int m = 0; m < 4; ++m)
      if (modeName == kModes[m]) op.mode = m;
    if (op.mode < 0) {
      error = "unknown selection mode \"" + modeName + "\" in \"" + text +
              "\" (replace, add, remove or intersect)";
      return false;
    }
  }
  const std::vector<std::string> words =
      equals == std::string::npos ? std::vector<std::string>() : SplitValues(text.substr(equals + 1));
  const int n = static_cast<int>(words.size());
  // Numeric kinds with up to four values (select-area and select-area-partials) refuse exactly
  // three, since a frequency range needs both ends. Kinds with a parser of their own are exempt.
  if (n < kind.minValues || n > kind.maxValues || (!kind.parse && kind.maxValues == 4 && n == 3)) {
    error = kind.maxValues == 0 ? std::string(kind.name) + " takes no value"
                                : std::string("usage: ") + kind.name + "=" + kind.values;
    return false;
  }
  // Kinds with a parser skip the number reading and checks below, and their errors get the kind's
  // name in front.
  if (kind.parse) {
    if (kind.parse(words, op, error)) return true;
    error = std::string(kind.name) + ": " + error;
    return false;
  }
  for (const std::string& word : words) {
    double v = 0.0;
    if (!ParseNumber(word, v)) {
      error = std::string(kind.name) + ": \"" + word + "\" is not a number";
      return false;
    }
    if (!std::isfinite(v)) {
      error = std::string(kind.name) + ": the amount must be a finite number, not \"" + word + "\"";
      return false;
    }
    op.values.push_back(v);
  }
  // The check runs only after every word has read as a finite number. It gets the words so it can
  // quote them.
  if (kind.check) {
    error = kind.check(op, words);
    if (!error.empty()) return false;
  }
  ZTTransform command;
  // values[0] exists because each transform kind takes exactly one value.
  if (TransformOf(kind.name, command)) {
    const wxString problem = CheckTransformAmount(command, op.values[0]);
    if (!problem.empty()) {
      error = std::string(kind.name) + ": " + problem.utf8_string();
      return false;
    }
  }
  return true;
}

std::string EditOperationsHelp() {
  std::string help =
      "Operations, applied in the order given (NAME, NAME=VALUE[,VALUE...]; selection operations "
      "also NAME:MODE[=...] with MODE replace, add, remove or intersect):\n";
  for (const EditOperationKind& kind : Kinds()) {
    std::string usage = kind.name;
    if (kind.selection) usage += "[:MODE]";
    // Values that start with '[' are optional, so paste's "[SECONDS]" is shown as
    // "paste[=SECONDS]".
    if (kind.values[0] == '[')
      usage += std::string("[=") + (kind.values + 1);
    else if (kind.values[0])
      usage += std::string("=") + kind.values;
    help += "  " + usage;
    // Usages are padded to 50 columns so the descriptions line up. A longer usage still gets one
    // space.
    help += std::string(usage.size() < 50 ? 50 - usage.size() : 1, ' ');
    help += std::string(kind.help) + "\n";
  }
  return help;
}

std::vector<EditOperationInfo> EditOperationList() {
  std::vector<EditOperationInfo> list;
  for (const EditOperationKind& kind : Kinds())
    list.push_back({kind.name, kind.values, kind.minValues, kind.maxValues, kind.selection, kind.needsSelection,
                    kind.help});
  return list;
}

std::vector<std::string> EditSelectionModes() { return std::vector<std::string>(std::begin(kModes), std::end(kModes)); }

bool ApplyEditOperation(const EditOperation& op, EditSession& session) {
  const EditOperationKind& kind = *op.kind;
  // An empty set or one without a selection only gets a warning, and this counts as success, not
  // failure.
  if (kind.needsSelection && (session.set->count == 0 || !session.set->hasSelection)) {
    Warn(op.text + " needs a selection and there is none; nothing changed");
    return true;
  }
  ZTEditResult r;
  {
    StProgressDialog progress("Edit", wxString::FromUTF8(op.text.c_str()));
    r = kind.run(session, op);
  }
  // Only a refused result fails. A result with nothing done still returns true.
  if (r.Refused()) {
    ShowErrorDialog(wxString::FromUTF8(kind.name) + ": " + r.error, wxEmptyString);
    return false;
  }
  return true;
}
