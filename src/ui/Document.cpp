/*
 * The document window: a frame that owns one partial set and shows it through a scroller and view,
 * with a tool bar, a status bar, two scroll bars, four zoom buttons, a spectrogram underlay and a
 * fundamental layer. Static lists track the open documents: sWindowList in creation order for the
 * Window menu, and sAllDocuments reordered so the most recently active one is last. Menu,
 * accelerator, button and text tool-bar commands all arrive through the event table as menu
 * events. Playback of the document's set is stopped whenever the set is replaced, the window is
 * asked to close or the document is deleted.
 */
#include "ui/Document.h"

#include "editing/UndoManager.h"
#include "host/DataFolders.h"
#include "host/HostServices.h"
#include "host/Preferences.h"
#include "host/Progress.h"
#include "synthesis/SynthModel.h"
#include "ui/CommandIds.h"
#include "ui/FundamentalLayer.h"
#include "ui/Menus.h"
#include "ui/MessageDialog.h"
#include "ui/Scroller.h"
#include "ui/SpectrogramUnderlay.h"
#include "ui/StatusWindow.h"
#include "ui/ToolModel.h"
#include "ui/View.h"
#include "ui/WindowState.h"
#include "ui/WindowUtils.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <cmath>

// Thickness of both scroll bars and side of each square zoom button, in pixels; LayoutChildren
// sizes the whole frame in multiples of it.
int kScrollControlSize = 16;
// LayoutChildren places the bars and buttons this many pixels further right (frequency side) or
// down (time side) than the scroller's edge.
int kScrollOverlap = 1;

ZTDocument* ZTDocument::sCurrentDocument = nullptr;
ZTDocument* ZTDocument::sLastActiveDocument = nullptr;
// Counts untitled documents over the whole run and is never decremented here, so a new window
// after closing "Untitled 2" still becomes "Untitled 3".
int ZTDocument::untitledCount = 0;
ZT_ParSet* ZTDocument::sClipboard = nullptr;
std::vector<boost::shared_ptr<wxBitmap>> ZTDocument::sToolBarBitmaps;
// Window-menu order: documents in the order they were added; position i matches the menu item with
// id kCmdWindowListFirst + i.
std::vector<ZTDocument*> ZTDocument::sWindowList;
// Activation moves a document to the end, so the last entry is the most recently active; DoQuit
// closes from that end.
std::vector<ZTDocument*> ZTDocument::sAllDocuments;

namespace {

// The zoom buttons' 11 x 11 pictures.
const char* const SMagPlus[] = {"11 11 2 1",   "  c None",    "# c #202020", "           ", "     #     ",
                                "     #     ", "     #     ", "     #     ", " ######### ", "     #     ",
                                "     #     ", "     #     ", "     #     ", "           "};
const char* const SMagMinus[] = {"11 11 2 1",   "  c None",    "# c #202020", "           ", "           ",
                                 "           ", "           ", "           ", " ######### ", "           ",
                                 "           ", "           ", "           ", "           "};

// The tool bar: image file, the desktop theme's icon used when the file is
// not in the resource folder, label, command, separator after.
struct ToolbarRow {
  const char* image;
  const char* themeIcon;
  const char* label;
  int command;
  bool separator;
};
// InitToolbar pushes one bitmap per row in this order and later indexes sToolBarBitmaps by row
// position, so the two must stay aligned.
const ToolbarRow gToolbarList[] = {
    {"actions/document-new.png", "document-new", "New", wxID_NEW, false},
    {"actions/document-open.png", "document-open", "Open", wxID_OPEN, false},
    {"actions/document-save-as.png", "document-save-as", "Save", wxID_SAVE, false},
    {"actions/file-revert.png", "document-revert", "Revert", wxID_REVERT, false},
    {"actions/file-import.png", "go-bottom", "Import", kCmdImportFrom, false},
    {"actions/file-export.png", "document-send", "Export", kCmdExportAs, true},
    {"actions/edit-undo.png", "edit-undo", "Undo", wxID_UNDO, false},
    {"actions/edit-redo.png", "edit-redo", "Redo", wxID_REDO, false},
    {"actions/edit-cut.png", "edit-cut", "Cut", wxID_CUT, false},
    {"actions/edit-copy.png", "edit-copy", "Copy", wxID_COPY, false},
    {"actions/edit-paste.png", "edit-paste", "Paste", wxID_PASTE, false},
    {"actions/edit-delete.png", "edit-delete", "Clear", wxID_CLEAR, true},
    {"actions/zoom-out.png", "zoom-out", "Zoom Out", kCmdZoomOut, false},
    {"actions/zoom-in.png", "zoom-in", "Zoom In", kCmdZoomIn, false},
    {"actions/viewmag1.png", "zoom-original", "Reset Zoom", kCmdZoomReset, false},
    {"actions/zoom-fit-best.png", "zoom-fit-best", "Zoom To Fit", kCmdZoomToFit, true},
    {"apps/package-utilities.png", "preferences-system", "Preferences", wxID_PREFERENCES, true},
    {"actions/media-skip-backward.png", "media-skip-backward", "Rewind To Start", kCmdRewindMark, false},
    {"actions/media-playback-start.png", "media-playback-start", "Play Sound", kCmdSynthPlay, false},
    {"actions/media-playback-stop.png", "media-playback-stop", "Stop Sound", kCmdSynthStop, false},
};
constexpr int kToolbarButtonCount = sizeof(gToolbarList) / sizeof(gToolbarList[0]);

// Only the file-name part of row.image is looked for, so "actions/zoom-in.png" is searched as
// "zoom-in.png" in each folder. When no folder has a loadable picture, the theme icon at 24 x 24
// is returned, which can itself be invalid; InitToolbar tests IsOk.
wxBitmap LoadToolbarImage(const ToolbarRow& row) {
  // The installed data folders (host/DataFolders.h), never the current
  // directory; the first readable picture of that name wins.
  const wxString name = wxFileName(row.image).GetFullName();
  for (const wxString& folder : DataFolders()) {
    const wxString path = folder + "/" + name;
    if (!wxFileName::FileExists(path)) continue;
    wxImage image;
    // A file that exists but does not load as PNG does not end the search; the next folder is
    // tried.
    if (image.LoadFile(path, wxBITMAP_TYPE_PNG)) return wxBitmap(image);
  }
  return wxArtProvider::GetBitmap(row.themeIcon, wxART_TOOLBAR, wxSize(24, 24));
}

} // namespace

