/*
 * Computes spectrogram pictures on one worker thread and draws them under the view. Paint looks up
 * cache_ for a picture at the view's zoom covering what is visible; when none is found it draws a
 * fallback and calls Request, which puts the only pending job under mutex_ and sets wanted_ to its
 * id. Worker takes the job, computes levels and colours, and posts a wxThreadEvent that OnResult
 * turns into a picture at the front of cache_. A job stops early once wanted_ no longer holds its
 * id, which happens after a newer Request, Cancel, DropPictures or StopWorker; generation_ marks
 * pictures and results from an earlier source as stale. A timer reports progress on the status bar
 * until Finished restores the saved text.
 */
#include "ui/SpectrogramUnderlay.h"

#include "host/Preferences.h"
#include "render/SpectrogramImage.h"

#include <algorithm>
#include <cmath>

// Counts workers across all underlays; incremented in Request before a thread starts and
// decremented by the thread as it ends.
std::atomic<int> ZTSpectrogramUnderlay::sLiveWorkers{0};

namespace {

// How much of each colour's distance from white is kept: the rest lets the
// partials' black-to-light-grey lines and the red selection stand out.
constexpr double kColourStrength = 0.7;

// Pictures kept, and the cells they may hold in all (4 bytes of level and
// 4 of colour each: at most 128 MB; the newest picture is always kept).
constexpr size_t kMaxPictures = 8;
// 16 << 20 is 16,777,216 cells; a single picture above that is still kept, because the trimming in
// OnResult checks the budget only from the second picture onward.
constexpr long long kCacheCells = 16LL << 20;

// How often the status bar shows the running request's progress; a
// picture ready sooner shows none.
constexpr int kProgressIntervalMs = 100;

// Clamps to ±1e9 before converting, so extreme zooms cannot produce a value outside the range of
// int.
int ClampPixel(double v) { return static_cast<int>(std::max(-1e9, std::min(1e9, v))); }

} // namespace

// Exact comparison of the placement fields only; scrollX and scrollY are ignored, so views that
// differ only in scroll position share pictures.
bool SameZoom(const ZTViewMapping& a, const ZTViewMapping& b) {
  return a.timeOrigin == b.timeOrigin && a.freqFloor == b.freqFloor && a.hScale == b.hScale &&
         a.vScale == b.vScale && a.virtualHeight == b.virtualHeight;
}

// map 0 selects grey; any other value selects viridis.
wxImage UnderlayImage(const ZTSpectrogram& levels, long map, double floorDb, double rangeDb) {
  wxImage image = SpectrogramImage(levels, static_cast<float>(floorDb), static_cast<float>(rangeDb),
                                   map == 0 ? ZTColourMap::kGrey : ZTColourMap::kViridis);
  if (!image.IsOk()) return image;
  unsigned char* rgb = image.GetData();
  const size_t bytes = static_cast<size_t>(image.GetWidth()) * image.GetHeight() * 3;
  for (size_t i = 0; i < bytes; ++i)
    rgb[i] = static_cast<unsigned char>(255.0 - (255.0 - rgb[i]) * kColourStrength + 0.5);
  return image;
}

void ColourUnderlayPicture(wxGraphicsContext& gc, ZTUnderlayPicture& picture) {
  // A picture counts as current only when all three preference values equal those it was coloured
  // with.
  const bool current = picture.colourMap == gPrefSpectrogramColourMap &&
                       picture.floorDb == gPrefSpectrogramFloorDb &&
                       picture.rangeDb == gPrefSpectrogramRangeDb;
  if (!current) {
    picture.image = UnderlayImage(picture.levels, gPrefSpectrogramColourMap, gPrefSpectrogramFloorDb,
                                  gPrefSpectrogramRangeDb);
    // The old bitmap has the old colours, so it is dropped and rebuilt from the new image below.
    picture.bitmap = wxGraphicsBitmap();
    picture.colourMap = gPrefSpectrogramColourMap;
    picture.floorDb = gPrefSpectrogramFloorDb;
    picture.rangeDb = gPrefSpectrogramRangeDb;
  }
  if (picture.image.IsOk()) {
    // The image is converted once and then freed, so later draws reuse the bitmap and only the
    // levels stay in memory.
    picture.bitmap = gc.CreateBitmapFromImage(picture.image);
    picture.image = wxImage();
  }
}

