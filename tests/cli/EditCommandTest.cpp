// zolta-cli edit, run as the user runs it on the program's own analysis of
// a corpus sound. Each chain of operations is also applied in this process
// through the edit functions themselves: both results, written by the same
// writer and read back, must be identical.

#include "CliRunner.h"
#include "editing/FrequencyWarp.h"
#include "editing/ScalaTuning.h"
#include "editing/SelectionCommands.h"
#include "editing/SelectionRules.h"
#include "editing/StructuralEdits.h"
#include "editing/Transforms.h"
#include "formats/ImportData.h"
#include "formats/SaveData.h"
#include "model/ModelBuilders.h"
#include "support/RecordingHost.h"

#include <gtest/gtest.h>
#include <wx/confbase.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace zt_test;

// Unbounded frequency limits, used in the in-process chains for select-area given without
// FMIN,FMAX.
constexpr float kInf = std::numeric_limits<float>::infinity();

// Operations that edit must refuse, and what its one line says.
struct RefusedEdit {
  // Operations appended after "edit INPUT -o OUT".
  std::vector<std::string> operations;
  // Text the single stderr line must contain.
  std::string message;
};

// All tests share one analysis of a corpus pluck, made once per suite and kept in sDir and sInput.
// Each test edits a copy of it into another file, and none writes to the input itself.
class EditCommandTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // Clearing and flushing the settings before any run makes the program and this process start
    // from the same defaults.
    wxConfigBase::Get()->DeleteAll(); // the program reads the same private store
    wxConfigBase::Get()->Flush();
    sDir = MakeTestDir("cli-edit");
    sInput = sDir + "/pluck.sdif";
    // Every test edits this file, so a failed analysis is fatal here.
    const CliResult r =
        RunCli(sDir, {"analyze", std::string(ZOLTA_CORPUS_DIR) + "/sounds/pluck_A2_mono_16bit_44k.wav", "-o",
                      sInput});
    ASSERT_EQ(r.status, 0) << r.err;
  }

  static ZTImportedData Read(const std::string& path) {
    ZTImportedData data;
    // Uses EXPECT rather than ASSERT, so a failed import still returns the data for the caller's
    // checks.
    EXPECT_TRUE(ImportAnalysisData(wxString::FromUTF8(path.c_str()), data)) << path;
    return data;
  }

  // The input edited here by edit, written as the program writes, read back.
  static SetSnapshot EditedHere(const std::function<void(std::unique_ptr<ZT_ParSet>&)>& edit) {
    // Reads the input afresh on every call, so one case's edits never reach the next.
    ZTImportedData data = Read(sInput);
    edit(data.set);
    const std::string path = sDir + "/expected.sdif";
    // Saved and reread the same way as the program's own output. Any rounding by the writer
    // therefore applies to both sides, and the two results can be compared exactly.
    EXPECT_TRUE(SaveDocumentData(wxString::FromUTF8(path.c_str()), *data.set, data.info, data.sampleRate));
    return Snap(*Read(path).set);
  }

  // Runs edit with the operations on the input: it must fail with one
  // line holding message and write no file.
  static void ExpectRefused(const RefusedEdit& c) {
    // Every case uses the same output path, and the file must never be created.
    const std::string out = sDir + "/never.sdif";
    std::vector<std::string> args = {"edit", sInput, "-o", out};
    args.insert(args.end(), c.operations.begin(), c.operations.end());
    const CliResult r = RunCli(sDir, args);
    EXPECT_NE(r.status, 0) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(Exists(out)) << c.message;
  }

  static std::string sDir, sInput;
};

std::string EditCommandTest::sDir;
std::string EditCommandTest::sInput;

// operations goes to the command line, and edit applies the same chain through the edit functions.
struct ChainCase {
  const char* name;
  std::vector<std::string> operations;
  // Takes the owning pointer, so a step can replace the whole set, as keep-selection does.
  std::function<void(std::unique_ptr<ZT_ParSet>&)> edit;
};

