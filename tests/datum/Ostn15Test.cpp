// OSTN15 against the Ordnance Survey's own test files, the grid reference
// round trip across Britain, the Helmert fallback, and damaged grid files.
#include "datum/Ostn15.h"
#include "locator/DataFiles.h"
#include "locator/Locator.h"
#include "support/CsvRows.h"

#include <gtest/gtest.h>
#include <proj.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <map>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
namespace fs = std::filesystem;

const std::string SourceDir = VORLANE_SOURCE_DIR;
const std::string GridPath = SourceDir + "/data/" + Ostn15GridFileName;
const std::string TestFiles = SourceDir + "/tests/datum/ostn15/";

constexpr double ToleranceMetres = 0.01;
// Metres per degree of latitude, near enough to turn a degree error into metres.
constexpr double MetresPerDegree = 111320.0;
constexpr double DegToRad = 0.017453292519943295;

// One grid for the whole program: opening it probes the file.
const COstn15& Grid()
{
  static const COstn15 grid({GridPath});
  return grid;
}

double Number(const std::string& text) { return std::stod(text); }

TEST(Ostn15Test, OpensTheShippedGrid)
{
  ASSERT_TRUE(Grid().IsAvailable()) << Grid().GetError();
  EXPECT_EQ(Grid().GetPath(), fs::absolute(GridPath).string());
  EXPECT_EQ(Grid().GetError(), "");
}

// ETRS89 latitude/longitude to National Grid metres. A point the files give
// no output for lies outside the transformation and must come out flagged as
// the Helmert fallback.
TEST(Ostn15Test, OrdnanceSurveyPointsToGrid)
{
  ASSERT_TRUE(Grid().IsAvailable()) << Grid().GetError();
  std::map<std::string, std::vector<std::string>> expected;
  for (const auto& row : ReadCsvRows(TestFiles + "OSTN15_OSGM15_TestOutput_ETRStoOSGB.txt"))
    expected[row[0]] = row;
  const auto inputs = ReadCsvRows(TestFiles + "OSTN15_OSGM15_TestInput_ETRStoOSGB.txt");
  ASSERT_EQ(inputs.size(), 40u);
  double worst = 0.0;
  std::string worstId;
  int outside = 0;
  for (const auto& input : inputs)
  {
    SCOPED_TRACE(input[0]);
    const CGridMetres metres = Grid().ToGrid(Number(input[1]), Number(input[2]));
    ASSERT_TRUE(metres.Valid);
    const auto found = expected.find(input[0]);
    if (found == expected.end() || Number(found->second[1]) == 0.0)
    {
      EXPECT_EQ(metres.Datum, EDatum::Helmert);
      ++outside;
      continue;
    }
    EXPECT_EQ(metres.Datum, EDatum::Ostn15);
    const double difference = std::hypot(metres.Easting - Number(found->second[1]),
                                         metres.Northing - Number(found->second[2]));
    EXPECT_LE(difference, ToleranceMetres);
    if (difference > worst)
    {
      worst = difference;
      worstId = input[0];
    }
  }
  std::printf("ETRS89 to grid: worst %.4f m at %s; %d outside\n", worst, worstId.c_str(), outside);
}

TEST(Ostn15Test, OrdnanceSurveyPointsFromGrid)
{
  ASSERT_TRUE(Grid().IsAvailable()) << Grid().GetError();
  std::map<std::string, std::vector<std::string>> expected;
  for (const auto& row : ReadCsvRows(TestFiles + "OSTN15_OSGM15_TestOutput_OSGBtoETRS.txt"))
    if (row.size() > 3 && row[1] == "RESULT")
      expected[row[0]] = row;
  const auto inputs = ReadCsvRows(TestFiles + "OSTN15_OSGM15_TestInput_OSGBtoETRS.txt");
  ASSERT_EQ(inputs.size(), 40u);
  double worst = 0.0;
  std::string worstId;
  int outside = 0;
  for (const auto& input : inputs)
  {
    SCOPED_TRACE(input[0]);
    const CGeoPosition position = Grid().FromGrid(Number(input[1]), Number(input[2]));
    ASSERT_TRUE(position.Valid);
    const auto found = expected.find(input[0]);
    if (found == expected.end())
    {
      EXPECT_EQ(position.Datum, EDatum::Helmert);
      ++outside;
      continue;
    }
    EXPECT_EQ(position.Datum, EDatum::Ostn15);
    const double latitude = Number(found->second[2]);
    const double northError = (position.Latitude - latitude) * MetresPerDegree;
    const double eastError = (position.Longitude - Number(found->second[3])) * MetresPerDegree *
                             std::cos(latitude * DegToRad);
    const double difference = std::hypot(northError, eastError);
    EXPECT_LE(difference, ToleranceMetres);
    if (difference > worst)
    {
      worst = difference;
      worstId = input[0];
    }
  }
  std::printf("grid to ETRS89: worst %.4f m at %s; %d outside\n", worst, worstId.c_str(), outside);
}

