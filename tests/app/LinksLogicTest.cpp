// The UDP links' logic against a recording view: what each datagram may
// change, and what it may not.
#include "app/LinksLogic.h"
#include "links/WsjtxMessage.h"
#include "support/WsjtxBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace
{
class CRecordingView : public CLinksView
{
public:
  void ShowStation(const std::string& call, const std::string& grid) override
  {
    Shown.push_back(call + " " + grid);
  }
  bool BearingFromHome(double& bearingDeg, std::string& why) override
  {
    bearingDeg = Bearing;
    why = "no Home";
    return HaveBearing;
  }
  std::optional<double> RotatorAim() override { return Aim; }
  bool TurnRotator(double azimuthDeg, std::string& why) override
  {
    why = "not connected";
    if (Connected)
      Turns.push_back(azimuthDeg);
    return Connected;
  }
  bool StopRotator(std::string& why) override
  {
    why = "not connected";
    Stops += Connected ? 1 : 0;
    return Connected;
  }
  void Send(const CLinkPeer& to, const std::vector<std::uint8_t>& datagram) override
  {
    SentTo.push_back(to.Host + ":" + std::to_string(to.Port));
    Sent.push_back(datagram);
  }
  void Say(const std::string& message) override { Said.push_back(message); }

  double Bearing = 31.2;
  bool HaveBearing = true;
  std::optional<double> Aim;
  bool Connected = true;
  std::vector<std::string> Shown;
  std::vector<double> Turns;
  int Stops = 0;
  std::vector<std::string> SentTo;
  std::vector<std::vector<std::uint8_t>> Sent;
  std::vector<std::string> Said;
};

std::span<const std::uint8_t> Bytes(const std::string& text)
{
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

class LinksLogic : public testing::Test
{
protected:
  CRecordingView View;
  CLinksLogic Logic{View};
  CLinkPeer From{"127.0.0.1", 50000};
  CLinksLogic::CClock::time_point Now = CLinksLogic::CClock::time_point{} + 10s;

  // Each a second apart, so no rate limit applies.
  void Wsjtx(const CWsjtxBytes& bytes)
  {
    Now += 1s;
    Logic.Datagram(ELink::Wsjtx, bytes.Bytes, From, Now);
  }
  void Logger(ELink link, const std::string& text)
  {
    Now += 1s;
    Logic.Datagram(link, Bytes(text), From, Now);
  }
};
} // namespace

TEST_F(LinksLogic, EachNewStationIsShownOnce)
{
  Wsjtx(CWsjtxBytes().Status("K1ABC", "FN42"));
  Wsjtx(CWsjtxBytes().Status("K1ABC", "FN42"));
  Wsjtx(CWsjtxBytes().Status("k1abc", "fn42"));
  Wsjtx(CWsjtxBytes().QsoLogged("W9XYZ", "en37ab"));
  Wsjtx(CWsjtxBytes().Status("", ""));
  const std::vector<std::string> shown{"K1ABC FN42", "W9XYZ EN37AB"};
  EXPECT_EQ(View.Shown, shown);
  EXPECT_EQ(View.Said.back(), "WSJT-X: W9XYZ at EN37AB");
  EXPECT_TRUE(View.Turns.empty()); // turning is an option, off by default
  EXPECT_EQ(Logic.Handled(ELink::Wsjtx), 5u);

  // Cleared DX fields, then the same station: shown anew.
  Wsjtx(CWsjtxBytes().QsoLogged("W9XYZ", "EN37AB"));
  EXPECT_EQ(View.Shown.size(), 3u);
  Logic.ForgetStation();
  Wsjtx(CWsjtxBytes().QsoLogged("W9XYZ", "EN37AB"));
  EXPECT_EQ(View.Shown.size(), 4u);
}

TEST_F(LinksLogic, AStationWithoutAUsableGridIsNotShown)
{
  for (const char* grid : {"", "FN4", "ZZ99", "FN42<b>"})
    Wsjtx(CWsjtxBytes().Status("K1ABC", grid));
  Wsjtx(CWsjtxBytes().Status("<b>K1ABC</b>", ""));
  EXPECT_TRUE(View.Shown.empty());
  EXPECT_EQ(View.Said.front(), "WSJT-X: K1ABC has no usable grid");
  EXPECT_EQ(View.Said.size(), 2u); // once per station
}

TEST_F(LinksLogic, TurnsToEachNewStationShortOrLongPath)
{
  struct CCase
  {
    bool LongPath;
    double Bearing;
    std::optional<double> Aim;
    std::vector<double> Turns;
  };
  const CCase cases[] = {
      {false, 31.2, std::nullopt, {31.2}},
      {true, 31.2, std::nullopt, {211.2}},
      {true, 200.0, std::nullopt, {20.0}},
      {false, 359.96, std::nullopt, {0.0}},
      {false, 31.2, 30.0, {}},  // within the threshold
      {false, 31.2, 29.0, {31.2}},
      {true, 31.2, 212.0, {}},
  };
  for (const CCase& c : cases)
  {
    CRecordingView view;
    CLinksLogic logic(view);
    logic.SetOptions({.TurnToStations = true, .LongPath = c.LongPath});
    view.Bearing = c.Bearing;
    view.Aim = c.Aim;
    logic.Datagram(ELink::Wsjtx, CWsjtxBytes().Status("K1ABC", "FN42").Bytes, From, Now);
    EXPECT_EQ(view.Turns, c.Turns) << c.Bearing << (c.LongPath ? " long" : " short");
  }
  View.HaveBearing = false;
  Logic.SetOptions({.TurnToStations = true});
  Wsjtx(CWsjtxBytes().Status("K1ABC", "FN42"));
  EXPECT_TRUE(View.Turns.empty());
  EXPECT_EQ(View.Said.back(), "WSJT-X: K1ABC at FN42; no turn: no Home");
}

TEST_F(LinksLogic, GpsHomeGoesToTheWsjtxThatSentTheHeartbeat)
{
  EXPECT_FALSE(Logic.HomeMoved("IO91WM"));
  EXPECT_TRUE(View.Sent.empty());

  From = {"127.0.0.1", 51234};
  Wsjtx(CWsjtxBytes().Header(0, "WSJT-X - IC7300").U32(3).Text("2.6.1").Text("x"));
  From = {"127.0.0.1", 40000}; // a Status from elsewhere changes nothing
  Wsjtx(CWsjtxBytes().Status("K1ABC", "FN42"));
  EXPECT_TRUE(Logic.HomeMoved("IO91WM"));
  ASSERT_EQ(View.Sent.size(), 1u);
  EXPECT_EQ(View.SentTo[0], "127.0.0.1:51234");
  EXPECT_EQ(View.Sent[0], CWsjtxBytes().U32(0xadbccbda).U32(3).U32(11).Text("WSJT-X - IC7300").Text("IO91WM").Bytes);

  // An older WSJT-X speaks schema 2 only.
  Wsjtx(CWsjtxBytes().Header(0, "old", 2));
  EXPECT_TRUE(Logic.HomeMoved("JO01AA"));
  EXPECT_EQ(View.Sent[1], CWsjtxBytes().U32(0xadbccbda).U32(2).U32(11).Text("old").Text("JO01AA").Bytes);
}

TEST_F(LinksLogic, DamagedDatagramsAreCountedAndChangeNothing)
{
  Wsjtx(CWsjtxBytes().Header(1, "x", 7));
  CWsjtxBytes cut = CWsjtxBytes().Status("K1ABC", "FN42");
  cut.Bytes.resize(cut.Bytes.size() - 30);
  Wsjtx(cut);
  Logger(ELink::PstRotator, "<PST><AZIMUTH>400</AZIMUTH></PST>");
  Logger(ELink::N1mm, "<N1MMRotor><goazi>x</goazi></N1MMRotor>");
  EXPECT_EQ(Logic.Dropped(ELink::Wsjtx), 2u);
  EXPECT_EQ(Logic.Dropped(ELink::PstRotator), 1u);
  EXPECT_EQ(Logic.Dropped(ELink::N1mm), 1u);
  EXPECT_TRUE(View.Shown.empty());
  EXPECT_TRUE(View.Turns.empty());
  EXPECT_EQ(View.Said[0], "WSJT-X: dropped a datagram (unknown schema), 1 so far");
  EXPECT_EQ(View.Said[2], "PstRotator: dropped a datagram (azimuth out of 0..360), 1 so far");
  // A dropped Heartbeat names no peer.
  Wsjtx(CWsjtxBytes().Header(0, "\xff"));
  EXPECT_FALSE(Logic.WsjtxPeer().has_value());
}

TEST_F(LinksLogic, AFloodIsCutToTheRateAndSaidOnce)
{
  const std::vector<std::uint8_t> status = CWsjtxBytes().Status("K1ABC", "FN42").Bytes;
  for (int i = 0; i < 1000; ++i)
    Logic.Datagram(ELink::Wsjtx, status, From, Now + std::chrono::microseconds(i));
  EXPECT_EQ(Logic.Handled(ELink::Wsjtx), static_cast<std::uint64_t>(DatagramsPerSecond));
  EXPECT_EQ(Logic.Dropped(ELink::Wsjtx), 1000u - DatagramsPerSecond);
  ASSERT_EQ(View.Said.size(), 2u);
  EXPECT_EQ(View.Said[1], "WSJT-X: more than 20 datagrams a second; 1 dropped so far");
  // The other links have their own share.
  Logic.Datagram(ELink::PstRotator, Bytes("<PST><AZIMUTH>85</AZIMUTH></PST>"), From, Now);
  EXPECT_EQ(View.Turns, std::vector<double>{85.0});
  // Too large is dropped whatever it holds.
  std::vector<std::uint8_t> big = status;
  big.resize(DatagramMaxBytes + 1);
  Logic.Datagram(ELink::Wsjtx, big, From, Now + 5s);
  EXPECT_EQ(View.Said.back(), "WSJT-X: dropped a datagram (datagram too large), 981 so far");
}

TEST_F(LinksLogic, LoggersTurnStopAndParkTheRotatorOnly)
{
  Logic.SetOptions({.ParkAzimuthDeg = 180.0});
  Logger(ELink::PstRotator, "<PST><AZIMUTH>85</AZIMUTH></PST>");
  EXPECT_EQ(View.Said.back(), "PstRotator: turn to 85.0 deg sent");
  Logger(ELink::PstRotator, "<PST><STOP>1</STOP></PST>");
  EXPECT_EQ(View.Said.back(), "PstRotator: stop sent");
  Logger(ELink::PstRotator, "<PST><PARK>1</PARK></PST>");
  EXPECT_EQ(View.Said.back(), "PstRotator park: turn to 180.0 deg sent");
  Logger(ELink::N1mm, "<N1MMRotor><rotor>Yagi</rotor><goazi>330.0</goazi><offset>0</offset>"
                      "<bidirectional>0</bidirectional><freqband>14</freqband></N1MMRotor>");
  Logger(ELink::N1mm, "<N1MMRotor><stop><rotor>Yagi</rotor><freqband>14</freqband></stop></N1MMRotor>");
  EXPECT_EQ(View.Turns, (std::vector<double>{85.0, 180.0, 330.0}));
  EXPECT_EQ(View.Stops, 2);
  EXPECT_TRUE(View.Shown.empty());
  EXPECT_TRUE(View.Sent.empty());

  View.Connected = false;
  Logger(ELink::N1mm, "<N1MMRotor><goazi>10</goazi></N1MMRotor>");
  EXPECT_EQ(View.Said.back(), "N1MM: turn to 10.0 deg not sent: not connected");
  View.Connected = true;
  View.Aim = 10.5;
  Logger(ELink::N1mm, "<N1MMRotor><goazi>10</goazi></N1MMRotor>");
  EXPECT_EQ(View.Said.back(), "N1MM: 10.0 deg is within 2.0 deg of the rotator; not sent");
  EXPECT_EQ(View.Turns.size(), 3u);
}
