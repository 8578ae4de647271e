/*
 * Turns a stretch of a sound file into a grid of dB levels, and maps levels to colours.
 * ComputeSpectrogram checks the request, opens the file and picks one FFT size from the row
 * height. It then works out once, for each row, which bins feed it, and walks the columns in
 * order. For each column StSpectrogramReader supplies a window of samples, reusing the overlap
 * with the previous read; the window is weighted, transformed and reduced to one level per row.
 * Columns whose window lies wholly outside the file keep the floor, and columns close to the last
 * computed one copy its levels. SpectrogramColour maps a level to grey or to a colour interpolated
 * between nine fixed points.
 */
#include "analysis/Spectrogram.h"

#include "dsp/AnalysisWindow.h"
#include "dsp/FFT.h"
#include "soundfile/SoundInput.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

// Windows of one channel (or the mix) read straight from libsndfile, with
// the part two overlapping windows share kept rather than read again.
// Nothing here reports to the host: the spectrogram may run on any thread,
// and a failure is the caller's to describe.
class StSpectrogramReader {
public:
  // block_ holds kBlockFrames interleaved frames of every channel, so one libsndfile read serves
  // the whole mix; channel must be kSpectrogramMix or an index below channels.
  StSpectrogramReader(SNDFILE* file, long long frames, int channels, int channel, int length)
      : file_(file), frames_(frames), channels_(channels), channel_(channel), length_(length),
        window_(static_cast<size_t>(length)),
        block_(static_cast<size_t>(kBlockFrames) * static_cast<size_t>(channels)) {}

  // Fills Window() with length frames from start (any value): zeros where
  // the file has no frame, NaN or infinite samples as zeros.
  bool Read(long long start) {
    // Example: length 1024, previous start 0, new start 256: the window slides, the last 768
    // samples move to the front and only 256 frames are read from frame 1024.
    const long long shift = start - start_;
    if (valid_ && shift == 0) return true;
    // A backward move, or a jump of a whole window or more, reads the full window again.
    const bool slides = valid_ && shift > 0 && shift < length_;
    // Cleared before any write, so a failed Fill, which leaves window_ partly overwritten, cannot
    // later pass for the window at start_.
    valid_ = false;
    bool ok;
    if (slides) {
      const long long kept = length_ - shift;
      std::memmove(window_.data(), window_.data() + shift, sizeof(float) * static_cast<size_t>(kept));
      ok = Fill(start + kept, window_.data() + kept, shift);
    } else {
      ok = Fill(start, window_.data(), length_);
    }
    if (!ok) return false;
    start_ = start;
    valid_ = true;
    return true;
  }
  const float* Window() const { return window_.data(); }

private:
  static constexpr long long kBlockFrames = 4096;

  bool Fill(long long from, float* dst, long long count) {
    // Frames before 0 become zeros. Example: from -10, count 4 gives lead 4, so nothing is read at
    // all.
    long long lead = std::min(count, std::max(0LL, -from));
    std::fill(dst, dst + lead, 0.0f);
    long long pos = from + lead, done = lead;
    // The seek is skipped when nothing in the file remains to be read.
    if (pos < frames_ && done < count) {
      if (sf_seek(file_, static_cast<sf_count_t>(pos), SEEK_SET) != static_cast<sf_count_t>(pos))
        return false;
    }
    while (done < count && pos < frames_) {
      // Never more than kBlockFrames, so block_ is always large enough.
      const long long n = std::min({kBlockFrames, count - done, frames_ - pos});
      if (sf_readf_float(file_, block_.data(), static_cast<sf_count_t>(n)) != static_cast<sf_count_t>(n))
        return false;
      for (long long i = 0; i < n; ++i) {
        const float* frame = block_.data() + i * channels_;
        float v = 0.0f;
        // The mix is the plain sum of the channels, not their mean.
        if (channel_ == kSpectrogramMix) {
          for (int c = 0; c < channels_; ++c) v += frame[c];
        } else {
          v = frame[channel_];
        }
        // A NaN or infinite sample, or a sum that overflowed to infinity, counts as silence.
        dst[done + i] = std::isfinite(v) ? v : 0.0f;
      }
      done += n;
      pos += n;
    }
    // Frames past the file's end become zeros.
    std::fill(dst + done, dst + count, 0.0f);
    return true;
  }

