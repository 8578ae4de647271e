// The edit commands as a user reaches them: menu commands and their keys,
// the amount dialogs and what they refuse, the clipboard between two
// windows, Undo and Redo of a chain of mixed edits, the modifier keys of the
// threshold selections, and the enabled state of every edit command.

#include "GuiTestSupport.h"

#include "app/ZTApp.h"
#include "editing/UndoManager.h"
#include "model/PartialSet.h"
#include "ui/CommandIds.h"
#include "ui/Document.h"
#include "ui/ModalDialog.h"
#include "ui/Modifiers.h"
#include "ui/ToolModel.h"
#include "ui/View.h"

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A partial of n breakpoints every dt seconds from t0, frequency f (Hz) with
// a small vibrato, amplitude amp, phase 0.
ZT_Par* MakePartial(int n, float t0, float dt, float f, float amp) {
  // Four values per row, filled by AppendElem in the order time, frequency, amplitude, phase.
  auto* p = new ZT_Par(4, n);
  for (int k = 0; k < n; ++k) {
    // The vibrato is ±1 %. At k = 0 the frequency is exactly f; at k = 3 it is f·(1 + 0.01·sin
    // 1.5), about 1.00997·f. With n = 100 and dt = 0.01 the last breakpoint falls at t0 + 0.99.
    const float row[4] = {t0 + k * dt, f * (1.0f + 0.01f * std::sin(0.5f * k)), amp, 0.0f};
    p->AppendElem(row, 4);
  }
  // Statistics are updated only after every row is in, so they cover all the breakpoints.
  p->UpdateStats();
  return p;
}


// Selects breakpoints [first, last) of partial i (nothing else changes).
void SelectRun(ZTDocument* doc, int i, unsigned first, unsigned last) {
  ZT_ParSet* set = doc->Partials();
  // The range is half-open: SelectRun(doc, 1, 10, 60) marks breakpoints 10 to 59, fifty in all.
  set->Partial(i)->selection.insert(first, last);
  // The set-level summary, such as hasSelection, is refreshed so that commands and enabled states
  // see the new selection.
  set->UpdateSelectionStats();
}

// Every breakpoint value of a set, bit for bit, partial by partial.
using Snapshot = std::vector<std::vector<uint32_t>>;
Snapshot Take(const ZT_ParSet& set) {
  Snapshot s;
  for (int i = 0; i < set.count; ++i) {
    const ZT_Par& p = *set.Partial(i);
    // Floats are copied as raw bits so the comparison is exact: NaN equals itself here and −0
    // differs from +0, unlike with float ==.
    std::vector<uint32_t> bits(static_cast<size_t>(p.count) * p.dataTypeCount);
    for (int k = 0; k < p.count; ++k)
      std::memcpy(&bits[static_cast<size_t>(k) * p.dataTypeCount], p.Elem(k),
                  sizeof(float) * p.dataTypeCount);
    s.push_back(bits);
  }
  return s;
}

// Selected breakpoints per partial.
std::vector<unsigned> SelectedCounts(const ZT_ParSet& set) {
  std::vector<unsigned> counts;
  for (int i = 0; i < set.count; ++i) {
    unsigned n = 0;
    for (int k = 0; k < set.Partial(i)->count; ++k) n += set.Partial(i)->selection.contains(k) ? 1 : 0;
    counts.push_back(n);
  }
  return counts;
}

float EarliestStart(const ZT_ParSet& set) {
  float t = INFINITY;
  // Reads the time of each partial's first breakpoint. An empty set gives INFINITY, and each
  // partial must hold at least one breakpoint.
  for (int i = 0; i < set.count; ++i) t = std::min(t, set.Partial(i)->Elem(0)[0]);
  return t;
}

wxCommandEvent MenuCommand(ZTDocument* doc, int id) {
  wxCommandEvent event(wxEVT_MENU, id);
  // The document is the event object, as it would be for a menu command from that window.
  event.SetEventObject(doc);
  return event;
}

// Runs a command that shows no dialog.
void RunCommand(ZTDocument* doc, int id) {
  wxCommandEvent event = MenuCommand(doc, id);
  WithoutDialogs([&] { doc->ProcessWindowEvent(event); });
}

// What an amount dialog showed.
struct SeenAmount {
  std::string title;
  std::string prompt;
  std::string offered;
};

// Every static text of a window, in order.
void CollectTexts(wxWindow* window, std::vector<std::string>& out) {
  for (wxWindow* child : window->GetChildren()) {
    // Texts are collected depth first in child order; Answer takes the first one as the dialog's
    // prompt.
    if (auto* text = dynamic_cast<wxStaticText*>(child)) out.push_back(text->GetLabel().utf8_string());
    CollectTexts(child, out);
  }
}

// What a dialog on screen does to the document window under it: the window
// loses the focus and is told it is no longer active.
void Deactivate(ZTDocument* doc) {
  // active = false, under the frame's own id.
  wxActivateEvent event(wxEVT_ACTIVATE, false, doc->GetId());
  event.SetEventObject(doc);
  doc->ProcessWindowEvent(event);
}

// Answers an amount dialog: types text and presses OK, or cancels when
// text is null; records what the dialog showed. over: the window the
// dialog opened over, deactivated as a real dialog does.
ExpectDialog<ZTAmountDialog> Answer(const char* text, SeenAmount* seen = nullptr,
                                    ZTDocument* over = nullptr) {
  return ExpectDialog<ZTAmountDialog>([text, seen, over](ZTAmountDialog* d) {
    if (over) Deactivate(over);
    // The test function runs in place of ShowModal, so the controls are filled by hand before they
    // are read.
    d->TransferDataToWindow();
    if (seen) {
      seen->title = d->GetTitle().utf8_string();
      std::vector<std::string> texts;
      CollectTexts(d, texts);
      // The first static text is taken as the prompt; with none, the prompt is empty.
      seen->prompt = texts.empty() ? "" : texts.front();
      seen->offered = d->TextControl()->GetValue().utf8_string();
    }
    // A null text cancels without typing, so the text the dialog offered is left unconfirmed.
    if (!text) return static_cast<int>(wxID_CANCEL);
    d->TextControl()->SetValue(wxString::FromUTF8(text));
    // OK only if TransferDataFromWindow accepts the typed text; a refused text turns into Cancel.
    return d->TransferDataFromWindow() ? static_cast<int>(wxID_OK) : static_cast<int>(wxID_CANCEL);
  });
}

