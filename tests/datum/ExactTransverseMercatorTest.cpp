// The Transverse Mercator against PROJ's own "+proj=tmerc", bit for bit, over
// a dense lattice reaching well beyond the National Grid, both ways, for the
// National Grid and for other origins and ellipsoids; and PROJ's refusals.
#include "datum/ExactTransverseMercator.h"
#include "datum/Ostn15.h"
#include "locator/LocatorConstants.h"

#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

namespace
{
constexpr double DegToRad = 0.017453292519943295;

// A definition written as the unit's users hand it to PROJ.
std::string ProjText(const CTransverseMercatorDefinition& d)
{
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text.precision(17);
  text << "+proj=tmerc +lat_0=" << d.OriginLatitudeDeg << " +lon_0=" << d.CentralMeridianDeg
       << " +k=" << d.ScaleFactor << " +x_0=" << d.FalseEastingMetres << " +y_0=" << d.FalseNorthingMetres
       << " +a=" << d.SemiMajorAxisMetres << " +es=" << d.EccentricitySquared;
  return text.str();
}

// How many representable doubles lie between two (0 when identical).
std::uint64_t UlpsApart(double a, double b)
{
  std::int64_t ia = 0;
  std::int64_t ib = 0;
  std::memcpy(&ia, &a, sizeof a);
  std::memcpy(&ib, &b, sizeof b);
  if (ia < 0)
    ia = INT64_MIN - ia;
  if (ib < 0)
    ib = INT64_MIN - ib;
  return ia > ib ? std::uint64_t(ia - ib) : std::uint64_t(ib - ia);
}

class CProj
{
public:
  explicit CProj(const std::string& definition)
    : Context(proj_context_create()), P(proj_create(Context, definition.c_str()))
  {
    // Its refusals are the tests' business, not standard error's.
    proj_log_level(Context, PJ_LOG_NONE);
  }
  ~CProj()
  {
    proj_destroy(P);
    proj_context_destroy(Context);
  }
  CProj(const CProj&) = delete;
  CProj& operator=(const CProj&) = delete;
  bool Ready() const { return P != nullptr; }
  // False where PROJ refuses the position.
  bool Trans(PJ_DIRECTION direction, double a, double b, double& outA, double& outB) const
  {
    proj_errno_reset(P);
    const PJ_COORD out = proj_trans(P, direction, proj_coord(a, b, 0.0, 0.0));
    outA = out.v[0];
    outB = out.v[1];
    return proj_errno(P) == 0 && std::isfinite(outA) && std::isfinite(outB);
  }

private:
  PJ_CONTEXT* Context;
  PJ* P;
};

const CTransverseMercatorDefinition& NationalGrid = NationalGridProjection;

struct CLattice
{
  double SouthDeg, NorthDeg, WestDeg, EastDeg;
  int Rows, Columns;
};

struct CTally
{
  int Compared = 0;
  int Differing = 0;
  int RefusedByOne = 0;
};

// Forward over the lattice, then the inverse of PROJ's own metres: every
// value identical, and each refuses where the other does.
CTally CompareWithProj(const CTransverseMercatorDefinition& definition, const CLattice& lattice)
{
  const CProj proj(ProjText(definition));
  EXPECT_TRUE(proj.Ready()) << ProjText(definition);
  CTally tally;
  if (!proj.Ready())
    return tally;
  const CExactTransverseMercator tm(definition);
  for (int row = 0; row < lattice.Rows; ++row)
    for (int column = 0; column < lattice.Columns; ++column)
    {
      // Irregular fractions, so that no point falls on a round value only.
      const double lat = lattice.SouthDeg + (lattice.NorthDeg - lattice.SouthDeg) *
                                                (row + 0.37 * (column % 3) / 3.0) / lattice.Rows;
      const double lon = lattice.WestDeg + (lattice.EastDeg - lattice.WestDeg) *
                                               (column + 0.61 * (row % 5) / 5.0) / lattice.Columns;
      const double lambda = lon * DegToRad;
      const double phi = lat * DegToRad;
      double x = 0.0, y = 0.0, projX = 0.0, projY = 0.0;
      const bool ours = tm.Forward(lambda, phi, x, y);
      const bool theirs = proj.Trans(PJ_FWD, lambda, phi, projX, projY);
      if (ours != theirs)
      {
        ++tally.RefusedByOne;
        ADD_FAILURE() << "forward " << lat << " " << lon << ": ours " << ours << ", PROJ " << theirs;
        continue;
      }
      if (!ours)
        continue;
      ++tally.Compared;
      if (UlpsApart(x, projX) != 0 || UlpsApart(y, projY) != 0)
      {
        if (++tally.Differing <= 5)
          ADD_FAILURE() << "forward " << lat << " " << lon << ": " << x << " " << y << " vs PROJ "
                        << projX << " " << projY << " (" << UlpsApart(x, projX) << ", "
                        << UlpsApart(y, projY) << " ulps)";
      }
      double backLambda = 0.0, backPhi = 0.0, projLambda = 0.0, projPhi = 0.0;
      const bool oursBack = tm.Inverse(projX, projY, backLambda, backPhi);
      const bool theirsBack = proj.Trans(PJ_INV, projX, projY, projLambda, projPhi);
      if (oursBack != theirsBack)
      {
        ++tally.RefusedByOne;
        ADD_FAILURE() << "inverse " << projX << " " << projY << ": ours " << oursBack << ", PROJ "
                      << theirsBack;
        continue;
      }
      if (!oursBack)
        continue;
      ++tally.Compared;
      if (UlpsApart(backLambda, projLambda) != 0 || UlpsApart(backPhi, projPhi) != 0)
      {
        if (++tally.Differing <= 5)
          ADD_FAILURE() << "inverse " << projX << " " << projY << ": " << backLambda << " " << backPhi
                        << " vs PROJ " << projLambda << " " << projPhi;
      }
    }
  return tally;
}

// The National Grid over the OSTN15 grid's extent (49-61 N, 9 W-2 E) and
// far beyond it, densely (about 1.1 km apart over the grid itself).
TEST(ExactTransverseMercatorTest, NationalGridEqualsPROJBitForBit)
{
  const CLattice lattices[] = {
      {49.0, 61.0, -9.0, 2.0, 1200, 700},  // the grid's extent
      {40.0, 72.0, -30.0, 25.0, 300, 300}, // far beyond it on every side
      {-89.9, 89.9, -88.0, 84.0, 200, 200}, // the whole usable range
  };
  for (const CLattice& lattice : lattices)
  {
    SCOPED_TRACE(std::to_string(lattice.SouthDeg) + ".." + std::to_string(lattice.NorthDeg));
    const CTally tally = CompareWithProj(NationalGrid, lattice);
    EXPECT_GT(tally.Compared, lattice.Rows * lattice.Columns);
    EXPECT_EQ(tally.Differing, 0);
    EXPECT_EQ(tally.RefusedByOne, 0);
    std::printf("national grid %g..%g N: %d values compared, %d differ\n", lattice.SouthDeg,
                lattice.NorthDeg, tally.Compared, tally.Differing);
  }
}

// Other origins, scales and ellipsoids: the constants are derived, not copied.
TEST(ExactTransverseMercatorTest, OtherDefinitionsEqualPROJBitForBit)
{
  const CTransverseMercatorDefinition definitions[] = {
      // Irish Transverse Mercator on GRS80.
      {6378137.0, 0.0066943800229008, 0.99982, 53.5, -8.0, 600000.0, 750000.0},
      // A UTM zone, south, on WGS84.
      {6378137.0, 0.0066943799901413165, 0.9996, 0.0, 33.0, 500000.0, 10000000.0},
      // A very flat ellipsoid and a large scale.
      {6400000.0, 0.05, 1.2, -35.25, 117.125, 0.0, 0.0},
  };
  for (const CTransverseMercatorDefinition& definition : definitions)
  {
    SCOPED_TRACE(ProjText(definition));
    const CLattice lattice{definition.OriginLatitudeDeg - 20.0, definition.OriginLatitudeDeg + 20.0,
                           definition.CentralMeridianDeg - 40.0, definition.CentralMeridianDeg + 40.0,
                           150, 150};
    const CTally tally = CompareWithProj(definition, lattice);
    EXPECT_GT(tally.Compared, lattice.Rows * lattice.Columns);
    EXPECT_EQ(tally.Differing, 0);
    EXPECT_EQ(tally.RefusedByOne, 0);
  }
}

// Where PROJ refuses, so does the unit; no value comes out of a NaN. A
// longitude beyond half a turn, which PROJ would wrap, is refused as well.
TEST(ExactTransverseMercatorTest, RefusesWhatPROJRefuses)
{
  const CExactTransverseMercator tm(NationalGrid);
  const CProj proj(ProjText(NationalGrid));
  ASSERT_TRUE(proj.Ready());
  struct CCase
  {
    const char* What;
    PJ_DIRECTION Direction;
    double A, B; // longitude and latitude (radians), or easting and northing
    bool ProjRefuses = true;
  };
  const CCase cases[] = {
      {"past the north pole", PJ_FWD, 0.0, 1.6},
      {"past the south pole", PJ_FWD, 0.0, -1.6},
      {"beyond 150 degrees of arc", PJ_FWD, 87.9 * DegToRad, 0.0},
      {"beyond half a turn", PJ_FWD, 3.5, 0.5, false},
      {"NaN latitude", PJ_FWD, 0.0, std::nan("")},
      {"NaN longitude", PJ_FWD, std::nan(""), 0.5},
      {"beyond 150 degrees of arc", PJ_INV, 2e7, 0.0},
      {"NaN easting", PJ_INV, std::nan(""), 0.0},
      {"NaN northing", PJ_INV, 0.0, std::nan("")},
  };
  for (const CCase& c : cases)
  {
    double a = 0.0, b = 0.0;
    EXPECT_EQ(!proj.Trans(c.Direction, c.A, c.B, a, b), c.ProjRefuses) << "PROJ itself: " << c.What;
    const bool ours = c.Direction == PJ_FWD ? tm.Forward(c.A, c.B, a, b) : tm.Inverse(c.A, c.B, a, b);
    EXPECT_FALSE(ours) << c.What;
  }
}
} // namespace
