#include "links/WsjtxMessage.h"

#include <array>

namespace
{
constexpr std::uint32_t NullText = 0xffffffff;
constexpr std::uint32_t MillisecondsPerDay = 86400000;
constexpr std::uint32_t NullTime = 0xffffffff;
// Widest offset from UTC a time may carry, seconds (Qt's own limit).
constexpr std::int32_t MaxUtcOffsetS = 14 * 3600;
enum : std::uint8_t
{
  TimeLocal = 0,
  TimeUtc = 1,
  TimeOffset = 2,
};

enum class EField
{
  Text,
  Bool,
  U8,
  U32,
  U64,
  DateTime,
};

// The fields after the Id, in order; Keep names where a field goes.
struct CField
{
  EField Kind;
  std::string CWsjtxMessage::* Keep = nullptr;
};

constexpr std::array StatusFields{
    CField{EField::U64},                              // dial frequency
    CField{EField::Text},                             // mode
    CField{EField::Text, &CWsjtxMessage::DxCall},
    CField{EField::Text},                             // report
    CField{EField::Text},                             // Tx mode
    CField{EField::Bool},                             // Tx enabled
    CField{EField::Bool},                             // transmitting
    CField{EField::Bool},                             // decoding
    CField{EField::U32},                              // Rx DF
    CField{EField::U32},                              // Tx DF
    CField{EField::Text},                             // DE call
    CField{EField::Text, &CWsjtxMessage::DeGrid},
    CField{EField::Text, &CWsjtxMessage::DxGrid},
    CField{EField::Bool},                             // Tx watchdog
    CField{EField::Text},                             // sub-mode
    CField{EField::Bool},                             // fast mode
    CField{EField::U8},                               // special operation
    CField{EField::U32},                              // frequency tolerance
    CField{EField::U32},                              // T/R period
    CField{EField::Text},                             // configuration name
};
// Up to and with the DX grid.
constexpr std::size_t StatusFieldsNeeded = 13;

constexpr std::array QsoLoggedFields{
    CField{EField::DateTime},                         // time off
    CField{EField::Text, &CWsjtxMessage::DxCall},
    CField{EField::Text, &CWsjtxMessage::DxGrid},
    CField{EField::U64},                              // Tx frequency
    CField{EField::Text},                             // mode
    CField{EField::Text},                             // report sent
    CField{EField::Text},                             // report received
    CField{EField::Text},                             // Tx power
    CField{EField::Text},                             // comments
    CField{EField::Text},                             // name
    CField{EField::DateTime},                         // time on
    CField{EField::Text},                             // operator call
    CField{EField::Text},                             // my call
    CField{EField::Text, &CWsjtxMessage::DeGrid},     // my grid
    CField{EField::Text},                             // exchange sent
    CField{EField::Text},                             // exchange received
};
constexpr std::size_t QsoLoggedFieldsNeeded = 3;

// After the maximum schema.
constexpr std::array HeartbeatFields{
    CField{EField::Text, &CWsjtxMessage::Version},
    CField{EField::Text, &CWsjtxMessage::Revision},
};

class CReader
{
public:
  explicit CReader(std::span<const std::uint8_t> bytes) : Bytes(bytes) {}

  bool AtEnd() const { return Pos == Bytes.size(); }
  EWsjtxDrop Drop = EWsjtxDrop::None;