// Gaining and losing focus both go to the same OnFocus handler.
wxBEGIN_EVENT_TABLE(RScrollBar, wxScrollBar)
  EVT_SET_FOCUS(RScrollBar::OnFocus)
  EVT_KILL_FOCUS(RScrollBar::OnFocus)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(ZTToolBarButton, wxButton)
  EVT_BUTTON(wxID_ANY, ZTToolBarButton::OnButtonClicked)
wxEND_EVENT_TABLE()

void ZTToolBarButton::OnButtonClicked(wxCommandEvent&) {
  // The button's id is its row's command, so this re-sent menu event reaches the same EVT_MENU
  // handler as the tool and the menu item.
  wxCommandEvent command(wxEVT_MENU, GetId());
  command.SetEventObject(this);
  ProcessWindowEvent(command); // propagates to the frame like a menu command
}

// Each EVT_MENU_RANGE covers every id between its first and last, so an id placed inside one of
// those ranges is routed to that handler. The zoom ids appear both as menu and as button events
// because the four zoom buttons send button events. EVT_UPDATE_UI for any id only reaches this
// frame because the constructor sets wxWS_EX_PROCESS_UI_UPDATES.
wxBEGIN_EVENT_TABLE(ZTDocument, wxFrame)
  EVT_MENU(wxID_CLOSE, ZTDocument::OnClose)
  EVT_MENU(wxID_CLOSE_ALL, ZTDocument::OnCloseAll)
  EVT_MENU(wxID_EXIT, ZTDocument::OnQuit)
  EVT_MENU(wxID_SAVE, ZTDocument::OnSave)
  EVT_MENU(wxID_SAVEAS, ZTDocument::OnSaveAs)
  EVT_MENU(kCmdSaveCopy, ZTDocument::OnSaveCopy)
  EVT_MENU(wxID_REVERT, ZTDocument::OnRevert)
  EVT_MENU(kCmdImportFrom, ZTDocument::OnImportFrom)
  EVT_MENU(kCmdImport, ZTDocument::OnImport)
  EVT_MENU(kCmdExport, ZTDocument::OnExport)
  EVT_MENU(kCmdExportAs, ZTDocument::OnExportAs)
  EVT_MENU_RANGE(kCmdExportFormatFirst, kCmdExportFormatLast, ZTDocument::OnExportFormat)
  EVT_MENU_RANGE(kCmdSynthOscillators, kCmdSynthInverseFFT, ZTDocument::OnSetSynthMethod)
  EVT_MENU(kCmdSynthSelectionOnly, ZTDocument::OnSetSynthSelection)
  EVT_MENU(kCmdSynthApplyControls, ZTDocument::OnSetSynthControls)
  EVT_MENU(kCmdSynthRealtime, ZTDocument::OnSynthRT)
  EVT_MENU(kCmdSynthPlay, ZTDocument::OnSynthPlay)
  EVT_MENU(kCmdSynthStop, ZTDocument::OnSynthStop)
  EVT_MENU_RANGE(kCmdSpeedFirst, kCmdSpeedOther, ZTDocument::OnSetSpeed)
  EVT_MENU_RANGE(kCmdZoomInTime, kCmdZoomOutFreq, ZTDocument::OnZoom)
  EVT_MENU(kCmdZoomIn, ZTDocument::OnZoom)
  EVT_MENU(kCmdZoomOut, ZTDocument::OnZoom)
  EVT_MENU(kCmdZoomReset, ZTDocument::OnZoom)
  EVT_MENU(kCmdZoomToFit, ZTDocument::OnZoom)
  EVT_MENU(kCmdRewindMark, ZTDocument::OnRewindMark)
  EVT_MENU_RANGE(kCmdScrollRight, kCmdScrollDown, ZTDocument::OnScrollStep)
  EVT_MENU_RANGE(kCmdPageLeft, kCmdPageRight, ZTDocument::OnScrollStep)
  EVT_MENU_RANGE(kCmdPageUp, kCmdPageDown, ZTDocument::OnScrollStep)
  EVT_MENU_RANGE(kCmdScrollHome, kCmdScrollEnd, ZTDocument::OnScrollHomeEnd)
  EVT_MENU_RANGE(kCmdWindowListFirst, kCmdWindowListLast, ZTDocument::OnWindowMenu)
  EVT_MENU_RANGE(kCmdToolFirst, kCmdToolLast, ZTDocument::OnToolSelected)
  EVT_MENU(kCmdAreaWholePartials, ZTDocument::OnSetAreaWholePartials)
  EVT_MENU(kCmdUnimplemented, ZTDocument::OnUnimplemented)
  EVT_MENU(kCmdInsert, ZTDocument::OnInsert)
  EVT_MENU(kCmdSelectByRule, ZTDocument::OnSelectByRule)
  EVT_MENU(kCmdFrequencyWarp, ZTDocument::OnFrequencyWarp)
  EVT_MENU(kCmdNewCodeWindow, ZTDocument::OnNewCodeWindow)
  EVT_MENU(wxID_UNDO, ZTDocument::OnUndo)
  EVT_MENU(wxID_REDO, ZTDocument::OnRedo)
  EVT_MENU(kCmdTranspose, ZTDocument::OnTranspose)
  EVT_MENU(kCmdScaleAmp, ZTDocument::OnScaleAmp)
  EVT_MENU(kCmdFadeIn, ZTDocument::OnFadeAmp)
  EVT_MENU(kCmdFadeOut, ZTDocument::OnFadeAmp)
  EVT_MENU(kCmdTimeOffset, ZTDocument::OnShiftTime)
  EVT_MENU(kCmdFrequencyShift, ZTDocument::OnShiftFreq)
  EVT_MENU(kCmdTimeStretch, ZTDocument::OnScaleTime)
  EVT_MENU(kCmdFrequencyFlip, ZTDocument::OnFlipFreq)
  EVT_MENU(wxID_SELECTALL, ZTDocument::OnSelectAll)
  EVT_MENU(kCmdSelectNone, ZTDocument::OnSelectNone)
  EVT_MENU(kCmdSelectInverse, ZTDocument::OnSelectInverse)
  EVT_MENU(kCmdSelectBelowThreshold, ZTDocument::OnSelectBelowAmpThreshold)
  EVT_MENU(kCmdSelectBelowDuration, ZTDocument::OnSelectBelowDuration)
  EVT_MENU(kCmdSelectComplete, ZTDocument::OnSelectCompletePartials)
  EVT_MENU(kCmdSelectHarmonics, ZTDocument::OnSelectHarmonics)
  EVT_MENU(kCmdAverageFrequencies, ZTDocument::OnShowAverageFrequencies)
  EVT_MENU(wxID_CUT, ZTDocument::OnCut)
  EVT_MENU(wxID_COPY, ZTDocument::OnCopy)
  EVT_MENU(wxID_PASTE, ZTDocument::OnPaste)
  EVT_MENU(wxID_CLEAR, ZTDocument::OnClear)
  EVT_MENU(kCmdSplit, ZTDocument::OnSplit)
  EVT_MENU(kCmdSlice, ZTDocument::OnSlice)
  EVT_MENU(kCmdJoin, ZTDocument::OnJoin)
  EVT_MENU(kCmdNewFromSelection, ZTDocument::OnNewFromSelection)
  EVT_MENU(kCmdAnalyze, ZTDocument::OnAnalyzeCommand)
  EVT_MENU(kCmdAnalyzePVOC, ZTDocument::OnAnalyzeCommand)
  EVT_MENU(kCmdPVOCSynthesis, ZTDocument::OnSynthesizeToFile)
  EVT_MENU(kCmdSynthToFile, ZTDocument::OnSynthesizeToFile)
  EVT_MENU(kCmdSynthToNewFile, ZTDocument::OnSynthesizeToFile)
  EVT_MENU(kCmdSubtractSounds, ZTDocument::OnSubtractSounds)
  EVT_MENU(kCmdShowSpectrogram, ZTDocument::OnShowSpectrogram)
  EVT_MENU(kCmdShowResidual, ZTDocument::OnShowResidual)
  EVT_MENU(kCmdUpdateResidual, ZTDocument::OnUpdateResidual)
  EVT_MENU(kCmdChooseSpectrogramSound, ZTDocument::OnChooseSpectrogramSound)
  EVT_MENU(kCmdShowFundamental, ZTDocument::OnShowFundamental)
  EVT_MENU(kCmdDistillHarmonics, ZTDocument::OnDistillHarmonics)
  EVT_MENU(kCmdSelectHarmonicNumber, ZTDocument::OnSelectHarmonicNumber)
  EVT_BUTTON(kCmdZoomInTime, ZTDocument::OnZoom)
  EVT_BUTTON(kCmdZoomInFreq, ZTDocument::OnZoom)
  EVT_BUTTON(kCmdZoomOutTime, ZTDocument::OnZoom)
  EVT_BUTTON(kCmdZoomOutFreq, ZTDocument::OnZoom)
  EVT_KEY_DOWN(ZTDocument::OnKeyDown)
  EVT_CLOSE(ZTDocument::OnCloseWindow)
  EVT_SIZE(ZTDocument::OnSize)
  EVT_ACTIVATE(ZTDocument::OnActivate)
  EVT_COMMAND_SCROLL(0, ZTDocument::OnScroll)
  EVT_COMMAND_SCROLL(1, ZTDocument::OnScroll)
  EVT_UPDATE_UI(wxID_ANY, ZTDocument::OnUpdateUI)
  EVT_IDLE(ZTDocument::OnIdle)
