// National Grid Transverse Mercator projection (OSGB36, Airy 1830) and the
// 100 km square letters. Degrees WGS84 outside, metres on the grid.
//
// Source. The projection and its constants are those of the Ordnance Survey's
// "A Guide to Coordinate Systems in Great Britain": Annexe A gives the Airy
// 1830 ellipsoid and the National Grid's projection constants, Annexe C the
// Transverse Mercator formulae with a worked example. The series evaluated
// here are the closed forms of the same projection in J. P. Snyder, "Map
// Projections - A Working Manual" (USGS Professional Paper 1395, 1987),
// chapter 8, "Transverse Mercator", formulas for the ellipsoid: the forward
// series for x and y, the meridian arc M in powers of e^2 (chapter 3), and
// the inverse through the footpoint latitude phi1 found from mu with the
// series in e1 (no iteration, where the guide iterates on M). Within the grid
// they agree with Annexe C to millimetres; NationalGridTest's
// ProjectionReproducesTheOrdnanceSurveyExample checks the guide's worked
// example to 3 mm, and InverseAgreesWithProj checks the inverse against PROJ.
//
// Symbols, here = OS guide (Annexe C) = Snyder:
//   a (AiryA)                 = a            = a        semi-major axis, m
//   e2 (AiryE2)               = e^2          = e^2
//   ep2 (AiryEp2)             = e^2/(1-e^2)  = e'^2
//   e1 (AiryN)                = n = (a-b)/(a+b) = e1    (equal for one ellipsoid)
//   f0 (ScaleFactor)          = F0           = k0       scale on the central meridian
//   OriginLonRad/OriginLonDeg = lambda0      = lambda0  (2 deg W)
//   OriginMeridianArc         = (none)       = M0       arc to phi0 = 49 deg N, m
//   NationalGridFalseEasting  = E0           = false easting (400 km)
//   NationalGridFalseNorthing = N0           = false northing (-100 km)
//   phi, lambda               = phi, lambda  (radians)
//   nu                        = nu           = N        radius of curvature in the prime vertical
//   rho1                      = rho at phi'  = R1       radius of curvature in the meridian
//   t                         = tan^2 phi    = T
//   k                         = eta^2 = nu/rho - 1 = e'^2 cos^2 phi = C
//   aa                        = (lambda - lambda0) cos phi = A
//   m                         = (none)       = M        arc from the equator, m
//   f0 * (m - OriginMeridianArc) = M (the guide's arc counts from phi0 and carries F0)
//   phi1                      = phi' (footpoint latitude) = phi1
//   mu, d                     = (none)       = mu, D
#include "locator/DatumShift.h"
#include "locator/Locator.h"
#include "locator/LocatorConstants.h"

#include <cmath>
#include <cstring>

namespace
{
struct CSquareOffset
{
  char Letter;
  int Easting;  // metres from the false origin
  int Northing; // metres from the false origin
};

// The 500 km squares that hold grid coordinates.
constexpr CSquareOffset MajorSquares[] = {
    {'S', 0, 0},
    {'T', GridMajorSquareMetres, 0},
    {'N', 0, GridMajorSquareMetres},
    {'O', GridMajorSquareMetres, GridMajorSquareMetres},
    {'H', 0, 2 * GridMajorSquareMetres},
    {'J', GridMajorSquareMetres, 2 * GridMajorSquareMetres},
};

// Coefficients of the meridional arc series in e^2.
struct CArcSeries
{
  double A0, A2, A4, A6;
};

constexpr CArcSeries ArcSeries(double e2)
{
  const double e4 = e2 * e2;
  const double e6 = e4 * e2;
  return {1.0 - e2 / 4.0 - 3.0 * e4 / 64.0 - 5.0 * e6 / 256.0,
          3.0 * e2 / 8.0 + 3.0 * e4 / 32.0 + 45.0 * e6 / 1024.0,
          15.0 * e4 / 256.0 + 45.0 * e6 / 1024.0, 35.0 * e6 / 3072.0};
}
} // namespace

