#include "editing/EditOperations.h"

#include "editing/SelectionCommands.h"
#include "editing/StructuralEdits.h"
#include "editing/Transforms.h"
#include "host/HostServices.h"
#include "host/Progress.h"
#include "model/PartialSet.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <limits>
#include <sstream>

using EditRun = std::function<ZTEditResult(EditSession&, const EditOperation&)>;

struct EditOperationKind {
  const char* name;
  const char* values; // how the values are written in the help, "" for none
  int minValues, maxValues;
  bool selection; // a selection operation: takes a mode
  bool needsSelection;
  const char* help;
  EditRun run;
};

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// A one-line notice through the host: a warning line in zolta-cli.
void Warn(const std::string& text) {
  HostServices().ShowMessage(wxString::FromUTF8(text.c_str()), wxEmptyString, wxOK | wxICON_WARNING);
}

// A selection command without a mode of its own, combined with the
// selection before it by the operation's mode.
EditRun WithMode(std::function<ZTEditResult(ZT_ParSet&)> command) {
  return [command](EditSession& s, const EditOperation& op) {
    const std::vector<ZT_ParSelection> before = SnapshotSelection(*s.set);
    ZTEditResult r = command(*s.set);
    if (r.done && op.mode != kSelectReplace) CombineSelection(*s.set, before, op.mode);
    return r;
  };
}

EditRun Transform(ZTTransform command) {
  return [command](EditSession& s, const EditOperation& op) {
    return RunTransformCommand(*s.set, command, op.values[0]);
  };
}

EditRun Area(bool wholePartials) {
  return [wholePartials](EditSession& s, const EditOperation& op) {
    const auto& v = op.values;
    const float fmin = v.size() > 2 ? static_cast<float>(v[2]) : -kInf;
    const float fmax = v.size() > 3 ? static_cast<float>(v[3]) : kInf;
    return SelectPointsIntersecting(*s.set, static_cast<float>(v[0]), static_cast<float>(v[1]), fmin, fmax,
                                    op.mode, wholePartials);
  };
}

// Runs a clipboard command on the session's clipboard slot.
ZTEditResult WithClipboard(EditSession& s, const std::function<ZTEditResult(ZT_ParSet*&)>& command) {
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

const std::vector<EditOperationKind>& Kinds() {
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
      {"select-area", "TMIN,TMAX[,FMIN,FMAX]", 2, 4, true, false,
       "Select the breakpoints from TMIN to TMAX seconds (and FMIN to FMAX Hz)", Area(false)},
      {"select-area-partials", "TMIN,TMAX[,FMIN,FMAX]", 2, 4, true, false,
       "Select whole partials with a breakpoint in that area", Area(true)},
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
         if (!s.clipboard) {
           Warn(op.text + ": nothing was cut or copied; nothing changed");
           return ZTEditResult();
         }
         const float at = op.values.empty() ? -1.0f : static_cast<float>(op.values[0]);
         return WithClipboard(s, [&](ZT_ParSet*& clip) { return PasteClipboard(*s.set, clip, at); });
       }},
      {"split", "", 0, 0, false, true, "Cut the selected partials at the start of every selected run",
       [](EditSession& s, const EditOperation&) { return SplitSelection(*s.set); }},
      {"slice", "", 0, 0, false, true, "Cut the selected partials into selected and unselected pieces",
       [](EditSession& s, const EditOperation&) { return SliceSelection(*s.set); }},
      {"join", "", 0, 0, false, true, "Join the selected partials end to end",
       [](EditSession& s, const EditOperation&) { return JoinSelection(*s.set); }},
      {"keep-selection", "", 0, 0, false, true,
       "Keep only the selected breakpoints, moved so that the earliest is at 0 s",
       [](EditSession& s, const EditOperation&) {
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

const char* const kModes[] = {"replace", "add", "remove", "intersect"};

// A whole word as a number; "nan" and "inf" read as numbers here and are
// refused as amounts.
bool ParseNumber(const std::string& word, double& value) {
  if (word.empty()) return false;
  errno = 0;
  char* end = nullptr;
  value = std::strtod(word.c_str(), &end);
  return end == word.c_str() + word.size() && errno != ERANGE;
}

// The values after '=', split at commas; an empty text is one empty value.
std::vector<std::string> SplitValues(const std::string& text) {
  if (text.empty()) return {""};
  std::vector<std::string> words;
  std::string word;
  std::istringstream in(text);
  while (std::getline(in, word, ',')) words.push_back(word);
  if (!text.empty() && text.back() == ',') words.push_back("");
  return words;
}

ZTTransform TransformOf(const std::string& name) {
  if (name == "transpose") return ZTTransform::Transpose;
  if (name == "change-amplitude") return ZTTransform::ChangeAmplitude;
  if (name == "fade-in") return ZTTransform::FadeIn;
  if (name == "fade-out") return ZTTransform::FadeOut;
  if (name == "time-shift") return ZTTransform::TimeShift;
  if (name == "frequency-shift") return ZTTransform::FrequencyShift;
  return ZTTransform::ScaleTime;
}

bool IsTransform(const EditOperationKind& kind) {
  return !kind.selection && kind.maxValues == 1 && kind.minValues == 1;
}

} // namespace

bool ParseEditOperation(const std::string& text, EditOperation& op, std::string& error) {
  op = EditOperation();
  op.text = text;
  const size_t equals = text.find('=');
  std::string head = text.substr(0, equals);
  std::string modeName;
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
  if (n < kind.minValues || n > kind.maxValues || (kind.maxValues == 4 && n == 3)) {
    error = kind.maxValues == 0 ? std::string(kind.name) + " takes no value"
                                : std::string("usage: ") + kind.name + "=" + kind.values;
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
  // Paste takes a negative time as "keep the clipboard's own times"; a
  // negative time given on purpose would be silently ignored that way, so it
  // is refused here and the way to keep the times is to leave it out.
  if (std::string(kind.name) == "paste" && !op.values.empty() && op.values[0] < 0.0) {
    error = "paste: the time must be 0 seconds or later, not \"" + words[0] +
            "\" (leave it out to paste at the clipboard's own times)";
    return false;
  }
  if (IsTransform(kind)) {
    const wxString problem = CheckTransformAmount(TransformOf(kind.name), op.values[0]);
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
    if (kind.values[0] == '[')
      usage += std::string("[=") + (kind.values + 1);
    else if (kind.values[0])
      usage += std::string("=") + kind.values;
    help += "  " + usage;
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
  if (kind.needsSelection && (session.set->count == 0 || !session.set->hasSelection)) {
    Warn(op.text + " needs a selection and there is none; nothing changed");
    return true;
  }
  ZTEditResult r;
  {
    StProgressDialog progress("Edit", wxString::FromUTF8(op.text.c_str()));
    r = kind.run(session, op);
  }
  if (r.Refused()) {
    ShowErrorDialog(wxString::FromUTF8(kind.name) + ": " + r.error, wxEmptyString);
    return false;
  }
  return true;
}