// The unit reads the grid's nodes once and interpolates them itself; PROJ's
// own explicit pipeline over the same file must agree with it everywhere,
// coverage included.
TEST(Ostn15Test, AgreesWithPROJsPipeline)
{
  ASSERT_TRUE(Grid().IsAvailable()) << Grid().GetError();
  PJ_CONTEXT* context = proj_context_create();
  const std::string pipeline =
      "+proj=pipeline +step +proj=axisswap +order=2,1 +step +proj=unitconvert +xy_in=deg "
      "+xy_out=rad +step +inv +proj=hgridshift +grids=\"" + GridPath +
      "\" +step +proj=tmerc +lat_0=49 +lon_0=-2 +k=0.9996012717 +x_0=400000 +y_0=-100000 "
      "+ellps=airy";
  PJ* reference = proj_create(context, pipeline.c_str());
  ASSERT_NE(reference, nullptr);
  std::mt19937 random(15);
  // Beyond the grid on every side too, so that coverage is compared.
  std::uniform_real_distribution<double> latitude(49.8, 61.3);
  std::uniform_real_distribution<double> longitude(-9.4, 2.4);
  double worstForward = 0.0;
  double worstReverse = 0.0;
  int covered = 0;
  // Few points: PROJ itself spends a block decompression on each.
  constexpr int Points = 1000;
  constexpr double AgreementMetres = 1e-4;
  for (int i = 0; i < Points; ++i)
  {
    const double lat = latitude(random);
    const double lon = longitude(random);
    SCOPED_TRACE(std::to_string(lat) + " " + std::to_string(lon));
    proj_errno_reset(reference);
    const PJ_COORD expected = proj_trans(reference, PJ_FWD, proj_coord(lat, lon, 0, 0));
    const bool inside = proj_errno(reference) == 0;
    const CGridMetres metres = Grid().ToGrid(lat, lon);
    if (!metres.Valid)
      continue;
    EXPECT_EQ(metres.Datum, inside ? EDatum::Ostn15 : EDatum::Helmert);
    if (!inside || metres.Datum != EDatum::Ostn15)
      continue;
    ++covered;
    worstForward = std::max(worstForward, std::hypot(metres.Easting - expected.xy.x,
                                                     metres.Northing - expected.xy.y));
    const PJ_COORD back = proj_trans(reference, PJ_INV, expected);
    const CGeoPosition position = Grid().FromGrid(expected.xy.x, expected.xy.y);
    EXPECT_EQ(position.Datum, EDatum::Ostn15);
    worstReverse = std::max(worstReverse, std::hypot(position.Latitude - back.v[0],
                                                     position.Longitude - back.v[1]) *
                                              MetresPerDegree);
  }
  proj_destroy(reference);
  proj_context_destroy(context);
  EXPECT_GT(covered, Points / 2);
  // PROJ places and blends the nodes with its own rounding: a tenth of a
  // millimetre apart at most (70 micrometres seen).
  EXPECT_LT(worstForward, AgreementMetres);
  EXPECT_LT(worstReverse, AgreementMetres);
  std::printf("against PROJ's pipeline: %d covered, worst %.2g m forward, %.2g m reverse\n", covered,
              worstForward, worstReverse);
}

