/*
 * Tests ComputeProfile, which samples terrain from CTerrainSources along the great circle between
 * two CLocator points, one sample per step. For each sample it fills distance, position, terrain,
 * earth bulge, line of sight, Fresnel radius and clearance, and for the whole path it fills a
 * verdict, the worst sample and the terrain sources used. The tests also cover the option texts
 * and checks (ReadPositiveNumber, ReadProfileOption, CheckProfileOptions) and the choice of step
 * (DefaultProfileStep). Terrain comes from generated scratch tiles (a 1 by 1 degree sea tile, a
 * rising .hgt ramp), from an empty folder, or from the demo data folder. Compute wraps
 * ComputeProfile and expects it to succeed.
 */
#include "paths/Path.h"
#include "paths/Profile.h"
#include "terrain/TerrainSources.h"
#include "terrain/TileFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <string>

namespace
{
// VORLANE_DATA_DIR is a macro that the build must define. The tests using DataDir read the demo
// tiles there.
const std::string DataDir = VORLANE_DATA_DIR;

// The point `km` from (lat, lon) due east along the great circle.
CLocator EastOf(double lat, double lon, double km)
{
  const CLocator start(lat, lon);
  // The second point does not matter, because GetDestination uses only the start.
  const CPath path(start, start);
  double la = 0;
  double lo = 0;
  path.GetDestination(90.0, km, la, lo);
  return CLocator(la, lo);
}

// A GTOPO30 tile of nothing but sea around 0-1 N, 0-1 E.
class CSeaFolder : public CTileFolder
{
public:
  // The tile has 41 by 41 posts at 0.025 degree spacing, so 40 intervals span exactly 1 degree.
  // Every post is -9999, which the profile reads as sea at height 0.
  CSeaFolder()
  {
    const std::vector<int> row(41, -9999);
    WriteTile("W020N40", 1.0, 0.0, 0.025, std::vector<std::vector<int>>(41, row));
  }
};

// A failure is reported with the error text, but the profile is still returned so that the calling
// test can carry on.
CProfile Compute(const CLocator& home, const CLocator& other, const CProfileOptions& options,
                 CTerrainSources& terrain)
{
  CProfile profile;
  CProfileOptionError error;
  EXPECT_TRUE(ComputeProfile(home, other, options, terrain, profile, error)) << error.Text();
  return profile;
}

// A 3 arc-second SRTM tile over (south..south+1, west..west+1) rising 1 m
// a post northwards: bilinear terrain is then exactly 1200 m a degree of
// latitude above the tile's southern edge, fractions of a metre included.
void WriteRampHgt(const CScratchFolder& folder, const std::string& name)
{
  // 1201 posts per side give 1200 intervals over a degree, that is 3 arc-seconds. Row 0 is the
  // northern edge, so heights run from 1200 m in the north to 0 m in the south. Each post is
  // written as two bytes, high byte first.
  constexpr int Posts = 1201;
  std::string bytes;
  for (int row = 0; row < Posts; ++row)
  {
    const auto height = static_cast<std::uint16_t>(Posts - 1 - row);
    for (int col = 0; col < Posts; ++col)
    {
      bytes.push_back(static_cast<char>(height >> 8));
      bytes.push_back(static_cast<char>(height & 0xFF));
    }
  }
  // The temporary stream is flushed and closed at the end of this full expression, before the
  // terrain source opens the file.
  std::ofstream(folder.Path(name), std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

const CProfileSample& Middle(const CProfile& profile)
{
  // size / 2 is the middle index: 5 of 11 samples, or 1 of 3.
  return profile.Samples[profile.Samples.size() / 2];
}
} // namespace

// Textbook figures: Fresnel radius and bulge at mid-path, and three sea paths.
TEST(ProfileTest, TextbookFigures)
{
  CSeaFolder sea;
  CTerrainSources terrain(sea.Dir(), ETerrainReading::Cached);
  const CLocator home(0.5, 0.1);

  CProfileOptions fresnel;
  fresnel.FrequencyMHz = 915;
  fresnel.StepM = 1000;
  // 10 km at a 1000 m step gives 10 intervals and 11 samples, with the middle at 5 km. The Fresnel
  // radius is sqrt(λ·d1·d2/d), with λ = 299792458 / 915e6 ≈ 0.3276 m, so sqrt(0.3276 × 2500) ≈
  // 28.6 m.
  const CProfile ten = Compute(home, EastOf(0.5, 0.1, 10), fresnel, terrain);
  ASSERT_EQ(ten.Samples.size(), 11u);
  EXPECT_NEAR(Middle(ten).DistanceKm, 5.0, 1e-9);
  EXPECT_NEAR(Middle(ten).FresnelM, 28.6, 0.05);

  CProfileOptions bulge; // k = 4/3
  bulge.StepM = 5000;
  // The bulge is d1·d2 / (2kR): 25000² / (2 × 4/3 × 6378160) ≈ 36.7 m at the middle of 50 km.
  const CProfile fifty = Compute(home, EastOf(0.5, 0.1, 50), bulge, terrain);
  ASSERT_EQ(fifty.Samples.size(), 11u);
  EXPECT_NEAR(Middle(fifty).BulgeM, 36.7, 0.05);

  // At 144 MHz, λ ≈ 2.08 m. Over 20 km the middle bulge is 10000² / 17008427 ≈ 5.9 m, leaving 4.1
  // m under a Fresnel radius of about 102 m, which is short of 0.6 × 102. Over 30 km the bulge is
  // 13.2 m, which is above the 10 m antennas. Each 10 m antenna sees sqrt(2kR·10) ≈ 13.04 km,
  // giving the 26.1 km horizon.
  const struct
  {
    double Km;
    double AntennaM;
    double FrequencyMHz;
    EProfileVerdict Verdict;
    const char* Why;
  } cases[] = {
      {20, 100, 10000, EProfileVerdict::Clear, "high antennas, tiny Fresnel zone"},
      {20, 10, 144, EProfileVerdict::FresnelObstructed, "4.1 m over the 5.9 m bulge < 0.6 x 102 m"},
      {30, 10, 144, EProfileVerdict::Blocked, "beyond the 26.1 km radio horizon"},
  };
  for (const auto& c : cases)
  {
    CProfileOptions options;
    options.HomeAntennaM = options.OtherAntennaM = c.AntennaM;
    options.FrequencyMHz = c.FrequencyMHz;
    options.StepM = 100;
    const CProfile profile = Compute(home, EastOf(0.5, 0.1, c.Km), options, terrain);
    EXPECT_EQ(profile.Verdict, c.Verdict) << c.Why;
    EXPECT_FALSE(profile.Incomplete);
    EXPECT_TRUE(Middle(profile).Sea);
    EXPECT_EQ(Middle(profile).TerrainM, 0);
    // Only the 20 km, 10 m case has worked middle figures to check.
    if (c.Km == 20 && c.AntennaM == 10)
    {
      EXPECT_NEAR(Middle(profile).BulgeM, 5.9, 0.05);
      EXPECT_NEAR(Middle(profile).ClearanceM, 4.1, 0.05);
      EXPECT_NEAR(Middle(profile).FresnelM, 102, 0.5);
      // The worst point is the middle, where the bulge is highest.
      EXPECT_NEAR(profile.Samples[static_cast<std::size_t>(profile.Worst)].DistanceKm, 10.0, 0.1);
    }
  }
  EXPECT_STREQ(VerdictText(EProfileVerdict::FresnelObstructed), "Fresnel obstructed");
}

// The whole profile against a plain loop of its own over the demo tile:
// haversine length, points by the destination formula, the textbook terms.
TEST(ProfileTest, MatchesPlainLoopOverDemoTile)
{
  // A second, separate source feeds the reference loop, so its heights are not read through the
  // instance the profile used.
  CTerrainSources terrain(DataDir, ETerrainReading::Cached);
  CTerrainSources plainTerrain(DataDir, ETerrainReading::Cached);
  const double lat1 = 49.21892, lon1 = -124.58333; // a summit on Vancouver Island
  const double lat2 = 48.01637, lon2 = -123.68333; // a ridge of the Olympics
  CProfileOptions options;
  options.HomeAntennaM = 15;
  options.OtherAntennaM = 5;
  options.FrequencyMHz = 432;
  options.EarthFactor = 1.2;
  options.StepM = 250;
  const CProfile profile = Compute(CLocator(lat1, lon1), CLocator(lat2, lon2), options, terrain);

  // r is the test's earth radius in metres.
  const double r = 6378160.0, pi = std::acos(-1.0), rad = pi / 180;
  const double p1 = lat1 * rad, p2 = lat2 * rad, dl = (lon2 - lon1) * rad;
  // Haversine: a = sin²(Δφ/2) + cos φ1 · cos φ2 · sin²(Δλ/2), and the length is 2r·asin(√a).
  const double a = std::pow(std::sin((p2 - p1) / 2), 2) +
                   std::cos(p1) * std::cos(p2) * std::pow(std::sin(dl / 2), 2);
  const double length = 2 * r * std::asin(std::sqrt(a));
  // This is the initial bearing of the great circle, used below by the destination formula.
  const double theta = std::atan2(std::sin(dl) * std::cos(p2),
                                  std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl));
  // n intervals give n + 1 samples. The last interval may be shorter than 250 m, which is why the
  // distance is capped with min below.
  const int n = static_cast<int>(std::ceil(length / 250));
  ASSERT_EQ(profile.Samples.size(), static_cast<std::size_t>(n + 1));
  EXPECT_NEAR(profile.LengthKm * 1000, length, 1e-6);

  std::vector<double> ground(n + 1); // as interpolated
  std::vector<int> whole(n + 1);      // as the texts give it
  std::vector<double> lats(n + 1), lons(n + 1);
  for (int i = 0; i <= n; ++i)
  {
    const double d = std::min(i * 250.0, length), delta = d / r;
    // The destination formula gives the sample's position at angular distance delta along bearing
    // theta.
    const double la = std::asin(std::sin(p1) * std::cos(delta) +
                                std::cos(p1) * std::sin(delta) * std::cos(theta));
    const double lo = lon1 * rad + std::atan2(std::sin(theta) * std::sin(delta) * std::cos(p1),
                                              std::cos(delta) - std::sin(p1) * std::sin(la));
    lats[i] = la / rad;
    lons[i] = lo / rad;
    const CTerrainHeight height = plainTerrain.GetHeight(lats[i], lons[i]);
    const int h = height.Height;
    // -10000 would mean the point lies off every tile. -9999 is sea, which is taken as height 0 in
    // both the whole-metre and the interpolated ground.
    ASSERT_NE(h, -10000) << "the path stays on the tile";
    whole[i] = h == -9999 ? 0 : h;
    ground[i] = h == -9999 ? 0 : height.Interpolated;
  }
  // Line-of-sight ends are ground plus 15 m at home and plus 5 m at the other end. At 432 MHz, λ ≈
  // 0.694 m.
  const double top1 = ground[0] + 15, top2 = ground[n] + 5, lambda = 299792458.0 / 432e6;
  // The starting value is huge, so the first real share replaces it.
  double worstShare = 1e300;
  bool below = false, shortOfShare = false, sawSea = false;
  for (int i = 0; i <= n; ++i)
  {
    const CProfileSample& s = profile.Samples[static_cast<std::size_t>(i)];
    const double d1 = std::min(i * 250.0, length), d2 = length - d1;
    // The bulge uses k = 1.2, as set in the options.
    const double bulge = d1 * d2 / (2 * 1.2 * r);
    const double sight = top1 + (top2 - top1) * d1 / length;
    const double fresnel = std::sqrt(lambda * d1 * d2 / length);
    const double clearance = sight - ground[i] - bulge;
    SCOPED_TRACE("sample " + std::to_string(i));
    EXPECT_NEAR(s.DistanceKm * 1000, d1, 1e-6);
    EXPECT_NEAR(s.Latitude, lats[i], 1e-9);
    EXPECT_NEAR(s.Longitude, lons[i], 1e-9);
    EXPECT_EQ(s.TerrainM, whole[i]);
    EXPECT_NEAR(s.GroundM, ground[i], 1e-6);
    EXPECT_NEAR(s.BulgeM, bulge, 1e-6);
    EXPECT_NEAR(s.SightM, sight, 1e-6);
    EXPECT_NEAR(s.FresnelM, fresnel, 1e-6);
    EXPECT_NEAR(s.ClearanceM, clearance, 1e-6);
    sawSea = sawSea || s.Sea;
    below = below || clearance < 0;
    // The Fresnel radius is 0 at both ends, where d1 or d2 is 0, so the share is defined only
    // inside the path.
    if (fresnel > 0)
    {
      EXPECT_NEAR(s.ClearanceShare, clearance / fresnel, 1e-9);
      shortOfShare = shortOfShare || clearance < 0.6 * fresnel;
      worstShare = std::min(worstShare, clearance / fresnel);
    }
  }
  EXPECT_TRUE(sawSea) << "the path crosses the Strait of Juan de Fuca";
  // Blocked if any clearance is negative; otherwise FresnelObstructed if any clearance is below
  // 0.6 of its Fresnel radius; otherwise Clear.
  EXPECT_EQ(profile.Verdict, below          ? EProfileVerdict::Blocked
                             : shortOfShare ? EProfileVerdict::FresnelObstructed
                                            : EProfileVerdict::Clear);
  // Worst must index the sample with the lowest clearance share.
  EXPECT_NEAR(profile.Samples[static_cast<std::size_t>(profile.Worst)].ClearanceShare,
                   worstShare, 1e-9);
  ASSERT_EQ(profile.Sources.size(), 1u);
  EXPECT_EQ(profile.Sources[0], "GTOPO30 W140N90");
}

// Odd paths: the ends are the given points and the length is CPath's range.
TEST(ProfileTest, OddPaths)
{
  CScratchFolder empty;
  // With an empty folder there is no terrain at all, so every profile here must be marked
  // Incomplete.
  CTerrainSources terrain(empty.Dir(), ETerrainReading::Cached);
  const struct
  {
    CLocator Home;
    CLocator Other;
    const char* Why;
  } cases[] = {
      {CLocator(10, 179.9), CLocator(10.5, -179.8), "across the 180 meridian"},
      {CLocator(89.9, 0), CLocator(89.9, 180), "over the North Pole"},
      {CLocator(51, 0), CLocator(-40, 170), "longer than half the earth: the short way"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.Why);
    CProfileOptions options;
    options.StepM = 1000;
    const CProfile profile = Compute(c.Home, c.Other, options, terrain);
    double range = 0, bearing = 0;
    CPath(c.Home, c.Other).GetRangeAndBearing(range, bearing);
    // LengthKm must be exactly CPath's range, not a separate computation.
    EXPECT_DOUBLE_EQ(profile.LengthKm, range);
    // Every range must be below half the circumference, π × 6378.16 ≈ 20037.7 km, so even the
    // third path is taken the short way.
    EXPECT_LT(range, 6378.16 * std::acos(-1.0));
    // A 1 km step gives ceil(range) intervals and one more sample.
    EXPECT_EQ(profile.Samples.size(), static_cast<std::size_t>(std::ceil(range)) + 1);
    // The last sample must be exactly the given point, compared with EXPECT_EQ, and not a
    // recomputed approximation of it.
    EXPECT_EQ(profile.Samples.back().Latitude, c.Other.GetLatitude());
    EXPECT_EQ(profile.Samples.back().Longitude, c.Other.GetLongitude());
    EXPECT_TRUE(profile.Incomplete) << "no tiles at all";
    // Consecutive samples one step apart along the path, however it wraps.
    for (std::size_t i = 1; i + 1 < profile.Samples.size(); ++i)
    {
      double step = 0, b = 0;
      CPath(CLocator(profile.Samples[i - 1].Latitude, profile.Samples[i - 1].Longitude),
            CLocator(profile.Samples[i].Latitude, profile.Samples[i].Longitude))
          .GetRangeAndBearing(step, b);
      ASSERT_NEAR(step, 1.0, 1e-6) << "sample " << i;
    }
  }
  // With default options the path from 89.9,0 to 89.9,180 runs over the pole, so its middle sample
  // lies beside it.
  const CProfile polar = Compute(cases[1].Home, cases[1].Other, {}, terrain);
  EXPECT_GT(Middle(polar).Latitude, 89.99) << "the middle of the polar path is near the pole";

  // From a Home at a pole the samples run down the location's meridian,
  // whatever longitude the pole was given.
  for (const double poleLon : {30.0, -150.0, 180.0})
  {
    const CProfile south = Compute(CLocator(-90, poleLon), CLocator(-89, 45), {}, terrain);
    // Sample 0 is the pole itself, whose longitude is whatever was given, so the check starts at
    // sample 1.
    for (std::size_t i = 1; i < south.Samples.size(); ++i)
      ASSERT_NEAR(south.Samples[i].Longitude, 45.0, 1e-9) << poleLon << ": sample " << i;
  }

  // Zero length: one sample, clear.
  const CProfile same = Compute(CLocator(45, 7), CLocator(45, 7), {}, terrain);
  ASSERT_EQ(same.Samples.size(), 1u);
  EXPECT_EQ(same.Verdict, EProfileVerdict::Clear);
  EXPECT_EQ(same.Worst, 0);
  // At zero distance the bulge is 0 and the sight line starts at ground plus the home antenna, so
  // the clearance equals the default antenna height.
  EXPECT_EQ(same.Samples[0].ClearanceM, DefaultAntennaM);
}

TEST(ProfileTest, BadOptionsAreRefusedNamingTheField)
{
  CScratchFolder empty;
  CTerrainSources terrain(empty.Dir(), ETerrainReading::Cached);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct
  {
    // A pointer to member lets each case set one option on otherwise default options.
    double CProfileOptions::*Member;
    double Value;
    EProfileField Field;
    const char* Word;
  } cases[] = {
      {&CProfileOptions::HomeAntennaM, 0, EProfileField::HomeAntenna, "antenna"},
      {&CProfileOptions::OtherAntennaM, -3, EProfileField::OtherAntenna, "antenna"},
      {&CProfileOptions::FrequencyMHz, nan, EProfileField::Frequency, "frequency"},
      {&CProfileOptions::FrequencyMHz, inf, EProfileField::Frequency, "frequency"},
      {&CProfileOptions::EarthFactor, 0, EProfileField::EarthFactor, "k"},
      {&CProfileOptions::StepM, -10, EProfileField::Step, "step"},
      {&CProfileOptions::StepM, nan, EProfileField::Step, "step"},
  };
  for (const auto& c : cases)
  {
    CProfileOptions options;
    // Only this member is bad, so the error must name this field.
    options.*c.Member = c.Value;
    CProfile profile;
    CProfileOptionError error;
    EXPECT_FALSE(ComputeProfile(CLocator(0, 0), CLocator(0, 1), options, terrain, profile, error));
    EXPECT_EQ(error.Field, c.Field) << error.Text();
    EXPECT_NE(error.Text().find(c.Word), std::string::npos) << error.Text();
  }

  // 100,000 samples are allowed, one more is refused naming the limit.
  const CLocator home(0, 0);
  // 99.999 km at a 1 m step is 99999 intervals, or 100000 samples, which is allowed. 100.001 km
  // needs 100002 samples, which is refused.
  const CLocator other = EastOf(0, 0, 99.999);
  CProfileOptions options;
  options.StepM = 1.0;
  CProfile profile;
  CProfileOptionError error;
  EXPECT_TRUE(ComputeProfile(home, other, options, terrain, profile, error)) << error.Text();
  EXPECT_EQ(profile.Samples.size(), 100000u);
  // The same profile and error objects are reused, and the failing call must overwrite the error.
  EXPECT_FALSE(ComputeProfile(home, EastOf(0, 0, 100.001), options, terrain, profile, error));
  EXPECT_EQ(error.Field, EProfileField::Step);
  EXPECT_NE(error.Text().find("100000"), std::string::npos) << error.Text();
  EXPECT_NE(error.Text().find("raise the step"), std::string::npos) << error.Text();
}

// The default step: the finest tile along the path, GTOPO30's elsewhere,
// never under 10 m, and raised on long paths to stay within the limit.
TEST(ProfileTest, DefaultStep)
{
  CTerrainSources terrain(DataDir, ETerrainReading::Cached);
  ASSERT_FALSE(terrain.FineTiles().empty());
  double finest = 1e9;
  for (const CFineTileInfo& tile : terrain.FineTiles())
    if (tile.Lat0 > 36 && tile.Lat0 <= 37.01 && tile.Lon0 >= -85.01 && tile.Lon0 < -84)
      finest = std::min(finest, tile.DLat * std::acos(-1.0) / 180 * 6378160.0);
  ASSERT_LT(finest, 100.0);

  const CLocator tennessee1(36.3, -84.2), tennessee2(36.4, -84.1);
  const CLocator bc1(49.2, -124.5), bc2(48.5, -123.9);
  // The default step is the finest tile's spacing, but never below 10 m.
  EXPECT_NEAR(DefaultProfileStep(tennessee1, tennessee2, terrain), std::max(finest, 10.0), 1e-9);
  EXPECT_NEAR(DefaultProfileStep(bc1, bc2, terrain), Gtopo30StepM, 1e-9);
  // 30 arc-seconds is (30/3600) × π/180 × 6378160 ≈ 927.6 m.
  EXPECT_NEAR(Gtopo30StepM, 927.6, 0.1);

  CScratchFolder empty;
  CTerrainSources none(empty.Dir(), ETerrainReading::Cached);
  // About 19900 km at 927.6 m needs around 21500 samples, under the limit, so the step stays at
  // GTOPO30's.
  const CProfile half = Compute(CLocator(0, 0), CLocator(0, 179), {}, none);
  EXPECT_NEAR(half.StepM, Gtopo30StepM, 1e-9);
  // Over fine tiles a 10,000 km path would need too many samples: the step grows.
  const CProfile far = Compute(tennessee1, CLocator(-40, 100), {}, terrain);
  // At a fine-tile step of tens of metres, over 10000 km would far exceed MaxProfileSamples, so
  // the step must grow.
  EXPECT_LE(far.Samples.size(), static_cast<std::size_t>(MaxProfileSamples));
}

TEST(ProfileTest, OptionTextsArePositiveNumbersOrFractions)
{
  const struct
  {
    const char* Text;
    bool Reads;
    double Value;
  } cases[] = {
      {"144", true, 144},     {" 1296.5 ", true, 1296.5}, {"4/3", true, 4.0 / 3.0},
      {"1e3", true, 1000},    {"0", false, 0},            {"-10", false, 0},
      {"nan", false, 0},      {"inf", false, 0},          {"1e400", false, 0}, // overflows
      {"144MHz", false, 0},   {"", false, 0},             {"4/0", false, 0},
      {"4/3/2", false, 0},    {"/3", false, 0},           {"1e-320/1e300", false, 0}, // underflows to 0
  };
  for (const auto& c : cases)
  {
    // value starts at -1 and is checked only when the text reads.
    double value = -1;
    EXPECT_EQ(ReadPositiveNumber(c.Text, value), c.Reads) << '"' << c.Text << '"';
    if (c.Reads)
    {
      EXPECT_DOUBLE_EQ(value, c.Value) << c.Text;
    }
  }
}

// Option texts are judged in one place for the window and the command line:
// a text that reads lands in its own member only; one that does not leaves
// the options alone and names the field.
TEST(ProfileTest, OneReaderForOptionTexts)
{
  const struct
  {
    EProfileField Field;
    const char* Text;
    double CProfileOptions::*Member;
    double Value; // when it reads
    const char* Refused; // the whole refusal, when it does not
  } cases[] = {
      {EProfileField::HomeAntenna, "25", &CProfileOptions::HomeAntennaM, 25, nullptr},
      {EProfileField::OtherAntenna, " 2.5 ", &CProfileOptions::OtherAntennaM, 2.5, nullptr},
      {EProfileField::Frequency, "1296", &CProfileOptions::FrequencyMHz, 1296, nullptr},
      {EProfileField::EarthFactor, "6/5", &CProfileOptions::EarthFactor, 1.2, nullptr},
      {EProfileField::Step, "250", &CProfileOptions::StepM, 250, nullptr},
      {EProfileField::HomeAntenna, "", &CProfileOptions::HomeAntennaM, 0,
       "Home's antenna height must be a positive number"},
      {EProfileField::OtherAntenna, "ten", &CProfileOptions::OtherAntennaM, 0,
       "the other antenna height must be a positive number"},
      {EProfileField::Frequency, "144MHz", &CProfileOptions::FrequencyMHz, 0,
       "the frequency must be a positive number"},
      {EProfileField::EarthFactor, "4/0", &CProfileOptions::EarthFactor, 0,
       "k must be a positive number"},
      // 0 means "the default" inside the options, never as a typed step.
      {EProfileField::Step, "0", &CProfileOptions::StepM, 0, "the step must be a positive number"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(std::string(ProfileFieldName(c.Field)) + " \"" + c.Text + "\"");
    CProfileOptions options;
    const CProfileOptions defaults;
    const CProfileOptionError error = ReadProfileOption(c.Field, c.Text, options);
    // Every member other than the target, and every member when the text is refused, must keep its
    // default.
    for (double CProfileOptions::*member :
         {&CProfileOptions::HomeAntennaM, &CProfileOptions::OtherAntennaM,
          &CProfileOptions::FrequencyMHz, &CProfileOptions::EarthFactor, &CProfileOptions::StepM})
      if (member != c.Member || c.Refused != nullptr)
      {
        EXPECT_EQ(options.*member, defaults.*member);
      }
    if (c.Refused == nullptr)
    {
      EXPECT_FALSE(error.IsError()) << error.Text();
      EXPECT_DOUBLE_EQ(options.*c.Member, c.Value);
    }
    else
    {
      EXPECT_EQ(error.Field, c.Field);
      // The whole wording is compared, so any change to the refusal texts breaks this test.
      EXPECT_EQ(error.Text(), c.Refused);
    }
  }
  // The values as checked before a profile: the same words.
  CProfileOptions options;
  options.FrequencyMHz = 0;
  options.EarthFactor = -1;
  // Two options are bad, and the frequency is reported first because it comes earlier in field
  // order.
  const CProfileOptionError first = CheckProfileOptions(options);
  EXPECT_EQ(first.Field, EProfileField::Frequency) << "the first bad option in field order";
  EXPECT_EQ(first.Text(), "the frequency must be a positive number");
  EXPECT_FALSE(CheckProfileOptions({}).IsError());
  EXPECT_STREQ(ProfileFieldUnit(EProfileField::Frequency), "MHz");
  // k has no unit, so its unit text is empty.
  EXPECT_STREQ(ProfileFieldUnit(EProfileField::EarthFactor), "");
}

// Sea is sea at sea level whatever number the tile uses for it: a path over
// a tile whose NODATA is -500 (or 32767) is the path over -9999 sea.
TEST(ProfileTest, ATilesOwnNoDataIsSeaAtSeaLevel)
{
  const CLocator home(0.5, 0.1);
  CProfileOptions options;
  options.HomeAntennaM = options.OtherAntennaM = 10;
  options.FrequencyMHz = 144;
  options.StepM = 100;
  for (const int noData : {-9999, -500, 32767})
  {
    SCOPED_TRACE(noData);
    CTileFolder folder;
    const std::vector<int> row(41, noData);
    // The last argument gives the tile its own no-data value, which must be read as sea at height
    // 0 just like -9999.
    folder.WriteTile("W020N40", 1.0, 0.0, 0.025, std::vector<std::vector<int>>(41, row), noData);
    CTerrainSources terrain(folder.Dir(), ETerrainReading::Cached);
    const CProfile profile = Compute(home, EastOf(0.5, 0.1, 20), options, terrain);
    EXPECT_FALSE(profile.Incomplete);
    for (const CProfileSample& s : profile.Samples)
    {
      EXPECT_TRUE(s.HasHeight);
      EXPECT_TRUE(s.Sea);
      EXPECT_EQ(s.TerrainM, 0);
    }
    // As the textbook sea path: 4.1 m over the 5.9 m bulge.
    EXPECT_EQ(profile.Verdict, EProfileVerdict::FresnelObstructed);
    EXPECT_NEAR(Middle(profile).ClearanceM, 4.1, 0.05);
  }
}

// Ranges of the physical options: both ends allowed, beyond them refused
// with the range in words, the same from a text, from values, and in feet.
TEST(ProfileTest, OptionsOutsidePhysicalRangesAreRefusedWithTheRange)
{
  const std::string antenna = " must be above 0 and at most 10000 metres";
  const std::string frequency = "the frequency must be from 1 to 300000 MHz";
  const std::string k = "k must be from 0.1 to 100";
  const struct
  {
    EProfileField Field;
    const char* Text;
    double CProfileOptions::*Member;
    double Value;
    // Antennas must be above 0 and at most 10000 m, the frequency from 1 to 300000 MHz, and k from
    // 0.1 to 100. For example, 1e5/999 ≈ 100.1 lies just above that limit.
    std::string Refused; // empty: it reads
  } cases[] = {
      {EProfileField::HomeAntenna, "10000", &CProfileOptions::HomeAntennaM, 10000, ""},
      {EProfileField::OtherAntenna, "0.001", &CProfileOptions::OtherAntennaM, 0.001, ""},
      {EProfileField::HomeAntenna, "1e308", &CProfileOptions::HomeAntennaM, 1e308,
       "Home's antenna height" + antenna},
      {EProfileField::OtherAntenna, "1e62", &CProfileOptions::OtherAntennaM, 1e62,
       "the other antenna height" + antenna},
      {EProfileField::OtherAntenna, "10000.01", &CProfileOptions::OtherAntennaM, 10000.01,
       "the other antenna height" + antenna},
      {EProfileField::Frequency, "1", &CProfileOptions::FrequencyMHz, 1, ""},
      {EProfileField::Frequency, "300000", &CProfileOptions::FrequencyMHz, 300000, ""},
      {EProfileField::Frequency, "0.99", &CProfileOptions::FrequencyMHz, 0.99, frequency},
      {EProfileField::Frequency, "1e-300", &CProfileOptions::FrequencyMHz, 1e-300, frequency},
      {EProfileField::Frequency, "300000.5", &CProfileOptions::FrequencyMHz, 300000.5, frequency},
      {EProfileField::EarthFactor, "1/10", &CProfileOptions::EarthFactor, 0.1, ""},
      {EProfileField::EarthFactor, "100", &CProfileOptions::EarthFactor, 100, ""},
      {EProfileField::EarthFactor, "1e-300", &CProfileOptions::EarthFactor, 1e-300, k},
      {EProfileField::EarthFactor, "0.0999", &CProfileOptions::EarthFactor, 0.0999, k},
      {EProfileField::EarthFactor, "1e5/999", &CProfileOptions::EarthFactor, 1e5 / 999, k},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(std::string(ProfileFieldName(c.Field)) + " \"" + c.Text + "\"");
    CProfileOptions read;
    const CProfileOptionError error = ReadProfileOption(c.Field, c.Text, read);
    CProfileOptions given;
    given.*c.Member = c.Value;
    // The same value set directly on the options must be refused by the check with the same field
    // and the same words as the typed text.
    const CProfileOptionError checked = CheckProfileOptions(given);
    if (c.Refused.empty())
    {
      EXPECT_FALSE(error.IsError()) << error.Text();
      EXPECT_FALSE(checked.IsError()) << checked.Text();
      EXPECT_DOUBLE_EQ(read.*c.Member, c.Value);
      continue;
    }
    EXPECT_EQ(error.Field, c.Field);
    EXPECT_EQ(error.Text(), c.Refused);
    // OutOfRange marks a number that reads but falls outside its range, as opposed to a text that
    // does not read.
    EXPECT_TRUE(error.OutOfRange);
    EXPECT_EQ(read.*c.Member, CProfileOptions().*c.Member) << "left as it was";
    EXPECT_EQ(checked.Field, c.Field);
    EXPECT_EQ(checked.Text(), c.Refused);
  }

  // Antenna heights typed in feet are kept in metres, their range in feet.
  CProfileOptions options;
  EXPECT_FALSE(ReadProfileOption(EProfileField::HomeAntenna, "100", options, EHeightUnit::Feet)
                   .IsError());
  // 100 feet × 0.3048 = 30.48 m, stored in metres.
  EXPECT_NEAR(options.HomeAntennaM, 30.48, 1e-5);
  const CProfileOptionError feet =
      ReadProfileOption(EProfileField::OtherAntenna, "32809", options, EHeightUnit::Feet);
  // 10000 m / 0.3048 ≈ 32808.4 feet, so 32808 is the limit in feet and 32809 is refused. The
  // stored value is left at the default.
  EXPECT_EQ(feet.Text(), "the other antenna height must be above 0 and at most 32808 feet");
  EXPECT_EQ(options.OtherAntennaM, DefaultAntennaM);
  // Zero is refused as not positive, before any range check.
  EXPECT_EQ(ReadProfileOption(EProfileField::OtherAntenna, "0", options, EHeightUnit::Feet).Text(),
            "the other antenna height must be a positive number");
  // Only heights are in feet.
  EXPECT_FALSE(ReadProfileOption(EProfileField::Frequency, "300000", options, EHeightUnit::Feet)
                   .IsError());
}

// A step as long as the path or longer still checks its middle: a sea path
// beyond the radio horizon is blocked there, whatever the step.
TEST(ProfileTest, AStepNotShorterThanThePathChecksTheMiddle)
{
  CSeaFolder sea;
  CTerrainSources terrain(sea.Dir(), ETerrainReading::Cached);
  const CLocator home(0.5, 0.1);
  const CLocator other = EastOf(0.5, 0.1, 30);
  // A step of 0 means the default. Steps of 30000 m and more are at least the 30 km length and
  // must be cut down.
  for (const double step : {0.0, 30000.0, 1e6, 1e300})
  {
    SCOPED_TRACE(step);
    CProfileOptions options;
    options.StepM = step;
    CProfile profile;
    CProfileOptionError error;
    ASSERT_TRUE(ComputeProfile(home, other, options, terrain, profile, error)) << error.Text();
    if (step == 0.0)
    {
      EXPECT_FALSE(profile.StepShortened) << "the default step needs no word";
      continue;
    }
    // The step is cut to half the path, 15000 m, giving 3 samples with the middle at 15 km. There
    // the bulge with the default antennas makes the path blocked.
    ASSERT_EQ(profile.Samples.size(), 3u);
    EXPECT_NEAR(profile.Samples[1].DistanceKm, 15.0, 1e-9);
    EXPECT_NEAR(profile.StepM, 15000.0, 1e-6);
    EXPECT_TRUE(profile.StepShortened);
    EXPECT_EQ(profile.Verdict, EProfileVerdict::Blocked) << "beyond the 26.1 km radio horizon";
  }

  // A path shorter than the default step has its middle too.
  CScratchFolder empty;
  CTerrainSources none(empty.Dir(), ETerrainReading::Cached);
  // On an empty folder the default step is GTOPO30's 927.6 m, longer than 0.5 km, so the path
  // still gets a middle sample at 0.25 km. StepShortened stays false because no step was given.
  const CProfile shortPath = Compute(home, EastOf(0.5, 0.1, 0.5), {}, none);
  ASSERT_EQ(shortPath.Samples.size(), 3u);
  EXPECT_NEAR(shortPath.Samples[1].DistanceKm, 0.25, 1e-9);
  EXPECT_FALSE(shortPath.StepShortened);
  // The step is not shortened where it fits.
  CProfileOptions options;
  options.StepM = 10000;
  // 10000 m fits the 30 km path three times, so it is used as given.
  EXPECT_FALSE(Compute(home, other, options, terrain).StepShortened);
}

// Clearances come from the terrain as interpolated, not from its whole
// metres: over an even slope under a straight line of sight the clearance
// is the antenna height less the bulge at every sample, ends included.
TEST(ProfileTest, ClearancesUseTheInterpolatedTerrain)
{
  CScratchFolder folder;
  WriteRampHgt(folder, "N10E010.hgt");
  CTerrainSources terrain(folder.Dir(), ETerrainReading::Cached);
  // Both ends lie on longitude 10.5 on the ramp, about 16.7 km apart, which gives over 160 samples
  // at 100 m. Ground along the path rises linearly with distance, from 120.36 m to 300.84 m, so
  // the straight sight line stays one antenna height above it.
  const CLocator home(10.1003, 10.5), other(10.2507, 10.5);
  CProfileOptions options;
  options.StepM = 100;
  const CProfile profile = Compute(home, other, options, terrain);
  ASSERT_GT(profile.Samples.size(), 100u);
  int fractional = 0;
  for (const CProfileSample& s : profile.Samples)
  {
    SCOPED_TRACE(s.DistanceKm);
    // The ramp gives 1200 m per degree above the tile's southern edge at 10 N.
    const double ground = (s.Latitude - 10.0) * 1200.0;
    ASSERT_TRUE(s.HasHeight);
    // TerrainM is the interpolated ground rounded to whole metres, while the clearance must use
    // the unrounded ground.
    EXPECT_EQ(s.TerrainM, std::lround(ground)) << "whole metres for the texts";
    EXPECT_NEAR(s.ClearanceM, DefaultAntennaM - s.BulgeM, 1e-6);
    EXPECT_NEAR(s.SightM, ground + DefaultAntennaM, 1e-6);
    // Counts samples whose ground is more than 0.2 m from a whole metre, so that rounding would
    // have shown up in the clearances.
    if (std::fabs(ground - std::round(ground)) > 0.2)
      ++fractional;
  }
  EXPECT_GT(fractional, 10) << "the slope must not fall on whole metres";
}
