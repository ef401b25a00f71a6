// WSJT-X's UDP messages as bytes: the ones Vorlane reads (Heartbeat, Status,
// QSO Logged) decoded from one datagram, and the ones it sends (Location,
// Heartbeat) encoded. The layout is Qt's QDataStream, big-endian: quint32
// magic 0xadbccbda, quint32 schema (2 or 3), quint32 type, the sender's Id,
// then the type's fields; a utf8 field is a quint32 byte count (0xffffffff:
// null, read as empty) and that many bytes of well-formed UTF-8.
// Decoding is strict and never reads past the datagram: a wrong magic,
// schema or type, a field cut short, a count beyond the datagram, bad UTF-8,
// or a time with a time zone drops the whole datagram, and the reason is a
// value. WSJT-X grows a message by appending fields, so the bytes after the
// last field known here are accepted and skipped; a message may also end
// early at a field boundary, but never before the fields Vorlane uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::uint32_t WsjtxMagic = 0xadbccbda;
inline constexpr std::uint32_t WsjtxSchemaMin = 2;
inline constexpr std::uint32_t WsjtxSchemaMax = 3;
// WSJT-X's own port for its UDP server.
inline constexpr int WsjtxDefaultPort = 2237;
// What Vorlane calls itself in the messages it sends.
inline constexpr char WsjtxVorlaneId[] = "Vorlane";

enum class EWsjtxType : std::uint32_t
{
  Heartbeat = 0,
  Status = 1,
  QsoLogged = 5,
  Location = 11,
  // Every other type WSJT-X defines (up to WsjtxLastType): well formed
  // in its header, its fields unread.
  Other = 0xffffffff,
};
// The highest type number WSJT-X defines; higher ones are dropped.
inline constexpr std::uint32_t WsjtxLastType = 16;

enum class EWsjtxDrop
{
  None,
  TooShort,   // ends inside the header or a field
  BadMagic,
  BadSchema,  // not 2 or 3
  BadType,    // beyond the types WSJT-X defines
  BadLength,  // a utf8 count beyond the datagram
  BadUtf8,
  BadTime,    // a date and time in a time zone or with an unknown kind of time
  BadValue,   // a yes/no byte that is neither 0 nor 1
};

// A sentence for the status bar: "wrong magic number".
std::string_view WsjtxDropText(EWsjtxDrop drop);

struct CWsjtxMessage
{
  EWsjtxType Type = EWsjtxType::Other;
  std::uint32_t Schema = 0;
  std::string Id;
  // Heartbeat: the highest schema the sender speaks (2 when it does not say).
  std::uint32_t MaxSchema = WsjtxSchemaMin;
  std::string Version;
  std::string Revision;
  // Status and QSO Logged: the station worked and its grid as sent.
  std::string DxCall;
  std::string DxGrid;
  // Status and QSO Logged: our own grid, when the message carries it.
  std::string DeGrid;
};

struct CWsjtxDecoded
{
  EWsjtxDrop Drop = EWsjtxDrop::None;
  CWsjtxMessage Message;
  bool Ok() const { return Drop == EWsjtxDrop::None; }
};

CWsjtxDecoded DecodeWsjtx(std::span<const std::uint8_t> datagram);

// Location (type 11) for the WSJT-X whose Id is target: "set your grid to
// locator" (4 or 6 characters are what WSJT-X takes).
std::vector<std::uint8_t> EncodeWsjtxLocation(std::string_view target, std::string_view locator,
                                              std::uint32_t schema = WsjtxSchemaMax);
// Heartbeat (type 0) with Vorlane's Id, the highest schema it speaks and its version.
std::vector<std::uint8_t> EncodeWsjtxHeartbeat(std::string_view version,
                                               std::uint32_t schema = WsjtxSchemaMax);

// Well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsValidUtf8(std::string_view text);