namespace
{
// The forward series, from the latitude's sine, cosine and tangent as the
// caller has them. The meridian arc's sines of 2, 4 and 6 phi come from those
// by the double-angle identities: they weigh at most 16 km, so their few ulps
// are far below a micrometre.
void ProjectAngles(const COsgb36Angles& angles, double& easting, double& northing)
{
  constexpr double a = AiryAMetres;
  constexpr double e2 = AiryE2Value;
  constexpr double ep2 = AiryEp2Value;
  constexpr double f0 = NationalGridScaleFactor;
  const double phi = angles.Latitude;
  const double sinPhi = angles.SinLatitude;
  const double cosPhi = angles.CosLatitude;
  const double tanPhi = angles.TanLatitude;
  const double nu = a / std::sqrt(1.0 - e2 * sinPhi * sinPhi);
  const double t = tanPhi * tanPhi;
  const double k = ep2 * cosPhi * cosPhi;
  const double aa = cosPhi * (angles.Longitude - NationalGridOriginLonRad);
  const double sin2Phi = 2.0 * sinPhi * cosPhi;
  const double cos2Phi = (cosPhi - sinPhi) * (cosPhi + sinPhi);
  const double sin4Phi = 2.0 * sin2Phi * cos2Phi;
  const double cos4Phi = (cos2Phi - sin2Phi) * (cos2Phi + sin2Phi);
  const double sin6Phi = sin4Phi * cos2Phi + cos4Phi * sin2Phi;
  constexpr CArcSeries arc = ArcSeries(e2);
  const double m = a * (arc.A0 * phi - arc.A2 * sin2Phi + arc.A4 * sin4Phi - arc.A6 * sin6Phi);

  const double a2 = aa * aa;
  const double a3 = a2 * aa;
  const double a4 = a3 * aa;
  const double a5 = a4 * aa;
  const double a6 = a5 * aa;
  easting =
      f0 * nu * (aa + (1.0 - t + k) * a3 / 6.0 + (5.0 - 18.0 * t + t * t + 72.0 * k - 58.0 * ep2) * a5 / 120.0) +
      NationalGridFalseEastingMetres;
  northing =
      f0 * (m - NationalGridOriginMeridianArcMetres +
            nu * tanPhi *
                (a2 / 2.0 + (5.0 - t + 9.0 * k + 4.0 * k * k) * a4 / 24.0 +
                 (61.0 - 58.0 * t + t * t + 600.0 * k - 330.0 * ep2) * a6 / 720.0)) +
      NationalGridFalseNorthingMetres;
}

// WGS84 degrees to unrounded full grid metres; false off the grid. The
// shift hands the projection radians and the latitude's sine, cosine and
// tangent, so neither degrees nor those functions are worked out again.
bool ProjectOntoGrid(double latitude, double longitude, double& easting, double& northing)
{
  // Written so that a NaN fails too.
  if (!(latitude >= NationalGridMinLatDeg && latitude <= NationalGridMaxLatDeg &&
        longitude >= NationalGridMinLonDeg && longitude <= NationalGridMaxLonDeg))
    return false;
  ProjectAngles(Wgs84ToOsgb36Angles(latitude, longitude), easting, northing);
  return easting >= 0.0 && easting <= NationalGridMaxEastingMetres && northing >= 0.0 &&
         northing <= NationalGridMaxNorthingMetres;
}
} // namespace

int CLocator::LatLonToGrid(double latitude, double longitude, int& eastingInSquare,
                           int& northingInSquare, char letters[3]) const
{
  double easting = 0.0;
  double northing = 0.0;
  if (!ProjectOntoGrid(latitude, longitude, easting, northing))
    return 0;
  GridLettersFromMetres(easting, northing, letters, eastingInSquare, northingInSquare);
  return 1;
}

int CLocator::GetGridMetres(int& easting, int& northing) const
{
  double fullEasting = 0.0;
  double fullNorthing = 0.0;
  if (!ProjectOntoGrid(Latitude, Longitude, fullEasting, fullNorthing))
    return 0;
  // Half up, as GridLettersFromMetres rounds before it splits off the square:
  // the square's corner plus the metres within it are these metres.
  easting = static_cast<int>(std::trunc(fullEasting + 0.5));
  northing = static_cast<int>(std::trunc(fullNorthing + 0.5));
  return 1;
}

void Osgb36ToGridMetres(const CLocator& location, double latitude, double longitude,
                        double& easting, double& northing)
{
  const double phi = latitude * location.DegToRad;
  ProjectAngles({phi, longitude * location.DegToRad, std::sin(phi), std::cos(phi), std::tan(phi)},
                easting, northing);
}

