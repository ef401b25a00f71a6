// The --time reader and the Sky window's time field on any bytes: no crash,
// no hang; a time that reads is within the years allowed and writes back to
// the same instant.
#include "sky/SkyTime.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  UtcSeconds instant = 0;
  std::string reason;
  if (!ReadUtcTime(text, instant, reason))
  {
    if (reason.empty())
      std::abort();
    return 0;
  }
  UtcSeconds again = 0;
  const std::string written = UtcTimeText(instant);
  if (!ReadUtcTime(written, again, reason) || again != instant)
    std::abort();
  return 0;
}
