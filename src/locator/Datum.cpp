// WGS84 <-> OSGB36 datum shift: seven-parameter Helmert transformation of
// Earth-centred cartesian coordinates at height 0, latitude recovered on the
// target ellipsoid by fixed-point iteration. Degrees in and out.
#include "locator/Locator.h"

#include <cmath>

namespace
{
constexpr long double ArcSecondsPerDegree = 3600.0L;
// Rounds stop once the latitude moves by no more than this (radians).
constexpr double LatitudeConvergenceRad = 1e-8;

// Translations in metres, rotations in arc-seconds, scale as a fraction.
struct CHelmertParameters
{
  double Tx, Ty, Tz;
  double Rx, Ry, Rz;
  double S;
};

constexpr CHelmertParameters Osgb36ToWgs84Parameters = {446.448, -125.157, 542.06,
                                                        0.1502,  0.247,    0.8421, -2.04894e-05};
constexpr CHelmertParameters Wgs84ToOsgb36Parameters = {-446.448, 125.157, -542.06,
                                                        -0.1502,  -0.247,  -0.8421, 2.04894e-05};

struct CEllipsoid
{
  double A;  // semi-major axis, metres
  double E2; // eccentricity squared
};

double ArcSecondsToRadians(double arcSeconds, double degToRad)
{
  return static_cast<double>(static_cast<long double>(arcSeconds) * degToRad *
                             (1.0L / ArcSecondsPerDegree));
}

void Transform(double latitude, double longitude, const CHelmertParameters& h,
               const CEllipsoid& source, const CEllipsoid& target, double degToRad,
               double radToDeg, double& outLatitude, double& outLongitude)
{
  const double rx = ArcSecondsToRadians(h.Rx, degToRad);
  const double ry = ArcSecondsToRadians(h.Ry, degToRad);
  const double rz = ArcSecondsToRadians(h.Rz, degToRad);
  const double scale = 1.0 + h.S;

  const double phi = latitude * degToRad;
  const double lambda = longitude * degToRad;
  const double height = 0.0;
  const double sinPhi = std::sin(phi);
  const double nu = source.A / std::sqrt(1.0 - source.E2 * sinPhi * sinPhi);
  const double x = (nu + height) * std::cos(phi) * std::cos(lambda);
  const double y = (nu + height) * std::cos(phi) * std::sin(lambda);
  const double z = ((1.0 - source.E2) * nu + height) * sinPhi;

  const double x2 = h.Tx + scale * x - rz * y + ry * z;
  const double y2 = h.Ty + rz * x + scale * y - rx * z;
  const double z2 = h.Tz - ry * x + rx * y + scale * z;

  const double lambda2 = std::atan2(y2, x2);
  const double p = std::sqrt(x2 * x2 + y2 * y2);
  double phi2 = std::atan2(z2, p * (1.0 - target.E2));
  double previous = 0.0;
  do
  {
    previous = phi2;
    const double sinPrevious = std::sin(previous);
    const double nu2 = target.A / std::sqrt(1.0 - target.E2 * sinPrevious * sinPrevious);
    phi2 = std::atan2(z2 + target.E2 * nu2 * sinPrevious, p);
  } while (std::fabs(previous - phi2) > LatitudeConvergenceRad);

  outLatitude = phi2 * radToDeg;
  outLongitude = lambda2 * radToDeg;
}
} // namespace

void CLocator::Osgb36ToWgs84(double latitude, double longitude, double& outLatitude,
                             double& outLongitude) const
{
  Transform(latitude, longitude, Osgb36ToWgs84Parameters, {AiryA, AiryE2}, {Wgs84A, Wgs84E2},
            DegToRad, RadToDeg, outLatitude, outLongitude);
}

void CLocator::Osgb36ToWgs84InPlace(double& latitude, double& longitude) const
{
  double lat = 0.0, lon = 0.0;
  Osgb36ToWgs84(latitude, longitude, lat, lon);
  latitude = lat;
  longitude = lon;
}

void CLocator::Wgs84ToOsgb36(double latitude, double longitude, double& outLatitude,
                             double& outLongitude) const
{
  Transform(latitude, longitude, Wgs84ToOsgb36Parameters, {Wgs84A, Wgs84E2}, {AiryA, AiryE2},
            DegToRad, RadToDeg, outLatitude, outLongitude);
}

void CLocator::Wgs84ToOsgb36InPlace(double& latitude, double& longitude) const
{
  double lat = 0.0, lon = 0.0;
  Wgs84ToOsgb36(latitude, longitude, lat, lon);
  latitude = lat;
  longitude = lon;
}
