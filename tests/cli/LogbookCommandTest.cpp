// vorlane-cli --adif and --edi end to end: files in, log and summary out.
#include "CliRun.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
using namespace CliRun;

// Two records with neither DISTANCE nor ANT_AZ. G4ABC has only a 4-character square, and K1AA asks
// for the long path with ANT_PATH L, so K1AA's filled distance is the long way round.
const std::string Adif = "exported\r\n<EOH>\r\n"
                         "<CALL:5>G4ABC<GRIDSQUARE:4>JO01<EOR>\r\n"
                         "<CALL:4>K1AA<GRIDSQUARE:6>FN42AA<ANT_PATH:1>L<EOR>\r\n";
// IO91WM's centre to JO01's and FN42AA's, short way by GeodSolve; K1AA's long
// way is the WGS84 section's perimeter (numerically summed) less the short way.
const std::string AdifFilled =
    "exported\r\n<EOH>\r\n"
    "<CALL:5>G4ABC<GRIDSQUARE:4>JO01<DISTANCE:6>78.136 <ANT_AZ:4>91.3 <EOR>\r\n"
    "<CALL:4>K1AA<GRIDSQUARE:6>FN42AA<ANT_PATH:1>L<DISTANCE:9>34670.879 <ANT_AZ:5>108.5 <EOR>\r\n";

// The header gives the own square in PWWLo=IO91WM and leaves CQSOs, CQSOP and CODXC empty for
// scoring to fill. G4AAA is worked twice from IO91WL, so the second contact is a duplicate, and
// G4BBB gives only the 4-character IO91.
const std::string Edi = "[REG1TEST;1]\nPWWLo=IO91WM\nCQSOs=\nCQSOP=\nCODXC=\n[QSORecords;3]\n"
                        "240701;1400;G4AAA;1;59;001;59;001;;IO91WL;;;N;N;\n"
                        "240701;1401;G4AAA;1;59;002;59;002;;IO91WL;;;N;N;\n"
                        "240701;1402;G4BBB;1;59;003;59;003;;IO91;;;N;N;\n";

TEST(LogbookCommand, AdifToStandardOutputWithASummary)
{
  const CScratchFolder folder("vorlane-adif");
  folder.Write("log.adi", Adif);
  const CRun run = RunCli("--adif log.adi --home IO91WM", "", folder.Dir());
  EXPECT_EQ(run.Status, 0) << run.Err;
  // The header, the CRLF line ends and the record order come through byte for byte. Each added
  // field is followed by a space, as AdifFilled spells out.
  EXPECT_EQ(run.Out, AdifFilled);
  EXPECT_EQ(run.Err, "vorlane-cli: 2 contacts: 2 filled, 0 left, 0 skipped; longest 34670.879 km, "
                     "record 2 (K1AA)\n");
  // Without Home no contact has its own end: all left, each named, status 1.
  const CRun alone = RunCli("--adif log.adi", "", folder.Dir());
  EXPECT_EQ(alone.Status, 1);
  // When nothing is filled, the log passes through unchanged, so an unfilled run still gives a
  // usable file.
  EXPECT_EQ(alone.Out, Adif);
  EXPECT_NE(alone.Err.find("record 2 left: no own position"), std::string::npos) << alone.Err;
  EXPECT_NE(alone.Err.find("2 contacts: 0 filled, 2 left"), std::string::npos) << alone.Err;
}

TEST(LogbookCommand, OutputFileIsWrittenWholeAndNeverTheInput)
{
  const CScratchFolder folder("vorlane-adif");
  folder.Write("log.adi", Adif);
  CRun run = RunCli("--adif log.adi --home IO91WM --output filled.adi", "", folder.Dir());
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, "");
  EXPECT_EQ(ReadFile(folder.Path("filled.adi")), AdifFilled);
  // Nothing else is left in the folder: no temporary file.
  int files = 0;
  // Only log.adi and filled.adi may be regular files here, so a temporary file left behind would
  // make the count 3.
  for (const auto& entry : std::filesystem::directory_iterator(folder.Dir()))
    files += entry.is_regular_file();
  EXPECT_EQ(files, 2);

  // Three spellings of the input path. In the last, $(basename "$PWD") names the scratch folder
  // itself, so the path climbs to the parent and comes back down to log.adi.
  for (const char* output : {"log.adi", "./log.adi", "../$(basename \"$PWD\")/log.adi"})
  {
    run = RunCli(std::string("--adif log.adi --output ") + output, "", folder.Dir());
    EXPECT_EQ(run.Status, 2) << output;
    EXPECT_NE(run.Err.find("--output names the input file"), std::string::npos) << run.Err;
    // Each refused run must leave the input exactly as it was written.
    EXPECT_EQ(ReadFile(folder.Path("log.adi")), Adif);
  }
  // A folder that does not exist: nothing written, status 1.
  run = RunCli("--adif log.adi --home IO91WM --output no/such/out.adi", "", folder.Dir());
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.find("cannot write no/such/out.adi"), std::string::npos) << run.Err;
}

