#include "render/SpectrogramImage.h"

ZTSpectrogramRequest SpectrogramRequestForArea(const ZTViewMapping& m, const wxRect& area,
                                               const std::string& path) {
  ZTSpectrogramRequest request;
  request.path = path;
  request.channel = kSpectrogramMix;
  if (area.width <= 0 || area.height <= 0) return request;
  // Continuous pixel coordinate u maps to the time and frequency that
  // ZTViewMapping's Time and Frequency give at integer u. The mapping rounds
  // to the nearest pixel, so pixel column x shows u in [x - 0.5, x + 0.5):
  // the cells are centred on the pixels the partials are drawn through.
  const auto time = [&](double x) { return (x + m.scrollX) / m.hScale + m.timeOrigin; };
  const auto frequency = [&](double y) { return (m.virtualHeight - y - m.scrollY) / m.vScale + m.freqFloor; };
  request.startTime = time(area.x - 0.5);
  request.endTime = time(static_cast<double>(area.x) + area.width - 0.5);
  request.highFrequency = frequency(area.y - 0.5);
  request.lowFrequency = frequency(static_cast<double>(area.y) + area.height - 0.5);
  request.columns = area.width;
  request.rows = area.height;
  return request;
}

wxImage SpectrogramImage(const ZTSpectrogram& s, float floorDb, float rangeDb, ZTColourMap map) {
  if (s.status != ZTSpectrogramStatus::kOk || s.columns <= 0 || s.rows <= 0 ||
      s.db.size() != static_cast<size_t>(s.columns) * s.rows)
    return wxImage();
  wxImage image(s.columns, s.rows, false);
  unsigned char* out = image.GetData();
  for (int j = 0; j < s.rows; ++j) {
    const float* row = s.db.data() + static_cast<size_t>(s.rows - 1 - j) * s.columns;
    for (int c = 0; c < s.columns; ++c) {
      const ZTRGB colour = SpectrogramColour(row[c], floorDb, rangeDb, map);
      *out++ = colour.r;
      *out++ = colour.g;
      *out++ = colour.b;
    }
  }
  return image;
}
