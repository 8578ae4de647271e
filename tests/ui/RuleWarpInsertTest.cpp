// Edit ▸ Insert, Edit ▸ Select By Rule... (its harmonic row too) and Transform ▸ Frequency Warp...
// as a user reaches them: the menu items and key, the dialogs answered as
// a user would (their preview, what they refuse and say), the result, one
// undo step restoring the partials bit for bit, and when each is enabled.

#include "GuiTestSupport.h"

#include "editing/SelectionCommands.h"
#include "editing/UndoManager.h"
#include "model/PartialSet.h"
#include "ui/CommandIds.h"
#include "ui/Document.h"
#include "ui/FrequencyWarpDialog.h"
#include "ui/SelectByRuleDialog.h"
#include "ui/View.h"

#include <gtest/gtest.h>
#include <wx/confbase.h>
#include <wx/menu.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// A steady partial of n breakpoints every 1/8 s from t0 at f Hz and amp.
ZT_Par* Steady(int n, float t0, float f, float amp) {
  // Each breakpoint holds four values: time, frequency, amplitude and a fourth value left at 0.
  // With n = 9 and t0 = 1, the rows run from 1.0 to 2.0 s, so every partial in Four lasts exactly
  // 1 s.
  auto* p = new ZT_Par(4, n);
  for (int k = 0; k < n; ++k) {
    const float row[4] = {t0 + 0.125f * k, f, amp, 0.0f};
    p->AppendElem(row, 4);
  }
  // Called once after all rows are appended, so values the tests read, such as startTime and
  // endTime, come from the final rows.
  p->UpdateStats();
  return p;
}

// The partials above lie 1/8 s apart.
void Fill(ZTDocument* doc, const std::vector<ZT_Par*>& list) { FillDocument(doc, list, 0.125f); }

// Every value of every partial and its selection, bit for bit.
struct Snapshot {
  // Floats are kept as their raw 32-bit patterns, so equality is exact: 0.0 and -0.0 differ, and a
  // changed last bit is caught.
  std::vector<std::vector<uint32_t>> bits;
  std::vector<std::vector<std::pair<unsigned, unsigned>>> selections;
  // Both lists are ordered by partial index, so a reordered, added or dropped partial also breaks
  // equality.
  bool operator==(const Snapshot& o) const { return bits == o.bits && selections == o.selections; }
};
Snapshot Take(const ZT_ParSet& set) {
  Snapshot s;
  for (int i = 0; i < set.count; ++i) {
    const ZT_Par& p = *set.Partial(i);
    // Copies count × dataTypeCount floats starting at Elem(0), which assumes the rows lie
    // contiguously. An empty partial skips the copy rather than touching Elem(0).
    std::vector<uint32_t> bits(static_cast<size_t>(p.count) * p.dataTypeCount);
    if (!bits.empty()) std::memcpy(bits.data(), p.Elem(0), bits.size() * sizeof(float));
    s.bits.push_back(bits);
    s.selections.emplace_back(p.selection.begin(), p.selection.end());
  }
  return s;
}

// A partial counts as picked when any part of it is selected, not only when all of it is.
std::vector<int> SelectedPartials(const ZT_ParSet& set) {
  std::vector<int> picked;
  for (int i = 0; i < set.count; ++i)
    if (!set.Partial(i)->selection.empty()) picked.push_back(i);
  return picked;
}

// Runs through WithoutDialogs, for commands the tests expect to finish without answering a dialog.
void Command(ZTDocument* doc, int id) {
  WithoutDialogs([&] { SendCommand(doc, id); });
}

// The menu event carries doc as its object, as a real menu click would. wxTEST_DIALOG fails unless
// exactly one modal dialog of type Dialog appears, and whatever answer returns becomes that
// dialog's ShowModal result.
template <typename Dialog> void RunWith(ZTDocument* doc, int id, std::function<int(Dialog*)> answer) {
  wxCommandEvent event(wxEVT_MENU, id);
  event.SetEventObject(doc);
  wxTEST_DIALOG(doc->ProcessWindowEvent(event), ExpectDialog<Dialog>(answer));
}

// OK as the button does it: refused while the fields are refused.
int PressOK(wxDialog* d) { return d->TransferDataFromWindow() ? wxID_OK : wxID_CANCEL; }