// Runs an amount command answered with text; no other dialog may show.
void RunAmount(ZTDocument* doc, int id, const char* text, SeenAmount* seen = nullptr) {
  wxCommandEvent event = MenuCommand(doc, id);
  // The document is passed on so the dialog expectation deactivates it while it answers.
  wxTEST_DIALOG(doc->ProcessWindowEvent(event), Answer(text, seen, doc));
}

// The view follows the set's time span: it shows all of it, and not much
// more than it (the view keeps its span while the set shrinks by less than
// a tenth).
void ExpectViewCovers(ZTDocument* doc) {
  // For example, with endTime 2.5 the view must end between 2.5 and about 2.778 (2.5 / 0.9).
  const float end = doc->Partials()->endTime;
  EXPECT_GE(doc->View()->TimeEnd(), end);
  EXPECT_LE(0.9f * doc->View()->TimeEnd(), end + 1e-6f);
}

// Presses a key and lets events run until done() holds.
bool PressUntil(wxUIActionSimulator& sim, int key, int modifiers, const std::function<bool()>& done) {
  sim.Char(key, modifiers);
  // The key's effect arrives through the event loop, not at once; 3000 is the limit passed to
  // WaitFor.
  return WaitFor(done, 3000);
}

bool Enabled(ZTDocument* doc, int id) {
  wxUpdateUIEvent event(id);
  event.SetEventObject(doc);
  doc->ProcessWindowEvent(event);
  // A handler that never called Enable leaves GetSetEnabled false, and that counts as enabled
  // here. Otherwise the state the handler chose is returned.
  return !event.GetSetEnabled() || event.GetEnabled();
}

class EditCommandsTest : public ::testing::Test {
protected:
  void SetUp() override {
    CloseAllDocuments();
    // The clipboard is one static set shared by every window, so it is emptied before each test.
    ZTDocument::SetClipboard(nullptr);
  }
  void TearDown() override {
    // Keys are released before the windows close. The tool is reset because Focus switches to Move
    // Display.
    ReleaseKeys();
    CloseAllDocuments();
    ZTToolModel::DoSetTool(kToolSelectPartial, false);
  }

  // A fresh shown document holding three partials 1 s long starting at
  // 0.5, 1.0 and 1.5 s.
  ZTDocument* Three() {
    // With 100 breakpoints 0.01 s apart, the partials end at 1.49, 1.99 and 2.49 s, at 220, 440
    // and 660 Hz.
    ZTDocument* doc = FreshDocument();
    if (!doc) return nullptr;
    FillDocument(doc, {MakePartial(100, 0.5f, 0.01f, 220.0f, 0.2f), MakePartial(100, 1.0f, 0.01f, 440.0f, 0.1f),
               MakePartial(100, 1.5f, 0.01f, 660.0f, 0.05f)});
    // Waits until the window is on screen before handing it back.
    WaitFor([&] { return doc->IsShownOnScreen(); });
    return doc;
  }

  // Gives the keyboard to doc's view with a click, as a user does. The
  // click is made with Move Display, which leaves the selection alone even
  // when it arrives late.
  bool Focus(ZTDocument* doc) {
    // The window is raised first so the click lands on it and not on a window above it.
    doc->Raise();
    PumpEvents();
    ZTToolModel::DoSetTool(kToolMoveDisplay, false);
    wxUIActionSimulator sim;
    const wxSize size = doc->View()->GetClientSize();
    // The click goes to the middle of the view's client area.
    sim.MouseMove(doc->View()->ClientToScreen(wxPoint(size.x / 2, size.y / 2)));
    sim.MouseClick();
    // True once the view holds the keyboard focus, false if it never gets it.
    return WaitFor([&] { return wxWindow::FindFocus() == doc->View(); });
  }

  // Holds modifier keys (released at the end of the test in any case).
  void Hold(const std::vector<int>& keys) { keys_.Hold(keys); }
  void ReleaseKeys() { keys_.Release(); }

  HeldKeys keys_;
};

TEST_F(EditCommandsTest, ModifierKeysMeanOneThingEverywhere) {
  struct Case {
    bool ctrl, shift, alt;
    bool command, option, shiftRole, control;
    int mode;
  };
  // Command is Ctrl+Alt, Option is Ctrl+Shift, Control is Ctrl alone; Shift
  // goes first in the selection mode.
  const Case cases[] = {
      {false, false, false, false, false, false, false, 0},
      {false, true, false, false, false, true, false, 1},
      {true, false, false, false, false, false, true, 0},
      {true, false, true, true, false, false, false, 2},
      {true, true, false, false, true, false, false, 3},
      {true, true, true, true, false, true, false, 1},
      {false, false, true, false, false, false, false, 0},
      {false, true, true, false, false, true, false, 1},
  };
  // The modes as the threshold test shows them: 0 replaces the selection, 1 adds to it (Shift), 2
  // de-selects (Ctrl+Alt), 3 intersects (Ctrl+Shift). Ctrl+Shift+Alt counts as Command plus Shift,
  // not Option, and Shift wins, giving mode 1.
  for (const Case& c : cases) {
    const wxKeyboardState keys(c.ctrl, c.shift, c.alt, false);
    SCOPED_TRACE(testing::Message() << "ctrl " << c.ctrl << " shift " << c.shift << " alt " << c.alt);
    EXPECT_EQ(ZTModifiers::CommandDown(keys), c.command);
    EXPECT_EQ(ZTModifiers::OptionDown(keys), c.option);
    EXPECT_EQ(ZTModifiers::ShiftDown(keys), c.shiftRole);
    EXPECT_EQ(ZTModifiers::ControlDown(keys), c.control);
    EXPECT_EQ(ZTModifiers::SelectionMode(keys), c.mode);
  }
  // The Super key (Meta to the toolkit) belongs to the window manager.
  EXPECT_EQ(ZTModifiers::SelectionMode(wxKeyboardState(false, false, false, true)), 0);
}

