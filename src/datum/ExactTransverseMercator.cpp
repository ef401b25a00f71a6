#include "datum/ExactTransverseMercator.h"

#include <cmath>
#include <numbers>

// Every expression below keeps PROJ's operands, grouping and order: a change
// that is algebraically neutral (a fused multiply-add, a product reordered)
// moves results by an ulp and breaks the bit-for-bit agreement the tests hold.
// The build compiles this file without contraction into fused operations.

namespace
{
// The factor PROJ reads degrees with.
constexpr double DegToRad = 0.017453292519943296;
// Beyond this (about 150 degrees of arc) the series diverge; PROJ refuses.
constexpr double MaxNormalisedEasting = 2.623395162778;
constexpr double HalfPi = std::numbers::pi / 2.0;
// PROJ's tolerance for a latitude past the pole, and its turn's margin.
constexpr double LatitudeTolerance = 1e-12;
constexpr double LongitudeTolerance = 1e-12;

// Clenshaw's sum of sin(2k B) terms, added to B, with cos 2B and sin 2B given.
double GaussLatitude(const double* coefficients, int count, double b, double cos2b, double sin2b)
{
  double h = 0.0;
  double h2 = 0.0;
  const double twoCos2b = 2 * cos2b;
  const double* p = coefficients + count;
  double h1 = *--p;
  while (p != coefficients)
  {
    h = -h2 + twoCos2b * h1 + *--p;
    h2 = h1;
    h1 = h;
  }
  return b + h * sin2b;
}

// The same sum over a complex argument; the real part is returned and both
// parts are given back.
double ComplexSum(const double* coefficients, int count, double sinR, double cosR, double sinhI,
                  double coshI, double& real, double& imaginary)
{
  const double* p = coefficients + count;
  double r = 2 * cosR * coshI;
  double i = -2 * sinR * sinhI;
  double hr1 = 0.0;
  double hi1 = 0.0;
  double hi = 0.0;
  double hr = *--p;
  while (p != coefficients)
  {
    const double hr2 = hr1;
    const double hi2 = hi1;
    hr1 = hr;
    hi1 = hi;
    hr = -hr2 + r * hr1 - i * hi1 + *--p;
    hi = -hi2 + i * hr1 + r * hi1;
  }
  r = sinR * coshI;
  i = cosR * sinhI;
  real = r * hr - i * hi;
  imaginary = r * hi + i * hr;
  return real;
}

// The real sum, for the origin's northing.
double RealSum(const double* coefficients, int count, double argument)
{
  const double* p = coefficients + count;
  const double r = 2 * std::cos(argument);
  double hr1 = 0.0;
  double hr = *--p;
  while (p != coefficients)
  {
    const double hr2 = hr1;
    hr1 = hr;
    hr = -hr2 + r * hr1 + *--p;
  }
  return std::sin(argument) * hr;
}
} // namespace

