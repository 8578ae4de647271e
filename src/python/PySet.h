#pragma once
// What a zolta.PartialSet holds: the core's partial set with its document
// information, sample rate and clipboard.
//
// The arrays the module hands out view the set's rows without copying, so
// they share the rows (ZTSetRows) with the set. A change to a set whose
// rows are still viewed works on a whole copy (CopyWholeSet): the arrays
// keep showing the set as it was when they were taken, and never point
// into freed rows.

#include "model/PartialSet.h"
#include "model/PropertyMap.h"

#include <pybind11/pybind11.h>

#include <memory>
#include <string>
#include <thread>

namespace py = pybind11;

struct ZTSetRows {
  std::unique_ptr<ZT_ParSet> set;
};

class ZTPySet {
public:
  ZTPySet();
  explicit ZTPySet(std::unique_ptr<ZT_ParSet> set);

  std::shared_ptr<ZTSetRows> rows;
  ZTPropertyMap info;
  double sampleRate = 44100.0;
  std::string source; // the file it was read from or analysed, or empty
  std::unique_ptr<ZT_ParSet> clipboard;

  // The set, for reading. Raises RuntimeError while another thread's call
  // has it busy.
  const ZT_ParSet& Set() const;
  // The set for a change: copied first while arrays view its rows.
  std::unique_ptr<ZT_ParSet>& ForChange();

  // Marks the set busy for a call that releases the interpreter lock, so
  // that another thread's call on the same set is refused (RuntimeError)
  // rather than racing with it. With the lock held.
  class Busy {
  public:
    explicit Busy(const ZTPySet& set);
    ~Busy() { set_.busy_ = false; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

  private:
    const ZTPySet& set_;
  };

private:
  void RefuseWhenBusy() const;
  // Read and written with the interpreter lock held.
  mutable bool busy_ = false;
  mutable std::thread::id owner_;
};

// The information entries as a dict (numbers, booleans and strings), and
// back.
py::dict InfoToDict(const ZTPropertyMap& info);
ZTPropertyMap InfoFromDict(const py::dict& dict);

// The zolta.PartialSet object of a set just made.
py::object WrapSet(std::unique_ptr<ZTPySet> set);