TEST_F(EditCommandsTest, ThresholdSelectionsTakeTheirModeFromTheKeysHeld) {
  // Partials 0 and 1 are quieter than -60 dB; 0 and 2 are partly selected.
  struct Case {
    std::vector<int> keys;
    const char* title;
    const char* prompt;
    std::vector<unsigned> selected;
  };
  // An amplitude of 0.0005 is about −66 dB (20·log10 0.0005), below −60; 0.5 is about −6 dB.
  // Before each case, partial 0 has breakpoint 2 selected and partial 2 has breakpoints 4 and 5.
  const Case cases[] = {
      {{},
       "Select Partials Below Amplitude",
       "Select partials with maximum amplitude below: ",
       {10, 10, 0, 0}},
      {{WXK_SHIFT},
       "Select Partials Below Amplitude",
       "Select partials (adding to current selection) with maximum amplitude below: ",
       {10, 10, 2, 0}},
      {{WXK_CONTROL, WXK_ALT},
       "De-select Partials Below Amplitude",
       "De-select partials with maximum amplitude below: ",
       {0, 0, 2, 0}},
      {{WXK_CONTROL, WXK_SHIFT},
       "Select Partials Below Amplitude",
       "Select partials (intersecting with current selection) with maximum amplitude below: ",
       {10, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title + std::string(" / ") + c.prompt);
    ZTDocument* doc = FreshDocument();
    ASSERT_NE(doc, nullptr);
    FillDocument(doc, {MakePartial(10, 0.0f, 0.01f, 100.0f, 0.0005f), MakePartial(10, 0.0f, 0.01f, 200.0f, 0.0005f),
               MakePartial(10, 0.0f, 0.01f, 300.0f, 0.5f), MakePartial(10, 0.0f, 0.01f, 400.0f, 0.5f)});
    SelectRun(doc, 0, 2, 3);
    SelectRun(doc, 2, 4, 6);
    // The keys are held only while the command runs, and released right after.
    Hold(c.keys);
    SeenAmount seen;
    RunAmount(doc, kCmdSelectBelowThreshold, "-60", &seen);
    ReleaseKeys();
    EXPECT_EQ(seen.title, c.title);
    EXPECT_EQ(seen.prompt, c.prompt);
    // In the intersect row, partial 0 ends fully selected: it is quiet and was already partly
    // selected, and the whole partial is taken. Partial 1 is quiet but had nothing selected.
    EXPECT_EQ(SelectedCounts(*doc->Partials()), c.selected);
    EXPECT_FALSE(doc->IsDirty()) << "a selection is not a change of the partials";
    EXPECT_FALSE(doc->UndoManager()->UndoAvailable()) << "selections make no undo step";
  }

  // Below a duration: a partial exactly 0.1 s long is not below.
  ZTDocument* doc = FreshDocument();
  ASSERT_NE(doc, nullptr);
  // Five, eleven and thirty breakpoints 0.01 s apart span 0.04 s, 0.1 s and 0.29 s.
  FillDocument(doc, {MakePartial(5, 0.0f, 0.01f, 100.0f, 0.1f), MakePartial(11, 0.0f, 0.01f, 200.0f, 0.1f),
             MakePartial(30, 0.0f, 0.01f, 300.0f, 0.1f)});
  // The last time of the middle partial is set to exactly 0.1f, since 10 × 0.01f need not round to
  // it.
  doc->Partials()->Partial(1)->Elem(10)[0] = 0.1f;
  doc->Partials()->Partial(1)->UpdateStats();
  Hold({WXK_SHIFT});
  SeenAmount seen;
  RunAmount(doc, kCmdSelectBelowDuration, "0.1", &seen);
  ReleaseKeys();
  EXPECT_EQ(seen.prompt, "Select partials (adding to current selection) with duration less than: ");
  // Shift adds to an empty selection, so only the 0.04 s partial ends up selected.
  EXPECT_EQ(SelectedCounts(*doc->Partials()), (std::vector<unsigned>{5, 0, 0}));
}

TEST_F(EditCommandsTest, AmountDialogsRefuseWhatIsNotAnAmountAndSkipNoChange) {
  struct Case {
    int command;
    const char* text; // null: Cancel
    bool alert;       // refused with an alert
    bool changes;
  };
  // Non-finite amounts and non-positive stretches are refused with an alert. Text that is not a
  // number, or that overflows like 1e999, is dropped without one. Amounts that change nothing
  // (transpose 0, stretch 1, shift 0) leave no undo step. Only the last three rows change the
  // partials.
  const Case cases[] = {
      {kCmdTranspose, "nan", true, false},
      {kCmdTranspose, "inf", true, false},
      {kCmdScaleAmp, "-inf", true, false},
      {kCmdTimeOffset, "nan", true, false},
      {kCmdFrequencyShift, "inf", true, false},
      {kCmdTimeStretch, "0", true, false},
      {kCmdTimeStretch, "-2", true, false},
      {kCmdTimeStretch, "inf", true, false},
      {kCmdFadeIn, "-0.5", true, false},
      {kCmdFadeOut, "nan", true, false},
      {kCmdSelectBelowThreshold, "nan", true, false},
      {kCmdSelectBelowDuration, "inf", true, false},
      {kCmdTranspose, "twelve", false, false},
      {kCmdTranspose, "1e999", false, false},
      {kCmdTranspose, "0", false, false},
      {kCmdTimeStretch, "1", false, false},
      {kCmdTimeOffset, "0", false, false},
      {kCmdScaleAmp, nullptr, false, false},
      {kCmdTranspose, "12", false, true},
      {kCmdTimeStretch, "0.5", false, true},
      {kCmdFadeIn, "0.25", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "command " << c.command << " text " << (c.text ? c.text : "(cancel)"));
    ZTDocument* doc = Three();
    ASSERT_NE(doc, nullptr);
    // Breakpoints 10 to 59 of the middle partial are selected, so commands that need a selection,
    // such as Fade In, have something to act on.
    SelectRun(doc, 1, 10, 60);
    const Snapshot before = Take(*doc->Partials());
    const std::vector<unsigned> selectedBefore = SelectedCounts(*doc->Partials());
    std::vector<SeenMessage> alerts;
    wxCommandEvent event = MenuCommand(doc, c.command);
    if (c.alert) {
      // An alert must follow the amount dialog, in that order.
      wxTEST_DIALOG(doc->ProcessWindowEvent(event), Answer(c.text), ExpectMessageBox(wxID_OK, &alerts));
      EXPECT_EQ(alerts.size(), 1u);
    } else {
      wxTEST_DIALOG(doc->ProcessWindowEvent(event), Answer(c.text));
    }
    // The comparison is bitwise, so rewriting values with the same bits still counts as no change.
    EXPECT_EQ(Take(*doc->Partials()) != before, c.changes);
    EXPECT_EQ(doc->IsDirty(), c.changes);
    EXPECT_EQ(doc->UndoManager()->UndoAvailable(), c.changes) << "a change is one undo step, nothing else is";
    if (!c.changes) {
      // A refused or cancelled command also leaves the selection as it was.
      EXPECT_EQ(SelectedCounts(*doc->Partials()), selectedBefore);
    }
  }
}

TEST_F(EditCommandsTest, CommandsWithoutWhatTheyNeedDoNothingAndAskNothing) {
  const int amountCommands[] = {
      kCmdTranspose,          kCmdScaleAmp,       kCmdFadeIn,      kCmdFadeOut,
      kCmdTimeOffset,         kCmdFrequencyShift, kCmdTimeStretch, kCmdSelectBelowThreshold,
      kCmdSelectBelowDuration};
  const int selectionCommands[] = {kCmdFadeIn,
                                   kCmdFadeOut,
                                   kCmdFrequencyFlip,
                                   wxID_CUT,
                                   wxID_COPY,
                                   wxID_CLEAR,
                                   kCmdSplit,
                                   kCmdSlice,
                                   kCmdJoin,
                                   kCmdNewFromSelection,
                                   kCmdSelectComplete,
                                   kCmdSelectHarmonics,
                                   kCmdAverageFrequencies};
  // An empty window: each amount command must return without asking, because RunCommand allows no
  // dialog.
  ZTDocument* empty = FreshDocument();
  ASSERT_NE(empty, nullptr);
  for (int id : amountCommands) {
    SCOPED_TRACE(testing::Message() << "empty window, command " << id);
    RunCommand(empty, id);
  }
  // Undo, Redo, Paste and Select All on an empty window with an empty clipboard.
  for (int id : {wxID_UNDO, wxID_REDO, wxID_PASTE, wxID_SELECTALL}) RunCommand(empty, id);
  EXPECT_EQ(empty->Partials()->count, 0);
  EXPECT_FALSE(empty->IsDirty());

  // Partials but no selection: each selection command must leave every bit as it was.
  ZTDocument* doc = Three();
  ASSERT_NE(doc, nullptr);
  const Snapshot before = Take(*doc->Partials());
  for (int id : selectionCommands) {
    SCOPED_TRACE(testing::Message() << "no selection, command " << id);
    RunCommand(doc, id);
    EXPECT_EQ(Take(*doc->Partials()), before);
  }
  EXPECT_EQ(ZTDocument::Clipboard(), nullptr) << "Cut and Copy without a selection leave the clipboard alone";
  // New From Selection opened no window.
  EXPECT_EQ(ZTDocument::AllDocuments().size(), 1u);
  EXPECT_FALSE(doc->IsDirty());
  EXPECT_FALSE(doc->UndoManager()->UndoAvailable());
}

TEST_F(EditCommandsTest, AmountTextsAreRememberedAcrossWindows) {
  ZTDocument* first = Three();
  ASSERT_NE(first, nullptr);
  // Breakpoints 0 to 49 of partial 0 give the amount commands a selection to work on.
  SelectRun(first, 0, 0, 50);
  RunAmount(first, kCmdTranspose, "7");
  RunAmount(first, kCmdFadeIn, "0.3");
  RunAmount(first, kCmdTimeOffset, nullptr); // a cancel keeps the text

  // The second window is created and shown while the first stays open.
  ZTDocument* second = ZTDocument::CreateNewZTDocument(true);
  second->Show(true);
  FillDocument(second, {MakePartial(10, 0.0f, 0.01f, 100.0f, 0.1f)});
  SelectRun(second, 0, 0, 5);
  SeenAmount transposeSeen;
  RunAmount(second, kCmdTranspose, nullptr, &transposeSeen);
  EXPECT_EQ(transposeSeen.title, "Transpose");
  EXPECT_EQ(transposeSeen.offered, "7") << "the text confirmed in the other window";
  SeenAmount fadeOutSeen;
  RunAmount(second, kCmdFadeOut, nullptr, &fadeOutSeen);
  EXPECT_EQ(fadeOutSeen.title, "Fade Out");
  EXPECT_EQ(fadeOutSeen.offered, "0.3") << "Fade In and Fade Out share one text";
  SeenAmount shiftSeen;
  RunAmount(second, kCmdTimeOffset, nullptr, &shiftSeen);
  // Only the title is checked for Time Shift; the text it offers after a cancel is not checked.
  EXPECT_EQ(shiftSeen.title, "Time Shift");
}

TEST_F(EditCommandsTest, ClipboardCarriesPartialsFromOneWindowToAnotherByKeys) {
  ZTDocument* source = Three();
  ASSERT_NE(source, nullptr);
  const Snapshot sourceBefore = Take(*source->Partials());
  ZTDocument* target = ZTDocument::CreateNewZTDocument(true);
  target->Show(true);
  ASSERT_TRUE(WaitFor([&] { return target->IsShownOnScreen(); }));
  // Paste starts disabled because SetUp emptied the clipboard.
  EXPECT_FALSE(Enabled(target, wxID_PASTE)) << "nothing cut or copied yet";

  wxUIActionSimulator sim;
  // Only the focused view receives keys. Focus clicks with Move Display, so the click leaves the
  // selection alone.
  ASSERT_TRUE(Focus(source));
  sim.Char('a', wxMOD_CONTROL);
  ASSERT_TRUE(WaitFor([&] { return source->Partials()->hasSelection; })) << "Ctrl+A selects all";
  sim.Char('c', wxMOD_CONTROL);
  // Copy puts the three selected partials into a clipboard set.
  ASSERT_TRUE(WaitFor([&] { return ZTDocument::Clipboard() != nullptr; })) << "Ctrl+C copies";
  EXPECT_EQ(ZTDocument::Clipboard()->count, 3);
  EXPECT_TRUE(Enabled(target, wxID_PASTE)) << "the clipboard serves every window";

  ASSERT_TRUE(Focus(target));
  // The marker at 2.0 s is where Paste places the earliest pasted partial.
  target->View()->SetMarkerTime(2.0f);
  sim.Char('v', wxMOD_CONTROL);
  ASSERT_TRUE(WaitFor([&] { return target->Partials()->count == 3; })) << "Ctrl+V pastes";
  const ZT_ParSet& pasted = *target->Partials();
  EXPECT_FLOAT_EQ(EarliestStart(pasted), 2.0f) << "the earliest pasted partial begins at the marker";
  // Starts of 0.5, 1.0 and 1.5 s become 2.0, 2.5 and 3.0 s, so each keeps its offset from the
  // earliest. First frequencies are copied bit for bit.
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(pasted.Partial(i)->Elem(0)[0] - 2.0f, source->Partials()->Partial(i)->Elem(0)[0] - 0.5f, 1e-5)
        << "relative timing kept";
    EXPECT_EQ(pasted.Partial(i)->Elem(0)[1], source->Partials()->Partial(i)->Elem(0)[1]);
  }
  EXPECT_EQ(SelectedCounts(pasted), (std::vector<unsigned>{100, 100, 100}))
      << "the pasted partials are selected";
  EXPECT_TRUE(target->IsDirty());
  EXPECT_EQ(Take(*source->Partials()), sourceBefore) << "Copy leaves its window alone";
  EXPECT_FALSE(source->IsDirty());

  sim.Char('z', wxMOD_CONTROL);
  ASSERT_TRUE(WaitFor([&] { return target->Partials()->count == 0; })) << "Ctrl+Z undoes the paste";
  // Redo is Ctrl+Shift+Z.
  sim.Char('z', wxMOD_CONTROL | wxMOD_SHIFT);
  ASSERT_TRUE(WaitFor([&] { return target->Partials()->count == 3; })) << "Ctrl+Shift+Z redoes it";
  EXPECT_FLOAT_EQ(EarliestStart(*target->Partials()), 2.0f);

  // Cut in the source empties its selection into the clipboard; Delete
  // clears what is selected in the target.
  ASSERT_TRUE(Focus(source));
  // Ctrl+A above left all three source partials selected, so Cut takes them all.
  sim.Char('x', wxMOD_CONTROL);
  ASSERT_TRUE(WaitFor([&] { return source->Partials()->count == 0; })) << "Ctrl+X cuts";
  EXPECT_EQ(ZTDocument::Clipboard()->count, 3);
  ASSERT_TRUE(Focus(target));
  // The target's partials are selected directly, then the Delete key clears them.
  target->Partials()->SelectAll();
  sim.Char(WXK_DELETE);
  ASSERT_TRUE(WaitFor([&] { return target->Partials()->count == 0; })) << "Delete clears";
}

