#pragma once
// ZTDocument: one document window. The frame is the document: it owns the
// partial set, its undo history and the information map, and shows the set
// in the graph view (ZTView) inside the scroller (ZTScroller), with a tool
// bar above, a status bar below, two scroll bars and four zoom buttons.
//
// This file holds the window itself (construction and placement, tool bar,
// layout, the window list and "&Window" menu, activation, titles and the
// modified mark, closing and quitting). The file commands live in
// DocumentFiles.cpp, the analysis runs in DocumentAnalysis.cpp, realtime
// playback in DocumentPlayback.cpp, command states and small commands in
// DocumentCommands.cpp, the transforms and Undo/Redo in DocumentEdit.cpp,
// the selection commands in DocumentSelection.cpp, the structural edits and
// the clipboard in DocumentClipboard.cpp, sound-file synthesis and
// subtraction in DocumentSynthesis.cpp, the spectrogram underlay in
// DocumentUnderlay.cpp, the fundamental and the harmonic commands in
// DocumentHarmonics.cpp.

#include "model/PartialSet.h"
#include "model/PropertyMap.h"
#include "ui/ViewDocument.h"

#include <boost/scoped_ptr.hpp>
#include <boost/shared_ptr.hpp>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/scrolbar.h>

#include <memory>
#include <vector>

struct ZTEditResult;
struct ZTDistillSettings;
class ZTFundamentalLayer;
class ZTSpectrogramUnderlay;
class ZTUndoManager;
class ZTScroller;
class ZTView;

// A scroll bar that never takes the keyboard focus from the view.
class RScrollBar : public wxScrollBar {
public:
  using wxScrollBar::wxScrollBar;
  bool AcceptsFocus() const override { return false; }

private:
  void OnFocus(wxFocusEvent&) {}
  wxDECLARE_EVENT_TABLE();
};

// A text-only tool bar button that acts exactly like the menu command of
// its id.
class ZTToolBarButton : public wxButton {
public:
  using wxButton::wxButton;

private:
  void OnButtonClicked(wxCommandEvent& event);
  wxDECLARE_EVENT_TABLE();
};

// Scroll bar thickness and overlap, pixels.
extern int kScrollControlSize;
extern int kScrollOverlap;

class ZTDocument : public wxFrame, public ZTViewDocument {
public:
  // The active document window, or none.
  static ZTDocument* Current() { return sCurrentDocument; }
  // Makes doc the active document as activation would (for a window
  // manager that does not move the focus).
  static void SetCurrent(ZTDocument* doc) { sCurrentDocument = doc; }
  // The open document windows in creation order, and in activation order
  // with the latest last.
  static const std::vector<ZTDocument*>& WindowList() { return sWindowList; }
  static const std::vector<ZTDocument*>& AllDocuments() { return sAllDocuments; }
  // The partials every document window cuts, copies and pastes, or none.
  static ZT_ParSet* Clipboard() { return sClipboard; }
  // Replaces the clipboard by set (taken; may be null), destroying the old.
  static void SetClipboard(ZT_ParSet* set);
  // Hands the clipboard to the caller and leaves none.
  static ZT_ParSet* TakeClipboard();

  ZTDocument(const wxString& title, const wxPoint& pos, const wxSize& size);
  ~ZTDocument() override;

  // Places, titles and builds a new hidden document window; the caller
  // shows it once filled.
  static ZTDocument* CreateNewZTDocument(bool untitled);
  // Where the next document window goes: cascading by 20 pixels, cycling
  // every 12 documents, inside the usable screen (left, top, right,
  // bottom) given.
  static wxRect NewDocumentRect(int documentCount, int left, int top, int right, int bottom);
  // The title of the untitledCount-th untitled document.
  static wxString UntitledTitle(int count);

