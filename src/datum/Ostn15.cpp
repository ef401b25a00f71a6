#include "datum/Ostn15.h"
#include "datum/ExactTransverseMercator.h"
#include "datum/ShiftGridFile.h"

#include "locator/FileReasons.h"

#include "locator/FixedText.h"
#include "locator/Locator.h"
#include "locator/LocatorConstants.h"

#include "dynload/TiffApi.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Degrees in messages, as std::to_string wrote them but never with the
// user's decimal comma.
constexpr int MessageDegreeDecimals = 6;
std::string Degrees(double degrees)
{
  return FixedText(degrees, FixedTextMaxPrecision, MessageDegreeDecimals);
}

// The grid file opened for reading, or -1 with the reason. Never waits: a
// FIFO is opened non-blocking and refused by the type of what was opened.
int OpenGridFile(const std::string& path, std::string& reason)
{
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
  {
    reason = UnopenedFileReason(ClassifyUnopenedFile(AT_FDCWD, path, errno));
    return -1;
  }
  struct stat info;
  const bool known = ::fstat(fd, &info) == 0;
  if (known && S_ISREG(info.st_mode))
    return fd;
  reason = known ? NotRegularFileReason(info.st_mode) : "cannot be read";
  ::close(fd);
  return -1;
}

// libtiff, which reads the grid, writes every read error of a
// damaged file to standard error (hundreds for a truncated one); the one
// reason that matters goes into the error text instead. Its handlers are
// process-wide: silenced only while a grid is read, then put back.
class CQuietTiff
{
public:
  CQuietTiff()
    : Error(Tiff().TIFFSetErrorHandler(nullptr)), Warning(Tiff().TIFFSetWarningHandler(nullptr))
  {
  }
  ~CQuietTiff()
  {
    Tiff().TIFFSetErrorHandler(Error);
    Tiff().TIFFSetWarningHandler(Warning);
  }
  CQuietTiff(const CQuietTiff&) = delete;
  CQuietTiff& operator=(const CQuietTiff&) = delete;

private:
  TIFFErrorHandler Error;
  TIFFErrorHandler Warning;
};

// The nodes of the OSTN15 grid file (OSGB36): 661 x 1441, every 1/60 degree
// of longitude from 9 W and 1/120 degree of latitude from 49 N. Checked when
// the file is read, from its size and georeferencing.
constexpr int GridColumns = 661;
constexpr int GridRows = 1441;
constexpr double GridWestDeg = -9.0;
constexpr double GridSouthDeg = 49.0;
constexpr double GridLonStepDeg = 1.0 / 60.0;
constexpr double GridLatStepDeg = 1.0 / 120.0;
// The shift's inverse is found as PROJ finds it: by iteration, until the
// step is below this (radians, some 6 micrometres) or after this many rounds.
constexpr double InverseToleranceRad = 1e-12;
constexpr int InverseMaxIterations = 10;
// OSTN15 shifts are about 100 m; a node beyond this (radians, about 640 m)
// is damage.
constexpr double MaxNodeShiftRad = 1e-4;

// The probes that check a grid file once read: a lattice inside the grid's
// extent (49-61 N, 9 W-2 E), each compared with the Helmert chain.
constexpr double ProbeSouthDeg = 49.1;
constexpr double ProbeNorthDeg = 60.9;
constexpr double ProbeWestDeg = -8.9;
constexpr double ProbeEastDeg = 1.9;
constexpr double ProbeLatStepDeg = 0.4;
constexpr double ProbeLonStepDeg = 0.8;
// OSTN15 and the Helmert chain agree to a few metres over the grid's extent
// (at most 8.2 m, far offshore); a shift beyond this means a damaged grid.
constexpr double PlausibleShiftMetres = 20.0;

// The largest metres a grid reference can name: letters J/H with the last
// 100 km square and 99999 m within it.
constexpr double MaxReadableEastingMetres = 1000000.0;
constexpr double MaxReadableNorthingMetres = 1500000.0;