wxEND_EVENT_TABLE()

wxRect ZTDocument::NewDocumentRect(int documentCount, int left, int top, int right, int bottom) {
  // Cascades windows 20 pixels apart, restarting every 12 documents. Example: documentCount 13,
  // bounds (0, 0, 1920, 1080): offset 20, x = 88, y = 22, width min(1832, 1600) = 1600, height
  // min(920, 1200) = 920.
  const int offset = (documentCount % 12) * 20;
  const int x = left + 68 + offset;
  const int y = top + 2 + offset;
  return wxRect(x, y, std::min(right - x, 1600), std::min(bottom - y - 138, 1200));
}

wxString ZTDocument::UntitledTitle(int count) {
  // Count 1 gives "Untitled", count 2 gives "Untitled 2".
  return count == 1 ? wxString("Untitled") : wxString::Format("Untitled %d", count);
}

ZTDocument* ZTDocument::CreateNewZTDocument(bool untitled) {
  int left = 0, top = 0, right = 0, bottom = 0;
  GetWindowPositionBounds(&left, &top, &right, &bottom);
  // The count is taken before the new document adds itself, so the first window gets offset 0.
  const wxRect place = NewDocumentRect(static_cast<int>(sAllDocuments.size()), left, top, right, bottom);
  wxString title;
  // Only untitled documents take a number; otherwise the title stays empty for the caller to set.
  if (untitled) title = UntitledTitle(++untitledCount);
  auto* doc = new ZTDocument(title, place.GetPosition(), place.GetSize());
  // The document is still returned when the undo caches failed; the user only gets the warning.
  if (!doc->undoManager || !doc->undoManager->IsValid())
    ShowErrorDialog("The Undo/Redo cache files could not be created. Undo and Redo will be disabled for this "
                    "document.",
                    " ");
  return doc;
}