// Beyond the grid's extent (49-61 N, 9 W-2 E) but on the National Grid, the
// result is the Helmert chain's, to the last digit, and says so.
TEST(Ostn15Test, OutsideTheGridFallsBackToHelmert)
{
  ASSERT_TRUE(Grid().IsAvailable()) << Grid().GetError();
  struct CCase
  {
    double Latitude, Longitude;
    const char* Why;
  };
  const CCase cases[] = {
      {61.3, -1.0, "north of the grid, off Shetland"},
      {52.0, 2.1, "east of the grid, North Sea"},
      {60.5, -9.05, "west of the grid, beyond the Outer Hebrides"},
  };
  for (const CCase& c : cases)
  {
    SCOPED_TRACE(c.Why);
    const CLocator helmert(c.Latitude, c.Longitude);
    for (int digits = 2; digits <= 10; digits += 2)
    {
      const CGridReferenceText written = Grid().WriteGridReference(c.Latitude, c.Longitude, digits);
      EXPECT_EQ(written.Datum, EDatum::Helmert);
      ASSERT_TRUE(written.Valid);
      EXPECT_EQ(written.Text, helmert.GetGridReferenceTextOfDigits(digits));
      EXPECT_EQ(written.Easting, helmert.GetEasting());
      EXPECT_EQ(written.Northing, helmert.GetNorthing());

      const CGeoPosition read = Grid().ReadGridReference(written.Text);
      const CLocator helmertRead(written.Text, LocatorFormatGridReference);
      EXPECT_EQ(read.Datum, EDatum::Helmert);
      EXPECT_EQ(read.Latitude, helmertRead.GetLatitude());
      EXPECT_EQ(read.Longitude, helmertRead.GetLongitude());
    }
    const CGridMetres metres = Grid().ToGrid(c.Latitude, c.Longitude);
    EXPECT_EQ(metres.Datum, EDatum::Helmert);
    EXPECT_EQ(static_cast<int>(metres.Easting + 0.5), helmert.GetEasting());
  }
}

// Positions worked out together give each what it gives alone, to the bit,
// however they are grouped: on the grid, beyond its cover (the Helmert
// fallback), off the National Grid's area, and not numbers at all.
TEST(Ostn15Test, PositionsWorkedTogetherGiveWhatEachGivesAlone)
{
  ASSERT_TRUE(Grid().IsAvailable()) << Grid().GetError();
  const double nan = std::nan("");
  const double inf = HUGE_VAL;
  std::vector<CLatLon> positions = {
      {51.5, -0.12},  {61.3, -1.0},  {52.0, 2.1},   {60.5, -9.05}, {49.0, -9.0}, {61.0, 2.0},
      {40.0, 0.0},    {95.0, 0.0},   {nan, -1.0},   {52.0, nan},   {inf, 0.0},   {52.0, -inf},
      {49.9, -6.3},   {60.9, -8.9},  {-0.0, -0.0},  {58.6, -3.1},
  };
  std::mt19937 random(1218);
  std::uniform_real_distribution<double> latitude(48.5, 61.5), longitude(-9.5, 2.5);
  for (int i = 0; i < 600; ++i)
    positions.push_back({latitude(random), longitude(random)});
  std::shuffle(positions.begin(), positions.end(), random);
  const auto same = [](const CGridMetres& a, const CGridMetres& b) {
    return a.Valid == b.Valid && a.Datum == b.Datum && std::memcmp(&a.Easting, &b.Easting, sizeof(double)) == 0 &&
           std::memcmp(&a.Northing, &b.Northing, sizeof(double)) == 0;
  };
  std::vector<CGridMetres> alone;
  for (const CLatLon& p : positions)
    alone.push_back(Grid().ToGrid(p.Latitude, p.Longitude));
  for (const std::size_t group : {std::size_t{2}, std::size_t{3}, std::size_t{5}, std::size_t{64}, std::size_t{70},
                                  positions.size()})
  {
    SCOPED_TRACE(group);
    std::vector<CGridMetres> together(positions.size());
    for (std::size_t first = 0; first < positions.size(); first += group)
    {
      const std::size_t count = std::min(group, positions.size() - first);
      Grid().ToGridMany(std::span(positions).subspan(first, count), std::span(together).subspan(first, count));
    }
    for (std::size_t i = 0; i < positions.size(); ++i)
      ASSERT_TRUE(same(together[i], alone[i])) << i << ": " << positions[i].Latitude << " " << positions[i].Longitude;
  }
  // The references and whole metres of many at once, with and without the text.
  std::vector<CGridReferenceText> references(positions.size()), metres(positions.size());
  Grid().GridReferences(positions, 10, references);
  Grid().GridReferences(positions, std::nullopt, metres);
  for (std::size_t i = 0; i < positions.size(); ++i)
  {
    const CGridReferenceText written = Grid().WriteGridReference(positions[i].Latitude, positions[i].Longitude, 10);
    const CGridReferenceText whole = Grid().WholeGridMetres(positions[i].Latitude, positions[i].Longitude);
    EXPECT_EQ(references[i].Text, written.Text) << i;
    EXPECT_EQ(references[i].Valid, written.Valid) << i;
    EXPECT_EQ(references[i].Easting, written.Easting) << i;
    EXPECT_EQ(metres[i].Text, "") << i;
    EXPECT_EQ(metres[i].Valid, whole.Valid) << i;
    EXPECT_EQ(metres[i].Northing, whole.Northing) << i;
    EXPECT_EQ(metres[i].Datum, whole.Datum) << i;
  }
  // Fewer results asked for than positions given: only those are written.
  std::vector<CGridMetres> two(2);
  Grid().ToGridMany(positions, two);
  EXPECT_TRUE(same(two[0], alone[0]) && same(two[1], alone[1]));
}

