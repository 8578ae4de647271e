// ZTDocument: Open (into this new document), Save, Save As, Save A Copy As,
// Revert, Import, Import From, Export and Export As. The reading and
// writing are the core's (formats/ImportData.h, formats/SaveData.h); here
// are the dialogs, questions, paths, title and modified state around them.

#include "editing/UndoManager.h"
#include "formats/ImportData.h"
#include "formats/SaveData.h"
#include "host/HostServices.h"
#include "host/Progress.h"
#include "soundfile/SoundInput.h"
#include "ui/Document.h"
#include "ui/DocumentIO.h"
#include "ui/LogBacklog.h"
#include "ui/MessageDialog.h"
#include "ui/WindowState.h"
#include "ui/WindowUtils.h"

#include "ui/FileDialog.h"
#include <wx/filename.h>
#include <wx/msgdlg.h>

// DoImportFrom uses this to turn sound files away from Import, since those must be analyzed
// through Open.
bool IsReadableSoundFile(const wxString& path) { return CheckSoundFile(path.fn_str()); }

namespace {

// Says that writing path failed (doing is "saving" or "exporting") and why:
// the errors the writers logged meanwhile.
void ShowWriteFailure(const wxString& path, const char* doing, const StLoggedProblems& problems) {
  wxString reason = problems.Text();
  // When the writers logged nothing, the reason falls back to naming the folder the file was meant
  // for.
  if (reason.empty()) reason = "The file could not be written in \"" + wxPathOnly(path) + "\".";
  ShowErrorDialog(wxString::Format("Error %s file \"%s\".", doing, FileNameFromPath(path)), reason);
}

} // namespace

// Returns true only after telling the user, so callers return at once on true. doing completes the
// sentence; for example "save" gives "has no partials to save".
bool ZTDocument::RefuseIfEmpty(const char* doing) const {
  if (!IsEmpty()) return false;
  ShowErrorDialog(wxString::Format("The document \"%s\" has no partials to %s.", GetTitle(), doing),
                  "A partial file holds at least one partial. Analyze a sound file or open an analysis file "
                  "first.");
  return true;
}

wxString ZTDocument::DocumentFolder() const {
  // The first nonempty path among the saved file, the opened data, the import and the source sound
  // gives the folder, with its volume. With none of them set the result is empty.
  for (const wxString* path : {&filePath, &dataPath, &importPath, &sourceSoundPath})
    if (!path->empty()) return wxFileName(*path).GetPath(wxPATH_GET_VOLUME);
  return wxString();
}

bool ZTDocument::IsUntouched() const {
  // True only with no partials, no unsaved changes, no path of any kind, no export path, and no
  // undo or redo step in this window's history.
  return IsEmpty() && !dirty && DocumentFolder().empty() && exportPath.empty() &&
         !(undoManager && (undoManager->UndoAvailable() || undoManager->RedoAvailable()));
}

bool ZTDocument::DoImportData(const wxString& path, bool open) {
  ZTImportedData data;
  if (!ImportAnalysisData(path, data) || !data.set) return false;
  sampleRate = data.sampleRate;
  // The opened file's sample rate replaces the document's.
  sourceStartTime = 0.0; // a file does not say where in its sound it began
  if (open) {
    // Only a file this program wrote becomes filePath, the target of plain Save. Any other opened
    // file is kept only as dataPath, so Save asks for a new name.
    if (data.writtenByThisProgram) filePath = path;
    dataPath = path;
  } else if (undoManager) {
    // Import and Revert drop the undo history together with the old partials, and leave every path
    // and the title as they were.
    undoManager->Clear();
  }
  boost::scoped_ptr<ZT_ParSet> set(data.set.release());
  SetPartials(set, true);
  *infoMap = std::move(data.info);
  if (open) SetTitle(FileNameFromPath(path));
  // An opened file starts clean, while an import or a revert counts as a change.
  SetDirty(!open);
  return true;
}

wxString ZTDocument::GetFileExtension(bool forExport) const {
  return GetExportFileExtension(ZTWindowState::ExportFormat(), forExport);
}

