#include "cli/Output.h"

#include "cli/CommandLine.h"
#include "locator/WholeWrites.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <unistd.h>

namespace
{
// Longest text of a number: a double in shortest form, or a 64-bit integer.
constexpr std::size_t NumberBytes = 32;
constexpr std::size_t JsonEscapeBytes = 6; // \u00XX
const char HexDigits[] = "0123456789abcdef";

// Positions are mostly decimals of a few places, as people type them; their
// shortest text is found without the general algorithm. For m < 10^15 and
// k <= 18, m and 10^k are exact doubles and m / 10^k is the decimal m * 10^-k
// correctly rounded: when it gives the value back, that decimal reads back to
// it, and as no two decimals of at most 15 significant digits read back to
// one double, none shorter does. The first k that works has m without
// trailing zeros (but for k = 0). Written only where fixed notation is not
// longer than the exponent form, as to_chars then chooses it; any other value
// is left to to_chars (false).
// That first k is found from one k, the largest K whose digits stay below
// 10^15: if some k <= K works, with m_k, the value lies within 2^-53 of its
// own size from m_k * 10^-k, so value * 10^K, rounded once, lies within 0.23
// of the whole number m_k * 10^(K-k) and rounds to it, and K works too; its
// trailing zeros give k back. (A value whose digits at K round up to 10^15
// lies just below a power of ten; to_chars takes it.)
constexpr double ShortDecimalMin = 1e-3;
constexpr double ShortDigitsLimit = 1e15;
constexpr int ShortPlacesMax = 18;
constexpr double PowersOfTen[ShortPlacesMax + 1] = {
    1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
// "e+XX" or "e-XX": the exponent of every value here has two digits.
constexpr int ExponentChars = 4;

// A decimal of `places` > 0 decimals whose last digit is not zero (whole
// below 10^15), in the form to_chars chooses: fixed where it is not longer
// than the exponent form, else nothing (null).
char* WriteWithDecimals(std::uint64_t whole, int places, bool negative, char* out)
{
  constexpr int MaxDigits = 15;
  constexpr std::uint64_t Ten = 10;
  int count = 1;
  for (std::uint64_t bound = Ten; count < MaxDigits && whole >= bound; bound *= Ten)
    ++count;
  const int exponentForm = count + (count > 1 ? 1 : 0) + ExponentChars;
  const int fixedForm = places < count ? count + 1 : places + 2;
  if (fixedForm > exponentForm)
    return nullptr;
  if (negative)
    *out++ = '-';
  if (places >= count)
  {
    *out++ = '0';
    *out++ = '.';
    out = std::fill_n(out, places - count, '0');
  }
  // From the right: the decimals, the point (unless it came first), the rest.
  const int length = places < count ? count + 1 : count;
  char* p = out + length;
  for (int written = 0; written < count; ++written)
  {
    if (written == places)
      *--p = '.';
    *--p = static_cast<char>('0' + whole % Ten);
    whole /= Ten;
  }
  return out + length;
}

char* ShortDecimalTo(double value, char* out)
{
  const double magnitude = std::fabs(value);
  if (!(magnitude >= ShortDecimalMin && magnitude < ShortDigitsLimit))
    return nullptr;
  // K is the boundary of a test that holds for every k up to it and none
  // beyond (the products grow with k), so a search from a guess finds it:
  // the guess, from the binary exponent, is at most a step or two off.
  auto fits = [magnitude](int places) { return magnitude * PowersOfTen[places] < ShortDigitsLimit; };
  constexpr int ExponentBias = 1023;
  constexpr int MantissaBits = 52;
  constexpr int ExponentMask = 0x7ff;
  // floor(e * log10(2)) for the binary exponent e, in integers.
  constexpr int Log10Of2Times2To18 = 78913;
  constexpr int Log10Shift = 18;
  const int binaryExponent =
      static_cast<int>((std::bit_cast<std::uint64_t>(magnitude) >> MantissaBits) & ExponentMask) -
      ExponentBias;
  const int decimalExponent = (binaryExponent * Log10Of2Times2To18) >> Log10Shift;
  constexpr int DigitsBelowLimit = 14;
  int places = std::clamp(DigitsBelowLimit - decimalExponent, 0, ShortPlacesMax);
  if (fits(places))
  {
    while (places < ShortPlacesMax && fits(places + 1))
      ++places;
  }
  else
  {
    while (!fits(places))
      --places;
  }
  // Rounded to the nearest whole, ties to even, as nearbyint rounds in the
  // default mode: below 2^52 adding and taking away 2^52 leaves exactly that.
  constexpr double TwoTo52 = 4503599627370496.0;
  static_assert(ShortDigitsLimit < TwoTo52);
  const double scaled = magnitude * PowersOfTen[places];
  double units = (scaled + TwoTo52) - TwoTo52;
  if (!(units < ShortDigitsLimit) || units / PowersOfTen[places] != magnitude)
    return nullptr;
  // Trailing zeros off by halves: below 10^15 there are at most 14 of them.
  auto whole = static_cast<std::uint64_t>(units);
  auto strip = [&whole, &places](int zeros, std::uint64_t power) {
    if (places >= zeros && whole % power == 0)
    {
      whole /= power;
      places -= zeros;
    }
  };
  strip(8, 100000000);
  strip(4, 10000);
  strip(2, 100);
  strip(1, 10);
  // With decimals left, every trailing zero went (at most 15 could), so the
  // digits are all significant and go straight to their places.
  if (places > 0)
    return WriteWithDecimals(whole, places, std::signbit(value), out);
  char digits[NumberBytes];
  const int count = static_cast<int>(std::to_chars(digits, digits + NumberBytes, whole).ptr - digits);
  int significant = count;
  while (significant > 1 && digits[significant - 1] == '0')
    --significant;
  const int exponentForm = significant + (significant > 1 ? 1 : 0) + ExponentChars;
  const int fixedForm = places == 0 ? count : places < count ? count + 1 : places + 2;
  if (fixedForm > exponentForm)
    return nullptr;
  if (std::signbit(value))
    *out++ = '-';
  if (places >= count)
  {
    *out++ = '0';
    *out++ = '.';
    out = std::fill_n(out, places - count, '0');
    return std::copy_n(digits, count, out);
  }
  out = std::copy_n(digits, count - places, out);
  if (places == 0)
    return out;
  *out++ = '.';
  return std::copy_n(digits + count - places, places, out);
}
} // namespace

COutBuffer::COutBuffer(int fd) : Fd(fd), Block(OutputBlockBytes) {}

COutBuffer::COutBuffer(std::string& capture) : Capture(&capture), Block(OutputBlockBytes) {}

COutBuffer::~COutBuffer() { Flush(); }

void COutBuffer::Flush()
{
  if (Used == 0)
    return;
  if (Capture)
    Capture->append(Block.data(), Used);
  else if (!WriteFailed && !WriteWhole(Fd, std::string_view(Block.data(), Used)))
    WriteFailed = true;
  Used = 0;
}

char* COutBuffer::Room(std::size_t n)
{
  if (Block.size() - Used < n)
    Flush();
  return Block.data() + Used;
}

void COutBuffer::AppendLong(std::string_view text)
{
  while (!text.empty())
  {
    if (Used == Block.size())
      Flush();
    const std::size_t n = std::min(text.size(), Block.size() - Used);
    std::copy_n(text.data(), n, Block.data() + Used);
    Used += n;
    text.remove_prefix(n);
  }
}

void COutBuffer::AppendInt(long long value)
{
  char* at = Room(NumberBytes);
  Used = static_cast<std::size_t>(std::to_chars(at, at + NumberBytes, value).ptr - Block.data());
}

void COutBuffer::AppendDouble(double value)
{
  char* at = Room(NumberBytes);
  char* end = ShortDecimalTo(value, at);
  if (end == nullptr)
    end = std::to_chars(at, at + NumberBytes, value).ptr;
  Used = static_cast<std::size_t>(end - Block.data());
}

bool IsUtf8(std::string_view text)
{
  std::size_t i = 0;
  while (i < text.size())
  {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80)
    {
      ++i;
      continue;
    }
    int length = 0;
    unsigned int code = 0;
    unsigned int least = 0;
    if (c >= 0xC2 && c <= 0xDF)
    {
      length = 2;
      code = c & 0x1Fu;
      least = 0x80;
    }
    else if (c >= 0xE0 && c <= 0xEF)
    {
      length = 3;
      code = c & 0x0Fu;
      least = 0x800;
    }
    else if (c >= 0xF0 && c <= 0xF4)
    {
      length = 4;
      code = c & 0x07u;
      least = 0x10000;
    }
    else
      return false;
    if (text.size() - i < static_cast<std::size_t>(length))
      return false;
    for (int k = 1; k < length; ++k)
    {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0u) != 0x80u)
        return false;
      code = (code << 6) | (next & 0x3Fu);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      return false;
    i += static_cast<std::size_t>(length);
  }
  return true;
}