void DrawUnderlayPicture(wxGraphicsContext& gc, ZTUnderlayPicture& picture, const ZTViewMapping& m,
                         const wxSize& client) {
  ColourUnderlayPicture(gc, picture);
  if (picture.bitmap.IsNull()) return;
  const wxRect& area = picture.area;
  // At its own zoom the picture's virtual-pixel area only needs shifting by the scroll.
  if (SameZoom(picture.zoom, m)) {
    gc.DrawBitmap(picture.bitmap, area.x - m.scrollX, area.y - m.scrollY, area.width, area.height);
    return;
  }
  // The picture's edges in times and frequencies (those of the request it
  // was computed for), then in m's client pixels; the part outside the view
  // is not drawn.
  const ZTSpectrogramRequest edges = SpectrogramRequestForArea(picture.zoom, area, std::string());
  const double x0 = (edges.startTime - m.timeOrigin) * m.hScale + 0.5 - m.scrollX;
  const double x1 = (edges.endTime - m.timeOrigin) * m.hScale + 0.5 - m.scrollX;
  // Y is flipped: the highest frequency gives the smallest y, the top edge.
  const double y0 = m.virtualHeight - (edges.highFrequency - m.freqFloor) * m.vScale - 0.5 - m.scrollY;
  const double y1 = m.virtualHeight - (edges.lowFrequency - m.freqFloor) * m.vScale - 0.5 - m.scrollY;
  // Nothing is drawn when the scaled picture lies wholly outside the client area.
  if (!(x1 > 0.0 && x0 < client.x && y1 > 0.0 && y0 < client.y)) return;
  gc.PushState();
  gc.Clip(0, 0, client.x, client.y);
  if (x1 - x0 < 1e6 && y1 - y0 < 1e6) {
    gc.DrawBitmap(picture.bitmap, x0, y0, x1 - x0, y1 - y0);
  } else {
    // Far zoomed in from the picture: only the part in view, so that the
    // scaling stays within what the drawing library handles.
    const double sx = area.width / (x1 - x0), sy = area.height / (y1 - y0);
    const double px0 = std::floor(std::max(0.0, -x0 * sx)), py0 = std::floor(std::max(0.0, -y0 * sy));
    const double px1 = std::min<double>(area.width, std::ceil((client.x - x0) * sx));
    const double py1 = std::min<double>(area.height, std::ceil((client.y - y0) * sy));
    if (px1 > px0 && py1 > py0) {
      const wxGraphicsBitmap part = gc.CreateSubBitmap(picture.bitmap, px0, py0, px1 - px0, py1 - py0);
      gc.DrawBitmap(part, x0 + px0 / sx, y0 + py0 / sy, (px1 - px0) / sx, (py1 - py0) / sy);
    }
  }
  gc.PopState();
}

ZTSpectrogramUnderlay::ZTSpectrogramUnderlay(std::function<void()> repaint,
                                             std::function<wxString()> readStatus,
                                             std::function<void(const wxString&)> writeStatus,
                                             std::function<void(const wxString&)> failed)
    : repaint_(std::move(repaint)), readStatus_(std::move(readStatus)), status_(std::move(writeStatus)),
      failed_(std::move(failed)), timer_(this) {
  Bind(wxEVT_THREAD, &ZTSpectrogramUnderlay::OnResult, this);
  Bind(wxEVT_TIMER, &ZTSpectrogramUnderlay::OnTimer, this);
}

ZTSpectrogramUnderlay::~ZTSpectrogramUnderlay() {
  // The timer is stopped first so no progress tick runs while the thread is being joined.
  timer_.Stop();
  StopWorker();
}

void ZTSpectrogramUnderlay::StopWorker() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // quit_ is set under the lock so the worker's wait predicate sees it; clearing wanted_ makes a
    // running computation's progress callback report it unwanted.
    quit_ = true;
    pending_.reset();
  }
  wanted_.store(0);
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void ZTSpectrogramUnderlay::DropPictures() {
  // Clearing wanted_ and bumping generation_ make any result still in flight fail the generation
  // check in OnResult, so it is discarded.
  cache_.clear();
  wanted_.store(0);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.reset();
  }
  // Restores the status bar when a job was running.
  if (state_ == State::kRunning) Finished();
  last_ = Job();
  state_ = State::kNone;
  ++generation_;
  ++stamp_;
}

void ZTSpectrogramUnderlay::SetSource(const std::string& path, int channel, double duration,
                                      double sampleRate) {
  // An identical source keeps the cached pictures.
  if (path == path_ && channel == channel_ && duration == duration_ && sampleRate == sampleRate_) return;
  DropPictures();
  path_ = path;
  channel_ = channel;
  duration_ = duration;
  sampleRate_ = sampleRate;
}

