#include "grids/IrishGrid.h"

#include "dynload/ProjApi.h"

#include <array>
#include <cmath>

namespace
{
const std::string Invalid = "Invalid";
constexpr char Wgs84Crs[] = "EPSG:4326";
constexpr char IrishGridCrs[] = "EPSG:29903";
constexpr char ItmCrs[] = "EPSG:2157";
constexpr std::string_view OutsideIreland = "outside Ireland and its waters";

// The Irish Grid's 500 km square, split into 5 x 5 squares of 100 km lettered
// A-Z without I from the north-west corner; V holds the false origin.
constexpr std::string_view SquareLetters = "ABCDEFGHJKLMNOPQRSTUVWXYZ";
constexpr int SquaresPerSide = 5;
constexpr double SquareMetres = 100000.0;
constexpr double GridMetres = SquaresPerSide * SquareMetres;
constexpr int DigitsPerAxisAtOneMetre = 5;

struct CLonLat
{
  double Lon;
  double Lat;
};

// Ireland and its waters, anticlockwise from the south-west (degrees).
constexpr std::array<CLonLat, 16> IrelandOutline = {{
    {-11.0, 51.2},  // south-west of the Skelligs and Mizen Head
    {-8.0, 51.2},   // south of Cork harbour
    {-6.0, 51.9},   // south-east of Carnsore Point and Tuskar Rock
    {-5.7, 52.9},   // mid Irish Sea off Wicklow
    {-5.6, 53.6},   // off Dublin, west of the Isle of Man
    {-5.25, 54.3},  // off St John's Point
    {-5.3, 54.9},   // North Channel, west of the Rhins of Galloway
    {-5.95, 55.25}, // between Torr Head and the Mull of Kintyre
    {-6.35, 55.45}, // north of Rathlin, south of Islay
    {-7.2, 55.6},   // north of Inishtrahull
    {-8.4, 55.45},  // north of Tory Island
    {-9.2, 55.0},   // off Donegal
    {-10.4, 54.5},  // north-west of Erris Head
    {-10.6, 53.9},  // west of Achill
    {-10.6, 53.2},  // west of Slyne Head
    {-11.0, 52.2},  // west of the Blaskets
}};

// Silences PROJ's own messages: failures come back as values.
void QuietLog(void*, int, const char*) {}

class CIrishProj
{
public:
  CIrishProj()
  {
    if (LoadProj(LoadError) == nullptr)
      return;
    Context = Proj().proj_context_create();
    if (!Context)
      return;
    Proj().proj_context_set_enable_network(Context, 0);
    Proj().proj_log_func(Context, nullptr, QuietLog);
    Grid = Make(IrishGridCrs, GridName);
    Itm = Make(ItmCrs, ItmName);
  }
  ~CIrishProj()
  {
    for (PJ* operation : {Grid, Itm})
      if (operation)
        Proj().proj_destroy(operation);
    if (Context)
      Proj().proj_context_destroy(Context);
  }
  CIrishProj(const CIrishProj&) = delete;
  CIrishProj& operator=(const CIrishProj&) = delete;

  PJ* Grid = nullptr;
  PJ* Itm = nullptr;
  std::string GridName;
  std::string ItmName;
  std::string LoadError; // PROJ could not be loaded

private:
  // The first of the operations PROJ finds, in longitude-latitude order.
  PJ* Make(const char* target, std::string& name)
  {
    PJ* source = Proj().proj_create(Context, Wgs84Crs);
    PJ* destination = Proj().proj_create(Context, target);
    PJ_OPERATION_FACTORY_CONTEXT* factory = Proj().proj_create_operation_factory_context(Context, nullptr);
    PJ* chosen = nullptr;
    if (source && destination && factory)
    {
      PJ_OBJ_LIST* operations = Proj().proj_create_operations(Context, source, destination, factory);
      if (operations && Proj().proj_list_get_count(operations) > 0)
      {
        PJ* first = Proj().proj_list_get(Context, operations, 0);
        if (first)
        {
          chosen = Proj().proj_normalize_for_visualization(Context, first);
          if (const char* text = Proj().proj_get_name(first))
            name = text;
          Proj().proj_destroy(first);
        }
      }
      if (operations)
        Proj().proj_list_destroy(operations);
    }
    if (factory)
      Proj().proj_operation_factory_context_destroy(factory);
    for (PJ* crs : {source, destination})
      if (crs)
        Proj().proj_destroy(crs);
    return chosen;
  }

