/*
 * Exposes one partial of a set to Python as zolta.Partial. The column and row properties return
 * NumPy arrays that point straight into the partial's float rows, with no copy. Each array holds a
 * capsule with its own shared_ptr to the ZTSetRows, so the rows live as long as any array does,
 * whatever happens to the set. The arrays are marked read-only once made. The selection mask, by
 * contrast, is a new array built from the partial's ranges.
 */
#include "python/SetViews.h"

#include <string>

namespace {

// The capsule that keeps a view's rows alive for as long as the array is.
py::capsule RowsKeeper(const std::shared_ptr<ZTSetRows>& rows) {
  // The capsule owns a heap copy of the shared_ptr. When NumPy releases the array's base, the
  // destructor deletes it, dropping that reference.
  return py::capsule(new std::shared_ptr<ZTSetRows>(rows),
                     [](void* keeper) { delete static_cast<std::shared_ptr<ZTSetRows>*>(keeper); });
}

// Gives a view a valid address when a partial has no data buffer.
const float kNoRows[8] = {};

const float* RowsOf(const ZT_Par* par) { return par->data ? par->data : kNoRows; }

py::array RowsView(const ZTPyPartial& p) {
  // Shape is (count, width) with strides of width*4 and 4 bytes, a row-major view of the
  // interleaved rows. For width 5, one row is 20 bytes.
  const py::ssize_t width = p.par->GetDataTypeCount();
  py::array_t<float> array({static_cast<py::ssize_t>(p.par->count), width},
                           {static_cast<py::ssize_t>(sizeof(float)) * width, py::ssize_t(sizeof(float))},
                           RowsOf(p.par), RowsKeeper(p.rows));
  MakeReadOnly(array);
  return std::move(array);
}

py::array SelectedMask(const ZTPyPartial& p) {
  py::array_t<bool> mask(p.par->count);
  bool* out = mask.mutable_data();
  // Ranges are half-open [first, second) and clipped at count, so a range running past the end
  // marks only rows that exist.
  std::fill(out, out + p.par->count, false);
  for (const auto& range : p.par->selection)
    for (unsigned i = range.first; i < range.second && i < static_cast<unsigned>(p.par->count); ++i)
      out[i] = true;
  return std::move(mask);
}

const char* kColumnDoc = " of every breakpoint, a read-only NumPy float32 array that views the set's rows "
                         "without copying (strided: one row holds all the values of a breakpoint). The set "
                         "cannot be changed through it; a later edit of the set leaves it as it was.";

} // namespace

void MakeReadOnly(py::array& array) {
  // Clears NumPy's WRITEABLE flag on the array object itself, so assigning through the array from
  // Python raises an error.
  py::detail::array_proxy(array.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
}

py::object ColumnView(const std::shared_ptr<ZTSetRows>& rows, const ZT_Par* par, int column) {
  // Returns None rather than an array when the rows lack the column, as for phase in a width-3
  // set.
  if (!par->HasColumn(column)) return py::none();
  const py::ssize_t stride = static_cast<py::ssize_t>(sizeof(float)) * par->GetDataTypeCount();
  // The view starts column floats into the rows and steps one row width at a time. Column 1 of
  // width-3 rows reads floats 1, 4, 7 and so on.
  py::array_t<float> array({static_cast<py::ssize_t>(par->count)}, {stride}, RowsOf(par) + column,
                           RowsKeeper(rows));
  MakeReadOnly(array);
  return std::move(array);
}

void BindPartial(py::module_& m) {
  py::class_<ZTPyPartial>(m, "Partial",
                          "One partial of a PartialSet: a time-ordered series of breakpoints, each with time "
                          "(s), frequency (Hz), amplitude (linear) and, where the set has them, phase "
                          "(radians) and noise. The arrays view the set's rows without copying and are "
                          "read-only; change a set through its edit operations or build a new one with "
                          "PartialSet.from_arrays. A partial shows the set as it was when it was taken.")
      .def("__len__", [](const ZTPyPartial& p) { return p.par->count; })
      .def_property_readonly(
          "time", [](const ZTPyPartial& p) { return ColumnView(p.rows, p.par, 0); },
          (std::string("Time in seconds") + kColumnDoc).c_str())
      .def_property_readonly(
          "frequency", [](const ZTPyPartial& p) { return ColumnView(p.rows, p.par, 1); },
          (std::string("Frequency in Hz") + kColumnDoc).c_str())
      .def_property_readonly(
          "amplitude", [](const ZTPyPartial& p) { return ColumnView(p.rows, p.par, 2); },
          (std::string("Linear amplitude") + kColumnDoc).c_str())
      .def_property_readonly(
          "phase", [](const ZTPyPartial& p) { return ColumnView(p.rows, p.par, 3); },
          (std::string("Phase in radians (None when the set has no phases)") + kColumnDoc).c_str())
      .def_property_readonly(
          "noise", [](const ZTPyPartial& p) { return ColumnView(p.rows, p.par, 4); },
          (std::string("Noise (bandwidth) value (None when the set has none)") + kColumnDoc).c_str())
      .def_property_readonly("rows", &RowsView,
                             "Every value of every breakpoint as a read-only (breakpoints, values) float32 "
                             "array viewing the set's rows without copying.")
      .def_property_readonly("selected", &SelectedMask,
                             "Which breakpoints are selected, as a new boolean array (a copy).")
      .def_property_readonly(
          "harmonic", [](const ZTPyPartial& p) { return p.par->harmonic; },
          "Which harmonic of the fundamental the partial follows (1 = the fundamental, 2 = the octave "
          "above, ...), as the harmonic analysis numbers them; 0 when it follows none.")
      .def_property_readonly(
          "index", [](const ZTPyPartial& p) { return p.index; },
          "The partial's position in its set when it was taken.")
      .def_property_readonly(
          "start_time", [](const ZTPyPartial& p) { return p.par->startTime; },
          "Time of the first breakpoint, s.")
      .def_property_readonly(
          "end_time", [](const ZTPyPartial& p) { return p.par->endTime; }, "Time of the last breakpoint, s.")
      .def_property_readonly(
          "min_frequency", [](const ZTPyPartial& p) { return p.par->minFreq; }, "Lowest frequency, Hz.")
      .def_property_readonly(
          "max_frequency", [](const ZTPyPartial& p) { return p.par->maxFreq; }, "Highest frequency, Hz.")
      .def("__repr__", [](const ZTPyPartial& p) {
        char text[160];
        // snprintf cuts the text to fit the buffer rather than writing past it.
        std::snprintf(text, sizeof text, "<zolta.Partial %d: %d breakpoints, %.3f-%.3f s, %.1f-%.1f Hz>",
                      p.index, p.par->count, static_cast<double>(p.par->startTime),
                      static_cast<double>(p.par->endTime), static_cast<double>(p.par->minFreq),
                      static_cast<double>(p.par->maxFreq));
        return std::string(text);
      });
}