bool InNationalGridArea(double latitude, double longitude)
{
  return latitude >= NationalGridMinLatDeg && latitude <= NationalGridMaxLatDeg &&
         longitude >= NationalGridMinLonDeg && longitude <= NationalGridMaxLonDeg;
}

// The Helmert chain's test, on unrounded metres.
bool OnNationalGrid(double easting, double northing)
{
  return easting >= 0.0 && easting <= NationalGridMaxEastingMetres && northing >= 0.0 &&
         northing <= NationalGridMaxNorthingMetres;
}

// On the grid once rounded to whole metres, as references and the easting and
// northing fields are: a reference read on the grid's edge (SV00 names 0 m)
// comes back a hair outside, and must still be written back.
constexpr double HalfMetre = 0.5;
bool OnNationalGridInWholeMetres(double easting, double northing)
{
  return easting >= -HalfMetre && easting < NationalGridMaxEastingMetres + HalfMetre &&
         northing >= -HalfMetre && northing < NationalGridMaxNorthingMetres + HalfMetre;
}

} // namespace

struct COstn15::CState
{
  CLocator Helmert;
  CExactTransverseMercator Projection{NationalGridProjection};
  // The grid's shifts at every node, read once: PROJ itself keeps only a
  // dozen of the file's compressed blocks, so points in no particular order
  // would cost a block's decompression each (about 0.7 ms).
  CShiftGrid Shifts;
  std::string LoadError; // libtiff could not be loaded

  CState() { LoadTiff(LoadError); }

  bool Ready() const { return !Shifts.Nodes.empty(); }

  // Empty when the grid file was read whole; else what went wrong.
  std::string Load(int gridFd)
  {
    const CQuietTiff quiet;
    CShiftGrid grid = ReadShiftGrid(gridFd, {GridColumns, GridRows, GridWestDeg, GridSouthDeg,
                                             GridLonStepDeg, GridLatStepDeg});
    if (!grid.Error.empty())
      return grid.Error;
    for (size_t at = 0; at < grid.Nodes.size() / 2; ++at)
      if (!(std::fabs(grid.ShiftLon(at)) <= MaxNodeShiftRad &&
            std::fabs(grid.ShiftLat(at)) <= MaxNodeShiftRad))
      {
        const size_t y = at / GridColumns;
        const size_t x = at % GridColumns;
        return "implausible shift at " + Degrees(GridSouthDeg + double(y) * GridLatStepDeg) + " N " +
               Degrees(GridWestDeg + double(x) * GridLonStepDeg) + " E (corrupt file?)";
      }
    Shifts = std::move(grid);
    return {};
  }

  // Where a position (radians) lies among the nodes, in steps from the
  // south-west one; false beyond the grid.
  static bool GridPlace(double lambda, double phi, double& x, double& y)
  {
    x = (lambda * RadToDegValue - GridWestDeg) / GridLonStepDeg;
    y = (phi * RadToDegValue - GridSouthDeg) / GridLatStepDeg;
    return x >= 0.0 && x <= GridColumns - 1 && y >= 0.0 && y <= GridRows - 1;
  }

  // The shift at an OSGB36 position (radians), bilinear between the four
  // nodes around it as PROJ interpolates; false beyond the grid.
  bool ShiftAt(double lambda, double phi, double& shiftLon, double& shiftLat) const
  {
    double x = 0.0, y = 0.0;
    if (!GridPlace(lambda, phi, x, y))
      return false;
    const int column = std::min(static_cast<int>(x), GridColumns - 2);
    const int row = std::min(static_cast<int>(y), GridRows - 2);
    const double fx = x - column;
    const double fy = y - row;
    const size_t southWest = static_cast<size_t>(row) * GridColumns + static_cast<size_t>(column);
    const size_t northWest = southWest + GridColumns;
    const float* south = Shifts.Nodes.data() + 2 * southWest;
    const float* north = Shifts.Nodes.data() + 2 * northWest;
    // band 0 the longitude's, 1 the latitude's; each node's value in radians first.
    const auto blend = [&](size_t band, double factor) {
      const double sw = south[band] * factor;
      const double se = south[band + 2] * factor;
      const double nw = north[band] * factor;
      const double ne = north[band + 2] * factor;
      return (1.0 - fy) * ((1.0 - fx) * sw + fx * se) + fy * ((1.0 - fx) * nw + fx * ne);
    };
    shiftLon = blend(0, Shifts.LonFactor);
    shiftLat = blend(1, Shifts.LatFactor);
    return true;
  }