  void InitToolbar();
  // Shows a document just filled by an analysis, an opened file or a
  // selection: fitted to its partials when the preference
  // "view_open_zoomed_to_fit" is on, else at the fixed default zoom.
  void ShowNewDocument();
  // Takes the set (set is empty on return); the old set is destroyed.
  void SetPartials(boost::scoped_ptr<ZT_ParSet>& set, bool resetView);
  bool IsEmpty() const;
  void SetDirty(bool dirty) override;
  bool IsDirty() const { return dirty; }
  void SetTitle(const wxString& title) override;
  wxString GetTitle() const override { return title_; }
  void UpdateWindowMenu();
  static void WindowListAdd(ZTDocument* doc);
  static void WindowListRemove(ZTDocument* doc);
  bool Destroy() override;
  void RefreshContent();
  void DoEnableDisableUI() override;
  bool GraphViewDragging() const;
  static void DoQuit(bool quit);

  // File commands (DocumentFiles.cpp).
  bool DoImportData(const wxString& path, bool open);
  wxString DoSavePanel(bool copy, int kind);
  wxString GetFileExtension(bool forExport) const;
  bool DoSave(const wxString& path);
  bool DoSaveAs(const wxString& path);
  bool DoExport(const wxString& path);
  bool DoImport();
  bool DoImportFrom();
  // The folder of the document's file, of the file it was opened or
  // imported from, or of the sound it was analysed from; empty for a new
  // document. Save and Export dialogs start there.
  wxString DocumentFolder() const;
  // A new document nobody has used: empty, unmodified, from no file and
  // with no undo history. An opened file or an analysis takes its place.
  bool IsUntouched() const;

  // Analysis runs (DocumentAnalysis.cpp).
  bool DoAnalyze(const wxString& path, const ZTPropertyMap& params);
  bool DoAnalyzePVOC(const wxString& path, const ZTPropertyMap& params);

  // Value edits (DocumentEdit.cpp): the work behind the transform commands,
  // also called by the mouse tools and keys. Each changes the selected
  // breakpoints when there is a selection, else every partial when all is
  // true and nothing when it is false; true when it changed (or was allowed
  // to change) something. A change marks the document modified, and the
  // view follows. They record nothing: callers bracket them with
  // RecordEditUndoRedo (phase 0 before, 1 after) to make one undo step.
  void RecordEditUndoRedo(int phase, bool all) override;
  bool DoTranspose(float ratio, bool all) override;
  bool DoScaleAmp(float dB, bool all);
  bool DoFadeAmp(float seconds, bool fadeOut);
  bool DoShiftTimeFreq(float dt, float df, bool rebuildTimeIndex, bool all) override;
  bool DoShiftFreq(float df, bool all) override;
  bool DoShiftTime(float dt, bool rebuildTimeIndex, bool all) override;
  bool DoScaleTime(float factor, bool rebuildTimeIndex, bool shiftFollowing, bool all,
                   bool& followersCollected, std::vector<int>& followers) override;
  // What an edit reported, applied to the window: a refusal is shown as an
  // alert; changed partials mark the document modified; a rebuilt time
  // span moves the view's time limits; the view is redrawn. Returns done.
  bool ApplyEdit(const ZTEditResult& result);
  void RecordPartialEdit(int partial, int phase) override;
  void ShowStatusText(const wxString& text) override { SetStatusText(text, 0); }

  // The scope of one of this window's edit commands: from start to end this
  // window's history is the one edits record into, as activation makes it,
  // also while a dialog of the command (an amount, a question) has taken
  // the activation away. So a command never records into another window's
  // history or loses its undo step.
  class StEditCommand {
  public:
    explicit StEditCommand(ZTDocument& doc);
    ~StEditCommand();
    StEditCommand(const StEditCommand&) = delete;
    StEditCommand& operator=(const StEditCommand&) = delete;

  private:
    ZTDocument& doc_;
    bool outer_;
  };

  // Structural edits (DocumentClipboard.cpp). Adds a copy of p, selected,
  // as one undo step; takes ownership of p and destroys it.
  void AddPartial(ZT_Par* p) override;

  // The number of selected partials of set; above limit the user is asked
  // question first, and 0 means none or no (DocumentSelection.cpp).
  int WarnLargeSelection(ZT_ParSet* set, int limit, const wxString& question);

  void OnKeyDown(wxKeyEvent& event);

