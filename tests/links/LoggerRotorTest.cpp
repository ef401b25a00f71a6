#include "links/LoggerRotor.h"
#include "rotator/RotatorBearing.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct CGood
{
  std::string Datagram;
  ERotorAction Action;
  double AzimuthDeg;
  std::string Rotor;
};

void ExpectCommand(const CRotorParsed& parsed, const CGood& c)
{
  ASSERT_TRUE(parsed.Ok) << c.Datagram << ": " << parsed.Why;
  EXPECT_EQ(parsed.Command.Action, c.Action) << c.Datagram;
  EXPECT_DOUBLE_EQ(parsed.Command.AzimuthDeg, c.AzimuthDeg) << c.Datagram;
  EXPECT_EQ(parsed.Command.Rotor, c.Rotor) << c.Datagram;
}
} // namespace

TEST(LoggerRotor, PstRotatorCommands)
{
  const CGood cases[] = {
      {"<PST><AZIMUTH>85</AZIMUTH></PST>", ERotorAction::Turn, 85.0, ""},
      {"<PST><AZIMUTH>85.5</AZIMUTH></PST>\r\n", ERotorAction::Turn, 85.5, ""},
      {"<PST><AZIMUTH>0</AZIMUTH></PST>", ERotorAction::Turn, 0.0, ""},
      {"<PST><AZIMUTH>360</AZIMUTH></PST>", ERotorAction::Turn, 0.0, ""},
      {"<PST><AZIMUTH>359.9</AZIMUTH></PST>", ERotorAction::Turn, 359.9, ""},
      {"<PST>\n <AZIMUTH>12.</AZIMUTH>\n</PST>", ERotorAction::Turn, 12.0, ""},
      {"<PST><STOP>1</STOP></PST>", ERotorAction::Stop, 0.0, ""},
      {"<PST><PARK>1</PARK></PST>", ERotorAction::Park, 0.0, ""},
  };
  for (const CGood& c : cases)
    ExpectCommand(ParsePstRotator(c.Datagram), c);
}

TEST(LoggerRotor, N1mmCommands)
{
  const CGood cases[] = {
      {"<N1MMRotor><rotor>Yagi 20</rotor><goazi>330.0</goazi><offset>0</offset>"
       "<bidirectional>0</bidirectional><freqband>14</freqband></N1MMRotor>",
       ERotorAction::Turn, 330.0, "Yagi 20"},
      {"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<N1MMRotor>\r\n  <rotor>rotor name</rotor>\r\n"
       "  <goazi>55.0</goazi>\r\n  <offset>0.0</offset>\r\n  <bidirectional>0</bidirectional>\r\n"
       "  <freqband>14</freqband>\r\n</N1MMRotor>",
       ERotorAction::Turn, 55.0, "rotor name"},
      {"<N1MMRotor><rotor>G5500</rotor><goazi>123</goazi></N1MMRotor>", ERotorAction::Turn, 123.0, "G5500"},
      // The antenna points 10 degrees clockwise of the rotator.
      {"<N1MMRotor><goazi>5</goazi><offset>10</offset></N1MMRotor>", ERotorAction::Turn, 355.0, ""},
      {"<N1MMRotor><goazi>350</goazi><offset>-20</offset></N1MMRotor>", ERotorAction::Turn, 10.0, ""},
      // A bidirectional antenna: the nearer end.
      {"<N1MMRotor><goazi>270</goazi><bidirectional>1</bidirectional></N1MMRotor>", ERotorAction::Turn, 90.0, ""},
      {"<N1MMRotor><goazi>100</goazi><bidirectional>1</bidirectional></N1MMRotor>", ERotorAction::Turn, 100.0, ""},
      {"<N1MMRotor><rotor>Beam &amp; Co</rotor><goazi>90.0</goazi></N1MMRotor>", ERotorAction::Turn, 90.0,
       "Beam & Co"},
      {"<N1MMRotor><stop><rotor>YaesuCom9</rotor><freqband>21.0</freqband></stop></N1MMRotor>",
       ERotorAction::Stop, 0.0, "YaesuCom9"},
      {"<N1MMRotor><stop>Yagi 20</stop></N1MMRotor>", ERotorAction::Stop, 0.0, "Yagi 20"},
  };
  for (const CGood& c : cases)
    ExpectCommand(ParseN1mmRotor(c.Datagram), c);
}

