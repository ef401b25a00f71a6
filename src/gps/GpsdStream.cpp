#include "gps/GpsdStream.h"

#include <gps.h>

#include <cmath>
#include <cstring>

namespace
{
constexpr double MaxLatitudeDeg = 90.0;
constexpr double MaxLongitudeDeg = 180.0;

bool OnTheGlobe(double latitude, double longitude)
{
  return std::isfinite(latitude) && std::isfinite(longitude) && std::fabs(latitude) <= MaxLatitudeDeg &&
         std::fabs(longitude) <= MaxLongitudeDeg;
}
} // namespace

CGpsdStream::CGpsdStream() : Data(std::make_unique<gps_data_t>())
{
  std::memset(Data.get(), 0, sizeof(gps_data_t));
}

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
  // libgps reads a JSON object up to the end of the C string.
  if (line.front() != '{' || line.find('\0') != std::string::npos)
  {
    ++Dropped;
    return;
  }
  Data->set = 0;
  if (gps_unpack(line.data(), Data.get()) != 0)
  {
    ++Dropped;
    return;
  }
  if ((Data->set & SATELLITE_SET) != 0)
    Satellites = Data->satellites_used;
  if ((Data->set & MODE_SET) == 0)
    return;
  CGpsReport out;
  out.Mode = Data->fix.mode;
  out.SatellitesUsed = Satellites;
  if (out.Mode >= MODE_2D && (Data->set & LATLON_SET) != 0 &&
      OnTheGlobe(Data->fix.latitude, Data->fix.longitude))
  {
    out.Fix = true;
    out.Latitude = Data->fix.latitude;
    out.Longitude = Data->fix.longitude;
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