ZTDocument::ZTDocument(const wxString& title, const wxPoint& pos, const wxSize& size)
    : partials(new ZT_ParSet(0)), infoMap(new ZTPropertyMap), title_(title) {
  Create(nullptr, wxID_ANY, title, pos, size, wxDEFAULT_FRAME_STYLE);
  InitToolbar();

  wxStatusBar* status = CreateStatusBar(1, wxSTB_SIZEGRIP);
  status->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  const int widths[] = {-1};
  status->SetStatusWidths(1, widths);
  SetSizeHints(420, 240);

  const int s = kScrollControlSize;
  timeScrollBar = new RScrollBar(this, 0, wxDefaultPosition, wxSize(100, s), wxSB_HORIZONTAL);
  freqScrollBar = new RScrollBar(this, 1, wxDefaultPosition, wxSize(s, 100), wxSB_VERTICAL);
  const wxBitmap plus(SMagPlus), minus(SMagMinus);
  auto zoomButton = [&](int id, const wxBitmap& bitmap) {
    auto* button = new wxBitmapButton(this, id, bitmap, wxDefaultPosition, wxSize(s, s),
                                      wxBU_AUTODRAW | wxBU_EXACTFIT | wxBORDER_NONE);
    // The zoom buttons never take focus, so keyboard input stays with the view.
    button->SetCanFocus(false);
    return button;
  };
  freqZoomInButton = zoomButton(kCmdZoomInFreq, plus);
  freqZoomOutButton = zoomButton(kCmdZoomOutFreq, minus);
  timeZoomInButton = zoomButton(kCmdZoomInTime, plus);
  timeZoomOutButton = zoomButton(kCmdZoomOutTime, minus);

  scroller = new ZTScroller(this, "scroller", wxDefaultPosition, wxDefaultSize, timeScrollBar, freqScrollBar);
  scroller->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  view = new ZTView(scroller, wxID_ANY, this, wxDefaultPosition, wxDefaultSize, 0);
  // The scroller scrolls the view, which is its child, rather than itself.
  scroller->SetTargetWindow(view);
  view->UpdateScrollerParent(scroller);
  view->Raise();

  std::vector<wxAcceleratorEntry> accelerators;
  wxMenuBar* bar = ZTMakeMenus(true, windowMenu, accelerators);
  // The shortcuts ZTMakeMenus collects are bound to the frame through one accelerator table.
  SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(accelerators.size()), accelerators.data()));
  SetMenuBar(bar);

  LayoutChildren();
  WindowListAdd(this);
  UpdateWindowMenu();
  // Scrolls the view to the bottom of its virtual height.
  scroller->SetScroll(0, view->VirtualHeight() - view->GetClientSize().y, false);
  view->SetPartials(partials.get());

  undoManager.reset(new ZTUndoManager(this));
  // The first document creates the process-wide synth model, so play commands and SynthStop find
  // gSynthControl.
  SynthModel::SetupSynthModel();
  // The underlay reaches the window only through these callbacks: refresh the view, read and set
  // status text, and on a problem hide itself before the problem is shown.
  underlay = std::make_unique<ZTSpectrogramUnderlay>(
      [this] {
        if (view) view->Refresh(false);
      },
      [this] { return GetStatusBar() ? GetStatusBar()->GetStatusText(0) : wxString(); },
      [this](const wxString& text) { SetStatusText(text, 0); },
      [this](const wxString& problem) {
        if (underlay) underlay->SetShown(false);
        ShowUnderlayProblem(problem);
      });
  fundamental = std::make_unique<ZTFundamentalLayer>(
      [this] {
        if (view) view->Refresh(false);
      },
      [this](const wxString& text) { SetStatusText(text, 0); },
      [this](const wxString& problem) {
        // Problems of the fundamental layer only go to the status bar and a repaint, not to a
        // dialog.
        SetStatusText("Fundamental: " + problem + ".", 0);
        if (view) view->Refresh(false);
      });

  // The document's file-synthesis method, selection-only and controls settings start from these
  // preferences.
  ReadPref("syn_file_method_default", &synthMethod);
  ReadPref("syn_file_sel_only_default", &synthSelectionOnly);
  ReadPref("syn_file_controls_default", &synthApplyControls);
  SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_UI_UPDATES);
  // This mode is process-wide: from here on, update-UI events only reach windows that set
  // wxWS_EX_PROCESS_UI_UPDATES, as this frame and its tool bar do.
  wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
  ShowTitle();
}