CExactTransverseMercator::CExactTransverseMercator(const CTransverseMercatorDefinition& definition)
  : A(definition.SemiMajorAxisMetres),
    ReciprocalA(1. / definition.SemiMajorAxisMetres),
    X0(definition.FalseEastingMetres),
    Y0(definition.FalseNorthingMetres),
    Lambda0(definition.CentralMeridianDeg * DegToRad)
{
  // The third flattening as PROJ derives it from the eccentricity.
  const double e = std::sqrt(definition.EccentricitySquared);
  const double alpha = std::asin(e);
  const double n = std::pow(std::tan(alpha / 2), 2);
  const double phi0 = definition.OriginLatitudeDeg * DegToRad;

  // Geodetic <-> Gaussian latitude, then ellipsoidal <-> spherical
  // Transverse Mercator: the sixth-order series in n.
  double np = n;
  GaussToGeodetic[0] = n * (2 + n * (-2 / 3.0 + n * (-2 + n * (116 / 45.0 + n * (26 / 45.0 + n * (-2854 / 675.0))))));
  GeodeticToGauss[0] = n * (-2 + n * (2 / 3.0 + n * (4 / 3.0 + n * (-82 / 45.0 + n * (32 / 45.0 + n * (4642 / 4725.0))))));
  np *= n;
  GaussToGeodetic[1] = np * (7 / 3.0 + n * (-8 / 5.0 + n * (-227 / 45.0 + n * (2704 / 315.0 + n * (2323 / 945.0)))));
  GeodeticToGauss[1] = np * (5 / 3.0 + n * (-16 / 15.0 + n * (-13 / 9.0 + n * (904 / 315.0 + n * (-1522 / 945.0)))));
  np *= n;
  GaussToGeodetic[2] = np * (56 / 15.0 + n * (-136 / 35.0 + n * (-1262 / 105.0 + n * (73814 / 2835.0))));
  GeodeticToGauss[2] = np * (-26 / 15.0 + n * (34 / 21.0 + n * (8 / 5.0 + n * (-12686 / 2835.0))));
  np *= n;
  GaussToGeodetic[3] = np * (4279 / 630.0 + n * (-332 / 35.0 + n * (-399572 / 14175.0)));
  GeodeticToGauss[3] = np * (1237 / 630.0 + n * (-12 / 5.0 + n * (-24832 / 14175.0)));
  np *= n;
  GaussToGeodetic[4] = np * (4174 / 315.0 + n * (-144838 / 6237.0));
  GeodeticToGauss[4] = np * (-734 / 315.0 + n * (109598 / 31185.0));
  np *= n;
  GaussToGeodetic[5] = np * (601676 / 22275.0);
  GeodeticToGauss[5] = np * (444337 / 155925.0);

  np = n * n;
  Qn = definition.ScaleFactor / (1 + n) * (1 + np * (1 / 4.0 + np * (1 / 64.0 + np / 256.0)));
  EllipsoidalToSpherical[0] =
      n * (-0.5 + n * (2 / 3.0 + n * (-37 / 96.0 + n * (1 / 360.0 + n * (81 / 512.0 + n * (-96199 / 604800.0))))));
  SphericalToEllipsoidal[0] =
      n * (0.5 + n * (-2 / 3.0 + n * (5 / 16.0 + n * (41 / 180.0 + n * (-127 / 288.0 + n * (7891 / 37800.0))))));
  EllipsoidalToSpherical[1] =
      np * (-1 / 48.0 + n * (-1 / 15.0 + n * (437 / 1440.0 + n * (-46 / 105.0 + n * (1118711 / 3870720.0)))));
  SphericalToEllipsoidal[1] =
      np * (13 / 48.0 + n * (-3 / 5.0 + n * (557 / 1440.0 + n * (281 / 630.0 + n * (-1983433 / 1935360.0)))));
  np *= n;
  EllipsoidalToSpherical[2] = np * (-17 / 480.0 + n * (37 / 840.0 + n * (209 / 4480.0 + n * (-5569 / 90720.0))));
  SphericalToEllipsoidal[2] = np * (61 / 240.0 + n * (-103 / 140.0 + n * (15061 / 26880.0 + n * (167603 / 181440.0))));
  np *= n;
  EllipsoidalToSpherical[3] = np * (-4397 / 161280.0 + n * (11 / 504.0 + n * (830251 / 7257600.0)));
  SphericalToEllipsoidal[3] = np * (49561 / 161280.0 + n * (-179 / 168.0 + n * (6601661 / 7257600.0)));
  np *= n;
  EllipsoidalToSpherical[4] = np * (-4583 / 161280.0 + n * (108847 / 3991680.0));
  SphericalToEllipsoidal[4] = np * (34729 / 80640.0 + n * (-3418889 / 1995840.0));
  np *= n;
  EllipsoidalToSpherical[5] = np * (-20648693 / 638668800.0);
  SphericalToEllipsoidal[5] = np * (212378941 / 319334400.0);

  const double z = GaussLatitude(GeodeticToGauss, Order, phi0, std::cos(2 * phi0), std::sin(2 * phi0));
  Zb = -Qn * (z + RealSum(SphericalToEllipsoidal, Order, 2 * z));
}

