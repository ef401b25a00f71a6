// CGridProjection: the way from WGS84 latitude and longitude to the
// coordinates of a projected elevation grid (e.g. the British National Grid of
// OS Terrain 50, a UTM zone) and back, through PROJ. Positions are degrees
// (north and east positive) and the grid system's own units (mostly metres).
// PROJ's choice of operation stands: for an OSGB36-based grid without the
// OSTN15 grid in PROJ's search path that is a seven-parameter Helmert shift,
// within a few metres of OSTN15 (0.9 m near Salisbury, 3.8 m in Cornwall),
// which moves a height by far less than the posts' own error. Failures are values: Make gives nullptr and a reason, a
// point that does not transform gives false. Each object belongs to one
// thread (it holds a PROJ context of its own).
#pragma once

#include <memory>
#include <string>

class CGridProjection
{
public:
  // The transformation to the coordinate system given as WKT (any dialect
  // PROJ reads); nullptr and the reason when PROJ has none.
  static std::shared_ptr<CGridProjection> Make(const std::string& wkt, std::string& reason);
  ~CGridProjection();
  CGridProjection(const CGridProjection&) = delete;
  CGridProjection& operator=(const CGridProjection&) = delete;

  bool ToGrid(double latitude, double longitude, double& x, double& y) const;
  bool ToGeographic(double x, double y, double& latitude, double& longitude) const;
  // Two grids in the same system have the same text here.
  const std::string& System() const { return Wkt; }

private:
  CGridProjection() = default;
  void* Context = nullptr;   // PJ_CONTEXT
  void* Operation = nullptr; // PJ, longitude first on the WGS84 side
  std::string Wkt;
};
