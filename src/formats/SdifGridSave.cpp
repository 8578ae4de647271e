#include "formats/SdifGridSave.h"

#include "formats/NTempFile.h"
#include "formats/SaveData.h"
#include "formats/SdifPartials.h"
#include "formats/sdif/SdifStream.h"

#include <wx/log.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

constexpr bool kHostLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// A 32-bit word as the file stores it (big-endian), for a store in host
// order.
std::uint32_t FileOrder(std::uint32_t word) { return kHostLittleEndian ? __builtin_bswap32(word) : word; }

std::uint32_t FileOrder(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return FileOrder(bits);
}

std::uint32_t FileOrder(std::int32_t value) { return FileOrder(static_cast<std::uint32_t>(value)); }

// Four characters as they are stored.
std::uint32_t Signature(const char* text) {
  std::uint32_t word;
  std::memcpy(&word, text, sizeof word);
  return word;
}

// Frames queued between the producer and the writing thread.
constexpr unsigned kQueuedFrames = 32;
// The writing thread wakes for this many frames at a time (or the last
// ones), not for each: every wake-up costs the system more than a frame's
// rows take to put in order.
constexpr unsigned kWakeFrames = 8;
// Whole frames are gathered into blocks of about this size for each write:
// the system takes large writes for a fraction of the time small ones cost.
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

} // namespace

class ZTSdifGridSave::Writer {
public:
  explicit Writer(const wxString& path) : out_(path) {}
  ~Writer() {
    if (thread_.joinable()) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        abandoned_ = true;
      }
      ready_.notify_one();
      thread_.join();
    }
  }

  StTempFileStream& Out() { return out_; }

  // Prepares the frames of partials rows and starts the thread, once the
  // headers are in the stream. False (logged) when the frames cannot be
  // written.
  bool Start(unsigned partials) {
    partials_ = partials;
    const std::uint64_t dataBytes = (std::uint64_t{partials} * 5 * 4 + 7) & ~std::uint64_t{7};
    if (dataBytes + 32 > static_cast<std::uint64_t>(INT_MAX)) {
      wxLogError("Error %d SDIF_WriteMatrixData: %s", ESDIF_BAD_MATRIX_HEADER,
                 SDIF_GetErrorString(ESDIF_BAD_MATRIX_HEADER));
      return false;
    }
    // The headers go out through the stream; the frames go straight to its
    // descriptor after them.
    if (std::fflush(out_.stream()) != 0 || std::ferror(out_.stream())) {
      wxLogError("Error %d SDIF_WriteFrameHeader: %s", ESDIF_WRITE_FAILED, SDIF_GetErrorString(ESDIF_WRITE_FAILED));
      return false;
    }
    fd_ = fileno(out_.stream());
    dataWords_ = static_cast<std::size_t>(dataBytes / 4);
    frameWords_ = 10 + dataWords_;
    frameSize_ = static_cast<std::int32_t>(dataBytes + 32);
    rowCount_ = static_cast<std::int32_t>(partials);
    // Column 0 of every frame: the partial's position, counted from 1 as
    // the document layout numbers partials.
    index_.resize(partials);
    for (unsigned k = 0; k < partials; ++k) index_[k] = FileOrder(static_cast<float>(k) + 1.0f);
    queued_.resize(static_cast<std::size_t>(kQueuedFrames) * 3 * partials);
    times_.resize(kQueuedFrames);
    const std::size_t blockFrames = std::max<std::size_t>(1, kBlockBytes / (frameWords_ * 4));
    block_.resize(blockFrames * frameWords_);
    try {
      thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error& error) {
      wxLogError("Could not start the thread that writes the file: %s", error.what());
      return false;
    }
    return true;
  }

  // Main thread: queues one frame, waiting while the queue is full. False
  // once a write has failed.
  bool Push(float time, const float* frequency, const float* amplitude, const float* phase) {
    std::size_t slot;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (produced_ - consumed_ >= kQueuedFrames) {
        producerWaiting_ = true;
        space_.wait(lock, [&] { return produced_ - consumed_ < kQueuedFrames || error_ != 0; });
        producerWaiting_ = false;
      }
      if (error_ != 0) return false;
      slot = static_cast<std::size_t>(produced_ % kQueuedFrames);
    }
    // The slot is the producer's until it is counted as produced.
    float* values = queued_.data() + slot * 3 * partials_;
    std::memcpy(values, frequency, sizeof(float) * partials_);
    std::memcpy(values + partials_, amplitude, sizeof(float) * partials_);
    std::memcpy(values + 2 * partials_, phase, sizeof(float) * partials_);
    times_[slot] = time;
    bool wake;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++produced_;
      wake = writerWaiting_ && produced_ - consumed_ >= kWakeFrames;
    }
    if (wake) ready_.notify_one();
    return true;
  }

  // Main thread: waits until every queued frame is written. The system's
  // error number of a failed write, or 0.
  int Finish() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      finished_ = true;
    }
    ready_.notify_one();
    thread_.join();
    return error_;
  }

  int Error() {
    std::lock_guard<std::mutex> lock(mutex_);
    return error_;
  }