// Undo gives back before, Redo after, bit for bit, twice over.
void ExpectUndoRedo(ZTDocument* doc, const Snapshot& before) {
  // Taken once, so each redo is compared with the state the command itself produced.
  const Snapshot after = Take(*doc->Partials());
  // Without this check, a command that did nothing would pass every comparison below.
  ASSERT_FALSE(after == before) << "the command changed nothing";
  // A second round shows that undo and redo can be repeated, not just used once.
  for (int round = 0; round < 2; ++round) {
    Command(doc, wxID_UNDO);
    EXPECT_TRUE(Take(*doc->Partials()) == before) << "undo, round " << round;
    Command(doc, wxID_REDO);
    EXPECT_TRUE(Take(*doc->Partials()) == after) << "redo, round " << round;
  }
}

class RuleWarpInsertTest : public ::testing::Test {
protected:
  // The stored rules are deleted so each test opens Select By Rule with nothing ticked. The first
  // dialog test relies on this to see the "Tick at least one rule" preview.
  void SetUp() override {
    CloseAllDocuments();
    ZTDocument::SetClipboard(nullptr);
    wxConfigBase::Get()->DeleteEntry("edit_select_rules");
    wxConfigBase::Get()->DeleteEntry("edit_select_rules_mode");
  }
  void TearDown() override {
    CloseAllDocuments();
    ZTDocument::SetClipboard(nullptr);
  }
  // Four partials: 0 and 1 loud (-6 dB) at 100 and 450 Hz, 2 quiet
  // (-40 dB) at 1000 Hz, 3 silent at 2000 Hz; each 1 s from 0, 1, 2, 3 s.
  ZTDocument* Four() {
    // FreshDocument can return null, so each test asserts on the result before using it.
    ZTDocument* doc = FreshDocument();
    if (doc)
      Fill(doc, {Steady(9, 0, 100, 0.5f), Steady(9, 1, 450, 0.5f), Steady(9, 2, 1000, 0.01f),
                 Steady(9, 3, 2000, 0.0f)});
    return doc;
  }
};

// Copy partial 0 (0 to 1 s) and insert it at 1.5 s, opening a 1 s gap from 1.5 to 2.5 s. Partial 1
// (1 to 2 s) is cut at 1.5 and its tail moves to 2.5; partials 2 and 3 move from 2 and 3 s to 3
// and 4 s.
TEST_F(RuleWarpInsertTest, InsertOpensAGapAtTheMarkerInOneUndoStep) {
  ZTDocument* doc = Four();
  ASSERT_NE(doc, nullptr);
  wxMenuItem* item = doc->GetMenuBar()->FindItem(kCmdInsert);
  ASSERT_NE(item, nullptr);
  // The accelerator appears in the item label after the text, so a substring search finds it.
  EXPECT_NE(item->GetItemLabel().Find("Ctrl+Alt+V"), wxNOT_FOUND) << item->GetItemLabel();
  doc->Partials()->Partial(0)->SelectAll();
  // Refreshes the set's selection summary after SelectAll, before Copy reads the selection.
  doc->Partials()->UpdateSelectionStats();
  Command(doc, wxID_COPY);
  ASSERT_NE(ZTDocument::Clipboard(), nullptr);
  // 1.5 s falls inside partial 1 only; partial 0 has already ended at 1.0 s.
  doc->View()->SetMarkerTime(1.5f);
  const Snapshot before = Take(*doc->Partials());
  Command(doc, kCmdInsert);
  ZT_ParSet& set = *doc->Partials();
  EXPECT_TRUE(doc->IsDirty());
  // 0 ends before the marker; 1 is split there; 2 and 3 move 1 s later; the
  // copy of 0 lands at the marker, selected.
  ASSERT_EQ(set.count, 6);
  // Exact float comparison is sound here because every time is a multiple of 1/8, which binary
  // floats hold exactly.
  EXPECT_EQ(set.Partial(0)->endTime, 1.0f);
  EXPECT_EQ(set.Partial(1)->endTime, 1.5f);
  EXPECT_EQ(set.Partial(2)->startTime, 3.0f);
  EXPECT_EQ(set.Partial(3)->startTime, 4.0f);
  EXPECT_EQ(set.Partial(4)->startTime, 2.5f) << "the tail of 1 after the gap";
  EXPECT_EQ(set.Partial(5)->startTime, 1.5f);
  EXPECT_EQ(SelectedPartials(set), std::vector<int>{5});
  // The set now ends at 5 s (partial 3 starts at 4 and lasts 1 s).
  EXPECT_GE(doc->View()->TimeEnd(), set.endTime) << "the view follows the longer set";
  ExpectUndoRedo(doc, before);
}

