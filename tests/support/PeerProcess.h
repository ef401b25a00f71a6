// A program the tests talk to over TCP on 127.0.0.1 (rotctld, gpsd under
// gpsfake): started with its input and output thrown away, waited for until
// it accepts connections on its port, and stopped by its process id (or its
// process group, for a program that starts others) when the object goes,
// also when a test fails; it dies with the test process if that crashes.
// Failures are values: Start is false and Error() says why.
#pragma once

#include <chrono>
#include <cstdlib>
#include <string>
#include <sys/types.h>
#include <vector>

// A TCP port on 127.0.0.1 that nothing listens on right now.
int FreePort();

// Whether something on 127.0.0.1 accepts a connection on port now.
bool AcceptsConnections(int port);

class CPeerProcess
{
public:
  CPeerProcess() = default;
  ~CPeerProcess() { Stop(); }
  CPeerProcess(const CPeerProcess&) = delete;
  CPeerProcess& operator=(const CPeerProcess&) = delete;

  // Runs program (a path) with arguments and waits up to limit for port;
  // ownGroup: in a process group of its own, stopped whole.
  bool Start(const std::string& program, const std::vector<std::string>& arguments, int port,
             std::chrono::milliseconds limit, bool ownGroup);
  // SIGTERM, then SIGKILL after a few seconds.
  void Stop();

  bool Running() const { return Pid > 0; }
  pid_t ProcessId() const { return Pid; }
  const std::string& Error() const { return Problem; }

private:
  pid_t Pid = -1;
  bool OwnGroup = false;
  std::string Problem;
};

// Whether a test may be skipped for want of a program that was not found:
// only outside CI, where every program the tests use is installed.
inline bool MaySkipWithout(bool found) { return !found && std::getenv("CI") == nullptr; }

// In a Google Test: skips, or fails, unless peer (a CRotctld, a CGpsFake)
// started; found: whether its program was found.
#define ASSERT_PEER_STARTED(peer, found)                                                           \
  do                                                                                               \
  {                                                                                                \
    if (MaySkipWithout(found))                                                                     \
      GTEST_SKIP() << (peer).Error();                                                              \
    ASSERT_TRUE((peer).Started()) << (peer).Error();                                               \
  } while (false)

// The same in a Qt test.
#define QVERIFY_PEER_STARTED(peer, found)                                                          \
  do                                                                                               \
  {                                                                                                \
    if (MaySkipWithout(found))                                                                     \
      QSKIP((peer).Error().c_str());                                                               \
    QVERIFY2((peer).Started(), (peer).Error().c_str());                                            \
  } while (false)
