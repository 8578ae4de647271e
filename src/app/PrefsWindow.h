#pragma once
// The preferences dialog: four pages of controls, each bound to one
// preference key by a validator (PrefsValidators.h). OK writes every key
// of the dialog to the per-user store; Cancel writes nothing (apart from
// replacing a stored output device that no longer exists).

#include "ui/ModalDialog.h"

#include <wx/notebook.h>

class ZTPrefsWindow : public ZTModalDialog {
public:
  ZTPrefsWindow();
  ~ZTPrefsWindow() override = default;

  wxNotebook* Notebook() const { return notebook_; }

private:
  enum { kIdOpenStreamID = 1, kIdStreamIDLabel = 2, kIdStreamIDField = 3, kIdStreamIDHint = 4 };
  wxWindow* MakeGeneralPage();
  wxWindow* MakeAnalysisFilesPage();
  wxWindow* MakeSoundOutputPage();
  wxWindow* MakeAudioPage();
  void OnStreamIDCheck(wxCommandEvent& event);
  void OnInitDialog(wxInitDialogEvent& event);

  wxNotebook* notebook_ = nullptr;
  wxTextCtrl* firstField_ = nullptr;
  wxDECLARE_EVENT_TABLE();
};