// The metres alone are the reference's metres, with its datum and verdict,
// over the grid's cover, its edges and beyond (the Helmert fallback and off
// the grid altogether), and the missing grid.
TEST(Ostn15Test, WholeMetresAreThoseOfTheReference)
{
  ASSERT_TRUE(Grid().IsAvailable()) << Grid().GetError();
  const COstn15 missing(std::vector<std::string>{});
  int byDatum[2] = {};
  int offGrid = 0;
  for (double latitude = 44.9; latitude <= 65.1; latitude += 0.0917)
    for (double longitude = -15.1; longitude <= 5.1; longitude += 0.1131)
      for (const COstn15* grid : {&Grid(), &missing})
      {
        const CGridReferenceText written = grid->WriteGridReference(latitude, longitude, 10);
        const CGridReferenceText metres = grid->WholeGridMetres(latitude, longitude);
        SCOPED_TRACE(std::to_string(latitude) + " " + std::to_string(longitude));
        ASSERT_EQ(metres.Valid, written.Valid);
        EXPECT_EQ(metres.Datum, written.Datum);
        EXPECT_EQ(metres.Text, "");
        if (!written.Valid)
        {
          offGrid += grid == &Grid();
          continue;
        }
        EXPECT_EQ(metres.Easting, written.Easting);
        EXPECT_EQ(metres.Northing, written.Northing);
        byDatum[static_cast<int>(written.Datum)] += grid == &Grid();
      }
  EXPECT_GT(byDatum[static_cast<int>(EDatum::Ostn15)], 1000);
  EXPECT_GT(byDatum[static_cast<int>(EDatum::Helmert)], 100);
  EXPECT_GT(offGrid, 1000);
}

// Read a reference with OSTN15, write the position back: the same reference,
// at every precision. Also with the same datum both ways.
TEST(Ostn15Test, GridReferenceRoundTripAcrossBritain)
{
  ASSERT_TRUE(Grid().IsAvailable()) << Grid().GetError();
  struct CCase
  {
    const char* Reference; // 10 digits
    EDatum Datum;
    const char* Where;
  };
  const CCase cases[] = {
      {"SV9049110317", EDatum::Ostn15, "St Mary's, Scilly"},
      {"HU4520039650", EDatum::Ostn15, "Lerwick, Shetland"},
      {"HP6520016900", EDatum::Ostn15, "Muckle Flugga, the north of Shetland"},
      {"TM5490093150", EDatum::Ostn15, "Ness Point, Lowestoft"},
      {"NA1000000000", EDatum::Ostn15, "St Kilda"},
      // SV00 names 0 m: read and written back it must stay on the grid.
      {"SV0000000000", EDatum::Ostn15, "south-west corner of the National Grid"},
      {"TW9999900000", EDatum::Helmert, "south-east corner of the National Grid, beyond the grid file"},
      {"JM9999999999", EDatum::Helmert, "north-east corner of the National Grid, beyond the grid file"},
      // The north-west corner (HL, 0 m east) is left out: beyond the grid
      // file, and the Helmert chain itself writes "Invalid" for HL00 read back.
      {"HL2409249691", EDatum::Ostn15, "north-west corner of the grid file (61 N, 9 W)"},
      {"JM1399236161", EDatum::Ostn15, "north-east corner of the grid file (61 N, 2 E)"},
      {"TW8344313014", EDatum::Ostn15, "south-east corner of the grid file (50 N, 2 E)"},
  };
  for (const CCase& c : cases)
  {
    SCOPED_TRACE(c.Where);
    const CGeoPosition start = Grid().ReadGridReference(c.Reference);
    ASSERT_TRUE(start.Valid);
    EXPECT_EQ(start.Datum, c.Datum);
    for (int digits = 2; digits <= 10; digits += 2)
    {
      SCOPED_TRACE(digits);
      const CGridReferenceText reference = Grid().WriteGridReference(start.Latitude, start.Longitude, digits);
      ASSERT_TRUE(reference.Valid);
      EXPECT_EQ(reference.Text, std::string(c.Reference, 2 + digits / 2) +
                                    std::string(c.Reference + 7, static_cast<size_t>(digits / 2)));
      const CGeoPosition read = Grid().ReadGridReference(reference.Text);
      ASSERT_TRUE(read.Valid);
      const CGridReferenceText back = Grid().WriteGridReference(read.Latitude, read.Longitude, digits);
      EXPECT_EQ(back.Text, reference.Text);
      EXPECT_EQ(back.Datum, read.Datum);
    }
  }
}