CRecordWriter::CRecordWriter(COutBuffer& out, std::vector<EField> fields, bool json)
  : Out(out), Json(json)
{
  Rows.reserve(fields.size());
  for (EField field : fields)
    Rows.push_back(&FieldRow(field));
}

void CRecordWriter::WriteHeader()
{
  if (Json)
    return;
  for (std::size_t i = 0; i < Rows.size(); ++i)
  {
    if (i > 0)
      Out.Append('\t');
    Out.Append(Rows[i]->Name);
  }
  Out.Append('\n');
}

// Inline in Write: most fields of every line come through here.
inline void CRecordWriter::WritePlainField(const CFieldRow& row, const CRecord& r)
{
  // A value that does not exist is an empty column.
  const CFieldValue value = row.Read(r);
  if (!value.Present)
    return;
  switch (row.Kind)
  {
  case EFieldKind::Text: Out.Append(value.Text); break;
  case EFieldKind::UserText: PlainText(value.Text); break;
  case EFieldKind::Integer: Out.AppendInt(value.Integer); break;
  case EFieldKind::Real: Out.AppendDouble(value.Real); break;
  case EFieldKind::Bool: Out.Append(value.Flag ? "true" : "false"); break;
  }
}

void CRecordWriter::Write(const CRecord& record)
{
  if (!Json)
  {
    for (std::size_t i = 0; i < Rows.size(); ++i)
    {
      const CFieldRow& row = *Rows[i];
      // A text the conversion writes is always there and needs no escaping:
      // taken straight from the record, not through the row's reader.
      if (row.Text != nullptr)
      {
        if (i > 0)
          Out.AppendAfter('\t', record.*row.Text);
        else
          Out.Append(record.*row.Text);
        continue;
      }
      if (i > 0)
        Out.Append('\t');
      WritePlainField(row, record);
    }
    Out.Append('\n');
    return;
  }
  Out.Append('{');
  bool first = true;
  for (const CFieldRow* rowOf : Rows)
  {
    const CFieldRow& row = *rowOf;
    const CFieldValue value = row.Read(record);
    if (!value.Present && row.JsonOmitsAbsent)
      continue;
    if (!first)
      Out.Append(',');
    first = false;
    Out.Append('"');
    Out.Append(row.Name);
    Out.Append("\":");
    WriteJsonValue(row, value);
  }
  Out.Append("}\n");
}

