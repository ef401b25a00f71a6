/*
 * A blocking client for rotctld's line protocol over one TCP socket. Each public call clears the
 * last fault with Begin and sets a single deadline TimeLimit ahead, and connecting, sending and
 * reading all share that deadline, so one call is bounded as a whole. Send connects only when no
 * socket is open. ReadLine collects received bytes in Pending and splits them into lines, and
 * ReadReport checks the "RPRT n" answer. Every failure goes through Fail, which records the fault
 * and message and closes the socket unless the daemon refused the command, so the next call
 * reconnects.
 */
#include "rotator/RotatorClient.h"

#include "locator/FixedText.h"
#include "net/TcpConnect.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
using CClock = CNetClock;

// Hamlib 4's error texts, index n for "RPRT -n" (as its rigerror gives them).
constexpr std::string_view HamlibErrors[] = {
    "Command completed successfully",
    "Invalid parameter",
    "Invalid configuration",
    "Memory shortage",
    "Feature not implemented",
    "Communication timed out",
    "IO error",
    "Internal Hamlib error",
    "Protocol error",
    "Command rejected by the rig",
    "Command performed, but arg truncated, result not guaranteed",
    "Feature not available",
    "Target VFO unaccessible",
    "Communication bus error",
    "Communication bus collision",
    "NULL RIG handle or invalid pointer parameter",
    "Invalid VFO",
    "Argument out of domain of func",
    "Function deprecated",
    "Security error password not provided or crypto failure",
    "Rig is not powered on",
};

constexpr int AngleDecimals = 1;
constexpr int AnglePrecision = 7; // room for any azimuth up to the largest sent
// The number of bytes taken by each recv.
constexpr std::size_t ReceiveChunk = 512;
// Longest piece of a bad answer quoted in a message.
constexpr std::size_t QuotedMaxBytes = 40;
constexpr std::string_view ReportPrefix = "RPRT ";

std::string Seconds(std::chrono::milliseconds limit)
{
  // The limit is printed to one decimal: 1500 ms reads "1.5 s".
  const std::chrono::duration<double> seconds = limit;
  return FixedText(seconds.count(), AnglePrecision, AngleDecimals) + " s";
}

// A piece of the daemon's answer as printable text, shortened.
std::string Quoted(std::string_view text)
{
  std::string out = "\"";
  // Only the first QuotedMaxBytes bytes are shown, and any byte outside printable ASCII shows as
  // '?', so a binary or runaway answer cannot flood a message.
  for (std::size_t i = 0; i < text.size() && i < QuotedMaxBytes; ++i)
  {
    const auto c = static_cast<unsigned char>(text[i]);
    out += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
  }
  if (text.size() > QuotedMaxBytes)
    out += "...";
  return out + "\"";
}

bool ReadNumber(std::string_view text, double& value)
{
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // The whole text must be the number. from_chars accepts "inf" and "nan", so isfinite is needed
  // to refuse them.
  return error == std::errc() && stop == end && std::isfinite(value);
}

bool ReadInteger(std::string_view text, int& value)
{
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // The whole text must be the integer; "-5" reads, but a leading '+' or blank does not.
  return error == std::errc() && stop == end;
}

// "-360 to 720 degrees": the whole-degree limits of a range.
std::string RangeText(double low, double high)
{
  return FixedText(low, AnglePrecision, 0) + " to " + FixedText(high, AnglePrecision, 0) +
         " degrees";
}

std::string CommandText(const std::string& command)
{
  // Every command here ends in one newline, which is cut off for messages.
  return "\"" + command.substr(0, command.size() - 1) + "\""; // without the newline
}

} // namespace

std::string_view HamlibErrorText(int code)
{
  constexpr int Count = static_cast<int>(std::size(HamlibErrors));
  // Codes run from 0 down to one less than minus the table's size: with 21 texts, 0 to -20.
  // Positive codes and anything lower get the unknown text.
  if (code <= 0 && code > -Count)
    return HamlibErrors[-code];
  return "unknown Hamlib error";
}

