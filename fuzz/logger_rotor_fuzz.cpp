// Loggers' rotator commands of any bytes: a command read must turn to a
// compass azimuth 0 up to 360 and keep a bounded rotor name. The sanitizers
// report anything undefined.
#include "links/LoggerRotor.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const CRotorParsed& parsed : {ParsePstRotator(text), ParseN1mmRotor(text)})
  {
    if (!parsed.Ok)
    {
      if (parsed.Why.empty())
        std::abort(); // a drop without a reason
      continue;
    }
    const double azimuth = parsed.Command.AzimuthDeg;
    if (!(azimuth >= 0.0 && azimuth < 360.0) || parsed.Command.Rotor.size() > RotorNameMaxBytes)
      std::abort();
  }
  return 0;
}