ZTDocument::~ZTDocument() {
  SynthModel::SynthStop(partials.get(), true); // however the window went
  // Joins the spectrogram worker and removes the residual file before
  // anything it reports to goes.
  underlay.reset();
  // Reset after the underlay, still before the view and the set they may refer to.
  fundamental.reset();
  // Repeats Destroy's clearing for a document deleted some other way; WindowListRemove returns
  // early when the document is already gone.
  if (sCurrentDocument == this) sCurrentDocument = nullptr;
  if (sLastActiveDocument == this) sLastActiveDocument = nullptr;
  WindowListRemove(this);
  if (ZTUndoManager::Current() == undoManager.get()) ZTUndoManager::SetCurrentManager(nullptr);
  // The view drops its pointer before the set it points to is deleted below.
  if (view) view->SetPartials(nullptr);
  infoMap.reset();
  undoManager.reset();
  partials.reset();
}

void ZTDocument::InitToolbar() {
  // Pictures are loaded once per process and shared by every window; haveAllBitmaps decides for
  // all windows whether the tool bar shows pictures or text buttons.
  static bool sToolbarInited = false;
  static bool haveAllBitmaps = true;
  if (!sToolbarInited) {
    sToolbarInited = true;
    // Adds the PNG handler only when none is registered yet.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    for (const ToolbarRow& row : gToolbarList) {
      const wxBitmap bitmap = LoadToolbarImage(row);
      if (bitmap.IsOk()) {
        sToolBarBitmaps.push_back(boost::shared_ptr<wxBitmap>(new wxBitmap(bitmap)));
      } else {
        // A null entry keeps the vector's positions aligned with gToolbarList.
        sToolBarBitmaps.push_back(boost::shared_ptr<wxBitmap>());
        haveAllBitmaps = false;
      }
    }
  }
  // A single missing picture makes every row a text button (ZTToolBarButton) instead of a tool.
  wxToolBar* bar = CreateToolBar(haveAllBitmaps ? wxTB_HORIZONTAL : wxTB_HORIZONTAL | wxTB_NOICONS | wxTB_TEXT);
  bar->SetMargins(4, 4);
  // Tool size follows the first picture; text buttons use 60 x 24.
  bar->SetToolBitmapSize(haveAllBitmaps && sToolBarBitmaps[0] ? sToolBarBitmaps[0]->GetSize() : wxSize(60, 24));
  bar->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  // Only windows that ask for them get update-UI events (see the frame).
  bar->SetExtraStyle(bar->GetExtraStyle() | wxWS_EX_PROCESS_UI_UPDATES);
  for (int i = 0; i < kToolbarButtonCount; ++i) {
    const ToolbarRow& row = gToolbarList[i];
    if (haveAllBitmaps) {
      const wxBitmap& bitmap = sToolBarBitmaps[i] ? *sToolBarBitmaps[i] : wxNullBitmap;
      bar->AddTool(row.command, wxEmptyString, bitmap, wxNullBitmap, wxITEM_NORMAL, row.label, wxEmptyString);
    } else {
      bar->AddControl(new ZTToolBarButton(bar, row.command, wxString(row.label), wxDefaultPosition, wxSize(60, 24)));
    }
    if (row.separator) bar->AddSeparator();
  }
  // Tools and controls only appear after Realize.
  bar->Realize();
}

