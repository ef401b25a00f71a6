/*
 * Stands up servers for the rotator client tests. CRotctld starts Hamlib's rotctld with the dummy
 * model on a free loopback port. CFakeRotator listens on loopback and runs Serve on its own
 * thread, logging every line received and answering in the one way its mode picks. CFullListener
 * fills a listen queue that never accepts, so a new connect hangs. The fake's destructor wakes
 * Serve through a pipe before joining its thread.
 */
#include "RotatorServers.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

#ifndef VORLANE_ROTCTLD
// An empty path makes HaveRotctld false, and CRotctld then only records why.
#define VORLANE_ROTCTLD ""
#endif

namespace
{
using namespace std::chrono_literals;

constexpr auto StartLimit = 5s;       // rotctld is up in a few ms
constexpr int StartAttempts = 3;      // another program may take the port first
// How long a filler connect may stay pending before the queue counts as full.
constexpr int FillerWaitMs = 200;
// The fake's listen backlog and the most filler sockets CFullListener opens.
constexpr int MaxFillers = 16;
// 100 repeats of 10 bytes make 1000 bytes with no newline, past the client's 80-byte line limit.
constexpr const char* EndlessLine = "0123456789";
constexpr int EndlessRepeats = 100;

// Port 0 lets the kernel choose a free port.
sockaddr_in Loopback(int port)
{
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

int PortOf(int fd)
{
  sockaddr_in address{};
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

// Loops because send may write only part; a closed peer ends it quietly, and MSG_NOSIGNAL stops it
// raising SIGPIPE.
void SendAll(int fd, const std::string& text)
{
  std::size_t sent = 0;
  while (sent < text.size())
  {
    const ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n <= 0)
      return;
    sent += static_cast<std::size_t>(n);
  }
}
} // namespace

bool HaveRotctld() { return std::string(VORLANE_ROTCTLD).size() > 0; }

CRotctld::CRotctld()
{
  if (!HaveRotctld())
  {
    Problem = "rotctld not found (Debian package libhamlib-utils; run tools/setup.sh)";
    return;
  }
  // Each attempt picks a fresh port, since another program may bind the chosen one before rotctld
  // does.
  for (int attempt = 0; attempt < StartAttempts && !Started(); ++attempt)
    StartOn(FreePort());
}

bool CRotctld::StartOn(int port)
{
  if (!Process.Start(VORLANE_ROTCTLD, {"-m", "1", "-T", "127.0.0.1", "-t", std::to_string(port)}, port,
                     StartLimit, false))
  {
    Problem = Process.Error();
    return false;
  }
  // Set only on success, so Port() names a port rotctld really listens on.
  ListenPort = port;
  return true;
}

CFakeRotator::CFakeRotator(EFakeRotator mode, std::string position)
  : Mode(mode), Position(std::move(position))
{
  // Listening starts before the thread, so Port() is usable at once and early connects wait in the
  // queue.
  Listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = Loopback(0);
  bind(Listener, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  listen(Listener, MaxFillers);
  ListenPort = PortOf(Listener);
  // Without the pipe the thread could never be stopped.
  if (pipe2(StopPipe, O_CLOEXEC) != 0)
    std::abort();
  Thread = std::thread([this] { Serve(); });
}

CFakeRotator::~CFakeRotator()
{
  const char stop = 'x';
  // Must come before join: Serve only ends when this byte wakes its poll.
  [[maybe_unused]] const ssize_t n = write(StopPipe[1], &stop, 1);
  Thread.join();
  close(Listener);
  close(StopPipe[0]);
  close(StopPipe[1]);
}

std::string CFakeRotator::Received() const
{
  const std::lock_guard guard(LinesLock);
  return Lines;
}

void CFakeRotator::Serve()
{
  // One connection at a time, each kept until the client closes it or the
  // fake stops: a silent one must hold the client until its time is up.
  for (;;)
  {
    pollfd waiting[2] = {{StopPipe[0], POLLIN, 0}, {Listener, POLLIN, 0}};
    poll(waiting, 2, -1);
    // Stop takes priority over a waiting connection.
    if (waiting[0].revents != 0)
      return;
    const int client = accept4(Listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0)
      continue;
    if (Mode == EFakeRotator::CloseAtOnce)
    {
      close(client);
      continue;
    }
    std::string buffer;
    bool open = true;
    while (open)
    {
      pollfd both[2] = {{StopPipe[0], POLLIN, 0}, {client, POLLIN, 0}};
      poll(both, 2, -1);
      if (both[0].revents != 0)
      {
        close(client);
        return;
      }
      char chunk[256];
      const ssize_t n = recv(client, chunk, sizeof chunk, 0);
      if (n <= 0)
        break;
      buffer.append(chunk, static_cast<std::size_t>(n));
      // One recv may bring several lines; open ends the loop after a CloseMidReply answer.
      for (std::size_t end; open && (end = buffer.find('\n')) != std::string::npos;)
      {
        const std::string line = buffer.substr(0, end);
        buffer.erase(0, end + 1);
        {
          const std::lock_guard guard(LinesLock);
          Lines += line + "\n";
        }
        switch (Mode)
        {
        case EFakeRotator::Silent:
        case EFakeRotator::CloseAtOnce: break;
        case EFakeRotator::Garbage: SendAll(client, "hello there\n"); break;
        case EFakeRotator::CloseMidReply:
          // "12.50\n" is an azimuth with no elevation line and "RPR" is a cut-off RPRT, both
          // followed by the close.
          SendAll(client, line == "p" ? "12.50\n" : "RPR");
          open = false;
          break;
        case EFakeRotator::Endless:
          for (int i = 0; i < EndlessRepeats; ++i)
            SendAll(client, EndlessLine);
          break;
        case EFakeRotator::BadNumber: SendAll(client, "north\n0.00\n"); break;
        case EFakeRotator::Refuses: SendAll(client, "RPRT -9\n"); break;
        // Only "p" gets the stored position text; any other command is accepted with RPRT 0.
        case EFakeRotator::Accepts: SendAll(client, line == "p" ? Position : "RPRT 0\n"); break;
        }
      }
    }
    close(client);
  }
}

CFullListener::CFullListener()
{
  Listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = Loopback(0);
  bind(Listener, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  // Backlog 0 and no accept, so connections pile up unanswered.
  listen(Listener, 0);
  ListenPort = PortOf(Listener);
  // Connect until one attempt is left waiting: the queue is full.
  const sockaddr_in target = Loopback(ListenPort);
  while (FillerCount < MaxFillers && !IsFull)
  {
    // Non-blocking, so connect returns at once and poll decides whether it completed.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    Fillers[FillerCount++] = fd;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0)
      continue;
    pollfd waiting{fd, POLLOUT, 0};
    // A poll timeout means the connect is still pending: the queue is full and the loop stops.
    IsFull = poll(&waiting, 1, FillerWaitMs) == 0;
  }
}

CFullListener::~CFullListener()
{
  for (int i = 0; i < FillerCount; ++i)
    close(Fillers[i]);
  close(Listener);
}
