/*
 * Rewrites ADIF text with a byte-level state machine whose state survives chunk splits. Feed moves
 * through the Text, Name, Length, Type and Data states, and Emit sends each byte either straight
 * to out (header text, an oversized record) or into Held. StartData records each field's offsets
 * into Held in Fields. When a bare tag closes, EndTag tells a header end from a record end or a
 * fault, and EndRecord then passes Held through or calls FillRecord. FillRecord reads both
 * positions through Value and ReadEnd and splices new DISTANCE and ANT_AZ values into the held
 * bytes, and Finish must follow the last Feed.
 */
#include "logbook/AdifFiller.h"

#include "locator/TextScan.h"
#include "logbook/LogText.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>

namespace
{
constexpr std::size_t TagNameMaxBytes = 64;
// Nine digits keep a declared length below a billion, so its conversion in StartData cannot
// overflow.
constexpr std::size_t TagLengthMaxDigits = 9;
constexpr std::size_t TagTypeMaxBytes = 8;
constexpr std::size_t CallMaxBytes = 64;
// Notes beyond this are dropped until TakeNotes empties the list.
constexpr std::size_t NotesMaxPending = 1000;
constexpr int DistanceDecimals = 3;
constexpr int AzimuthDecimals = 1;

// A field whose declared length ran over the next "<EOR>" carries it in its data, so the text at
// each '<' is compared with "<EOR>".
bool ContainsEor(std::string_view data)
{
  for (std::size_t at = data.find('<'); at != std::string_view::npos; at = data.find('<', at + 1))
  {
    if (SameAsciiName(data.substr(at, 5), "<EOR>"))
      return true;
  }
  return false;
}

// Printable ASCII that cannot end or confuse a tag.
bool IsNameChar(char c)
{
  // Rejects space, control bytes and every byte from 0x7F up, whether char is signed or not.
  return c > ' ' && c < 0x7F && c != '<' && c != '>' && c != ':';
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Example: 1234.5678 with three decimals gives "1234.568"; a failed conversion gives an empty
// string.
std::string Fixed(double value, int decimals)
{
  char buffer[64];
  const auto [end, code] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return code == std::errc() ? std::string(buffer, end) : std::string();
}

constexpr CAdifFiller::CEndNames OwnNames{"MY_LAT", "MY_LON", "MY_GRIDSQUARE", "MY_GRIDSQUARE_EXT"};
constexpr CAdifFiller::CEndNames OtherNames{"LAT", "LON", "GRIDSQUARE", "GRIDSQUARE_EXT"};
} // namespace

CAdifFiller::CAdifFiller(const CAdifOptions& options) : Options(options) {}

std::vector<CAdifNote> CAdifFiller::TakeNotes()
{
  std::vector<CAdifNote> taken;
  taken.swap(Notes);
  return taken;
}

void CAdifFiller::Note(bool skipped, std::string why)
{
  // Totals.Contacts has already been raised for the current record, so Record counts from 1.
  if (Notes.size() < NotesMaxPending)
    Notes.push_back({Totals.Contacts, skipped, std::move(why)});
}

void CAdifFiller::Emit(const char* bytes, std::size_t size, std::string& out)
{
  // Nothing is held in the header or after an overflow, so Held and Fields only ever describe one
  // record's bytes.
  if (InHeader || Oversized)
  {
    out.append(bytes, size);
    return;
  }
  Held.append(bytes, size);
  // Past the limit the held bytes go out unchanged and the field offsets are dropped, so the
  // record can no longer be filled.
  if (Held.size() > AdifRecordMaxBytes)
  {
    out += Held;
    Held.clear();
    Fields.clear();
    Oversized = true;
  }
}

void CAdifFiller::Malformed(const char* why)
{
  // The offending byte is not consumed, so Text sees it again and a '<' there opens a new tag.
  // Outside the header only the first reason per record is kept.
  State = EState::Text;
  // The header is free text: a stray "<" there is no fault.
  if (!InHeader && Broken.empty())
    Broken = std::string(why) + " in tag <" + TagName.substr(0, TagNameMaxBytes);
}

void CAdifFiller::Feed(std::string_view chunk, std::string& out)
{
  const char* p = chunk.data();
  const char* const end = p + chunk.size();
  if (!Started && p != end)
  {
    Started = true;
    // A first byte other than '<' means header text, while a file starting with a tag is read as
    // records; a later <EOH> before any record still turns the bytes so far into header.
    InHeader = *p != '<';
  }
  while (p != end)
  {
    const char c = *p;
    switch (State)
    {
    case EState::Text:
    {
      const auto* open = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)));
      const char* stop = open ? open : end;
      Emit(p, static_cast<std::size_t>(stop - p), out);
      p = stop;
      if (open)
      {
        if (!InHeader)
          HasContent = true;
        // The offset of this tag's '<' in Held; after "<EOR>" it marks where FillRecord inserts
        // missing fields.
        TagStart = Held.size();
        Emit(p++, 1, out);
        TagName.clear();
        State = EState::Name;
      }
      break;
    }
    case EState::Name:
      // An empty name, as in "<>" or "<:", is malformed; a '>' right after a name ends a bare tag
      // such as <EOH> or <EOR>.
      if (c == ':' && !TagName.empty())
      {
        Emit(p++, 1, out);
        TagLength.clear();
        LengthAt = Held.size();
        State = EState::Length;
      }
      else if (c == '>' && !TagName.empty())
      {
        Emit(p++, 1, out);
        State = EState::Text;
        EndTag(out);
      }
      else if (IsNameChar(c) && TagName.size() < TagNameMaxBytes)
      {
        TagName += c;
        Emit(p++, 1, out);
      }
      else
        Malformed(TagName.size() < TagNameMaxBytes ? "a bad character" : "too long a name");
      break;
    case EState::Length:
      // A tenth digit is malformed rather than cut short.
      if (c >= '0' && c <= '9' && TagLength.size() < TagLengthMaxDigits)
      {
        TagLength += c;
        Emit(p++, 1, out);
      }
      else if (c == ':' && !TagLength.empty())
      {
        Emit(p++, 1, out);
        TagTypeSize = 0;
        State = EState::Type;
      }
      else if (c == '>' && !TagLength.empty())
      {
        Emit(p++, 1, out);
        StartData();
      }
      else
        Malformed("a bad length");
      break;
    case EState::Type:
      if (IsLetter(c) && TagTypeSize < TagTypeMaxBytes)
      {
        ++TagTypeSize;
        Emit(p++, 1, out);
      }
      else if (c == '>' && TagTypeSize > 0)
      {
        Emit(p++, 1, out);
        StartData();
      }
      else
        Malformed("a bad type");
      break;
    case EState::Data:
    {
      // Data bytes are copied in bulk and never scanned, so a '<' inside them stays data;
      // Remaining carries the count across chunks.
      const auto n = static_cast<std::size_t>(
          std::min<std::uint64_t>(Remaining, static_cast<std::uint64_t>(end - p)));
      Emit(p, n, out);
      p += n;
      Remaining -= n;
      if (Remaining == 0)
        State = EState::Text;
      break;
    }
    }
  }
}

