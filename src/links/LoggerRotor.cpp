#include "links/LoggerRotor.h"

#include "links/WsjtxMessage.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace
{
constexpr double FullCircleDeg = 360.0;
constexpr double HalfCircleDeg = 180.0;
constexpr double OffsetMaxDeg = 360.0;
// Longest number text read, characters.
constexpr std::size_t NumberMaxChars = 16;
// Deepest element nesting any of the forms has.
constexpr int NestingMax = 3;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// One element: its name and either text or child elements.
struct CElement
{
  std::string_view Name;
  std::string_view Text;
  std::vector<CElement> Children;
};

class CXmlReader
{
public:
  explicit CXmlReader(std::string_view text) : Text(text) {}

  std::string Why;

  void SkipBlanks()
  {
    while (Pos < Text.size() && IsBlank(Text[Pos]))
      ++Pos;
  }
  bool AtEnd()
  {
    SkipBlanks();
    return Pos == Text.size();
  }
  void SkipDeclaration()
  {
    SkipBlanks();
    if (Text.substr(Pos, 5) == "<?xml")
    {
      const std::size_t end = Text.find("?>", Pos);
      if (end != std::string_view::npos)
        Pos = end + 2;
    }
  }
  bool Element(CElement& element, int depth)
  {
    if (depth > NestingMax)
      return Fail("elements nested too deep");
    SkipBlanks();
    if (!Tag(false, element.Name))
      return false;
    const std::size_t textStart = Pos;
    while (Pos < Text.size() && Text[Pos] != '<')
      ++Pos;
    std::string_view text = Text.substr(textStart, Pos - textStart);
    SkipBlanks();
    if (Text.substr(Pos, 2) != "</")
    {
      // Children: the text before them may only be blanks.
      for (char c : text)
        if (!IsBlank(c))
          return Fail("text mixed with elements");
      text = {};
      while (Text.substr(Pos, 2) != "</")
      {
        if (Pos >= Text.size())
          return Fail("<" + std::string(element.Name) + "> not closed");
        element.Children.emplace_back();
        if (!Element(element.Children.back(), depth + 1))
          return false;
        SkipBlanks();
      }
    }
    element.Text = text;
    std::string_view closing;
    if (!Tag(true, closing))
      return false;
    if (closing != element.Name)
      return Fail("<" + std::string(element.Name) + "> closed by </" + std::string(closing) + ">");
    return true;
  }

private:
  bool Tag(bool closing, std::string_view& name)
  {
    const std::string_view open = closing ? "</" : "<";
    if (Text.substr(Pos, open.size()) != open)
      return Fail("not an element where one was expected");
    Pos += open.size();
    const std::size_t start = Pos;
    while (Pos < Text.size() && (std::isalnum(static_cast<unsigned char>(Text[Pos])) != 0))
      ++Pos;
    name = Text.substr(start, Pos - start);
    if (name.empty() || Pos >= Text.size() || Text[Pos] != '>')
      return Fail("malformed tag");
    ++Pos;
    return true;
  }
  bool Fail(std::string why)
  {
    if (Why.empty())
      Why = std::move(why);
    return false;
  }

  std::string_view Text;
  std::size_t Pos = 0;
};

// Digits with an optional "." and fraction; a leading "-" when allowed.
std::optional<double> ReadNumber(std::string_view text, bool signAllowed)
{
  if (text.empty() || text.size() > NumberMaxChars)
    return std::nullopt;
  std::size_t at = 0;
  if (signAllowed && text[0] == '-')
    at = 1;
  bool digits = false;
  bool point = false;
  for (std::size_t i = at; i < text.size(); ++i)
  {
    if (text[i] >= '0' && text[i] <= '9')
      digits = true;
    else if (text[i] == '.' && !point)
      point = true;
    else
      return std::nullopt;
  }
  if (!digits)
    return std::nullopt;
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value,
                                            std::chars_format::fixed);
  if (error != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  return value;
}

CRotorParsed Fail(std::string why)
{
  CRotorParsed parsed;
  parsed.Why = std::move(why);
  return parsed;
}

CRotorParsed Done(ERotorAction action, double azimuth = 0.0, std::string rotor = {})
{
  CRotorParsed parsed;
  parsed.Ok = true;
  parsed.Command.Action = action;
  parsed.Command.AzimuthDeg = azimuth;
  parsed.Command.Rotor = std::move(rotor);
  return parsed;
}

// The whole datagram as one element named rootName, or why not.
bool ReadDocument(std::string_view datagram, std::string_view rootName, CElement& root, std::string& why)
{
  if (!IsValidUtf8(datagram))
  {
    why = "not UTF-8";
    return false;
  }
  CXmlReader reader(datagram);
  reader.SkipDeclaration();
  if (!reader.Element(root, 1))
  {
    why = reader.Why;
    return false;
  }
  if (!reader.AtEnd())
  {
    why = "text after the command";
    return false;
  }
  if (root.Name != rootName)
  {
    why = "not a <" + std::string(rootName) + "> command";
    return false;
  }
  return true;
}

// A compass bearing, 0..360, as 0 up to 360.
std::optional<double> ReadBearing(std::string_view text, std::string& why)
{
  const std::optional<double> value = ReadNumber(text, false);
  if (!value)
  {
    why = "azimuth is not a number";
    return std::nullopt;
  }
  if (*value > FullCircleDeg)
  {
    why = "azimuth out of 0..360";
    return std::nullopt;
  }
  return *value == FullCircleDeg ? 0.0 : *value;
}

// The five entities XML predefines; false on any other "&".
bool DecodeEntities(std::string_view text, std::string& out)
{
  static constexpr std::pair<std::string_view, char> Entities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  out.clear();
  for (std::size_t i = 0; i < text.size();)
  {
    if (text[i] != '&')
    {
      out += text[i++];
      continue;
    }
    bool known = false;
    for (const auto& [entity, c] : Entities)
      if (text.substr(i, entity.size()) == entity)
      {
        out += c;
        i += entity.size();
        known = true;
        break;
      }
    if (!known)
      return false;
  }
  return true;
}

bool ReadRotorName(std::string_view text, std::string& name, std::string& why)
{
  if (text.size() > RotorNameMaxBytes || !DecodeEntities(text, name))
  {
    why = "bad rotor name";
    return false;
  }
  return true;
}

CRotorParsed ReadN1mmStop(const CElement& stop)
{
  std::string name;
  std::string why;
  if (stop.Children.empty())
    return ReadRotorName(stop.Text, name, why) ? Done(ERotorAction::Stop, 0.0, name) : Fail(why);
  bool haveRotor = false;
  bool haveBand = false;
  for (const CElement& child : stop.Children)
  {
    if (!child.Children.empty())
      return Fail("<" + std::string(child.Name) + "> holds elements");
    if (child.Name == "rotor" && !haveRotor)
    {
      haveRotor = true;
      if (!ReadRotorName(child.Text, name, why))
        return Fail(why);
    }
    else if (child.Name == "freqband" && !haveBand)
    {
      haveBand = true;
      if (!ReadNumber(child.Text, false))
        return Fail("freqband is not a number");
    }
    else
      return Fail("unexpected <" + std::string(child.Name) + "> in <stop>");
  }
  return Done(ERotorAction::Stop, 0.0, name);
}
} // namespace