void ZTSpectrogramUnderlay::Paint(wxGraphicsContext& gc, const ZTViewMapping& m, const wxSize& client) {
  if (!shown_ || path_.empty() || client.x <= 0 || client.y <= 0 || !(sampleRate_ > 0.0)) return;
  ZTViewMapping zoom = m;
  // The mapping with its scroll set to 0 is the key for pictures: it places the same content on
  // the same virtual pixels.
  zoom.scrollX = zoom.scrollY = 0;
  // The sound's times and frequencies in virtual pixels.
  const int left = ClampPixel(std::floor((0.0 - m.timeOrigin) * m.hScale));
  const int right = ClampPixel(std::ceil((duration_ - m.timeOrigin) * m.hScale));
  // The sound spans frequencies 0 to the Nyquist frequency, sampleRate_ / 2, with the top edge at
  // the higher one.
  const int top = ClampPixel(std::floor(m.virtualHeight - (sampleRate_ / 2.0 - m.freqFloor) * m.vScale));
  const int bottom = ClampPixel(std::ceil(m.virtualHeight - (0.0 - m.freqFloor) * m.vScale));
  // The corner form of wxRect includes both corners, hence the − 1 on right and bottom.
  const wxRect sound(wxPoint(left, top), wxPoint(right - 1, bottom - 1));
  const wxRect visible = wxRect(m.scrollX, m.scrollY, client.x, client.y).Intersect(sound);
  if (visible.IsEmpty()) return;

  for (auto it = cache_.begin(); it != cache_.end(); ++it) {
    ZTUnderlayPicture& picture = **it;
    if (picture.generation != generation_ || !SameZoom(picture.zoom, zoom) || !picture.area.Contains(visible))
      continue;
    DrawUnderlayPicture(gc, picture, m, client);
    // The picture just used moves to the front, so the cache stays in most-recently-used order and
    // trimming drops the oldest.
    if (it != cache_.begin()) {
      std::unique_ptr<ZTUnderlayPicture> used = std::move(*it);
      cache_.erase(it);
      cache_.push_front(std::move(used));
    }
    return;
  }
  // Meanwhile the latest picture of this sound, scaled into place.
  for (auto& picture : cache_) {
    if (picture->generation != generation_) continue;
    DrawUnderlayPicture(gc, *picture, m, client);
    break;
  }
  // Asked for already (running, cancelled or failed): not again until the
  // view moves.
  if (state_ != State::kNone && state_ != State::kDone && last_.generation == generation_ &&
      SameZoom(last_.zoom, zoom) && last_.area.Contains(visible))
    return;
  // Half a view more on either side and a quarter above and below, so that
  // scrolling by less reuses the picture.
  wxRect wanted = wxRect(m.scrollX - client.x / 2, m.scrollY - client.y / 4, client.x * 2, client.y * 3 / 2)
                      .Intersect(sound);
  // Falls back to the visible part alone when the wider area exceeds the per-side or total cell
  // limits.
  if (wanted.width > kSpectrogramMaxSide || wanted.height > kSpectrogramMaxSide ||
      static_cast<long long>(wanted.width) * wanted.height > kSpectrogramMaxCells)
    wanted = visible;
  Request(zoom, wanted);
}

void ZTSpectrogramUnderlay::Request(const ZTViewMapping& zoom, const wxRect& area) {
  Job job;
  // Ids start at 1, so a wanted_ of 0 always means that no job is wanted.
  job.id = ++nextId_;
  job.request = SpectrogramRequestForArea(zoom, area, path_);
  job.request.channel = channel_;
  job.zoom = zoom;
  job.area = area;
  job.generation = generation_;
  // The colour preferences are captured now, so the worker colours with the values in force at
  // request time.
  job.colourMap = gPrefSpectrogramColourMap;
  job.floorDb = gPrefSpectrogramFloorDb;
  job.rangeDb = gPrefSpectrogramRangeDb;
  last_ = job;
  state_ = State::kRunning;
  progress_.store(0.0);
  wanted_.store(job.id);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_ = std::make_unique<Job>(job);
    // Resetting quit_ lets a new thread run after StopWorker has joined the previous one.
    quit_ = false;
  }
  if (!thread_.joinable()) {
    ++sLiveWorkers; // the thread takes it back as it ends
    thread_ = std::thread(&ZTSpectrogramUnderlay::Worker, this);
  }
  wake_.notify_one();
  if (!timer_.IsRunning()) timer_.Start(kProgressIntervalMs);
}

void ZTSpectrogramUnderlay::Worker() {
  for (;;) {
    std::unique_ptr<Job> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // Wakes on quit or a pending job; quit takes priority over a job still pending.
      wake_.wait(lock, [this] { return quit_ || pending_; });
      if (quit_) break;
      // pending_ holds one job, so a newer Request simply replaces any job that has not started
      // yet.
      job = std::move(pending_);
    }
    const std::uint64_t id = job->id;
    if (wanted_.load() != id) continue; // superseded before it started
    auto result = std::make_shared<Result>();
    // The callback's return value tells ComputeSpectrogram whether this job is still the wanted
    // one.
    result->levels = ComputeSpectrogram(job->request, [this, id](double done) {
      progress_.store(done);
      return wanted_.load() == id;
    });
    // Colours are made only for successful levels; other statuses carry just their message.
    if (result->levels.status == ZTSpectrogramStatus::kOk)
      result->image = UnderlayImage(result->levels, job->colourMap, job->floorDb, job->rangeDb);
    result->job = std::move(*job);
    auto* event = new wxThreadEvent(wxEVT_THREAD);
    event->SetPayload(result);
    // The destructor joins this thread before the handler goes, so the
    // event always has a live handler (pending events die with it).
    wxQueueEvent(this, event);
  }
  --sLiveWorkers;
}