void CAdifFiller::StartData()
{
  std::uint64_t length = 0;
  std::from_chars(TagLength.data(), TagLength.data() + TagLength.size(), length);
  Remaining = length;
  DataName = TagName;
  // DataSize is the declared length; by the time FillRecord runs at <EOR>, those bytes are all in
  // Held.
  if (!InHeader && !Oversized)
    Fields.push_back({TagStart + 1, TagName.size(), LengthAt, TagLength.size(), Held.size(),
                      static_cast<std::size_t>(length)});
  // A zero-length field has no data state, so "<X:0>" goes straight back to Text.
  State = length > 0 ? EState::Data : EState::Text;
}

void CAdifFiller::EndTag(std::string& out)
{
  if (SameAsciiName(TagName, "EOH"))
  {
    if (InHeader)
      InHeader = false;
    else if (Totals.Contacts == 0 && !Oversized)
    {
      // A header that begins with a field, as many programs write it.
      out += Held;
      Held.clear();
      Fields.clear();
      Broken.clear();
      HasContent = false;
    }
    else
      Malformed("a second header end");
    return;
  }
  if (InHeader)
    return;
  if (SameAsciiName(TagName, "EOR"))
    EndRecord(out);
  else
    Malformed("no length");
}

void CAdifFiller::EndRecord(std::string& out)
{
  ++Totals.Contacts;
  if (Oversized)
  {
    ++Totals.Skipped;
    Note(true, "record larger than " + std::to_string(AdifRecordMaxBytes) + " bytes: left unread");
  }
  else if (!Broken.empty())
  {
    out += Held;
    ++Totals.Skipped;
    Note(true, Broken + ": record left unread");
  }
  else
    FillRecord(out);
  Held.clear();
  Fields.clear();
  Broken.clear();
  Oversized = false;
  HasContent = false;
}

