#include "cli/LineInput.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

CLineInput::CLineInput(int fd, std::function<void()> beforeWait)
  : Fd(fd), BeforeWait(std::move(beforeWait)), Buffer(InputBlockBytes)
{
}

bool CLineInput::Fill()
{
  if (Eof)
    return false;
  if (Begin > 0)
  {
    std::memmove(Buffer.data(), Buffer.data() + Begin, End - Begin);
    End -= Begin;
    Begin = 0;
  }
  if (BeforeWait)
    BeforeWait();
  while (true)
  {
    const ssize_t got = ::read(Fd, Buffer.data() + End, Buffer.size() - End);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
    {
      ReadFailed = got < 0;
      Eof = true;
      return false;
    }
    End += static_cast<std::size_t>(got);
    return true;
  }
}

// Editors on some systems start a UTF-8 file with one; it is no part of the
// first line, which would otherwise not read.
void CLineInput::SkipByteOrderMark()
{
  constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
  auto unread = [this] { return std::string_view(Buffer.data() + Begin, End - Begin); };
  // Waits only while what came so far could still be the mark.
  while (unread().size() < ByteOrderMark.size() && ByteOrderMark.starts_with(unread()) && Fill())
  {
  }
  if (unread().starts_with(ByteOrderMark))
    Begin += ByteOrderMark.size();
}

bool CLineInput::Next(std::string_view& line, bool& cut)
{
  cut = false;
  if (AtStart)
  {
    AtStart = false;
    SkipByteOrderMark();
  }
  if (SkipRest)
  {
    // The rest of a line that was too long, up to and including its end.
    while (true)
    {
      const auto* lf =
          static_cast<const char*>(std::memchr(Buffer.data() + Begin, '\n', End - Begin));
      if (lf)
      {
        Begin = static_cast<std::size_t>(lf - Buffer.data()) + 1;
        break;
      }
      Begin = End;
      if (!Fill())
        return false;
    }
    SkipRest = false;
  }
  std::size_t searchFrom = Begin;
  while (true)
  {
    const auto* lf = static_cast<const char*>(
        std::memchr(Buffer.data() + searchFrom, '\n', End - searchFrom));
    if (lf)
    {
      const std::size_t at = static_cast<std::size_t>(lf - Buffer.data());
      line = std::string_view(Buffer.data() + Begin, at - Begin);
      Begin = at + 1;
      if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
      if (line.size() > LineMaxBytes)
      {
        line = line.substr(0, LineMaxBytes);
        cut = true;
      }
      return true;
    }
    // One byte over the limit may be the CR of a CR LF whose LF is still to
    // come: the line is then not too long.
    const std::size_t unread = End - Begin;
    if (unread > LineMaxBytes + 1 || (unread == LineMaxBytes + 1 && Buffer[End - 1] != '\r'))
    {
      // Give the start now; the rest is skipped on the next call. The view
      // stays valid because nothing is read before then.
      line = std::string_view(Buffer.data() + Begin, LineMaxBytes);
      cut = true;
      Begin = End;
      SkipRest = true;
      return true;
    }
    const std::size_t searched = unread;
    if (!Fill())
    {
      // The last line may lack its line end.
      if (Begin == End)
        return false;
      line = std::string_view(Buffer.data() + Begin, End - Begin);
      Begin = End;
      if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
      return true;
    }
    searchFrom = Begin + searched;
  }
}

namespace
{
bool IsLineBlank(char c)
{
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}
} // namespace

std::string_view TrimLine(std::string_view line)
{
  while (!line.empty() && IsLineBlank(line.front()))
    line.remove_prefix(1);
  while (!line.empty() && IsLineBlank(line.back()))
    line.remove_suffix(1);
  return line;
}
