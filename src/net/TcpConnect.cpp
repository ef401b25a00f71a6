/*
 * Opens a TCP connection to a host and port without waiting past one deadline. TcpConnect calls
 * LookUp, which tries the host as a literal address and otherwise resolves the name on a detached
 * thread while the caller waits on a condition variable. The CLookup they share is held by shared
 * pointers, so whichever side finishes last frees it. The addresses are then tried in order by
 * ConnectOne, each a non-blocking connect polled against the same deadline through RemainingMs.
 */
#include "net/TcpConnect.h"

#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace
{
// The addresses of a host, looked up within the deadline. Numeric addresses
// need no lookup; a name is looked up on a thread of its own, which is left
// to finish alone when the time is up.
struct CLookup
{
  std::mutex Lock;
  std::condition_variable Done;
  bool Finished = false;
  int Status = 0;
  addrinfo* Result = nullptr;
  ~CLookup()
  {
    if (Result != nullptr)
      freeaddrinfo(Result);
  }
};

ETcpConnect LookUp(const std::string& host, int port, CNetClock::time_point deadline,
                   std::shared_ptr<CLookup>& lookup, std::string& reason)
{
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV | AI_NUMERICHOST;
  const std::string service = std::to_string(port);
  lookup = std::make_shared<CLookup>();
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &lookup->Result) == 0)
    return ETcpConnect::Connected;
  // Cleared so the destructor frees only what a successful call returned.
  lookup->Result = nullptr;

  hints.ai_flags = AI_NUMERICSERV | AI_ADDRCONFIG;
  // The thread holds its own copies of the shared pointer, host and service, so after a timeout it
  // still writes into a live CLookup, which is freed when the last copy drops.
  std::thread([lookup, host, service, hints] {
    addrinfo* result = nullptr;
    const int status = getaddrinfo(host.c_str(), service.c_str(), &hints, &result);
    const std::lock_guard guard(lookup->Lock);
    lookup->Status = status;
    lookup->Result = status == 0 ? result : nullptr;
    lookup->Finished = true;
    lookup->Done.notify_all();
  }).detach();
  std::unique_lock guard(lookup->Lock);
  // The predicate covers a thread that finished before the wait began, and spurious wakeups too;
  // false means the deadline passed and the thread is left running.
  if (!lookup->Done.wait_until(guard, deadline, [&] { return lookup->Finished; }))
    return ETcpConnect::LookupTimedOut;
  if (lookup->Status != 0)
  {
    reason = gai_strerror(lookup->Status);
    return ETcpConnect::UnknownHost;
  }
  return ETcpConnect::Connected;
}

// Non-blocking connect, waited for with poll until the deadline.
ETcpConnect ConnectOne(const addrinfo& address, CNetClock::time_point deadline, int& socketOut,
                       int& errorNumber)
{
  const int fd = socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                        address.ai_protocol);
  if (fd < 0)
  {
    errorNumber = errno;
    return ETcpConnect::Failed;
  }
  int status = connect(fd, address.ai_addr, address.ai_addrlen);
  if (status != 0 && errno == EINPROGRESS)
  {
    pollfd waiting{fd, POLLOUT, 0};
    int ready = 0;
    // Each retry after a signal recomputes the time left, so interruptions never stretch the wait
    // past the deadline.
    do
      ready = poll(&waiting, 1, RemainingMs(deadline));
    while (ready < 0 && errno == EINTR);
    if (ready == 0)
    {
      close(fd);
      return ETcpConnect::TimedOut;
    }
    int socketError = 0;
    socklen_t length = sizeof socketError;
    // SO_ERROR carries the outcome of the pending connect; a failing poll or getsockopt reports
    // errno instead.
    if (ready < 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &socketError, &length) != 0)
      socketError = errno;
    if (socketError != 0)
    {
      // Put into errno so the failure branch below treats it like an immediate connect error.
      errno = socketError;
      status = -1;
    }
    else
      status = 0;
  }
  if (status != 0)
  {
    errorNumber = errno;
    close(fd);
    return errorNumber == ECONNREFUSED ? ETcpConnect::Refused : ETcpConnect::Failed;
  }
  socketOut = fd;
  return ETcpConnect::Connected;
}

