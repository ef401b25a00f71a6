// CExactTransverseMercator: the ellipsoidal Transverse Mercator that PROJ's
// "+proj=tmerc" uses by default (the Poder/Engsager series of sixth order),
// computed here with PROJ's constants and its floating-point operations in
// its order, so that every result equals PROJ's to the last bit, without
// PROJ's per-point overhead (a call, its checks and its unit handling cost
// more than the projection itself).
// Angles in radians (north and east positive), lengths in metres; the origin
// in degrees as a PROJ definition writes it.
// Failures are values: false for a position PROJ would refuse (latitude
// beyond the poles, more than 150 degrees of the ellipsoid's arc from the
// central meridian), and for a longitude beyond half a turn (which PROJ
// would wrap; no caller has one); nothing throws.
// Immutable after construction: safe to share between threads.
#pragma once

struct CTransverseMercatorDefinition
{
  double SemiMajorAxisMetres = 0.0;
  double EccentricitySquared = 0.0; // > 0: only the ellipsoidal form exists
  double ScaleFactor = 1.0;
  double OriginLatitudeDeg = 0.0;
  double CentralMeridianDeg = 0.0;
  double FalseEastingMetres = 0.0;
  double FalseNorthingMetres = 0.0;
};

class CExactTransverseMercator
{
public:
  explicit CExactTransverseMercator(const CTransverseMercatorDefinition& definition);

  // Geographic (radians) to projected metres.
  bool Forward(double longitude, double latitude, double& easting, double& northing) const;
  // Projected metres to geographic (radians).
  bool Inverse(double easting, double northing, double& longitude, double& latitude) const;

private:
  static constexpr int Order = 6;
  double A = 0.0;           // semi-major axis, metres
  double ReciprocalA = 0.0; // PROJ multiplies by it rather than divide by A
  double X0 = 0.0;
  double Y0 = 0.0;
  double Lambda0 = 0.0; // central meridian, radians
  double Qn = 0.0;      // meridian quadrant times the scale, in units of A
  double Zb = 0.0;      // northing of the origin latitude, in units of A
  double GeodeticToGauss[Order] = {};
  double GaussToGeodetic[Order] = {};
  double EllipsoidalToSpherical[Order] = {};
  double SphericalToEllipsoidal[Order] = {};
};
