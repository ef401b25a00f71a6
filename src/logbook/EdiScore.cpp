/*
 * Scores a REG1TEST log in three passes over the same text, each walking it with CLines. The first
 * pass reads the header: the first line's key, the first PWWLo, which of CQSOs, CQSOP and CODXC
 * are present, and whether a [QSORecords] section exists. Every way the whole log can fail is
 * decided there. The second pass judges each QSO record with JudgeQso against a set of calls,
 * filling the totals and the notes. The third pass clears the set and judges the records again, so
 * the verdicts match, while it writes the log with new points, duplicate marks and header values.
 */
#include "logbook/EdiScore.h"

#include "locator/TextScan.h"
#include "logbook/ContactPath.h"
#include "logbook/LogText.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace
{
// Fields of a QSO record, counted from 0; the last one may be missing.
constexpr std::size_t CallField = 2;
constexpr std::size_t LocatorField = 9;
constexpr std::size_t PointsField = 10;
constexpr std::size_t DuplicateField = 14;
// Field 14, the duplicate mark, may be absent, so 14 fields are enough for a record to be read.
constexpr std::size_t FieldsAtLeast = 14;
// CODXC shows at most six locator characters, the 6-character square that is scored.
constexpr std::size_t LocatorShownBytes = 6;

bool StartsWithKey(std::string_view text, std::string_view key)
{
  // A case-insensitive prefix test, so section and key names match in any ASCII case.
  return text.size() >= key.size() && SameAsciiName(text.substr(0, key.size()), key);
}

// One line: its text without the line end, and the line end as found.
struct CLine
{
  std::string_view Text;
  std::string_view End;
};

class CLines
{
public:
  explicit CLines(std::string_view text) : Rest(text) {}
  // Splits on '\n' only. A '\r' just before it moves into End, so "a\r\nb" gives Text "a" with End
  // "\r\n", then Text "b" with an empty End. A '\r' at the very end, with no '\n' after it, stays
  // in Text. Writing Text and then End restores every byte.
  bool Next(CLine& line)
  {
    if (Rest.empty())
      return false;
    const std::size_t lf = Rest.find('\n');
    std::size_t textEnd = lf == std::string_view::npos ? Rest.size() : lf;
    const std::size_t lineEnd = lf == std::string_view::npos ? Rest.size() : lf + 1;
    if (textEnd > 0 && Rest[textEnd - 1] == '\r' && lf != std::string_view::npos)
      --textEnd;
    line.Text = Rest.substr(0, textEnd);
    line.End = Rest.substr(textEnd, lineEnd - textEnd);
    Rest.remove_prefix(lineEnd);
    return true;
  }

private:
  // The part not yet returned; Next consumes it from the front.
  std::string_view Rest;
};

// Every ';' ends a field, and the text after the last ';' is a field too. So "a;;b" gives three
// fields and an empty text gives one empty field. The fields are views into text.
std::vector<std::string_view> SplitFields(std::string_view text)
{
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (std::size_t semicolon; (semicolon = text.find(';', start)) != std::string_view::npos;
       start = semicolon + 1)
    fields.push_back(text.substr(start, semicolon - start));
  fields.push_back(text.substr(start));
  return fields;
}

enum class EVerdict
{
  Unreadable,
  Duplicate,
  BadLocator,
  Scored,
};

struct CQso
{
  // Starts as Unreadable, so an early return that sets only Why marks an unreadable record.
  EVerdict Verdict = EVerdict::Unreadable;
  // Filled for every verdict past the length check, so the rewrite can rejoin the fields of a
  // duplicate or bad-locator record.
  std::vector<std::string_view> Fields;
  double Km = 0.0;
  std::int64_t Points = 0;
  std::string Why;
};

// The same calls in the same order give the same verdicts: both passes use it.
CQso JudgeQso(std::string_view text, const CContactPosition& own,
              std::unordered_set<std::string>& calls)
{
  CQso qso;
  // The length is tested before splitting, so an overlong record has no fields and is written back
  // unchanged.
  if (text.size() > EdiLineMaxBytes)
  {
    qso.Why = "QSO record longer than " + std::to_string(EdiLineMaxBytes) + " bytes";
    return qso;
  }
  qso.Fields = SplitFields(text);
  if (qso.Fields.size() < FieldsAtLeast)
  {
    qso.Why = "QSO record with " + std::to_string(qso.Fields.size()) + " fields, not 15";
    return qso;
  }
  std::string call(TrimAsciiBlanks(qso.Fields[CallField]));
  if (call.empty())
  {
    qso.Why = "QSO record without a call";
    return qso;
  }
  std::transform(call.begin(), call.end(), call.begin(), AsciiUpper);
  // The call is claimed before the locator is read, so a call whose first record has a bad locator
  // still makes its later records duplicates. Calls are compared upper-cased, so "ab1c" and "AB1C"
  // are the same.
  if (!calls.insert(call).second)
  {
    qso.Verdict = EVerdict::Duplicate;
    return qso;
  }
  const std::string_view locator = TrimAsciiBlanks(qso.Fields[LocatorField]);
  CContactPosition at;
  if (!ReadSubsquareCentre(locator, at))
  {
    qso.Verdict = EVerdict::BadLocator;
    qso.Why = locator.empty() ? call + ": no locator"
                              : call + ": locator " + QuotedForMessage(locator) + " names no 6-character square";
    return qso;
  }
  qso.Verdict = EVerdict::Scored;
  qso.Km = ContestDistanceKm(own, at);
  // Whole kilometres plus one: 123.7 km scores 124 points, and 0.4 km scores 1.
  qso.Points = static_cast<std::int64_t>(std::floor(qso.Km)) + 1;
  return qso;
}

struct CHeaderKey
{
  const char* Name;
  bool Seen = false;
};

void AppendField(std::string& out, std::string_view text, bool first)
{
  if (!first)
    out += ';';
  out.append(text);
}
} // namespace