namespace
{
// Whether any byte is below 0x20, eight at a time: a word has a byte below
// n (n <= 128) exactly when (word - n * 0x01..01) & ~word & 0x80..80 is not zero.
bool HasControlByte(std::string_view text)
{
  constexpr std::uint64_t Ones = 0x0101010101010101;
  constexpr std::uint64_t HighBits = 0x8080808080808080;
  constexpr std::uint64_t FirstPrintable = 0x20;
  std::size_t i = 0;
  for (; i + sizeof(std::uint64_t) <= text.size(); i += sizeof(std::uint64_t))
  {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + i, sizeof word);
    if (((word - FirstPrintable * Ones) & ~word & HighBits) != 0)
      return true;
  }
  for (; i < text.size(); ++i)
    if (static_cast<unsigned char>(text[i]) < FirstPrintable)
      return true;
  return false;
}
} // namespace

// Tabs and line ends inside a text would break the columns; they become blanks.
void CRecordWriter::PlainText(std::string_view text)
{
  if (!HasControlByte(text))
  {
    Out.Append(text);
    return;
  }
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
  {
    if (static_cast<unsigned char>(text[i]) < 0x20)
    {
      Out.Append(text.substr(start, i - start));
      Out.Append(' ');
      start = i + 1;
    }
  }
  Out.Append(text.substr(start));
}

void CRecordWriter::JsonText(std::string_view text) { AppendJsonString(Out, text); }

void AppendJsonString(COutBuffer& out, std::string_view text)
{
  // Bytes that are not UTF-8 are 8-bit text of the old site files: Latin-1.
  const bool latin1 = !IsUtf8(text);
  out.Append('"');
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
  {
    const auto c = static_cast<unsigned char>(text[i]);
    const bool escape = c < 0x20 || c == '"' || c == '\\';
    const bool widen = latin1 && c >= 0x80;
    if (!escape && !widen)
      continue;
    out.Append(text.substr(start, i - start));
    start = i + 1;
    if (widen)
    {
      out.Append(static_cast<char>(0xC0 | (c >> 6)));
      out.Append(static_cast<char>(0x80 | (c & 0x3F)));
    }
    else if (c == '"' || c == '\\')
    {
      out.Append('\\');
      out.Append(static_cast<char>(c));
    }
    else
    {
      const char escaped[JsonEscapeBytes] = {'\\', 'u', '0', '0', HexDigits[c >> 4],
                                             HexDigits[c & 0xF]};
      out.Append(std::string_view(escaped, JsonEscapeBytes));
    }
  }
  out.Append(text.substr(start));
  out.Append('"');
}

void CRecordWriter::WriteJsonValue(const CFieldRow& row, const CFieldValue& value)
{
  if (!value.Present)
  {
    Out.Append("null");
    return;
  }
  switch (row.Kind)
  {
  case EFieldKind::Text:
  case EFieldKind::UserText: JsonText(value.Text); break;
  case EFieldKind::Integer: Out.AppendInt(value.Integer); break;
  case EFieldKind::Real: Out.AppendDouble(value.Real); break;
  case EFieldKind::Bool: Out.Append(value.Flag ? "true" : "false"); break;
  }
}

void ReportSkippedTile(std::ostream& err, const CSkippedTile& tile)
{
  err << ProgramName << ": skipped tile " << tile.File << ": " << tile.Reason << '\n';
}