TEST_F(EditCommandsTest, MenuKeysReachEveryEditCommand) {
  ZTDocument* doc = Three();
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(Focus(doc));
  wxUIActionSimulator sim;

  // The amount commands open their dialog (cancelled here).
  struct DialogKey {
    int key, modifiers;
    const char* title;
  };
  // Each key opens its amount dialog while PressUntil pumps events. The wait ends once the answer
  // has recorded the dialog's title.
  const DialogKey dialogKeys[] = {
      {'t', wxMOD_CONTROL, "Transpose"},
      {'m', wxMOD_CONTROL, "Change Amplitude"},
      {'e', wxMOD_CONTROL, "Scale Time"},
  };
  for (const DialogKey& k : dialogKeys) {
    SeenAmount seen;
    wxTEST_DIALOG(PressUntil(sim, k.key, k.modifiers, [&] { return !seen.title.empty(); }),
                  Answer(nullptr, &seen));
    EXPECT_EQ(seen.title, k.title);
  }

  // The structural commands change the partials at once.
  ZT_ParSet& set = *doc->Partials();
  struct EditKey {
    const char* name;
    int key, modifiers;
    std::function<void()> select;
    std::function<bool()> done;
  };
  // The counts carry over from one row to the next: 3 partials, Split gives 4, Slice 6, Join of
  // two first breakpoints 5, and Clear of partial 0 gives 4. New From Selection opens a second
  // window, and Copy followed by Insert gives 5.
  const EditKey editKeys[] = {
      {"Split", 'b', wxMOD_CONTROL | wxMOD_ALT, [&] { SelectRun(doc, 0, 40, 60); },
       [&] { return set.count == 4; }},
      {"Slice", 'x', wxMOD_CONTROL | wxMOD_ALT, [&] { SelectRun(doc, 1, 40, 60); },
       [&] { return set.count == 6; }},
      {"Join", 'j', wxMOD_CONTROL,
       [&] {
         SelectRun(doc, 0, 0, 1);
         SelectRun(doc, 1, 0, 1);
       },
       [&] { return set.count == 5; }},
      {"Clear", WXK_BACK, wxMOD_NONE,
       [&] {
         set.Partial(0)->SelectAll();
         set.UpdateSelectionStats();
       },
       [&] { return set.count == 4; }},
      {"New From Selection", 'n', wxMOD_CONTROL | wxMOD_ALT, [&] { SelectRun(doc, 1, 0, 5); },
       [&] { return ZTDocument::AllDocuments().size() == 2; }},
      {"Insert", 'v', wxMOD_CONTROL | wxMOD_ALT,
       [&] {
         SelectRun(doc, 1, 0, 5);
         RunCommand(doc, wxID_COPY);
       },
       [&] { return set.count == 5; }},
  };
  for (const EditKey& k : editKeys) {
    // Each key starts from no selection plus the row's own selection.
    set.SelectNone();
    k.select();
    sim.Char(k.key, k.modifiers);
    EXPECT_TRUE(WaitFor(k.done)) << k.name << " by its key";
    // Focus is taken back after each key, since New From Selection opens another window.
    ASSERT_TRUE(Focus(doc));
  }
}

