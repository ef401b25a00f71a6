#include "datum/Ostn15.h"
#include "datum/ExactTransverseMercator.h"
#include "datum/ShiftGridCache.h"
#include "datum/ShiftGridFile.h"

#include "locator/FileReasons.h"

#include "locator/FixedText.h"
#include "locator/Locator.h"
#include "locator/LocatorConstants.h"

#include "dynload/TiffApi.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>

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
constexpr CShiftGridLayout GridLayout{GridColumns, GridRows, GridWestDeg, GridSouthDeg, GridLonStepDeg,
                                      GridLatStepDeg};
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

  bool Ready() const { return !Shifts.Nodes.empty(); }

  // Decodes the grid file's nodes and takes them as Take does; empty when
  // they are in use, else what went wrong.
  std::string Load(int gridFd)
  {
    std::string error;
    if (LoadTiff(error) == nullptr)
      return error;
    const CQuietTiff quiet;
    return Take(ReadShiftGrid(gridFd, GridLayout));
  }

  // Takes the nodes when every one is plausible and the probes agree with
  // the Helmert chain; empty then, else what is wrong (nothing is taken).
  std::string Take(CShiftGrid grid)
  {
    if (!grid.Error.empty())
      return grid.Error;
    const auto plausible = [&grid](size_t at) {
      return std::fabs(grid.ShiftLon(at)) <= MaxNodeShiftRad && std::fabs(grid.ShiftLat(at)) <= MaxNodeShiftRad;
    };
    // A first look at every value, in the file's own units, which the
    // compiler does several at a time; the nodes themselves only when that
    // finds one near or past the bound.
    const double smallerFactor = std::min(std::fabs(grid.LatFactor), std::fabs(grid.LonFactor));
    const float nearBound = static_cast<float>(0.99 * MaxNodeShiftRad / smallerFactor);
    const float* values = grid.Nodes.data();
    int outside = 0;
    for (size_t at = 0; at < grid.Nodes.size(); ++at)
      outside |= std::fabs(values[at]) <= nearBound ? 0 : 1;
    for (size_t at = 0; outside != 0 && at < grid.Nodes.size() / 2; ++at)
      if (!plausible(at))
      {
        const size_t y = at / GridColumns;
        const size_t x = at % GridColumns;
        return "implausible shift at " + Degrees(GridSouthDeg + double(y) * GridLatStepDeg) + " N " +
               Degrees(GridWestDeg + double(x) * GridLonStepDeg) + " E (corrupt file?)";
      }
    Shifts = std::move(grid);
    std::string fault = Probe();
    if (!fault.empty())
      Shifts = CShiftGrid();
    return fault;
  }

  // Where a position (radians) lies among the nodes, in steps from the
  // south-west one; false beyond the grid.
  static bool GridPlace(double lambda, double phi, double& x, double& y)
  {
    x = (lambda * RadToDegValue - GridWestDeg) / GridLonStepDeg;
    y = (phi * RadToDegValue - GridSouthDeg) / GridLatStepDeg;
    return x >= 0.0 && x <= GridColumns - 1 && y >= 0.0 && y <= GridRows - 1;
  }

  // The four nodes around a position, in radians: a position's rounds
  // nearly always stay among the same four.
  struct CCell
  {
    size_t SouthWest = SIZE_MAX; // the south-west node's index; none yet
    // South-west, south-east, north-west, north-east; longitude's then latitude's.
    double Lon[4] = {};
    double Lat[4] = {};
  };

  // The shift at an OSGB36 position (radians), bilinear between the four
  // nodes around it as PROJ interpolates; false beyond the grid. cell keeps
  // the nodes last used, fetched again only when the position leaves them.
  bool ShiftAt(double lambda, double phi, CCell& cell, double& shiftLon, double& shiftLat) const
  {
    double x = 0.0, y = 0.0;
    if (!GridPlace(lambda, phi, x, y))
      return false;
    const int column = std::min(static_cast<int>(x), GridColumns - 2);
    const int row = std::min(static_cast<int>(y), GridRows - 2);
    const double fx = x - column;
    const double fy = y - row;
    const size_t southWest = static_cast<size_t>(row) * GridColumns + static_cast<size_t>(column);
    if (southWest != cell.SouthWest)
    {
      const float* south = Shifts.Nodes.data() + 2 * southWest;
      const float* north = south + 2 * GridColumns;
      // Each node holds the longitude's shift, then the latitude's.
      const float* nodes[4] = {south, south + 2, north, north + 2};
      for (int corner = 0; corner < 4; ++corner)
      {
        cell.Lon[corner] = nodes[corner][0] * Shifts.LonFactor;
        cell.Lat[corner] = nodes[corner][1] * Shifts.LatFactor;
      }
      cell.SouthWest = southWest;
    }
    const auto blend = [fx, fy](const double (&v)[4]) {
      return (1.0 - fy) * ((1.0 - fx) * v[0] + fx * v[1]) + fy * ((1.0 - fx) * v[2] + fx * v[3]);
    };
    shiftLon = blend(cell.Lon);
    shiftLat = blend(cell.Lat);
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

  // Grid metres of many positions (degrees), each as ToGrid gives them. The
  // inverse's rounds of a few positions are worked in step: each round waits
  // on the one before, and the processor fills those waits with the others'.
  void ForwardMany(std::span<const CLatLon> positions, std::span<CGridMetres> out) const
  {
    for (const CLatLon& position : positions)
      Prefetch(position.Longitude * DegToRadValue, position.Latitude * DegToRadValue);
    for (size_t first = 0; first < positions.size(); first += PositionsInStep)
    {
      const size_t count = std::min(PositionsInStep, positions.size() - first);
      ForwardInStep(positions.subspan(first, count), out.subspan(first, count));
    }
  }

  static constexpr size_t PositionsInStep = 4;

  void ForwardInStep(std::span<const CLatLon> positions, std::span<CGridMetres> out) const
  {
    double lambda[PositionsInStep], phi[PositionsInStep];
    double osgbLambda[PositionsInStep], osgbPhi[PositionsInStep];
    bool inArea[PositionsInStep], shifted[PositionsInStep], running[PositionsInStep];
    CCell cells[PositionsInStep];
    const size_t count = positions.size();
    for (size_t k = 0; k < count; ++k)
    {
      // Written so that a NaN fails too.
      inArea[k] = InNationalGridArea(positions[k].Latitude, positions[k].Longitude);
      lambda[k] = positions[k].Longitude * DegToRadValue;
      phi[k] = positions[k].Latitude * DegToRadValue;
      double shiftLon = 0.0, shiftLat = 0.0;
      shifted[k] = inArea[k] && Ready() && ShiftAt(lambda[k], phi[k], cells[k], shiftLon, shiftLat);
      // The OSGB36 position whose shift lands on the ETRS89 one.
      osgbLambda[k] = lambda[k] - shiftLon;
      osgbPhi[k] = phi[k] - shiftLat;
      running[k] = shifted[k];
    }
    for (int round = 0; round < InverseMaxIterations; ++round)
    {
      bool any = false;
      for (size_t k = 0; k < count; ++k)
      {
        if (!running[k])
          continue;
        double shiftLon = 0.0, shiftLat = 0.0;
        if (!ShiftAt(osgbLambda[k], osgbPhi[k], cells[k], shiftLon, shiftLat))
        {
          running[k] = shifted[k] = false;
          continue;
        }
        const double missLon = osgbLambda[k] + shiftLon - lambda[k];
        const double missLat = osgbPhi[k] + shiftLat - phi[k];
        osgbLambda[k] -= missLon;
        osgbPhi[k] -= missLat;
        running[k] = !(std::fabs(missLon) <= InverseToleranceRad && std::fabs(missLat) <= InverseToleranceRad);
        any = any || running[k];
      }
      if (!any)
        break;
    }
    for (size_t k = 0; k < count; ++k)
    {
      CGridMetres& result = out[k];
      result = {};
      if (!inArea[k])
        continue;
      // The position found must itself lie on the grid; its shift is not needed.
      double x = 0.0, y = 0.0;
      if (shifted[k] && GridPlace(osgbLambda[k], osgbPhi[k], x, y) &&
          Projection.Forward(osgbLambda[k], osgbPhi[k], result.Easting, result.Northing))
      {
        result.Datum = EDatum::Ostn15;
        result.Valid = OnNationalGridInWholeMetres(result.Easting, result.Northing);
        continue;
      }
      HelmertMetres(positions[k].Latitude, positions[k].Longitude, result.Easting, result.Northing);
      result.Valid = OnNationalGrid(result.Easting, result.Northing);
    }
  }

  bool Reverse(double easting, double northing, double& latitude, double& longitude) const
  {
    if (!Ready())
      return false;
    double osgbLambda = 0.0, osgbPhi = 0.0;
    if (!Projection.Inverse(easting, northing, osgbLambda, osgbPhi))
      return false;
    double shiftLon = 0.0, shiftLat = 0.0;
    CCell cell;
    if (!ShiftAt(osgbLambda, osgbPhi, cell, shiftLon, shiftLat))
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
        CGridMetres metres;
        ForwardMany({{{latitude, longitude}}}, {&metres, 1});
        if (metres.Datum != EDatum::Ostn15)
          return "no shift near " + Degrees(latitude) + " " + Degrees(longitude);
        const double easting = metres.Easting, northing = metres.Northing;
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
    struct stat info;
    const CFileIdentity identity = ::fstat(fd, &info) == 0 ? FileIdentityOf(info) : CFileIdentity{};
    char* real = ::realpath(shown.c_str(), nullptr);
    const std::string cachePath = real != nullptr ? ShiftGridCachePath(real) : std::string();
    std::free(real);
    // The nodes decoded by an earlier run, when it read this very file; else
    // every node is read from the file (not needed after) and kept for later runs.
    auto state = std::make_unique<CState>();
    CShiftGrid cached;
    std::string fault = "not remembered";
    if (ReadCachedShiftGrid(cachePath, identity, GridLayout, cached))
      fault = state->Take(std::move(cached));
    if (!fault.empty())
    {
      fault = state->Load(fd);
      if (fault.empty())
        CacheShiftGrid(cachePath, identity, GridLayout, state->Shifts);
    }
    ::close(fd);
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

CGridMetres COstn15::ToGrid(double latitude, double longitude) const
{
  CGridMetres result;
  ToGridMany({{{latitude, longitude}}}, {&result, 1});
  return result;
}

void COstn15::ToGridMany(std::span<const CLatLon> positions, std::span<CGridMetres> out) const
{
  const size_t count = std::min(positions.size(), out.size());
  if (State != nullptr)
    State->ForwardMany(positions.first(count), out.first(count));
  else
    std::fill_n(out.begin(), count, CGridMetres{});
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
  GridReferences({{{latitude, longitude}}}, digits, {&result, 1});
  return result;
}

CGridReferenceText COstn15::WholeGridMetres(double latitude, double longitude) const
{
  CGridReferenceText result;
  GridReferences({{{latitude, longitude}}}, std::nullopt, {&result, 1});
  return result;
}

void COstn15::GridReferences(std::span<const CLatLon> positions, std::optional<int> digits,
                             std::span<CGridReferenceText> out) const
{
  constexpr size_t InTurn = 64;
  CGridMetres metres[InTurn];
  const size_t count = std::min(positions.size(), out.size());
  for (size_t first = 0; first < count; first += InTurn)
  {
    const size_t turn = std::min(InTurn, count - first);
    ToGridMany(positions.subspan(first, turn), {metres, turn});
    for (size_t k = 0; k < turn; ++k)
    {
      const CLatLon& position = positions[first + k];
      if (digits)
        out[first + k] = ReferenceFromMetres(metres[k], position, *digits);
      else
        WholeMetresFromMetres(metres[k], out[first + k]);
    }
  }
}

CGridReferenceText COstn15::ReferenceFromMetres(const CGridMetres& metres, const CLatLon& position,
                                                int digits) const
{
  CGridReferenceText result;
  if (State == nullptr)
    return result;
  if (metres.Datum == EDatum::Helmert)
  {
    // The Helmert writer itself, so that the fallback is exactly the default.
    CLocator location(position.Latitude, position.Longitude);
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

void COstn15::WholeMetresFromMetres(const CGridMetres& metres, CGridReferenceText& result) const
{
  result.Text.clear();
  result.Easting = result.Northing = 0;
  result.Valid = false;
  result.Datum = EDatum::Helmert;
  if (State == nullptr)
    return;
  result.Datum = metres.Datum;
  result.Valid = metres.Valid;
  if (!metres.Valid)
    return;
  // Half up, never below 0 m, as the reference's letters take them (for the
  // Helmert fallback too, whose test of the grid's edge ToGrid has made).
  result.Easting = static_cast<int>(std::trunc(std::max(metres.Easting, 0.0) + HalfMetre));
  result.Northing = static_cast<int>(std::trunc(std::max(metres.Northing, 0.0) + HalfMetre));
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