TEST_F(EditCommandTest, ChainsGiveWhatTheEditFunctionsGive) {
  const std::vector<ChainCase> cases = {
      {"transforms of everything",
       {"transpose=-5", "change-amplitude=+3", "time-shift=0.25", "frequency-shift=20", "time-stretch=0.5"},
       [](std::unique_ptr<ZT_ParSet>& set) {
         // Each flag maps to one transform: time-stretch is ScaleTime, and "+3" is read as 3.
         RunTransformCommand(*set, ZTTransform::Transpose, -5);
         RunTransformCommand(*set, ZTTransform::ChangeAmplitude, 3);
         RunTransformCommand(*set, ZTTransform::TimeShift, 0.25);
         RunTransformCommand(*set, ZTTransform::FrequencyShift, 20);
         RunTransformCommand(*set, ZTTransform::ScaleTime, 0.5);
       }},
      {"selections with modes, then transforms of them",
       {"select-below-duration=0.5", "select-area:intersect=0.1,1.0", "select-area:add=1.5,2,0,1000",
        "select-below-amplitude:remove=-50", "transpose=12", "fade-in=0.05", "fade-out=0.1", "frequency-flip",
        "time-stretch=2"},
       [](std::unique_ptr<ZT_ParSet>& set) {
         // A selection given with no mode replaces the current one.
         SelectBelowDuration(*set, 0.5, kSelectReplace);
         // select-area given only times spans every frequency. The last argument is true only for
         // select-area-partials, which is how the two operations differ here.
         SelectPointsIntersecting(*set, 0.1f, 1.0f, -kInf, kInf, kSelectIntersect, false);
         SelectPointsIntersecting(*set, 1.5f, 2.0f, 0, 1000, kSelectAdd, false);
         SelectBelowAmplitude(*set, -50, kSelectRemove);
         RunTransformCommand(*set, ZTTransform::Transpose, 12);
         RunTransformCommand(*set, ZTTransform::FadeIn, 0.05);
         RunTransformCommand(*set, ZTTransform::FadeOut, 0.1);
         RunFlipFrequencies(*set);
         RunTransformCommand(*set, ZTTransform::ScaleTime, 2);
       }},
      {"structural edits",
       {"select-area=0.3,0.6", "split", "select-area=0.8,1.2,200,2000", "slice",
        "select-area-partials=1.3,1.4", "clear", "select-area=0.0,0.2", "cut", "paste=2.5",
        "select-complete-partials", "select-harmonics", "invert-selection:add",
        "select-below-duration:intersect=0.3", "join"},
       [](std::unique_ptr<ZT_ParSet>& set) {
         SelectPointsIntersecting(*set, 0.3f, 0.6f, -kInf, kInf, kSelectReplace, false);
         SplitSelection(*set);
         SelectPointsIntersecting(*set, 0.8f, 1.2f, 200, 2000, kSelectReplace, false);
         SliceSelection(*set);
         SelectPointsIntersecting(*set, 1.3f, 1.4f, -kInf, kInf, kSelectReplace, true);
         ClearSelection(*set);
         SelectPointsIntersecting(*set, 0.0f, 0.2f, -kInf, kInf, kSelectReplace, false);
         // CutSelection fills clipboard through the reference. The test owns what it gets and
         // deletes it after pasting.
         ZT_ParSet* clipboard = nullptr;
         CutSelection(*set, clipboard);
         PasteClipboard(*set, clipboard, 2.5f);
         delete clipboard;
         SelectCompletePartials(*set);
         SelectHarmonics(*set);
         // invert-selection:add is rebuilt here as: invert, then add back the selection from
         // before the invert.
         const auto before = SnapshotSelection(*set);
         InvertSelection(*set);
         CombineSelection(*set, before, kSelectAdd);
         SelectBelowDuration(*set, 0.3, kSelectIntersect);
         JoinSelection(*set);
       }},
      {"keep only the selection",
       {"select-area=0.5,1.0,100,1500", "keep-selection"},
       [](std::unique_ptr<ZT_ParSet>& set) {
         SelectPointsIntersecting(*set, 0.5f, 1.0f, 100, 1500, kSelectReplace, false);
         // keep-selection replaces the set with a new one built from the selection.
         set = NewSetFromSelection(*set);
       }},
  };
  // A snapshot of the unedited input, so a chain that changed nothing cannot pass.
  const SetSnapshot input = Snap(*Read(sInput).set);
  for (const ChainCase& c : cases) {
    const std::string out = sDir + "/out.sdif";
    // Removed first, so a run that writes nothing cannot be judged by an earlier file.
    std::remove(out.c_str());
    std::vector<std::string> args = {"edit", sInput, "-o", out};
    args.insert(args.end(), c.operations.begin(), c.operations.end());
    const CliResult r = RunCli(sDir, args);
    ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
    // A successful chain prints nothing on either stream.
    EXPECT_EQ(r.err, "") << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    const SetSnapshot result = Snap(*Read(out).set);
    EXPECT_NE(result, input) << c.name;
    EXPECT_EQ(result, EditedHere(c.edit)) << c.name;
  }
}

