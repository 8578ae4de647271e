#pragma once
// The edit operations of zolta-cli edit and the Python module: each names
// one edit command of the document window and runs it through the same
// core function.
//
// An operation is written NAME, NAME=VALUE[,VALUE...] or, for a selection
// operation, NAME:MODE[=VALUES] with MODE one of replace (the default),
// add, remove, intersect. Amounts are in the units of the amount dialogs.
// Most values are numbers; a few operations read words of their own
// (select-by-rule's KEY=MIN..MAX rules, warp's FROM:TO points, tune's file
// name and options), which their kind parses into the operation's argument.
// Every operation is parsed and checked before any is run, so a bad one
// stops the command before anything is read or written.

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ZT_ParSet;
struct EditOperationKind;

struct EditOperation {
  std::string text; // as given on the command line
  const EditOperationKind* kind = nullptr;
  int mode = 0; // ZTSelectMode
  std::vector<double> values;
  std::any argument; // what a kind with words of its own made of them
};

// Parses text; false with a one-line error (without the program name).
bool ParseEditOperation(const std::string& text, EditOperation& op, std::string& error);

// One line per operation, for --help.
std::string EditOperationsHelp();

// What a front end needs to offer an operation in its own form (the Python
// module makes one method of each): its name, how its values are written
// ("TMIN,TMAX[,FMIN,FMAX]", "" for none), how many it takes, whether it is
// a selection operation (then it takes a mode), whether it needs a
// selection, and its help line.
struct EditOperationInfo {
  std::string name, values;
  int minValues = 0, maxValues = 0;
  bool selection = false;
  bool needsSelection = false;
  std::string help;
};

// Every operation, in the order of the help.
std::vector<EditOperationInfo> EditOperationList();

// The selection modes, in the order of their values: "replace", "add",
// "remove", "intersect".
std::vector<std::string> EditSelectionModes();

// The state operations share: the set being edited (keep-selection
// replaces it), the clipboard of cut, copy and paste, and the switch of the
// report lines on stdout (print-average-frequencies turns it on for its
// own lines only; without one, reports always show).
struct EditSession {
  std::unique_ptr<ZT_ParSet>& set;
  std::unique_ptr<ZT_ParSet> clipboard;
  std::function<void(bool)> showReports;
};

// Runs op on the session. An operation that needs a selection when there
// is none prints one warning on stderr and changes nothing. False (the
// reason shown as one alert) when the core refused the operation.
bool ApplyEditOperation(const EditOperation& op, EditSession& session);