void CAdifFiller::Finish(std::string& out)
{
  if (InHeader)
  {
    Totals.HeaderUnended = true;
    Note(true, "no <EOH>: the whole file was taken as the header");
  }
  else if (HasContent || State != EState::Text)
  {
    ++Totals.Contacts;
    ++Totals.Skipped;
    if (State == EState::Data)
      Note(true, "the length of " + QuotedForMessage(DataName) + " runs past the end of the file");
    else
      Note(true, "the last record has no <EOR>");
  }
  if (!Oversized)
    out += Held;
  Held.clear();
  Fields.clear();
  Broken.clear();
  Oversized = false;
  HasContent = false;
  State = EState::Text;
}

std::optional<std::string_view> CAdifFiller::Value(std::string_view name) const
{
  for (const CField& field : Fields)
  {
    if (SameAsciiName(std::string_view(Held).substr(field.Name, field.NameSize), name))
    {
      const std::string_view value =
          TrimAsciiBlanks(std::string_view(Held).substr(field.Data, field.DataSize));
      if (value.empty())
        return std::nullopt;
      return value;
    }
  }
  return std::nullopt;
}

bool CAdifFiller::ReadEnd(const CEndNames& names, bool own, CContactPosition& at,
                          std::string& why) const
{
  const auto lat = Value(names.Lat);
  const auto lon = Value(names.Lon);
  // A lat/lon pair, even half of one, takes priority: a lone LAT is an error, not a reason to fall
  // back to the grid.
  if (lat || lon)
  {
    if (!lat || !lon)
    {
      why = std::string(lat ? names.Lat : names.Lon) + " without " + (lat ? names.Lon : names.Lat);
      return false;
    }
    if (!ReadAdifLatitude(*lat, at.Latitude))
    {
      why = std::string(names.Lat) + " " + QuotedForMessage(*lat) + " is not N/S DDD MM.MMM";
      return false;
    }
    if (!ReadAdifLongitude(*lon, at.Longitude))
    {
      why = std::string(names.Lon) + " " + QuotedForMessage(*lon) + " is not E/W DDD MM.MMM";
      return false;
    }
    return true;
  }
  const auto grid = Value(names.Grid);
  const auto ext = Value(names.GridExt);
  if (grid)
  {
    // The extension only extends an 8-character square; "JN58TD12" with "AB" makes the
    // 10-character "JN58TD12AB".
    if (ext && grid->size() != 8)
    {
      why = std::string(names.GridExt) + " needs an 8-character " + names.Grid;
      return false;
    }
    const std::string locator = std::string(*grid) + std::string(ext ? *ext : "");
    if (!ReadLocatorCentre(locator, at))
    {
      why = std::string(names.Grid) + " " + QuotedForMessage(locator) + " is not a locator";
      return false;
    }
    return true;
  }
  if (ext)
  {
    why = std::string(names.GridExt) + " without " + names.Grid;
    return false;
  }
  if (own && Options.HasHome)
  {
    at = Options.Home;
    return true;
  }
  why = own ? std::string("no own position (") + names.Grid + ", " + names.Lat + "/" +
                  names.Lon + " or --home)"
            : std::string("no position of the other station (") + names.Grid + " or " +
                  names.Lat + "/" + names.Lon + ")";
  return false;
}

