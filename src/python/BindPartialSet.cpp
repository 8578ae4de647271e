// zolta.PartialSet: the set's partials, its table form, pickling,
// comparison and statistics.

#include "python/Bindings.h"
#include "python/PythonHost.h"
#include "python/SetPickle.h"
#include "python/SetTable.h"
#include "python/SetViews.h"

#include "model/PrintStatistics.h"
#include "model/StatisticsJson.h"

namespace {

// Python-style indexing: with 5 partials, -1 gives 4 and -6 becomes -1, which raises IndexError.
// The partial holds set.rows, so its arrays keep those rows alive even after the set changes.
ZTPyPartial PartialAt(const ZTPySet& set, long index) {
  const long count = set.Set().count;
  if (index < 0) index += count;
  if (index < 0 || index >= count) throw py::index_error("partial index out of range");
  return ZTPyPartial{set.rows, set.Set().Partial(static_cast<int>(index)), static_cast<int>(index)};
}

// The total is accumulated in a long over every partial's count; an empty set gives 0.
long Points(const ZTPySet& set) {
  long points = 0;
  for (int i = 0; i < set.Set().count; ++i) points += set.Set().Partial(i)->count;
  return points;
}

// The report zolta-cli info prints: the heading with the source, then the
// statistics with the information entries.
std::string Report(const ZTPySet& set) {
  // A call without progress; reporting mode sends message-level log lines to the reports list
  // rather than to Python logging, which is how the text PrintStatistics logs is captured.
  ZTPyCall call;
  call.SetReporting(true);
  PrintStatistics(set.Set(), &set.info);
  // Finish with success still passes other log lines to logging and issues notices as warnings; it
  // raises only if a Python error was kept.
  call.Finish(true);
  // With no source the heading is just "File: " followed by a newline.
  std::string text = "File: " + set.source + "\n";
  for (const std::string& line : call.TakeReports()) text += line + "\n";
  return text;
}

} // namespace

ZTPySetClass BindPartialSet(py::module_& m) {
  ZTPySetClass cls(m, "PartialSet",
                   "The partials of an analysis, a file or a table, with the file's information entries and "
                   "its sample rate. len() and indexing give Partial objects whose arrays view the rows "
                   "without copying; to_table() gives one flat table for pandas. Every operation of "
                   "zolta-cli edit is a method (transpose, select_area, cut ...), and edit() takes the "
                   "command line's strings. A set pickles, so it travels to processes and cluster workers.");
  // Copy and deep copy both rebuild the set from the same state tuple that pickling uses, so all
  // three give an equal set with its own object.
  cls.def(py::init<>(), "An empty set.")
      .def("__len__", [](const ZTPySet& set) { return set.Set().count; })
      .def("__getitem__", &PartialAt, py::arg("index"),
           "The partial at index (negative counts from the end).")
      .def_readwrite("sample_rate", &ZTPySet::sampleRate,
                     "Hz: the rate the partials were analysed at, used by synthesis.")
      .def_property(
          "info", [](const ZTPySet& set) { return InfoToDict(set.info); },
          [](ZTPySet& set, const py::dict& info) { set.info = InfoFromDict(info); },
          "The information entries (an SDIF file's 1NVT, an analysis' parameters) as a new dict; assign a "
          "dict to replace them.")
      .def_readonly("source", &ZTPySet::source, "The file the set was read from or analysed, or \"\".")
      .def_property_readonly("points", &Points, "The number of breakpoints of all partials.")
      .def_property_readonly(
          "has_selection", [](const ZTPySet& set) { return set.Set().hasSelection; },
          "Whether any breakpoint is selected.")
      .def_property_readonly(
          "start_time", [](const ZTPySet& set) { return set.Set().startTime; },
          "The earliest breakpoint's time, s.")
      .def_property_readonly(
          "end_time", [](const ZTPySet& set) { return set.Set().endTime; },
          "The latest breakpoint's time, s.")
      .def("to_table", &SetToTable,
           "The set as one flat table, one row per breakpoint: a dict of new NumPy arrays \"partial\" "
           "(int64 index), \"time\", \"frequency\", \"amplitude\" and, where the set has them, \"phase\" and "
           "\"noise\" (float32; NaN for a partial without the value), and, where any partial has a harmonic "
           "number, \"harmonic\" (int32, the partial's harmonic number, 0 for none). pandas.DataFrame(set.to_table()) makes "
           "a data frame of it.")
      .def_static(
          "_from_columns",
          [](const py::array_t<long long>& partial, const py::array_t<double>& time,
             const py::array_t<double>& frequency, const py::array_t<double>& amplitude,
             const py::object& phase, const py::object& noise, const py::object& harmonic, double sampleRate) {
            // The columns carry no sample rate, so it is set on the new set separately.
            auto set = std::make_unique<ZTPySet>(
                SetFromColumns(partial, time, frequency, amplitude, phase, noise, harmonic));
            set->sampleRate = sampleRate;
            return set;
          },
          py::arg("partial"), py::arg("time"), py::arg("frequency"), py::arg("amplitude"), py::arg("phase"),
          py::arg("noise"), py::arg("harmonic"), py::arg("sample_rate"))
      .def("_statistics_json",
           [](const ZTPySet& set) {
             // Passes the set's source, sample rate, rows and information entries to the
             // statistics writer.
             return StatisticsJson(set.source, std::string(), set.sampleRate, set.Set(), set.info);
           })
      .def("report", &Report,
           "The statistics report as zolta-cli info prints it: the heading \"File: \" with the source, the "
           "information entries, partial and breakpoint counts, storage, the shortest and longest partials, "
           "the partials by duration and the largest noise value.")
      .def(
          "__eq__", [](const ZTPySet& a, const ZTPySet& b) { return SameSets(a, b); }, py::is_operator())
      .def("__copy__", [](const ZTPySet& set) { return SetFromState(SetState(set)); })
      .def("__deepcopy__", [](const ZTPySet& set, py::object) { return SetFromState(SetState(set)); })
      .def(py::pickle([](const ZTPySet& set) { return SetState(set); },
                      [](const py::tuple& state) { return SetFromState(state); }))
      .def("__repr__", [](const ZTPySet& set) {
        // The fixed fields keep the text short; snprintf cuts off anything beyond 199 characters
        // instead of overflowing.
        char text[200];
        std::snprintf(text, sizeof text,
                      "<zolta.PartialSet: %d partials, %ld breakpoints, %.3f-%.3f s, %g Hz>", set.Set().count,
                      Points(set), static_cast<double>(set.Set().startTime),
                      static_cast<double>(set.Set().endTime), set.sampleRate);
        return std::string(text);
      });
  // The class object is returned so that the files, edit and synthesis bindings can add their
  // methods to it.
  return cls;
}
