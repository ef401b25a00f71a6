// WSJT-X datagrams of any bytes: decoded, then handed to the links' logic
// on each link; a decoded message must hold well-formed UTF-8 only, and a
// Location built from its Id and grid must read back. The sanitizers report
// anything undefined.
#include "app/LinksLogic.h"
#include "links/WsjtxMessage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
class CQuietView : public CLinksView
{
public:
  void ShowStation(const std::string&, const std::string&) override {}
  bool BearingFromHome(double& bearingDeg, std::string&) override
  {
    bearingDeg = 123.4;
    return true;
  }
  std::optional<double> RotatorAim() override { return 10.0; }
  bool TurnRotator(double azimuthDeg, std::string&) override
  {
    if (!(azimuthDeg >= 0.0 && azimuthDeg < 360.0))
      std::abort();
    return true;
  }
  bool StopRotator(std::string&) override { return true; }
  void Send(const CLinkPeer&, const std::vector<std::uint8_t>&) override {}
  void Say(const std::string&) override {}
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::span<const std::uint8_t> bytes(data, size);
  const CWsjtxDecoded decoded = DecodeWsjtx(bytes);
  if (decoded.Ok())
  {
    const CWsjtxMessage& message = decoded.Message;
    for (const std::string* text : {&message.Id, &message.DxCall, &message.DxGrid, &message.Version})
      if (!IsValidUtf8(*text))
        std::abort();
    const CWsjtxDecoded again = DecodeWsjtx(EncodeWsjtxLocation(message.Id, message.DxGrid, message.Schema));
    if (!again.Ok() || again.Message.Id != message.Id)
      std::abort();
  }
  CQuietView view;
  CLinksLogic logic(view);
  logic.SetOptions({.TurnToStations = true, .LongPath = size % 2 == 1});
  const CLinkPeer from{"127.0.0.1", 2237};
  const auto now = CLinksLogic::CClock::time_point{};
  for (ELink link : {ELink::Wsjtx, ELink::PstRotator, ELink::N1mm})
    logic.Datagram(link, bytes, from, now);
  (void)logic.HomeMoved("IO91WM");
  return 0;
}
