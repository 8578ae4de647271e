#pragma once
// Small builders for the format tests: big-endian byte strings, SDIF files
// frame by frame, partial sets from rows, memory streams, files in a test
// folder, and scoped preference values.

#include "formats/SdifPartials.h"
#include "model/PartialSet.h"

#include <wx/confbase.h>
#include <wx/variant.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>

// The bytes the SDIF writer makes of set in mode (kSdifWrite…), through a
// temporary stream; *ok (when given) receives the writer's result.
inline std::string WriteToBytes(ZT_ParSet& set, const ZTPropertyMap& info, int mode, bool* ok = nullptr) {
  FILE* f = std::tmpfile();
  const bool written = WriteSDIFStream(f, set, info, mode);
  if (ok) *ok = written;
  std::rewind(f);
  std::string bytes;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) bytes.append(buffer, n);
  std::fclose(f);
  return bytes;
}

// Appends big-endian numbers and raw bytes.
struct BigEndianBytes {
  std::string bytes;
  BigEndianBytes& Tag(const char* four) {
    bytes.append(four, 4);
    return *this;
  }
  BigEndianBytes& U32(std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) bytes += static_cast<char>((v >> s) & 0xff);
    return *this;
  }
  BigEndianBytes& I32(std::int32_t v) { return U32(static_cast<std::uint32_t>(v)); }
  BigEndianBytes& U16(std::uint16_t v) {
    bytes += static_cast<char>(v >> 8);
    bytes += static_cast<char>(v & 0xff);
    return *this;
  }
  BigEndianBytes& F32(float f) {
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    return U32(v);
  }
  BigEndianBytes& F64(double d) {
    std::uint64_t v;
    std::memcpy(&v, &d, 8);
    U32(static_cast<std::uint32_t>(v >> 32));
    return U32(static_cast<std::uint32_t>(v));
  }
  BigEndianBytes& Raw(const std::string& s) {
    bytes += s;
    return *this;
  }
  BigEndianBytes& Pad8() {
    while (bytes.size() % 8) bytes += '\0';
    return *this;
  }
};

// One matrix of an SDIF frame: float32 (or float64) rows, or text.
struct SdifMatrix {
  std::string type;
  std::int32_t dataType = 4;
  int rows = 0, columns = 0;
  std::vector<double> values; // row by row
  std::string text;           // for data type 0x0301
};

inline SdifMatrix FloatMatrix(const std::string& type, int columns, std::vector<double> values,
                              std::int32_t dataType = 4) {
  SdifMatrix m;
  m.type = type;
  m.dataType = dataType;
  m.columns = columns;
  m.rows = columns > 0 ? static_cast<int>(values.size()) / columns : 0;
  m.values = std::move(values);
  return m;
}

inline SdifMatrix TextMatrix(const std::string& type, const std::string& text) {
  SdifMatrix m;
  m.type = type;
  m.dataType = 0x0301;
  m.rows = static_cast<int>(text.size());
  m.columns = 1;
  m.text = text;
  return m;
}

// An SDIF file built frame by frame; frame sizes are computed.
struct SdifFile {
  BigEndianBytes out;
  SdifFile() { out.Tag("SDIF").I32(8).I32(3).I32(1); }
  SdifFile& Frame(const std::string& type, double time, std::int32_t stream,
                  const std::vector<SdifMatrix>& matrices) {
    BigEndianBytes body;
    for (const SdifMatrix& m : matrices) {
      body.Tag(m.type.c_str()).I32(m.dataType).I32(m.rows).I32(m.columns);
      if (m.dataType == 0x0301)
        body.Raw(m.text);
      else
        for (double v : m.values) m.dataType == 8 ? body.F64(v) : body.F32(static_cast<float>(v));
      body.Pad8();
    }
    out.Tag(type.c_str()).I32(static_cast<std::int32_t>(body.bytes.size() + 16)).F64(time).I32(stream);
    out.I32(static_cast<std::int32_t>(matrices.size())).Raw(body.bytes);
    return *this;
  }
  // A one-matrix track frame.
  SdifFile& Track(const std::string& type, double time, int columns, std::vector<double> rows,
                  std::int32_t stream = 0) {
    return Frame(type, time, stream, {FloatMatrix(type, columns, std::move(rows))});
  }
  const std::string& Bytes() const { return out.bytes; }
};

// A read-only memory stream over bytes; closed on destruction.
class MemoryStream {
public:
  explicit MemoryStream(const std::string& bytes) : bytes_(bytes) {
    file_ = bytes_.empty() ? std::tmpfile() : fmemopen(bytes_.data(), bytes_.size(), "rb");
  }
  ~MemoryStream() {
    if (file_) std::fclose(file_);
  }
  FILE* get() const { return file_; }
  long size() const { return static_cast<long>(bytes_.size()); }

private:
  std::string bytes_;
  FILE* file_ = nullptr;
};

inline std::string WriteTestFile(const std::string& dir, const std::string& name, const std::string& bytes) {
  const std::string path = dir + "/" + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A partial of the given width from rows (each row width values).
inline ZT_Par* MakePartial(int width, const std::vector<std::vector<float>>& rows) {
  auto* partial = new ZT_Par(width, 0);
  for (const auto& row : rows) {
    std::vector<float> full(static_cast<std::size_t>(width), 0.0f);
    std::copy(row.begin(), row.begin() + std::min<std::size_t>(row.size(), full.size()), full.begin());
    partial->AppendElem(full.data(), width);
  }
  partial->UpdateStats();
  return partial;
}

// Statistics and time index, as the import prepares a set.
inline void Prepare(ZT_ParSet& set) {
  for (int i = 0; i < set.count; ++i) set.Partial(i)->UpdateStats();
  set.UpdateTimeSet();
}

// Sets a preference for the scope of a test and removes it afterwards, so
// the registered default applies again.
class StPref {
public:
  template <typename T> StPref(const wxString& key, T value) : key_(key) {
    wxConfigBase::Get()->Write(key, value);
  }
  ~StPref() { wxConfigBase::Get()->DeleteEntry(key_); }

private:
  wxString key_;
};

// Limits the size of files this process writes, so a write fails midway as
// on a full disk. Restored at the end of the scope.
class StFileSizeLimit {
public:
  explicit StFileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~StFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, previous_);
  }

private:
  rlimit old_;
  void (*previous_)(int);
};