TEST(LogbookCommand, EdiScoresAndPrintsTheClaimedPoints)
{
  const CScratchFolder folder("vorlane-edi");
  folder.Write("log.edi", Edi);
  // --edi fills in the points column and the header's claimed totals. No --home is given, because
  // the own square comes from PWWLo.
  const CRun run = RunCli("--edi log.edi --output scored.edi", "", folder.Dir());
  // IO91WL's centre is 1/24 degree south of IO91WM's: 4.63 km, 5 points.
  EXPECT_EQ(ReadFile(folder.Path("scored.edi")),
            "[REG1TEST;1]\nPWWLo=IO91WM\nCQSOs=1;1\nCQSOP=5\nCODXC=G4AAA;IO91WL;4\n[QSORecords;3]\n"
            "240701;1400;G4AAA;1;59;001;59;001;;IO91WL;5;;N;N;\n"
            "240701;1401;G4AAA;1;59;002;59;002;;IO91WL;0;;N;N;D\n"
            "240701;1402;G4BBB;1;59;003;59;003;;IO91;0;;N;N;\n");
  // One invalid QSO makes the status 1, although the file is still written and scored.
  EXPECT_EQ(run.Status, 1); // the 4-character locator
  EXPECT_NE(run.Err.find("line 9: G4BBB: locator \"IO91\" names no 6-character square, 0 points"),
            std::string::npos)
      << run.Err;
  // Out of 3 QSOs only the first scores. The duplicate and the invalid one each get 0 and are
  // counted apart.
  EXPECT_NE(run.Err.find("claimed QSO points 5 (3 QSOs: 1 valid, 1 duplicates, 1 invalid)"),
            std::string::npos)
      << run.Err;
}

TEST(LogbookCommand, UsageErrors)
{
  const CScratchFolder folder("vorlane-logbook");
  folder.Write("log.adi", Adif);
  folder.Write("log.edi", Edi);
  // Every case must be refused before any work is done: status 2, nothing on standard output, and
  // a message containing Why.
  const struct
  {
    const char* Arguments;
    const char* Why;
  } cases[] = {
      {"--adif log.adi --edi log.edi", "do not go together"},
      {"--adif log.adi IO91WM", "takes no LOCATION"},
      {"--adif log.adi --sites sites.dat", "takes no LOCATION"},
      {"--edi log.edi --home IO91WM", "PWWLo"},
      {"--edi log.edi --earth sphere", "--earth goes with --adif"},
      {"--output x.adi", "go with --adif"},
      {"--adif log.adi --earth flat", "--earth"},
      {"--adif missing.adi", "cannot open missing.adi"},
      {"--edi missing.edi", "cannot open missing.edi"},
      {"--adif log.adi --home XX99", "--home"},
      {"--adif log.adi --home IO91WM --profile JO01", "does not go with"},
  };
  for (const auto& c : cases)
  {
    const CRun run = RunCli(c.Arguments, "", folder.Dir());
    EXPECT_EQ(run.Status, 2) << c.Arguments;
    EXPECT_EQ(run.Out, "") << c.Arguments;
    EXPECT_NE(run.Err.find(c.Why), std::string::npos) << c.Arguments << ": " << run.Err;
  }
}

TEST(LogbookCommand, SphereAndHomeInAnyNotation)
{
  const CScratchFolder folder("vorlane-adif");
  // A single record with no header and an LF line end. It is written back in the same bare form.
  folder.Write("log.adi", "<GRIDSQUARE:4>JO01<EOR>\n");
  // Home as decimal degrees at IO91WM's centre, on the window's sphere.
  const CRun run = RunCli("--adif log.adi --home '51.5208333333 -0.125' --earth sphere", "",
                          folder.Dir());
  EXPECT_EQ(run.Status, 0) << run.Err;
  // On the sphere the distance is 77.976 km against 78.136 km on the ellipsoid in the first test.
  // The bearing rounds to the same 91.3.
  EXPECT_EQ(run.Out, "<GRIDSQUARE:4>JO01<DISTANCE:6>77.976 <ANT_AZ:4>91.3 <EOR>\n");
}
} // namespace
