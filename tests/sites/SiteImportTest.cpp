// Sites added to a site list file: the new list replaces the old one whole,
// the old one stays as .bak, and any failure leaves the list byte for byte
// as it was.
#include "sites/SiteImport.h"
#include "sites/SiteList.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
// The old list has a heading line, two sites and no final newline, so the new file must add a "\n"
// before the first new site.
const std::string OldList = "My sites\n[Hill Top]\ndec=51.5 N 1.25 W\n[Mast]\nloc=IO91WM";

std::string ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  // Reads the whole file as raw bytes; a file that cannot be opened reads as an empty string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class SiteImport : public ::testing::Test
{
protected:
  CScratchFolder Folder{"vorlane-site-import"};
  // Each test starts with the old list written to sites.dat, and Backup is that same path with
  // SiteBackupSuffix appended.
  std::string List = Folder.Write("sites.dat", OldList);
  std::string Backup = List + SiteBackupSuffix;
};

TEST_F(SiteImport, AppendsNewSitesAndKeepsTheOldListAsBackup)
{
  const std::string gpx = Folder.Write(
      "in.gpx", "<gpx version=\"1.1\">"
                "<wpt lat=\"52.1234567\" lon=\"-0.7654321\"><name>New &amp; Shiny</name></wpt>"
                "<wpt lat=\"1\" lon=\"2\"><name>Mast</name></wpt>"
                "<wpt lat=\"3\" lon=\"4\"><name>New &amp; Shiny</name></wpt>"
                "<wpt lat=\"5\" lon=\"6\"><name>Gate ] east</name></wpt>"
                "<wpt lat=\"-7\" lon=\"8\"><name>South</name></wpt>"
                "</gpx>");
  // Five waypoints come in. "Mast" is already in the list, the second "New & Shiny" repeats one
  // from the same file, and "Gate ] east" is refused, which leaves 2 to add.
  const CSiteImport import = ImportSites(List, gpx);
  ASSERT_TRUE(import.Done) << import.Error;
  EXPECT_EQ(import.Added, 2u);
  EXPECT_EQ(import.Duplicates, (std::vector<std::string>{"Mast", "New & Shiny"}));
  ASSERT_EQ(import.Refused.size(), 1u);
  // The refusal text starts with the refused name followed by ": ".
  EXPECT_EQ(import.Refused[0].rfind("Gate ] east: ", 0), 0u);

  EXPECT_EQ(ReadFile(Backup), OldList);
  const std::string now = ReadFile(List);
  // The old list stays as it was, to the byte, at the head of the new one.
  EXPECT_EQ(now.rfind(OldList + "\n", 0), 0u) << now;
  const CSiteList list(List);
  // Two old sites plus two new ones make 4, and the new ones follow in file order at indexes 2 and
  // 3.
  ASSERT_EQ(list.GetCount(), 4);
  EXPECT_EQ(list.GetPoint(2).GetName(), "New & Shiny");
  EXPECT_NEAR(list.GetPoint(2).GetLatitude(), 52.1234567, 1e-9);
  EXPECT_NEAR(list.GetPoint(2).GetLongitude(), -0.7654321, 1e-9);
  EXPECT_EQ(list.GetPoint(3).GetName(), "South");
  EXPECT_NEAR(list.GetPoint(3).GetLatitude(), -7.0, 1e-9);

  const std::string summary = ImportSummary(import);
  EXPECT_NE(summary.find("2 sites added"), std::string::npos) << summary;
  EXPECT_NE(summary.find("duplicates: Mast, New & Shiny"), std::string::npos) << summary;

  // A second import of the same file adds nothing and writes nothing.
  const CSiteImport again = ImportSites(List, gpx);
  EXPECT_TRUE(again.Done);
  EXPECT_EQ(again.Added, 0u);
  // Every point is now a duplicate, so the list stays unchanged and the backup still holds the
  // first old list.
  EXPECT_EQ(ReadFile(List), now);
  EXPECT_EQ(ReadFile(Backup), OldList);
}

TEST_F(SiteImport, NoListYetMakesOneWithoutBackup)
{
  // With the list removed, the import has to create it from scratch.
  std::filesystem::remove(List);
  const std::string csv = Folder.Write("in.csv", "name,lat,lon\nFirst,1.5,2.5\n");
  const CSiteImport import = ImportSites(List, csv);
  ASSERT_TRUE(import.Done) << import.Error;
  EXPECT_EQ(import.Added, 1u);
  // There was no old list, so there is nothing to keep as a backup.
  EXPECT_FALSE(std::filesystem::exists(Backup));
  EXPECT_EQ(CSiteList(List).GetCount(), 1);
}

TEST_F(SiteImport, FailureLeavesTheListByteIdentical)
{
  const std::string good = Folder.Write("good.csv", "name,lat,lon\nNew,1,2\n");
  const struct
  {
    const char* Label;
    std::string File;
    // True where a folder is put at the backup path, so the backup cannot be written even though
    // the input file is good.
    bool BlockBackup;
  } cases[] = {
      {"missing file", Folder.Path("none.gpx"), false},
      {"binary junk", Folder.Write("junk.gpx", std::string("\x7F" "ELF\0\0\1\2", 8)), false},
      {"malformed tags", Folder.Write("bad.kml", "<kml><Placemark><name>A</Poi"), false},
      {"no usable point", Folder.Write("none.csv", "name,lat,lon\nA,99,0\n"), false},
      {"backup cannot be written", good, true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.Label);
    if (c.BlockBackup)
    {
      // Once the folder is made, it stays for the rest of the loop; this case comes last, so no
      // earlier case sees it.
      ASSERT_TRUE(std::filesystem::create_directory(Backup));
    }
    const CSiteImport import = ImportSites(List, c.File);
    EXPECT_FALSE(import.Done);
    EXPECT_FALSE(import.Error.empty());
    EXPECT_EQ(import.Added, 0u);
    // After every failing case the list must hold exactly the old bytes.
    EXPECT_EQ(ReadFile(List), OldList);
    EXPECT_EQ(ImportSummary(import).rfind("No sites added. ", 0), 0u);
  }
  // Nothing half-written is left beside the list.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(Folder.Dir()))
    ++entries;
  // Six entries remain: sites.dat, good.csv, junk.gpx, bad.kml, none.csv and the backup folder.
  // none.gpx was never written, so any seventh entry would be a file left behind by an import.
  EXPECT_EQ(entries, 6u);
}
} // namespace
