// CRotatorClient: points an antenna through Hamlib's rotator daemon rotctld,
// speaking its plain text protocol over one TCP connection: "P az el" (answer
// "RPRT n"), "p" (answer: azimuth and elevation lines, or "RPRT n") and "S"
// ("RPRT n"). Angles are degrees; azimuth clockwise from north.
// Every call is bounded by the time limit, connecting included, and never
// blocks its caller longer (a host name is looked up under the same limit).
// Failures are values: a call returns false and Fault()/Error() say why in
// a sentence fit for a status line; nothing here throws. After any fault but
// a refusal by the daemon the connection is dropped and the next call opens
// a new one. One client is used from one thread at a time.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

inline constexpr char RotatorDefaultHost[] = "localhost";
inline constexpr int RotatorDefaultPort = 4533;
inline constexpr std::chrono::milliseconds RotatorDefaultTimeout{2000};
// Longest line accepted from the daemon, bytes without the newline; its real
// answers are a few characters ("RPRT -1", "123.45").
inline constexpr std::size_t RotatorLineMaxBytes = 80;
// Largest azimuth or elevation magnitude sent, degrees; rotators reach about
// -180..540 in azimuth and 0..180 in elevation.
inline constexpr double RotatorAngleMaxMagnitude = 1000.0;
// Positions read from the daemon, degrees: Hamlib sets a rotator's limits
// within -360..360 in azimuth and -90..180 in elevation; an azimuth up to a
// turn past the compass circle either way is still a rotator's, anything
// beyond is a faulty answer (Garbled).
inline constexpr double RotatorReportedAzimuthMinDeg = -360.0;
inline constexpr double RotatorReportedAzimuthMaxDeg = 720.0;
inline constexpr double RotatorReportedElevationMinDeg = -90.0;
inline constexpr double RotatorReportedElevationMaxDeg = 180.0;

enum class ERotatorFault
{
  None,
  BadAddress,  // host name unknown or port out of 1..65535
  Refused,     // nothing listens at the address
  TimedOut,    // no connection or no complete answer within the time limit
  Closed,      // the daemon closed the connection before answering in full
  Garbled,     // an answer that is not what the command gets
  TooLong,     // an answer line longer than RotatorLineMaxBytes
  Rejected,    // "RPRT -n": the daemon or the rotator refused the command
  BadArgument, // an azimuth or elevation that is not sent (not finite, too large)
  Network,     // any other socket error
};

// Hamlib's text for its error code n of "RPRT n" (0 and negative);
// "unknown Hamlib error" for codes it does not define.
std::string_view HamlibErrorText(int code);

// "HOST:PORT", "HOST" (default port), "[v6-address]:PORT". False with a
// reason when the text is empty or the port is not 1..65535.
bool ParseRotatorAddress(std::string_view text, std::string& host, int& port, std::string& error);

class CRotatorClient
{
public:
  CRotatorClient(std::string host = RotatorDefaultHost, int port = RotatorDefaultPort,
                 std::chrono::milliseconds timeout = RotatorDefaultTimeout);
  ~CRotatorClient();
  CRotatorClient(const CRotatorClient&) = delete;
  CRotatorClient& operator=(const CRotatorClient&) = delete;

  // Turns to azimuth, elevation (degrees; sent with one decimal); true on
  // "RPRT 0". The rotator moves on after the answer: poll GetPosition.
  bool SetPosition(double azimuth, double elevation = 0.0);
  // The position the rotator reports now, degrees, within the reported
  // ranges above.
  bool GetPosition(double& azimuth, double& elevation);
  // Stops any movement; true on "RPRT 0".
  bool Stop();
  // Opens the connection now (the calls above open it when needed).
  bool Connect();
  void Close();
  bool IsConnected() const { return Socket >= 0; }

  ERotatorFault Fault() const { return LastFault; }
  const std::string& Error() const { return LastError; }
  // The n of the last "RPRT n" that refused a command (Rejected), else 0.
  int HamlibCode() const { return LastHamlibCode; }
  // "host:port", "[v6]:port" for messages.
  const std::string& Address() const { return AddressText; }
  std::chrono::milliseconds Timeout() const { return TimeLimit; }

private:
  using CClock = std::chrono::steady_clock;

  void Begin(); // clears the last call's fault
  bool ConnectBy(CClock::time_point deadline);
  bool Send(const std::string& command, CClock::time_point deadline);
  bool ReadLine(std::string& line, const std::string& command, bool midAnswer,
                CClock::time_point deadline);
  bool ReadReport(const std::string& command, CClock::time_point deadline);
  bool Fail(ERotatorFault fault, std::string message);

  std::string Host;
  int Port;
  std::chrono::milliseconds TimeLimit;
  std::string AddressText;
  int Socket = -1;
  std::string Pending; // bytes received beyond the last line read
  ERotatorFault LastFault = ERotatorFault::None;
  std::string LastError;
  int LastHamlibCode = 0;
};
