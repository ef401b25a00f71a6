#include "paths/Horizon.h"
#include "paths/Path.h"
#include "terrain/TerrainSources.h"
#include "terrain/TileFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace
{
constexpr double Pi = std::numbers::pi;
constexpr double RadiusM = 6378160.0;
constexpr int Posts = 1201;
constexpr int TileSouth = 49;
constexpr int TileWest = -124;

// Smooth hills and one mountain south-east of the tile's middle.
double Hills(double lat, double lon)
{
  const double dLat = (lat - 49.40) * 111.0;
  const double dLon = (lon + 123.35) * 72.6;
  return 300.0 + 200.0 * std::sin(lat * 70.0) * std::cos(lon * 50.0) +
         1500.0 * std::exp(-(dLat * dLat + dLon * dLon) / 8.0);
}

// The whole metres the tile stores for the post nearest (lat, lon) on its grid.
int Post(int row, int col)
{
  return static_cast<int>(Hills(TileSouth + 1.0 - static_cast<double>(row) / (Posts - 1),
                                TileWest + static_cast<double>(col) / (Posts - 1)));
}

// Bilinear between the four posts, worked out here from the posts themselves.
double PlainHeight(double lat, double lon)
{
  const double y = (TileSouth + 1.0 - lat) * (Posts - 1);
  const double x = (lon - TileWest) * (Posts - 1);
  const int r = static_cast<int>(std::floor(y));
  const int c = static_cast<int>(std::floor(x));
  const double fy = y - r;
  const double fx = x - c;
  return (1 - fy) * ((1 - fx) * Post(r, c) + fx * Post(r, c + 1)) +
         fy * ((1 - fx) * Post(r + 1, c) + fx * Post(r + 1, c + 1));
}

// Plain spherical trig: the point km from (lat, lon) on a bearing.
void Destination(double lat, double lon, double bearing, double km, double& toLat, double& toLon)
{
  const double p = lat * Pi / 180, l = lon * Pi / 180, b = bearing * Pi / 180;
  const double a = km * 1000.0 / RadiusM;
  const double p2 = std::asin(std::sin(p) * std::cos(a) + std::cos(p) * std::sin(a) * std::cos(b));
  const double l2 =
      l + std::atan2(std::sin(b) * std::sin(a) * std::cos(p), std::cos(a) - std::sin(p) * std::sin(p2));
  toLat = p2 * 180 / Pi;
  toLon = l2 * 180 / Pi;
}

// Home's antenna straight up from the centre of a sphere of radius kR, the
// target turned by the central angle: the angle of the sight line above the
// horizontal, from the line's vertical share of its length.
double PlainElevation(double fromM, double toM, double km, double k)
{
  const double r = k * RadiusM;
  const double angle = km * 1000.0 / r;
  const double x = (r + toM) * std::sin(angle);
  const double y = (r + toM) * std::cos(angle) - (r + fromM);
  return std::asin(y / std::hypot(x, y)) * 180 / Pi;
}

CHorizon Compute(const CLocator& home, const CHorizonOptions& options, CTerrainSources& terrain)
{
  CHorizon horizon;
  CProfileOptionError error;
  EXPECT_TRUE(ComputeHorizon(home, options, terrain, horizon, error)) << error.Text();
  return horizon;
}

class CHillFolder : public CTileFolder
{
public:
  CHillFolder()
  {
    std::string bytes;
    for (int r = 0; r < Posts; ++r)
      for (int c = 0; c < Posts; ++c)
      {
        const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(Post(r, c)));
        bytes.push_back(static_cast<char>(v >> 8));
        bytes.push_back(static_cast<char>(v & 0xFF));
      }
    std::ofstream(Path("N49W124.hgt"), std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
};

class CSeaFolder : public CTileFolder
{
public:
  CSeaFolder()
  {
    const std::vector<int> row(41, -9999);
    WriteTile("W020N40", 1.0, 0.0, 0.025, std::vector<std::vector<int>>(41, row));
  }
};
} // namespace

// Every radial against a brute-force search at 5 m over the same posts.
TEST(HorizonTest, MatchesBruteForceOverHills)
{
  CHillFolder folder;
  CTerrainSources terrain(folder.Dir(), ETerrainReading::Cached);
  const double homeLat = 49.5, homeLon = -123.5;
  CHorizonOptions options;
  options.StepDeg = 5;
  options.RangeKm = 30;
  options.Profile.HomeAntennaM = 12;
  options.Profile.EarthFactor = 1.2;
  const CHorizon horizon = Compute(CLocator(homeLat, homeLon), options, terrain);
  ASSERT_EQ(horizon.Radials.size(), 72u);
  const double top = PlainHeight(homeLat, homeLon) + 12;
  EXPECT_NEAR(horizon.AntennaTopM, top, 0.01);
  EXPECT_NEAR(horizon.StepM, 3.0 / 3600 * Pi / 180 * RadiusM, 1.0); // the posts' spacing

  double mountainRadial = -1;
  double mountainElevation = -90;
  for (const CHorizonRadial& radial : horizon.Radials)
  {
    double best = -90, bestKm = 0;
    for (double km = 0.005; km <= 30.0 + 1e-9; km += 0.005)
    {
      double lat = 0, lon = 0;
      Destination(homeLat, homeLon, radial.AzimuthDeg, km, lat, lon);
      const double e = PlainElevation(top, PlainHeight(lat, lon), km, 1.2);
      if (e > best)
        best = e, bestKm = km;
    }
    SCOPED_TRACE("azimuth " + std::to_string(radial.AzimuthDeg));
    // Neither sampling hits every crest exactly; k taken as 1 would be 0.01
    // degrees off at 15 km, as would a metre's error 6 km away.
    EXPECT_LE(radial.ElevationDeg, best + 2e-3);
    EXPECT_GE(radial.ElevationDeg, best - 0.02);
    if (radial.ElevationDeg > 0.5) // a clear peak: the same place
    {
      EXPECT_NEAR(radial.DistanceKm, bestKm, 0.5);
    }
    // The point reported is the one at its distance, and sets that angle.
    double lat = 0, lon = 0;
    Destination(homeLat, homeLon, radial.AzimuthDeg, radial.DistanceKm, lat, lon);
    EXPECT_NEAR(radial.Latitude, lat, 1e-7);
    EXPECT_NEAR(radial.Longitude, lon, 1e-7);
    EXPECT_NEAR(radial.ElevationDeg,
                PlainElevation(top, PlainHeight(lat, lon), radial.DistanceKm, 1.2), 1e-6);
    EXPECT_EQ(radial.Ground, EHorizonGround::Land);
    EXPECT_FALSE(radial.Incomplete);
    EXPECT_FALSE(radial.AllSea);
    if (radial.ElevationDeg > mountainElevation)
      mountainElevation = radial.ElevationDeg, mountainRadial = radial.AzimuthDeg;
  }
  // The mountain, 15.5 km off on 135 degrees, stands highest of all.
  EXPECT_NEAR(mountainRadial, 135, 2.6);
  EXPECT_GT(mountainElevation, 5.0);
}

// Over a flat sea the horizon is the textbook dip, -sqrt(2h/kR), where the
// radio horizon lies, sqrt(2hkR) away.
TEST(HorizonTest, SeaHorizonIsTheDip)
{
  CSeaFolder sea;
  CTerrainSources terrain(sea.Dir(), ETerrainReading::Cached);
  const struct
  {
    double AntennaM;
    double K;
  } cases[] = {{10, 4.0 / 3}, {100, 4.0 / 3}, {10, 1.0}, {30, 2.0}};
  for (const auto& c : cases)
  {
    CHorizonOptions options;
    options.StepDeg = 30;
    options.RangeKm = 50;
    options.Profile.HomeAntennaM = c.AntennaM;
    options.Profile.EarthFactor = c.K;
    const CHorizon horizon = Compute(CLocator(0.5, 0.5), options, terrain);
    ASSERT_EQ(horizon.Radials.size(), 12u);
    const double radius = c.K * RadiusM;
    const double dip = -std::sqrt(2 * c.AntennaM / radius) * 180 / Pi;
    const double reachKm = std::sqrt(2 * c.AntennaM * radius) / 1000;
    for (const CHorizonRadial& radial : horizon.Radials)
    {
      EXPECT_NEAR(radial.ElevationDeg, dip, 1e-4) << c.AntennaM << " m, k " << c.K;
      EXPECT_NEAR(radial.DistanceKm, reachKm, 1.0) << c.AntennaM << " m, k " << c.K;
      EXPECT_EQ(radial.Ground, EHorizonGround::Sea);
      EXPECT_TRUE(radial.AllSea);
      EXPECT_FALSE(radial.Incomplete);
    }
  }
}

TEST(HorizonTest, NoTerrainIsSaid)
{
  CTileFolder empty;
  CTerrainSources terrain(empty.Dir(), ETerrainReading::Cached);
  CHorizonOptions options;
  options.RangeKm = 20;
  const CHorizon horizon = Compute(CLocator(10.0, 10.0), options, terrain);
  ASSERT_EQ(horizon.Radials.size(), 360u);
  EXPECT_FALSE(horizon.HomeHasHeight);
  for (const CHorizonRadial& radial : horizon.Radials)
  {
    EXPECT_TRUE(radial.Incomplete);
    EXPECT_EQ(radial.Ground, EHorizonGround::None);
    EXPECT_FALSE(radial.AllSea);
  }
  EXPECT_STREQ(HorizonGroundText(EHorizonGround::None), "none");
}

TEST(HorizonTest, RadialsAndRefusals)
{
  CTileFolder empty;
  CTerrainSources terrain(empty.Dir(), ETerrainReading::Cached);
  const CLocator home(10.0, 10.0);
  const struct
  {
    double StepDeg;
    std::size_t Radials;
    double LastDeg;
  } counts[] = {{1, 360, 359}, {0.5, 720, 359.5}, {7, 52, 357}, {90, 4, 270}, {0.1, 3600, 359.9}};
  for (const auto& c : counts)
  {
    CHorizonOptions options;
    options.StepDeg = c.StepDeg;
    options.RangeKm = 1;
    const CHorizon horizon = Compute(home, options, terrain);
    ASSERT_EQ(horizon.Radials.size(), c.Radials) << c.StepDeg;
    EXPECT_NEAR(horizon.Radials.back().AzimuthDeg, c.LastDeg, 1e-9);
  }

  const struct
  {
    double StepDeg;
    double RangeKm;
    double AntennaM;
    double K;
    EProfileField Field;
  } refused[] = {
      {0.05, 100, 10, 4.0 / 3, EProfileField::Step},  {91, 100, 10, 4.0 / 3, EProfileField::Step},
      {1, 0, 10, 4.0 / 3, EProfileField::Step},       {1, 1001, 10, 4.0 / 3, EProfileField::Step},
      {1, NAN, 10, 4.0 / 3, EProfileField::Step},     {1, 100, 0, 4.0 / 3, EProfileField::HomeAntenna},
      {1, 100, 10, 0.01, EProfileField::EarthFactor},
  };
  for (const auto& c : refused)
  {
    CHorizonOptions options;
    options.StepDeg = c.StepDeg;
    options.RangeKm = c.RangeKm;
    options.Profile.HomeAntennaM = c.AntennaM;
    options.Profile.EarthFactor = c.K;
    CHorizon horizon;
    CProfileOptionError error;
    EXPECT_FALSE(ComputeHorizon(home, options, terrain, horizon, error));
    EXPECT_EQ(error.Field, c.Field) << c.StepDeg << " " << c.RangeKm;
    EXPECT_FALSE(error.Why.empty());
  }
}

TEST(HorizonTest, ProgressCountsAndStops)
{
  CTileFolder empty;
  CTerrainSources terrain(empty.Dir(), ETerrainReading::Cached);
  CHorizonOptions options;
  options.StepDeg = 10;
  options.RangeKm = 1;
  std::vector<int> seen;
  CHorizon horizon;
  CProfileOptionError error;
  EXPECT_TRUE(ComputeHorizon(CLocator(1, 1), options, terrain, horizon, error, [&](int done, int total) {
    EXPECT_EQ(total, 36);
    seen.push_back(done);
    return true;
  }));
  ASSERT_EQ(seen.size(), 37u);
  EXPECT_EQ(seen.front(), 0);
  EXPECT_EQ(seen.back(), 36);

  EXPECT_FALSE(ComputeHorizon(CLocator(1, 1), options, terrain, horizon, error,
                              [](int done, int) { return done < 5; }));
  EXPECT_FALSE(error.IsError()); // stopped, not refused
  EXPECT_EQ(horizon.Radials.size(), 5u);
}
