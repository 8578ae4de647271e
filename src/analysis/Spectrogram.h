#pragma once
// The spectrogram of a stretch of a sound file, computed for a picture of a
// given size: one short-time spectrum per column, its bins gathered into
// rows, in dB. Meant for drawing under the partials and into image files,
// so the transform sizes follow the zoom: a picture of a few seconds and a
// narrow band gets long windows, one of a whole long file gets short ones,
// and only the samples under the columns' windows are read.
//
// Threads: ComputeSpectrogram touches no shared mutable state and shows
// nothing: it opens its own handle on the file, owns its transform and
// reports failures in its result. Any thread may call it, several at once.
// Progress and cancel go through the callback it is given, on the calling
// thread; a caller on the main thread may pass one that forwards to
// SetReadProgress (host/Progress.h).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Channel index that asks for the sum of all channels.
constexpr int kSpectrogramMix = -1;

// The lowest level written (dB): silence, and anything quieter, reads this.
constexpr float kSpectrogramFloorDb = -200.0f;

// Largest picture computed, in cells (columns * rows): 64 MB of floats.
constexpr long long kSpectrogramMaxCells = 1LL << 24;
// Largest number of columns or of rows.
constexpr int kSpectrogramMaxSide = 16384;

// Transform sizes (samples, powers of two) the zoom chooses between.
constexpr int kSpectrogramMinFFT = 64;
constexpr int kSpectrogramMaxFFT = 32768;
// Columns whose centres lie closer than this (samples) to the last computed
// frame repeat that frame instead of computing a new one.
constexpr int kSpectrogramMinHop = 4;

struct ZTSpectrogramRequest {
  std::string path;              // sound file, bytes in the file system's encoding
  int channel = kSpectrogramMix; // 0-based channel, or kSpectrogramMix
  double startTime = 0.0;        // s; may lie before 0 or after the end: silence there
  double endTime = 0.0;          // s; > startTime
  double lowFrequency = 0.0;     // Hz; the bottom edge of row 0
  double highFrequency = 0.0;    // Hz; > lowFrequency, the top edge of the last row
  int columns = 0;               // picture width, 0 .. kSpectrogramMaxSide
  int rows = 0;                  // picture height, 0 .. kSpectrogramMaxSide
};

enum class ZTSpectrogramStatus {
  kOk,
  kBadRequest,     // a range, size or channel that cannot make a picture
  kUnreadableFile, // libsndfile cannot open the file, or it holds no sound
  kReadFailed,     // the file broke off while being read
  kCancelled,      // the progress callback asked to stop
};

// Called once per column with the fraction done (0 .. 1); returns false to
// cancel.
using ZTSpectrogramProgress = std::function<bool(double fractionDone)>;

struct ZTSpectrogram {
  ZTSpectrogramStatus status = ZTSpectrogramStatus::kBadRequest;
  std::string message; // empty when status is kOk, else names the file and the reason

  int columns = 0, rows = 0;
  // columns * rows levels in dB, row-major: db[row * columns + column], row
  // 0 the lowest frequencies. 0 dB is the peak of a full-scale sine in one
  // channel. Every value is finite and >= kSpectrogramFloorDb. Empty unless
  // status is kOk.
  std::vector<float> db;

  // How the picture was made (set when status is kOk).
  double sampleRate = 0.0; // Hz, the file's
  int fftSize = 0;         // samples per window (Hann, as long as the FFT)
  double hopSeconds = 0.0; // s between column centres

  float At(int column, int row) const { return db[static_cast<size_t>(row) * columns + column]; }
};

// Computes the spectrogram that request asks for.
//
// Column c shows the window centred on startTime + (c + 0.5) * span /
// columns (span = endTime - startTime). The FFT is the power of two nearest
// above sampleRate / rowHz (rowHz = frequency span / rows), within
// kSpectrogramMinFFT .. kSpectrogramMaxFFT, so that a bin is about a row
// high. Samples outside the file, and NaN or infinite samples, count as 0.
//
// Row r covers [lowFrequency + r * rowHz, lowFrequency + (r + 1) * rowHz).
// Its level is the largest magnitude of the bins whose centres fall in it;
// a row narrower than a bin that holds no bin centre takes the magnitude
// interpolated linearly between the two bins around its centre. Rows
// outside 0 .. sampleRate / 2 read kSpectrogramFloorDb.
//
// Zero columns or rows give kOk with an empty picture. Non-finite times or
// frequencies, an empty or reversed range, negative sizes, more than
// kSpectrogramMaxSide on a side or kSpectrogramMaxCells in all, or a
// channel the file does not have give kBadRequest. Memory is the picture
// plus a few windows, whatever the file or the range.
ZTSpectrogram ComputeSpectrogram(const ZTSpectrogramRequest& request,
                                 const ZTSpectrogramProgress& progress = {});

// Colour maps for spectrogram levels.
enum class ZTColourMap {
  kGrey,    // black (floor) to white (top)
  kViridis, // dark violet through blue and green to yellow, perceptually uniform
};

struct ZTRGB {
  std::uint8_t r = 0, g = 0, b = 0;
};

// The colour of level db (dB) shown from floorDb (the map's first colour)
// to floorDb + rangeDb (its last), clamped outside. NaN takes the first
// colour; a range that is not > 0 or not finite shows everything at or
// above floorDb in the last colour. Any thread.
ZTRGB SpectrogramColour(float db, float floorDb, float rangeDb, ZTColourMap map);
