/*
 * Runs each datagram through its link's gate, then decodes it as a WSJT-X message or parses it as
 * a PstRotator or N1MM rotor command, acting only through the CLinksView calls. Per link it counts
 * handled and dropped datagrams; for WSJT-X it keeps the peer, id and schema from the last
 * Heartbeat for HomeMoved, and the last station key so repeated Status messages act once. Every
 * rotator turn, whether for a station, a logger command or a park, passes through Turn, which
 * skips those within the threshold of the rotator's aim.
 */
#include "app/LinksLogic.h"

#include "links/LoggerRotor.h"
#include "links/StationGrid.h"
#include "links/WsjtxMessage.h"
#include "rotator/RotatorBearing.h"
#include "app/RotatorStatus.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace
{
constexpr double HalfCircleDeg = 180.0;
constexpr double FullCircleDeg = 360.0;
} // namespace

const char* LinkName(ELink link)
{
  switch (link)
  {
  case ELink::Wsjtx: return "WSJT-X";
  case ELink::PstRotator: return "PstRotator";
  case ELink::N1mm: return "N1MM";
  }
  // Reached only for a value outside the three enumerators.
  return "link";
}

CLinksLogic::CLinksLogic(CLinksView& view) : View(view) {}

void CLinksLogic::Datagram(ELink link, std::span<const std::uint8_t> bytes, const CLinkPeer& from,
                           CClock::time_point now)
{
  switch (Gates[Index(link)].Admit(bytes.size(), now))
  {
  case EGateVerdict::TooBig:
    Drop(link, "datagram too large");
    return;
  case EGateVerdict::TooMany:
  {
    // Said at most once a second while a flood lasts, not per datagram.
    const std::uint64_t dropped = ++Counts[Index(link)].Dropped;
    std::optional<CClock::time_point>& said = FloodSaid[Index(link)];
    // A now earlier than the stored time also says it, so a stored time in the future cannot
    // silence the message.
    if (!said || now - *said >= std::chrono::seconds(1) || now < *said)
    {
      said = now;
      View.Say(std::string(LinkName(link)) + ": more than " + std::to_string(DatagramsPerSecond) +
               " datagrams a second; " + std::to_string(dropped) + " dropped so far");
    }
    return;
  }
  case EGateVerdict::Pass:
    break;
  }
  if (link == ELink::Wsjtx)
    WsjtxMessage(bytes, from);
  else
    RotorCommand(link, bytes);
}

void CLinksLogic::Drop(ELink link, const std::string& why)
{
  const std::uint64_t dropped = ++Counts[Index(link)].Dropped;
  View.Say(std::string(LinkName(link)) + ": dropped a datagram (" + why + "), " +
           std::to_string(dropped) + " so far");
}

void CLinksLogic::WsjtxMessage(std::span<const std::uint8_t> bytes, const CLinkPeer& from)
{
  const CWsjtxDecoded decoded = DecodeWsjtx(bytes);
  if (!decoded.Ok())
  {
    Drop(ELink::Wsjtx, std::string(WsjtxDropText(decoded.Drop)));
    return;
  }
  ++Counts[Index(ELink::Wsjtx)].Handled;
  const CWsjtxMessage& message = decoded.Message;
  switch (message.Type)
  {
  case EWsjtxType::Heartbeat:
    Wsjtx = from;
    WsjtxId = message.Id;
    // The schema is held within WsjtxSchemaMin to WsjtxSchemaMax: a peer's MaxSchema above the top
    // is lowered to it, one below the bottom raised to it.
    WsjtxSchema = std::min(message.MaxSchema, WsjtxSchemaMax);
    if (WsjtxSchema < WsjtxSchemaMin)
      WsjtxSchema = WsjtxSchemaMin;
    break;
  case EWsjtxType::Status:
  case EWsjtxType::QsoLogged:
    Station(message.DxCall, message.DxGrid);
    break;
  default:
    break;
  }
}

