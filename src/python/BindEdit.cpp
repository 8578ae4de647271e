// The operations of zolta-cli edit on a PartialSet, parsed and run by the
// same functions (editing/EditOperations.h). zolta/__init__.py makes one
// method of each operation from edit_operations(), so operations added to
// the core appear in Python without a change here.

#include "python/Bindings.h"
#include "python/PythonHost.h"

#include "editing/EditOperations.h"

#include <pybind11/stl.h>

#include <vector>

namespace {

// Builds one dict per entry of EditOperationList, in the list's order; zolta/__init__.py makes the
// set's edit methods from this list.
py::list Operations() {
  py::list list;
  for (const EditOperationInfo& op : EditOperationList()) {
    py::dict entry;
    entry["name"] = op.name;
    entry["values"] = op.values;
    entry["min_values"] = op.minValues;
    entry["max_values"] = op.maxValues;
    entry["selection"] = op.selection;
    entry["needs_selection"] = op.needsSelection;
    entry["help"] = op.help;
    list.append(entry);
  }
  return list;
}

py::list Edit(ZTPySet& set, const py::args& texts, const py::object& progress) {
  // Every text is parsed before any operation runs, so a bad operation raises ValueError with the
  // parser's message and leaves the set unchanged.
  std::vector<EditOperation> operations(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (!py::isinstance<py::str>(texts[i]))
      throw py::type_error("an edit operation is a str such as \"transpose=7\"");
    std::string error;
    if (!ParseEditOperation(texts[i].cast<std::string>(), operations[i], error)) throw py::value_error(error);
  }
  // busy marks the set as in use for the whole edit, and ForChange gives the owning pointer that
  // the session edits through.
  ZTPySet::Busy busy(set);
  std::unique_ptr<ZT_ParSet>& target = set.ForChange();
  ZTPyCall call(progress);
  // The session takes the set's clipboard for the run. Both paths below hand it back, the catch
  // doing so before it rethrows, so an exception does not lose the clipboard.
  EditSession session{target, std::move(set.clipboard), [&call](bool on) { call.SetReporting(on); }};
  const bool done = WithoutInterpreterLock(false, [&] {
    bool applied = true;
    try {
      // The first operation that returns false stops the run; the operations before it stay
      // applied, and done becomes false.
      for (const EditOperation& op : operations)
        if (!(applied = ApplyEditOperation(op, session))) break;
    } catch (...) {
      set.clipboard = std::move(session.clipboard);
      throw;
    }
    set.clipboard = std::move(session.clipboard);
    return applied;
  });
  call.Finish(done);
  // The report lines gathered by call become the returned list, one str per line.
  py::list reports;
  for (const std::string& line : call.TakeReports()) reports.append(line);
  return reports;
}

} // namespace

void BindEdit(py::module_& m, ZTPySetClass& set) {
  // These are module functions, so Python can list the operations and the selection modes without
  // having a set.
  m.def("edit_operations", &Operations,
        "Every edit operation of zolta-cli edit as a dict: name, values (how they are written), "
        "min_values, max_values, selection (takes a mode), needs_selection, help.");
  m.def("selection_modes", &EditSelectionModes, "The modes of the selection operations.");
  set.def("edit", &Edit, py::kw_only(), py::arg("progress") = py::none(),
          R"doc(Applies edit operations written as on zolta-cli edit's command line, in order:
set.edit("select-area=0,1", "transpose=7"). Selection operations take a mode
as NAME:MODE[=...] (replace, add, remove, intersect). Every operation is
checked before any runs: a bad one raises ValueError and nothing changes. An
operation the core refuses raises ZoltaError (those before it have been
applied); one that needs a selection when there is none gives a ZoltaWarning
and changes nothing. Cut, copy and paste use the set's own clipboard.
Returns the report lines (print-average-frequencies).)doc");
}
