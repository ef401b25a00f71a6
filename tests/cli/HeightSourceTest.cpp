// End to end: where each height came from (height_source) and the note on
// standard error for a terrain file that was passed over.
#include "CliRun.h"
#include "cli/LineInput.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;

using namespace CliRun;

void CopySample(const std::string& name, const CScratchFolder& folder)
{
  fs::copy_file(DataDir + "/" + name, folder.Path(name));
}

// A 3 arc-second SRTM tile (1201 posts a side) with every post at height.
void WriteFlatHgt(const CScratchFolder& folder, const std::string& name, int height)
{
  constexpr int Posts = 1201;
  const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(height));
  std::string bytes;
  bytes.reserve(std::size_t{Posts} * Posts * 2);
  for (int i = 0; i < Posts * Posts; ++i)
  {
    bytes += static_cast<char>(v >> 8);
    bytes += static_cast<char>(v & 0xFF);
  }
  folder.Write(name, bytes);
}

// A GTOPO30 tile filed as W100N40 whose 1-degree grid covers 30-40 N,
// 90-80 W (around the Jacksboro sample), every point at height.
void WriteFlatGtopo30(const CScratchFolder& folder, int height)
{
  constexpr int Size = 10;
  folder.Write("W100N40.HDR", "BYTEORDER M\nLAYOUT BIL\nNROWS 10\nNCOLS 10\nNBANDS 1\nNBITS 16\n"
                              "TOTALROWBYTES 20\nNODATA -9999\nULXMAP -89.5\nULYMAP 39.5\n"
                              "XDIM 1\nYDIM 1\n");
  const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(height));
  std::string grid;
  for (int i = 0; i < Size * Size; ++i)
  {
    grid += static_cast<char>(v >> 8);
    grid += static_cast<char>(v & 0xFF);
  }
  folder.Write("W100N40.DEM", grid);
}

int Count(const std::string& text, const std::string& part)
{
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// Points of the sample tiles with their heights (tests/terrain/FineTileHeights.txt).
const char* const OnSrtmAndWest = "36.6225 -84.29";     // 565 m, a post of both
const char* const OnEast = "36.653333333333336 -84.135833333333323"; // 345 m
const char* const InDemoTile = "49.5 -123.5";           // 508 m in W140N90
const char* const Nowhere = "10 10";                    // no tile at all
const char* const SrtmVoid = "36.649166666666666 -84.288333333333327"; // void in all three

TEST(CliHeightSource, TextAndJsonOnTheSampleTiles)
{
  // The sample folder: the SRTM tile comes before the GeoTIFFs of the same
  // spacing (names decide between equals), GTOPO30 last.
  const std::string input = std::string(OnSrtmAndWest) + "\n" + InDemoTile + "\n" + Nowhere +
                            "\n" + SrtmVoid + "\nnot a place\n";
  const CRun text = RunCli("--terrain . --fields input,height_m,height,height_source", input);
  EXPECT_EQ(text.Status, 1) << "one input does not read";
  EXPECT_EQ(text.Out, std::string(OnSrtmAndWest) + "\t565\t565 m\tN36W085.hgt.zip\n" +
                          InDemoTile + "\t508\t508 m\tGTOPO30 W140N90\n" +
                          Nowhere + "\t\tNo Data\t\n" +
                          SrtmVoid + "\t\tNo Data\t\n"
                          "not a place\t\tInvalid\t\n");
  EXPECT_EQ(text.Err, "");

  const CRun json = RunCli("--json --terrain . --fields height_m,height_source", input);
  EXPECT_EQ(json.Out, "{\"height_m\":565,\"height_source\":\"N36W085.hgt.zip\"}\n"
                      "{\"height_m\":508,\"height_source\":\"GTOPO30 W140N90\"}\n"
                      "{\"height_m\":null,\"height_source\":null}\n"
                      "{\"height_m\":null,\"height_source\":null}\n"
                      "{\"height_m\":null,\"height_source\":null}\n");
}

// A line's height is looked up after the next line is described: every kind
// of line between two heights must still come out in input order.
TEST(CliHeightSource, HeightsKeepTheirPlaceAmongOtherLines)
{
  const std::string overlong(LineMaxBytes + 10, '1');
  const std::string input = std::string(OnSrtmAndWest) + "\n" + overlong + "\n" + InDemoTile +
                            "\n\n  \nnot a place\n" + OnEast + "\n95 0\n" + OnSrtmAndWest;
  const CRun run = RunCli("--terrain . --fields valid,height_m,height_source", input);
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Out, "true\t565\tN36W085.hgt.zip\n"
                     "false\t\t\n"                       // cut at the limit
                     "true\t508\tGTOPO30 W140N90\n"
                     "false\t\t\n"                       // does not read
                     "true\t345\tN36W085.hgt.zip\n"
                     "false\t\t\n"                       // beyond the pole
                     "true\t565\tN36W085.hgt.zip\n");  // last line, no line end
}