  // Asks the memory for the nodes around an ETRS89 position (radians): the
  // inverse's rounds stay within them or their neighbours.
  void Prefetch(double lambda, double phi) const
  {
    double x = 0.0, y = 0.0;
    if (Shifts.Nodes.empty() || !GridPlace(lambda, phi, x, y))
      return;
    const int column = std::min(static_cast<int>(x), GridColumns - 2);
    const int row = std::min(static_cast<int>(y), GridRows - 2);
    const size_t southWest = static_cast<size_t>(row) * GridColumns + static_cast<size_t>(column);
    const float* south = Shifts.Nodes.data() + 2 * southWest;
    const float* north = south + 2 * GridColumns;
    // Two nodes of a row may straddle a cache line.
    __builtin_prefetch(south);
    __builtin_prefetch(south + 3);
    __builtin_prefetch(north);
    __builtin_prefetch(north + 3);
    // g++ counts a prefetch as no effect: it finds this function pure and
    // drops every call of it, prefetches and all, unless something here
    // counts as one.
    asm volatile("" ::: "memory");
  }

  // True with metres when the grid covers the point.
  bool Forward(double latitude, double longitude, double& easting, double& northing) const
  {
    if (!Ready())
      return false;
    const double lambda = longitude * DegToRadValue;
    const double phi = latitude * DegToRadValue;
    double shiftLon = 0.0, shiftLat = 0.0;
    if (!ShiftAt(lambda, phi, shiftLon, shiftLat))
      return false;
    // The OSGB36 position whose shift lands on the ETRS89 one.
    double osgbLambda = lambda - shiftLon;
    double osgbPhi = phi - shiftLat;
    for (int i = 0; i < InverseMaxIterations; ++i)
    {
      if (!ShiftAt(osgbLambda, osgbPhi, shiftLon, shiftLat))
        return false;
      const double missLon = osgbLambda + shiftLon - lambda;
      const double missLat = osgbPhi + shiftLat - phi;
      osgbLambda -= missLon;
      osgbPhi -= missLat;
      if (std::fabs(missLon) <= InverseToleranceRad && std::fabs(missLat) <= InverseToleranceRad)
        break;
    }
    // The position found must itself lie on the grid; its shift is not needed.
    double x = 0.0, y = 0.0;
    if (!GridPlace(osgbLambda, osgbPhi, x, y))
      return false;
    return Projection.Forward(osgbLambda, osgbPhi, easting, northing);
  }

  bool Reverse(double easting, double northing, double& latitude, double& longitude) const
  {
    if (!Ready())
      return false;
    double osgbLambda = 0.0, osgbPhi = 0.0;
    if (!Projection.Inverse(easting, northing, osgbLambda, osgbPhi))
      return false;
    double shiftLon = 0.0, shiftLat = 0.0;
    if (!ShiftAt(osgbLambda, osgbPhi, shiftLon, shiftLat))
      return false;
    latitude = (osgbPhi + shiftLat) * RadToDegValue;
    longitude = (osgbLambda + shiftLon) * RadToDegValue;
    return true;
  }

  void HelmertMetres(double latitude, double longitude, double& easting, double& northing) const
  {
    double osgbLatitude = 0.0;
    double osgbLongitude = 0.0;
    Helmert.Wgs84ToOsgb36(latitude, longitude, osgbLatitude, osgbLongitude);
    Osgb36ToGridMetres(Helmert, osgbLatitude, osgbLongitude, easting, northing);
  }

