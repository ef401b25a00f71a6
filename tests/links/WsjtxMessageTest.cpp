#include "support/WsjtxBytes.h"

#include "links/WsjtxMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
CWsjtxDecoded Decode(const CWsjtxBytes& bytes) { return DecodeWsjtx(bytes.Bytes); }
CWsjtxDecoded Decode(const std::vector<std::uint8_t>& bytes) { return DecodeWsjtx(bytes); }
} // namespace

TEST(WsjtxMessage, HeartbeatsOfBothSchemas)
{
  const CWsjtxDecoded full = Decode(CWsjtxBytes().Header(0, "WSJT-X").U32(3).Text("2.6.1").Text("abc123"));
  ASSERT_TRUE(full.Ok()) << WsjtxDropText(full.Drop);
  EXPECT_EQ(full.Message.Type, EWsjtxType::Heartbeat);
  EXPECT_EQ(full.Message.Id, "WSJT-X");
  EXPECT_EQ(full.Message.Schema, 3u);
  EXPECT_EQ(full.Message.MaxSchema, 3u);
  EXPECT_EQ(full.Message.Version, "2.6.1");
  EXPECT_EQ(full.Message.Revision, "abc123");

  // Before schema 3 a Heartbeat had no schema field: it speaks 2.
  const CWsjtxDecoded old = Decode(CWsjtxBytes().Header(0, "old", 2));
  ASSERT_TRUE(old.Ok());
  EXPECT_EQ(old.Message.MaxSchema, 2u);
  EXPECT_EQ(old.Message.Schema, 2u);
}

TEST(WsjtxMessage, StatusAndQsoLoggedGiveTheStation)
{
  struct CCase
  {
    const char* Name;
    CWsjtxBytes Bytes;
  };
  const CCase cases[] = {
      {"full Status", CWsjtxBytes().Status("K1ABC", "FN42")},
      {"Status of an older WSJT-X", CWsjtxBytes().Status("K1ABC", "FN42", false)},
      {"Status of a newer WSJT-X", CWsjtxBytes().Status("K1ABC", "FN42").Text("K1ABC G4ABC IO91")},
      {"full QSO Logged", CWsjtxBytes().QsoLogged("K1ABC", "FN42")},
      {"short QSO Logged", CWsjtxBytes().QsoLogged("K1ABC", "FN42", false)},
      {"QSO Logged with an offset time",
       CWsjtxBytes().Header(5).U64(2460000).U32(0).U8(2).U32(3600).Text("K1ABC").Text("FN42")},
  };
  for (const CCase& c : cases)
  {
    const CWsjtxDecoded decoded = Decode(c.Bytes);
    ASSERT_TRUE(decoded.Ok()) << c.Name << ": " << WsjtxDropText(decoded.Drop);
    EXPECT_EQ(decoded.Message.DxCall, "K1ABC") << c.Name;
    EXPECT_EQ(decoded.Message.DxGrid, "FN42") << c.Name;
  }
  EXPECT_EQ(Decode(CWsjtxBytes().Status("K1ABC", "FN42")).Message.DeGrid, "IO91");
  EXPECT_EQ(Decode(CWsjtxBytes().QsoLogged("K1ABC", "FN42")).Message.DeGrid, "IO91WM");
  EXPECT_EQ(Decode(CWsjtxBytes().Status("", "")).Message.Type, EWsjtxType::Status);
}

TEST(WsjtxMessage, NullTextsReadAsEmpty)
{
  CWsjtxBytes bytes;
  bytes.Header(5).UtcTime(2460000, 0).NullText().NullText();
  const CWsjtxDecoded decoded = Decode(bytes);
  ASSERT_TRUE(decoded.Ok());
  EXPECT_EQ(decoded.Message.DxCall, "");
  EXPECT_EQ(decoded.Message.DxGrid, "");
}

TEST(WsjtxMessage, OtherTypesPassUnread)
{
  for (std::uint32_t type : {2u, 3u, 6u, 12u, 16u})
  {
    const CWsjtxDecoded decoded = Decode(CWsjtxBytes().Header(type).Text("whatever"));
    ASSERT_TRUE(decoded.Ok()) << type;
    EXPECT_EQ(decoded.Message.Type, EWsjtxType::Other) << type;
  }
}

