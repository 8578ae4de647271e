#include "synthesis/HintedInterpolation.h"

namespace {
// As the model interpolates: the difference in double, the result in float.
inline float Interpolate(float a, float b, float f) {
  return static_cast<float>(static_cast<double>(a) + (static_cast<double>(b) - a) * f);
}
} // namespace

bool FastInterpWithHint(const ZT_Par& p, float time, float* out, bool selectedOnly, int& hint) {
  const int n = p.count;
  if (p.dataTypeCount < 3) return false;
  // Strictly inside segment [k - 1, k]: the insertion position is k whatever
  // the rest of the rows hold.
  auto inside = [&](int k) { return k >= 1 && k < n && p.Elem(k - 1)[0] < time && time < p.Elem(k)[0]; };
  // Exactly on row r, and no neighbour shares its time (so every search
  // lands on r): the row itself.
  auto onlyAt = [&](int r) {
    return r >= 0 && r < n && p.Elem(r)[0] == time && (r == 0 || p.Elem(r - 1)[0] != time) &&
           (r + 1 == n || p.Elem(r + 1)[0] != time);
  };
  int k = 0;
  if (inside(hint)) k = hint;
  else if (inside(hint + 1)) k = hint + 1;
  else if (onlyAt(hint) || onlyAt(hint + 1)) {
    const int r = onlyAt(hint) ? hint : hint + 1;
    hint = r;
    if (selectedOnly && !p.selection.contains(static_cast<unsigned>(r))) return false;
    p.GetElemData(r, out);
    return true;
  } else if (p.FindElemIndex(time, 0, k)) {
    return p.FastInterpAllValues(time, out, selectedOnly);
  }
  if (k <= 0 || k >= n) return false;
  hint = k;
  if (selectedOnly && !p.selection.contains(static_cast<unsigned>(k))) return false;
  const float* a = p.Elem(k - 1);
  const float* b = p.Elem(k);
  const float f = (time - a[0]) / (b[0] - a[0]);
  out[1] = Interpolate(a[1], b[1], f);
  out[2] = Interpolate(a[2], b[2], f);
  if (p.dataTypeCount > 4) out[4] = Interpolate(a[4], b[4], f);
  return true;
}