TEST_F(EditCommandsTest, UndoAndRedoOfMixedEditsRestoreEveryBit) {
  ZTDocument* doc = Three();
  ASSERT_NE(doc, nullptr);
  EXPECT_FALSE(Enabled(doc, wxID_UNDO));
  EXPECT_FALSE(Enabled(doc, wxID_REDO));
  ZT_ParSet& set = *doc->Partials();
  // states[k] is the set after k steps; states[0] is the starting state.
  std::vector<Snapshot> states{Take(set)};
  // Each step: the selection it needs, then the command (with its amount).
  struct Step {
    std::function<void()> select;
    int command;
    const char* amount;
  };
  const auto all = [&] { set.SelectAll(); };
  // The middle third of the first and the last partial.
  const auto middle = [&] {
    set.SelectNone();
    for (int i : {0, set.count - 1}) {
      const unsigned n = static_cast<unsigned>(set.Partial(i)->count);
      // For 100 breakpoints this selects 33 to 65. Partials with fewer than 3 breakpoints are
      // skipped.
      if (n >= 3) SelectRun(doc, i, n / 3, 2 * n / 3);
    }
  };
  // Thirteen steps mixing amount, structural and clipboard commands. Each step's selection is made
  // on the state the previous step left.
  const Step steps[] = {
      {all, kCmdTranspose, "12"},
      {middle, kCmdScaleAmp, "-6"},
      {middle, kCmdSlice, nullptr},
      {all, kCmdTimeStretch, "2"},
      {middle, kCmdFadeOut, "0.5"},
      {middle, wxID_CUT, nullptr},
      {[&] { set.SelectNone(); }, wxID_PASTE, nullptr},
      {all, kCmdJoin, nullptr},
      {middle, kCmdSplit, nullptr},
      {all, kCmdTimeOffset, "1.0"},
      {middle, kCmdFrequencyShift, "100"},
      {all, kCmdFrequencyFlip, nullptr},
      {middle, wxID_CLEAR, nullptr},
  };
  for (const Step& step : steps) {
    step.select();
    if (step.amount)
      RunAmount(doc, step.command, step.amount);
    else
      RunCommand(doc, step.command);
    states.push_back(Take(set));
    // Each step must change the bits, or undo and redo could not tell the steps apart.
    EXPECT_NE(states.back(), states[states.size() - 2]) << "command " << step.command << " changed something";
  }
  // n is the number of steps, 13.
  const size_t n = states.size() - 1;
  EXPECT_FALSE(Enabled(doc, wxID_REDO));

  // Saving would clear the mark; each Undo and Redo sets it again.
  for (size_t k = n; k-- > 0;) {
    doc->SetDirty(false);
    ASSERT_TRUE(Enabled(doc, wxID_UNDO)) << "step " << k;
    RunCommand(doc, wxID_UNDO);
    EXPECT_EQ(Take(set), states[k]) << "undo back to state " << k;
    EXPECT_TRUE(doc->IsDirty()) << "an undo changes the document";
    ExpectViewCovers(doc);
  }
  EXPECT_FALSE(Enabled(doc, wxID_UNDO));
  // Redo of step k must give back states[k], for k from 1 to n.
  for (size_t k = 1; k <= n; ++k) {
    doc->SetDirty(false);
    ASSERT_TRUE(Enabled(doc, wxID_REDO)) << "step " << k;
    RunCommand(doc, wxID_REDO);
    EXPECT_EQ(Take(set), states[k]) << "redo forward to state " << k;
    EXPECT_TRUE(doc->IsDirty());
    ExpectViewCovers(doc);
  }
  EXPECT_FALSE(Enabled(doc, wxID_REDO));
}