TEST(WsjtxMessage, DamagedDatagramsAreDroppedWithTheirReason)
{
  struct CCase
  {
    const char* Name;
    CWsjtxBytes Bytes;
    EWsjtxDrop Drop;
  };
  const CCase cases[] = {
      {"empty", CWsjtxBytes(), EWsjtxDrop::TooShort},
      {"magic only", CWsjtxBytes().U32(0xadbccbda), EWsjtxDrop::TooShort},
      {"wrong magic", CWsjtxBytes().U32(0xdabccbad).U32(3).U32(0).Text("x"), EWsjtxDrop::BadMagic},
      {"schema 1", CWsjtxBytes().Header(0, "x", 1), EWsjtxDrop::BadSchema},
      {"schema 4", CWsjtxBytes().Header(0, "x", 4), EWsjtxDrop::BadSchema},
      {"type 17", CWsjtxBytes().Header(17), EWsjtxDrop::BadType},
      {"no Id", CWsjtxBytes().U32(0xadbccbda).U32(3).U32(0), EWsjtxDrop::TooShort},
      {"Id longer than the datagram", CWsjtxBytes().U32(0xadbccbda).U32(3).U32(0).U32(0x7fffffff).Text("ab"),
       EWsjtxDrop::BadLength},
      {"Id of 0xfffffffe bytes", CWsjtxBytes().U32(0xadbccbda).U32(3).U32(1).U32(0xfffffffe),
       EWsjtxDrop::BadLength},
      {"Status without the DX grid", CWsjtxBytes()
                                         .Header(1)
                                         .U64(14074000)
                                         .Text("FT8")
                                         .Text("K1ABC")
                                         .Text("-10")
                                         .Text("FT8")
                                         .Bool(true)
                                         .Bool(false)
                                         .Bool(false)
                                         .U32(1500)
                                         .U32(1500)
                                         .Text("G4ABC")
                                         .Text("IO91"),
       EWsjtxDrop::TooShort},
      {"DX call not UTF-8", CWsjtxBytes().Header(5).UtcTime(1, 0).Text("K1\xc0\xafX").Text("FN42"),
       EWsjtxDrop::BadUtf8},
      {"Id not UTF-8", CWsjtxBytes().Header(0, "\xed\xa0\x80"), EWsjtxDrop::BadUtf8},
      {"yes/no of 2", CWsjtxBytes()
                          .Header(1)
                          .U64(1)
                          .Text("FT8")
                          .Text("K1ABC")
                          .Text("")
                          .Text("")
                          .U8(2),
       EWsjtxDrop::BadValue},
      {"time in a time zone", CWsjtxBytes().Header(5).U64(1).U32(0).U8(3).Text("Europe/London"),
       EWsjtxDrop::BadTime},
      {"time past midnight", CWsjtxBytes().Header(5).U64(1).U32(86400000).U8(1).Text("K").Text("FN42"),
       EWsjtxDrop::BadTime},
      {"offset of a day", CWsjtxBytes().Header(5).U64(1).U32(0).U8(2).U32(86400).Text("K").Text("FN42"),
       EWsjtxDrop::BadTime},
      {"Heartbeat's schema cut short", CWsjtxBytes().Header(0).U8(0).U8(3), EWsjtxDrop::TooShort},
  };
  for (const CCase& c : cases)
  {
    const CWsjtxDecoded decoded = Decode(c.Bytes);
    EXPECT_EQ(decoded.Drop, c.Drop) << c.Name << ": " << WsjtxDropText(decoded.Drop);
    EXPECT_EQ(decoded.Message.DxCall, "") << c.Name; // nothing of a dropped message is kept
  }
}

TEST(WsjtxMessage, EveryCutOfAStatusEndsAtABoundaryOrIsDropped)
{
  // The places where a field of a full Status ends.
  const std::vector<std::uint8_t> full = CWsjtxBytes().Status("K1ABC", "FN42").Bytes;
  const std::size_t needed = CWsjtxBytes().Status("K1ABC", "FN42", false).Bytes.size();
  const std::size_t laterFieldEnds[] = {needed + 1, needed + 5, needed + 6, needed + 7,
                                        needed + 11, needed + 15, full.size()};
  for (std::size_t size = 0; size <= full.size(); ++size)
  {
    const std::vector<std::uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size));
    const CWsjtxDecoded decoded = Decode(cut);
    bool boundary = size == needed;
    for (std::size_t end : laterFieldEnds)
      boundary = boundary || size == end;
    EXPECT_EQ(decoded.Ok(), boundary) << "cut at " << size << " of " << full.size();
    if (decoded.Ok())
    {
      EXPECT_EQ(decoded.Message.DxGrid, "FN42");
    }
  }
}

TEST(WsjtxMessage, LocationIsLaidOutAsDocumented)
{
  const std::vector<std::uint8_t> expected =
      CWsjtxBytes().U32(0xadbccbda).U32(3).U32(11).Text("WSJT-X").Text("IO91WM").Bytes;
  EXPECT_EQ(EncodeWsjtxLocation("WSJT-X", "IO91WM"), expected);
  const std::vector<std::uint8_t> schema2 =
      CWsjtxBytes().U32(0xadbccbda).U32(2).U32(11).Text("A").Text("FN42").Bytes;
  EXPECT_EQ(EncodeWsjtxLocation("A", "FN42", 2), schema2);
}

TEST(WsjtxMessage, OwnHeartbeatReadsBack)
{
  const CWsjtxDecoded decoded = DecodeWsjtx(EncodeWsjtxHeartbeat("1.2.3"));
  ASSERT_TRUE(decoded.Ok());
  EXPECT_EQ(decoded.Message.Type, EWsjtxType::Heartbeat);
  EXPECT_EQ(decoded.Message.Id, WsjtxVorlaneId);
  EXPECT_EQ(decoded.Message.MaxSchema, 3u);
  EXPECT_EQ(decoded.Message.Version, "1.2.3");
}

TEST(WsjtxMessage, Utf8Check)
{
  struct CCase
  {
    std::string Text;
    bool Valid;
  };
  const CCase cases[] = {
      {"", true},
      {"K1ABC", true},
      {"\xc3\xa9", true},          // e acute
      {"\xe2\x82\xac", true},      // euro sign
      {"\xf0\x9f\x93\xa1", true},  // satellite antenna
      {"\xf4\x8f\xbf\xbf", true},  // U+10FFFF
      {"\xc0\xaf", false},         // overlong "/"
      {"\xe0\x80\xaf", false},     // overlong, three bytes
      {"\xed\xa0\x80", false},     // a surrogate
      {"\xf4\x90\x80\x80", false}, // past U+10FFFF
      {"\xc3", false},             // cut short
      {"\xe2\x82", false},
      {"\x80", false},             // a lone continuation
      {"\xff", false},
      {"a\xc3(", false},
  };
  for (const CCase& c : cases)
    EXPECT_EQ(IsValidUtf8(c.Text), c.Valid) << testing::PrintToString(c.Text);
}