bool ScoreEdiLog(std::string_view log, std::string& out, CEdiScore& score, std::string& why)
{
  // Reset first, so a log that fails leaves score at its defaults. out is only appended to at the
  // very end.
  score = CEdiScore();
  if (log.size() > EdiMaxBytes)
  {
    // EdiMaxBytes >> 20 turns bytes into MiB for the message.
    why = "larger than " + std::to_string(EdiMaxBytes >> 20) + " MiB: not a contest log";
    return false;
  }

  // First pass: the header's facts and the totals.
  CLines lines(log);
  CLine line;
  bool first = true;
  bool inHeader = false;
  bool inQsos = false;
  bool hasQsos = false;
  bool hasOwn = false;
  std::string_view ownText;
  CContactPosition own;
  // Inserted header lines reuse the first line's ending, or "\n" if that line has none.
  std::string_view headerLineEnd = "\n";
  CHeaderKey qsoCount{"CQSOs"};
  CHeaderKey qsoPoints{"CQSOP"};
  CHeaderKey longest{"CODXC"};
  while (lines.Next(line))
  {
    std::string_view text = line.Text;
    if (first)
    {
      first = false;
      // A UTF-8 byte order mark is skipped for the key test only; line.Text keeps it.
      if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
      if (!StartsWithKey(text, "[REG1TEST"))
      {
        why = "not a REG1TEST log: it does not begin with [REG1TEST;1]";
        return false;
      }
      inHeader = true;
      if (!line.End.empty())
        headerLineEnd = line.End;
      continue;
    }
    // Any line starting with '[' ends the header. Only [QSORecords starts a section of records,
    // and the next '[' line ends it.
    if (text.starts_with('['))
    {
      inHeader = false;
      inQsos = StartsWithKey(text, "[QSORecords");
      hasQsos = hasQsos || inQsos;
      continue;
    }
    if (inHeader)
    {
      const std::size_t equals = text.find('=');
      if (equals == std::string_view::npos)
        continue;
      const std::string_view key = TrimAsciiBlanks(text.substr(0, equals));
      const std::string_view value = TrimAsciiBlanks(text.substr(equals + 1));
      // Only the first PWWLo in the header counts.
      if (SameAsciiName(key, "PWWLo") && !hasOwn)
      {
        hasOwn = true;
        ownText = value;
      }
      for (CHeaderKey* known : {&qsoCount, &qsoPoints, &longest})
        known->Seen = known->Seen || SameAsciiName(key, known->Name);
    }
  }
  // first is still true only if Next returned no line, that is, the log had no bytes.
  if (first)
  {
    why = "empty file";
    return false;
  }
  if (!hasOwn)
  {
    why = "no PWWLo: the own locator is needed";
    return false;
  }
  if (!ReadSubsquareCentre(ownText, own))
  {
    why = "PWWLo " + QuotedForMessage(ownText) + " names no 6-character square";
    return false;
  }
  if (!hasQsos)
  {
    why = "no [QSORecords] section";
    return false;
  }

  // Second pass: each QSO record judged, in order.
  double longestKm = -1.0;
  std::unordered_set<std::string> calls;
  // Counts every line of the log from 1, headers included.
  std::int64_t lineNumber = 0;
  // Reads lineNumber when called, so a note carries its record's line. Past EdiNotesMax notes only
  // the count grows.
  auto note = [&](std::string text) {
    if (score.Notes.size() < EdiNotesMax)
      score.Notes.push_back({lineNumber, std::move(text)});
    else
      ++score.NotesLeftOff;
  };
  inQsos = false;
  lines = CLines(log);
  while (lines.Next(line))
  {
    ++lineNumber;
    if (line.Text.starts_with('['))
    {
      inQsos = StartsWithKey(line.Text, "[QSORecords");
      continue;
    }
    // Blank lines in the section are not records and are not counted.
    if (!inQsos || TrimAsciiBlanks(line.Text).empty())
      continue;
    ++score.Records;
    const CQso qso = JudgeQso(line.Text, own, calls);
    switch (qso.Verdict)
    {
    case EVerdict::Unreadable:
    case EVerdict::BadLocator:
      ++score.Invalid;
      note(qso.Why);
      break;
    case EVerdict::Duplicate:
      // Duplicates are counted but get no note.
      ++score.Duplicates;
      break;
    case EVerdict::Scored:
      ++score.Valid;
      score.Points += qso.Points;
      // longestKm starts below zero, so the first scored record becomes the longest even at 0 km.
      // The strict '>' keeps the earlier of two equal distances.
      if (qso.Km > longestKm)
      {
        longestKm = qso.Km;
        score.HasLongest = true;
        score.LongestCall = std::string(TrimAsciiBlanks(qso.Fields[CallField]));
        std::string locator(TrimAsciiBlanks(qso.Fields[LocatorField]).substr(0, LocatorShownBytes));
        std::transform(locator.begin(), locator.end(), locator.begin(), AsciiUpper);
        score.LongestLocator = locator;
        // Points minus one is the floored distance: 124 points give 123 km.
        score.LongestKm = qso.Points - 1;
      }
      break;
    }
  }

  // Each CQSOs line keeps its own band multiplier, whatever it holds.
  const std::string countValue = std::to_string(score.Valid);
  const std::string pointsValue = std::to_string(score.Points);
  // Empty when no record scored.
  const std::string longestValue =
      score.HasLongest ? score.LongestCall + ";" + score.LongestLocator + ";" +
                             std::to_string(score.LongestKm)
                       : std::string();

  // Third pass: the log again, with the new values.
  std::string written;
  written.reserve(log.size() + log.size() / 8);
  // The third pass must start from an empty set; otherwise every call would already be seen and
  // every record would be a duplicate.
  calls.clear();
  first = true;
  inHeader = false;
  inQsos = false;
  // Reassigning restarts the walk at the log's first byte.
  lines = CLines(log);
  while (lines.Next(line))
  {
    const std::string_view text = line.Text;
    if (first)
    {
      first = false;
      inHeader = true;
    }
    else if (text.starts_with('['))
    {
      // This is the first '[' line after the header, and the missing keys are written before it,
      // CQSOs with multiplier 1. A log that passed the first pass always has such a line, because
      // [QSORecords starts with '['.
      if (inHeader)
      {
        // Header values the log lacks go at its end.
        for (const auto& [known, value] : {std::pair{&qsoCount, &countValue},
                                           std::pair{&qsoPoints, &pointsValue},
                                           std::pair{&longest, &longestValue}})
        {
          if (!known->Seen)
            written += std::string(known->Name) + "=" + *value +
                       (known == &qsoCount ? ";1" : "") + std::string(headerLineEnd);
        }
      }
      inHeader = false;
      inQsos = StartsWithKey(text, "[QSORecords");
    }
    else if (inHeader)
    {
      const std::size_t equals = text.find('=');
      const std::string_view key =
          equals == std::string_view::npos ? std::string_view() : TrimAsciiBlanks(text.substr(0, equals));
      // A line without '=' has an empty key, which matches none of the three.
      const std::string* value = SameAsciiName(key, qsoCount.Name)    ? &countValue
                                 : SameAsciiName(key, qsoPoints.Name) ? &pointsValue
                                 : SameAsciiName(key, longest.Name)   ? &longestValue
                                                                : nullptr;
      if (value)
      {
        // The key keeps its own spelling and blanks; only what follows '=' changes.
        written.append(text.substr(0, equals + 1));
        written += *value;
        if (value == &countValue)
        {
          // For CQSOs everything from the first ';' after '=' is kept, so "CQSOs=12;3" with 40
          // valid contacts becomes "CQSOs=40;3".
          const std::size_t semicolon = text.find(';', equals);
          written += semicolon == std::string_view::npos ? std::string_view(";1")
                                                         : text.substr(semicolon);
        }
        written.append(line.End);
        continue;
      }
    }
    else if (inQsos && !TrimAsciiBlanks(text).empty())
    {
      const CQso qso = JudgeQso(text, own, calls);
      // Unreadable records fall through and are copied byte for byte.
      if (qso.Verdict != EVerdict::Unreadable)
      {
        const bool duplicate = qso.Verdict == EVerdict::Duplicate;
        // Fields after the 15th are copied as they are.
        for (std::size_t i = 0; i < qso.Fields.size(); ++i)
        {
          if (i == PointsField)
            AppendField(written, std::to_string(qso.Verdict == EVerdict::Scored ? qso.Points : 0), false);
          else if (i == DuplicateField)
            AppendField(written, duplicate ? "D" : "", false);
          else
            AppendField(written, qso.Fields[i], i == 0);
        }
        // A 14-field record has no mark field to replace, so a duplicate gets one appended. A
        // record that is not a duplicate stays at 14 fields.
        if (qso.Fields.size() == DuplicateField && duplicate)
          written += ";D";
        written.append(line.End);
        continue;
      }
    }
    written.append(text);
    written.append(line.End);
  }
  // The BOM went through as part of the first line's text.
  out += written;
  return true;
}
