#pragma once
// Saving grid frames (model/GridFrames.h) as an SDIF document while they
// are made: the bytes that SaveDocumentData writes for the set a
// ZTGridSetBuilder would build from the same frames, without that set ever
// being held. A grid's frames are the document layout's frames, one row
// per partial at the frame's own time, so each frame can go out as soon as
// it comes. The rows are put into file order and written on a second
// thread, so that the producer's work and the system's writing overlap;
// a bounded queue of frames lies between them.

#include "model/GridFrames.h"
#include "model/PropertyMap.h"

#include <wx/string.h>

#include <memory>

class ZTSdifGridSave final : public ZTGridFrameSink {
public:
  // Will write path through a temporary file in its folder, as
  // SaveDocumentData does; Begin adds Save's entries to info
  // (AddDocumentSaveEntries) and writes it to the 1NVT frame.
  ZTSdifGridSave(const wxString& path, ZTPropertyMap& info);
  // Without a successful End, the temporary file is removed and path keeps
  // its content.
  ~ZTSdifGridSave() override;
  ZTSdifGridSave(const ZTSdifGridSave&) = delete;
  ZTSdifGridSave& operator=(const ZTSdifGridSave&) = delete;

  // Opens the temporary file and writes the document's headers. False
  // (logged) when that fails.
  bool Begin(unsigned partials, unsigned frames, double sampleRate) override;
  // Queues the frame for writing. False after a failed write (logged), and
  // when the frame's time is not finite or does not rise past the previous
  // frame's (NotAGrid).
  bool Frame(float time, const float* frequency, const float* amplitude, const float* phase) override;
  // Waits until every frame is written, closes the file and puts it in
  // place of path. False (logged) when any of that failed.
  bool End() override;

  // True when a frame's time did not rise strictly past the one before or
  // was not finite: the document layout then arranges the rows otherwise,
  // and whoever made the frames saves them as a set instead. Nothing is
  // written under path.
  bool NotAGrid() const { return notGrid_; }
  // True when opening, writing, closing or putting the file in place
  // failed (the reason is logged).
  bool WriteFailed() const { return writeFailed_; }

private:
  class Writer; // the second thread and the queue of frames it writes
  wxString path_;
  ZTPropertyMap& info_;
  std::unique_ptr<Writer> writer_;
  float lastTime_ = 0.0f;
  bool started_ = false;
  bool notGrid_ = false;
  bool writeFailed_ = false;
};