private:
  void Run() {
    std::size_t used = 0; // words of the block
    for (;;) {
      std::uint64_t first, last;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        writerWaiting_ = true;
        ready_.wait(lock, [&] { return produced_ - consumed_ >= kWakeFrames || finished_ || abandoned_; });
        writerWaiting_ = false;
        if (abandoned_) return;
        if (produced_ == consumed_) break; // finished, all written
        first = consumed_;
        last = produced_;
      }
      for (std::uint64_t n = first; n < last; ++n) {
        Encode(static_cast<std::size_t>(n % kQueuedFrames), block_.data() + used);
        used += frameWords_;
        bool wake;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          ++consumed_;
          wake = producerWaiting_;
        }
        if (wake) space_.notify_one();
        if (used + frameWords_ > block_.size()) {
          if (!WriteOut(used)) return;
          used = 0;
        }
      }
    }
    WriteOut(used);
  }

  // One frame in file order: the frame header, the matrix header, a row of
  // index, frequency, amplitude, phase and time offset (0: every row is at
  // the frame's time) per partial, and the padding to 8 bytes.
  void Encode(std::size_t slot, std::uint32_t* out) const {
    const double time = times_[slot];
    std::uint64_t timeBits;
    std::memcpy(&timeBits, &time, sizeof timeBits);
    if (kHostLittleEndian) timeBits = __builtin_bswap64(timeBits);
    out[0] = Signature("1TRC");
    out[1] = FileOrder(frameSize_);
    std::memcpy(out + 2, &timeBits, sizeof timeBits);
    out[4] = FileOrder(std::int32_t{0}); // stream id
    out[5] = FileOrder(std::int32_t{1}); // matrices
    out[6] = Signature("1TRC");
    out[7] = FileOrder(std::int32_t{SDIF_FLOAT32});
    out[8] = FileOrder(rowCount_);
    out[9] = FileOrder(std::int32_t{5});
    std::uint32_t* rows = out + 10;
    const float* frequency = queued_.data() + slot * 3 * partials_;
    const float* amplitude = frequency + partials_;
    const float* phase = amplitude + partials_;
    for (std::size_t k = 0; k < partials_; ++k) {
      std::uint32_t* row = rows + 5 * k;
      row[0] = index_[k];
      row[1] = FileOrder(frequency[k]);
      row[2] = FileOrder(amplitude[k]);
      row[3] = FileOrder(phase[k]);
      row[4] = 0;
    }
    for (std::size_t w = 5 * partials_; w < dataWords_; ++w) rows[w] = 0;
  }

  bool WriteOut(std::size_t words) {
    const char* p = reinterpret_cast<const char*>(block_.data());
    std::size_t left = words * 4;
    while (left > 0) {
      const ssize_t n = ::write(fd_, p, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        const int error = n < 0 && errno != 0 ? errno : EIO;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          error_ = error;
        }
        space_.notify_one();
        return false;
      }
      p += n;
      left -= static_cast<std::size_t>(n);
    }
    return true;
  }

  StTempFileStream out_;
  int fd_ = -1;
  std::size_t partials_ = 0, dataWords_ = 0, frameWords_ = 0;
  std::int32_t frameSize_ = 0, rowCount_ = 0;
  std::vector<std::uint32_t> index_;
  std::vector<float> queued_; // per slot: frequencies, amplitudes, phases
  std::vector<float> times_;
  std::vector<std::uint32_t> block_;

  std::mutex mutex_;
  std::condition_variable ready_, space_;
  std::uint64_t produced_ = 0, consumed_ = 0;
  bool producerWaiting_ = false, writerWaiting_ = false;
  bool finished_ = false, abandoned_ = false;
  int error_ = 0;
  std::thread thread_;
};

ZTSdifGridSave::ZTSdifGridSave(const wxString& path, ZTPropertyMap& info) : path_(path), info_(info) {}

ZTSdifGridSave::~ZTSdifGridSave() = default;

bool ZTSdifGridSave::Begin(unsigned partials, unsigned, double sampleRate) {
  if (path_.empty() || partials == 0 || writer_) return false;
  if (!InitializeSDIF()) return false;
  AddDocumentSaveEntries(info_, sampleRate);
  writer_ = std::make_unique<Writer>(path_);
  bool openFailed = false;
  if (!writer_->Out().Open(&openFailed)) {
    wxLogError(openFailed ? "WriteSDIFFile: could not open tempfile \"%s\""
                          : "WriteSDIFFile: could not fdopen tempfile \"%s\"",
               path_);
    writer_.reset();
    writeFailed_ = true;
    return false;
  }
  if (!WriteDocumentHeaders(writer_->Out().stream(), info_, 4, false) || !writer_->Start(partials)) {
    writer_.reset();
    writeFailed_ = true;
    return false;
  }
  return true;
}

bool ZTSdifGridSave::Frame(float time, const float* frequency, const float* amplitude, const float* phase) {
  if (!writer_ || notGrid_) return false;
  if (!std::isfinite(time) || (started_ && !(time > lastTime_))) {
    notGrid_ = true;
    return false;
  }
  started_ = true;
  lastTime_ = time;
  if (writer_->Push(time, frequency, amplitude, phase)) return true;
  writeFailed_ = true;
  const int error = writer_->Error();
  wxLogError("Error %d SDIF_WriteMatrixData: %s: %s", ESDIF_WRITE_FAILED, SDIF_GetErrorString(ESDIF_WRITE_FAILED),
             std::strerror(error));
  return false;
}

bool ZTSdifGridSave::End() {
  if (!writer_) return false;
  writeFailed_ = true; // until the file is in place
  if (const int error = writer_->Finish()) {
    wxLogError("Error %d SDIF_WriteMatrixData: %s: %s", ESDIF_WRITE_FAILED, SDIF_GetErrorString(ESDIF_WRITE_FAILED),
               std::strerror(error));
    return false;
  }
  if (!writer_->Out().Close()) {
    wxLogError("WriteSDIFFile: error closing tempfile");
    return false;
  }
  if (!writer_->Out().Commit()) {
    wxLogError("WriteSDIFFile: error commiting tempfile");
    return false;
  }
  writer_.reset();
  writeFailed_ = false;
  return true;
}