// Takes the set by swapping: the caller's pointer ends up null and the old set is deleted at
// set.reset(). A null set changes nothing.
void ZTDocument::SetPartials(boost::scoped_ptr<ZT_ParSet>& set, bool resetView) {
  if (!set) return;
  // Stops playback before the swap, so the model does not go on reading a set about to be deleted.
  SynthModel::SynthStop(partials.get(), true); // the old set goes: so does its playback
  {
    // The swap happens while the old set's lock is held.
    StParSetLock lock(*partials);
    partials.swap(set);
  }
  // The frequency top starts at 22100 Hz and rises only for wider material. Example: a top partial
  // of 30000.4 Hz gives 30100.4, rounded up to 30101; a set that stays below 22100 keeps exactly
  // 22100.
  float ceiling = 22100.0f;
  // Frequencies that are not numbers (a broken file) do not move the top.
  for (int i = 0; i < partials->count; ++i)
    if (std::isfinite(partials->Partial(i)->maxFreq)) ceiling = std::max(ceiling, partials->Partial(i)->maxFreq);
  if (ceiling > 22100.0f) ceiling += 100.0f;
  view->SetFreqLimits(0.0f, std::ceil(ceiling));
  view->SetPartials(partials.get());
  // The old set is deleted only after the view points to the new one.
  set.reset();
  if (resetView) {
    markerTime = 0.0f;
    scroller->AdjustScrollbars(false);
    scroller->SetScroll(0, std::max(0, view->VirtualHeight() - view->GetClientSize().y), true);
  }
  RefreshContent();
}

void ZTDocument::ShowNewDocument() {
  bool fit = true;
  ReadPref("view_open_zoomed_to_fit", &fit);
  // Fitted before it shows, so the first picture is the fitted one; the
  // fit follows the size the desktop then gives the window.
  if (fit) scroller->ZoomToFit(true);
  Show(true);
}

// True both for a missing set and for an empty one.
bool ZTDocument::IsEmpty() const { return !partials || partials->count == 0; }

void ZTDocument::SetDirty(bool value) {
  dirty = value;
  ShowTitle();
}

// This desktop has no modified mark on windows: a modified document shows
// "*" before its title, as other editors here do.
void ZTDocument::ShowTitle() { wxTopLevelWindow::SetTitle(dirty ? "*" + title_ : title_); }