  PJ_CONTEXT* Context = nullptr;
};

CIrishProj& IrishProj()
{
  thread_local CIrishProj proj;
  return proj;
}

bool Transform(PJ* operation, PJ_DIRECTION direction, double x, double y, double& outX,
               double& outY)
{
  if (!operation)
    return false;
  Proj().proj_errno_reset(operation);
  const PJ_COORD out = Proj().proj_trans(operation, direction, Proj().proj_coord(x, y, 0.0, 0.0));
  if (Proj().proj_errno(operation) != 0 || !std::isfinite(out.xy.x) || !std::isfinite(out.xy.y))
    return false;
  outX = out.xy.x;
  outY = out.xy.y;
  return true;
}

// PROJ is loaded only for a position in the grids' area: most conversions
// are elsewhere and need not pay for loading it.
CIrishGridMetres Forward(PJ* CIrishProj::*operation, double latitude, double longitude)
{
  CIrishGridMetres metres;
  if (!IsInIrelandOrItsWaters(latitude, longitude))
  {
    metres.Reason = OutsideIreland;
    return metres;
  }
  const CIrishProj& proj = IrishProj();
  if (!Transform(proj.*operation, PJ_FWD, longitude, latitude, metres.Easting, metres.Northing))
  {
    metres.Reason = proj.LoadError.empty() ? "PROJ could not transform the position" : proj.LoadError;
    return metres;
  }
  metres.Valid = true;
  return metres;
}

bool Inverse(PJ* CIrishProj::*operation, double easting, double northing, double& latitude,
             double& longitude, std::string& reason)
{
  double lon = 0.0;
  double lat = 0.0;
  const CIrishProj& proj = IrishProj();
  if (!Transform(proj.*operation, PJ_INV, easting, northing, lon, lat))
  {
    reason = proj.LoadError.empty() ? "PROJ could not transform the grid position" : proj.LoadError;
    return false;
  }
  if (!IsInIrelandOrItsWaters(lat, lon))
  {
    reason = OutsideIreland;
    return false;
  }
  latitude = lat;
  longitude = lon;
  return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

struct CIrishShape
{
  std::size_t Square = 0; // index in SquareLetters
  std::string_view Easting;
  std::string_view Northing;
};

bool IrishShape(std::string_view text, CIrishShape& shape)
{
  while (!text.empty() && IsBlank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back()))
    text.remove_suffix(1);
  if (text.size() < 2)
    return false;
  shape.Square = SquareLetters.find(Upper(text[0]));
  if (shape.Square == std::string_view::npos)
    return false;
  std::string_view rest = text.substr(1);
  while (!rest.empty() && IsBlank(rest.front()))
    rest.remove_prefix(1);
  std::size_t firstEnd = 0;
  while (firstEnd < rest.size() && IsDigit(rest[firstEnd]))
    ++firstEnd;
  if (firstEnd == 0)
    return false;
  if (firstEnd == rest.size())
  {
    // One run of digits: its halves.
    if (rest.size() % 2 != 0 || rest.size() > static_cast<std::size_t>(IrishGridMaxDigits))
      return false;
    shape.Easting = rest.substr(0, rest.size() / 2);
    shape.Northing = rest.substr(rest.size() / 2);
    return true;
  }
  std::size_t second = firstEnd;
  while (second < rest.size() && IsBlank(rest[second]))
    ++second;
  std::size_t secondEnd = second;
  while (secondEnd < rest.size() && IsDigit(rest[secondEnd]))
    ++secondEnd;
  if (secondEnd != rest.size() || secondEnd - second != firstEnd ||
      firstEnd > static_cast<std::size_t>(DigitsPerAxisAtOneMetre))
    return false;
  shape.Easting = rest.substr(0, firstEnd);
  shape.Northing = rest.substr(second);
  return true;
}

// The digits' metres within the square, at the centre of the cell they name.
double CellCentre(std::string_view digits)
{
  double metres = 0.0;
  for (char c : digits)
    metres = metres * 10.0 + (c - '0');
  double cell = 1.0;
  for (std::size_t i = digits.size(); i < static_cast<std::size_t>(DigitsPerAxisAtOneMetre); ++i)
    cell *= 10.0;
  return metres * cell + cell / 2.0;
}
} // namespace