TEST(CliHeightSource, GeoTiffsAloneNameTheTileOfEachPoint)
{
  const CScratchFolder folder("vorlane-tiles");
  CopySample("jacksboro_west.tif", folder);
  CopySample("jacksboro_east.tif", folder);
  const CRun run = RunCli("--json --terrain '" + folder.Dir() + "' --fields height_m,height_source '" +
                          OnSrtmAndWest + "' '" + OnEast + "'");
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, "{\"height_m\":565,\"height_source\":\"jacksboro_west.tif\"}\n"
                     "{\"height_m\":345,\"height_source\":\"jacksboro_east.tif\"}\n");
}

TEST(CliHeightSource, AVoidOrAPointBeyondTheFineTileFallsBackToGtopo30)
{
  const CScratchFolder folder("vorlane-tiles");
  CopySample("N36W085.hgt.zip", folder);
  WriteFlatGtopo30(folder, 2500);
  const CRun run = RunCli("--terrain '" + folder.Dir() + "' --fields height_m,height_source '" +
                          OnSrtmAndWest + "' '" + SrtmVoid + "' '36.2 -84.9' '35.5 -84.5'");
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, "565\tN36W085.hgt.zip\n"
                     "2500\tGTOPO30 W100N40\n"   // a void post among the four
                     "2500\tGTOPO30 W100N40\n"   // outside the sample: all void
                     "2500\tGTOPO30 W100N40\n"); // outside the SRTM tile
}

TEST(CliHeightSource, ABadTileIsNamedOnceOnStandardErrorAndTheRunGoesOn)
{
  const CScratchFolder folder("vorlane-tiles");
  WriteFlatHgt(folder, "N10E010.hgt", 100);
  folder.Write("N12E010.hgt", "not elevation data");
  const CRun run = RunCli("--terrain '" + folder.Dir() + "' --fields height_m,height_source",
                          "10.5 10.5\n12.5 10.5\n10.25 10.75\n12.5 10.5\n");
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out, "100\tN10E010.hgt\n\t\n100\tN10E010.hgt\n\t\n");
  EXPECT_EQ(Count(run.Err, "skipped tile"), 1) << run.Err;
  EXPECT_EQ(run.Err.rfind("vorlane-cli: skipped tile N12E010.hgt: ", 0), 0u) << run.Err;
  EXPECT_EQ(run.Err.back(), '\n');

  // Without a height field the folder is never read, so nothing is said.
  const CRun noHeight = RunCli("--terrain '" + folder.Dir() + "' --fields maidenhead '12.5 10.5'");
  EXPECT_EQ(noHeight.Err, "");
}