// Amplitude 0.5 is about -6 dB and 0.01 is -40 dB, so a loudness minimum of -50 excludes only
// silent partial 3. For the count to be 3, partial 2 (2 to 3 s) must pass the 0.5 to 2.5 time
// range, so a partial that only reaches into the range is accepted.
TEST_F(RuleWarpInsertTest, SelectByRuleCountsBeforeOKAndRemembersItsRules) {
  ZTDocument* doc = Four();
  ASSERT_NE(doc, nullptr);
  std::string preview;
  RunWith<ZTSelectByRuleDialog>(doc, kCmdSelectByRule, [&](ZTSelectByRuleDialog* d) {
    EXPECT_EQ(d->PreviewText(), "Tick at least one rule to select by.");
    d->Tick(ZTRuleKind::Loudness)->SetValue(true);
    d->MinField(ZTRuleKind::Loudness)->SetValue("-50");
    d->Tick(ZTRuleKind::Time)->SetValue(true);
    d->MinField(ZTRuleKind::Time)->SetValue("0.5");
    d->MaxField(ZTRuleKind::Time)->SetValue("2.5");
    // A checkbox's SetValue sends no event in wxWidgets, so the preview is recomputed explicitly
    // before it is read.
    d->UpdatePreview();
    preview = d->PreviewText().utf8_string();
    return PressOK(d);
  });
  EXPECT_EQ(preview, "3 partials match");
  EXPECT_EQ(SelectedPartials(*doc->Partials()), (std::vector<int>{0, 1, 2}));
  // Selecting is not an edit: the document stays clean and no undo step is pushed.
  EXPECT_FALSE(doc->IsDirty());
  EXPECT_FALSE(doc->UndoManager()->UndoAvailable()) << "selections make no undo step";

  // The next time (another window too), the rules come back; the mode
  // chosen applies.
  ZTDocument* other = Four();
  ASSERT_NE(other, nullptr);
  // Selects only rows 0 to 2 of partial 1, so intersect keeps the one partial that is both
  // selected and matched by the rules.
  other->Partials()->Partial(1)->selection.insert(0, 2);
  other->Partials()->UpdateSelectionStats();
  RunWith<ZTSelectByRuleDialog>(other, kCmdSelectByRule, [&](ZTSelectByRuleDialog* d) {
    EXPECT_TRUE(d->Tick(ZTRuleKind::Loudness)->GetValue());
    EXPECT_EQ(d->MinField(ZTRuleKind::Loudness)->GetValue(), "-50");
    EXPECT_EQ(d->MaxField(ZTRuleKind::Loudness)->GetValue(), "");
    EXPECT_EQ(d->MaxField(ZTRuleKind::Time)->GetValue(), "2.5");
    EXPECT_EQ(d->PreviewText(), "3 partials match");
    // Index 3 depends on the order of the choices in the dialog.
    d->ModeChoice()->SetSelection(3); // intersect
    return PressOK(d);
  });
  EXPECT_EQ(SelectedPartials(*other->Partials()), std::vector<int>{1});
  // 9 is the row count, so after intersecting, the whole partial is selected, not just the three
  // rows chosen before.
  EXPECT_EQ(other->Partials()->Partial(1)->selection.back_end(), 9u) << "whole partial";
  wxString stored;
  wxConfigBase::Get()->Read("edit_select_rules", &stored);
  // Time is stored before loudness, and the empty loudness maximum is stored as a bare trailing
  // "..".
  EXPECT_EQ(stored, "time=0.5..2.5,db=-50..");
}