  SNDFILE* file_;
  long long frames_;
  int channels_, channel_, length_;
  std::vector<float> window_, block_;
  bool valid_ = false;
  long long start_ = 0;
};

// Only status and message are set; db stays empty and the other fields keep their defaults.
ZTSpectrogram Refuse(ZTSpectrogramStatus status, std::string message) {
  ZTSpectrogram result;
  result.status = status;
  result.message = std::move(message);
  return result;
}

// Doubles from kSpectrogramMinFFT until n reaches wanted or kSpectrogramMaxFFT. Example: 44100 Hz
// with rows 10 Hz high gives wanted 4410, so 64 doubles up to 8192.
int FFTSizeForRow(double sampleRate, double rowHz) {
  const double wanted = sampleRate / rowHz;
  int n = kSpectrogramMinFFT;
  while (n < kSpectrogramMaxFFT && n < wanted) n *= 2;
  return n;
}

// Bins that make up one row: the bins in [first, last] (first <= last), or
// the interpolation between bins lower and lower + 1 with weight upper.
struct StRowBins {
  // first > last marks a row without bins, and lower -1 a row without interpolation: such a row
  // keeps power 0 and reads the floor.
  int first = 0, last = -1;
  int lower = -1;
  float upper = 0.0f;
};

} // namespace

