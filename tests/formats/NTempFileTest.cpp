/*
 * Tests wxNTempFile and the writers built on it. Bytes go to a temporary file beside the target;
 * Commit replaces the target and keeps its permission bits, while Discard or destruction without
 * Commit removes the temporary file and leaves the target alone. The SDIF, text and coll writers
 * are then interrupted by a file-size limit, by a cancel, by a target folder that cannot be
 * replaced or by a missing folder. After each, the old file must be unchanged and the folder must
 * hold no leftover temporary file, which FilesIn counts.
 */
#include "formats/NTempFile.h"
#include "formats/SdifPartials.h"
#include "formats/TextFormats.h"
#include "host/Progress.h"
#include "support/RecordingHost.h"

#include "FormatFixtures.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <sys/stat.h>

namespace {

// Hidden files are listed too, in case a temporary file is hidden; without wxDIR_DIRS the listing
// does not descend into subfolders.
std::vector<std::string> FilesIn(const std::string& dir) {
  wxArrayString names;
  wxDir::GetAllFiles(dir, &names, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
  std::vector<std::string> out;
  for (const auto& n : names) out.push_back(n.utf8_string());
  return out;
}

// A set big enough that its files take many kilobytes.
ZT_ParSet* BigSet() {
  // 200 partials of 50 breakpoints of 4 floats is 160000 bytes of values alone, far past the
  // 2048-byte limit used below; the caller owns the returned set.
  auto* set = new ZT_ParSet;
  for (int p = 0; p < 200; ++p) {
    std::vector<std::vector<float>> rows;
    for (int i = 0; i < 50; ++i) rows.push_back({0.01f * i, 100.0f + p, 0.5f, 0.0f});
    set->AppendElem(MakePartial(4, rows));
  }
  Prepare(*set);
  return set;
}

// As big, but its partials start one after another over ten seconds, each
// on its own times: the document writer then takes the general path,
// slot after slot of the time index.
ZT_ParSet* StaggeredSet() {
  auto* set = new ZT_ParSet;
  for (int p = 0; p < 200; ++p) {
    std::vector<std::vector<float>> rows;
    // Partial p starts at 0.05p s with 10.7 ms steps, so partial 199 runs from 9.95 s to about
    // 10.47 s.
    for (int i = 0; i < 50; ++i) rows.push_back({0.05f * p + 0.0107f * i, 100.0f + p, 0.5f, 0.0f});
    set->AppendElem(MakePartial(4, rows));
  }
  Prepare(*set);
  return set;
}

TEST(NTempFile, CommitReplacesTargetAndKeepsItsPermissions) {
  const std::string dir = MakeTestDir("tempfile");
  const std::string target = WriteTestFile(dir, "doc.sdif", "old content");
  // A mode unlike the usual default, so the check below shows Commit carried it over.
  chmod(target.c_str(), 0640);
  {
    wxNTempFile temp(wxString::FromUTF8(target));
    ASSERT_TRUE(temp.IsOpened());
    EXPECT_NE(temp.GetTempName(), wxString::FromUTF8(target));
    // The temporary file lives in the target's own folder.
    EXPECT_EQ(wxFileName(temp.GetTempName()).GetPath(), wxString::FromUTF8(dir));
    temp.file().Write("new", 3);
    EXPECT_EQ(ReadWholeFile(target), "old content"); // untouched until Commit
    ASSERT_TRUE(temp.Commit());
  }
  EXPECT_EQ(ReadWholeFile(target), "new");
  struct stat st;
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(FilesIn(dir).size(), 1u);
}

TEST(NTempFile, DiscardOrDestructionLeavesTargetAndNoTemporaryFile) {
  const std::string dir = MakeTestDir("tempfile");
  const std::string target = WriteTestFile(dir, "doc.sdif", "old content");
  {
    wxNTempFile temp(wxString::FromUTF8(target));
    // Leaving the block without Commit must throw these bytes away.
    temp.file().Write("partial", 7);
  }
  {
    wxNTempFile temp(wxString::FromUTF8(target));
    temp.Discard();
    // After Discard there is no temporary file name left.
    EXPECT_TRUE(temp.GetTempName().empty());
  }
  EXPECT_EQ(ReadWholeFile(target), "old content");
  EXPECT_EQ(FilesIn(dir).size(), 1u);
}

TEST(NTempFile, RelativeTargetIsMadeAbsolute) {
  const std::string dir = MakeTestDir("tempfile");
  const wxString cwd = wxGetCwd();
  wxSetWorkingDirectory(wxString::FromUTF8(dir));
  {
    wxNTempFile temp("rel.txt");
    // The relative name is resolved against the working directory at construction.
    EXPECT_EQ(temp.GetTargetName(), wxString::FromUTF8(dir + "/rel.txt"));
    EXPECT_TRUE(temp.Commit());
  }
  // Restored before the checks so a failure cannot leave other tests in this folder.
  wxSetWorkingDirectory(cwd);
  EXPECT_TRUE(wxFileExists(wxString::FromUTF8(dir + "/rel.txt")));
}

TEST(NTempFile, TargetThatCannotBeReplacedFailsAndIsKept) {
  // A non-empty folder of the target's name: neither removal nor rename
  // can replace it (this holds for root too, unlike permission bits).
  const std::string dir = MakeTestDir("tempfile");
  const std::string target = dir + "/doc.sdif";
  wxFileName::Mkdir(wxString::FromUTF8(target));
  WriteTestFile(target, "inside", "keep me");
  std::unique_ptr<ZT_ParSet> set(BigSet());
  // A large set makes the writer reach Commit with a full temporary file, which must then be
  // removed.
  EXPECT_FALSE(WriteSDIFFile(target.c_str(), *set, {}, kSdifWriteDocument));
  // Both the commit failure and the writer's own report are logged.
  EXPECT_TRUE(TestHost().LoggedError("can't commit changes to file"));
  EXPECT_TRUE(TestHost().LoggedError("WriteSDIFFile: error commiting tempfile"));
  EXPECT_EQ(ReadWholeFile(target + "/inside"), "keep me");
  EXPECT_TRUE(FilesIn(dir).empty()); // the temporary file was removed
}

TEST(NTempFile, MissingFolderFailsToOpen) {
  std::unique_ptr<ZT_ParSet> set(BigSet());
  EXPECT_FALSE(WriteSDIFFile("/nonexistent-folder/x.sdif", *set, {}, kSdifWriteDocument));
  EXPECT_TRUE(
      TestHost().LoggedError("WriteSDIFFile: could not open tempfile \"/nonexistent-folder/x.sdif\""));
  // The text writer reports the missing folder in its own words.
  EXPECT_FALSE(WriteTextPartialsFormat("/nonexistent-folder/x.txt", *set));
  EXPECT_TRUE(
      TestHost().LoggedError("WriteTextPartialsFormat: error opening file \"/nonexistent-folder/x.txt\""));
}

// Every writer, interrupted by a full disk or by a cancel, leaves the old
// file byte for byte and no temporary file behind.
struct WriterCase {
  const char* name;
  bool (*write)(const char*, ZT_ParSet&);
  // Most cases use BigSet; the staggered case overrides it.
  ZT_ParSet* (*makeSet)() = BigSet;
};

// These adapters bind empty information and a mode so the SDIF writer fits the two-argument
// signature.
bool SdifDocument(const char* p, ZT_ParSet& s) { return WriteSDIFFile(p, s, {}, kSdifWriteDocument); }
bool SdifRbep(const char* p, ZT_ParSet& s) { return WriteSDIFFile(p, s, {}, kSdifWriteRBEP); }
bool SdifResampled(const char* p, ZT_ParSet& s) { return WriteSDIFFile(p, s, {}, kSdifWrite1TRCResampled); }

class InterruptedWriteTest : public ::testing::TestWithParam<WriterCase> {};

TEST_P(InterruptedWriteTest, FullDiskKeepsOldFile) {
  const std::string dir = MakeTestDir("fulldisk");
  const std::string target = WriteTestFile(dir, "out", "previous bytes");
  std::unique_ptr<ZT_ParSet> set(GetParam().makeSet());
  bool ok;
  {
    // The limit holds only inside this block, so reading and listing the folder afterwards run
    // without it.
    StFileSizeLimit limit(2048);
    ok = GetParam().write(target.c_str(), *set);
  }
  EXPECT_FALSE(ok);
  EXPECT_EQ(ReadWholeFile(target), "previous bytes");
  EXPECT_EQ(FilesIn(dir).size(), 1u);
}

TEST_P(InterruptedWriteTest, CancelKeepsOldFile) {
  const std::string dir = MakeTestDir("cancel");
  const std::string target = WriteTestFile(dir, "out", "previous bytes");
  std::unique_ptr<ZT_ParSet> set(GetParam().makeSet());
  StProgressDialog progress("Save", "Saving file...");
  // With the dialog open and cancel set, the writer stops at its first progress check.
  TestHost().cancelled = true;
  EXPECT_FALSE(GetParam().write(target.c_str(), *set));
  EXPECT_EQ(ReadWholeFile(target), "previous bytes");
  EXPECT_EQ(FilesIn(dir).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Writers, InterruptedWriteTest,
                         ::testing::Values(WriterCase{"sdif_document", SdifDocument},
                                           WriterCase{"sdif_document_staggered", SdifDocument, StaggeredSet},
                                           WriterCase{"sdif_rbep", SdifRbep},
                                           WriterCase{"sdif_resampled", SdifResampled},
                                           WriterCase{"text_partials", WriteTextPartialsFormat},
                                           WriterCase{"text_frames", WriteTextFrameFormat},
                                           WriterCase{"coll", WriteCollTextFormat}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