void ZTSpectrogramUnderlay::Finished() {
  timer_.Stop();
  if (progressShown_) status_(savedStatus_);
  progressShown_ = false;
}

void ZTSpectrogramUnderlay::OnResult(wxThreadEvent& event) {
  auto result = event.GetPayload<std::shared_ptr<Result>>();
  if (!result) return;
  // Only the result of the job in last_, while it is still running, changes state_ or triggers a
  // failure report.
  const bool latest = result->job.id == last_.id && state_ == State::kRunning;
  const ZTSpectrogram& levels = result->levels;
  if (levels.status == ZTSpectrogramStatus::kOk && result->job.generation == generation_ &&
      levels.columns == result->job.area.width && levels.rows == result->job.area.height) {
    auto picture = std::make_unique<ZTUnderlayPicture>();
    picture->zoom = result->job.zoom;
    picture->area = result->job.area;
    picture->generation = result->job.generation;
    picture->levels = std::move(result->levels);
    picture->image = result->image;
    result->image = wxImage();
    picture->colourMap = result->job.colourMap;
    picture->floorDb = result->job.floorDb;
    picture->rangeDb = result->job.rangeDb;
    cache_.push_front(std::move(picture));
    long long cells = 0;
    size_t keep = 0;
    // Keeps at most eight pictures and stops at the first one that pushes the cell total over the
    // budget, which is dropped too. For example, a newest picture of 10M cells followed by one of
    // 8M gives 18M at keep 1, so only the newest is kept.
    for (; keep < cache_.size() && keep < kMaxPictures; ++keep) {
      cells += static_cast<long long>(cache_[keep]->area.width) * cache_[keep]->area.height;
      if (keep > 0 && cells > kCacheCells) break;
    }
    cache_.resize(keep);
    if (latest) state_ = State::kDone;
    ++stamp_;
    if (latest) Finished();
    repaint_();
    return;
  }
  // Failures of superseded or stale jobs are dropped without a message.
  if (!latest) return; // a superseded request, or one for a sound no longer shown
  if (levels.status == ZTSpectrogramStatus::kCancelled) return; // Cancel has said so
  state_ = State::kFailed;
  Finished();
  failed_(wxString::FromUTF8(levels.message));
}

bool ZTSpectrogramUnderlay::Cancel() {
  if (state_ != State::kRunning) return false;
  // Clearing wanted_ stops the running computation, and clearing pending_ keeps a queued job from
  // starting; last_ stays, so Paint does not ask for that area again.
  wanted_.store(0);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.reset();
  }
  state_ = State::kCancelled;
  Finished();
  status_("Spectrogram cancelled.");
  return true;
}

void ZTSpectrogramUnderlay::OnTimer(wxTimerEvent&) {
  if (state_ != State::kRunning) {
    Finished();
    return;
  }
  // The status text is saved only on the first tick, so Finished restores what was there before
  // the progress started.
  if (!progressShown_) savedStatus_ = readStatus_();
  progressShown_ = true;
  // For example, progress 0.456 shows as 46%.
  status_(wxString::Format("Computing the spectrogram... %d%% (Esc cancels)",
                           static_cast<int>(std::lround(progress_.load() * 100.0))));
}

float ZTSpectrogramUnderlay::LevelAt(double t, double f) const {
  // Only the front-most picture of the current source is consulted; a point outside it gives NaN
  // even if an older picture covers it.
  for (const auto& picture : cache_) {
    if (picture->generation != generation_) continue;
    const ZTViewMapping& z = picture->zoom;
    const ZTSpectrogram& levels = picture->levels;
    // The cells as the request made them (SpectrogramRequestForArea).
    const int column = ClampPixel(std::floor((t - z.timeOrigin) * z.hScale + 0.5)) - picture->area.x;
    const int fromTop =
        ClampPixel(std::floor(z.virtualHeight - (f - z.freqFloor) * z.vScale + 0.5)) - picture->area.y;
    // Rows count from the bottom: fromTop 0 is row rows − 1.
    const int row = levels.rows - 1 - fromTop;
    if (column < 0 || column >= levels.columns || row < 0 || row >= levels.rows) return std::nanf("");
    return levels.At(column, row);
  }
  return std::nanf("");
}