// The README's edit example: its fade-out and join leave zero-amplitude
// breakpoints inside partials. The document it writes reopens as the very
// set the edits made, partial for partial and bit for bit, and so does the
// same set saved here.
TEST_F(EditCommandTest, EditedDocumentReopensBitForBit) {
  const std::string out = sDir + "/readme.sdif";
  const CliResult r = RunCli(sDir, {"edit", sInput, "-o", out, "select-below-duration=0.1", "clear",
                                    "select-area=0.5,1.5,200,2000", "select-below-amplitude:remove=-70",
                                    "transpose=7", "fade-out=0.2", "select-all", "join"});
  ASSERT_EQ(r.status, 0) << r.err;
  ZTImportedData edited = Read(sInput);
  ZT_ParSet& set = *edited.set;
  SelectBelowDuration(set, 0.1, kSelectReplace);
  ClearSelection(set);
  SelectPointsIntersecting(set, 0.5f, 1.5f, 200, 2000, kSelectReplace, false);
  SelectBelowAmplitude(set, -70, kSelectRemove);
  RunTransformCommand(set, ZTTransform::Transpose, 7);
  RunTransformCommand(set, ZTTransform::FadeOut, 0.2);
  SelectAllPartials(set);
  JoinSelection(set);
  // Only breakpoints 1 to count - 2 are counted, so zeros at a partial's ends do not satisfy the
  // check. For a 3-breakpoint partial, only index 1 is looked at.
  int zeroInside = 0;
  for (int p = 0; p < set.count; ++p)
    for (int i = 1; i + 1 < set.Partial(p)->count; ++i) zeroInside += set.Partial(p)->Elem(i)[2] == 0.0f;
  ASSERT_GT(zeroInside, 0) << "the example no longer makes what this test is about";

  const std::string here = sDir + "/readme-here.sdif";
  // The same edited set is saved here too, so the writer is checked both inside the program and in
  // this process.
  ASSERT_TRUE(SaveDocumentData(wxString::FromUTF8(here.c_str()), set, edited.info, edited.sampleRate));
  // Both documents must read back to exactly the set held in memory.
  for (const std::string& path : {out, here}) {
    const ZTImportedData back = Read(path);
    ASSERT_EQ(back.set->count, set.count) << path;
    for (int p = 0; p < set.count; ++p) {
      const ZT_Par& a = *set.Partial(p);
      const ZT_Par& b = *back.set->Partial(p);
      ASSERT_EQ(b.dataTypeCount, a.dataTypeCount) << path << " partial " << p;
      ASSERT_EQ(b.count, a.count) << path << " partial " << p;
      // Compares all count × dataTypeCount floats from Elem(0) as one block of bytes, so even the
      // sign of a zero must survive.
      EXPECT_EQ(std::memcmp(b.Elem(0), a.Elem(0), sizeof(float) * a.count * a.dataTypeCount), 0)
          << path << " partial " << p;
    }
  }
}

TEST_F(EditCommandTest, KeepSelectionStartsAtZeroAndWritesOtherFormats) {
  const std::string out = sDir + "/kept.txt";
  // The output path ends in .txt, while --format names the text format.
  const CliResult r = RunCli(sDir, {"edit", sInput, "-o", out, "--format", "text-partials",
                                    "select-area=0.5,0.7", "keep-selection"});
  ASSERT_EQ(r.status, 0) << r.err;
  const ZTImportedData kept = Read(out);
  ASSERT_GT(kept.set->count, 0);
  float earliest = kInf;
  // The earliest start over all partials, beginning from +infinity.
  for (int i = 0; i < kept.set->count; ++i) earliest = std::min(earliest, kept.set->Partial(i)->startTime);
  // keep-selection has moved the kept material so it starts at 0.
  EXPECT_NEAR(earliest, 0.0f, 1e-6f);
  // The selection spanned 0.5 to 0.7 s, so the kept set must end by 0.2 s, within 1e-4.
  EXPECT_LE(kept.set->endTime, 0.2f + 1e-4f);
}