// Only this window's own Window-menu item is relabelled here, found at its index in sWindowList;
// other windows' menus are rebuilt by UpdateWindowMenu.
void ZTDocument::SetTitle(const wxString& title) {
  title_ = title;
  auto it = std::find(sWindowList.begin(), sWindowList.end(), this);
  if (it != sWindowList.end() && windowMenu) {
    const size_t index = static_cast<size_t>(it - sWindowList.begin());
    if (index < windowMenu->GetMenuItemCount()) {
      wxMenuItem* item = windowMenu->FindItemByPosition(index);
      // An empty title is shown as a space, as in UpdateWindowMenu; separators are left alone.
      if (item && !item->IsSeparator()) item->SetItemLabel(title.empty() ? wxString(" ") : title);
    }
  }
  ShowTitle();
}

void ZTDocument::WindowListAdd(ZTDocument* doc) {
  // A document already listed is not added again; sAllDocuments is the list checked, so
  // sWindowList gets no duplicate either.
  if (std::find(sAllDocuments.begin(), sAllDocuments.end(), doc) != sAllDocuments.end()) return;
  sAllDocuments.push_back(doc);
  sWindowList.push_back(doc);
}

void ZTDocument::WindowListRemove(ZTDocument* doc) {
  auto it = std::find(sAllDocuments.begin(), sAllDocuments.end(), doc);
  if (it == sAllDocuments.end()) return;
  sAllDocuments.erase(it);
  sWindowList.erase(std::remove(sWindowList.begin(), sWindowList.end(), doc), sWindowList.end());
}

// The first m items of the Window menu are documents and the gWindowMenuTrailingCount after them
// are fixed. Existing items are relabelled, missing ones inserted with id kCmdWindowListFirst +
// position, and surplus ones destroyed from the end. Example: three windows and two items relabels
// positions 0 and 1 and inserts position 2; one window and three items destroys positions 2 then
// 1. Only this window's item is checked.
void ZTDocument::UpdateWindowMenu() {
  if (!windowMenu) return;
  const int n = static_cast<int>(sWindowList.size());
  const int m = static_cast<int>(windowMenu->GetMenuItemCount()) - gWindowMenuTrailingCount;
  for (int i = 0; i < std::min(n, m); ++i) {
    wxMenuItem* item = windowMenu->FindItemByPosition(i);
    const wxString title = sWindowList[i]->GetTitle();
    item->SetItemLabel(title.empty() ? wxString(" ") : title);
    item->Check(sWindowList[i] == this);
  }
  for (int i = std::max(m, 0); i < n; ++i) {
    const wxString title = sWindowList[i]->GetTitle();
    wxMenuItem* item = windowMenu->InsertCheckItem(i, kCmdWindowListFirst + i, title.empty() ? wxString(" ") : title);
    item->Check(sWindowList[i] == this);
  }
  for (int i = m - 1; i >= n; --i) windowMenu->Destroy(windowMenu->FindItemByPosition(i));
}

void ZTDocument::OnWindowMenu(wxCommandEvent& event) {
  // The position comes from the id; an id beyond the current list is ignored.
  const int index = event.GetId() - kCmdWindowListFirst;
  if (index >= 0 && index < static_cast<int>(sWindowList.size())) sWindowList[index]->Raise();
}

void ZTDocument::RefreshContent() {
  if (scroller) scroller->Refresh(true);
  if (view) view->Refresh(false);
}

void ZTDocument::DoEnableDisableUI() { UpdateWindowUI(wxUPDATE_UI_NONE); }

bool ZTDocument::GraphViewDragging() const { return view && view->HasCapture(); }

// Example with W = 800, H = 600, s = 16, o = 1: scroller 784 x 584; frequency bar at x 785, 552
// high; frequency zoom buttons at y 552 and 568; time bar at y 585, 752 wide; time zoom-out at x
// 752 and zoom-in at x 768.
void ZTDocument::LayoutChildren() {
  if (!scroller) return;
  const wxSize client = GetClientSize();
  const int W = client.x, H = client.y, s = kScrollControlSize, o = kScrollOverlap;
  scroller->SetSize(0, 0, std::max(0, W - s), std::max(0, H - s));
  freqScrollBar->SetSize(W - s + o, 0, s, std::max(0, H - 3 * s));
  freqZoomInButton->SetSize(W - s + o, H - 3 * s, s, s);
  freqZoomOutButton->SetSize(W - s + o, H - 2 * s, s, s);
  timeScrollBar->SetSize(0, H - s + o, std::max(0, W - 3 * s), s);
  timeZoomOutButton->SetSize(W - 3 * s, H - s + o, s, s);
  timeZoomInButton->SetSize(W - 2 * s, H - s + o, s, s);
}

void ZTDocument::OnSize(wxSizeEvent&) { LayoutChildren(); }