bool CExactTransverseMercator::Forward(double longitude, double latitude, double& easting,
                                       double& northing) const
{
  // PROJ's checks of the input, for the positions it would wrap or refuse
  // (the wrapping itself is left out: no caller needs it).
  if (!(std::fabs(latitude) - HalfPi <= LatitudeTolerance))
    return false;
  const double lambda = longitude - Lambda0;
  if (!(std::fabs(longitude) < std::numbers::pi + LongitudeTolerance &&
        std::fabs(lambda) < std::numbers::pi + LongitudeTolerance))
    return false;
  const double phi = std::fmax(-HalfPi, std::fmin(HalfPi, latitude));

  double cn = GaussLatitude(GeodeticToGauss, Order, phi, std::cos(2 * phi), std::sin(2 * phi));
  const double sinCn = std::sin(cn);
  const double cosCn = std::cos(cn);
  const double sinCe = std::sin(lambda);
  const double cosCe = std::cos(lambda);
  const double cosCnCosCe = cosCn * cosCe;
  cn = std::atan2(sinCn, cosCnCosCe);
  const double invDenomTanCe = 1. / std::hypot(sinCn, cosCnCosCe);
  const double tanCe = sinCe * cosCn * invDenomTanCe;
  double ce = std::asinh(tanCe);

  // sin 2Cn, cos 2Cn, sinh 2Ce and cosh 2Ce from the values at hand.
  const double twoInvDenom = 2 * invDenomTanCe;
  const double twoInvDenomSquare = twoInvDenom * invDenomTanCe;
  const double tmpR = cosCnCosCe * twoInvDenomSquare;
  const double sinArgR = sinCn * tmpR;
  const double cosArgR = cosCnCosCe * tmpR - 1;
  const double sinhArgI = tanCe * twoInvDenom;
  const double coshArgI = twoInvDenomSquare - 1;

  double dCn = 0.0;
  double dCe = 0.0;
  cn += ComplexSum(SphericalToEllipsoidal, Order, sinArgR, cosArgR, sinhArgI, coshArgI, dCn, dCe);
  ce += dCe;
  if (!(std::fabs(ce) <= MaxNormalisedEasting))
    return false;
  const double y = Qn * cn + Zb;
  const double x = Qn * ce;
  easting = x * A + X0;
  northing = y * A + Y0;
  return std::isfinite(easting) && std::isfinite(northing);
}

bool CExactTransverseMercator::Inverse(double easting, double northing, double& longitude,
                                       double& latitude) const
{
  const double x = (easting - X0) * ReciprocalA;
  const double y = (northing - Y0) * ReciprocalA;
  double cn = (y - Zb) / Qn;
  double ce = x / Qn;
  if (!(std::fabs(ce) <= MaxNormalisedEasting))
    return false;

  const double sinArgR = std::sin(2 * cn);
  const double cosArgR = std::cos(2 * cn);
  const double exp2Ce = std::exp(2 * ce);
  const double halfInvExp2Ce = 0.5 / exp2Ce;
  const double sinhArgI = 0.5 * exp2Ce - halfInvExp2Ce;
  const double coshArgI = 0.5 * exp2Ce + halfInvExp2Ce;

  double dCnIgnored = 0.0;
  double dCe = 0.0;
  cn += ComplexSum(EllipsoidalToSpherical, Order, sinArgR, cosArgR, sinhArgI, coshArgI, dCnIgnored, dCe);
  ce += dCe;

  const double sinCn = std::sin(cn);
  const double cosCn = std::cos(cn);
  const double sinhCe = std::sinh(ce);
  ce = std::atan2(sinhCe, cosCn);
  const double modulusCe = std::hypot(sinhCe, cosCn);
  cn = std::atan2(sinCn, modulusCe);

  // sin 2Cn and cos 2Cn from the values at hand.
  const double tmp = 2 * modulusCe / (sinhCe * sinhCe + 1);
  const double sin2Cn = sinCn * tmp;
  const double cos2Cn = tmp * modulusCe - 1.;
  latitude = GaussLatitude(GaussToGeodetic, Order, cn, cos2Cn, sin2Cn);
  longitude = ce + Lambda0;
  if (!(std::fabs(longitude) < std::numbers::pi + LongitudeTolerance))
    return false;
  return std::isfinite(latitude) && std::isfinite(longitude);
}
