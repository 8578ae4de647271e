/*
 * Argument problems become Python exceptions before any core work. A path must come out of
 * os.fspath as str. An input file's problem, as InputFileProblem words it, becomes
 * FileNotFoundError for a missing file and ZoltaError for anything else.
 */
#include "python/InputChecks.h"

#include "python/PythonHost.h"

std::string PathArgument(const py::handle& path) {
  py::object text = py::module_::import("os").attr("fspath")(path);
  // bytes paths are refused here.
  if (!py::isinstance<py::str>(text))
    throw py::type_error("a path must be a str or os.PathLike giving a str");
  return text.cast<std::string>();
}

void CheckInputFile(const std::string& path, ZTInputKind kind) {
  std::string problem = InputFileProblem(path, kind);
  if (problem.empty()) return;
  // A sound file passed where an analysis is needed gets a hint to analyse it first.
  if (kind == ZTInputKind::kAnalysis && problem == "is a sound file, not an analysis file")
    problem += " (analyse it first with zolta.analyze)";
  const std::string message = path + ": " + problem;
  if (problem == "no such file") {
    PyErr_SetString(PyExc_FileNotFoundError, message.c_str());
    throw py::error_already_set();
  }
  RaiseZoltaError(message);
}
