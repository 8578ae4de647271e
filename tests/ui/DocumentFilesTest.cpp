// What the file commands tell the user and where they start: failed writes
// and empty documents are reported with the file and the reason, save and
// export dialogs open in the document's folder, and an unused new window
// gives its place to the file opened after it.

#include "GuiTestSupport.h"

#include "app/AboutDialog.h"
#include "app/ZTApp.h"
#include "model/ModelBuilders.h"
#include "ui/CommandIds.h"
#include "ui/Document.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

namespace {

const char* const kAnalysis = "csound-utils/pluck_A2_hetro.sdif";

class DocumentFilesTest : public ::testing::Test {
protected:
  void SetUp() override {
    CloseAllDocuments();
    dir_ = MakeTestDir("files");
  }
  void TearDown() override { CloseAllDocuments(); }

  // Opens a corpus analysis file into a new window and marks it modified.
  ZTDocument* OpenModified() {
    bool opened = false;
    WithoutDialogs([&] { opened = wxGetApp().DoOpen(wxString::FromUTF8(CorpusFile(kAnalysis))); });
    EXPECT_TRUE(opened);
    if (!opened) return nullptr;
    ZTDocument* doc = ZTDocument::AllDocuments().back();
    doc->SetDirty(true);
    return doc;
  }

  std::string dir_;
};

// A failed write says which file and why, and the document stays as it
// was: modified, with its title and paths.
TEST_F(DocumentFilesTest, AFailedWriteSaysWhichFileAndWhy) {
  struct Case {
    const char* command;
    int id;
    std::string target;
    const char* message;
  };
  const std::string missing = dir_ + "/no such folder";
  const Case cases[] = {
      {"Save As", wxID_SAVEAS, "/proc/doc.sdif", "Error saving file \"doc.sdif\"."},
      {"Save A Copy", kCmdSaveCopy, missing + "/copy.sdif", "Error saving file \"copy.sdif\"."},
      {"Save", wxID_SAVE, missing + "/doc.sdif", "Error saving file \"doc.sdif\"."},
      {"Export", kCmdExport, "/proc/doc.txt", "Error exporting file \"doc.txt\"."},
      {"Export As", kCmdExportAs, missing + "/doc.txt", "Error exporting file \"doc.txt\"."},
  };
  for (const Case& c : cases) {
    ZTDocument* doc = OpenModified();
    ASSERT_NE(doc, nullptr);
    const wxString title = doc->GetTitle();
    std::vector<SeenMessage> seen;
    wxCommandEvent command(wxEVT_MENU, c.id);
    wxTEST_DIALOG(doc->ProcessWindowEvent(command), ExpectFile(c.target), ExpectMessageBox(wxID_OK, &seen));
    ASSERT_EQ(seen.size(), 1u) << c.command;
    EXPECT_EQ(seen[0].message, c.message) << c.command;
    EXPECT_FALSE(seen[0].detail.empty()) << c.command << ": the reason";
    EXPECT_TRUE(doc->IsDirty()) << c.command;
    EXPECT_EQ(doc->GetTitle(), title) << c.command;
    EXPECT_TRUE(doc->FilePath().empty()) << c.command;
    EXPECT_TRUE(doc->ExportPath().empty()) << c.command;
    EXPECT_FALSE(wxFileName::FileExists(wxString::FromUTF8(c.target))) << c.command;
    CloseAllDocuments();
  }
}

// An empty document is not written, and the user is told why before being
// asked for a name.
TEST_F(DocumentFilesTest, AnEmptyDocumentSaysWhyItIsNotWritten) {
  struct Case {
    const char* command;
    int id;
    const char* message;
  };
  const Case cases[] = {
      {"Save As", wxID_SAVEAS, "The document \"Untitled\" has no partials to save."},
      {"Save A Copy", kCmdSaveCopy, "The document \"Untitled\" has no partials to save."},
      {"Export", kCmdExport, "The document \"Untitled\" has no partials to export."},
      {"Export As", kCmdExportAs, "The document \"Untitled\" has no partials to export."},
  };
  ZTDocument* doc = FreshDocument();
  ASSERT_NE(doc, nullptr);
  doc->SetTitle("Untitled");
  for (const Case& c : cases) {
    std::vector<SeenMessage> seen;
    wxCommandEvent command(wxEVT_MENU, c.id);
    wxTEST_DIALOG(doc->ProcessWindowEvent(command), ExpectMessageBox(wxID_OK, &seen));
    ASSERT_EQ(seen.size(), 1u) << c.command;
    EXPECT_EQ(seen[0].message, c.message) << c.command;
    EXPECT_FALSE(doc->IsDirty());
  }
}

// Save and Export propose the folder of the file the document came from.
TEST_F(DocumentFilesTest, SaveAndExportDialogsStartInTheDocumentsFolder) {
  ZTDocument* doc = OpenModified();
  ASSERT_NE(doc, nullptr);
  const std::string folder = wxFileName(wxString::FromUTF8(CorpusFile(kAnalysis))).GetPath().utf8_string();
  for (const int id :
       {int(wxID_SAVE), int(wxID_SAVEAS), int(kCmdSaveCopy), int(kCmdExport), int(kCmdExportAs)}) {
    SeenFileDialog seen;
    wxCommandEvent command(wxEVT_MENU, id);
    wxTEST_DIALOG(doc->ProcessWindowEvent(command), ExpectFile("", &seen));
    EXPECT_EQ(seen.directory, folder) << "command " << id;
  }
}

// The empty window of a launch or of New gives its place to the first file
// opened; a window that was used stays.
TEST_F(DocumentFilesTest, AnUnusedNewWindowIsReplacedByTheOpenedFile) {
  ZTDocument* unused = FreshDocument();
  ASSERT_NE(unused, nullptr);
  const wxRect place = unused->GetRect();
  bool opened = false;
  WithoutDialogs([&] { opened = wxGetApp().DoOpen(wxString::FromUTF8(CorpusFile(kAnalysis))); });
  ASSERT_TRUE(opened);
  PumpEvents();
  ZTDocument* doc = OnlyDocument();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetTitle(), "pluck_A2_hetro.sdif");
  EXPECT_EQ(doc->GetRect(), place) << "in the replaced window's place";