bool ParseRotatorAddress(std::string_view text, std::string& host, int& port, std::string& error)
{
  return ParseHostPort(text, "rotator", RotatorDefaultPort, host, port, error);
}

CRotatorClient::CRotatorClient(std::string host, int port, std::chrono::milliseconds timeout)
  : Host(std::move(host)), Port(port), TimeLimit(std::max(timeout, std::chrono::milliseconds(1)))
{
  // A host with a colon is an IPv6 literal and is bracketed: "::1" with port 1234 gives
  // "[::1]:1234".
  const bool v6 = Host.find(':') != std::string::npos;
  AddressText = (v6 ? "[" + Host + "]" : Host) + ":" + std::to_string(Port);
}

CRotatorClient::~CRotatorClient() { Close(); }

void CRotatorClient::Close()
{
  if (Socket >= 0)
    close(Socket);
  Socket = -1;
  // Pending is emptied too, so bytes from a dropped connection are never read as the next answer.
  Pending.clear();
}

bool CRotatorClient::Fail(ERotatorFault fault, std::string message)
{
  LastFault = fault;
  LastError = std::move(message);
  // A refusal is a well-formed answer, so the stream is still in step and the connection is kept.
  // Any other fault leaves it unknown, so the socket is closed and the next call reconnects.
  if (fault != ERotatorFault::Rejected)
    Close();
  return false;
}

void CRotatorClient::Begin()
{
  // This resets everything Fail records, so the Last fields describe only the current call.
  LastFault = ERotatorFault::None;
  LastError.clear();
  LastHamlibCode = 0;
}

bool CRotatorClient::Connect()
{
  Begin();
  return ConnectBy(CClock::now() + TimeLimit);
}

bool CRotatorClient::ConnectBy(CClock::time_point deadline)
{
  // An open socket is reused. Send calls this before each command, so a client closed by a fault
  // reconnects on its next command.
  if (Socket >= 0)
    return true;
  // The address is checked before any network work, so a bad one fails at once.
  if (Port < 1 || Port > PortMax || Host.empty())
    return Fail(ERotatorFault::BadAddress, "no rotator at \"" + AddressText + "\": give a host and a port from 1 to 65535");

  const CTcpConnection connection = TcpConnect(Host, Port, deadline);
  switch (connection.Outcome)
  {
  case ETcpConnect::Connected:
    Socket = connection.Socket;
    return true;
  case ETcpConnect::UnknownHost:
    return Fail(ERotatorFault::BadAddress, "cannot find the rotator host " + Host + ": " + connection.Reason);
  case ETcpConnect::LookupTimedOut:
    return Fail(ERotatorFault::TimedOut,
                "looking up the rotator host " + Host + " took longer than " + Seconds(TimeLimit));
  case ETcpConnect::Refused:
    return Fail(ERotatorFault::Refused, "rotctld at " + AddressText +
                                            " refused the connection (is the daemon running?)");
  case ETcpConnect::TimedOut:
    return Fail(ERotatorFault::TimedOut,
                "no connection to rotctld at " + AddressText + " within " + Seconds(TimeLimit));
  case ETcpConnect::Failed:
    break;
  }
  return Fail(ERotatorFault::Network, "cannot connect to rotctld at " + AddressText + ": " + connection.Reason);
}

