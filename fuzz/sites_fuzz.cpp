// The site list loader on arbitrary file bytes, then every site as the window
// uses it: its name, and a location rebuilt from its numbers and written out.
#include "FuzzFiles.h"
#include "locator/Locator.h"
#include "sites/Point.h"
#include "sites/SiteList.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static const CFuzzFolder folder("vorlane-fuzz-sites");
  const std::string path = folder.Write("sites.dat", data, size);

  const CSiteList list(path);
  const int count = list.GetCount();
  FUZZ_CHECK(count >= 0);
  // Every site comes from a "[" line, so there can be no more sites than "[".
  std::size_t brackets = 0;
  for (std::size_t i = 0; i < size; ++i)
    brackets += data[i] == '[';
  FUZZ_CHECK(static_cast<std::size_t>(count) <= brackets);

  // -1 as a list box with nothing chosen asks for it; past the end is no site.
  for (int index = count > 0 ? -1 : 0; index <= count; ++index)
  {
    const CPoint site = list.GetPoint(index);
    const std::string name = site.GetName();
    if (index < count)
      FUZZ_CHECK(name.size() <= size);
    CLocator location(site.GetLatitude(), site.GetLongitude());
    for (int writer = 0; writer <= 3; ++writer)
      (void)location.GetTextAs(writer, 8);
    (void)location.GetEasting();
    (void)location.GetNorthing();
  }
  return 0;
}
