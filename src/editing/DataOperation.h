#pragma once
// The operations an undo step is made of. Each takes a partial set one
// part of the way back (undo side) or forward (redo side). Partial data is
// not held in memory: edit and insert operations write the partials they
// need as flattened records into a cache file and read them back when
// performed. Remove and select operations hold only indices and
// selections. Main thread only; Perform runs while the set's lock is held.

#include "model/PartialSet.h"
#include "model/RangeSet.h"

#include <cstdio>
#include <utility>
#include <vector>

class ZTDataOperation {
public:
  virtual ~ZTDataOperation() = default;
  // Captures what Perform needs from set. index: a partial's index, or -1
  // for the partials with a selection, -2 for every partial (edit and
  // insert operations); ignored by select operations. False when the
  // capture could not be written.
  virtual bool Record(ZT_ParSet* set, int index) = 0;
  virtual bool Perform(ZT_ParSet* set) = 0;
  // Position of the operation's records in its cache file, -1 for
  // operations without records.
  virtual long FileOffset() const = 0;
};

// Removes (and deletes) the partial at the recorded index.
class ZTDataRemoveOperation : public ZTDataOperation {
public:
  bool Record(ZT_ParSet* set, int index) override;
  bool Perform(ZT_ParSet* set) override;
  long FileOffset() const override { return -1; }

private:
  int index_ = -1;
};

// Writes partials as flattened records to file when recorded; performing
// replaces the partials at the stored indices with the records read back.
class ZTDataEditOperation : public ZTDataOperation {
public:
  explicit ZTDataEditOperation(FILE* file) : file_(file) {}
  bool Record(ZT_ParSet* set, int index) override;
  bool Perform(ZT_ParSet* set) override;
  long FileOffset() const override { return offset_; }

protected:
  // Seeks to the records and reads them back, inserting (replace false) or
  // replacing; name prefixes the logged failures.
  bool ReadBack(ZT_ParSet* set, bool replace, const char* name);

  FILE* file_;
  long offset_ = -1;
  int count_ = 0;
};

// As the edit operation, but performing inserts the records at their
// stored indices.
class ZTDataInsertOperation : public ZTDataEditOperation {
public:
  using ZTDataEditOperation::ZTDataEditOperation;
  bool Perform(ZT_ParSet* set) override;
};

// A snapshot of every non-empty selection; performing restores those that
// still fit their partials and refreshes the set's selection summary.
class ZTDataSelectOperation : public ZTDataOperation {
public:
  bool Record(ZT_ParSet* set, int index) override;
  bool Perform(ZT_ParSet* set) override;
  long FileOffset() const override { return -1; }

private:
  std::vector<std::pair<int, ZT_ParSelection>> selections_;
};
