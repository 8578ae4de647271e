// The undo manager's history, its cache files and its failures.

#include "editing/UndoFixture.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace zt_test;

const char kRecordError[] = "Error! Undo/Redo information could not be properly recorded.";

long FileSize(const wxString& path) {
  wxStructStat st;
  return wxStat(path, &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// The names of the program's cache files in the temporary folder.
std::vector<wxString> CacheFilesInTempDir() {
  std::vector<wxString> names;
  wxDir dir(wxFileName::GetTempDir());
  wxString name;
  for (bool more = dir.IsOpened() && dir.GetFirst(&name, "ZOLTA_*"); more; more = dir.GetNext(&name))
    names.push_back(name);
  return names;
}

// The caches have no name in the temporary folder from the moment they
// exist, so a process that is killed leaves nothing behind; the manager
// still reaches them through its open streams.
TEST(UndoCacheFilesTest, LeaveNoFileInTheTemporaryFolder) {
  ASSERT_TRUE(CacheFilesInTempDir().empty());
  {
    ZTUndoManager undo(nullptr);
    ASSERT_TRUE(undo.IsValid());
    EXPECT_TRUE(CacheFilesInTempDir().empty()) << CacheFilesInTempDir().front();
    EXPECT_EQ(FileSize(undo.UndoPath()), 0);
    EXPECT_EQ(FileSize(undo.RedoPath()), 0);
    ZTUndoManager::SetCurrentManager(&undo);
    EXPECT_EQ(ZTUndoManager::Current(), &undo);

    // A recorded step lands in the nameless files and undoes from them.
    ZT_ParSet set;
    set.AppendElem(MakeRamp(3, 0.0f, 1.0f).release());
    set.SelectAll();
    set.UpdateTimeSet();
    set.UpdateSelectionStats();
    RecordEditUndoRedo(&set, 0, false);
    set.Partial(0)->DataScaleSelected(2.0f, 2);
    RecordEditUndoRedo(&set, 1, false);
    EXPECT_GT(FileSize(undo.UndoPath()), 0);
    EXPECT_TRUE(undo.PerformUndo(&set));
    EXPECT_TRUE(CacheFilesInTempDir().empty());
  }
  EXPECT_TRUE(CacheFilesInTempDir().empty());
  EXPECT_EQ(ZTUndoManager::Current(), nullptr); // a destroyed manager is no longer current
}

// Sets an environment variable for one scope.
class StEnv {
public:
  StEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    hadOld_ = old != nullptr;
    if (old) old_ = old;
    setenv(name, value, 1);
  }
  ~StEnv() {
    if (hadOld_) setenv(name_, old_.c_str(), 1);
    else unsetenv(name_);
  }

private:
  const char* name_;
  std::string old_;
  bool hadOld_ = false;
};

// A temporary folder where nobody, root included, can create files. (The
// toolkit falls back to /tmp when TMPDIR names no folder, and permissions do
// not stop a test run as root.)
TEST(UndoCacheFilesTest, CacheThatCannotBeCreatedMakesAnInvalidManager) {
  StEnv env("TMPDIR", "/proc");
  ZTUndoManager undo(nullptr);
  EXPECT_FALSE(undo.IsValid());
  EXPECT_TRUE(TestHost().LoggedError("Undo cache fopen error: ")) << TestHost().AllLogs();
  EXPECT_TRUE(TestHost().LoggedError("Redo cache fopen error: ")) << TestHost().AllLogs();

  // Never current, so nothing records into it; driving it directly is
  // harmless.
  ZTUndoManager::SetCurrentManager(&undo);
  EXPECT_EQ(ZTUndoManager::Current(), nullptr);
  ZT_ParSet set;
  set.AppendElem(MakeRamp(3, 0.0f, 1.0f).release());
  set.SelectAll();
  RecordEditUndoRedo(&set, 0, false);
  RecordEditUndoRedo(&set, 1, false);
  EXPECT_TRUE(TestHost().errors.empty());
  undo.StartRecord();
  undo.DoRecordEditAll(&set, 0);
  undo.StopRecord();
  EXPECT_FALSE(undo.UndoAvailable());
  EXPECT_FALSE(undo.PerformUndo(&set));
  ZTUndoManager::SetCurrentManager(nullptr);
}

class UndoManagerTest : public UndoTest {
protected:
  void SetUp() override {
    UndoTest::SetUp();
    Add(6, 0.0f, 0.25f, {{1, 4}});
    Add(4, 0.5f, 0.25f);
    Settle();
  }

  // One value edit of the selection: amplitudes times factor.
  void ScaleStep(float factor) {
    RecordEditUndoRedo(&set, 0, false);
    for (int i = 0; i < set.count; ++i) set.Partial(i)->DataScaleSelected(factor, 2);
    RecordEditUndoRedo(&set, 1, false);
  }
};

TEST_F(UndoManagerTest, AvailabilityFollowsThePosition) {
  EXPECT_FALSE(undo->UndoAvailable());
  EXPECT_FALSE(undo->RedoAvailable());
  EXPECT_FALSE(undo->PerformRedo(&set));
  ScaleStep(2.0f);
  EXPECT_TRUE(undo->UndoAvailable());
  EXPECT_FALSE(undo->RedoAvailable());
  ASSERT_TRUE(undo->PerformUndo(&set));
  EXPECT_FALSE(undo->UndoAvailable());
  EXPECT_TRUE(undo->RedoAvailable());
  EXPECT_FALSE(undo->PerformUndo(&set));
}

TEST_F(UndoManagerTest, EditAfterUndoingDropsRedoAndReusesTheCache) {
  const SetSnapshot start = Snap(set);
  ScaleStep(2.0f);
  const SetSnapshot one = Snap(set);
  ScaleStep(3.0f);
  ScaleStep(4.0f);
  const long undoSize = FileSize(undo->UndoPath());
  const long redoSize = FileSize(undo->RedoPath());
  ASSERT_GT(undoSize, 0);

  ASSERT_TRUE(undo->PerformUndo(&set));
  ASSERT_TRUE(undo->PerformUndo(&set));
  EXPECT_EQ(Snap(set), one);
  ScaleStep(0.5f); // records as large as a dropped step's, written over it
  const SetSnapshot other = Snap(set);
  EXPECT_FALSE(undo->RedoAvailable());
  EXPECT_EQ(FileSize(undo->UndoPath()), undoSize);
  EXPECT_EQ(FileSize(undo->RedoPath()), redoSize);

  ASSERT_TRUE(undo->PerformUndo(&set));
  EXPECT_EQ(Snap(set), one);
  ASSERT_TRUE(undo->PerformUndo(&set));
  EXPECT_EQ(Snap(set), start);
  EXPECT_FALSE(undo->UndoAvailable());
  ASSERT_TRUE(undo->PerformRedo(&set));
  ASSERT_TRUE(undo->PerformRedo(&set));
  EXPECT_EQ(Snap(set), other);
}

TEST_F(UndoManagerTest, StepWithoutSelectionStillCountsAndUndoesToNoSelection) {
  set.SelectNone();
  const SetSnapshot before = Snap(set);
  ScaleStep(2.0f); // nothing selected: nothing changes
  EXPECT_TRUE(undo->UndoAvailable());
  ASSERT_TRUE(undo->PerformUndo(&set));
  EXPECT_EQ(Snap(set), before);
  EXPECT_TRUE(TestHost().errors.empty());
}

TEST_F(UndoManagerTest, UndoClearsTheSelectionBeforeRestoringTheRecordedOne) {
  undo->StartRecord();
  undo->DoRecordDataSelection(&set, 0); // partial 0: [1, 4)
  undo->StopRecord();
  Select(*set.Partial(1), {{0, 2}});
  ASSERT_TRUE(undo->PerformUndo(&set));
  EXPECT_EQ(RangesOf(set.Partial(0)->selection), (Ranges{{1, 4}}));
  EXPECT_TRUE(set.Partial(1)->selection.empty());
  EXPECT_TRUE(set.hasSelection);
  EXPECT_EQ(set.selStartTime, 0.25f);
  EXPECT_EQ(set.selEndTime, 0.75f);
}

TEST(DataSelectOperationTest, SkipsSelectionsThatNoLongerFit) {
  ZT_ParSet set;
  set.AppendElem(MakeRamp(6, 0.0f, 0.25f).release());
  set.AppendElem(MakeRamp(6, 0.0f, 0.25f).release());
  set.AppendElem(MakeRamp(6, 0.0f, 0.25f).release());
  set.UpdateTimeSet();
  Select(*set.Partial(0), {{4, 6}});
  Select(*set.Partial(1), {{0, 2}});
  Select(*set.Partial(2), {{1, 2}});
  ZTDataSelectOperation op;
  ASSERT_TRUE(op.Record(&set, -1));
  set.SelectNone();
  set.Partial(0)->RemoveElems(5, 1); // lost a selected breakpoint
  delete set.Partial(2);             // gone altogether
  set.RemoveElem(2);
  EXPECT_TRUE(op.Perform(&set));
  EXPECT_TRUE(set.Partial(0)->selection.empty());
  EXPECT_EQ(RangesOf(set.Partial(1)->selection), (Ranges{{0, 2}}));
  EXPECT_TRUE(set.hasSelection);
  EXPECT_EQ(set.selStartTime, 0.0f);
  EXPECT_EQ(set.selEndTime, 0.25f);
}

TEST_F(UndoManagerTest, RecordingOutsideABracketRecordsNothing) {
  ZT_ParSet other;
  other.AppendElem(MakeRamp(3, 4.0f, 1.0f).release());
  other.UpdateTimeSet();
  set.CopyFrom(other, false, true, false, 0.0f, false);
  undo->DoRecordEditAll(&set, 0);
  EXPECT_FALSE(undo->UndoAvailable());
  EXPECT_EQ(FileSize(undo->UndoPath()), 0);
  EXPECT_TRUE(TestHost().errors.empty());
}

TEST_F(UndoManagerTest, ACopyIntoAnotherSetInsideAStepIsNotPartOfIt) {
  const SetSnapshot before = Snap(set);
  undo->StartRecord();
  ZT_ParSet clipboard;
  undo->DoRecordDataSelection(&set, 0);
  clipboard.CopyFrom(set, true, false, false, 0.0f, false); // would record removals of set's partials
  set.SplitSelectionInto(nullptr, false);
  undo->StopRecord();
  ASSERT_EQ(clipboard.count, 1);
  ASSERT_TRUE(undo->PerformUndo(&set));
  EXPECT_EQ(Snap(set), before);
}

TEST_F(UndoManagerTest, StopWithoutStartReportsTheFailure) {
  undo->StopRecord();
  ASSERT_EQ(TestHost().errors.size(), 1u);
  EXPECT_EQ(TestHost().errors[0].message, kRecordError);
  EXPECT_EQ(TestHost().errors[0].detail, " ");
  EXPECT_FALSE(undo->UndoAvailable());
}

TEST_F(UndoManagerTest, ClearForgetsTheHistoryButNotWhileRecording) {
  ScaleStep(2.0f);
  undo->StartRecord();
  undo->Clear(); // ignored
  undo->StopRecord();
  EXPECT_TRUE(undo->UndoAvailable());
  undo->Clear();
  EXPECT_FALSE(undo->UndoAvailable());
  EXPECT_FALSE(undo->RedoAvailable());
  const SetSnapshot before = Snap(set);
  ScaleStep(2.0f);
  ASSERT_TRUE(undo->PerformUndo(&set));
  EXPECT_EQ(Snap(set), before);
}

// A full disk, played by the file size limit: writing a record fails, the
// rest of the step is not recorded, the edit stands and the user is told.
TEST_F(UndoManagerTest, WriteFailureAbandonsTheStep) {
  ScaleStep(2.0f);
  ASSERT_TRUE(undo->PerformUndo(&set)); // a redoable step that the next one drops
  set.Partial(0)->AddElems(std::vector<float>(4 * 2000, 9.0f).data(), 4, 2000, set.Partial(0)->count);
  set.Partial(0)->SelectAll();
  Settle();

  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  ScaleStep(0.5f);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_TRUE(TestHost().LoggedError("fwrite error writing partial data ")) << TestHost().AllLogs();
  ASSERT_EQ(TestHost().errors.size(), 1u);
  EXPECT_EQ(TestHost().errors[0].message, kRecordError);
  EXPECT_FALSE(undo->UndoAvailable());
  EXPECT_FALSE(undo->RedoAvailable()); // dropped by the failed step's start
  EXPECT_EQ(set.Partial(0)->Elem(10)[2], 4.5f); // the edit itself stands

  TestHost().Clear();
  const SetSnapshot before = Snap(set);
  ScaleStep(2.0f); // recording works again
  ASSERT_TRUE(undo->PerformUndo(&set));
  EXPECT_EQ(Snap(set), before);
  EXPECT_TRUE(TestHost().errors.empty());
}

struct CacheDamage {
  const char* name;
  std::function<void(const std::string& path)> damage;
  const char* readError; // logged by the record reader
};

void PrintTo(const CacheDamage& c, std::ostream* out) { *out << c.name; }

void Overwrite(const std::string& path, long offset, int32_t value) {
  FILE* f = std::fopen(path.c_str(), "r+b");
  ASSERT_TRUE(f);
  std::fseek(f, offset, SEEK_SET);
  std::fwrite(&value, 4, 1, f);
  std::fclose(f);
}

class UndoCacheDamageTest : public UndoManagerTest, public ::testing::WithParamInterface<CacheDamage> {};

// The undo cache holds one record (partial 0, the only one selected) from
// offset 0. Undo reports the damage, moves on and leaves the set usable.
TEST_P(UndoCacheDamageTest, ReportsAndCarriesOn) {
  ScaleStep(2.0f);
  const SetSnapshot after = Snap(set);
  GetParam().damage(undo->UndoPath().utf8_string());
  EXPECT_TRUE(undo->PerformUndo(&set));
  EXPECT_TRUE(TestHost().LoggedError(GetParam().readError)) << TestHost().AllLogs();
  EXPECT_TRUE(TestHost().LoggedError("UnFlattenInsertReplace: resultP 0 editCount 1")) << TestHost().AllLogs();
  EXPECT_TRUE(undo->RedoAvailable());
  ASSERT_EQ(set.count, 2);
  EXPECT_EQ(RowsOf(*set.Partial(0)), after.partials[0].rows); // not replaced by a bad record
  ASSERT_TRUE(undo->PerformRedo(&set));
  EXPECT_EQ(Snap(set), after);
}

const char kCorruptRecord[] = "ZT_Par::UnFlatten - partial data is corrupt";

INSTANTIATE_TEST_SUITE_P(
    Damages, UndoCacheDamageTest,
    ::testing::Values(
        CacheDamage{"magic", [](const std::string& p) { Overwrite(p, 0, 0x12345678); }, kCorruptRecord},
        CacheDamage{"absurd count", [](const std::string& p) { Overwrite(p, 24, 0x7fffffff); }, kCorruptRecord},
        CacheDamage{"negative count", [](const std::string& p) { Overwrite(p, 24, -2); }, kCorruptRecord},
        CacheDamage{"absurd width", [](const std::string& p) { Overwrite(p, 28, 1 << 29); }, kCorruptRecord},
        CacheDamage{"zero width", [](const std::string& p) { Overwrite(p, 28, 0); }, kCorruptRecord},
        CacheDamage{"truncated rows", [](const std::string& p) { ASSERT_EQ(truncate(p.c_str(), 40), 0); },
                    kCorruptRecord},
        CacheDamage{"truncated header", [](const std::string& p) { ASSERT_EQ(truncate(p.c_str(), 12), 0); },
                    "fread error reading partial header "}));

} // namespace