void CLocator::GridToLatLon(double northingInSquare, double eastingInSquare,
                            const char letters[3], double& latitude, double& longitude) const
{
  int squareEasting = 0;
  int squareNorthing = 0;
  MetresFromGridLetters(letters, squareEasting, squareNorthing);
  const double x = eastingInSquare - NationalGridFalseEastingMetres + squareEasting;
  const double y = northingInSquare - NationalGridFalseNorthingMetres + squareNorthing;

  const double a = AiryA;
  const double e2 = AiryE2;
  const double ep2 = AiryEp2;
  const double e1 = AiryN;
  const double f0 = ScaleFactor;
  const CArcSeries arc = ArcSeries(e2);
  const double m = y / f0 + OriginMeridianArc;
  const double mu = m / (a * arc.A0);
  const double e1p2 = e1 * e1;
  const double e1p3 = e1p2 * e1;
  const double e1p4 = e1p3 * e1;
  const double phi1 = mu + (3.0 * e1 / 2.0 - 27.0 * e1p3 / 32.0) * std::sin(2.0 * mu) +
                      (21.0 * e1p2 / 16.0 - 55.0 * e1p4 / 32.0) * std::sin(4.0 * mu) +
                      (151.0 * e1p3 / 96.0) * std::sin(6.0 * mu);

  const double sinPhi1 = std::sin(phi1);
  const double cosPhi1 = std::cos(phi1);
  const double tanPhi1 = std::tan(phi1);
  const double nu1 = a / std::sqrt(1.0 - e2 * sinPhi1 * sinPhi1);
  const double t1 = tanPhi1 * tanPhi1;
  const double k1 = ep2 * cosPhi1 * cosPhi1;
  const double rho1 = a * (1.0 - e2) / std::pow(1.0 - e2 * sinPhi1 * sinPhi1, 1.5);
  const double d = x / (nu1 * f0);
  const double d2 = d * d;
  const double d3 = d2 * d;
  const double d4 = d3 * d;
  const double d5 = d4 * d;
  const double d6 = d5 * d;

  const double phi =
      phi1 - (nu1 * tanPhi1 / rho1) *
                 (d2 / 2.0 - (5.0 + 3.0 * t1 + 10.0 * k1 - 4.0 * k1 * k1 - 9.0 * ep2) * d4 / 24.0 +
                  (61.0 + 90.0 * t1 + 298.0 * k1 + 45.0 * t1 * t1 - 252.0 * ep2 - 3.0 * k1 * k1) * d6 / 720.0);
  const double lambda =
      (d - (1.0 + 2.0 * t1 + k1) * d3 / 6.0 +
       (5.0 - 2.0 * k1 + 28.0 * t1 - 3.0 * k1 * k1 + 8.0 * ep2 + 24.0 * t1 * t1) * d5 / 120.0) /
      cosPhi1;

  latitude = phi * RadToDeg;
  longitude = lambda * RadToDeg + OriginLonDeg;
  Osgb36ToWgs84InPlace(latitude, longitude);
}

void CLocator::GridLettersFromMetres(double easting, double northing, char letters[3],
                                     int& eastingInSquare, int& northingInSquare) const
{
  // Rounded half up by truncation (the grid's metres are not negative); the
  // bounds are tested on the double so that no far value reaches the int.
  const double roundedEasting = std::trunc(easting + 0.5);
  const double roundedNorthing = std::trunc(northing + 0.5);
  if (!(roundedEasting >= 0.0 && roundedEasting < GridLetterTableEastingMetres &&
        roundedNorthing >= 0.0 && roundedNorthing < GridLetterTableNorthingMetres))
  {
    letters[0] = '\0';
    eastingInSquare = 0;
    northingInSquare = 0;
    return;
  }
  const int e = static_cast<int>(roundedEasting);
  const int n = static_cast<int>(roundedNorthing);
  letters[0] = GridSquareLetters[GridFalseOriginSquareIndex + e / GridMajorSquareMetres +
                                 GridSquaresPerSide * (n / GridMajorSquareMetres)];
  letters[1] = GridSquareLetters[(e % GridMajorSquareMetres) / GridMinorSquareMetres +
                                 GridSquaresPerSide * ((n % GridMajorSquareMetres) / GridMinorSquareMetres)];
  letters[2] = '\0';
  eastingInSquare = e % GridMinorSquareMetres;
  northingInSquare = n % GridMinorSquareMetres;
}

void CLocator::MetresFromGridLetters(const char letters[3], int& squareEasting,
                                     int& squareNorthing) const
{
  squareEasting = 0;
  squareNorthing = 0;
  for (const CSquareOffset& square : MajorSquares)
    if (square.Letter == letters[0])
    {
      squareEasting = square.Easting;
      squareNorthing = square.Northing;
    }
  const char* found = std::strchr(GridSquareLetters, letters[1]);
  if (found != nullptr && letters[1] != '\0')
  {
    const int index = static_cast<int>(found - GridSquareLetters);
    squareEasting += (index % GridSquaresPerSide) * GridMinorSquareMetres;
    squareNorthing += (index / GridSquaresPerSide) * GridMinorSquareMetres;
  }
}
