/*
 * Connects to gpsd, asks it to watch and reads reports until the first one with a fix, all under
 * one deadline taken from limit. Each way of failing, from the connect outcome to a timeout or a
 * closed socket, becomes a sentence in Error; received bytes go through CGpsdStream to the report
 * lambda.
 */
#include "gps/GpsdClient.h"

#include "locator/FixedText.h"
#include "net/TcpConnect.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
constexpr std::size_t ReceiveChunk = 4096;
constexpr int SecondsPrecision = 7;
constexpr int SecondsDecimals = 1;

std::string Seconds(std::chrono::milliseconds limit)
{
  const std::chrono::duration<double> seconds = limit;
  return FixedText(seconds.count(), SecondsPrecision, SecondsDecimals) + " s";
}

// Closes the descriptor when it goes out of scope, so every early return after connecting releases
// the socket; copying is deleted so it is closed once.
class CSocket
{
public:
  explicit CSocket(int fd) : Fd(fd) {}
  ~CSocket()
  {
    if (Fd >= 0)
      ::close(Fd);
  }
  CSocket(const CSocket&) = delete;
  CSocket& operator=(const CSocket&) = delete;
  int Fd;
};

// Sends until no bytes remain: a partial send drops what went and loops, EINTR retries, and a full
// buffer waits for POLLOUT up to the deadline. Any other error, a zero send or a poll timeout
// gives false.
bool SendAll(int fd, std::string_view bytes, CNetClock::time_point deadline)
{
  while (!bytes.empty())
  {
    // MSG_NOSIGNAL keeps a peer that has closed from raising SIGPIPE; the failure comes back as -1
    // instead.
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n > 0)
    {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
    {
      pollfd waiting{fd, POLLOUT, 0};
      if (::poll(&waiting, 1, RemainingMs(deadline)) <= 0)
        return false;
      continue;
    }
    return false;
  }
  return true;
}
} // namespace

CGpsFixResult WaitForGpsFix(const std::string& host, int port, std::chrono::milliseconds limit)
{
  CGpsFixResult result;
  // IPv6 literals contain colons, so they are bracketed before the port: host ::1 and port 2947
  // give [::1]:2947.
  const std::string address =
      (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port);
  const auto deadline = CNetClock::now() + limit;
  const CTcpConnection connection = TcpConnect(host, port, deadline);
  switch (connection.Outcome)
  {
  case ETcpConnect::Connected: break;
  case ETcpConnect::UnknownHost: result.Error = "cannot find the gpsd host " + host + ": " + connection.Reason; return result;
  case ETcpConnect::LookupTimedOut:
    result.Error = "looking up the gpsd host " + host + " took longer than " + Seconds(limit);
    return result;
  case ETcpConnect::Refused:
    result.Error = "gpsd at " + address + " refused the connection (is it running?)";
    return result;
  case ETcpConnect::TimedOut:
    result.Error = "no connection to gpsd at " + address + " within " + Seconds(limit);
    return result;
  case ETcpConnect::Failed:
    result.Error = "cannot connect to gpsd at " + address + ": " + connection.Reason;
    return result;
  }
  const CSocket socket(connection.Socket);
  if (!SendAll(socket.Fd, GpsdWatchCommand, deadline))
  {
    result.Error = "gpsd at " + address + " took no watch request";
    return result;
  }
  CGpsdStream stream;
  bool sawNoFix = false;
  const auto report = [&](const CGpsReport& gps) {
    // Only the first fix is kept; a report without one records that gpsd is answering, which
    // chooses the wording of the timeout message.
    if (gps.Fix && !result.Found)
    {
      result.Found = true;
      result.Fix = gps;
    }
    else if (!gps.Fix)
      sawNoFix = true;
  };
  char buffer[ReceiveChunk];
  while (!result.Found)
  {
    pollfd waiting{socket.Fd, POLLIN, 0};
    const int ready = ::poll(&waiting, 1, RemainingMs(deadline));
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready <= 0)
    {
      result.Error = std::string(sawNoFix ? "gpsd at " + address + " has no fix" : "no fix from gpsd at " + address) +
                     " within " + Seconds(limit);
      return result;
    }
    const ssize_t n = ::recv(socket.Fd, buffer, sizeof buffer, 0);
    // An interrupted or spurious read goes back to poll; only zero or another error counts as the
    // connection ending.
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
      continue;
    if (n <= 0)
    {
      result.Error = "gpsd at " + address + " closed the connection before a fix";
      return result;
    }
    stream.Feed(std::string_view(buffer, static_cast<std::size_t>(n)), report);
  }
  return result;
}
