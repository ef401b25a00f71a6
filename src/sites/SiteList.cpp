#include "sites/SiteList.h"

#include <array>
#include <cstddef>
#include <fstream>
#include <limits>
#include <string_view>

namespace
{
const char NameOpen = '[';
const char NameClose = ']';
// Blanks, tabs, CR, LF and every other control code end up trimmed from a value.
const unsigned char LastTrimmedCode = 32;
const std::string_view ByteOrderMark = "\xEF\xBB\xBF";

struct CKey
{
  std::string_view Text;
  int Format;
};

// Looked for in this order; the first one present decides the notation.
const std::array<CKey, 4> Keys = {{
    {"dec=", LocatorFormatDecimal},
    {"deg=", LocatorFormatDms},
    {"loc=", LocatorFormatMaidenhead},
    {"ngr=", LocatorFormatGridReference},
}};

bool IsNameLine(const std::string& line) { return !line.empty() && line.front() == NameOpen; }

std::string_view Trim(std::string_view text)
{
  auto isTrimmed = [](char c) { return static_cast<unsigned char>(c) <= LastTrimmedCode; };
  while (!text.empty() && isTrimmed(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && isTrimmed(text.back()))
    text.remove_suffix(1);
  return text;
}

// The text between the opening "[" and the first "]", as written. A line
// whose "]" was forgotten still names its site: the rest of the line, trimmed,
// rather than a blank row in the list.
std::string NameOf(const std::string& line)
{
  const std::size_t close = line.find(NameClose);
  if (close == std::string::npos)
    return std::string(Trim(std::string_view(line).substr(1)));
  return line.substr(1, close - 1);
}

// The location a key line gives, or an invalid one (at NaN, NaN) when it holds
// no key or its value does not read: a bad record must not pass for 0 N 0 E.
CLocator LocationOf(const std::string& keyLine)
{
  const double noPosition = std::numeric_limits<double>::quiet_NaN();
  for (const CKey& key : Keys)
  {
    const std::size_t at = keyLine.find(key.Text);
    if (at == std::string::npos)
      continue;
    const std::string value(Trim(std::string_view(keyLine).substr(at + key.Text.size())));
    const CLocator read(value, key.Format);
    if (!read.IsValid())
      return CLocator(noPosition, noPosition);
    return CLocator(read.GetLatitude(), read.GetLongitude());
  }
  return CLocator(noPosition, noPosition);
}
} // namespace

CSiteList::CSiteList(const std::string& fileName) : FileName(fileName), Count(0)
{
  std::ifstream file(FileName);
  if (file)
    Load(file);
}

CSiteList::CSiteList(const std::string& fileName, std::istream& content)
    : FileName(fileName), Count(0)
{
  Load(content);
}

CSiteList::~CSiteList() = default;

void CSiteList::Reload()
{
  Points.Clear();
  Count = 0;
  std::ifstream file(FileName);
  if (file)
    Load(file);
}

int CSiteList::GetCount() const { return Count; }

CPoint CSiteList::GetPoint(int index) const { return Points.GetAt(index); }

void CSiteList::Load(std::istream& file)
{
  std::string line;
  bool haveLine = static_cast<bool>(std::getline(file, line));
  if (haveLine && line.starts_with(ByteOrderMark))
    line.erase(0, ByteOrderMark.size());

  while (haveLine)
  {
    if (!IsNameLine(line))
    {
      haveLine = static_cast<bool>(std::getline(file, line));
      continue;
    }

    const std::string name = NameOf(line);
    std::string keyLine;
    haveLine = static_cast<bool>(std::getline(file, keyLine));
    // A name line straight after a name line starts the next site rather than
    // serving as this one's key line.
    const bool keyLineIsName = haveLine && IsNameLine(keyLine);
    const CLocator location =
        (haveLine && !keyLineIsName) ? LocationOf(keyLine) : LocationOf(std::string());
    Points.Append(CPoint(name, location, 0));

    if (keyLineIsName)
      line = keyLine;
    else
      haveLine = static_cast<bool>(std::getline(file, line));
  }

  Count = Points.GetCount();
}