  // Realtime playback (DocumentPlayback.cpp). Starts, or with toggle
  // toggles, playback of the set, from the marker or the start, of the
  // selection only or all of it. False when nothing started; without an
  // output device the status bar says so.
  bool DoSynthRT(bool selectionOnly, bool fromMarker, bool toggle);
  // The space bar: toggles playback (Shift: the selection only). True when
  // the key was handled.
  bool HandlePlaybackKey(wxKeyEvent& event);
  // The time scale a "Playback Speed" item sets; 0 for "Other...".
  static float SpeedMenuTimeScale(int id);

  // The spectrogram under the partials (DocumentUnderlay.cpp). Each
  // returns whether the underlay shows what was asked; a sound that cannot
  // be read is said in the status bar (no dialog) and leaves it hidden.
  ZTSpectrogramUnderlay* Underlay() const override { return underlay.get(); }
  bool ShowSpectrogram(bool show);
  // The residual (the source minus the partials resynthesised with cubic
  // phase, over the selection's time range when there is one) instead of
  // the source; showing it computes it again.
  bool ShowResidual(bool show);
  bool DoUpdateResidual();
  // Takes path as the sound to show for this session and shows it.
  bool ChooseSpectrogramSound(const wxString& path);
  // The sound the underlay shows in source mode: the chosen one, else the
  // information's "InputFile" (relative to the document's folder), else the
  // sound the document was analysed from; its channel (0-based, or
  // kSpectrogramMix). Empty, with *problem set, when there is none.
  wxString SpectrogramSourcePath(int* channel, wxString* problem) const;

  // The fundamental over the partials and the harmonic commands
  // (DocumentHarmonics.cpp).
  ZTFundamentalLayer* Fundamental() const override { return fundamental.get(); }
  // Shows or hides the fundamental: tracked in the background in the
  // source sound (SpectrogramSourcePath) when it can be read, else
  // estimated from the partials. False, with the status bar saying why,
  // when there is neither.
  bool ShowFundamental(bool show);
  // The fundamental's range for this document: the one its harmonic
  // analysis used, else the one last confirmed for Distill Harmonics.
  void FundamentalRange(double* fminHz, double* fmaxHz) const;
  // Distill Harmonics with settings, the fundamental tracked in sound
  // (channel as SpectrogramSourcePath gives it) or, when sound is empty,
  // estimated from the partials; one undo step, under a progress dialog.
  // True when the partials changed.
  bool DoDistillHarmonics(const ZTDistillSettings& settings, const wxString& sound, int channel);
  // Select Harmonic Number: partials of harmonic k combined by mode.
  bool DoSelectHarmonicNumber(int k, int mode);

  ZT_ParSet* Partials() const { return partials.get(); }
  ZTPropertyMap& InfoMap() { return *infoMap; }
  ZTView* View() const { return view; }
  ZTScroller* Scroller() const { return scroller; }
  ZTUndoManager* UndoManager() const { return undoManager.get(); }
  float MarkerTime() const override { return markerTime; }
  void SetMarkerTimeValue(float t) override { markerTime = t; }
  wxMenu* WindowMenu() const { return windowMenu; }

