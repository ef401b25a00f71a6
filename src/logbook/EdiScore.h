// Scores a VHF contest log in the REG1TEST (EDI) form by the IARU Region 1
// rule for bands up to 10 GHz. Every locator stands for the centre of its
// 6-character square (a longer one is cut to six; a shorter one names no
// such square and is invalid); the distance is 111.2 km per degree of the
// great-circle angle from PWWLo; a contact scores the whole kilometres plus
// one. A later contact with a call already logged is a duplicate: marked D,
// 0 points.
//
// The log is rewritten with each QSO record's points (field 11) and
// duplicate mark (field 15), and the header's CQSOs (valid contacts; the
// band multiplier kept, else 1), CQSOP (points) and CODXC (the longest
// contact: call;locator;km); every other byte stays, line ends as found.
// Failures are values: a log that cannot be scored at all gives false and a
// reason; a QSO record that cannot be read, or whose locator is invalid,
// gets a note; an unreadable one stays as it was, one with a bad locator
// scores 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A contest log is a few thousand lines; anything far beyond is not one.
inline constexpr std::size_t EdiMaxBytes = 16u << 20;
inline constexpr std::size_t EdiLineMaxBytes = 4096;

struct CEdiNote
{
  std::int64_t Line = 0; // counted from 1
  std::string Why;
};

struct CEdiScore
{
  std::int64_t Records = 0; // QSO lines
  std::int64_t Valid = 0;   // scored
  std::int64_t Duplicates = 0;
  std::int64_t Invalid = 0; // unreadable, or no valid locator
  std::int64_t Points = 0;
  bool HasLongest = false;
  std::string LongestCall;
  std::string LongestLocator;
  std::int64_t LongestKm = 0;
  std::vector<CEdiNote> Notes; // the first EdiNotesMax
  std::int64_t NotesLeftOff = 0;
};

inline constexpr std::size_t EdiNotesMax = 100;

// Scores log, appending the rewritten log to out; false (out untouched) with
// why for a text that is not a REG1TEST log, too large, or without a valid
// PWWLo or a [QSORecords] section.
bool ScoreEdiLog(std::string_view log, std::string& out, CEdiScore& score, std::string& why);
