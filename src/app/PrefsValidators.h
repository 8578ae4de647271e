#pragma once
// Validators that bind one control of the preferences dialog to one
// preference key: they read the key (with its registered default) into the
// control and write the control's value back to the per-user store.
//
// A transfer from the window fails, writing nothing for that key, when the
// text does not parse; the dialog then stays open.

#include "host/Preferences.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>
#include <wx/valtext.h>

// Check box <-> bool key, choice or radio box (selected index) <-> int key,
// choice (selected string) <-> string key.
template <typename T> class ZTPrefsValidator : public wxGenericValidator {
public:
  explicit ZTPrefsValidator(const wxString& key) : wxGenericValidator(&value_), key_(key) {}
  ZTPrefsValidator(const ZTPrefsValidator& other) : wxGenericValidator(&value_), key_(other.key_) {
    // Copy takes the other validator's value pointer too: point it back.
    Copy(other);
    PointAt(&value_);
  }
  wxObject* Clone() const override { return new ZTPrefsValidator(*this); }
  bool TransferToWindow() override {
    ReadPref(key_, &value_);
    return wxGenericValidator::TransferToWindow();
  }
  bool TransferFromWindow() override {
    if (!wxGenericValidator::TransferFromWindow()) return false;
    return wxConfigBase::Get()->Write(key_, Stored(value_));
  }

private:
  void PointAt(bool* value) { m_pBool = value; }
  void PointAt(int* value) { m_pInt = value; }
  void PointAt(wxString* value) { m_pString = value; }
  // The store keeps integers as long.
  static long Stored(int value) { return value; }
  static bool Stored(bool value) { return value; }
  static const wxString& Stored(const wxString& value) { return value; }

  wxString key_;
  T value_{};
};

// Choice whose entries are numbers (selected string) <-> long key.
template <typename T> class ZTPrefsStrValidator : public wxGenericValidator {
public:
  explicit ZTPrefsStrValidator(const wxString& key) : wxGenericValidator(&text_), key_(key) {}
  ZTPrefsStrValidator(const ZTPrefsStrValidator& other) : wxGenericValidator(&text_), key_(other.key_) {
    Copy(other);
    m_pString = &text_;
  }
  wxObject* Clone() const override { return new ZTPrefsStrValidator(*this); }
  bool TransferToWindow() override {
    long value = 0;
    ReadPref(key_, &value);
    text_ = wxString::Format("%ld", value);
    return wxGenericValidator::TransferToWindow();
  }
  bool TransferFromWindow() override {
    long value = 0;
    if (!wxGenericValidator::TransferFromWindow() || !text_.ToLong(&value)) return false;
    return wxConfigBase::Get()->Write(key_, value);
  }

private:
  wxString key_;
  wxString text_;
};

// Numeric text field <-> int (long) or double key.
template <typename T> class ZTPrefsTextValidator : public wxTextValidator {
public:
  explicit ZTPrefsTextValidator(const wxString& key) : wxTextValidator(wxFILTER_NUMERIC, &text_), key_(key) {}
  ZTPrefsTextValidator(const ZTPrefsTextValidator& other)
      : wxTextValidator(wxFILTER_NUMERIC, &text_), key_(other.key_) {
    Copy(other);
    m_stringValue = &text_;
  }
  wxObject* Clone() const override { return new ZTPrefsTextValidator(*this); }
  bool TransferToWindow() override {
    text_ = Format();
    return wxTextValidator::TransferToWindow();
  }
  bool TransferFromWindow() override {
    if (!wxTextValidator::TransferFromWindow()) return false;
    return Store();
  }

private:
  wxString Format() const;
  bool Store() const;
  wxString key_;
  wxString text_;
};

template <> inline wxString ZTPrefsTextValidator<int>::Format() const {
  int value = 0;
  ReadPref(key_, &value);
  return wxString::Format("%d", value);
}
template <> inline bool ZTPrefsTextValidator<int>::Store() const {
  long value = 0;
  return text_.Strip(wxString::both).ToLong(&value) && wxConfigBase::Get()->Write(key_, value);
}
template <> inline wxString ZTPrefsTextValidator<double>::Format() const {
  double value = 0;
  ReadPref(key_, &value);
  return wxString::Format("%g", value);
}
template <> inline bool ZTPrefsTextValidator<double>::Store() const {
  double value = 0;
  return text_.Strip(wxString::both).ToCDouble(&value) && wxConfigBase::Get()->Write(key_, value);
}
