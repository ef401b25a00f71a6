// The Sites menu's logic behind a plain view: what Import and Export do with
// the files chosen, what they say, and when the window's list is refreshed.
#include "app/SiteFilesLogic.h"
#include "app/VorlaneLogic.h"
#include "sites/SiteImport.h"
#include "sites/SiteList.h"
#include "sites/SiteReader.h"
#include "support/PlainWindow.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
// Two sites in the site-file format. Tests compare the list file byte for byte against this to
// show it was left untouched.
const std::string OldList = "[Hill Top]\ndec=51.5 N 1.25 W\n[Mast]\nngr=TQ3080\n";

// Reads the whole file as bytes; a file that cannot be opened yields an empty string.
std::string ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Stands in for the dialogs and message boxes. The default empty Chosen acts as a cancelled
// dialog. The counters record how often the logic reported something or announced added sites.
class CPlainSiteFilesView : public CSiteFilesView
{
public:
  std::string ChooseImportFile() override { return Chosen; }
  // Also hands back the filter picked, which export falls back on when the chosen name has no
  // known extension.
  std::string ChooseExportFile(ESiteFormat& format) override
  {
    format = Filter;
    return Chosen;
  }
  void ShowSiteFilesMessage(const std::string& text, bool failed) override
  {
    Message = text;
    Failed = failed;
    ++Messages;
  }
  void SitesAdded() override { ++Added; }

  std::string Chosen;
  ESiteFormat Filter = ESiteFormat::Gpx;
  std::string Message;
  bool Failed = false;
  int Messages = 0;
  int Added = 0;
};

// Members are built in declaration order: the list file must exist in the folder before Logic is
// constructed with its path.
class SiteFilesLogic : public ::testing::Test
{
protected:
  CScratchFolder Folder{"vorlane-site-files"};
  std::string List = Folder.Write("sites.dat", OldList);
  CPlainSiteFilesView View;
  CSiteFilesLogic Logic{View, List};
};

TEST_F(SiteFilesLogic, CancelledDialogsDoNothing)
{
  Logic.ImportClick();
  Logic.ExportClick();
  EXPECT_EQ(View.Messages, 0);
  EXPECT_EQ(ReadFile(List), OldList);
}

TEST_F(SiteFilesLogic, ImportSaysWhatWasAddedAndSkipped)
{
  // A location column read by its shape, as the window reads its input.
  View.Chosen = Folder.Write("in.csv", "name,location\nBeacon,52 3 15 N 0 7 30 W\n"
                                      "Mast,IO91WM\nTower,TQ 388 773\n");
  Logic.ImportClick();
  EXPECT_FALSE(View.Failed);
  EXPECT_EQ(View.Added, 1);
  // Of the three rows, Beacon and Tower are new and Mast matches an existing name, hence 2 added
  // and Mast named as a duplicate.
  EXPECT_NE(View.Message.find("2 sites added"), std::string::npos) << View.Message;
  EXPECT_NE(View.Message.find("duplicates: Mast"), std::string::npos) << View.Message;
  const CSiteList list(List);
  // Added sites follow the two old ones, at indices 2 and 3.
  ASSERT_EQ(list.GetCount(), 4);
  EXPECT_EQ(list.GetPoint(2).GetName(), "Beacon");
  // 52 3 15 N is 52 + 3/60 + 15/3600 = 52.0541667 degrees.
  EXPECT_NEAR(list.GetPoint(2).GetLatitude(), 52.0 + 3.0 / 60 + 15.0 / 3600, 1e-7);
  EXPECT_EQ(list.GetPoint(3).GetName(), "Tower");
  // Before the list is rewritten, its previous bytes are kept in a .bak copy.
  EXPECT_EQ(ReadFile(List + ".bak"), OldList);

  // The size is given explicitly so the zero bytes are written. A failed import leaves Added at 1
  // and names the file in the message.
  View.Chosen = Folder.Write("junk.gpx", std::string("\0\1\2junk", 7));
  Logic.ImportClick();
  EXPECT_TRUE(View.Failed);
  EXPECT_EQ(View.Added, 1);
  EXPECT_NE(View.Message.find("junk.gpx"), std::string::npos) << View.Message;
}

TEST_F(SiteFilesLogic, ExportByExtensionOrElseByFilter)
{
  const struct
  {
    const char* Chosen;
    ESiteFormat Filter;
    const char* Written;
    ESiteFormat Format;
  } cases[] = {
      {"a.kml", ESiteFormat::Gpx, "a.kml", ESiteFormat::Kml},
      {"b", ESiteFormat::GeoJson, "b.geojson", ESiteFormat::GeoJson},
      {"c.backup", ESiteFormat::Csv, "c.backup.csv", ESiteFormat::Csv},
      {"d.DAT", ESiteFormat::Gpx, "d.DAT", ESiteFormat::SiteFile},
  };
  // A known extension wins, matched regardless of case (d.DAT is read as a site file). Otherwise
  // the filter's extension is appended, even after another suffix such as .backup.
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.Chosen);
    View.Chosen = Folder.Path(c.Chosen);
    View.Filter = c.Filter;
    Logic.ExportClick();
    EXPECT_FALSE(View.Failed) << View.Message;
    EXPECT_NE(View.Message.find("2 sites written"), std::string::npos) << View.Message;
    const CSiteFileRead read = ReadSiteFile(Folder.Path(c.Written));
    ASSERT_TRUE(read.Read) << read.Error;
    EXPECT_EQ(read.Format, c.Format);
    ASSERT_EQ(read.Sites.size(), 2u);
    EXPECT_EQ(read.Sites[1].GetName(), "Mast");
  }
  // Export neither changes the list file nor announces added sites.
  EXPECT_EQ(View.Added, 0);
  EXPECT_EQ(ReadFile(List), OldList);

  // The write fails because the folder does not exist.
  View.Chosen = Folder.Path("no/such/folder/x.gpx");
  Logic.ExportClick();
  EXPECT_TRUE(View.Failed);
  EXPECT_NE(View.Message.find("No sites written"), std::string::npos) << View.Message;
}

// The main window's list gains the sites added, once each, after activation.
TEST(SiteFilesWindow, AddedSitesJoinTheListShown)
{
  // Imports straight into the file, then SitesAdded reloads it into both the window's list and
  // objects.SiteList.
  const CScratchFolder folder("vorlane-site-files");
  const std::string list = folder.Write("sites.dat", OldList);
  CProcessObjects objects(list, folder.Dir());
  CPlainWindow window;
  CVorlaneLogic logic(window, objects);
  logic.FormActivate();
  ASSERT_EQ(window.Sites, (std::vector<std::string>{"Hill Top", "Mast"}));
  ASSERT_TRUE(ImportSites(list, folder.Write("in.csv", "name,lat,lon\nNew,1,2\n")).Done);
  logic.SitesAdded();
  EXPECT_EQ(window.Sites, (std::vector<std::string>{"Hill Top", "Mast", "New"}));
  EXPECT_EQ(objects.SiteList.GetCount(), 3);
  EXPECT_EQ(objects.SiteList.GetPoint(2).GetName(), "New");
}
} // namespace