// OSTN15 moves the grid by metres, not kilometres: the reference of London
// differs from the Helmert one in the last digits only.
TEST(Ostn15Test, DiffersFromHelmertByAFewMetres)
{
  ASSERT_TRUE(Grid().IsAvailable()) << Grid().GetError();
  const CGridMetres metres = Grid().ToGrid(51.4778, -0.0014);
  CLocator helmert(51.4778, -0.0014);
  ASSERT_TRUE(metres.Valid);
  EXPECT_EQ(metres.Datum, EDatum::Ostn15);
  const double difference =
      std::hypot(metres.Easting - helmert.GetEasting(), metres.Northing - helmert.GetNorthing());
  EXPECT_GT(difference, 0.5);
  EXPECT_LT(difference, 5.0);
}

TEST(Ostn15Test, RejectsWhatTheHelmertReaderAndWriterReject)
{
  ASSERT_TRUE(Grid().IsAvailable()) << Grid().GetError();
  for (const char* text : {"", "TQ", "TQ123", "XX1234", "TQ12A4", "TQ123456789012"})
    EXPECT_FALSE(Grid().ReadGridReference(text).Valid) << text;
  EXPECT_TRUE(Grid().ReadGridReference("tq388773").Valid);
  EXPECT_FALSE(Grid().ToGrid(40.0, -2.0).Valid) << "south of the National Grid's area";
  EXPECT_FALSE(Grid().ToGrid(std::nan(""), -2.0).Valid);
  EXPECT_FALSE(Grid().FromGrid(-1.0, 100.0).Valid);
  EXPECT_FALSE(Grid().FromGrid(std::nan(""), 100.0).Valid);
  // Digit counts as the Helmert writer: 0 means 8, odd ones write "Invalid".
  EXPECT_EQ(Grid().WriteGridReference(51.4778, -0.0014, 0).Text.size(), 10u);
  const CGridReferenceText odd = Grid().WriteGridReference(51.4778, -0.0014, 7);
  EXPECT_TRUE(odd.Valid);
  EXPECT_EQ(odd.Text, "Invalid");
}

