// WSJT-X datagrams written out field by field, as its documented layout
// puts them on the wire, independently of the encoder under test.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

class CWsjtxBytes
{
public:
  CWsjtxBytes& U8(std::uint8_t value)
  {
    Bytes.push_back(value);
    return *this;
  }
  CWsjtxBytes& U32(std::uint32_t value)
  {
    for (int shift = 24; shift >= 0; shift -= 8)
      Bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    return *this;
  }
  CWsjtxBytes& U64(std::uint64_t value)
  {
    for (int shift = 56; shift >= 0; shift -= 8)
      Bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    return *this;
  }
  CWsjtxBytes& Bool(bool value) { return U8(value ? 1 : 0); }
  CWsjtxBytes& Text(std::string_view text)
  {
    U32(static_cast<std::uint32_t>(text.size()));
    Bytes.insert(Bytes.end(), text.begin(), text.end());
    return *this;
  }
  CWsjtxBytes& NullText() { return U32(0xffffffff); }
  // A UTC time: Julian day, milliseconds since midnight, kind of time 1 (UTC).
  CWsjtxBytes& UtcTime(std::uint64_t day, std::uint32_t ms) { return U64(day).U32(ms).U8(1); }
  CWsjtxBytes& Header(std::uint32_t type, std::string_view id = "WSJT-X", std::uint32_t schema = 3)
  {
    return U32(0xadbccbda).U32(schema).U32(type).Text(id);
  }
  // Status up to and with the DX grid, then the later fields when full.
  CWsjtxBytes& Status(std::string_view dxCall, std::string_view dxGrid, bool full = true)
  {
    Header(1).U64(14074000).Text("FT8").Text(dxCall).Text("-10").Text("FT8");
    Bool(true).Bool(false).Bool(false).U32(1500).U32(1500);
    Text("G4ABC").Text("IO91").Text(dxGrid);
    if (full)
      Bool(false).Text("").Bool(false).U8(0).U32(0xffffffff).U32(15).Text("Default");
    return *this;
  }
  CWsjtxBytes& QsoLogged(std::string_view dxCall, std::string_view dxGrid, bool full = true)
  {
    Header(5).UtcTime(2460000, 3600000).Text(dxCall).Text(dxGrid);
    if (full)
    {
      U64(14074000).Text("FT8").Text("-10").Text("-12").Text("100").Text("").Text("");
      UtcTime(2460000, 3540000).Text("").Text("G4ABC").Text("IO91WM").Text("").Text("");
    }
    return *this;
  }

  std::vector<std::uint8_t> Bytes;
};