  // Empty when every probe gives a shift near the Helmert one; else what
  // went wrong.
  std::string Probe() const
  {
    for (double latitude = ProbeSouthDeg; latitude <= ProbeNorthDeg; latitude += ProbeLatStepDeg)
      for (double longitude = ProbeWestDeg; longitude <= ProbeEastDeg; longitude += ProbeLonStepDeg)
      {
        double easting = 0.0, northing = 0.0;
        if (!Forward(latitude, longitude, easting, northing))
          return "no shift near " + Degrees(latitude) + " " + Degrees(longitude);
        double helmertEasting = 0.0, helmertNorthing = 0.0;
        HelmertMetres(latitude, longitude, helmertEasting, helmertNorthing);
        if (!(std::fabs(easting - helmertEasting) <= PlausibleShiftMetres &&
              std::fabs(northing - helmertNorthing) <= PlausibleShiftMetres))
          return "implausible shift near " + Degrees(latitude) + " " +
                 Degrees(longitude) + " (corrupt file?)";
      }
    return {};
  }
};

std::string_view DatumName(EDatum datum)
{
  return datum == EDatum::Ostn15 ? "ostn15" : "helmert";
}

COstn15::COstn15(const std::vector<std::string>& candidates)
{
  namespace fs = std::filesystem;
  std::string tried;
  for (const std::string& candidate : candidates)
  {
    std::error_code error;
    const fs::path path = fs::absolute(candidate, error);
    const std::string shown = error ? candidate : path.string();
    if (!tried.empty())
      tried += "; ";
    std::string reason;
    const int fd = error ? -1 : OpenGridFile(shown, reason);
    if (fd < 0)
    {
      tried += shown + " (" + (error ? "not found" : reason) + ")";
      continue;
    }
    auto state = std::make_unique<CState>();
    if (!state->LoadError.empty())
    {
      ::close(fd);
      tried += shown + " (" + state->LoadError + ")";
      continue;
    }
    // Every node is read while loading: the file is not needed after.
    std::string fault = state->Load(fd);
    ::close(fd);
    if (fault.empty())
      fault = state->Probe();
    if (!fault.empty())
    {
      tried += shown + " (" + fault + ")";
      continue;
    }
    State = std::move(state);
    Path = shown;
    return;
  }
  State = std::make_unique<CState>();
  Error = "The OSTN15 grid " + std::string(Ostn15GridFileName) + " is unavailable; tried: " +
          (tried.empty() ? std::string("no folder") : tried);
}

COstn15::~COstn15() = default;
COstn15::COstn15(COstn15&& other) noexcept = default;
COstn15& COstn15::operator=(COstn15&& other) noexcept = default;

bool COstn15::IsAvailable() const
{
  return State != nullptr && State->Ready();
}

const std::string& COstn15::GetPath() const { return Path; }
const std::string& COstn15::GetError() const { return Error; }

void COstn15::Prefetch(double latitude, double longitude) const
{
  if (State != nullptr)
    State->Prefetch(longitude * DegToRadValue, latitude * DegToRadValue);
}

CGridMetres COstn15::ToGrid(double latitude, double longitude) const
{
  CGridMetres result;
  // Written so that a NaN fails too.
  if (State == nullptr || !InNationalGridArea(latitude, longitude))
    return result;
  if (State->Forward(latitude, longitude, result.Easting, result.Northing))
  {
    result.Datum = EDatum::Ostn15;
    result.Valid = OnNationalGridInWholeMetres(result.Easting, result.Northing);
    return result;
  }
  State->HelmertMetres(latitude, longitude, result.Easting, result.Northing);
  result.Valid = OnNationalGrid(result.Easting, result.Northing);
  return result;
}

