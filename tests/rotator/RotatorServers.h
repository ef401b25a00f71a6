// Servers for the rotator tests: Hamlib's real rotctld with its dummy rotator
// (model 1) on 127.0.0.1 and a free port, and small fake daemons that go
// wrong in one way each. Both stop when they go out of scope, also when a
// test fails; the daemon is stopped by its process id and dies with the
// test process if that crashes.
#pragma once

#include "support/PeerProcess.h"

#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>

// True when the rotctld program was found when the tests were configured.
bool HaveRotctld();

class CRotctld
{
public:
  // Starts `rotctld -m 1` and waits until it accepts connections; Started()
  // is false (and Error() says why) when it does not within a few seconds.
  CRotctld();
  CRotctld(const CRotctld&) = delete;
  CRotctld& operator=(const CRotctld&) = delete;

  bool Started() const { return Process.Running(); }
  const std::string& Error() const { return Problem; }
  int Port() const { return ListenPort; }
  pid_t ProcessId() const { return Process.ProcessId(); }

private:
  bool StartOn(int port);

  CPeerProcess Process;
  int ListenPort = 0;
  std::string Problem;
};

// How a fake daemon answers each command line it reads.
enum class EFakeRotator
{
  Silent,        // accepts, reads, never answers
  Garbage,       // answers "hello there" to everything
  CloseMidReply, // "p": sends the azimuth line, then closes; others: half a report
  CloseAtOnce,   // closes each connection as soon as it is accepted
  Endless,       // sends a long line without end
  BadNumber,     // answers "p" with "north\n0.00\n"
  Refuses,       // answers every command with "RPRT -9"
  Accepts,       // "RPRT 0" to every command, the position given to "p"
};

class CFakeRotator
{
public:
  // position: the lines Accepts answers "p" with.
  explicit CFakeRotator(EFakeRotator mode, std::string position = "0.00\n0.00\n");
  ~CFakeRotator();
  CFakeRotator(const CFakeRotator&) = delete;
  CFakeRotator& operator=(const CFakeRotator&) = delete;

  int Port() const { return ListenPort; }
  // Command lines read so far, "\n"-separated.
  std::string Received() const;

private:
  void Serve();

  EFakeRotator Mode;
  std::string Position;
  int Listener = -1;
  int StopPipe[2] = {-1, -1};
  int ListenPort = 0;
  mutable std::mutex LinesLock;
  std::string Lines;
  std::thread Thread;
};

// A listener whose queue is full: connecting to it hangs until the caller
// gives up, as with a host that drops the connection attempt.
class CFullListener
{
public:
  CFullListener();
  ~CFullListener();
  CFullListener(const CFullListener&) = delete;
  CFullListener& operator=(const CFullListener&) = delete;

  int Port() const { return ListenPort; }
  bool Full() const { return IsFull; }

private:
  int Listener = -1;
  int ListenPort = 0;
  bool IsFull = false;
  int Fillers[16];
  int FillerCount = 0;
};