  // A new window that has been given a name (or anything else) is kept.
  wxCommandEvent newCommand(wxEVT_MENU, wxID_NEW);
  wxGetApp().OnNew(newCommand);
  ZTDocument* used = ZTDocument::AllDocuments().back();
  used->SetDirty(true);
  WithoutDialogs([&] { opened = wxGetApp().DoOpen(wxString::FromUTF8(CorpusFile(kAnalysis))); });
  ASSERT_TRUE(opened);
  PumpEvents();
  EXPECT_EQ(ZTDocument::AllDocuments().size(), 3u);
}

// The About box names the version that saved documents carry.
TEST_F(DocumentFilesTest, TheAboutBoxShowsTheVersionSavedFilesCarry) {
  ZTDocument* doc = FreshDocument();
  ASSERT_NE(doc, nullptr);
  ZT_ParSet* set = doc->Partials();
  set->AppendElem(zt_test::MakeRamp(3, 0.0f, 0.1f, 4, 440.0f).release());
  set->Partial(0)->UpdateStats();
  set->UpdateTimeSet();
  const std::string path = dir_ + "/one.sdif";
  bool saved = false;
  WithoutDialogs([&] { saved = doc->DoSaveAs(wxString::FromUTF8(path)); });
  ASSERT_TRUE(saved);
  const wxString writtenBy = doc->InfoMap()["WrittenBy"].GetString();
  ASSERT_TRUE(writtenBy.StartsWith("ZOLTA_Version_")) << writtenBy;
  const wxString version = writtenBy.Mid(wxString("ZOLTA_Version_").size());
  EXPECT_TRUE(ZTAboutDialog::PageText().Contains("Version " + version + "<")) << version;
}

} // namespace
