#pragma once
// ZTSpectrogramUnderlay: the spectrogram drawn under one document's
// partials, and the session state that goes with it (shown or not, source
// or residual, the sound the user chose, the residual's temporary file).
//
// The view calls Paint on every redraw. Paint draws at once the best
// picture it holds for the mapping: one computed at the view's zoom that
// covers the visible area, drawn pixel for pixel; else, while that one is
// computed, another zoom's picture scaled into place. When no picture at
// the view's zoom covers the visible area it asks the worker thread for one
// a little wider than the view (so that short scrolls reuse it). A new
// request supersedes and cancels the running one. Pictures keep their
// levels, so a change of colour preferences recolours without a new
// transform; a few of them are cached (most recent first, within a cell
// budget) and all are dropped with the source or the underlay.
//
// Threads: every member function is for the main thread. The worker thread
// calls ComputeSpectrogram and nothing else (no host services, no
// windows); its results come back as events to this handler. The
// destructor cancels and joins the worker, so no result outlives it.

#include "analysis/Spectrogram.h"
#include "formats/OwnedTempFile.h"
#include "render/ViewMath.h"

#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/string.h>
#include <wx/timer.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// One computed picture: its levels, the zoom and area (virtual pixels: the
// mapping's scroll at 0) it was computed for, and its colours: made by the
// worker with the preferences of the request, turned into the drawing
// library's own form at the first draw (so that a redraw only composites
// them), and made again from the levels after a change of preferences.
struct ZTUnderlayPicture {
  ZTViewMapping zoom; // scrollX and scrollY are 0
  wxRect area;        // virtual pixels
  unsigned generation = 0;
  ZTSpectrogram levels;
  wxImage image; // colours not yet drawn
  wxGraphicsBitmap bitmap;
  long colourMap = -1; // of image or bitmap; -1: none made
  double floorDb = 0.0, rangeDb = 0.0;
};

// Whether a and b place times and frequencies on the same virtual pixels.
bool SameZoom(const ZTViewMapping& a, const ZTViewMapping& b);

// The colour image of levels through colour map map (0 grey, 1 viridis)
// from floorDb over rangeDb, lightened toward white so that the partials'
// grey and red lines stay readable on top. Any thread.
wxImage UnderlayImage(const ZTSpectrogram& levels, long map, double floorDb, double rangeDb);

// Gives picture its bitmap in the current colour preferences: from its
// image when that has them, else made again from its levels.
void ColourUnderlayPicture(wxGraphicsContext& gc, ZTUnderlayPicture& picture);

// Draws picture into gc for mapping m (client pixels, a view of size
// client): pixel for pixel when it was made at m's zoom, else scaled.
void DrawUnderlayPicture(wxGraphicsContext& gc, ZTUnderlayPicture& picture, const ZTViewMapping& m,
                         const wxSize& client);

class ZTSpectrogramUnderlay : public wxEvtHandler {
public:
  // repaint redraws the view; readStatus and writeStatus read and write
  // the document's status bar (the text that was there comes back when a
  // long picture's progress is over); failed is told why the source could
  // not be read (the caller switches the underlay off and says so).
  ZTSpectrogramUnderlay(std::function<void()> repaint, std::function<wxString()> readStatus,
                        std::function<void(const wxString&)> writeStatus,
                        std::function<void(const wxString&)> failed);
  ~ZTSpectrogramUnderlay() override;

  // The session's state, kept by the document's commands: whether the
  // underlay is shown, whether it shows the residual instead of the source,
  // the sound the user chose (if any), the source the document named when
  // it was shown, and the residual's sound file (owned: removed with the
  // underlay or when replaced).
  bool Shown() const { return shown_; }
  void SetShown(bool shown) { shown_ = shown; }
  bool ShowsResidual() const { return residual_; }
  void SetShowsResidual(bool residual) { residual_ = residual; }
  const wxString& ChosenPath() const { return chosenPath_; }
  void SetChosenPath(const wxString& path) { chosenPath_ = path; }
  const wxString& SourceName() const { return sourceName_; }
  void SetSourceName(const wxString& name) { sourceName_ = name; }
  const wxString& ResidualPath() const { return residualFile_.Path(); }
  // Takes the file at path as the residual's, removing the previous one.
  void AdoptResidualFile(const wxString& path) { residualFile_.Reset(path); }

  // The sound shown: path (bytes in the file system's encoding), channel
  // (0-based or kSpectrogramMix), its length (s) and sample rate (Hz).
  // A different sound drops every picture and cancels the running job.
  void SetSource(const std::string& path, int channel, double duration, double sampleRate);
  const std::string& SourcePath() const { return path_; }

  // Draws the underlay (when shown and a source is set) under the partials
  // of a view of size client drawn through m; asks for a better picture
  // when needed.
  void Paint(wxGraphicsContext& gc, const ZTViewMapping& m, const wxSize& client);

  // Changes whenever what Paint draws may have changed (a new picture, a
  // new source, shown or hidden).
  std::uint64_t Stamp() const { return stamp_; }
  // A picture is being computed for the latest request.
  bool Busy() const { return state_ == State::kRunning; }
  // The running request's fraction done.
  double Progress() const { return progress_.load(); }
  // Stops the running request (Escape); true when one ran. The area it was
  // for is not asked for again until the view moves.
  bool Cancel();
  size_t CachedPictures() const { return cache_.size(); }
  // The level (dB) of the newest picture of the shown sound at time t (s)
  // and frequency f (Hz); NaN where it has none.
  float LevelAt(double t, double f) const;
  // Worker threads alive in the process (a closed document leaves none).
  static int LiveWorkers() { return sLiveWorkers.load(); }

private:
  enum class State { kNone, kRunning, kDone, kCancelled, kFailed };
  struct Job {
    std::uint64_t id = 0;
    ZTSpectrogramRequest request;
    ZTViewMapping zoom;
    wxRect area;
    unsigned generation = 0;
    long colourMap = 0;
    double floorDb = 0.0, rangeDb = 0.0;
  };
  struct Result {
    Job job;
    ZTSpectrogram levels;
    wxImage image;
  };

  void Request(const ZTViewMapping& zoom, const wxRect& area);
  void Worker();
  void StopWorker();
  void OnResult(wxThreadEvent& event);
  void OnTimer(wxTimerEvent& event);
  void Finished();
  void DropPictures();

  bool shown_ = false;
  bool residual_ = false;
  wxString chosenPath_;
  wxString sourceName_;
  ZTOwnedTempFile residualFile_;

  std::function<void()> repaint_;
  std::function<wxString()> readStatus_;
  std::function<void(const wxString&)> status_;
  std::function<void(const wxString&)> failed_;

  std::string path_;
  int channel_ = kSpectrogramMix;
  double duration_ = 0.0, sampleRate_ = 0.0;
  unsigned generation_ = 0;
  std::uint64_t stamp_ = 1;
  std::deque<std::unique_ptr<ZTUnderlayPicture>> cache_;

  // The latest request, what became of it.
  Job last_;
  State state_ = State::kNone;
  bool progressShown_ = false;
  wxString savedStatus_; // the status bar's text before the progress
  wxTimer timer_;

  // Shared with the worker.
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::unique_ptr<Job> pending_; // guarded by mutex_
  bool quit_ = false;            // guarded by mutex_
  std::atomic<std::uint64_t> wanted_{0};
  std::atomic<double> progress_{0.0};
  std::uint64_t nextId_ = 0;
  static std::atomic<int> sLiveWorkers;
};