// A tile that goes bad after the folder was read is named when it fails,
// once, while the run goes on.
TEST(CliHeightSource, ATileThatFailsLaterInTheRunIsNamedThenOnce)
{
  const CScratchFolder folder("vorlane-tiles");
  WriteFlatHgt(folder, "N10E010.hgt", 100);
  WriteFlatHgt(folder, "N11E010.hgt", 200);
  int toChild[2];
  int fromChild[2];
  int errFromChild[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(fromChild), 0);
  ASSERT_EQ(pipe(errFromChild), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0)
  {
    dup2(toChild[0], STDIN_FILENO);
    dup2(fromChild[1], STDOUT_FILENO);
    dup2(errFromChild[1], STDERR_FILENO);
    close(toChild[1]);
    close(fromChild[0]);
    close(errFromChild[0]);
    execl(Cli.c_str(), Cli.c_str(), "--terrain", folder.Dir().c_str(), "--fields",
          "height_m,height_source", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(toChild[0]);
  close(fromChild[1]);
  close(errFromChild[1]);
  auto ask = [&](const std::string& line) {
    EXPECT_EQ(write(toChild[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
    pollfd ready{fromChild[0], POLLIN, 0};
    EXPECT_EQ(poll(&ready, 1, 10000), 1) << "no answer while the input is still open";
    char answer[128] = {};
    EXPECT_GT(read(fromChild[0], answer, sizeof answer - 1), 0);
    return std::string(answer);
  };
  EXPECT_EQ(ask("10.5 10.5\n"), "100\tN10E010.hgt\n");
  // Replaced by a FIFO after the folder was read: reading it fails (and
  // never blocks), and the point has no height.
  fs::remove(folder.Path("N11E010.hgt"));
  ASSERT_EQ(::mkfifo(folder.Path("N11E010.hgt").c_str(), 0600), 0);
  EXPECT_EQ(ask("11.5 10.5\n"), "\t\n");
  EXPECT_EQ(ask("11.25 10.5\n"), "\t\n");
  EXPECT_EQ(ask("10.25 10.5\n"), "100\tN10E010.hgt\n");
  close(toChild[1]);
  std::string err;
  char buffer[512];
  for (ssize_t n; (n = read(errFromChild[0], buffer, sizeof buffer)) > 0;)
    err.append(buffer, static_cast<size_t>(n));
  int status = 0;
  waitpid(pid, &status, 0);
  close(fromChild[0]);
  close(errFromChild[0]);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(err, "vorlane-cli: skipped tile N11E010.hgt: GDAL cannot read its posts\n");
}
} // namespace

// A tile this user may not read (here: the tests' user made nobody) is named
// and passed over; every line before the point it would serve comes out, and
// so does that point, without a height.
TEST(CliHeightSource, ATileThisUserMayNotReadLosesNoLine)
{
  const CScratchFolder folder("vorlane-tiles");
  ::chmod(folder.Dir().c_str(), 0755);
  WriteFlatHgt(folder, "N10E010.hgt", 100);
  WriteFlatHgt(folder, "N11E010.hgt", 200);
  ::chmod(folder.Path("N10E010.hgt").c_str(), geteuid() == 0 ? 0600 : 0);
  const CScratchFolder scratch("vorlane-cli");
  std::string input;
  constexpr int GoodLines = 1000;
  for (int i = 0; i < GoodLines; ++i)
    input += "11.5 10.5\n";
  input += "10.5 10.5\n";
  const std::string in = scratch.Write("in", input);
  const std::string err = scratch.Path("err");
  const std::string asNobody =
    geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  const std::string command = asNobody + "'" + Cli + "' --terrain '" + folder.Dir() +
                              "' --fields height_m < '" + in + "' 2> '" + err + "'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  std::array<char, 4096> buffer;
  for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
    out.append(buffer.data(), n);
  const int status = pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::vector<std::string> lines = Lines(out);
  ASSERT_EQ(lines.size(), std::size_t{GoodLines + 1});
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "200"), GoodLines);
  EXPECT_EQ(lines.back(), "");
  EXPECT_EQ(ReadFile(err), "vorlane-cli: skipped tile N10E010.hgt: cannot be read\n");
}