TEST_F(EditCommandsTest, DoFunctionsMarkTheDocumentAndMoveTheView) {
  // The work behind the mouse tools and keys, bracketed by the caller as
  // they will do.
  struct Case {
    const char* name;
    bool selection;
    std::function<bool(ZTDocument*)> call;
    bool result;
    bool changes;
  };
  // Out values of DoScaleTime; the stretch case writes them through its reference capture.
  std::vector<int> followers;
  bool collected = false;
  // Each call reports whether it acted. The amplitude call with no selection and no all flag, and
  // the fade with no selection, return false. A zero shift returns true yet changes nothing.
  const Case cases[] = {
      {"transpose", true, [](ZTDocument* d) { return d->DoTranspose(2.0f, false); }, true, true},
      {"amplitude of all", false, [](ZTDocument* d) { return d->DoScaleAmp(-6.0f, true); }, true, true},
      {"amplitude without scope", false, [](ZTDocument* d) { return d->DoScaleAmp(-6.0f, false); }, false,
       false},
      {"fade without selection", false, [](ZTDocument* d) { return d->DoFadeAmp(0.5f, false); }, false,
       false},
      {"fade out", true, [](ZTDocument* d) { return d->DoFadeAmp(0.2f, true); }, true, true},
      {"time shift", true, [](ZTDocument* d) { return d->DoShiftTime(5.0f, true, false); }, true, true},
      {"frequency shift", true, [](ZTDocument* d) { return d->DoShiftFreq(50.0f, false); }, true, true},
      {"no shift", true, [](ZTDocument* d) { return d->DoShiftTimeFreq(0.0f, 0.0f, true, false); }, true,
       false},
      {"stretch", true,
       [&](ZTDocument* d) { return d->DoScaleTime(4.0f, true, true, false, collected, followers); }, true,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZTDocument* doc = Three();
    ASSERT_NE(doc, nullptr);
    // Selection cases get breakpoints 10 to 59 of the middle partial; the others have no
    // selection.
    if (c.selection) SelectRun(doc, 1, 10, 60);
    const Snapshot before = Take(*doc->Partials());
    const bool all = !c.selection;
    // Calls with 0 before and 1 after bracket the edit, with the same all flag for both.
    doc->RecordEditUndoRedo(0, all);
    EXPECT_EQ(c.call(doc), c.result);
    doc->RecordEditUndoRedo(1, all);
    EXPECT_EQ(Take(*doc->Partials()) != before, c.changes);
    EXPECT_EQ(doc->IsDirty(), c.changes);
    ExpectViewCovers(doc);
    // Undo runs even when nothing changed, and must still leave the same bits.
    RunCommand(doc, wxID_UNDO);
    EXPECT_EQ(Take(*doc->Partials()), before) << "the bracket makes one undo step";
    ExpectViewCovers(doc);
  }
}

TEST_F(EditCommandsTest, NewFromSelectionOpensAWindowStartingAtZero) {
  ZTDocument* doc = Three();
  ASSERT_NE(doc, nullptr);
  SelectRun(doc, 1, 20, 40); // 1.2 s to 1.39 s
  SelectRun(doc, 2, 0, 10);  // 1.5 s to 1.59 s
  const Snapshot before = Take(*doc->Partials());
  const size_t windows = ZTDocument::AllDocuments().size();
  RunCommand(doc, kCmdNewFromSelection);
  ASSERT_EQ(ZTDocument::AllDocuments().size(), windows + 1);
  ZTDocument* made = ZTDocument::AllDocuments().back();
  ASSERT_NE(made, doc);
  EXPECT_TRUE(WaitFor([&] { return made->IsShownOnScreen(); }));
  // Only the two partials with selected breakpoints are copied.
  ASSERT_EQ(made->Partials()->count, 2);
  // The copy is shifted so the earliest selected time, 1.2 s, becomes 0.
  EXPECT_FLOAT_EQ(EarliestStart(*made->Partials()), 0.0f);
  // 20 + 10 selected breakpoints.
  EXPECT_EQ(made->Partials()->Partial(0)->count + made->Partials()->Partial(1)->count, 30);
  EXPECT_TRUE(made->IsDirty());
  EXPECT_EQ(Take(*doc->Partials()), before);
  // Making the new window adds nothing to the source window's undo history.
  EXPECT_FALSE(doc->UndoManager()->UndoAvailable());
}

TEST_F(EditCommandsTest, LargeSelectionsAskFirst) {
  struct Case {
    int command;
    int selected;
    bool asks;
    int answer;
  };
  // Average Frequencies runs on 128 selected partials without asking but asks at 129, and Join
  // asks at 513. Only Join answered Yes changes anything.
  const Case cases[] = {
      {kCmdAverageFrequencies, 128, false, 0},
      {kCmdAverageFrequencies, 129, true, wxID_NO},
      {kCmdJoin, 513, true, wxID_NO},
      {kCmdJoin, 513, true, wxID_YES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "command " << c.command << " with " << c.selected);
    ZTDocument* doc = FreshDocument();
    ASSERT_NE(doc, nullptr);
    std::vector<ZT_Par*> list;
    // Three breakpoints each; start times step by 0.01 s and frequencies by 1 Hz from 100 Hz.
    for (int i = 0; i < c.selected; ++i) list.push_back(MakePartial(3, 0.01f * i, 0.01f, 100.0f + i, 0.1f));
    FillDocument(doc, list);
    doc->Partials()->SelectAll();
    const Snapshot before = Take(*doc->Partials());
    std::vector<std::string> seen;
    wxCommandEvent event = MenuCommand(doc, c.command);
    if (c.asks) {
      // The question deactivates the window while it is up.
      auto question = ExpectDialog<wxMessageDialog>([&](wxMessageDialog* d) {
        seen.push_back(d->GetMessage().utf8_string());
        Deactivate(doc);
        return c.answer;
      });
      wxTEST_DIALOG(doc->ProcessWindowEvent(event), question);
    } else {
      WithoutDialogs([&] { doc->ProcessWindowEvent(event); });
    }
    ASSERT_EQ(seen.size(), c.asks ? 1u : 0u);
    if (c.asks) {
      // rfind from position 0 can only match at the start, so this checks that the message begins
      // with the warning.
      EXPECT_EQ(
          seen[0].rfind(
              wxString::Format("Warning: there are %d partials selected. ", c.selected).utf8_string(), 0),
          0u);
    }
    const bool changes = c.command == kCmdJoin && c.answer == wxID_YES;
    EXPECT_EQ(Take(*doc->Partials()) != before, changes);
    if (changes) {
      ASSERT_TRUE(doc->UndoManager()->UndoAvailable()) << "recorded although the window was deactivated";
      RunCommand(doc, wxID_UNDO);
      EXPECT_EQ(Take(*doc->Partials()), before);
    }
  }
}

TEST_F(EditCommandsTest, EditCommandStatesFollowPartialsSelectionAndClipboard) {
  // Each command needs partials, a selection or a filled clipboard.
  enum Need { kPartials, kSelection, kClipboard };
  struct Row {
    int id;
    Need need;
  };
  const Row rows[] = {
      {kCmdNewFromSelection, kSelection},
      {kCmdSelectNone, kSelection},
      {kCmdSelectInverse, kSelection},
      {kCmdSplit, kSelection},
      {kCmdSlice, kSelection},
      {kCmdJoin, kSelection},
      {kCmdSelectHarmonics, kSelection},
      {kCmdSelectComplete, kSelection},
      {kCmdAverageFrequencies, kSelection},
      {kCmdFadeIn, kSelection},
      {kCmdFadeOut, kSelection},
      {wxID_CUT, kSelection},
      {wxID_COPY, kSelection},
      {wxID_CLEAR, kSelection},
      {kCmdSelectBelowThreshold, kPartials},
      {kCmdSelectBelowDuration, kPartials},
      {kCmdTranspose, kPartials},
      {kCmdScaleAmp, kPartials},
      {kCmdTimeStretch, kPartials},
      {kCmdTimeOffset, kPartials},
      {kCmdFrequencyShift, kPartials},
      {kCmdFrequencyFlip, kPartials},
      {kCmdFrequencyWarp, kPartials},
      {kCmdSelectByRule, kPartials},
      {wxID_SELECTALL, kPartials},
      {wxID_PASTE, kClipboard},
      {kCmdInsert, kClipboard},
  };
  struct State {
    const char* name;
    bool partials, selection, clipboard;
  };
  // The last state shows that Paste and Insert depend only on the clipboard, even in a window
  // without partials.
  const State states[] = {
      {"empty", false, false, false},
      {"partials", true, false, false},
      {"selection", true, true, false},
      {"clipboard in an empty window", false, false, true},
  };
  for (const State& s : states) {
    SCOPED_TRACE(s.name);
    ZTDocument* doc = FreshDocument();
    ASSERT_NE(doc, nullptr);
    if (s.partials) FillDocument(doc, {MakePartial(10, 0.0f, 0.01f, 100.0f, 0.1f)});
    if (s.selection) SelectRun(doc, 0, 2, 4);
    // An empty new set on the clipboard is enough to enable Paste and Insert.
    ZTDocument::SetClipboard(s.clipboard ? new ZT_ParSet : nullptr);
    // The menu bar and toolbar states are read after this call, and the update-UI event is checked
    // as well.
    doc->DoEnableDisableUI();
    for (const Row& r : rows) {
      const bool expected = r.need == kPartials    ? s.partials
                            : r.need == kSelection ? s.selection
                                                   : s.clipboard;
      EXPECT_EQ(Enabled(doc, r.id), expected) << "id " << r.id;
      EXPECT_EQ(doc->GetMenuBar()->IsEnabled(r.id), expected) << "menu item " << r.id;
    }
    // The four clipboard tools on the toolbar follow the same rules as their menu items.
    for (int id : {wxID_CUT, wxID_COPY, wxID_PASTE, wxID_CLEAR}) {
      const bool expected = id == wxID_PASTE ? s.clipboard : s.selection;
      EXPECT_EQ(doc->GetToolBar()->GetToolEnabled(id), expected) << "tool " << id;
    }
  }
  // Cleared so that the last state's set does not stay on the clipboard.
  ZTDocument::SetClipboard(nullptr);
}

TEST_F(EditCommandsTest, ScreenshotsOfARedSelectionAndATransposition) {
  ZTDocument* doc = FreshDocument();
  ASSERT_NE(doc, nullptr);
  std::vector<ZT_Par*> list;
  // Twelve harmonics of 220 Hz with amplitude 0.3/h, each 300 breakpoints long, about 3 s.
  for (int h = 1; h <= 12; ++h) list.push_back(MakePartial(300, 0.0f, 0.01f, 220.0f * h, 0.3f / h));
  FillDocument(doc, list);
  ASSERT_TRUE(WaitFor([&] { return doc->IsShownOnScreen(); }));
  // Breakpoints 100 to 199 of the third to seventh harmonics.
  for (int i = 2; i <= 6; ++i) SelectRun(doc, i, 100, 200);
  // SelectRun changes only the set, so the view is refreshed and events pumped before the
  // screenshot.
  doc->RefreshContent();
  PumpEvents();
  SaveScreenshot(doc, "edit-red-selection");
  RunAmount(doc, kCmdTranspose, "7");
  EXPECT_TRUE(doc->IsDirty());
  PumpEvents();
  SaveScreenshot(doc, "edit-after-transpose");
}

} // namespace
