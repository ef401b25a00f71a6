// Rotator commands that loggers send over UDP, read from one datagram:
// PstRotator's    <PST><AZIMUTH>85</AZIMUTH></PST>, <PST><STOP>1</STOP></PST>,
//                 <PST><PARK>1</PARK></PST>
// N1MM Logger+'s  <N1MMRotor><rotor>name</rotor><goazi>55.0</goazi><offset>0.0</offset>
//                 <bidirectional>0</bidirectional><freqband>14</freqband></N1MMRotor>
//                 <N1MMRotor><stop><rotor>name</rotor><freqband>21</freqband></stop></N1MMRotor>
//                 (or <stop>name</stop>)
// Blanks between elements and an XML declaration before them are allowed;
// anything else is dropped with the reason as a value. Azimuths are compass
// bearings, degrees 0..360 (loggers never send a rotator's overlap range),
// written as digits with an optional "." and fraction, read without the
// locale. N1MM's offset (degrees the antenna points clockwise of the
// rotator, -360..360) is taken off the bearing, and a bidirectional antenna
// turns to the nearer of its two ends (0..180).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr int PstRotatorDefaultPort = 12000;
inline constexpr int N1mmRotorDefaultPort = 12040;
// Longest rotor name kept, bytes.
inline constexpr std::size_t RotorNameMaxBytes = 64;

enum class ERotorAction
{
  Turn,
  Stop,
  Park,
};

struct CRotorCommand
{
  ERotorAction Action = ERotorAction::Stop;
  double AzimuthDeg = 0.0; // Turn: 0 up to but not including 360
  std::string Rotor;       // N1MM's rotor name, entities decoded; may be empty
};

struct CRotorParsed
{
  bool Ok = false;
  std::string Why; // when not Ok: "no <goazi>", "azimuth out of 0..360"...
  CRotorCommand Command;
};

CRotorParsed ParsePstRotator(std::string_view datagram);
CRotorParsed ParseN1mmRotor(std::string_view datagram);

