// Reads arbitrary bytes in every notation, then writes the record it produced
// in every notation; the sanitizers report anything undefined.
#include "locator/Locator.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (int format = -1; format <= 4; ++format)
  {
    CLocator location(text, format);
    for (int writer = 0; writer <= 3; ++writer)
      for (int precision : {0, 2, 6, 7, 12})
        (void)location.GetTextAs(writer, precision);
    (void)location.GetEasting();
    (void)location.GetNorthing();
    (void)location.GetMaidenheadTextOfLength(12);
  }
  return 0;
}
