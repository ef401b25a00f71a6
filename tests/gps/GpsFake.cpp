#include "GpsFake.h"

#include <chrono>

namespace
{
using namespace std::chrono_literals;
constexpr auto StartLimit = 15s;
} // namespace

bool HaveGpsFake() { return std::string(VORLANE_GPSFAKE).size() > 0; }

CGpsFake::CGpsFake(const std::string& log, double cycleSeconds)
{
  if (!HaveGpsFake())
  {
    Problem = "gpsfake not found (Debian packages gpsd and gpsd-clients; run tools/setup.sh)";
    return;
  }
  const int port = FreePort();
  // Its gpsd runs in gpsfake's process group, stopped with it.
  if (Process.Start(VORLANE_GPSFAKE, {"-1", "-q", "-P", std::to_string(port), "-c", std::to_string(cycleSeconds), log},
                    port, StartLimit, true))
    ListenPort = port;
  else
    Problem = Process.Error();
}
