#include "gps/GpsdStream.h"

#include <charconv>
#include <optional>

#include <cmath>
#include <string>

namespace
{
constexpr int ModeTwoDimensional = 2;
constexpr double MaxLatitudeDeg = 90.0;
constexpr double MaxLongitudeDeg = 180.0;

bool OnTheGlobe(double latitude, double longitude)
{
  return std::isfinite(latitude) && std::isfinite(longitude) && std::fabs(latitude) <= MaxLatitudeDeg &&
         std::fabs(longitude) <= MaxLongitudeDeg;
}
// The text after "key": at the top level of a flat report, or nothing. gpsd's
// reports put what is read here at the top level; a key inside a nested
// object or array (a sky report's satellites) is not taken for it.
std::optional<std::string_view> TopValue(std::string_view object, std::string_view key)
{
  int depth = 0;
  bool inString = false;
  const std::string quoted = "\"" + std::string(key) + "\":";
  for (std::size_t i = 0; i < object.size(); ++i)
  {
    const char c = object[i];
    if (inString)
    {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '{' || c == '[')
      ++depth;
    else if (c == '}' || c == ']')
      --depth;
    else if (c == '"')
    {
      if (depth == 1 && object.compare(i, quoted.size(), quoted) == 0)
        return object.substr(i + quoted.size());
      inString = true;
    }
  }
  return std::nullopt;
}

std::optional<double> Number(std::string_view object, std::string_view key)
{
  const std::optional<std::string_view> value = TopValue(object, key);
  if (!value)
    return std::nullopt;
  double number = 0.0;
  const auto read = std::from_chars(value->data(), value->data() + value->size(), number);
  if (read.ec != std::errc() || !std::isfinite(number))
    return std::nullopt;
  return number;
}

bool IsClass(std::string_view object, std::string_view name)
{
  const std::optional<std::string_view> value = TopValue(object, "class");
  return value && value->size() > name.size() + 1 && (*value)[0] == '"' &&
         value->compare(1, name.size(), name) == 0 && (*value)[name.size() + 1] == '"';
}

// The satellites used, from a sky report: its "uSat", else its satellites
// marked "used":true.
std::optional<int> SatellitesUsed(std::string_view object)
{
  if (const std::optional<double> used = Number(object, "uSat"); used && *used >= 0 && *used < 1000)
    return static_cast<int>(*used);
  const std::optional<std::string_view> list = TopValue(object, "satellites");
  if (!list)
    return std::nullopt;
  int count = 0;
  for (std::size_t at = list->find("\"used\":true"); at != std::string_view::npos;
       at = list->find("\"used\":true", at + 1))
    ++count;
  return count;
}
} // namespace

CGpsdStream::CGpsdStream() = default;

CGpsdStream::~CGpsdStream() = default;

void CGpsdStream::Feed(std::string_view bytes, const std::function<void(const CGpsReport&)>& report)
{
  while (!bytes.empty())
  {
    const std::size_t end = bytes.find('\n');
    const std::string_view piece = bytes.substr(0, end);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    if (!Skipping)
    {
      if (Pending.size() + piece.size() > GpsdLineMaxBytes)
      {
        Pending.clear();
        Skipping = true;
        ++Dropped;
      }
      else
        Pending.append(piece);
    }
    if (end == std::string_view::npos)
      return;
    if (!Skipping)
      Line(Pending, report);
    Pending.clear();
    Skipping = false;
  }
}

void CGpsdStream::Line(std::string& line, const std::function<void(const CGpsReport&)>& report)
{
  if (!line.empty() && line.back() == '\r')
    line.pop_back();
  if (line.empty())
    return;
  // One JSON object a line, as gpsd writes them.
  if (line.front() != '{' || line.back() != '}' || line.find('\0') != std::string::npos)
  {
    ++Dropped;
    return;
  }
  if (IsClass(line, "SKY"))
  {
    if (const std::optional<int> used = SatellitesUsed(line))
      Satellites = *used;
    return;
  }
  if (!IsClass(line, "TPV"))
    return;
  const std::optional<double> mode = Number(line, "mode");
  if (!mode)
    return;
  CGpsReport out;
  out.Mode = *mode >= 0 && *mode <= 3 ? static_cast<int>(*mode) : 0;
  out.SatellitesUsed = Satellites;
  const std::optional<double> latitude = Number(line, "lat");
  const std::optional<double> longitude = Number(line, "lon");
  if (out.Mode >= ModeTwoDimensional && latitude && longitude && OnTheGlobe(*latitude, *longitude))
  {
    out.Fix = true;
    out.Latitude = *latitude;
    out.Longitude = *longitude;
    HadFix = true;
    Started = true;
    report(out);
  }
  else if (HadFix || !Started)
  {
    HadFix = false;
    Started = true;
    report(out);
  }
}
