// CAdifFiller: fills DISTANCE (km, three decimals) and ANT_AZ (degrees true,
// one decimal) into every contact of an ADIF logbook (the .adi text form),
// fed as chunks of bytes in file order and written back as it goes. Only
// those two values change: an existing DISTANCE or ANT_AZ gets the new value
// and length in place, a missing one goes just before <EOR>; every other byte
// (the header, other fields, text between them, line ends) is kept.
//
// Positions: the station's own from MY_LAT/MY_LON, else MY_GRIDSQUARE (and
// MY_GRIDSQUARE_EXT), else Home; the other's from LAT/LON, else GRIDSQUARE
// (and GRIDSQUARE_EXT); ANT_PATH S (the default) or L picks the way round.
// Field names match in any case. Memory stays bounded whatever the input:
// a record above RecordMaxBytes streams through unchanged.
//
// Failures are counted, never thrown: a contact without a usable position
// is left as it was; a record with a malformed tag, a length running over
// its <EOR> or past the end, no <EOR>, or too many bytes is passed through
// unchanged and counted as skipped. Each gets a note saying why.
#pragma once

#include "logbook/ContactPath.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t AdifRecordMaxBytes = 1 << 20;

struct CAdifOptions
{
  bool HasHome = false;
  CContactPosition Home;
  EEarthModel Earth = EEarthModel::Ellipsoid;
};

struct CAdifSummary
{
  std::int64_t Contacts = 0; // records, whatever became of them
  std::int64_t Filled = 0;
  std::int64_t Left = 0;    // no usable position
  std::int64_t Skipped = 0; // malformed, unended or too large
  bool HeaderUnended = false; // text before the first tag and no <EOH>
  bool HasLongest = false;
  double LongestKm = 0.0;
  std::int64_t LongestRecord = 0; // counted from 1
  std::string LongestCall;
};

struct CAdifNote
{
  std::int64_t Record = 0; // counted from 1; 0 for the file as a whole
  bool Skipped = false;    // else left
  std::string Why;
};

class CAdifFiller
{
public:
  // The fields naming one end's position.
  struct CEndNames
  {
    const char* Lat;
    const char* Lon;
    const char* Grid;
    const char* GridExt;
  };

  explicit CAdifFiller(const CAdifOptions& options);

  // Appends to out the bytes of chunk that are done; a record's bytes are
  // held back until its <EOR>.
  void Feed(std::string_view chunk, std::string& out);
  // At the end of the input: whatever was held back, unchanged.
  void Finish(std::string& out);

  const CAdifSummary& Summary() const { return Totals; }
  // The notes since the last call, oldest first.
  std::vector<CAdifNote> TakeNotes();

private:
  enum class EState
  {
    Text,
    Name,
    Length,
    Type,
    Data,
  };
  struct CField
  {
    std::size_t Name = 0; // offsets into Held
    std::size_t NameSize = 0;
    std::size_t Length = 0; // the length digits
    std::size_t LengthSize = 0;
    std::size_t Data = 0;
    std::size_t DataSize = 0;
  };

  void Emit(const char* bytes, std::size_t size, std::string& out);
  void Malformed(const char* why);
  void StartData();
  void EndTag(std::string& out);
  void EndRecord(std::string& out);
  void FillRecord(std::string& out);
  void Note(bool skipped, std::string why);
  // The first field of that name, without blanks around it; none when empty.
  std::optional<std::string_view> Value(std::string_view name) const;
  // One end's position from its fields (the own end falls back to Home), or
  // why there is none.
  bool ReadEnd(const CEndNames& names, bool own, CContactPosition& at, std::string& why) const;

  CAdifOptions Options;
  CAdifSummary Totals;
  std::vector<CAdifNote> Notes;

  bool Started = false;
  bool InHeader = false;
  EState State = EState::Text;
  std::string Held; // the current record's bytes so far
  std::vector<CField> Fields;
  bool Oversized = false;  // Held went out early; the rest streams through
  std::string Broken;      // why the current record cannot be trusted
  bool HasContent = false; // a tag has begun in the current record
  std::size_t TagStart = 0;
  std::string TagName;
  std::string TagLength;
  std::size_t TagTypeSize = 0;
  std::size_t LengthAt = 0;
  std::uint64_t Remaining = 0; // data bytes still to come
  std::string DataName;        // the field whose data runs, for a note
};
