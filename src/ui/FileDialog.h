#pragma once
// The program's file dialog. The desktop's own dialog only reports a path
// once it has been on screen; this one also reports a path given by
// SetPath after construction (how automated runs answer it), so a dialog
// answered without being shown still yields its file.

#include <wx/filedlg.h>

class ZTFileDialog : public wxFileDialog {
public:
  ZTFileDialog(wxWindow* parent, const wxString& message, const wxString& directory, const wxString& file,
               const wxString& wildcard, long style)
      : wxFileDialog(parent, message, directory, file, wildcard, style) {
    answered_.clear();
  }
  void SetPath(const wxString& path) override {
    wxFileDialog::SetPath(path);
    answered_ = path;
  }
  wxString GetPath() const override { return answered_.empty() ? wxFileDialog::GetPath() : answered_; }

private:
  wxString answered_;
};
