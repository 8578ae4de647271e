#pragma once
// What the graph view needs from the document it shows: the edits its
// mouse tools make and the undo steps around them, the playback marker,
// the spectrogram underlay and the fundamental, the modified mark, the command states and the
// status bar. The document window implements it; the view sees nothing
// else of the window.

#include <wx/string.h>

#include <vector>

class ZT_Par;
class ZTSpectrogramUnderlay;
class ZTFundamentalLayer;

class ZTViewDocument {
public:
  // The value edits and their undo bracket (see ZTDocument).
  virtual void RecordEditUndoRedo(int phase, bool all) = 0;
  virtual bool DoTranspose(float ratio, bool all) = 0;
  virtual bool DoShiftTimeFreq(float dt, float df, bool rebuildTimeIndex, bool all) = 0;
  virtual bool DoShiftFreq(float df, bool all) = 0;
  virtual bool DoShiftTime(float dt, bool rebuildTimeIndex, bool all) = 0;
  virtual bool DoScaleTime(float factor, bool rebuildTimeIndex, bool shiftFollowing, bool all,
                           bool& followersCollected, std::vector<int>& followers) = 0;
  // The undo bracket of a drag of one partial's breakpoints: phase 0 before
  // the drag starts, 1 after it ends, as one undo step in this document's
  // history whichever window is active meanwhile.
  virtual void RecordPartialEdit(int partial, int phase) = 0;
  // Adds a copy of p, selected, as one undo step; takes p.
  virtual void AddPartial(ZT_Par* p) = 0;
  virtual void SetDirty(bool dirty) = 0;

  virtual float MarkerTime() const = 0;
  virtual void SetMarkerTimeValue(float t) = 0;
  virtual ZTSpectrogramUnderlay* Underlay() const = 0;
  // The fundamental drawn over the partials, or none.
  virtual ZTFundamentalLayer* Fundamental() const { return nullptr; }

  // Brings the command states up to date.
  virtual void DoEnableDisableUI() = 0;
  // Shows text in the document's status bar.
  virtual void ShowStatusText(const wxString& text) = 0;

protected:
  ~ZTViewDocument() = default;
};