bool CRotatorClient::Send(const std::string& command, CClock::time_point deadline)
{
  if (!ConnectBy(deadline))
    return false;
  std::size_t sent = 0;
  while (sent < command.size())
  {
    // MSG_NOSIGNAL makes a peer that has gone away give EPIPE instead of raising SIGPIPE. The loop
    // resends whatever part a short send left.
    const ssize_t n = send(Socket, command.data() + sent, command.size() - sent, MSG_NOSIGNAL);
    if (n > 0)
    {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
    {
      // The send buffer is full: wait for room until the shared deadline. A poll error falls back
      // into the loop.
      pollfd waiting{Socket, POLLOUT, 0};
      if (poll(&waiting, 1, RemainingMs(deadline)) == 0)
        return Fail(ERotatorFault::TimedOut, "rotctld at " + AddressText + " took no command " +
                                                 CommandText(command) + " within " + Seconds(TimeLimit));
      continue;
    }
    if (errno == EPIPE || errno == ECONNRESET)
      return Fail(ERotatorFault::Closed,
                  "rotctld at " + AddressText + " closed the connection before " + CommandText(command));
    return Fail(ERotatorFault::Network, "cannot send " + CommandText(command) + " to rotctld at " +
                                            AddressText + ": " + std::strerror(errno));
  }
  return true;
}

bool CRotatorClient::ReadLine(std::string& line, const std::string& command, bool midAnswer,
                              CClock::time_point deadline)
{
  for (;;)
  {
    const std::size_t end = Pending.find('\n');
    // A line is taken only when its newline lies within RotatorLineMaxBytes. Holding more than
    // that with no newline fails as TooLong instead of buffering without end.
    if (end != std::string::npos || Pending.size() > RotatorLineMaxBytes)
    {
      if (end == std::string::npos || end > RotatorLineMaxBytes)
        return Fail(ERotatorFault::TooLong, "rotctld at " + AddressText + " answered " +
                                                CommandText(command) + " with a line longer than " +
                                                std::to_string(RotatorLineMaxBytes) + " bytes");
      line.assign(Pending, 0, end);
      // Bytes after the newline stay in Pending for the next line.
      Pending.erase(0, end + 1);
      // A CRLF line ending is accepted by dropping the '\r'.
      if (!line.empty() && line.back() == '\r')
        line.pop_back();
      return true;
    }
    pollfd waiting{Socket, POLLIN, 0};
    const int ready = poll(&waiting, 1, RemainingMs(deadline));
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready == 0)
      return Fail(ERotatorFault::TimedOut,
                  "rotctld at " + AddressText + " did not answer " + CommandText(command) +
                      (midAnswer || !Pending.empty() ? " in full" : "") + " within " + Seconds(TimeLimit));
    char buffer[ReceiveChunk];
    const ssize_t n = recv(Socket, buffer, sizeof buffer, 0);
    if (n > 0)
    {
      Pending.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
      continue;
    // A zero-byte recv is an orderly close by the daemon.
    if (n == 0 || errno == ECONNRESET)
      return Fail(ERotatorFault::Closed,
                  "rotctld at " + AddressText + " closed the connection " +
                      (midAnswer || !Pending.empty() ? "in the middle of its answer to "
                                                     : "without answering ") +
                      CommandText(command));
    return Fail(ERotatorFault::Network, "cannot read the answer of rotctld at " + AddressText +
                                            ": " + std::strerror(errno));
  }
}

// One "RPRT n" line: true for 0, Rejected naming Hamlib's error for n < 0.
bool CRotatorClient::ReadReport(const std::string& command, CClock::time_point deadline)
{
  std::string line;
  if (!ReadLine(line, command, false, deadline))
    return false;
  int code = 0;
  const std::string_view text(line);
  // Only 0 and negative codes are reports; anything else, a positive code included, is garbled.
  if (!text.starts_with(ReportPrefix) || !ReadInteger(text.substr(ReportPrefix.size()), code) ||
      code > 0)
    return Fail(ERotatorFault::Garbled, "rotctld at " + AddressText + " answered " +
                                            CommandText(command) + " with " + Quoted(line) +
                                            ", not \"RPRT n\"");
  // Bytes left after the report mean the stream is out of step with the commands.
  if (!Pending.empty())
    return Fail(ERotatorFault::Garbled, "rotctld at " + AddressText + " sent " + Quoted(Pending) +
                                            " after its answer to " + CommandText(command));
  if (code < 0)
  {
    // The raw code is kept for callers. As a Rejected fault, this leaves the connection open.
    LastHamlibCode = code;
    return Fail(ERotatorFault::Rejected, "rotctld refused " + CommandText(command) + ": RPRT " +
                                             std::to_string(code) + " (" +
                                             std::string(HamlibErrorText(code)) + ")");
  }
  return true;
}

bool CRotatorClient::SetPosition(double azimuth, double elevation)
{
  Begin();
  if (!std::isfinite(azimuth) || !std::isfinite(elevation) ||
      std::fabs(azimuth) > RotatorAngleMaxMagnitude || std::fabs(elevation) > RotatorAngleMaxMagnitude)
  {
    // Nothing was sent: the connection stays as it is.
    LastFault = ERotatorFault::BadArgument;
    LastError = "no rotator turns to azimuth " + FixedText(azimuth, AnglePrecision, AngleDecimals) +
                ", elevation " + FixedText(elevation, AnglePrecision, AngleDecimals);
    return false;
  }
  // Both angles always: rotctld waits for a missing one on the next line.
  const std::string command = "P " + FixedText(azimuth, AnglePrecision, AngleDecimals) + " " +
                              FixedText(elevation, AnglePrecision, AngleDecimals) + "\n";
  // The send and the report share this one deadline, so the whole exchange takes at most
  // TimeLimit.
  const CClock::time_point deadline = CClock::now() + TimeLimit;
  return Send(command, deadline) && ReadReport(command, deadline);
}

bool CRotatorClient::Stop()
{
  Begin();
  // Stop sends "S" and expects only a report.
  const std::string command = "S\n";
  const CClock::time_point deadline = CClock::now() + TimeLimit;
  return Send(command, deadline) && ReadReport(command, deadline);
}

bool CRotatorClient::GetPosition(double& azimuth, double& elevation)
{
  Begin();
  const std::string command = "p\n";
  const CClock::time_point deadline = CClock::now() + TimeLimit;
  if (!Send(command, deadline))
    return false;
  std::string first;
  if (!ReadLine(first, command, false, deadline))
    return false;
  // A refusal is one "RPRT n" line instead of the two numbers.
  if (std::string_view(first).starts_with(ReportPrefix))
  {
    // The line is put back into Pending so ReadReport parses it with its own checks. A negative
    // code fails there as Rejected; an "RPRT 0" passes, but it carries no position, so it is
    // garbled.
    Pending.insert(0, first + "\n");
    if (!ReadReport(command, deadline))
      return false;
    return Fail(ERotatorFault::Garbled,
                "rotctld at " + AddressText + " answered \"p\" with \"RPRT 0\" and no position");
  }
  double az = 0.0;
  if (!ReadNumber(first, az))
    return Fail(ERotatorFault::Garbled, "rotctld at " + AddressText + " answered \"p\" with " +
                                            Quoted(first) + ", not an azimuth");
  std::string second;
  // Passing true for midAnswer makes a timeout or a close here read as a partial answer.
  if (!ReadLine(second, command, true, deadline))
    return false;
  double el = 0.0;
  if (!ReadNumber(second, el))
    return Fail(ERotatorFault::Garbled, "rotctld at " + AddressText + " answered \"p\" with " +
                                            Quoted(second) + ", not an elevation");
  // Trailing bytes are checked before the ranges, and the outputs are written only once everything
  // has passed.
  if (!Pending.empty())
    return Fail(ERotatorFault::Garbled, "rotctld at " + AddressText + " sent " + Quoted(Pending) +
                                            " after its answer to \"p\"");
  if (az < RotatorReportedAzimuthMinDeg || az > RotatorReportedAzimuthMaxDeg)
    return Fail(ERotatorFault::Garbled,
                "rotctld at " + AddressText + " answered \"p\" with azimuth " + Quoted(first) +
                    ", outside " +
                    RangeText(RotatorReportedAzimuthMinDeg, RotatorReportedAzimuthMaxDeg));
  if (el < RotatorReportedElevationMinDeg || el > RotatorReportedElevationMaxDeg)
    return Fail(ERotatorFault::Garbled,
                "rotctld at " + AddressText + " answered \"p\" with elevation " + Quoted(second) +
                    ", outside " +
                    RangeText(RotatorReportedElevationMinDeg, RotatorReportedElevationMaxDeg));
  azimuth = az;
  elevation = el;
  return true;
}