  bool Unsigned(int size, std::uint64_t& value)
  {
    if (Bytes.size() - Pos < static_cast<std::size_t>(size))
      return Fail(EWsjtxDrop::TooShort);
    value = 0;
    for (int i = 0; i < size; ++i)
      value = value << 8 | Bytes[Pos++];
    return true;
  }
  bool U32(std::uint32_t& value)
  {
    std::uint64_t wide = 0;
    if (!Unsigned(4, wide))
      return false;
    value = static_cast<std::uint32_t>(wide);
    return true;
  }
  bool Bool()
  {
    std::uint64_t value = 0;
    if (!Unsigned(1, value))
      return false;
    return value <= 1 || Fail(EWsjtxDrop::BadValue);
  }
  bool Text(std::string* keep)
  {
    std::uint32_t length = 0;
    if (!U32(length))
      return false;
    if (length == NullText)
      length = 0;
    if (Bytes.size() - Pos < length)
      return Fail(EWsjtxDrop::BadLength);
    const std::string_view text(reinterpret_cast<const char*>(Bytes.data() + Pos), length);
    if (!IsValidUtf8(text))
      return Fail(EWsjtxDrop::BadUtf8);
    Pos += length;
    if (keep != nullptr)
      keep->assign(text);
    return true;
  }
  bool DateTime()
  {
    std::uint64_t day = 0;
    std::uint32_t milliseconds = 0;
    std::uint64_t timeKind = 0;
    if (!Unsigned(8, day) || !U32(milliseconds) || !Unsigned(1, timeKind))
      return false;
    if (milliseconds >= MillisecondsPerDay && milliseconds != NullTime)
      return Fail(EWsjtxDrop::BadTime);
    if (timeKind == TimeLocal || timeKind == TimeUtc)
      return true;
    if (timeKind != TimeOffset)
      return Fail(EWsjtxDrop::BadTime); // a time zone's fields have no fixed size
    std::uint32_t offset = 0;
    if (!U32(offset))
      return false;
    const auto seconds = static_cast<std::int32_t>(offset);
    return (seconds >= -MaxUtcOffsetS && seconds <= MaxUtcOffsetS) || Fail(EWsjtxDrop::BadTime);
  }
  bool Field(const CField& field, CWsjtxMessage& message)
  {
    std::uint64_t ignored = 0;
    switch (field.Kind)
    {
    case EField::Text:
      return Text(field.Keep != nullptr ? &(message.*field.Keep) : nullptr);
    case EField::Bool:
      return Bool();
    case EField::U8:
      return Unsigned(1, ignored);
    case EField::U32:
      return Unsigned(4, ignored);
    case EField::U64:
      return Unsigned(8, ignored);
    case EField::DateTime:
      return DateTime();
    }
    return false;
  }

private:
  bool Fail(EWsjtxDrop drop)
  {
    if (Drop == EWsjtxDrop::None)
      Drop = drop;
    return false;
  }

