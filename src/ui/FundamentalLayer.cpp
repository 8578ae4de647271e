/*
 * Computes the fundamental of a sound on one worker thread at a time and draws it over the
 * partials. FromSound runs Compute on that thread, and Compute posts throttled progress and a
 * final result as wxThreadEvents to the layer. OnProgress and OnResult handle these on the main
 * thread and drop any whose job number is no longer job_. The worker and the main thread share
 * only cancel_, the sLiveWorkers count and the posted events; StopWorker sets cancel_ and joins
 * before any new worker starts. stamp_ grows whenever the track or its visibility changes, and
 * Paint strokes the voiced stretches.
 */
#include "ui/FundamentalLayer.h"

#include "analysis/FundamentalTracker.h"
#include "analysis/Spectrogram.h"
#include "host/Clock.h"
#include "soundfile/SoundInput.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Raised on the main thread just before a worker starts and lowered by that worker after it queues
// its result.
std::atomic<int> ZTFundamentalLayer::sLiveWorkers{0};

namespace {

// Ids that route the two kinds of wxEVT_THREAD event to their handlers.
enum { kResultEvent = 1, kProgressEvent = 2 };

// Share of the progress given to reading the sound; the tracking has the
// rest.
constexpr double kReadShare = 0.2;
// Frames read per call; the interleaved block buffer is this times the channel count.
constexpr sf_count_t kReadBlockFrames = 65536;

} // namespace

ZTFundamentalLayer::ZTFundamentalLayer(std::function<void()> repaint, std::function<void(const wxString&)> status,
                                       std::function<void(const wxString&)> failed)
    : repaint_(std::move(repaint)), status_(std::move(status)), failed_(std::move(failed)) {
  Bind(wxEVT_THREAD, &ZTFundamentalLayer::OnResult, this, kResultEvent);
  Bind(wxEVT_THREAD, &ZTFundamentalLayer::OnProgress, this, kProgressEvent);
}

ZTFundamentalLayer::~ZTFundamentalLayer() { StopWorker(); }

// The stamp changes only on a real change, so redraw checks keyed on it are not triggered for
// nothing.
void ZTFundamentalLayer::SetShown(bool shown) {
  if (shown_ == shown) return;
  shown_ = shown;
  ++stamp_;
}

// Setting cancel_ makes Compute stop at its next check, and join waits for that. Clearing it
// afterwards lets the next worker start uncancelled. A result the joined worker already queued
// stays queued, so callers that must ignore it also raise job_.
void ZTFundamentalLayer::StopWorker() {
  cancel_ = true;
  if (thread_.joinable()) thread_.join();
  cancel_ = false;
  running_ = false;
}

void ZTFundamentalLayer::FromSound(const std::string& path, int channel, double fminHz, double fmaxHz,
                                   double startTime, double endTime) {
  Request request{path, channel, fminHz, fmaxHz, startTime, endTime};
  // A request equal to the held track, or to the one already running, starts nothing, so repeated
  // showing of the same sound costs nothing.
  if ((haveHeld_ && request == held_) || (running_ && request == wanted_)) return;
  StopWorker();
  wanted_ = request;
  running_ = true;
  const std::uint64_t job = ++job_;
  status_("Fundamental: reading the sound...");
  ++sLiveWorkers;
  // The thread captures this; the destructor's StopWorker joins it first, so the layer outlives
  // it.
  thread_ = std::thread([this, request, job] {
    std::uint64_t lastReport = 0;
    // At most one progress event per 150 ms. Because lastReport starts at 0, the first call
    // reports. The percentage is rounded: 0.236 gives 24.
    auto progress = [&](double fraction) {
      const std::uint64_t now = GetMilliseconds();
      if (now - lastReport < 150) return;
      lastReport = now;
      auto* event = new wxThreadEvent(wxEVT_THREAD, kProgressEvent);
      event->SetInt(static_cast<int>(fraction * 100.0 + 0.5));
      event->SetExtraLong(static_cast<long>(job));
      wxQueueEvent(this, event);
    };
    auto result = std::make_shared<Result>(Compute(request, job, cancel_, progress));
    auto* event = new wxThreadEvent(wxEVT_THREAD, kResultEvent);
    event->SetPayload(result);
    wxQueueEvent(this, event);
    // Lowered only after the result is queued, so the count reaches zero only once no event is
    // left to post.
    --sLiveWorkers;
  });
}

