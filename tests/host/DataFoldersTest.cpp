/*
 * Checks the folder search list that DataFoldersFor builds from ZOLTA_DATA_DIR, XDG_DATA_DIRS and
 * the program's path, and the lookup FindDataFile makes through that list. ScopedEnv sets one
 * variable for a test case or block and puts back the earlier state when it goes out of scope, so
 * cases do not see each other's settings. The table-driven test checks relative order, absences
 * and the current directory. The other tests rely on build folder macros and on a temporary folder
 * tree that is made and removed within the test.
 */
#include "host/DataFolders.h"

#include <gtest/gtest.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// Sets or clears one environment variable for a test and restores it after.
class ScopedEnv {
public:
  // Records the earlier value only when the variable existed, so the destructor can tell an unset
  // variable from an empty one; a null value unsets the variable instead of setting it.
  ScopedEnv(const char* name, std::optional<wxString> value) : name_(name) {
    wxString old;
    if (wxGetEnv(name_, &old)) old_ = old;
    if (value)
      wxSetEnv(name_, *value);
    else
      wxUnsetEnv(name_);
  }
  // Restores what the constructor found; guards in one scope are destroyed in reverse order, so
  // guards on different variables do not interfere.
  ~ScopedEnv() {
    if (old_)
      wxSetEnv(name_, *old_);
    else
      wxUnsetEnv(name_);
  }

private:
  wxString name_;
  std::optional<wxString> old_;
};

bool Contains(const std::vector<wxString>& folders, const wxString& folder) {
  return std::find(folders.begin(), folders.end(), folder) != folders.end();
}

struct FolderCase {
  const char* what;
  const char* dataDir;  // ZOLTA_DATA_DIR, or null for unset
  const char* dataDirs; // XDG_DATA_DIRS, or null for unset
  const char* program;
  std::vector<const char*> expectedInOrder; // must appear in this relative order
  std::vector<const char*> absent;
};

TEST(DataFoldersTest, SearchOrderFromEnvironmentAndProgramLocation) {
  const std::vector<FolderCase> cases = {
      {"installed under /opt: prefix data, then the XDG data folders",
       nullptr,
       "/usr/share:/srv/share/",
       "/opt/zolta/bin/zolta",
       {"/opt/zolta/share/zolta", "/usr/share/zolta", "/srv/share/zolta"},
       {"/usr/local/share/zolta"}},
      {"override comes first",
       "/data/zolta-override",
       "/usr/share",
       "/usr/bin/zolta-cli",
       {"/data/zolta-override", "/usr/share/zolta"},
       {}},
      {"unset XDG_DATA_DIRS means /usr/local/share then /usr/share",
       nullptr,
       nullptr,
       "/opt/zolta/bin/zolta",
       {"/opt/zolta/share/zolta", "/usr/local/share/zolta", "/usr/share/zolta"},
       {}},
      {"relative entries would mean the current directory and are dropped",
       "relative-data",
       "share:/usr/share",
       "/usr/bin/zolta",
       {"/usr/share/zolta"},
       {"relative-data", "share/zolta"}},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedEnv dataDir("ZOLTA_DATA_DIR", c.dataDir ? std::optional<wxString>(c.dataDir) : std::nullopt);
    ScopedEnv dataDirs("XDG_DATA_DIRS", c.dataDirs ? std::optional<wxString>(c.dataDirs) : std::nullopt);
    const std::vector<wxString> folders = DataFoldersFor(c.program);
    // Each expected folder must sit at or after the previous one's position, and unlisted folders
    // may lie between them. In the first case /opt/zolta/share/zolta must precede
    // /usr/share/zolta, which must precede /srv/share/zolta; the last comes from the entry written
    // with a trailing slash.
    auto last = folders.begin();
    for (const char* expected : c.expectedInOrder) {
      auto it = std::find(folders.begin(), folders.end(), wxString(expected));
      ASSERT_NE(it, folders.end()) << expected;
      EXPECT_GE(it - last, 0) << expected << " out of order";
      last = it;
    }
    for (const char* absent : c.absent) EXPECT_FALSE(Contains(folders, absent)) << absent;
    // Checked in every case: no entry may resolve to the current directory.
    const wxString cwd = wxFileName::GetCwd();
    EXPECT_FALSE(Contains(folders, cwd));
    EXPECT_FALSE(Contains(folders, cwd + "/zolta"));
    // Every case leads to /usr/share, either directly or through the default for an unset
    // XDG_DATA_DIRS, and it must show up exactly once.
    EXPECT_EQ(std::count(folders.begin(), folders.end(), wxString("/usr/share/zolta")), 1);
  }
}

TEST(DataFoldersTest, SourceResourcesServeOnlyProgramsInTheBuildFolder) {
  const wxString source = ZOLTA_TEST_SOURCE_RESOURCES;
  const wxString build = ZOLTA_TEST_BUILD_DIR;
  EXPECT_TRUE(Contains(DataFoldersFor(build + "/src/app/zolta"), source));
  EXPECT_FALSE(Contains(DataFoldersFor("/usr/bin/zolta"), source));
  // A sibling folder whose name merely starts like the build folder.
  EXPECT_FALSE(Contains(DataFoldersFor(build + "-staging/usr/bin/zolta"), source));
  // What the build makes for the data folder (the user guide) is served the
  // same way, after the source's resources.
  const wxString made = build + "/share/zolta";
  const std::vector<wxString> fromBuild = DataFoldersFor(build + "/src/app/zolta");
  const auto madeAt = std::find(fromBuild.begin(), fromBuild.end(), made);
  ASSERT_NE(madeAt, fromBuild.end());
  // A positive distance puts the built folder after the source resources; if the source folder
  // were missing, find would return end and the distance would be negative.
  EXPECT_GT(madeAt - std::find(fromBuild.begin(), fromBuild.end(), source), 0);
  EXPECT_FALSE(Contains(DataFoldersFor("/usr/bin/zolta"), made));
  EXPECT_FALSE(Contains(DataFoldersFor(build + "-staging/usr/bin/zolta"), made));
}

TEST(DataFoldersTest, FindsTheFirstFolderHoldingTheFile) {
  // CreateTempFileName makes a file with a unique name; removing that file frees the name so it
  // can become the root folder.
  const wxString root = wxFileName::CreateTempFileName("zolta-data");
  wxRemoveFile(root);
  const wxString user = root + "/user/zolta", over = root + "/override";
  ASSERT_TRUE(wxFileName::Mkdir(user, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
  ASSERT_TRUE(wxFileName::Mkdir(over, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
  // zoom-in.png exists in both folders and edit-cut.png only in the user one, so the lookups below
  // show which folder is searched first.
  for (const wxString& file : {user + "/edit-cut.png", user + "/zoom-in.png", over + "/zoom-in.png"}) {
    wxFile f;
    ASSERT_TRUE(f.Create(file, true));
  }
  {
    ScopedEnv home("XDG_DATA_HOME", root + "/user");
    ScopedEnv dataDir("ZOLTA_DATA_DIR", over);
    EXPECT_EQ(FindDataFile("zoom-in.png"), over + "/zoom-in.png");
    EXPECT_EQ(FindDataFile("edit-cut.png"), user + "/edit-cut.png");
    EXPECT_EQ(FindDataFile("no-such-picture.png"), wxString());
  }
  wxFileName::Rmdir(root, wxPATH_RMDIR_RECURSIVE);
}

} // namespace