ZTSpectrogram ComputeSpectrogram(const ZTSpectrogramRequest& request, const ZTSpectrogramProgress& progress) {
  const ZTSpectrogramRequest& q = request;
  if (!std::isfinite(q.startTime) || !std::isfinite(q.endTime) || !(q.endTime > q.startTime))
    return Refuse(ZTSpectrogramStatus::kBadRequest, "The time range is empty or not a number.");
  if (!std::isfinite(q.lowFrequency) || !std::isfinite(q.highFrequency) ||
      !(q.highFrequency > q.lowFrequency))
    return Refuse(ZTSpectrogramStatus::kBadRequest, "The frequency range is empty or not a number.");
  if (q.columns < 0 || q.rows < 0 || q.columns > kSpectrogramMaxSide || q.rows > kSpectrogramMaxSide ||
      static_cast<long long>(q.columns) * q.rows > kSpectrogramMaxCells)
    return Refuse(ZTSpectrogramStatus::kBadRequest, "The picture size is out of range.");
  const double span = q.endTime - q.startTime;
  // Zero rows divide by 1 only to keep rowHz finite; such a request returns an empty picture
  // below.
  const double rowHz = (q.highFrequency - q.lowFrequency) / (q.rows > 0 ? q.rows : 1);
  // Finite but huge times or frequencies can overflow to infinity when subtracted.
  if (!std::isfinite(span) || !std::isfinite(rowHz) || !(rowHz > 0.0))
    return Refuse(ZTSpectrogramStatus::kBadRequest, "The ranges are too large.");

  SF_INFO info;
  ZTSoundFilePtr file = OpenSoundFileForReading(q.path.c_str(), info);
  // sf_strerror(nullptr) would read libsndfile's process-wide last error,
  // which another thread may be changing: the message names no reason.
  if (!file)
    return Refuse(ZTSpectrogramStatus::kUnreadableFile,
                  "Cannot read the sound file \"" + q.path + "\": it is missing or not a sound file.");
  if (info.samplerate <= 0 || info.channels <= 0 || info.frames < 0)
    return Refuse(ZTSpectrogramStatus::kUnreadableFile,
                  "The sound file \"" + q.path + "\" has no sample rate or no channels.");
  if (q.channel != kSpectrogramMix && (q.channel < 0 || q.channel >= info.channels))
    return Refuse(ZTSpectrogramStatus::kBadRequest,
                  "The sound file \"" + q.path + "\" has no channel " + std::to_string(q.channel + 1) + ".");

  ZTSpectrogram result;
  result.status = ZTSpectrogramStatus::kOk;
  result.columns = q.columns;
  result.rows = q.rows;
  result.sampleRate = info.samplerate;
  result.hopSeconds = q.columns > 0 ? span / q.columns : 0.0;
  // An empty picture is kOk with db empty and fftSize 0.
  if (q.columns == 0 || q.rows == 0) return result;

  const double rate = info.samplerate;
  const int n = FFTSizeForRow(rate, rowHz);
  result.fftSize = n;
  ZTFFT fft(n);
  if (!fft.Ready()) return Refuse(ZTSpectrogramStatus::kBadRequest, "No transform of that size.");
  std::vector<float> window(static_cast<size_t>(n));
  MakeFFTWindow(window.data(), static_cast<unsigned>(n), 0.5, 0.5, 0.0, 1.0);
  double windowSum = 0.0;
  for (float w : window) windowSum += w;
  // A sine of amplitude A peaks at A * sum(w) / 2 in its bin.
  const double powerScale = std::pow(2.0 / windowSum, 2.0);
  const double floorPower = std::pow(10.0, kSpectrogramFloorDb / 10.0);

  const int nyquistBin = n / 2;
  const double binHz = rate / n;
  std::vector<StRowBins> rowBins(static_cast<size_t>(q.rows));
  for (int r = 0; r < q.rows; ++r) {
    const double lo = q.lowFrequency + r * rowHz, hi = lo + rowHz;
    StRowBins& b = rowBins[static_cast<size_t>(r)];
    // first is the lowest bin whose centre k * binHz is at or above lo, last the highest below hi.
    // Example: binHz 44100/8192 ≈ 5.383 and row [100, 110) give bins 19 and 20.
    const double first = std::max(0.0, std::ceil(lo / binHz));
    double last = std::min(double(nyquistBin), std::ceil(hi / binHz) - 1.0);
    if (first <= last) {
      b.first = static_cast<int>(first);
      b.last = static_cast<int>(last);
      continue;
    }
    // Example: row [100, 101) holds no bin centre; its centre is 18.67 bins, so lower is 18 and
    // upper 0.67.
    const double centre = (lo + hi) / 2.0 / binHz;
    if (centre >= 0.0 && centre <= nyquistBin) {
      // At the Nyquist bin exactly, lower is moved one bin down with upper 1, so lower + 1 stays
      // inside power.
      b.lower = std::min(static_cast<int>(centre), nyquistBin - 1);
      b.upper = static_cast<float>(centre - b.lower);
    }
  }

  // Starting at the floor means skipped columns need no writes.
  result.db.assign(static_cast<size_t>(q.columns) * q.rows, kSpectrogramFloorDb);
  StSpectrogramReader reader(file.get(), info.frames, info.channels, q.channel, n);
  float* re = fft.WorkReal();
  float* im = fft.WorkImag();
  std::fill(im, im + n, 0.0f);
  std::vector<float> power(static_cast<size_t>(nyquistBin) + 1);
  std::vector<float> column(static_cast<size_t>(q.rows));
  bool haveColumn = false;
  double lastCentre = 0.0;
  const double fileEnd = static_cast<double>(info.frames);

  for (int c = 0; c < q.columns; ++c) {
    if (progress && !progress(double(c) / q.columns))
      return Refuse(ZTSpectrogramStatus::kCancelled, "Cancelled.");
    const double centre = (q.startTime + (c + 0.5) * result.hopSeconds) * rate; // in frames
    // (n - 1) / 2 is integer division: for n = 1024 the window starts 511 frames before
    // floor(centre).
    const double first = std::floor(centre) - (n - 1) / 2;
    // haveColumn is cleared so the next column inside the file is computed afresh rather than
    // copied.
    if (first + n <= 0.0 || first >= fileEnd) {
      haveColumn = false; // silence: the floor is already there
      continue;
    }
    // lastCentre changes only when a column is computed, so reuse is measured from that column.
    // Example: hops of 1.5 frames from centre 0 copy the columns at 1.5 and 3 and compute a new
    // one at 4.5.
    if (!haveColumn || std::fabs(centre - lastCentre) >= kSpectrogramMinHop) {
      if (!reader.Read(static_cast<long long>(first)))
        return Refuse(ZTSpectrogramStatus::kReadFailed, "Reading the sound file \"" + q.path + "\" failed.");
      const float* samples = reader.Window();
      for (int i = 0; i < n; ++i) re[i] = samples[i] * window[static_cast<size_t>(i)];
      fft.DFTWork();
      const float* s = fft.Spectrum();
      for (int k = 0; k <= nyquistBin; ++k)
        power[static_cast<size_t>(k)] = s[2 * k] * s[2 * k] + s[2 * k + 1] * s[2 * k + 1];
      for (int r = 0; r < q.rows; ++r) {
        const StRowBins& b = rowBins[static_cast<size_t>(r)];
        double p = 0.0;
        if (b.first <= b.last) {
          p = *std::max_element(power.begin() + b.first, power.begin() + b.last + 1);
        } else if (b.lower >= 0) {
          // Magnitudes are interpolated, not powers, then squared back to a power.
          const double m0 = std::sqrt(double(power[static_cast<size_t>(b.lower)]));
          const double m1 = std::sqrt(double(power[static_cast<size_t>(b.lower) + 1]));
          const double m = m0 + (m1 - m0) * b.upper;
          p = m * m;
        }
        p *= powerScale;
        // Zero, NaN, infinite and sub-floor powers all read kSpectrogramFloorDb, so every stored
        // level is finite and at least the floor.
        column[static_cast<size_t>(r)] = p > floorPower && std::isfinite(p)
                                             ? static_cast<float>(10.0 * std::log10(p))
                                             : kSpectrogramFloorDb;
      }
      haveColumn = true;
      lastCentre = centre;
    }
    for (int r = 0; r < q.rows; ++r)
      result.db[static_cast<size_t>(r) * q.columns + c] = column[static_cast<size_t>(r)];
  }
  // The final report's return value is not used; the picture is already complete.
  if (progress) progress(1.0);
  return result;
}

