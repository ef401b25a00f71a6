// The readers of outside site files (GPX, KML, GeoJSON, CSV, our own) on
// arbitrary bytes, the first byte choosing what the file's name says; every
// site read is then written in every format and the result read again.
#include "FuzzFiles.h"
#include "sites/SiteReader.h"
#include "sites/SiteWriter.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size == 0)
    return 0;
  static constexpr std::array<std::optional<ESiteFormat>, 6> Names = {
      std::nullopt,     ESiteFormat::SiteFile, ESiteFormat::Gpx,
      ESiteFormat::Kml, ESiteFormat::GeoJson,  ESiteFormat::Csv};
  const std::optional<ESiteFormat> name = Names[data[0] % Names.size()];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  const CSiteFileRead read = ReadSiteBytes(bytes, name);
  FUZZ_CHECK(read.Opened);
  FUZZ_CHECK(read.Read == read.Error.empty());
  FUZZ_CHECK(read.Read == !read.Sites.empty());
  FUZZ_CHECK(read.Sites.size() <= SiteFileMaxSites);
  FUZZ_CHECK(read.Reasons.size() <= SiteFileMaxReasons && read.Reasons.size() <= read.Skipped);
  if (read.Format != ESiteFormat::SiteFile)
    for (const CPoint& site : read.Sites)
    {
      // Outside formats give only sites that every writer can hold.
      FUZZ_CHECK(SiteNameTextProblem(site.GetName()).empty());
      FUZZ_CHECK(CLocator(site.GetLatitude(), site.GetLongitude()).IsValid());
    }

  for (const ESiteFormat format : {ESiteFormat::SiteFile, ESiteFormat::Gpx, ESiteFormat::Kml,
                                   ESiteFormat::GeoJson, ESiteFormat::Csv})
  {
    const CSiteWrite write = WriteSites(read.Sites, format);
    FUZZ_CHECK(write.Written + write.Skipped.size() == read.Sites.size());
    const CSiteFileRead again = ReadSiteBytes(write.Text, format);
    // What was written is read back, every site of it.
    FUZZ_CHECK(again.Format == format);
    if (write.Written > 0)
      FUZZ_CHECK(again.Sites.size() == write.Written);
  }
  return 0;
}