ZTFundamentalLayer::Result ZTFundamentalLayer::Compute(const Request& request, std::uint64_t job,
                                                       const std::atomic<bool>& cancel,
                                                       const std::function<void(double)>& progress) {
  Result result;
  result.job = job;
  SF_INFO info{};
  ZTSoundFilePtr file = OpenSoundFileForReading(request.path.c_str(), info);
  if (!file || info.channels < 1 || info.samplerate < 1) {
    result.problem = "the sound cannot be read";
    return result;
  }
  // From where the partials' time 0 lies, only as far as they reach (and
  // a bound on the memory taken).
  const auto first = static_cast<sf_count_t>(std::max(0.0, request.startTime) * info.samplerate);
  if (first >= info.frames) {
    result.problem = "the sound ends before the partials begin";
    return result;
  }
  if (first > 0 && sf_seek(file.get(), first, SEEK_SET) < 0) {
    result.problem = "the sound cannot be read";
    return result;
  }
  sf_count_t frames = info.frames - first;
  // The request's end plus one second, capped at kMaxTrackedSeconds. With endTime 10 at 44100 Hz,
  // the limit is 11 s, or 485100 frames.
  const double longest =
      request.endTime > 0.0 ? std::min(request.endTime + 1.0, kMaxTrackedSeconds) : kMaxTrackedSeconds;
  const auto limit = static_cast<sf_count_t>(longest * info.samplerate);
  if (frames > limit) {
    frames = limit;
    // Flagged only when the cap, not the requested end, cut the sound, so a request for 10 s is
    // not reported as truncated.
    result.truncated = request.endTime <= 0.0 || request.endTime + 1.0 > kMaxTrackedSeconds;
  }
  if (frames < 1) {
    result.problem = "the sound holds no samples";
    return result;
  }
  const int channels = info.channels;
  // An out-of-range channel falls back to the mix of all channels.
  const int channel = request.channel >= 0 && request.channel < channels ? request.channel : kSpectrogramMix;
  std::vector<float> samples(static_cast<size_t>(frames));
  std::vector<float> block(static_cast<size_t>(kReadBlockFrames) * channels);
  sf_count_t done = 0;
  while (done < frames) {
    // A cancelled result has done false and an empty problem, so OnResult drops it without a
    // message.
    if (cancel) return result;
    const sf_count_t want = std::min(kReadBlockFrames, frames - done);
    const sf_count_t got = sf_readf_float(file.get(), block.data(), want);
    // A short or failed read ends the loop; the samples are then cut to what was read.
    if (got <= 0) break;
    for (sf_count_t i = 0; i < got; ++i) {
      const float* frame = block.data() + i * channels;
      float v = 0.0f;
      if (channel == kSpectrogramMix) {
        for (int c = 0; c < channels; ++c) v += frame[c];
        // The mix is the channels' average: stereo 0.2 and 0.6 give 0.4.
        v /= static_cast<float>(channels);
      } else {
        v = frame[channel];
      }
      samples[static_cast<size_t>(done + i)] = v;
    }
    done += got;
    progress(kReadShare * static_cast<double>(done) / static_cast<double>(frames));
  }
  samples.resize(static_cast<size_t>(done));
  ZTFundamentalSettings settings;
  settings.fminHz = request.fminHz;
  settings.fmaxHz = request.fmaxHz;
  const wxString problem = FundamentalSettingsProblem(settings, info.samplerate);
  if (!problem.empty()) {
    result.problem = problem;
    return result;
  }
  const bool tracked = TrackFundamental(samples.data(), samples.size(), info.samplerate, settings, result.track,
                                        [&](double fraction) {
                                          // Tracking fills the remaining 80 %: halfway through it
                                          // reports 0.2 + 0.8 × 0.5 = 0.6, or 60 %. Returning
                                          // false asks the tracker to stop.
                                          progress(kReadShare + (1.0 - kReadShare) * fraction);
                                          return !cancel.load();
                                        });
  result.done = tracked && !cancel;
  if (!tracked && !cancel) result.problem = "the fundamental could not be tracked";
  return result;
}

void ZTFundamentalLayer::OnProgress(wxThreadEvent& event) {
  // Progress from an older job, or arriving after the layer stopped running, is ignored.
  if (static_cast<std::uint64_t>(event.GetExtraLong()) != job_ || !running_) return;
  status_(wxString::Format("Fundamental: computing... %d%%  (Escape stops)", event.GetInt()));
}

