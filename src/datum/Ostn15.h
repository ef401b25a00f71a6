// COstn15: the National Grid through OSTN15, the Ordnance Survey's grid
// transformation, with the shift grid file shipped in data/.
// WGS84 positions are taken as ETRS89 (as the Ordnance Survey's own converters
// do), shifted to OSGB36 with the grid and projected with the National Grid's
// Transverse Mercator; the reverse for grid metres and references read.
// Degrees (north and east positive) outside, metres from the grid's false
// origin on the grid. Where the grid does not cover a point, or when no usable
// grid file was found, every call gives the Helmert chain of CLocator instead
// (to the last digit) and says so in Datum.
// Failures are values: Valid false; nothing throws.
// Not thread-safe: use one object per thread.
#pragma once

#include "datum/ExactTransverseMercator.h"
#include "locator/LocatorConstants.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Which transformation gave a result.
enum class EDatum
{
  Helmert,
  Ostn15,
};

// "helmert" or "ostn15", the names vorlane-cli reads and writes.
std::string_view DatumName(EDatum datum);

// The National Grid's projection, as PROJ's "+proj=tmerc" with these values
// computes it (to the last bit).
inline constexpr CTransverseMercatorDefinition NationalGridProjection{
    AiryAMetres,
    AiryE2Value,
    NationalGridScaleFactor,
    NationalGridOriginLatDeg,
    NationalGridOriginLonDeg,
    NationalGridFalseEastingMetres,
    NationalGridFalseNorthingMetres};

// Looked for as every shipped data file is (locator/DataFiles.h).
inline constexpr char Ostn15GridFileName[] = "uk_os_OSTN15_NTv2_OSGBtoETRS.tif";

// A WGS84 position in degrees, north and east positive.
struct CLatLon
{
  double Latitude = 0.0;
  double Longitude = 0.0;
};

struct CGridMetres
{
  bool Valid = false;
  double Easting = 0.0;  // metres, unrounded
  double Northing = 0.0; // metres, unrounded
  EDatum Datum = EDatum::Helmert;
};

struct CGeoPosition
{
  bool Valid = false;
  double Latitude = 0.0;  // WGS84 degrees
  double Longitude = 0.0; // WGS84 degrees
  EDatum Datum = EDatum::Helmert;
};

struct CGridReferenceText
{
  // Valid when the position lies on the grid; Text is then the reference,
  // or "Invalid" when the digit count is not one the writer knows.
  bool Valid = false;
  std::string Text;
  int Easting = 0;  // whole metres, rounded half up as the reference is
  int Northing = 0; // whole metres
  EDatum Datum = EDatum::Helmert;
};

class COstn15
{
public:
  // Opens the first candidate that holds a usable grid. Every node of the
  // grid is read once from its shift bands (some 30 ms, 15 MB kept) and must
  // give a plausible shift, so a truncated or corrupt file counts as missing.
  // Only a regular file is read (a FIFO never blocks the opening); the error
  // says of each candidate what it is ("a loop of links", "not a regular
  // file (a folder)", ...). The TIFF reader's messages are kept off stderr.
  // Points are then interpolated from those nodes as PROJ does (to 0.1 mm)
  // and projected with the National Grid's Transverse Mercator exactly as
  // PROJ's "+proj=tmerc" projects them (datum/ExactTransverseMercator.h).
  explicit COstn15(const std::vector<std::string>& candidates);
  ~COstn15();
  COstn15(COstn15&& other) noexcept;
  COstn15& operator=(COstn15&& other) noexcept;
  COstn15(const COstn15&) = delete;
  COstn15& operator=(const COstn15&) = delete;

  bool IsAvailable() const;
  // The grid file in use; empty when none is.
  const std::string& GetPath() const;
  // Why no grid is in use, naming every path tried; empty when one is.
  const std::string& GetError() const;

  // WGS84 degrees to grid metres. Valid within the National Grid's area
  // (the same limits as CLocator's grid reference; through OSTN15, metres
  // that round to the grid's edge count as on it).
  CGridMetres ToGrid(double latitude, double longitude) const;
  // ToGrid of each position into out (as many as both hold), in about half
  // the time for a few dozen positions at once: their nodes are asked from
  // memory together and their shifts worked in step.
  void ToGridMany(std::span<const CLatLon> positions, std::span<CGridMetres> out) const;
  // Grid metres to WGS84 degrees; Valid for finite metres.
  CGeoPosition FromGrid(double easting, double northing) const;

  // The grid reference of a position at 2..10 digits (0 means 8), written as
  // CLocator writes it: metres rounded half up, digits cut to the resolution.
  CGridReferenceText WriteGridReference(double latitude, double longitude, int digits) const;
  // The same without the text (left empty): the whole metres, whether they
  // are on the grid, and the datum that gave them.
  CGridReferenceText WholeGridMetres(double latitude, double longitude) const;
  // Either of the two for each position into out (as many as both hold):
  // WriteGridReference's with digits, WholeGridMetres's without; worked
  // together as ToGridMany works them.
  void GridReferences(std::span<const CLatLon> positions, std::optional<int> digits,
                      std::span<CGridReferenceText> out) const;
  // Reads a grid reference as CLocator does (the south-west corner of the
  // square it names); Valid false for a text CLocator does not accept.
  CGeoPosition ReadGridReference(const std::string& text) const;

private:
  // The results of WriteGridReference and WholeGridMetres from the metres
  // ToGrid gave for the position (the latter in place, keeping the text's
  // memory).
  CGridReferenceText ReferenceFromMetres(const CGridMetres& metres, const CLatLon& position,
                                         int digits) const;
  void WholeMetresFromMetres(const CGridMetres& metres, CGridReferenceText& result) const;

  struct CState;
  std::unique_ptr<CState> State;
  std::string Path;
  std::string Error;
};
