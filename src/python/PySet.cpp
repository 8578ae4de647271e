/*
 * Shares and guards a PartialSet's rows and converts its information entries. Arrays share the
 * rows through the shared pointer. ForChange copies the whole set whenever anything else still
 * shares it. Busy and RefuseWhenBusy refuse other threads while one call runs without the
 * interpreter lock.
 */
#include "python/PySet.h"

#include "model/SetCopy.h"
#include "python/PythonHost.h"

#include <stdexcept>

ZTPySet::ZTPySet() : ZTPySet(std::make_unique<ZT_ParSet>()) {}

ZTPySet::ZTPySet(std::unique_ptr<ZT_ParSet> set) : rows(std::make_shared<ZTSetRows>()) {
  rows->set = std::move(set);
}

void ZTPySet::RefuseWhenBusy() const {
  // The owning thread passes, so the call that marked the set busy can still read it.
  if (busy_ && owner_ != std::this_thread::get_id())
    throw std::runtime_error("the partial set is in use by another thread");
}

const ZT_ParSet& ZTPySet::Set() const {
  RefuseWhenBusy();
  return *rows->set;
}

std::unique_ptr<ZT_ParSet>& ZTPySet::ForChange() {
  RefuseWhenBusy();
  // E.g. a use count of 2 while a partial's arrays hold the rows: the set gets a full copy, and
  // the old rows stay with the viewers.
  if (rows.use_count() > 1) {
    auto copy = std::make_shared<ZTSetRows>();
    copy->set = CopyWholeSet(*rows->set);
    rows = std::move(copy);
  }
  return rows->set;
}

ZTPySet::Busy::Busy(const ZTPySet& set) : set_(set) {
  set.RefuseWhenBusy();
  set.busy_ = true;
  set.owner_ = std::this_thread::get_id();
}

py::dict InfoToDict(const ZTPropertyMap& info) {
  py::dict dict;
  for (const auto& entry : info) {
    const wxVariant& value = entry.second;
    const wxString type = value.GetType();
    py::str key(Utf8(entry.first));
    // Any variant type other than double, long or bool is stored as its text form.
    if (type == "double")
      dict[key] = value.GetDouble();
    else if (type == "long")
      dict[key] = value.GetLong();
    else if (type == "bool")
      dict[key] = value.GetBool();
    else
      dict[key] = py::str(Utf8(value.MakeString()));
  }
  return dict;
}

ZTPropertyMap InfoFromDict(const py::dict& dict) {
  ZTPropertyMap info;
  for (const auto& item : dict) {
    const wxString key = wxString::FromUTF8(py::str(item.first).cast<std::string>());
    py::handle value = item.second;
    // bool is tested before int because Python's bool is a subclass of int; otherwise True would
    // be stored as the long 1.
    if (py::isinstance<py::bool_>(value))
      info[key] = wxVariant(value.cast<bool>());
    else if (py::isinstance<py::int_>(value))
      info[key] = wxVariant(value.cast<long>());
    else if (py::isinstance<py::float_>(value))
      info[key] = wxVariant(value.cast<double>());
    else
      info[key] = wxVariant(wxString::FromUTF8(py::str(value).cast<std::string>()));
  }
  return info;
}

py::object WrapSet(std::unique_ptr<ZTPySet> set) { return py::cast(std::move(set)); }