TEST_F(EditCommandTest, AverageFrequenciesGoToStdoutWithoutAskingFirst) {
  const std::string out = sDir + "/avg.sdif";
  // Every partial: far more than the 128 that make the desktop ask.
  const CliResult r = RunCli(sDir, {"edit", sInput, "-o", out, "select-all", "print-average-frequencies"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const ZTImportedData data = Read(sInput);
  // This check is about large selections, so the input must hold more than 128 partials.
  ASSERT_GT(data.set->count, 128);
  data.set->SelectAll();
  // Empties the test host's log, so only this call's lines are collected.
  TestHost().Clear();
  PrintAverageFrequencies(*data.set);
  std::string expected;
  // Joins each logged line plus a newline, in order; stdout must match this byte for byte.
  for (const auto& line : TestHost().logs) expected += line.text + "\n";
  // One line per partial.
  EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), data.set->count);
  EXPECT_EQ(r.out, expected);
  // Printing does not stop the document from being written.
  EXPECT_TRUE(Exists(out));
}

TEST_F(EditCommandTest, OperationNeedingASelectionWithoutOneWarnsAndChangesNothing) {
  const SetSnapshot input = Snap(*Read(sInput).set);
  // Runs each operation alone, with no selection made first.
  for (const char* op : {"clear", "join", "fade-in=0.5", "frequency-flip", "select-harmonics",
                         "keep-selection", "print-average-frequencies"}) {
    const std::string out = sDir + "/unchanged.sdif";
    // Removed first, so the comparison reads this run's file.
    std::remove(out.c_str());
    const CliResult r = RunCli(sDir, {"edit", sInput, "-o", out, op});
    // This is a warning, not a failure, so the exit status is 0.
    ASSERT_EQ(r.status, 0) << op << ": " << r.err;
    // The whole of stderr must be exactly this one warning line.
    EXPECT_EQ(r.err, std::string("zolta-cli: warning: ") + op +
                         " needs a selection and there is none; nothing changed\n");
    EXPECT_EQ(r.out, "");
    // The file is still written, and it holds the input unchanged.
    EXPECT_EQ(Snap(*Read(out).set), input) << op;
  }
}

TEST_F(EditCommandTest, BadOperationsFailWithOneLineAndWriteNothing) {
  // Each case fails before anything is written. The cases cover bad numbers, non-finite amounts,
  // out-of-range values, unknown names and modes, a mode or value where none is taken, wrong field
  // counts, empty values and a negative paste time. The failing operation may follow valid ones,
  // as with select-all before transpose=abc.
  const RefusedEdit cases[] = {
      {{"select-all", "transpose=abc"}, "zolta-cli: transpose: \"abc\" is not a number"},
      {{"transpose=nan"}, "zolta-cli: transpose: the amount must be a finite number, not \"nan\""},
      {{"change-amplitude=inf"}, "the amount must be a finite number, not \"inf\""},
      {{"fade-out=0"}, "zolta-cli: fade-out: The fade duration must be above 0 seconds."},
      {{"time-stretch=-1"}, "zolta-cli: time-stretch: The time scaling must be a factor above 0."},
      {{"transpose=5000"}, "Transposition of 5000 semitones is out of range."},
      {{"select-all", "bogus", "clear"}, "zolta-cli: unknown edit operation \"bogus\""},
      {{"select-all:sideways"}, "unknown selection mode \"sideways\""},
      {{"clear:add"}, "clear takes no selection mode"},
      {{"clear=3"}, "clear takes no value"},
      {{"select-area=1"}, "usage: select-area=TMIN,TMAX[,FMIN,FMAX]"},
      {{"select-area=1,2,3"}, "usage: select-area=TMIN,TMAX[,FMIN,FMAX]"},
      {{"select-below-duration="}, "select-below-duration: \"\" is not a number"},
      {{"clear="}, "clear takes no value"},
      {{"select-area=1,,3,4"}, "select-area: \"\" is not a number"},
      {{"select-all", "copy", "paste=-0.5"},
       "zolta-cli: paste: the time must be 0 seconds or later, not \"-0.5\" (leave it out to paste at the "
       "clipboard's own times)"},
  };
  for (const RefusedEdit& c : cases) ExpectRefused(c);
}

