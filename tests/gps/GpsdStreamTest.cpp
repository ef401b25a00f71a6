// gpsd's JSON stream read line by line: fixes, the loss of a fix once, the
// satellites used, and lines that are dropped, however the bytes are cut.
#include "gps/GpsdStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
const std::string Fix3d =
    R"({"class":"TPV","device":"/dev/pts/3","mode":3,"time":"2026-12-17T12:00:00.000Z","lat":51.532,"lon":-0.12,"altHAE":92.0})";
const std::string Fix2d = R"({"class":"TPV","device":"/dev/pts/3","mode":2,"lat":-33.86,"lon":151.21})";
const std::string NoFix = R"({"class":"TPV","device":"/dev/pts/3","mode":1})";
const std::string Sky =
    R"({"class":"SKY","device":"/dev/pts/3","satellites":[{"PRN":4,"el":40,"az":80,"ss":30,"used":true},{"PRN":5,"el":20,"az":10,"ss":25,"used":true},{"PRN":9,"el":5,"az":300,"ss":10,"used":false}]})";
const std::string Version = R"({"class":"VERSION","release":"3.22","rev":"3.22","proto_major":3,"proto_minor":14})";

std::vector<CGpsReport> Feed(CGpsdStream& stream, const std::vector<std::string>& pieces)
{
  std::vector<CGpsReport> reports;
  for (const std::string& piece : pieces)
    stream.Feed(piece, [&](const CGpsReport& report) { reports.push_back(report); });
  return reports;
}
} // namespace

TEST(GpsdStream, FixesAndTheLossOfAFix)
{
  CGpsdStream stream;
  const auto reports = Feed(stream, {Version + "\n", Fix3d + "\n", Sky + "\n", Fix2d + "\r\n", NoFix + "\n",
                                     NoFix + "\n", Fix3d + "\n"});
  ASSERT_EQ(reports.size(), 4u);
  EXPECT_TRUE(reports[0].Fix);
  EXPECT_EQ(reports[0].Mode, 3);
  EXPECT_DOUBLE_EQ(reports[0].Latitude, 51.532);
  EXPECT_DOUBLE_EQ(reports[0].Longitude, -0.12);
  EXPECT_EQ(reports[0].SatellitesUsed, -1); // no sky report yet
  EXPECT_TRUE(reports[1].Fix);
  EXPECT_EQ(reports[1].Mode, 2);
  EXPECT_DOUBLE_EQ(reports[1].Latitude, -33.86);
  EXPECT_EQ(reports[1].SatellitesUsed, 2);
  // The second report without a fix says nothing new.
  EXPECT_FALSE(reports[2].Fix);
  EXPECT_EQ(reports[2].Mode, 1);
  EXPECT_TRUE(reports[3].Fix);
  EXPECT_EQ(stream.DroppedLines(), 0);
}

TEST(GpsdStream, NoFixAtFirstIsSaidOnce)
{
  CGpsdStream stream;
  const auto reports = Feed(stream, {NoFix + "\n" + NoFix + "\n"});
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_FALSE(reports[0].Fix);
}

TEST(GpsdStream, BytesCutAnywhereGiveTheSameReports)
{
  const std::string whole = Sky + "\n" + Fix3d + "\n" + NoFix + "\n" + Fix2d + "\n";
  for (std::size_t step : {1u, 2u, 7u, 64u, 1000u})
  {
    SCOPED_TRACE(step);
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < whole.size(); at += step)
      pieces.push_back(whole.substr(at, step));
    CGpsdStream stream;
    const auto reports = Feed(stream, pieces);
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].SatellitesUsed, 2);
    EXPECT_FALSE(reports[1].Fix);
    EXPECT_DOUBLE_EQ(reports[2].Longitude, 151.21);
  }
}

TEST(GpsdStream, LinesThatAreNoFixAreDroppedOrPassedOver)
{
  struct CCase
  {
    const char* Why;
    std::string Line;
    int Dropped;
  };
  const CCase cases[] = {
      {"not JSON", "hello gpsd", 1},
      {"a NUL inside", std::string("{\"class\":\"TPV\",\"mode\":3,\0\"lat\":1,\"lon\":2}", 38), 1},
      {"longer than the bound", "{\"class\":\"TPV\",\"x\":\"" + std::string(GpsdLineMaxBytes, 'a') + "\"}", 1},
      {"a position off the globe", R"({"class":"TPV","mode":3,"lat":91.0,"lon":0.0})", 0},
      {"a mode 3 without a position", R"({"class":"TPV","mode":3})", 0},
      {"an unknown class", R"({"class":"NOISE","mode":3,"lat":1.0,"lon":2.0})", 0},
      {"a broken object", R"({"class":"TPV","mode":3,"lat":)", 1},
      {"a position in a nested object", R"({"class":"TPV","mode":3,"x":{"lat":1.0,"lon":2.0}})", 0},
      {"a mode inside a string", R"({"class":"TPV","tag":"\"mode\":3,\"lat\":1,\"lon\":2"})", 0},
  };
  for (const CCase& c : cases)
  {
    SCOPED_TRACE(c.Why);
    CGpsdStream stream;
    // A good fix after each: the stream goes on.
    const auto reports = Feed(stream, {c.Line + "\n", Fix2d + "\n"});
    EXPECT_EQ(stream.DroppedLines(), c.Dropped);
    ASSERT_FALSE(reports.empty());
    EXPECT_TRUE(reports.back().Fix);
    EXPECT_DOUBLE_EQ(reports.back().Latitude, -33.86);
    for (const CGpsReport& report : reports)
    {
      if (report.Fix)
      {
        EXPECT_DOUBLE_EQ(report.Latitude, -33.86);
      }
    }
  }
}