// The whole text must be a port in 1..PortMax: "080" reads as 80, while "+80", " 80" and "65536"
// are refused.
bool ReadPort(std::string_view text, int& value)
{
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && stop == end && value >= 1 && value <= PortMax;
}
} // namespace

// "[::1]:7356" gives ::1 and 7356; "[::1]" and "::1" give ::1 with defaultPort; "rig:4533" gives
// rig and 4533. "[::1]x", ":4533" and "rig:" are refused, and host and port stay untouched.
bool ParseHostPort(std::string_view text, std::string_view peer, int defaultPort, std::string& host, int& port,
                   std::string& error)
{
  const std::string quoted = "\"" + std::string(text) + "\"";
  std::string_view hostPart = text;
  std::string_view portPart;
  bool hasPort = false;
  if (text.starts_with('['))
  {
    const std::size_t close = text.find(']');
    const std::string_view rest = close == std::string_view::npos ? "" : text.substr(close + 1);
    if (close == std::string_view::npos || (!rest.empty() && rest.front() != ':'))
    {
      error = "the " + std::string(peer) + " address " + quoted + " is not [ADDRESS]:PORT";
      return false;
    }
    hostPart = text.substr(1, close - 1);
    hasPort = !rest.empty();
    portPart = hasPort ? rest.substr(1) : rest;
  }
  else if (const std::size_t colon = text.find(':');
           colon != std::string_view::npos && text.find(':', colon + 1) == std::string_view::npos)
  {
    // One colon separates the port; several make a bare IPv6 address.
    hostPart = text.substr(0, colon);
    portPart = text.substr(colon + 1);
    hasPort = true;
  }
  if (hostPart.empty())
  {
    error = "no host in the " + std::string(peer) + " address " + quoted;
    return false;
  }
  int value = defaultPort;
  if (hasPort && (!ReadPort(portPart, value)))
  {
    error = "the " + std::string(peer) + " port must be a number from 1 to 65535, not \"" + std::string(portPart) + "\"";
    return false;
  }
  host.assign(hostPart);
  port = value;
  return true;
}

// Rounding up keeps a deadline 0.3 ms away at 1 ms rather than 0, which poll would treat as no
// wait. A past deadline gives 0, so poll returns at once.
int RemainingMs(CNetClock::time_point deadline)
{
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - CNetClock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

CTcpConnection TcpConnect(const std::string& host, int port, CNetClock::time_point deadline)
{
  CTcpConnection connection;
  std::shared_ptr<CLookup> lookup;
  connection.Outcome = LookUp(host, port, deadline, lookup, connection.Reason);
  if (connection.Outcome != ETcpConnect::Connected)
    return connection;

  // Every address of the host in turn (localhost is often ::1 and 127.0.0.1).
  ETcpConnect worst = ETcpConnect::Refused;
  int errorNumber = 0;
  for (const addrinfo* address = lookup->Result; address != nullptr; address = address->ai_next)
  {
    const ETcpConnect outcome = ConnectOne(*address, deadline, connection.Socket, errorNumber);
    if (outcome == ETcpConnect::Connected)
    {
      connection.Outcome = outcome;
      return connection;
    }
    if (outcome != ETcpConnect::Refused)
      worst = outcome;
    // All addresses share one deadline, so any address after a timeout would get no time.
    if (outcome == ETcpConnect::TimedOut)
      break;
  }
  connection.Outcome = worst;
  connection.Socket = -1;
  if (worst == ETcpConnect::Failed)
    connection.Reason = std::strerror(errorNumber);
  return connection;
}