// A Status repeating K1ABC at FN42 builds the same key "K1ABC FN42" and returns before showing or
// turning again.
void CLinksLogic::Station(const std::string& dxCall, const std::string& dxGrid)
{
  if (dxCall.empty() && dxGrid.empty())
  {
    LastStation.clear(); // the DX fields cleared: the next station is new
    return;
  }
  const std::string call = NormalCallSign(dxCall);
  const std::string grid = NormalGrid(dxGrid);
  if (grid.empty())
  {
    // A Status repeats itself often: say it once per station.
    const std::string key = call + " ?";
    if (key != LastStation)
    {
      LastStation = key;
      View.Say("WSJT-X: " + (call.empty() ? std::string("the station") : call) + " has no usable grid");
    }
    return;
  }
  const std::string key = call + " " + grid;
  if (key == LastStation)
    return;
  LastStation = key;
  View.ShowStation(call, grid);
  std::string said = "WSJT-X: " + (call.empty() ? grid : call + " at " + grid);
  if (Options.TurnToStations)
  {
    double bearing = 0.0;
    std::string why;
    if (!View.BearingFromHome(bearing, why))
    {
      View.Say(said + "; no turn: " + why);
      return;
    }
    // Long path is the opposite bearing: 270 becomes fmod(450, 360) = 90.
    if (Options.LongPath)
      bearing = std::fmod(bearing + HalfCircleDeg, FullCircleDeg);
    View.Say(said);
    Turn("WSJT-X", RotatorBearing(bearing));
    return;
  }
  View.Say(said);
}

void CLinksLogic::RotorCommand(ELink link, std::span<const std::uint8_t> bytes)
{
  // The datagram's bytes are read as text as they stand, without a terminator.
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const CRotorParsed parsed = link == ELink::PstRotator ? ParsePstRotator(text) : ParseN1mmRotor(text);
  if (!parsed.Ok)
  {
    Drop(link, parsed.Why);
    return;
  }
  ++Counts[Index(link)].Handled;
  const std::string source = LinkName(link);
  switch (parsed.Command.Action)
  {
  case ERotorAction::Turn:
    Turn(source, parsed.Command.AzimuthDeg);
    break;
  case ERotorAction::Park:
    // Park turns to the park azimuth from the options, through the same threshold check as any
    // turn.
    Turn(source + " park", Options.ParkAzimuthDeg);
    break;
  case ERotorAction::Stop:
  {
    std::string why;
    View.Say(View.StopRotator(why) ? source + ": stop sent" : source + ": stop not sent: " + why);
    break;
  }
  }
}

void CLinksLogic::Turn(const std::string& source, double azimuthDeg)
{
  const std::string degrees = RotatorDegrees(azimuthDeg);
  const std::optional<double> aim = View.RotatorAim();
  // The aim goes in as a flag and a value because the view may not know it; a turn judged not
  // worth sending is said with the threshold and dropped.
  if (!TurnWorthSending(aim.has_value(), aim.value_or(0.0), azimuthDeg, Options.ThresholdDeg))
  {
    View.Say(source + ": " + degrees + " is within " + RotatorDegrees(Options.ThresholdDeg) +
             " of the rotator; not sent");
    return;
  }
  std::string why;
  if (View.TurnRotator(azimuthDeg, why))
    View.Say(source + ": turn to " + degrees + " sent");
  else
    View.Say(source + ": turn to " + degrees + " not sent: " + why);
}

bool CLinksLogic::HomeMoved(const std::string& locator6)
{
  // Nothing is sent before a Heartbeat; the Location goes to that Heartbeat's sender with its id
  // and the schema settled there.
  if (!Wsjtx)
    return false;
  View.Send(*Wsjtx, EncodeWsjtxLocation(WsjtxId, locator6, WsjtxSchema));
  View.Say("WSJT-X: Location " + locator6 + " sent to " + Wsjtx->Host + ":" + std::to_string(Wsjtx->Port));
  return true;
}