void ZTFundamentalLayer::OnResult(wxThreadEvent& event) {
  const auto result = event.GetPayload<std::shared_ptr<Result>>();
  // This worker posted its result as its last step, so the join returns quickly.
  if (!result || result->job != job_) return; // superseded
  if (thread_.joinable()) thread_.join();
  running_ = false;
  // A failure hides the layer before telling failed_. A cancel, having no problem, changes nothing
  // more.
  if (!result->done) {
    if (!result->problem.empty()) {
      SetShown(false);
      failed_(result->problem);
    }
    return;
  }
  track_ = result->track;
  // Recording the request makes a later FromSound with the same arguments a no-op.
  held_ = wanted_;
  haveHeld_ = true;
  // The path bytes are in the file system's encoding, so they are converted with wxConvFile.
  source_ = wxString(held_.path.c_str(), wxConvFile);
  basis_ = nullptr;
  ++stamp_;
  const int voiced = track_.VoicedCount();
  wxString text = voiced > 0 ? wxString::Format("Fundamental: %d of %zu frames voiced", voiced, track_.frames.size())
                             : wxString("Fundamental: no voiced frame (no fundamental found)");
  if (result->truncated)
    text += wxString::Format(" (the first %.0f minutes of the sound)", kMaxTrackedSeconds / 60.0);
  status_(text);
  repaint_();
}

// Clearing haveHeld_ means the next FromSound computes again, even for the sound last tracked.
void ZTFundamentalLayer::SetTrack(const ZTFundamentalTrack& track, const wxString& source, const void* basis) {
  StopWorker();
  track_ = track;
  source_ = source;
  basis_ = basis;
  haveHeld_ = false;
  ++stamp_;
  repaint_();
}

bool ZTFundamentalLayer::Cancel() {
  if (!running_) return false;
  // Raised before the join, so a result the worker queues meanwhile fails the job check.
  ++job_; // a result already on its way is stale
  StopWorker();
  SetShown(false);
  status_("Fundamental cancelled.");
  repaint_();
  return true;
}

void ZTFundamentalLayer::Forget() {
  if (running_) {
    ++job_;
    StopWorker();
  }
  track_ = ZTFundamentalTrack();
  source_.clear();
  basis_ = nullptr;
  haveHeld_ = false;
  ++stamp_;
}

void ZTFundamentalLayer::Paint(wxGraphicsContext& gc, const ZTViewMapping& m, const wxSize& client) const {
  if (!shown_ || track_.frames.empty()) return;
  // Four pixels of margin on each side, so segments that cross the view's edges are still drawn.
  const double tmin = m.Time(-4), tmax = m.Time(client.x + 4);
  const auto& frames = track_.frames;
  // The first frame at or before the left edge.
  size_t first = 0;
  // The index is rounded down and capped at the last frame: start 0, hop 0.01 and tmin 1.234 give
  // frame 123.
  if (track_.hop > 0.0 && tmin > track_.startTime)
    first = std::min(frames.size() - 1, static_cast<size_t>((tmin - track_.startTime) / track_.hop));
  gc.SetPen(wxPen(LineColour(), static_cast<int>(kLineWidth)));
  wxGraphicsPath path = gc.CreatePath();
  bool open = false, any = false;
  // Lines closer than a pixel are skipped, so that long tracks stay cheap.
  double lastX = -1e9;
  for (size_t i = first; i < frames.size(); ++i) {
    const ZTFundamentalFrame& f = frames[i];
    if (!f.Voiced() || !std::isfinite(f.frequency)) {
      open = false;
      continue;
    }
    const double x = m.X(static_cast<float>(f.time));
    const double y = m.Y(static_cast<float>(f.frequency));
    if (!open) {
      path.MoveToPoint(x, y);
      // A lone voiced frame still shows as a dot.
      path.AddLineToPoint(x + 1, y);
      open = true;
      any = true;
      lastX = x;
    } else if (x - lastX >= 1.0 || i + 1 == frames.size() || !frames[i + 1].Voiced()) {
      path.AddLineToPoint(x, y);
      lastX = x;
    }
    // The first frame past the right edge is drawn before stopping, so the line reaches the edge.
    if (f.time > tmax) break;
  }
  if (any) gc.StrokePath(path);
}
