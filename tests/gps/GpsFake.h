// gpsd fed by gpsfake from an NMEA log, on 127.0.0.1 and a free port, for the
// tests of the GPS link. gpsfake and its gpsd run in a process group of their
// own, stopped by its id when the object goes, also when a test fails.
#pragma once

#include "support/PeerProcess.h"

#include <string>

// True when gpsfake was found when the tests were configured.
bool HaveGpsFake();

class CGpsFake
{
public:
  // Replays log once, one sentence every cycleSeconds; Started() is false
  // (and Error() says why) when gpsd does not listen within a few seconds.
  CGpsFake(const std::string& log, double cycleSeconds);
  CGpsFake(const CGpsFake&) = delete;
  CGpsFake& operator=(const CGpsFake&) = delete;

  bool Started() const { return Process.Running(); }
  const std::string& Error() const { return Problem; }
  int Port() const { return ListenPort; }

private:
  CPeerProcess Process;
  int ListenPort = 0;
  std::string Problem;
};