  // The document's file (one this program wrote), the analysis file it was
  // opened from, the file last imported, the file Export writes, the sound
  // it was analysed from and the sound last rendered (see the file
  // commands).
  const wxString& FilePath() const { return filePath; }
  void SetFilePath(const wxString& path) { filePath = path; }
  const wxString& DataPath() const { return dataPath; }
  void SetDataPath(const wxString& path) { dataPath = path; }
  const wxString& ImportPath() const { return importPath; }
  const wxString& ExportPath() const { return exportPath; }
  void SetExportPath(const wxString& path) { exportPath = path; }
  const wxString& SourceSoundPath() const { return sourceSoundPath; }
  void SetSourceSoundPath(const wxString& path) { sourceSoundPath = path; }
  // Where in the source sound the partials' time 0 lies (s): the start of
  // the region this window analysed; 0 for partials read from a file,
  // which does not say.
  double SourceStartTime() const { return sourceStartTime; }
  void SetSourceStartTime(double seconds) { sourceStartTime = seconds; }
  const wxString& LastSynthPath() const { return lastSynthPath; }
  double SampleRate() const { return sampleRate; }
  void SetSampleRate(double rate) { sampleRate = rate; }
  // The "Synthesis Method" and its two switches.
  int SynthMethod() const { return synthMethod; }
  void SetSynthMethod(int method) { synthMethod = method; }
  bool SynthSelectionOnly() const { return synthSelectionOnly; }
  void SetSynthSelectionOnly(bool only) { synthSelectionOnly = only; }
  bool SynthApplyControls() const { return synthApplyControls; }
  void SetSynthApplyControls(bool apply) { synthApplyControls = apply; }

private:
  // Window (Document.cpp).
  void OnCloseWindow(wxCloseEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnActivate(wxActivateEvent& event);
  void OnIdle(wxIdleEvent& event);
  void OnWindowMenu(wxCommandEvent& event);
  void OnClose(wxCommandEvent& event);
  void OnCloseAll(wxCommandEvent& event);
  void OnQuit(wxCommandEvent& event);
  void LayoutChildren();
  void ShowTitle();

  // File commands (DocumentFiles.cpp).
  // Shows why an empty document is not written (doing: "save" or
  // "export") and returns true when it is empty.
  bool RefuseIfEmpty(const char* doing) const;
  void OnSave(wxCommandEvent& event);
  void OnSaveAs(wxCommandEvent& event);
  void OnSaveCopy(wxCommandEvent& event);
  void OnExport(wxCommandEvent& event);
  void OnExportAs(wxCommandEvent& event);
  void OnImport(wxCommandEvent& event);
  void OnImportFrom(wxCommandEvent& event);
  void OnRevert(wxCommandEvent& event);

  // Realtime playback (DocumentPlayback.cpp).
  void OnSynthRT(wxCommandEvent& event);
  void OnSynthPlay(wxCommandEvent& event);
  void OnSynthStop(wxCommandEvent& event);
  void OnSetSpeed(wxCommandEvent& event);

  // Command states and small commands (DocumentCommands.cpp).
  void OnUpdateUI(wxUpdateUIEvent& event);
  void OnZoom(wxCommandEvent& event);
  void OnRewindMark(wxCommandEvent& event);
  void OnScroll(wxScrollEvent& event);
  void OnScrollStep(wxCommandEvent& event);
  void OnScrollHomeEnd(wxCommandEvent& event);
  void OnToolSelected(wxCommandEvent& event);
  void OnSetAreaWholePartials(wxCommandEvent& event);
  void OnExportFormat(wxCommandEvent& event);
  void OnSetSynthMethod(wxCommandEvent& event);
  void OnSetSynthSelection(wxCommandEvent& event);
  void OnSetSynthControls(wxCommandEvent& event);
  void OnUnimplemented(wxCommandEvent& event);
  void OnNewCodeWindow(wxCommandEvent& event);
  void OnAnalyzeCommand(wxCommandEvent& event);
  // The nudge keys: time, amplitude or frequency of the selection, one undo
  // step each. True when the key was one of them and acted.
  bool HandleNudgeKey(const wxKeyEvent& event);

  // Sound-file synthesis and subtraction (DocumentSynthesis.cpp).
  void OnSynthesizeToFile(wxCommandEvent& event);
  void OnSubtractSounds(wxCommandEvent& event);
  // The save dialog of a rendered sound: path (or, empty, the window's
  // title) gives the folder and name; empty on cancel.
  void GetSaveSoundPathname(wxString& path);
  // Renders the set to path by command's method; false (shown) on failure.
  bool RenderSoundFile(int command, const wxString& path);

  // The spectrogram underlay (DocumentUnderlay.cpp).
  void OnShowSpectrogram(wxCommandEvent& event);
  void OnShowResidual(wxCommandEvent& event);
  void OnUpdateResidual(wxCommandEvent& event);
  void OnChooseSpectrogramSound(wxCommandEvent& event);
  // Points the underlay at path (checked readable); false with the status
  // bar saying why.
  bool SetUnderlaySound(const wxString& path, int channel);
  // Shows the document's source again when the sound it names has changed
  // (a revert, an import) while the source's spectrogram is shown.
  void FollowUnderlaySource();
  void ShowUnderlayProblem(const wxString& problem);

  // The fundamental and the harmonic commands (DocumentHarmonics.cpp).
  void OnShowFundamental(wxCommandEvent& event);
  void OnDistillHarmonics(wxCommandEvent& event);
  void OnSelectHarmonicNumber(wxCommandEvent& event);
  // Computes the fundamental again when what it was computed from has
  // changed (another source sound, another set) while it is shown.
  void FollowFundamentalSource();
  // Shows why the harmonic export format would write nothing and returns
  // true, when it is the format and no partial has a harmonic number.
  bool RefuseIfNoHarmonicsToExport() const;
  // The readable source sound and its channel, or empty.
  wxString ReadableSourceSound(int* channel) const;

  // Transforms, Undo and Redo (DocumentEdit.cpp).
  void OnUndo(wxCommandEvent& event);
  void OnRedo(wxCommandEvent& event);
  void OnTranspose(wxCommandEvent& event);
  void OnScaleAmp(wxCommandEvent& event);
  void OnFadeAmp(wxCommandEvent& event);
  void OnShiftTime(wxCommandEvent& event);
  void OnShiftFreq(wxCommandEvent& event);
  void OnScaleTime(wxCommandEvent& event);
  void OnFlipFreq(wxCommandEvent& event);
  void OnFrequencyWarp(wxCommandEvent& event);

  // Selection commands (DocumentSelection.cpp).
  void OnSelectAll(wxCommandEvent& event);
  void OnSelectNone(wxCommandEvent& event);
  void OnSelectInverse(wxCommandEvent& event);
  void OnSelectBelowAmpThreshold(wxCommandEvent& event);
  void OnSelectBelowDuration(wxCommandEvent& event);
  void OnSelectCompletePartials(wxCommandEvent& event);
  void OnSelectHarmonics(wxCommandEvent& event);
  void OnShowAverageFrequencies(wxCommandEvent& event);
  void OnSelectByRule(wxCommandEvent& event);

  // Structural edits and the clipboard (DocumentClipboard.cpp).
  void OnCut(wxCommandEvent& event);
  void OnCopy(wxCommandEvent& event);
  void OnPaste(wxCommandEvent& event);
  void OnInsert(wxCommandEvent& event);
  void OnClear(wxCommandEvent& event);
  void OnSplit(wxCommandEvent& event);
  void OnSlice(wxCommandEvent& event);
  void OnJoin(wxCommandEvent& event);
  void OnNewFromSelection(wxCommandEvent& event);

  boost::scoped_ptr<ZT_ParSet> partials;
  boost::scoped_ptr<ZTUndoManager> undoManager;
  boost::scoped_ptr<ZTPropertyMap> infoMap;
  std::unique_ptr<ZTSpectrogramUnderlay> underlay;
  std::unique_ptr<ZTFundamentalLayer> fundamental;
  float markerTime = 0.0f;
  ZTScroller* scroller = nullptr;
  ZTView* view = nullptr;
  RScrollBar* timeScrollBar = nullptr;
  RScrollBar* freqScrollBar = nullptr;
  wxBitmapButton* freqZoomInButton = nullptr;
  wxBitmapButton* freqZoomOutButton = nullptr;
  wxBitmapButton* timeZoomInButton = nullptr;
  wxBitmapButton* timeZoomOutButton = nullptr;
  wxMenu* windowMenu = nullptr;
  bool dirty = false;
  bool needsUIUpdate = true;
  bool editCommandRunning = false; // see StEditCommand
  wxString title_;
  wxString filePath, dataPath, importPath, exportPath, sourceSoundPath, lastSynthPath;
  double sampleRate = 44100.0;
  double sourceStartTime = 0.0;
  int synthMethod = 0;
  bool synthSelectionOnly = false;
  bool synthApplyControls = true;

  static ZTDocument* sCurrentDocument;
  static ZTDocument* sLastActiveDocument;
  static int untitledCount;
  static ZT_ParSet* sClipboard;
  static std::vector<boost::shared_ptr<wxBitmap>> sToolBarBitmaps;
  static std::vector<ZTDocument*> sWindowList;   // creation order
  static std::vector<ZTDocument*> sAllDocuments; // activation order, latest last
  wxDECLARE_EVENT_TABLE();
};