// A scratch folder with damaged copies of the grid.
class Ostn15FileTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    Folder = fs::temp_directory_path() /
             ("vorlane-ostn15-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
              "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(Folder);
    std::ifstream in(GridPath, std::ios::binary);
    Grid.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    ASSERT_GT(Grid.size(), 1000000u);
  }
  void TearDown() override { fs::remove_all(Folder); }

  std::string Write(const std::string& name, const std::string& bytes)
  {
    const std::string path = (Folder / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  fs::path Folder;
  std::string Grid;
};

TEST_F(Ostn15FileTest, DamagedFilesAreUnavailableAndNamed)
{
  std::string scrambledTile = Grid;
  for (size_t i = 2000000; i < 2000064; ++i)
    scrambledTile[i] = static_cast<char>(0xA5);
  std::string scrambledHeader = Grid;
  for (size_t i = 8; i < 400; ++i)
    scrambledHeader[i] = static_cast<char>(0xFF);
  struct CCase
  {
    const char* Name;
    std::string Bytes;
  };
  const CCase cases[] = {
      {"empty.tif", ""},
      {"header-only.tif", Grid.substr(0, 100)},
      {"truncated.tif", Grid.substr(0, Grid.size() / 2)},
      // The last blocks hold the accuracy bands, which PROJ never reads: a
      // file short by those still gives every shift right. Cut into shifts:
      {"cut-at-90-percent.tif", Grid.substr(0, Grid.size() / 10 * 9)},
      {"scrambled-tile.tif", scrambledTile},
      {"scrambled-header.tif", scrambledHeader},
      {"not-a-grid.tif", std::string(Grid.size(), 'x')},
  };
  for (const CCase& c : cases)
  {
    SCOPED_TRACE(c.Name);
    const std::string path = Write(c.Name, c.Bytes);
    const std::string missing = (Folder / "nowhere" / Ostn15GridFileName).string();
    const COstn15 grid({missing, path});
    EXPECT_FALSE(grid.IsAvailable());
    EXPECT_EQ(grid.GetPath(), "");
    EXPECT_NE(grid.GetError().find(missing), std::string::npos) << grid.GetError();
    EXPECT_NE(grid.GetError().find(path), std::string::npos) << grid.GetError();

    // Still the Helmert answers, flagged.
    const CGridReferenceText written = grid.WriteGridReference(51.4778, -0.0014, 10);
    EXPECT_TRUE(written.Valid);
    EXPECT_EQ(written.Datum, EDatum::Helmert);
    EXPECT_EQ(written.Text, CLocator(51.4778, -0.0014).GetGridReferenceTextOfDigits(10));
    EXPECT_EQ(grid.ReadGridReference("TQ388773").Datum, EDatum::Helmert);
  }
}

TEST_F(Ostn15FileTest, SkipsToTheFirstUsableCandidate)
{
  const std::string broken = Write("broken.tif", Grid.substr(0, Grid.size() / 3));
  const std::string good = Write(Ostn15GridFileName, Grid);
  const COstn15 grid({(Folder / "missing.tif").string(), broken, good});
  ASSERT_TRUE(grid.IsAvailable()) << grid.GetError();
  EXPECT_EQ(grid.GetPath(), good);
  EXPECT_EQ(grid.ToGrid(52.0, -1.0).Datum, EDatum::Ostn15);
}

TEST_F(Ostn15FileTest, NoCandidatesNoGrid)
{
  const COstn15 grid({});
  EXPECT_FALSE(grid.IsAvailable());
  EXPECT_NE(grid.GetError().find(Ostn15GridFileName), std::string::npos);
}

TEST(Ostn15SearchTest, LooksInTheWorkingFolderThenBesideTheProgramThenTheDataFolder)
{
  const std::vector<std::string> expected = {
      Ostn15GridFileName,
      std::string("/opt/vorlane/bin/") + Ostn15GridFileName,
      std::string("/usr/share/vorlane/") + Ostn15GridFileName,
  };
  EXPECT_EQ(DataFileCandidates(Ostn15GridFileName, "/opt/vorlane/bin", "/usr/share/vorlane"),
            expected);
  EXPECT_EQ(DataFileCandidates(Ostn15GridFileName, "", ""),
            std::vector<std::string>{Ostn15GridFileName});
  // The build names the folder it installs the grid into.
  EXPECT_TRUE(InstalledDataDirectory(RunningProgramDirectory()).ends_with("/share/vorlane"))
      << InstalledDataDirectory(RunningProgramDirectory());
  EXPECT_EQ(DatumName(EDatum::Ostn15), "ostn15");
  EXPECT_EQ(DatumName(EDatum::Helmert), "helmert");
}

// Moving an open grid keeps it working (its nodes travel with it).
TEST(Ostn15MoveTest, MovedGridStillTransforms)
{
  COstn15 first({GridPath});
  ASSERT_TRUE(first.IsAvailable()) << first.GetError();
  const CGridMetres before = first.ToGrid(52.0, -1.0);
  COstn15 second(std::move(first));
  const CGridMetres after = second.ToGrid(52.0, -1.0);
  EXPECT_EQ(after.Datum, EDatum::Ostn15);
  EXPECT_EQ(after.Easting, before.Easting);
  EXPECT_EQ(after.Northing, before.Northing);
}
} // namespace