void ZTDocument::OnActivate(wxActivateEvent& event) {
  if (event.GetActive()) {
    sCurrentDocument = sLastActiveDocument = this;
    wxTheApp->SetTopWindow(this);
    if (view) view->SetFocus();
    auto it = std::find(sAllDocuments.begin(), sAllDocuments.end(), this);
    // Moves the document to the end of sAllDocuments only when it is not already last.
    if (it != sAllDocuments.end() && it + 1 != sAllDocuments.end()) {
      sAllDocuments.erase(it);
      sAllDocuments.push_back(this);
    }
    UpdateWindowMenu();
    // The active window's history becomes the one the undo commands act on.
    ZTUndoManager::SetCurrentManager(undoManager.get());
    ZTToolModel::SetToolStatusText();
    ZTWindowState::FloatFloatingWindows();
    UpdateWindowUI(wxUPDATE_UI_NONE);
    if (view) view->UpdateCursorLocDisplay();
  } else {
    if (sCurrentDocument == this) sCurrentDocument = nullptr;
    // A dialog shown by one of this window's edit commands deactivates it;
    // the command still records into this window's history.
    if (!editCommandRunning) ZTUndoManager::SetCurrentManager(nullptr);
    if (ZTWindowState::StatusWindow()) ZTWindowState::StatusWindow()->ClearCursorLoc();
  }
  // Skip lets the frame's default activation handling run as well.
  event.Skip();
}

void ZTDocument::OnIdle(wxIdleEvent&) {
  // The underlay and fundamental layer are followed on every idle event; the update-UI pass runs
  // only when needsUIUpdate was set.
  FollowUnderlaySource();
  FollowFundamentalSource();
  if (!needsUIUpdate) return;
  UpdateWindowUI(wxUPDATE_UI_NONE);
  needsUIUpdate = false;
}

void ZTDocument::OnCloseWindow(wxCloseEvent& event) {
  // Playback stops even when the close is then cancelled.
  SynthModel::SynthStop(partials.get(), true);
  if (dirty) {
    Raise();
    const int answer = ShowMessageDialog("Save changes to document \"" + GetTitle() + "\" before closing?", " ",
                                         wxYES | wxNO | wxCANCEL | wxICON_QUESTION, this);
    if (answer == wxID_CANCEL) {
      // Cancel leaves the window open and returns without destroying it.
      if (event.CanVeto()) event.Veto();
      return;
    }
    if (answer == wxID_YES) {
      wxString path = filePath;
      // An untitled document asks for a path; an empty path means the save panel was cancelled.
      if (path.empty()) path = DoSavePanel(false, 0);
      if (path.empty()) {
        if (event.CanVeto()) event.Veto();
        return;
      }
      bool saved = false;
      {
        // The progress dialog closes at the end of this block, before the result is acted on.
        StProgressDialog progress("Save", "Saving file...");
        saved = DoSaveAs(path);
      }
      if (!saved) {
        if (event.CanVeto()) event.Veto();
        return;
      }
    }
  }
  // Reached after a successful save, after No, or for a clean document.
  Destroy();
}

// The static pointers and lists are cleared before wxFrame::Destroy, so nothing chooses this
// window between now and its deletion.
bool ZTDocument::Destroy() {
  if (sCurrentDocument == this) sCurrentDocument = nullptr;
  if (sLastActiveDocument == this) sLastActiveDocument = nullptr;
  WindowListRemove(this);
  if (ZTUndoManager::Current() == undoManager.get()) ZTUndoManager::SetCurrentManager(nullptr);
  const bool result = wxFrame::Destroy();
  ZTWindowState::UpdateMenuWindow();
  return result;
}

void ZTDocument::OnClose(wxCommandEvent&) { Close(false); }
void ZTDocument::OnCloseAll(wxCommandEvent&) { DoQuit(false); }
void ZTDocument::OnQuit(wxCommandEvent&) { DoQuit(true); }

void ZTDocument::DoQuit(bool quit) {
  ZTWindowState::SetQuitting(quit);
  // Closes from the most recently active document backwards; a closed document leaves
  // sAllDocuments, so the index is checked against the current size on each pass.
  for (size_t i = sAllDocuments.size(); i-- > 0;) {
    if (i >= sAllDocuments.size()) continue;
    ZTDocument* doc = sAllDocuments[i];
    // A vetoed close ends Close All or Quit at once and clears the quitting state.
    if (!doc->Close(false)) {
      ZTWindowState::SetQuitting(false);
      ZTWindowState::UpdateMenuWindow();
      return;
    }
  }
  // Close All stops here; only Quit closes the floating windows and ends the main loop.
  if (!quit) {
    ZTWindowState::UpdateMenuWindow();
    return;
  }
  ZTWindowState::CloseFloatingWindows();
  if (wxTheApp) wxTheApp->ExitMainLoop();
}
