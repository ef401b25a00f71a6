// gpsd's JSON stream as arbitrary bytes, read whole and cut at every fifth
// byte. Besides what the sanitizers catch: a reported fix is on the globe
// with a mode of 2 or 3, and however the bytes are cut the reports are the same.
#include "FuzzFiles.h"
#include "gps/GpsdStream.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace
{
std::vector<CGpsReport> Read(std::string_view bytes, std::size_t step)
{
  CGpsdStream stream;
  std::vector<CGpsReport> reports;
  for (std::size_t at = 0; at < bytes.size(); at += step)
    stream.Feed(bytes.substr(at, step), [&](const CGpsReport& report) {
      if (report.Fix)
      {
        FUZZ_CHECK(report.Mode >= 2);
        FUZZ_CHECK(std::fabs(report.Latitude) <= 90.0 && std::fabs(report.Longitude) <= 180.0);
      }
      reports.push_back(report);
    });
  return reports;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<CGpsReport> whole = Read(bytes, size == 0 ? 1 : size);
  const std::vector<CGpsReport> cut = Read(bytes, 5);
  FUZZ_CHECK(whole.size() == cut.size());
  for (std::size_t i = 0; i < whole.size() && i < cut.size(); ++i)
    FUZZ_CHECK(whole[i].Fix == cut[i].Fix && whole[i].Mode == cut[i].Mode &&
               (!whole[i].Fix || (whole[i].Latitude == cut[i].Latitude && whole[i].Longitude == cut[i].Longitude)));
  return 0;
}
