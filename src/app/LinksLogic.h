// What the window does with the datagrams of its UDP links, without any
// toolkit or socket: WSJT-X's Status and QSO Logged show their station as
// the location, as if its grid were typed, and may turn the rotator to it;
// its Heartbeats say where WSJT-X listens, so that a Home moved by the GPS
// can be sent to it as a Location; loggers' rotator commands (PstRotator,
// N1MM Logger+) turn, stop or park the rotator. Nothing else can change.
// Every datagram passes its link's gate first (size, rate); a datagram that
// does not pass or does not parse is dropped, counted, and said once in the
// status bar. Nothing here fails; a refused turn is the view's to report.
#pragma once

#include "links/DatagramGate.h"

#include <cstdint>
#include "rotator/RotatorBearing.h"

#include <optional>
#include <span>
#include <string>
#include <vector>


enum class ELink
{
  Wsjtx,
  PstRotator,
  N1mm,
};
inline constexpr int LinkCount = 3;

// "WSJT-X", "PstRotator", "N1MM".
const char* LinkName(ELink link);

struct CLinkPeer
{
  std::string Host; // an address, never a name to look up
  int Port = 0;
};

class CLinksView
{
public:
  virtual ~CLinksView() = default;
  // The station's grid in the input as a Maidenhead locator, the request
  // run as for typing, and the call as the results' caption.
  virtual void ShowStation(const std::string& call, const std::string& grid) = 0;
  // The bearing from Home to the location shown now; false with the reason.
  virtual bool BearingFromHome(double& bearingDeg, std::string& why) = 0;
  // Where the rotator is headed (its target while turning) or is; nullopt
  // when not known.
  virtual std::optional<double> RotatorAim() = 0;
  // false (with the reason) when no rotator is connected.
  virtual bool TurnRotator(double azimuthDeg, std::string& why) = 0;
  virtual bool StopRotator(std::string& why) = 0;
  virtual void Send(const CLinkPeer& to, const std::vector<std::uint8_t>& datagram) = 0;
  virtual void Say(const std::string& message) = 0;
};

struct CLinkOptions
{
  bool TurnToStations = false;
  bool LongPath = false;
  double ParkAzimuthDeg = 0.0;
  double ThresholdDeg = RotatorDefaultThresholdDeg;
};

class CLinksLogic
{
public:
  using CClock = CDatagramGate::CClock;

  explicit CLinksLogic(CLinksView& view);

  void SetOptions(const CLinkOptions& options) { Options = options; }
  const CLinkOptions& GetOptions() const { return Options; }

  void Datagram(ELink link, std::span<const std::uint8_t> bytes, const CLinkPeer& from,
                CClock::time_point now);
  // Home moved by the GPS: its 6-character locator goes to the WSJT-X last
  // heard, at the address its Heartbeat came from. False when none was heard.
  bool HomeMoved(const std::string& locator6);

  std::uint64_t Dropped(ELink link) const { return Counts[Index(link)].Dropped; }
  std::uint64_t Handled(ELink link) const { return Counts[Index(link)].Handled; }
  // The WSJT-X heard last, if any.
  const std::optional<CLinkPeer>& WsjtxPeer() const { return Wsjtx; }
  // Forgets the station shown, so the next Status shows it again.
  void ForgetStation() { LastStation.clear(); }

private:
  struct CCount
  {
    std::uint64_t Handled = 0;
    std::uint64_t Dropped = 0;
  };
  static int Index(ELink link) { return static_cast<int>(link); }

  void WsjtxMessage(std::span<const std::uint8_t> bytes, const CLinkPeer& from);
  void Station(const std::string& call, const std::string& grid);
  void RotorCommand(ELink link, std::span<const std::uint8_t> bytes);
  void Turn(const std::string& source, double azimuthDeg);
  void Drop(ELink link, const std::string& why);

  CLinksView& View;
  CLinkOptions Options;
  CDatagramGate Gates[LinkCount];
  CCount Counts[LinkCount];
  // When a flood was last said, per link.
  std::optional<CClock::time_point> FloodSaid[LinkCount];
  std::optional<CLinkPeer> Wsjtx;
  std::string WsjtxId;
  std::uint32_t WsjtxSchema = 0;
  std::string LastStation; // "CALL GRID" of the station shown last
};
