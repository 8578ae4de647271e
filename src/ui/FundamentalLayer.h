#pragma once
// ZTFundamentalLayer: the fundamental drawn over one document's partials
// (View > Show Fundamental), and the session state that goes with it.
//
// The fundamental of a sound is computed on a worker thread, like the
// spectrogram's pictures: the worker reads the sound itself and tracks it
// with the core's thread-safe tracking (analysis/FundamentalTracker.h); the
// window stays free meanwhile and the status bar shows the progress. A new
// request cancels the running one; Escape (Cancel) stops it. A fundamental
// computed elsewhere (estimated from the partials, on the main thread) is
// handed over with SetTrack.
//
// Paint draws the voiced frames only: a line through the frames of each
// voiced stretch, broken where the voicing stops, over the partials.
//
// Threads: every member function is for the main thread. The destructor
// cancels and joins the worker, so no result outlives the layer.

#include "model/FundamentalTrack.h"
#include "render/ViewMath.h"

#include <wx/event.h>
#include <wx/pen.h>
#include <wx/gdicmn.h>
#include <wx/graphics.h>
#include <wx/string.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class ZTFundamentalLayer : public wxEvtHandler {
public:
  // repaint redraws the view; status writes the document's status bar;
  // failed is told why a sound could not be tracked (the layer is hidden
  // by then).
  ZTFundamentalLayer(std::function<void()> repaint, std::function<void(const wxString&)> status,
                     std::function<void(const wxString&)> failed);
  ~ZTFundamentalLayer() override;

  bool Shown() const { return shown_; }
  void SetShown(bool shown);

  // Tracks the fundamental of the sound at path (bytes in the file
  // system's encoding; channel 0-based, or kSpectrogramMix for the sum),
  // from fminHz to fmaxHz, on the worker thread, from startTime seconds
  // into the sound (the track's time 0, as the partials' time 0 is the
  // start of the region analysed), reading at most endTime seconds from
  // there (0: to the end) and never more than kMaxTrackedSeconds. Nothing
  // is done when that is what the layer holds or computes now.
  void FromSound(const std::string& path, int channel, double fminHz, double fmaxHz, double startTime,
                 double endTime);
  // Takes a fundamental computed elsewhere; source names it (for Source()),
  // basis is what it was computed from (for Basis(); compared, never
  // followed).
  void SetTrack(const ZTFundamentalTrack& track, const wxString& source, const void* basis = nullptr);
  const void* Basis() const { return basis_; }

  const ZTFundamentalTrack& Track() const { return track_; }
  // What the track was made from: the sound's path, or the name SetTrack
  // was given; empty while none is held.
  const wxString& Source() const { return source_; }
  // The worker computes for the latest request.
  bool Busy() const { return running_; }
  // Stops the running computation; true when one ran. The layer is hidden.
  bool Cancel();
  // Drops the track (the next showing computes it again).
  void Forget();

  // Draws the voiced frames for mapping m over a view of size client.
  void Paint(wxGraphicsContext& gc, const ZTViewMapping& m, const wxSize& client) const;
  // Changes whenever what Paint draws may have changed.
  std::uint64_t Stamp() const { return stamp_; }

  // Longest stretch of a sound tracked (the first part of a longer one).
  static constexpr double kMaxTrackedSeconds = 1800.0;
  // The line's colour and width.
  static wxColour LineColour() { return wxColour(0, 150, 60); }
  static constexpr double kLineWidth = 2.0;
  // Worker threads alive in the process (a closed document leaves none).
  static int LiveWorkers() { return sLiveWorkers.load(); }

private:
  struct Request {
    std::string path;
    int channel = 0;
    double fminHz = 0.0, fmaxHz = 0.0, startTime = 0.0, endTime = 0.0;
    bool operator==(const Request& o) const {
      return path == o.path && channel == o.channel && fminHz == o.fminHz && fmaxHz == o.fmaxHz &&
             startTime == o.startTime && endTime == o.endTime;
    }
  };
  struct Result {
    std::uint64_t job = 0;
    bool done = false;
    wxString problem; // empty on success or cancel
    bool truncated = false;
    ZTFundamentalTrack track;
  };

  void StopWorker();
  void OnResult(wxThreadEvent& event);
  void OnProgress(wxThreadEvent& event);
  static Result Compute(const Request& request, std::uint64_t job, const std::atomic<bool>& cancel,
                        const std::function<void(double)>& progress);

  bool shown_ = false;
  ZTFundamentalTrack track_;
  wxString source_;
  const void* basis_ = nullptr;
  Request held_;   // what track_ was computed from (a sound)
  Request wanted_; // what runs or ran last
  bool haveHeld_ = false;
  bool running_ = false;
  std::uint64_t stamp_ = 1;
  std::uint64_t job_ = 0;

  std::function<void()> repaint_;
  std::function<void(const wxString&)> status_;
  std::function<void(const wxString&)> failed_;

  std::thread thread_;
  std::atomic<bool> cancel_{false};
  static std::atomic<int> sLiveWorkers;
};