// Writes text to a file in the test folder and returns its path.
std::string WriteFile(const std::string& dir, const std::string& name, const std::string& text) {
  // Binary mode, so the text is written byte for byte.
  const std::string path = dir + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  // Uses EXPECT, not ASSERT, so the path is returned even when the file could not be created.
  EXPECT_NE(f, nullptr) << path;
  if (f) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  return path;
}

TEST_F(EditCommandTest, RulesInsertWarpAndTuningsGiveWhatTheEditFunctionsGive) {
  // A Scala scale: a comment line, a description, the count 7 and seven ratios ending at 2/1.
  const std::string scale =
      WriteFile(sDir, "just.scl", "! just.scl\nJust major\n7\n9/8\n5/4\n4/3\n3/2\n5/3\n15/8\n2/1\n");
  const std::string out = sDir + "/tuned.sdif";
  // One chain covers rule selection with a mode, copy and insert, equal tuning, a warp curve and a
  // Scala tuning.
  const CliResult r = RunCli(sDir, {"edit", sInput, "-o", out, "select-by-rule=freq=100..400,dur=0.1..",
                                    "select-by-rule:add=db=-30..", "copy", "insert=0.5", "tune-equal=12,50",
                                    "select-none", "warp=100:110,1000:900,mean",
                                    "select-by-rule=freq-any=500..", "tune=" + scale + ",75,ref=261.63"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The same chain through the edit functions, in the command-line order.
  const SetSnapshot expected = EditedHere([&](std::unique_ptr<ZT_ParSet>& set) {
    ZTSelectionRules rules;
    std::string error;
    ASSERT_TRUE(ParseSelectionRules("freq=100..400,dur=0.1..", rules, error));
    SelectByRules(*set, rules, kSelectReplace);
    ASSERT_TRUE(ParseSelectionRules("db=-30..", rules, error));
    SelectByRules(*set, rules, kSelectAdd);
    ZT_ParSet* clipboard = nullptr;
    CopySelection(*set, clipboard);
    InsertClipboard(*set, clipboard, 0.5f);
    delete clipboard;
    ZTFrequencyWarp equal;
    equal.toTuning = true;
    // tune-equal=12,50 gives no ref, and the expected tuning uses 440 Hz, 12 divisions and 50 %
    // strength.
    equal.tuning = EqualTemperament(12, 440.0);
    equal.strengthPercent = 50;
    RunFrequencyWarp(*set, equal);
    SelectNoPartials(*set);
    ZTFrequencyWarp curve;
    // warp=100:110,1000:900,mean gives two FROM:TO points and the mean move.
    curve.curve = {{100, 110}, {1000, 900}};
    curve.move = ZTWarpMove::PartialMean;
    RunFrequencyWarp(*set, curve);
    ASSERT_TRUE(ParseSelectionRules("freq-any=500..", rules, error));
    SelectByRules(*set, rules, kSelectReplace);
    ZTFrequencyWarp just;
    just.toTuning = true;
    ASSERT_TRUE(ReadScalaTuning(scale, just.tuning, error)) << error;
    // ref=261.63 is set on the tuning after the scale is read, and the strength of 75 comes from
    // the second field.
    just.tuning.referenceHz = 261.63;
    just.strengthPercent = 75;
    RunFrequencyWarp(*set, just);
  });
  EXPECT_EQ(Snap(*Read(out).set), expected);
  // Guards against the chain doing nothing on both sides.
  EXPECT_NE(Snap(*Read(out).set), Snap(*Read(sInput).set));
}

TEST_F(EditCommandTest, InsertWithoutAClipboardWarnsAndChangesNothing) {
  const std::string out = sDir + "/not-inserted.sdif";
  const CliResult r = RunCli(sDir, {"edit", sInput, "-o", out, "insert=0.5"});
  ASSERT_EQ(r.status, 0) << r.err;
  // insert with nothing cut or copied only warns, and the file is written unchanged.
  EXPECT_EQ(r.err, "zolta-cli: warning: insert=0.5: nothing was cut or copied; nothing changed\n");
  EXPECT_EQ(Snap(*Read(out).set), Snap(*Read(sInput).set));
}

TEST_F(EditCommandTest, BadRulesWarpsAndTuningsFailWithOneLineAndWriteNothing) {
  // A broken scale whose fourth line holds "fifth", the line the expected message names.
  const std::string bad = WriteFile(sDir, "bad.scl", "Broken\n3\n100.0\nfifth\n2/1\n");
  // The cases cover bad rules, insert times, warp points and strengths, Scala files and
  // equal-tuning values. Messages are matched as substrings, so some check only the end of the
  // line.
  const RefusedEdit cases[] = {
      {{"select-by-rule=time=2..1"},
       "zolta-cli: select-by-rule: The time rule's minimum 2 is above its maximum 1."},
      {{"select-by-rule:add=dur=0.5..0.5"}, "The dur rule's range from 0.5 up to 0.5 is empty"},
      {{"select-by-rule=pitch=1..2"},
       "unknown rule \"pitch=1..2\" (the rules are time, freq, freq-any, db, dur, harmonic)"},
      {{"select-by-rule"}, "usage: select-by-rule=RULE[,RULE...]"},
      {{"insert=-1"}, "zolta-cli: insert: the time must be 0 seconds or later, not \"-1\""},
      {{"warp=100"}, "zolta-cli: warp: The warp curve needs at least one point"},
      {{"warp=100:0"}, "must be a finite number of Hz above 0"},
      {{"warp=100:110,sideways"}, "\"sideways\" is not a point FROM:TO"},
      {{"warp=100:110,120"}, "The strength must be a number from 0 to 100 %."},
      {{"tune=" + bad}, "zolta-cli: tune: \"" + bad + "\" line 4: \"fifth\" is neither cents"},
      {{"tune=" + sDir + "/missing.scl"}, "missing.scl\" could not be opened"},
      {{"tune="}, "the Scala file (.scl) to tune to is missing"},
      {{"tune-equal=0"}, "the divisions of the octave must be a whole number from 1 to 1200"},
      {{"tune-equal=19.5"}, "\"19.5\": the divisions of the octave must be a whole number from 1 to 1200"},
      {{"tune-equal=12,ref=-440"}, "the reference must be a number of Hz above 0"},
  };
  for (const RefusedEdit& c : cases) ExpectRefused(c);
}

TEST_F(EditCommandTest, HelpListsEveryOperationOnOneLine) {
  // --help exits with 0 and prints the operations on stdout.
  const CliResult r = RunCli(sDir, {"edit", "--help"});
  ASSERT_EQ(r.status, 0);
  for (const char* op : {"select-all[:MODE]",
                         "select-none[:MODE]",
                         "invert-selection[:MODE]",
                         "select-below-amplitude[:MODE]=DB",
                         "select-below-duration[:MODE]=SECONDS",
                         "select-complete-partials[:MODE]",
                         "select-harmonics[:MODE]",
                         "select-area[:MODE]=TMIN,TMAX[,FMIN,FMAX]",
                         "transpose=SEMITONES",
                         "change-amplitude=DB",
                         "fade-in=SECONDS",
                         "fade-out=SECONDS",
                         "time-shift=SECONDS",
                         "frequency-shift=HZ",
                         "time-stretch=FACTOR",
                         "frequency-flip",
                         "clear",
                         "cut",
                         "copy",
                         "paste[=SECONDS]",
                         "insert=SECONDS",
                         "select-by-rule[:MODE]=RULE[,RULE...]",
                         "warp=FROM:TO[,FROM:TO...][,STRENGTH][,mean|each]",
                         "tune=FILE.scl[,STRENGTH][,mean|each][,ref=HZ]",
                         "tune-equal[=DIVISIONS[,STRENGTH][,mean|each][,ref=HZ]]",
                         "split",
                         "slice",
                         "join",
                         "keep-selection",
                         "print-average-frequencies"}) {
    // Brackets in op are escaped first (\$& is a backslash plus the match), so select-all[:MODE]
    // becomes select-all\[:MODE\]. The line must then read: newline, two spaces, the operation,
    // one or more spaces, a description starting with a capital letter, and a newline.
    const std::regex line("\\n  " + std::regex_replace(op, std::regex("[\\[\\]]"), "\\$&") +
                          " +[A-Z][^\\n]+\\n");
    EXPECT_TRUE(std::regex_search(r.out, line)) << op << "\n" << r.out;
  }
}

} // namespace
