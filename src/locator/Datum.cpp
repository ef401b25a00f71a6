// WGS84 <-> OSGB36 datum shift: seven-parameter Helmert transformation of
// Earth-centred cartesian coordinates at height 0, latitude recovered on the
// target ellipsoid by fixed-point iteration. Degrees in and out.
#include "locator/DatumShift.h"
#include "locator/Locator.h"
#include "locator/LocatorConstants.h"

#include <cmath>

namespace
{
constexpr long double ArcSecondsPerDegree = 3600.0L;
// The angle-free move test (LatitudeMoved) is trusted only this far, as a
// fraction of the limit, from LatitudeConvergenceRad: its error and that of
// two atan2 results are both below 1e-7 of the limit there.
constexpr double MoveTestMargin = 1e-6;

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

constexpr CEllipsoid Wgs84Ellipsoid = {Wgs84AMetres, Wgs84E2Value};
constexpr CEllipsoid AiryEllipsoid = {AiryAMetres, AiryE2Value};

constexpr double ArcSecondsToRadians(double arcSeconds, double degToRad)
{
  return static_cast<double>(static_cast<long double>(arcSeconds) * degToRad *
                             (1.0L / ArcSecondsPerDegree));
}

struct CCartesian
{
  double X, Y, Z; // metres
};

// The point at height 0 on the source ellipsoid, moved by the seven parameters.
CCartesian ShiftedCartesian(double latitude, double longitude, const CHelmertParameters& h,
                            const CEllipsoid& source, double degToRad)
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

  return {h.Tx + scale * x - rz * y + ry * z, h.Ty + rz * x + scale * y - rx * z,
          h.Tz - ry * x + rx * y + scale * z};
}

void Transform(double latitude, double longitude, const CHelmertParameters& h,
               const CEllipsoid& source, const CEllipsoid& target, double degToRad,
               double radToDeg, double& outLatitude, double& outLongitude)
{
  const CCartesian c = ShiftedCartesian(latitude, longitude, h, source, degToRad);
  const double lambda2 = std::atan2(c.Y, c.X);
  const double p = std::sqrt(c.X * c.X + c.Y * c.Y);
  double phi2 = std::atan2(c.Z, p * (1.0 - target.E2));
  double previous = 0.0;
  do
  {
    previous = phi2;
    const double sinPrevious = std::sin(previous);
    const double nu2 = target.A / std::sqrt(1.0 - target.E2 * sinPrevious * sinPrevious);
    phi2 = std::atan2(c.Z + target.E2 * nu2 * sinPrevious, p);
  } while (std::fabs(previous - phi2) > LatitudeConvergenceRad);

  outLatitude = phi2 * radToDeg;
  outLongitude = lambda2 * radToDeg;
}
} // namespace

bool LatitudeMoved(double previousY, double previousX, double y, double x)
{
  // The tangent of the angle between the two directions; for the moves near
  // the limit it is the move itself to far better than the margin.
  const double cross = y * previousX - previousY * x;
  const double dot = x * previousX + y * previousY;
  const double move = std::fabs(cross / dot);
  if (dot > 0.0 &&
      std::fabs(move - LatitudeConvergenceRad) > LatitudeConvergenceRad * MoveTestMargin)
    return move > LatitudeConvergenceRad;
  return std::fabs(std::atan2(previousY, previousX) - std::atan2(y, x)) > LatitudeConvergenceRad;
}

COsgb36Angles Wgs84ToOsgb36Angles(double latitude, double longitude)
{
  const CCartesian c =
      ShiftedCartesian(latitude, longitude, Wgs84ToOsgb36Parameters, Wgs84Ellipsoid, DegToRadValue);
  const CEllipsoid& target = AiryEllipsoid;
  const double p = std::sqrt(c.X * c.X + c.Y * c.Y);
  // Each round's latitude is atan2(y, x), with sine y / hypot(x, y); a round
  // adds e2 nu sin = e2 a sin / sqrt(1 - e2 sin^2) = e2 a y / sqrt(x^2 + (1 - e2) y^2),
  // so no round needs an angle, and the rounds and their count are those of
  // the angles.
  double x = p * (1.0 - target.E2);
  double y = c.Z;
  bool moved = true;
  while (moved)
  {
    const double nextY = c.Z + target.E2 * target.A * y / std::sqrt(x * x + (1.0 - target.E2) * y * y);
    moved = LatitudeMoved(y, x, nextY, p);
    x = p;
    y = nextY;
  }
  const double hypot = std::sqrt(p * p + y * y);
  return {std::atan2(y, p), std::atan2(c.Y, c.X), y / hypot, p / hypot, y / p};
}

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
  const COsgb36Angles angles = Wgs84ToOsgb36Angles(latitude, longitude);
  outLatitude = angles.Latitude * RadToDeg;
  outLongitude = angles.Longitude * RadToDeg;
}

void CLocator::Wgs84ToOsgb36InPlace(double& latitude, double& longitude) const
{
  double lat = 0.0, lon = 0.0;
  Wgs84ToOsgb36(latitude, longitude, lat, lon);
  latitude = lat;
  longitude = lon;
}
