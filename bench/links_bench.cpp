// What one datagram of each link costs to read, and what a datagram of a
// flood costs once the rate limit drops it: the window reads them on its
// own thread, so both must stay far below a frame.
#include "app/LinksLogic.h"
#include "links/LoggerRotor.h"
#include "links/WsjtxMessage.h"
#include "support/WsjtxBytes.h"

#include <benchmark/benchmark.h>

namespace
{
class CIdleView : public CLinksView
{
public:
  void ShowStation(const std::string&, const std::string&) override {}
  bool BearingFromHome(double& bearingDeg, std::string&) override
  {
    bearingDeg = 0.0;
    return true;
  }
  std::optional<double> RotatorAim() override { return std::nullopt; }
  bool TurnRotator(double, std::string&) override { return true; }
  bool StopRotator(std::string&) override { return true; }
  void Send(const CLinkPeer&, const std::vector<std::uint8_t>&) override {}
  void Say(const std::string&) override {}
};

void DecodeStatus(benchmark::State& state)
{
  const std::vector<std::uint8_t> status = CWsjtxBytes().Status("K1ABC", "FN42").Bytes;
  for (auto _ : state)
    benchmark::DoNotOptimize(DecodeWsjtx(status));
}
BENCHMARK(DecodeStatus);

void ParseN1mm(benchmark::State& state)
{
  const std::string command = "<N1MMRotor><rotor>Yagi 20</rotor><goazi>330.0</goazi><offset>0</offset>"
                              "<bidirectional>0</bidirectional><freqband>14</freqband></N1MMRotor>";
  for (auto _ : state)
    benchmark::DoNotOptimize(ParseN1mmRotor(command));
}
BENCHMARK(ParseN1mm);

void ParsePst(benchmark::State& state)
{
  for (auto _ : state)
    benchmark::DoNotOptimize(ParsePstRotator("<PST><AZIMUTH>85</AZIMUTH></PST>"));
}
BENCHMARK(ParsePst);

// Past the first second's share every datagram is dropped by the gate.
void FloodDropped(benchmark::State& state)
{
  CIdleView view;
  CLinksLogic logic(view);
  const std::vector<std::uint8_t> status = CWsjtxBytes().Status("K1ABC", "FN42").Bytes;
  const CLinkPeer from{"127.0.0.1", 2237};
  const auto now = CLinksLogic::CClock::time_point{} + std::chrono::seconds(1);
  for (auto _ : state)
    logic.Datagram(ELink::Wsjtx, status, from, now);
}
BENCHMARK(FloodDropped);
} // namespace