CRotorParsed ParsePstRotator(std::string_view datagram)
{
  CElement root;
  std::string why;
  if (!ReadDocument(datagram, "PST", root, why))
    return Fail(why);
  if (root.Children.size() != 1 || !root.Children[0].Children.empty())
    return Fail("<PST> must hold exactly one command");
  const CElement& command = root.Children[0];
  if (command.Name == "AZIMUTH")
  {
    const std::optional<double> azimuth = ReadBearing(command.Text, why);
    return azimuth ? Done(ERotorAction::Turn, *azimuth) : Fail(why);
  }
  if (command.Name == "STOP" || command.Name == "PARK")
  {
    if (command.Text != "1")
      return Fail("<" + std::string(command.Name) + "> must hold 1");
    return Done(command.Name == "STOP" ? ERotorAction::Stop : ERotorAction::Park);
  }
  return Fail("unknown command <" + std::string(command.Name) + ">");
}

CRotorParsed ParseN1mmRotor(std::string_view datagram)
{
  CElement root;
  std::string why;
  if (!ReadDocument(datagram, "N1MMRotor", root, why))
    return Fail(why);
  if (root.Children.size() == 1 && root.Children[0].Name == "stop")
    return ReadN1mmStop(root.Children[0]);

  std::optional<double> bearing;
  double offset = 0.0;
  bool bidirectional = false;
  std::string name;
  std::vector<std::string_view> seen;
  for (const CElement& child : root.Children)
  {
    if (!child.Children.empty())
      return Fail("<" + std::string(child.Name) + "> holds elements");
    for (std::string_view earlier : seen)
      if (earlier == child.Name)
        return Fail("<" + std::string(child.Name) + "> twice");
    seen.push_back(child.Name);
    if (child.Name == "rotor")
    {
      if (!ReadRotorName(child.Text, name, why))
        return Fail(why);
    }
    else if (child.Name == "goazi")
    {
      bearing = ReadBearing(child.Text, why);
      if (!bearing)
        return Fail(why);
    }
    else if (child.Name == "offset")
    {
      const std::optional<double> value = ReadNumber(child.Text, true);
      if (!value || std::fabs(*value) > OffsetMaxDeg)
        return Fail("offset out of -360..360");
      offset = *value;
    }
    else if (child.Name == "bidirectional")
    {
      if (child.Text != "0" && child.Text != "1")
        return Fail("bidirectional must be 0 or 1");
      bidirectional = child.Text == "1";
    }
    else if (child.Name == "freqband")
    {
      if (!ReadNumber(child.Text, false))
        return Fail("freqband is not a number");
    }
    else
      return Fail("unexpected <" + std::string(child.Name) + ">");
  }
  if (!bearing)
    return Fail("no <goazi>");
  double azimuth = std::fmod(*bearing - offset + 2 * FullCircleDeg, FullCircleDeg);
  if (bidirectional && azimuth > HalfCircleDeg)
    azimuth -= HalfCircleDeg;
  return Done(ERotorAction::Turn, azimuth, name);
}

