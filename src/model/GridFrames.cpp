#include "model/GridFrames.h"

#include "model/PartialSet.h"

#include <cstring>
#include <limits>

namespace {
// Rows go to a staging block first and on to the partials a few frames at
// a time: writing each frame straight into thousands of partials touches a
// different page per partial, and the address translations cost more than
// the rest of the frame's work.
constexpr unsigned kStagedFrames = 16;
} // namespace

ZTGridSetBuilder::~ZTGridSetBuilder() {
  Store();
  for (ZT_Par* partial : partials_) partial->count = static_cast<int>(stored_);
}

bool ZTGridSetBuilder::Begin(unsigned partials, unsigned frames, double) {
  if (frames > static_cast<unsigned>(std::numeric_limits<int>::max()) ||
      partials > static_cast<unsigned>(std::numeric_limits<int>::max()))
    return false;
  frames_ = frames;
  partials_.reserve(partials);
  for (unsigned k = 0; k < partials; ++k) {
    ZT_Par* partial = new ZT_Par(4, static_cast<int>(frames));
    set_.AppendElem(partial);
    partials_.push_back(partial);
  }
  // The storage was sized for every frame up front, so these pointers stay
  // valid for the whole run.
  nextRow_.resize(partials);
  for (unsigned k = 0; k < partials; ++k) nextRow_[k] = partials_[k]->data;
  staged_.assign(static_cast<std::size_t>(partials) * kStagedFrames * 4, 0.0f);
  return true;
}

bool ZTGridSetBuilder::Frame(float time, const float* frequency, const float* amplitude, const float* phase) {
  if (received_ >= frames_) return false;
  const unsigned slot = received_ % kStagedFrames;
  const std::size_t partials = partials_.size();
  for (std::size_t k = 0; k < partials; ++k) {
    float* row = staged_.data() + (k * kStagedFrames + slot) * 4;
    row[0] = time;
    row[1] = frequency[k];
    row[2] = amplitude[k];
    row[3] = phase[k];
  }
  ++received_;
  if (slot + 1 == kStagedFrames) Store();
  return true;
}

bool ZTGridSetBuilder::End() {
  Store();
  for (ZT_Par* partial : partials_) partial->count = static_cast<int>(stored_);
  return true;
}

void ZTGridSetBuilder::Store() {
  const unsigned held = received_ - stored_;
  if (held == 0) return;
  const std::size_t values = static_cast<std::size_t>(held) * 4;
  for (std::size_t k = 0; k < partials_.size(); ++k) {
    std::memcpy(nextRow_[k], staged_.data() + k * kStagedFrames * 4, sizeof(float) * values);
    nextRow_[k] += values;
  }
  stored_ = received_;
}
