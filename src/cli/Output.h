// Output of vorlane-cli: a large write buffer over a file descriptor (or a
// text, for tests), and the writer that prints a record's fields as one
// tab-separated line or one JSON object per line. Numbers are written with
// std::to_chars (no locale; doubles in the shortest form that reads back to
// the same value). A failed write is remembered (Failed) and later output is
// dropped; nothing throws.
#pragma once

#include "convert/Conversion.h"
#include "convert/Fields.h"

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

// Output goes out in blocks of this size, or when the input runs dry.
inline constexpr std::size_t OutputBlockBytes = 1 << 18;

class COutBuffer
{
public:
  explicit COutBuffer(int fd);
  // Collects everything written into capture instead of a file.
  explicit COutBuffer(std::string& capture);
  ~COutBuffer();
  COutBuffer(const COutBuffer&) = delete;
  COutBuffer& operator=(const COutBuffer&) = delete;

  // Inline: every field of every line comes through these.
  void Append(std::string_view text)
  {
    if (Block.size() - Used >= text.size())
    {
      text.copy(Block.data() + Used, text.size());
      Used += text.size();
      return;
    }
    AppendLong(text);
  }
  // A separator and a text after it, with one test for room.
  void AppendAfter(char separator, std::string_view text)
  {
    if (Block.size() - Used > text.size())
    {
      char* at = Block.data() + Used;
      *at = separator;
      text.copy(at + 1, text.size());
      Used += text.size() + 1;
      return;
    }
    Append(separator);
    AppendLong(text);
  }
  void Append(char c)
  {
    if (Used == Block.size())
      Flush();
    Block[Used++] = c;
  }
  void AppendInt(long long value);
  // Shortest text that reads back to the same double.
  void AppendDouble(double value);
  void Flush();
  bool Failed() const { return WriteFailed; }

private:
  // Room for n more bytes (n <= OutputBlockBytes).
  char* Room(std::size_t n);
  // A text longer than the room left: block by block.
  void AppendLong(std::string_view text);

  int Fd = -1;
  std::string* Capture = nullptr;
  std::vector<char> Block;
  std::size_t Used = 0;
  bool WriteFailed = false;
};

class CRecordWriter
{
public:
  CRecordWriter(COutBuffer& out, std::vector<EField> fields, bool json);

  // The field names, tab-separated (plain text only; JSON has none).
  void WriteHeader();
  void Write(const CRecord& record);

private:
  void WritePlainField(const CFieldRow& row, const CRecord& record);
  void WriteJsonValue(const CFieldRow& row, const CFieldValue& value);
  void PlainText(std::string_view text);
  void JsonText(std::string_view text);

  COutBuffer& Out;
  // The fields' rows, looked up once for the whole run.
  std::vector<const CFieldRow*> Rows;
  bool Json;
};

// The text as a quoted JSON string; bytes that are not UTF-8 are taken as Latin-1.
void AppendJsonString(COutBuffer& out, std::string_view text);

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates
// or code points beyond U+10FFFF).
bool IsUtf8(std::string_view text);

// A terrain file passed over, named on err as every run names one:
// "vorlane-cli: skipped tile FILE: REASON".
void ReportSkippedTile(std::ostream& err, const CSkippedTile& tile);