void CAdifFiller::FillRecord(std::string& out)
{
  const std::string_view held(Held);
  for (const CField& field : Fields)
  {
    // This is checked first because such a record's field offsets cannot be trusted, so it is
    // skipped, not left.
    if (ContainsEor(held.substr(field.Data, field.DataSize)))
    {
      out += Held;
      ++Totals.Skipped;
      Note(true, "the length of " + QuotedForMessage(held.substr(field.Name, field.NameSize)) +
                     " runs over an <EOR>: record left unread");
      return;
    }
  }
  CContactPosition own;
  CContactPosition other;
  std::string why;
  EPathWay way = EPathWay::Short;
  // Any value other than S or L leaves the record unfilled.
  if (const auto path = Value("ANT_PATH"))
  {
    if (SameAsciiName(*path, "L"))
      way = EPathWay::Long;
    else if (!SameAsciiName(*path, "S"))
      why = "ANT_PATH " + QuotedForMessage(*path) + " is neither S nor L";
  }
  // The checks run in short-circuit order: an ANT_PATH fault first, then the own end, then the
  // other. The first reason found is noted and the record counts as left.
  if (!why.empty() || !ReadEnd(OwnNames, true, own, why) || !ReadEnd(OtherNames, false, other, why))
  {
    out += Held;
    ++Totals.Left;
    Note(false, why);
    return;
  }

  const CContactPath path = FindContactPath(own, other, Options.Earth, way);
  const std::string distance = Fixed(path.DistanceKm, DistanceDecimals);
  std::string azimuth = Fixed(path.AzimuthDeg, AzimuthDecimals);
  // Rounding can lift 359.96 to "360.0"; it is written as "0.0" so the azimuth stays below a full
  // turn.
  if (azimuth == "360.0")
    azimuth = "0.0";

  // The new values over the old ones, in place, or both just before <EOR>.
  std::size_t from = 0;
  bool hasDistance = false;
  bool hasAzimuth = false;
  // Keeps the tag around the length: "<DISTANCE:5:N>12.34" with "1234.568" becomes "<DISTANCE:" +
  // "8" + ":N>" + "1234.568", and the old data is skipped.
  auto replace = [&](const CField& field, const std::string& value) {
    out.append(held.substr(from, field.Length - from));
    out += std::to_string(value.size());
    out.append(held.substr(field.Length + field.LengthSize, field.Data - field.Length - field.LengthSize));
    out += value;
    from = field.Data + field.DataSize;
  };
  // Every DISTANCE and ANT_AZ field is rewritten, not only the first one Value would read.
  for (const CField& field : Fields)
  {
    const std::string_view name = held.substr(field.Name, field.NameSize);
    if (SameAsciiName(name, "DISTANCE"))
    {
      replace(field, distance);
      hasDistance = true;
    }
    else if (SameAsciiName(name, "ANT_AZ"))
    {
      replace(field, azimuth);
      hasAzimuth = true;
    }
  }
  // TagStart still marks the '<' of <EOR>, the record's last tag, so missing fields land just
  // before it and held.substr(TagStart) is the <EOR> itself.
  out.append(held.substr(from, TagStart - from));
  if (!hasDistance)
    out += "<DISTANCE:" + std::to_string(distance.size()) + ">" + distance + " ";
  if (!hasAzimuth)
    out += "<ANT_AZ:" + std::to_string(azimuth.size()) + ">" + azimuth + " ";
  out.append(held.substr(TagStart));

  ++Totals.Filled;
  // The comparison is strictly greater, so on a tie the earlier record stays the longest.
  if (!Totals.HasLongest || path.DistanceKm > Totals.LongestKm)
  {
    Totals.HasLongest = true;
    Totals.LongestKm = path.DistanceKm;
    Totals.LongestRecord = Totals.Contacts;
    const auto call = Value("CALL");
    // Shown on a terminal: nothing unprintable gets through.
    Totals.LongestCall.clear();
    for (char c : call ? call->substr(0, CallMaxBytes) : std::string_view())
      Totals.LongestCall += c > ' ' && c < 0x7F ? c : '?';
  }
}