namespace
{
// What the code run writes on standard error (the descriptor, as libtiff
// writes there directly).
template <typename F>
std::string StandardErrorOf(F run)
{
  std::fflush(stderr);
  FILE* capture = std::tmpfile();
  const int saved = dup(STDERR_FILENO);
  dup2(fileno(capture), STDERR_FILENO);
  run();
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  std::string text;
  std::rewind(capture);
  for (int c; (c = std::fgetc(capture)) != EOF;)
    text += static_cast<char>(c);
  std::fclose(capture);
  return text;
}
} // namespace

// A damaged grid is one clear reason in the error text, not a flood of the
// TIFF reader's complaints on standard error.
TEST_F(Ostn15FileTest, DamagedFilesSayNothingOnStandardError)
{
  std::string scrambledTile = Grid;
  for (size_t i = 2000000; i < 2000064; ++i)
    scrambledTile[i] = static_cast<char>(0xA5);
  const std::pair<const char*, std::string> cases[] = {
      {"truncated.tif", Grid.substr(0, Grid.size() / 2)},
      {"header-only.tif", Grid.substr(0, 100)},
      {"scrambled-tile.tif", scrambledTile},
  };
  for (const auto& [name, bytes] : cases)
  {
    SCOPED_TRACE(name);
    const std::string path = Write(name, bytes);
    std::string error;
    const std::string said = StandardErrorOf([&] { error = COstn15({path}).GetError(); });
    EXPECT_EQ(said, "");
    EXPECT_NE(error.find(path), std::string::npos) << error;
  }
}

// A path that names no regular file says what it names; opening one never
// waits on a FIFO.
TEST_F(Ostn15FileTest, PathsThatAreNoGridSayWhatTheyAre)
{
  const fs::path loop = Folder / "loop.tif";
  fs::create_symlink(loop.filename(), loop);
  const fs::path dangling = Folder / "dangling.tif";
  fs::create_symlink("nowhere.tif", dangling);
  const fs::path folder = Folder / "folder.tif";
  fs::create_directory(folder);
  const fs::path fifo = Folder / "fifo.tif";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const fs::path linkToFifo = Folder / "link-to-fifo.tif";
  fs::create_symlink(fifo.filename(), linkToFifo);
  const std::pair<fs::path, const char*> cases[] = {
      {loop, "a loop of links"},
      {dangling, "a link to a file that does not exist"},
      {folder, "not a regular file (a folder)"},
      {fifo, "not a regular file (a FIFO)"},
      {linkToFifo, "not a regular file (a FIFO)"},
      {Folder / "missing.tif", "not found"},
  };
  for (const auto& [path, reason] : cases)
  {
    SCOPED_TRACE(path.string());
    auto opening = std::async(std::launch::async, [&] { return COstn15({path.string()}).GetError(); });
    if (opening.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
    {
      ADD_FAILURE() << "blocked opening the path";
      // A writer lets a reader blocked on the FIFO go.
      close(open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
    }
    const std::string error = opening.get();
    EXPECT_NE(error.find(path.string() + " (" + reason + ")"), std::string::npos) << error;
  }
}

// The grid's path is the user's: blanks, quotes and commas in its folder
// (here the working folder) change nothing.
TEST_F(Ostn15FileTest, FolderNamesWithQuotesAndBlanks)
{
  for (const char* name : {"with \"quotes\" and blanks", "comma, and @ sign", "plain"})
  {
    SCOPED_TRACE(name);
    const fs::path folder = Folder / name;
    fs::create_directory(folder);
    const std::string path = Write(std::string(name) + "/" + Ostn15GridFileName, Grid);
    const COstn15 byPath({path});
    EXPECT_TRUE(byPath.IsAvailable()) << byPath.GetError();
    EXPECT_EQ(byPath.GetPath(), path);

    const fs::path before = fs::current_path();
    fs::current_path(folder);
    const COstn15 inWorkingFolder({Ostn15GridFileName});
    fs::current_path(before);
    EXPECT_TRUE(inWorkingFolder.IsAvailable()) << inWorkingFolder.GetError();
    EXPECT_EQ(inWorkingFolder.GetPath(), path);
    EXPECT_EQ(inWorkingFolder.ToGrid(52.0, -1.0).Datum, EDatum::Ostn15);
  }
}