CGeoPosition COstn15::FromGrid(double easting, double northing) const
{
  CGeoPosition result;
  if (State == nullptr || !(easting >= 0.0 && easting < MaxReadableEastingMetres &&
                            northing >= 0.0 && northing < MaxReadableNorthingMetres))
    return result;
  result.Valid = true;
  if (State->Reverse(easting, northing, result.Latitude, result.Longitude))
  {
    result.Datum = EDatum::Ostn15;
    return result;
  }
  // "SV" is the square at the false origin, so the metres pass unchanged.
  const char originSquare[3] = {'S', 'V', '\0'};
  State->Helmert.GridToLatLon(northing, easting, originSquare, result.Latitude, result.Longitude);
  return result;
}

CGridReferenceText COstn15::WriteGridReference(double latitude, double longitude, int digits) const
{
  CGridReferenceText result;
  if (State == nullptr)
    return result;
  const CGridMetres metres = ToGrid(latitude, longitude);
  if (metres.Datum == EDatum::Helmert)
  {
    // The Helmert writer itself, so that the fallback is exactly the default.
    CLocator location(latitude, longitude);
    result.Valid =
        GetGridReferenceAndMetres(location, digits, result.Text, result.Easting, result.Northing) != 0;
    return result;
  }
  result.Datum = EDatum::Ostn15;
  if (!metres.Valid)
  {
    result.Text = InvalidText;
    return result;
  }
  char letters[3] = {};
  int eastingInSquare = 0;
  int northingInSquare = 0;
  // Never below 0 m, where the letters' arithmetic does not hold.
  State->Helmert.GridLettersFromMetres(std::max(metres.Easting, 0.0), std::max(metres.Northing, 0.0),
                                       letters, eastingInSquare, northingInSquare);
  int squareEasting = 0;
  int squareNorthing = 0;
  State->Helmert.MetresFromGridLetters(letters, squareEasting, squareNorthing);
  result.Valid = true;
  result.Easting = squareEasting + eastingInSquare;
  result.Northing = squareNorthing + northingInSquare;
  result.Text = GridReferenceTextFromMetres(State->Helmert, result.Easting, result.Northing, digits);
  return result;
}

CGridReferenceText COstn15::WholeGridMetres(double latitude, double longitude) const
{
  CGridReferenceText result;
  if (State == nullptr)
    return result;
  const CGridMetres metres = ToGrid(latitude, longitude);
  result.Datum = metres.Datum;
  result.Valid = metres.Valid;
  if (!metres.Valid)
    return result;
  // Half up, never below 0 m, as the reference's letters take them (for the
  // Helmert fallback too, whose test of the grid's edge ToGrid has made).
  result.Easting = static_cast<int>(std::trunc(std::max(metres.Easting, 0.0) + HalfMetre));
  result.Northing = static_cast<int>(std::trunc(std::max(metres.Northing, 0.0) + HalfMetre));
  return result;
}

CGeoPosition COstn15::ReadGridReference(const std::string& text) const
{
  CGeoPosition result;
  if (State == nullptr)
    return result;
  // The Helmert reader checks the text and gives the fallback position.
  const CLocator helmert(text, LocatorFormatGridReference);
  if (!helmert.IsValid())
    return result;
  result.Valid = true;
  result.Latitude = helmert.GetLatitude();
  result.Longitude = helmert.GetLongitude();
  if (!IsAvailable())
    return result;

  // The reader left the text checked and upper-cased: two letters, then
  // equal counts of easting and northing digits.
  const std::string& checked = GetSourceText(helmert);
  char letters[3] = {};
  int easting = 0;
  int northing = 0;
  GridReferenceInSquare(checked, letters, easting, northing);
  int squareEasting = 0;
  int squareNorthing = 0;
  State->Helmert.MetresFromGridLetters(letters, squareEasting, squareNorthing);
  double latitude = 0.0;
  double longitude = 0.0;
  if (State->Reverse(squareEasting + easting, squareNorthing + northing, latitude, longitude))
  {
    result.Latitude = latitude;
    result.Longitude = longitude;
    result.Datum = EDatum::Ostn15;
  }
  return result;
}