// Partial 3 is selected beforehand so the snapshot proves a refused dialog leaves the existing
// selection alone. Equal bounds of 0.5 are refused as empty, unlike the harmonic row, which
// includes its maximum.
TEST_F(RuleWarpInsertTest, SelectByRuleRefusesRangesThatCannotSelect) {
  ZTDocument* doc = Four();
  ASSERT_NE(doc, nullptr);
  doc->Partials()->Partial(3)->SelectAll();
  doc->Partials()->UpdateSelectionStats();
  const Snapshot before = Take(*doc->Partials());
  const struct {
    const char* min;
    const char* max;
    const char* says;
  } cases[] = {
      {"2", "1", "The dur rule's minimum 2 is above its maximum 1."},
      {"0.5", "0.5", "is empty"},
      {"", "", "The dur rule needs a minimum, a maximum or both."},
      {"abc", "1", "The dur rule's minimum \"abc\" is not a number."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    int refused = 0;
    RunWith<ZTSelectByRuleDialog>(doc, kCmdSelectByRule, [&](ZTSelectByRuleDialog* d) {
      d->Tick(ZTRuleKind::Duration)->SetValue(true);
      d->MinField(ZTRuleKind::Duration)->SetValue(c.min);
      d->MaxField(ZTRuleKind::Duration)->SetValue(c.max);
      // If the fields were accepted, refused stays 0 and the check below fails.
      if (d->TransferDataFromWindow()) return static_cast<int>(wxID_OK);
      ++refused;
      EXPECT_NE(d->PreviewText().Find(c.says), wxNOT_FOUND) << d->PreviewText();
      return static_cast<int>(wxID_CANCEL);
    });
    EXPECT_EQ(refused, 1);
    // Checked after each case, so no refused dialog changes the partials or the selection.
    EXPECT_TRUE(Take(*doc->Partials()) == before);
  }
}

// The harmonic row: whole numbers, the maximum included, refused when not
// whole or inverted.
TEST_F(RuleWarpInsertTest, SelectByRuleHarmonicRowIncludesItsMaximum) {
  ZTDocument* doc = Four();
  ASSERT_NE(doc, nullptr);
  // Harmonic numbers 0 to 3 follow the indices, so an inclusive range of 1..2 picks partials 1 and
  // 2.
  for (int i = 0; i < doc->Partials()->count; ++i) doc->Partials()->Partial(i)->harmonic = i;
  const struct {
    const char* min;
    const char* max;
    const char* says; // the preview line
  } refusals[] = {
      {"1.5", "2", "The harmonic rule needs whole numbers from 0 up, not 1.5."},
      {"3", "1", "The harmonic rule's minimum 3 is above its maximum 1."},
  };
  for (const auto& c : refusals) {
    SCOPED_TRACE(c.says);
    RunWith<ZTSelectByRuleDialog>(doc, kCmdSelectByRule, [&](ZTSelectByRuleDialog* d) {
      d->Tick(ZTRuleKind::Harmonic)->SetValue(true);
      d->MinField(ZTRuleKind::Harmonic)->SetValue(c.min);
      d->MaxField(ZTRuleKind::Harmonic)->SetValue(c.max);
      // On refusal, the reason replaces the preview line exactly, not as a substring.
      EXPECT_FALSE(d->TransferDataFromWindow());
      EXPECT_EQ(d->PreviewText(), c.says);
      return static_cast<int>(wxID_CANCEL);
    });
  }
  std::string preview;
  RunWith<ZTSelectByRuleDialog>(doc, kCmdSelectByRule, [&](ZTSelectByRuleDialog* d) {
    EXPECT_EQ(d->Tick(ZTRuleKind::Harmonic)->GetLabel(), "Harmonic number from");
    d->Tick(ZTRuleKind::Harmonic)->SetValue(true);
    d->MinField(ZTRuleKind::Harmonic)->SetValue("1");
    d->MaxField(ZTRuleKind::Harmonic)->SetValue("2");
    d->UpdatePreview();
    preview = d->PreviewText().utf8_string();
    return PressOK(d);
  });
  EXPECT_EQ(preview, "2 partials match");
  EXPECT_EQ(SelectedPartials(*doc->Partials()), (std::vector<int>{1, 2}));
  wxString stored;
  wxConfigBase::Get()->Read("edit_select_rules", &stored);
  // Only the harmonic rule was ticked, so only it is stored; the loudness and time rules from
  // earlier tests were cleared in SetUp.
  EXPECT_EQ(stored, "harmonic=1..2");
}

// Writes a Scala file of the test's own.
std::string WriteScala(const std::string& name, const std::string& text) {
  // If fopen fails, nothing is written but the path is still returned.
  const std::string path = MakeTestDir("warp") + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f) {
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  return path;
}

// In 12 steps per octave from A4 = 440, 450 Hz lies about 39 cents above 440 and about 61 cents
// below 466.16. At full strength it therefore becomes exactly 440.
TEST_F(RuleWarpInsertTest, FrequencyWarpTunesTheSelectionInOneUndoStep) {
  ZTDocument* doc = Four();
  ASSERT_NE(doc, nullptr);
  // Enabled with no selection at all; the warp then applies to every partial.
  EXPECT_TRUE(CommandState(doc, kCmdFrequencyWarp).enabled);
  doc->Partials()->Partial(1)->SelectAll();
  doc->Partials()->UpdateSelectionStats();
  const Snapshot before = Take(*doc->Partials());
  RunWith<ZTFrequencyWarpDialog>(doc, kCmdFrequencyWarp, [](ZTFrequencyWarpDialog* d) {
    d->EqualChoice()->SetValue(true);
    d->DivisionsField()->SetValue("12");
    d->A4Field()->SetValue("440");
    d->StrengthField()->SetValue("100");
    d->EachChoice()->SetValue(true);
    return PressOK(d);
  });
  const ZT_ParSet& set = *doc->Partials();
  EXPECT_EQ(set.Partial(1)->Elem(4)[1], 440.0f) << "450 Hz pulled to A4";
  EXPECT_EQ(set.Partial(0)->Elem(4)[1], 100.0f) << "not selected: untouched";
  EXPECT_TRUE(doc->IsDirty());
  ExpectUndoRedo(doc, before);

  // A Scala scale whose 1/1 is 100 Hz: 1000 Hz lies between 8/1 (800) and
  // 16/1 of an octave-only scale, nearer 800 in cents.
  const std::string octaves = WriteScala("octaves.scl", "! octaves.scl\nOctaves only\n1\n2/1\n");
  // Clears the earlier selection so only partial 2 is warped this time.
  doc->Partials()->SelectNone();
  doc->Partials()->Partial(2)->SelectAll();
  doc->Partials()->UpdateSelectionStats();
  RunWith<ZTFrequencyWarpDialog>(doc, kCmdFrequencyWarp, [&](ZTFrequencyWarpDialog* d) {
    d->ScalaChoice()->SetValue(true);
    d->ScalaPathField()->SetValue(wxString::FromUTF8(octaves.c_str()));
    d->ScalaReferenceField()->SetValue("100");
    return PressOK(d);
  });
  // Row 0's frequency is compared exactly; the scale's notes are 100 × 2^k Hz.
  EXPECT_EQ(doc->Partials()->Partial(2)->Elem(0)[1], 800.0f);
}

TEST_F(RuleWarpInsertTest, FrequencyWarpRefusesBadFieldsAndMalformedScalaFiles) {
  ZTDocument* doc = Four();
  ASSERT_NE(doc, nullptr);
  const Snapshot before = Take(*doc->Partials());
  const std::string malformed = WriteScala("malformed.scl", "Broken\n3\n100.0\nfifth\n2/1\n");
  struct Case {
    const char* name;
    std::function<void(ZTFrequencyWarpDialog*)> fill;
    std::string says;
  };
  // Each case fills only the fields its choice needs. The divisions case resets strength to 100 so
  // that divisions alone causes the refusal.
  const Case cases[] = {
      {"malformed scala",
       [&](ZTFrequencyWarpDialog* d) {
         d->ScalaChoice()->SetValue(true);
         d->ScalaPathField()->SetValue(wxString::FromUTF8(malformed.c_str()));
       },
       "line 4: \"fifth\" is neither cents"},
      {"no scala file",
       [](ZTFrequencyWarpDialog* d) {
         d->ScalaChoice()->SetValue(true);
         d->ScalaPathField()->SetValue("");
       },
       "Choose the Scala file (.scl) to tune to."},
      {"bad curve line",
       [](ZTFrequencyWarpDialog* d) {
         d->CurveChoice()->SetValue(true);
         d->CurveField()->SetValue("100 110\n200");
       },
       "Curve line 2, \"200\", is not a pair of frequencies FROM TO."},
      {"empty curve",
       [](ZTFrequencyWarpDialog* d) {
         d->CurveChoice()->SetValue(true);
         d->CurveField()->SetValue("\n");
       },
       "The warp curve needs at least one point"},
      {"strength",
       [](ZTFrequencyWarpDialog* d) {
         d->EqualChoice()->SetValue(true);
         d->StrengthField()->SetValue("150");
       },
       "The strength must be a number from 0 to 100 %."},
      {"divisions",
       [](ZTFrequencyWarpDialog* d) {
         d->EqualChoice()->SetValue(true);
         d->StrengthField()->SetValue("100");
         d->DivisionsField()->SetValue("0");
       },
       "The steps per octave must be a whole number from 1 to 1200."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int refused = 0;
    RunWith<ZTFrequencyWarpDialog>(doc, kCmdFrequencyWarp, [&](ZTFrequencyWarpDialog* d) {
      c.fill(d);
      if (d->TransferDataFromWindow()) return static_cast<int>(wxID_OK);
      ++refused;
      // This dialog reports refusals in ProblemText, matched here as a substring.
      EXPECT_NE(d->ProblemText().utf8_string().find(c.says), std::string::npos) << d->ProblemText();
      return static_cast<int>(wxID_CANCEL);
    });
    EXPECT_EQ(refused, 1);
  }
  // Checked once after all cases: no refusal touched the partials, the undo stack or the dirty
  // flag.
  EXPECT_TRUE(Take(*doc->Partials()) == before);
  EXPECT_FALSE(doc->UndoManager()->UndoAvailable());
  EXPECT_FALSE(doc->IsDirty());
}

// An empty document enables none of the three commands. Insert also needs a clipboard, and an
// empty ZT_ParSet is enough for that.
TEST_F(RuleWarpInsertTest, CommandStates) {
  ZTDocument* doc = FreshDocument();
  ASSERT_NE(doc, nullptr);
  EXPECT_FALSE(CommandState(doc, kCmdFrequencyWarp).enabled);
  EXPECT_FALSE(CommandState(doc, kCmdSelectByRule).enabled);
  EXPECT_FALSE(CommandState(doc, kCmdInsert).enabled);
  Fill(doc, {Steady(9, 0, 100, 0.5f)});
  EXPECT_TRUE(CommandState(doc, kCmdFrequencyWarp).enabled) << "without a selection it warps everything";
  EXPECT_TRUE(CommandState(doc, kCmdSelectByRule).enabled);
  EXPECT_FALSE(CommandState(doc, kCmdInsert).enabled) << "nothing cut or copied";
  ZTDocument::SetClipboard(new ZT_ParSet);
  EXPECT_TRUE(CommandState(doc, kCmdInsert).enabled);
  // CommandState asks the document directly, while the menu bar reflects state only after
  // DoEnableDisableUI pushes it.
  doc->DoEnableDisableUI();
  EXPECT_TRUE(doc->GetMenuBar()->IsEnabled(kCmdFrequencyWarp));
  EXPECT_TRUE(doc->GetMenuBar()->IsEnabled(kCmdInsert));
}

} // namespace

namespace {

// Both dialogs are built directly and shown modeless so they can be photographed. They are pumped
// until on screen so layout and the preview are finished first. The rules are parsed from the same
// string Select By Rule stores.
TEST_F(RuleWarpInsertTest, ScreenshotsOfTheDialogs) {
  ZTDocument* doc = Four();
  ASSERT_NE(doc, nullptr);
  ZTSelectionRules rules;
  std::string error;
  ASSERT_TRUE(ParseSelectionRules("time=0.5..2.5,db=-50..", rules, error));
  auto* rulesDialog = new ZTSelectByRuleDialog(*doc->Partials(), rules, kSelectAdd);
  rulesDialog->Show();
  ASSERT_TRUE(WaitFor([&] { return rulesDialog->IsShownOnScreen(); }));
  PumpEvents();
  EXPECT_EQ(rulesDialog->PreviewText(), "3 partials match");
  SaveScreenshot(rulesDialog, "select-by-rule");
  // Destroy defers deletion to the event loop; the final PumpEvents lets it run before TearDown.
  rulesDialog->Destroy();
  // Built with its defaults, with no document attached.
  auto* warpDialog = new ZTFrequencyWarpDialog;
  warpDialog->Show();
  ASSERT_TRUE(WaitFor([&] { return warpDialog->IsShownOnScreen(); }));
  PumpEvents();
  SaveScreenshot(warpDialog, "frequency-warp");
  warpDialog->Destroy();
  PumpEvents();
}

} // namespace