  std::span<const std::uint8_t> Bytes;
  std::size_t Pos = 0;
};

// Reads fields in order; the datagram may end at a boundary once the needed
// ones are read, and anything after the last known one is a newer field.
template <std::size_t N>
bool ReadFields(CReader& in, const std::array<CField, N>& fields, std::size_t needed,
                CWsjtxMessage& message)
{
  for (std::size_t i = 0; i < N; ++i)
  {
    if (i >= needed && in.AtEnd())
      return true;
    if (!in.Field(fields[i], message))
      return false;
  }
  return true;
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutText(std::vector<std::uint8_t>& out, std::string_view text)
{
  PutU32(out, static_cast<std::uint32_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

std::vector<std::uint8_t> Header(EWsjtxType type, std::string_view id, std::uint32_t schema)
{
  std::vector<std::uint8_t> out;
  PutU32(out, WsjtxMagic);
  PutU32(out, schema);
  PutU32(out, static_cast<std::uint32_t>(type));
  PutText(out, id);
  return out;
}
} // namespace

std::string_view WsjtxDropText(EWsjtxDrop drop)
{
  switch (drop)
  {
  case EWsjtxDrop::None:
    return "no fault";
  case EWsjtxDrop::TooShort:
    return "message cut short";
  case EWsjtxDrop::BadMagic:
    return "wrong magic number";
  case EWsjtxDrop::BadSchema:
    return "unknown schema";
  case EWsjtxDrop::BadType:
    return "unknown message type";
  case EWsjtxDrop::BadLength:
    return "text longer than the message";
  case EWsjtxDrop::BadUtf8:
    return "text not UTF-8";
  case EWsjtxDrop::BadTime:
    return "bad date and time";
  case EWsjtxDrop::BadValue:
    return "bad yes/no value";
  }
  return "unknown fault";
}

CWsjtxDecoded DecodeWsjtx(std::span<const std::uint8_t> datagram)
{
  CWsjtxDecoded result;
  CWsjtxMessage& message = result.Message;
  CReader in(datagram);
  std::uint32_t magic = 0;
  std::uint32_t type = 0;
  const auto fail = [&](EWsjtxDrop drop) {
    result.Drop = drop;
    result.Message = {};
    return result;
  };
  if (!in.U32(magic))
    return fail(in.Drop);
  if (magic != WsjtxMagic)
    return fail(EWsjtxDrop::BadMagic);
  if (!in.U32(message.Schema))
    return fail(in.Drop);
  if (message.Schema < WsjtxSchemaMin || message.Schema > WsjtxSchemaMax)
    return fail(EWsjtxDrop::BadSchema);
  if (!in.U32(type))
    return fail(in.Drop);
  if (type > WsjtxLastType)
    return fail(EWsjtxDrop::BadType);
  if (!in.Text(&message.Id))
    return fail(in.Drop);

  bool ok = true;
  switch (static_cast<EWsjtxType>(type))
  {
  case EWsjtxType::Heartbeat:
    message.Type = EWsjtxType::Heartbeat;
    // The schema field came with schema 3: a Heartbeat without it speaks 2.
    if (!in.AtEnd())
      ok = in.U32(message.MaxSchema) && ReadFields(in, HeartbeatFields, 0, message);
    break;
  case EWsjtxType::Status:
    message.Type = EWsjtxType::Status;
    ok = ReadFields(in, StatusFields, StatusFieldsNeeded, message);
    break;
  case EWsjtxType::QsoLogged:
    message.Type = EWsjtxType::QsoLogged;
    ok = ReadFields(in, QsoLoggedFields, QsoLoggedFieldsNeeded, message);
    break;
  default:
    message.Type = EWsjtxType::Other; // nothing of it is used
    break;
  }
  if (!ok)
    return fail(in.Drop);
  return result;
}

std::vector<std::uint8_t> EncodeWsjtxLocation(std::string_view target, std::string_view locator,
                                              std::uint32_t schema)
{
  std::vector<std::uint8_t> out = Header(EWsjtxType::Location, target, schema);
  PutText(out, locator);
  return out;
}

std::vector<std::uint8_t> EncodeWsjtxHeartbeat(std::string_view version, std::uint32_t schema)
{
  std::vector<std::uint8_t> out = Header(EWsjtxType::Heartbeat, WsjtxVorlaneId, schema);
  PutU32(out, WsjtxSchemaMax);
  PutText(out, version);
  PutText(out, "");
  return out;
}

bool IsValidUtf8(std::string_view text)
{
  std::size_t i = 0;
  while (i < text.size())
  {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80)
    {
      ++i;
      continue;
    }
    int more = 0;
    std::uint32_t code = 0;
    std::uint32_t least = 0;
    if ((lead & 0xe0) == 0xc0)
    {
      more = 1;
      code = lead & 0x1f;
      least = 0x80;
    }
    else if ((lead & 0xf0) == 0xe0)
    {
      more = 2;
      code = lead & 0x0f;
      least = 0x800;
    }
    else if ((lead & 0xf8) == 0xf0)
    {
      more = 3;
      code = lead & 0x07;
      least = 0x10000;
    }
    else
      return false;
    if (text.size() - i <= static_cast<std::size_t>(more))
      return false;
    for (int k = 1; k <= more; ++k)
    {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xc0) != 0x80)
        return false;
      code = code << 6 | (next & 0x3f);
    }
    if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
      return false;
    i += more + 1;
  }
  return true;
}