wxString ZTDocument::DoSavePanel(bool copy, int kind) {
  // kind 0 is Save and kind 1 is Export; any other kind returns an empty path.
  if (kind != 0 && kind != 1) return wxString();
  const wxString ext = GetFileExtension(kind == 1);
  const wxString& from = kind == 0 ? filePath : exportPath;
  // A new file goes beside the document's own files unless it has an
  // earlier one of its own.
  wxString directory = DocumentFolder(), name, nameExt;
  if (!from.empty()) {
    const wxFileName file(from);
    directory = file.GetPath(wxPATH_GET_VOLUME);
    name = file.GetName();
    nameExt = file.GetExt();
  } else {
    // With no earlier file, the name comes from the source sound or else the title, without its
    // extension, plus the format's extension. For example, title "Analysis-voice.wav" proposes
    // "Analysis-voice". With Save A Copy, " copy" is added before the extension.
    name = wxFileName(sourceSoundPath.empty() ? GetTitle() : sourceSoundPath).GetName();
    nameExt = ext;
  }
  if (copy) name += " copy";
  const wxString proposed = nameExt.empty() ? name : name + "." + nameExt;
  ZTFileDialog dialog(nullptr, wxFileSelectorPromptStr, directory, proposed, "*." + ext,
                      wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  // Cancel returns an empty string, which every caller takes as doing nothing.
  if (dialog.ShowModal() != wxID_OK) return wxString();
  return dialog.GetPath();
}

bool ZTDocument::DoSave(const wxString& path) {
  // DoSave only writes: filePath, title and modified state stay as they are. Save A Copy uses it
  // directly, and DoSaveAs adds those updates after a successful write.
  if (!partials || path.empty() || RefuseIfEmpty("save")) return false;
  // problems gathers what the writers log while it lives, for the failure dialog.
  StLoggedProblems problems;
  if (SaveDocumentData(path, *partials, *infoMap, sampleRate)) return true;
  ShowWriteFailure(path, "saving", problems);
  return false;
}

bool ZTDocument::DoSaveAs(const wxString& path) {
  if (!partials || path.empty() || !DoSave(path)) return false;
  filePath = path;
  SetTitle(wxFileName(path).GetFullName());
  SetDirty(false);
  return true;
}

bool ZTDocument::DoExport(const wxString& path) {
  if (!partials) return false;
  // An empty path means the remembered export path.
  const wxString target = path.empty() ? exportPath : path;
  if (target.empty() || RefuseIfEmpty("export") || RefuseIfNoHarmonicsToExport()) return false;
  StLoggedProblems problems;
  if (ExportDocumentData(target, *partials, ZTWindowState::ExportFormat())) return true;
  ShowWriteFailure(target, "exporting", problems);
  return false;
}

void ZTDocument::OnSave(wxCommandEvent&) {
  // Save does nothing when there are no changes. With no filePath it asks for a path like Save As
  // does.
  if (!partials || !dirty || RefuseIfEmpty("save")) return;
  wxString path = filePath;
  if (path.empty()) path = DoSavePanel(false, 0);
  if (path.empty()) return;
  StProgressDialog progress("Save", "Saving file...");
  DoSaveAs(path);
}

void ZTDocument::OnSaveAs(wxCommandEvent&) {
  if (!partials || RefuseIfEmpty("save")) return;
  const wxString path = DoSavePanel(false, 0);
  if (path.empty()) return;
  StProgressDialog progress("Save", "Saving file...");
  DoSaveAs(path);
}

void ZTDocument::OnSaveCopy(wxCommandEvent&) {
  if (!partials || RefuseIfEmpty("save")) return;
  const wxString path = DoSavePanel(true, 0);
  if (path.empty()) return;
  StProgressDialog progress("Save", "Saving copy...");
  DoSave(path);
}

void ZTDocument::OnExport(wxCommandEvent&) {
  if (!partials || RefuseIfEmpty("export")) return;
  wxString path = exportPath;
  if (path.empty()) path = DoSavePanel(false, 1);
  if (path.empty()) return;
  StProgressDialog progress("Export", "Exporting file...");
  // exportPath is remembered only after a successful write, so a failed export asks for a path
  // again next time.
  if (DoExport(path)) exportPath = path;
}

void ZTDocument::OnExportAs(wxCommandEvent&) {
  if (!partials || RefuseIfEmpty("export")) return;
  const wxString path = DoSavePanel(false, 1);
  if (path.empty()) return;
  StProgressDialog progress("Export", "Exporting file...");
  if (DoExport(path)) exportPath = path;
}

bool ZTDocument::DoImport() {
  // Import without an earlier import file turns into Import From.
  if (importPath.empty()) return DoImportFrom();
  StProgressDialog progress("Import", "Importing file...");
  return DoImportData(importPath, false);
}

bool ZTDocument::DoImportFrom() {
  if (!IsEmpty()) {
    const int answer = ShowMessageDialog("Replace contents of current document \"" + GetTitle() + "\"?",
                                         "Importing will replace the contents of the current document with the "
                                         "imported data.",
                                         wxOK | wxCANCEL | wxICON_QUESTION, this);
    if (answer == wxID_CANCEL || answer == wxID_NO) return false;
  }
  ZTFileDialog dialog(this, "Select an analysis file...", importPath.empty() ? wxString() : wxPathOnly(importPath),
                      wxEmptyString, "All files|*.*|SDIF files|*.sdif|ATS files|*.ats|MQ files|*.mq|SNDAN files|*.an",
                      wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  if (dialog.ShowModal() != wxID_OK) return false;
  const wxString path = dialog.GetPath();
  // Sound files are refused here with an explanation rather than handed to the data importer.
  if (IsReadableSoundFile(path)) {
    ShowErrorDialog("Audio data must first be analyzed by chosing \"Open\" from the File menu.",
                    "The import command is for importing analysis data in SDIF, SNDAN MQ, SNDAN AN, ATS, or text "
                    "format.");
    return false;
  }
  // importPath is set before DoImport reads it and restored on failure, so a file that did not
  // import does not become the next Import's source.
  const wxString previous = importPath;
  importPath = path;
  const bool ok = DoImport();
  if (!ok) importPath = previous;
  return ok;
}

void ZTDocument::OnImport(wxCommandEvent&) { DoImport(); }
void ZTDocument::OnImportFrom(wxCommandEvent&) { DoImportFrom(); }

void ZTDocument::OnRevert(wxCommandEvent&) {
  if (!partials || !dirty) return;
  // Revert reads the saved file first, else the opened data file, else the last import.
  const wxString path = !filePath.empty() ? filePath : !dataPath.empty() ? dataPath : importPath;
  if (path.empty()) return;
  const int answer = ShowMessageDialog("Revert changes to document \"" + GetTitle() + "\"?",
                                       "Reverting will discard all changes made since you last saved.",
                                       wxOK | wxCANCEL | wxICON_QUESTION, this);
  if (answer == wxID_CANCEL || answer == wxID_NO) return;
  bool ok = false;
  {
    StProgressDialog progress("Revert", "Reading file...");
    ok = DoImportData(path, false);
  }
  // DoImportData leaves the document modified and its undo history cleared. Only a document with a
  // saved file then becomes clean, so a reverted import or opened data file still counts as
  // modified.
  if (ok && !filePath.empty()) SetDirty(false);
}
