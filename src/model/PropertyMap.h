#pragma once
// String-keyed maps of variants: the analysis parameters that travel with
// an analysis run, and a document's information map (written to SDIF as
// name-value pairs, listed by the statistics report).

#include <wx/string.h>
#include <wx/variant.h>

#include <map>

using ZTPropertyMap = std::map<wxString, wxVariant>;

// Looks key up in map: absent, false and out untouched; otherwise out takes
// the value and the result is true. A value of another type converts where
// wxVariant can (a long read as double ...); where it cannot, false.
template <typename T> bool GetPropertyValue(const ZTPropertyMap& map, const wxString& key, T& out);

namespace zt_detail {
inline const wxVariant* FindProperty(const ZTPropertyMap& map, const wxString& key) {
  auto it = map.find(key);
  return it == map.end() || it->second.IsNull() ? nullptr : &it->second;
}
} // namespace zt_detail

template <> inline bool GetPropertyValue<wxString>(const ZTPropertyMap& map, const wxString& key, wxString& out) {
  const wxVariant* v = zt_detail::FindProperty(map, key);
  return v && v->Convert(&out);
}
template <> inline bool GetPropertyValue<bool>(const ZTPropertyMap& map, const wxString& key, bool& out) {
  const wxVariant* v = zt_detail::FindProperty(map, key);
  return v && v->Convert(&out);
}
template <> inline bool GetPropertyValue<long>(const ZTPropertyMap& map, const wxString& key, long& out) {
  const wxVariant* v = zt_detail::FindProperty(map, key);
  return v && v->Convert(&out);
}
template <> inline bool GetPropertyValue<double>(const ZTPropertyMap& map, const wxString& key, double& out) {
  const wxVariant* v = zt_detail::FindProperty(map, key);
  return v && v->Convert(&out);
}
template <> inline bool GetPropertyValue<int>(const ZTPropertyMap& map, const wxString& key, int& out) {
  long value = 0;
  if (!GetPropertyValue(map, key, value)) return false;
  out = static_cast<int>(value);
  return true;
}
template <> inline bool GetPropertyValue<float>(const ZTPropertyMap& map, const wxString& key, float& out) {
  double value = 0;
  if (!GetPropertyValue(map, key, value)) return false;
  out = static_cast<float>(value);
  return true;
}