bool IsInIrelandOrItsWaters(double latitude, double longitude)
{
  if (!std::isfinite(latitude) || !std::isfinite(longitude))
    return false;
  // Even-odd crossing test.
  bool inside = false;
  for (std::size_t i = 0, j = IrelandOutline.size() - 1; i < IrelandOutline.size(); j = i++)
  {
    const CLonLat& a = IrelandOutline[i];
    const CLonLat& b = IrelandOutline[j];
    if ((a.Lat > latitude) != (b.Lat > latitude) &&
        longitude < (b.Lon - a.Lon) * (latitude - a.Lat) / (b.Lat - a.Lat) + a.Lon)
      inside = !inside;
  }
  return inside;
}

CIrishGridMetres IrishGridMetres(double latitude, double longitude)
{
  return Forward(&CIrishProj::Grid, latitude, longitude);
}

CIrishGridMetres ItmMetres(double latitude, double longitude)
{
  return Forward(&CIrishProj::Itm, latitude, longitude);
}

CGridText IrishGridFromPosition(double latitude, double longitude, int digits)
{
  CGridText result;
  result.Text = Invalid;
  if (digits < IrishGridMinDigits || digits > IrishGridMaxDigits || digits % 2 != 0)
  {
    result.Reason = "an Irish Grid reference has 2, 4, 6, 8 or 10 digits";
    return result;
  }
  const CIrishGridMetres metres = IrishGridMetres(latitude, longitude);
  if (!metres.Valid)
  {
    result.Reason = metres.Reason;
    return result;
  }
  if (!(metres.Easting >= 0.0 && metres.Easting < GridMetres && metres.Northing >= 0.0 &&
        metres.Northing < GridMetres))
  {
    result.Reason = "outside the Irish Grid's lettered squares";
    return result;
  }
  const auto easting = static_cast<long>(std::floor(metres.Easting));
  const auto northing = static_cast<long>(std::floor(metres.Northing));
  const auto squareMetres = static_cast<long>(SquareMetres);
  const long column = easting / squareMetres;
  const long rowFromNorth = SquaresPerSide - 1 - northing / squareMetres;
  const int perAxis = digits / 2;
  long cell = 1;
  for (int i = perAxis; i < DigitsPerAxisAtOneMetre; ++i)
    cell *= 10;
  auto write = [&](long metresInSquare) {
    std::string text = std::to_string(metresInSquare / cell);
    return std::string(static_cast<std::size_t>(perAxis) - text.size(), '0') + text;
  };
  result.Text.assign(1, SquareLetters[static_cast<std::size_t>(rowFromNorth * SquaresPerSide + column)]);
  result.Text += ' ';
  result.Text += write(easting % squareMetres);
  result.Text += ' ';
  result.Text += write(northing % squareMetres);
  result.Valid = true;
  return result;
}

bool LooksLikeIrishGrid(std::string_view text)
{
  CIrishShape shape;
  return IrishShape(text, shape);
}

bool ReadIrishGrid(std::string_view text, double& latitude, double& longitude, std::string& reason)
{
  CIrishShape shape;
  if (!IrishShape(text, shape))
  {
    reason = "not an Irish Grid reference (one letter A-Z but I and 2 to 10 digits: O 15 34, "
             "O1534)";
    return false;
  }
  const auto column = static_cast<double>(shape.Square % SquaresPerSide);
  const auto row = static_cast<double>(SquaresPerSide - 1 - shape.Square / SquaresPerSide);
  const double easting = column * SquareMetres + CellCentre(shape.Easting);
  const double northing = row * SquareMetres + CellCentre(shape.Northing);
  return Inverse(&CIrishProj::Grid, easting, northing, latitude, longitude, reason);
}

bool ItmToPosition(double easting, double northing, double& latitude, double& longitude,
                   std::string& reason)
{
  return Inverse(&CIrishProj::Itm, easting, northing, latitude, longitude, reason);
}

std::string IrishGridTransformationName() { return IrishProj().GridName; }
std::string ItmTransformationName() { return IrishProj().ItmName; }

bool IrishGridTransformPoints(bool inverse, std::vector<double>& x, std::vector<double>& y)
{
  PJ* operation = IrishProj().Grid;
  if (!operation || x.size() != y.size())
    return false;
  const std::size_t count = x.size();
  if (count == 0)
    return true;
  Proj().proj_errno_reset(operation);
  Proj().proj_trans_generic(operation, inverse ? PJ_INV : PJ_FWD, x.data(), sizeof(double), count, y.data(),
                     sizeof(double), count, nullptr, 0, 0, nullptr, 0, 0);
  Proj().proj_errno_reset(operation);
  for (std::size_t i = 0; i < count; ++i)
    if (!std::isfinite(x[i]) || !std::isfinite(y[i]))
      x[i] = y[i] = std::nan("");
  return true;
}