namespace {

struct StControlPoint {
  float at;
  std::uint8_t r, g, b;
};

// Control points of the perceptually uniform map, evenly spaced.
constexpr std::array<StControlPoint, 9> kViridisPoints{{
    {0.000f, 68, 1, 84},
    {0.125f, 71, 44, 122},
    {0.250f, 59, 81, 139},
    {0.375f, 44, 113, 142},
    {0.500f, 33, 144, 141},
    {0.625f, 39, 173, 129},
    {0.750f, 92, 200, 99},
    {0.875f, 170, 220, 50},
    {1.000f, 253, 231, 37},
}};

// With t in [0, 1] the rounded result lies between a and b, so the cast cannot wrap.
std::uint8_t Mix(std::uint8_t a, std::uint8_t b, float t) {
  return static_cast<std::uint8_t>(std::lround(a + (float(b) - float(a)) * t));
}

} // namespace

ZTRGB SpectrogramColour(float db, float floorDb, float rangeDb, ZTColourMap map) {
  float u = 0.0f;
  if (std::isnan(db) || std::isnan(floorDb)) {
    u = 0.0f;
  } else if (!(rangeDb > 0.0f) || !std::isfinite(rangeDb)) {
    // A range that is zero, negative, NaN or infinite turns the map into a step at floorDb.
    u = db >= floorDb ? 1.0f : 0.0f;
  } else {
    u = std::clamp((db - floorDb) / rangeDb, 0.0f, 1.0f);
    // Example: db and floorDb both +inf make the difference NaN, and clamp passes NaN through.
    if (std::isnan(u)) u = db >= floorDb ? 1.0f : 0.0f; // infinities on both sides
  }
  if (map == ZTColourMap::kGrey) {
    const auto v = static_cast<std::uint8_t>(std::lround(u * 255.0f));
    return {v, v, v};
  }
  // scaled runs 0 .. 8; capping i at 7 lets u = 1 take the last point with t = 1. Example: u = 0.3
  // gives scaled 2.4, mixing points 2 and 3 with t 0.4.
  const float scaled = u * (kViridisPoints.size() - 1);
  const size_t i = std::min(static_cast<size_t>(scaled), kViridisPoints.size() - 2);
  const float t = scaled - static_cast<float>(i);
  const StControlPoint& a = kViridisPoints[i];
  const StControlPoint& b = kViridisPoints[i + 1];
  return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t)};
}