TEST(LoggerRotor, AnythingElseIsDroppedWithAReason)
{
  const char* const pst[] = {
      "",
      "<PST></PST>",
      "<PST><AZIMUTH>85</AZIMUTH>",
      "<PST><AZIMUTH>85</PST></AZIMUTH>",
      "<PST><AZIMUTH>-5</AZIMUTH></PST>",
      "<PST><AZIMUTH>360.1</AZIMUTH></PST>",
      "<PST><AZIMUTH>540</AZIMUTH></PST>",
      "<PST><AZIMUTH>1e2</AZIMUTH></PST>",
      "<PST><AZIMUTH>85,5</AZIMUTH></PST>",
      "<PST><AZIMUTH> 85</AZIMUTH></PST>",
      "<PST><AZIMUTH>.</AZIMUTH></PST>",
      "<PST><AZIMUTH>nan</AZIMUTH></PST>",
      "<PST><AZIMUTH>12345678901234567</AZIMUTH></PST>",
      "<PST><AZIMUTH></AZIMUTH></PST>",
      "<PST><STOP>0</STOP></PST>",
      "<PST><PARK></PARK></PST>",
      "<PST><ELEVATION>10</ELEVATION></PST>",
      "<PST><AZIMUTH>85</AZIMUTH><STOP>1</STOP></PST>",
      "<PST><AZIMUTH>85</AZIMUTH></PST>trailing",
      "<pst><azimuth>85</azimuth></pst>",
      "<N1MMRotor><goazi>85</goazi></N1MMRotor>",
      "<PST><AZIMUTH><X>1</X></AZIMUTH></PST>",
      "<PST>text<AZIMUTH>85</AZIMUTH></PST>",
      "<PST><AZIMUTH>8\xc0\xaf</AZIMUTH></PST>",
      "<PST><A><B><C><D>1</D></C></B></A></PST>",
  };
  for (const char* datagram : pst)
  {
    const CRotorParsed parsed = ParsePstRotator(datagram);
    EXPECT_FALSE(parsed.Ok) << datagram;
    EXPECT_FALSE(parsed.Why.empty()) << datagram;
  }
  const char* const n1mm[] = {
      "<N1MMRotor></N1MMRotor>",
      "<N1MMRotor><rotor>x</rotor></N1MMRotor>",
      "<N1MMRotor><goazi>400</goazi></N1MMRotor>",
      "<N1MMRotor><goazi>-1</goazi></N1MMRotor>",
      "<N1MMRotor><goazi>5</goazi><goazi>6</goazi></N1MMRotor>",
      "<N1MMRotor><goazi>5</goazi><offset>400</offset></N1MMRotor>",
      "<N1MMRotor><goazi>5</goazi><offset>x</offset></N1MMRotor>",
      "<N1MMRotor><goazi>5</goazi><bidirectional>2</bidirectional></N1MMRotor>",
      "<N1MMRotor><goazi>5</goazi><freqband>fourteen</freqband></N1MMRotor>",
      "<N1MMRotor><goazi>5</goazi><heading>5</heading></N1MMRotor>",
      "<N1MMRotor><rotor>a &bogus; b</rotor><goazi>5</goazi></N1MMRotor>",
      "<N1MMRotor><stop><rotor>a</rotor><rotor>b</rotor></stop></N1MMRotor>",
      "<N1MMRotor><stop><goazi>5</goazi></stop></N1MMRotor>",
      "<N1MMRotor><rotor>this rotor's name is far too long to be anything but a made-up one</rotor>"
      "<goazi>5</goazi></N1MMRotor>",
      "<N1MMRotor><goazi>5</goazi>",
      "<PST><AZIMUTH>85</AZIMUTH></PST>",
  };
  for (const char* datagram : n1mm)
  {
    const CRotorParsed parsed = ParseN1mmRotor(datagram);
    EXPECT_FALSE(parsed.Ok) << datagram;
    EXPECT_FALSE(parsed.Why.empty()) << datagram;
  }
}

TEST(LoggerRotor, SmallTurnsAreNotWorthSending)
{
  struct CCase
  {
    bool Known;
    double Position;
    double Target;
    bool Send;
  };
  const CCase cases[] = {
      {false, 0.0, 0.5, true}, {true, 10.0, 11.0, false}, {true, 10.0, 12.0, true},
      {true, 359.0, 0.5, false}, {true, 0.5, 359.0, false}, {true, 358.0, 1.0, true},
      {true, -10.0, 351.0, false}, {true, 450.0, 90.0, false}, {true, 90.0, 270.0, true},
  };
  for (const CCase& c : cases)
    EXPECT_EQ(TurnWorthSending(c.Known, c.Position, c.Target, 2.0), c.Send)
        << c.Position << " -> " << c.Target;
  EXPECT_DOUBLE_EQ(AzimuthGap(350.0, 10.0), 20.0);
  EXPECT_DOUBLE_EQ(AzimuthGap(0.0, 180.0), 180.0);
}
