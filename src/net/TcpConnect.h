// A TCP connection to a peer by host name or address and port, made within a
// deadline whatever the peer or the resolver do: a name is looked up on a
// thread of its own (left to finish alone when the time is up), every address
// of the host is tried in turn with a non-blocking connect. Plain POSIX, no Qt.
// Failures are values: the outcome, and the resolver's or the system's words.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

// The largest TCP and UDP port; ports run from 1.
inline constexpr int PortMax = 65535;

// "HOST:PORT", "HOST" (defaultPort), "[v6-address]:PORT" or a bare IPv6
// address. False with a reason naming the peer ("the rotator port must be a
// number from 1 to 65535, ...") when there is no host or the port is not 1..65535.
bool ParseHostPort(std::string_view text, std::string_view peer, int defaultPort, std::string& host, int& port,
                   std::string& error);

using CNetClock = std::chrono::steady_clock;

// The time left until the deadline, whole milliseconds rounded up, >= 0.
int RemainingMs(CNetClock::time_point deadline);

enum class ETcpConnect
{
  Connected,
  UnknownHost,    // the resolver knows no such host (Reason: its words)
  LookupTimedOut, // the name was not looked up in time
  Refused,        // nothing listens at any address of the host
  TimedOut,       // no address answered in time
  Failed,         // any other socket error (Reason: the system's words)
};

struct CTcpConnection
{
  ETcpConnect Outcome = ETcpConnect::Failed;
  int Socket = -1; // non-blocking, close-on-exec; the caller's to close when Connected
  std::string Reason;
};

CTcpConnection TcpConnect(const std::string& host, int port, CNetClock::time_point deadline);
