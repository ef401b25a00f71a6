// The decision half of the pasted-location reader: which notation a text is,
// and why not when it is none. The scanning is in PastedTokens.cpp.
#include "convert/PastedLocation.h"

#include "convert/InputForms.h"
#include "convert/PastedTokens.h"
#include "grids/IrishGrid.h"
#include "grids/WorldGrids.h"
#include "locator/DmsAngle.h"
#include "locator/LocatorConstants.h"
#include "locator/TextScan.h"

#include <cstdint>
#include <utility>

namespace
{
// The forms accepted, ending every message about a text of no known shape.
constexpr std::string_view FormsAccepted =
    "expected a Maidenhead locator (IO91wm), a National Grid reference (TQ 388 773), "
    "decimal degrees (51.5 N 1.25 W, N51.5 W1.25, 51.5° N, 1.25° W), "
    "degrees and minutes (N 51 30.000 W 1 15.000), "
    "degrees, minutes and seconds (51 30 0 N 1 15 0 W, 51°30'0\"N 1°15'0\"W), "
    "two signed decimal numbers, latitude first (51.5, -1.25), "
    "UTM (30N 699316 5710164), MGRS (30UXC9931610164) or an Irish Grid reference (O 15 34)";

constexpr std::string_view NotALocation = "not a location";
constexpr std::string_view NeitherLocatorNorGrid =
    "neither a Maidenhead locator nor a National Grid reference";
constexpr std::string_view LatitudeOutOfRange = "latitude out of range -90..90";
constexpr std::string_view LongitudeOutOfRange = "longitude out of range -180..180";

constexpr std::int32_t MinutesPerDegree = 60;
constexpr std::int32_t SecondsPerMinute = 60;

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiBlank(char c) { return c == ' ' || c == '\t'; }

// ---------------------------------------------------------------------------
// Refusals

// Why a text is refused; no reason when it is not. After the reason of a
// text of no known shape come the forms accepted.
struct CRefusal
{
  std::string_view Reason;
  bool Shapeless = false;

  explicit operator bool() const { return !Reason.empty(); }
};

CRefusal Because(std::string_view reason) { return {reason, false}; }
CRefusal NoShape(std::string_view reason) { return {reason, true}; }

EPastedForm Refuse(std::string& error, const CRefusal& refusal)
{
  error.assign(refusal.Reason);
  if (refusal.Shapeless)
  {
    error += "; ";
    error += FormsAccepted;
  }
  return EPastedForm::None;
}

// Why a position read from numbers is not valid.
std::string_view RangeReason(double latitude)
{
  if (!(latitude >= -MaxLatitudeDeg && latitude <= MaxLatitudeDeg))
    return LatitudeOutOfRange;
  return LongitudeOutOfRange;
}

// ---------------------------------------------------------------------------
// UTM, MGRS and Irish Grid references

// The world grid a text has the shape of; None for any other text. The
// opening is tested first, so that the common forms pay little.
EPastedForm WorldGridShape(std::string_view text)
{
  if (text.size() < 2)
    return EPastedForm::None;
  if (IsDigit(text[0]))
  {
    // A zone of one or two digits, blanks, then a letter.
    std::size_t i = 1;
    while (i < text.size() && IsDigit(text[i]))
      ++i;
    const std::size_t zoneDigits = i;
    while (i < text.size() && IsAsciiBlank(text[i]))
      ++i;
    if (zoneDigits > 2 || i == text.size() || !IsAsciiLetter(text[i]))
      return EPastedForm::None;
    return LooksLikeMgrs(text)  ? EPastedForm::Mgrs
           : LooksLikeUtm(text) ? EPastedForm::Utm
                                : EPastedForm::None;
  }
  if (!IsAsciiLetter(text[0]))
    return EPastedForm::None;
  // One letter and digits is the Irish Grid's; three letters open MGRS in
  // the polar zones and "UPS".
  if (IsDigit(text[1]) || IsAsciiBlank(text[1]))
    return LooksLikeIrishGrid(text) ? EPastedForm::IrishGrid : EPastedForm::None;
  if (text.size() >= 3 && IsAsciiLetter(text[1]) && IsAsciiLetter(text[2]))
    return LooksLikeMgrs(text)  ? EPastedForm::Mgrs
           : LooksLikeUtm(text) ? EPastedForm::Utm
                                : EPastedForm::None;
  return EPastedForm::None;
}

bool ReadWorldGrid(EPastedForm form, std::string_view text, double& latitude, double& longitude,
                   std::string& reason)
{
  switch (form)
  {
  case EPastedForm::Mgrs: return ReadMgrs(text, latitude, longitude, reason);
  case EPastedForm::Utm: return ReadUtm(text, latitude, longitude, reason);
  default: return ReadIrishGrid(text, latitude, longitude, reason);
  }
}

std::string_view WorldGridRefusalOpening(EPastedForm form)
{
  switch (form)
  {
  case EPastedForm::Utm: return "as a UTM reference: ";
  case EPastedForm::Mgrs: return "as an MGRS reference: ";
  default: return "as an Irish Grid reference: ";
  }
}

// ---------------------------------------------------------------------------
// Locators and grid references: two letters, then digits (and letters)

// What a text that opens with two letters may be. Blanks may stand only
// where a walking guide puts them: after the two letters and between easting
// and northing, which then have equal lengths. A locator has no blanks,
// fields A to R, then digit and letter pairs by turns ("IO91wm12"); the
// locator reader decides the rest.
struct CLettersShape
{
  bool Locator = false;
  bool Grid = true; // two letters and digits only
  bool Blanks = false;
};

CLettersShape LettersAndDigitsShape(std::string_view text)
{
  constexpr std::size_t MaxLocatorLength = 12;
  const char first = Upper(text[0]);
  const char second = Upper(text[1]);
  CLettersShape shape;
  shape.Locator = text.size() % 2 == 0 && text.size() <= MaxLocatorLength && first >= 'A' &&
                  first <= 'R' && second >= 'A' && second <= 'R';
  std::size_t groupDigits[2] = {0, 0};
  int group = 0;
  for (std::size_t i = 2; i < text.size(); ++i)
  {
    const char c = text[i];
    const bool digitPair = (i / 2) % 2 == 1;
    if (IsDigit(c))
    {
      ++groupDigits[group];
      shape.Locator = shape.Locator && digitPair;
    }
    else if (!IsAsciiBlank(c))
    {
      shape.Grid = false;
      shape.Locator = shape.Locator && !digitPair && IsAsciiLetter(c);
    }
    else
    {
      shape.Blanks = true;
      shape.Locator = false;
      const std::size_t start = i;
      while (IsAsciiBlank(text[i + 1])) // the text ends in no blank
        ++i;
      const bool afterLetters = start == 2;
      const bool betweenGroups = group == 0 && groupDigits[0] > 0 && IsDigit(text[i + 1]);
      if (betweenGroups)
        group = 1;
      else if (!afterLetters)
        shape.Grid = false;
    }
  }
  if (group == 1 && groupDigits[0] != groupDigits[1])
    shape.Grid = false;
  return shape;
}

// The text without its blanks, in scratch.
void WithoutBlanks(std::string_view text, bool blanks, std::string& scratch)
{
  if (!blanks)
  {
    scratch.assign(text);
    return;
  }
  scratch.clear();
  for (char c : text)
    if (!IsAsciiBlank(c))
      scratch += c;
}

std::string AmbiguousReadings(CLocator& asLocator, const CLocator& asGrid)
{
  return "ambiguous: as a Maidenhead locator " + asLocator.GetText(LocatorFormatDecimal) +
         ", as a National Grid reference " + CLocator(asGrid).GetText(LocatorFormatDecimal) +
         "; choose with --from maidenhead or --from ngr";
}

std::string SeaSquare(char first, char second)
{
  std::string error = "as a National Grid reference it lies in square ";
  error += Upper(first);
  error += Upper(second);
  error += ", which holds no land of Great Britain; read it with --from ngr";
  return error;
}

// Decides between the readings of compact (the text without blanks): a grid
// reference counts only in a square with British land, and one that is also
// a locator counts as neither. The locator reading goes straight into
// location; most texts have no other, and a grid reference
// ("SU1234567890") costs no locator record.
EPastedForm DecideLocatorOrGrid(std::string_view text, const std::string& compact,
                                const CLettersShape& shape, CLocator& location, std::string& error)
{
  bool locator = false;
  if (shape.Locator)
  {
    location = CLocator(compact, LocatorFormatMaidenhead);
    locator = location.IsValid();
  }
  if (shape.Grid)
  {
    const CLocator asGrid(compact, LocatorFormatGridReference);
    if (asGrid.IsValid() && GridSquareHoldsLand(text[0], text[1]))
    {
      if (locator)
      {
        error = AmbiguousReadings(location, asGrid);
        return EPastedForm::None;
      }
      location = asGrid;
      return EPastedForm::GridReference;
    }
    if (asGrid.IsValid() && !locator)
    {
      error = SeaSquare(text[0], text[1]);
      return EPastedForm::None;
    }
  }
  if (locator)
    return EPastedForm::Maidenhead;
  return Refuse(error, NoShape(NeitherLocatorNorGrid));
}

// ---------------------------------------------------------------------------
// Coordinates: numbers with signs, marks and hemisphere letters

// A position read from numbers, or why none is.
struct CReading
{
  CRefusal Refusal;
  EPastedForm Form = EPastedForm::None;
  double Latitude = 0.0;
  double Longitude = 0.0;
};

CReading Refused(const CRefusal& refusal)
{
  CReading reading;
  reading.Refusal = refusal;
  return reading;
}

// The window's own forms straight to the plain readers. None when the text
// is not one, or lies out of range (location is then left invalid, and the
// general road says why).
EPastedForm ReadPlainShape(std::string_view text, std::string& scratch, CLocator& location)
{
  const EPlainShape shape = PlainCoordinateShape(text);
  if (shape == EPlainShape::None)
    return EPastedForm::None;
  double latitude = 0.0;
  double longitude = 0.0;
  scratch.assign(text);
  if (shape == EPlainShape::Decimal)
    ReadDecimalForm(scratch, latitude, longitude);
  else
    ReadDmsForm(scratch, latitude, longitude);
  location.SetPosition(latitude, longitude);
  if (!location.IsValid())
    return EPastedForm::None;
  return shape == EPlainShape::Decimal ? EPastedForm::Decimal : EPastedForm::Dms;
}

// Two signed numbers, latitude first: no order is ever guessed.
CReading ReadSignedPair(const CPastedTokens& tokens, std::string& scratch)
{
  for (int i = 0; i < tokens.NumberCount; ++i)
    if (tokens.Numbers[i].Mark > MarkDegrees)
      return Refused(NoShape("not a location: minutes and seconds need hemisphere letters"));
  if (tokens.NumberCount != 2 || (tokens.Separators > 0 && tokens.SeparatorNumbersBefore != 1))
    return Refused(NoShape(NotALocation));
  const CPastedNumber& first = tokens.Numbers[0];
  const CPastedNumber& second = tokens.Numbers[1];
  if (first.Whole > static_cast<std::int32_t>(MaxLatitudeDeg))
    return Refused(Because(LatitudeOutOfRange));
  if (second.Whole > static_cast<std::int32_t>(MaxLongitudeDeg))
    return Refused(Because(LongitudeOutOfRange));
  scratch.clear();
  if (first.Sign < 0)
    scratch += '-';
  scratch += first.Text();
  scratch += " N ";
  if (second.Sign < 0)
    scratch += '-';
  scratch += second.Text();
  scratch += " E";
  CReading reading;
  reading.Form = EPastedForm::SignedDecimal;
  ReadDecimalForm(scratch, reading.Latitude, reading.Longitude);
  return reading;
}

bool IsLatitudeLetter(char c) { return c == 'N' || c == 'S'; }
bool IsNegativeLetter(char c) { return c == 'S' || c == 'W'; }

// One angle's numbers (contiguous in the tokens) and its letter.
struct CAngle
{
  const CPastedNumber* Parts = nullptr;
  int Count = 0;
  char Letter = 0;
};

// One letter for latitude and one for longitude.
CRefusal CheckLetters(const CPastedTokens& tokens)
{
  if (tokens.LetterCount == 1)
    return NoShape("not a location: give a hemisphere letter to both latitude and "
                   "longitude, or to neither");
  int latitudeLetters = 0;
  for (int i = 0; i < tokens.LetterCount; ++i)
    latitudeLetters += IsLatitudeLetter(tokens.Letters[i]);
  if (latitudeLetters >= 2)
    return Because("two latitude letters (N/S): one letter for latitude, one for longitude");
  if (tokens.LetterCount - latitudeLetters >= 2)
    return Because("two longitude letters (E/W): one letter for latitude, one for longitude");
  return {};
}

// Hands the numbers to the angles in text order. Letters go all before their
// numbers ("N 51 30.443 W 0 7.652") or all after; each number's place in
// its angle decides what it may be.
CRefusal GroupAngles(const CPastedTokens& tokens, CAngle (&angles)[2])
{
  const int firstGroup = tokens.LetterFirst ? 1 : 0;
  for (int i = 0; i < tokens.NumberCount; ++i)
  {
    const CPastedNumber& number = tokens.Numbers[i];
    const int index = number.LettersBefore - firstGroup;
    if (index < 0 || index > 1)
      return NoShape("not a location: hemisphere letters go all before or all after "
                     "their numbers");
    CAngle& angle = angles[index];
    const int k = angle.Count++;
    if (k == 0)
      angle.Parts = &number;
    else if (k == PartsPerAngle)
      return NoShape(NotALocation);
    else
    {
      if (angle.Parts[k - 1].Fraction)
        return Because("only the last number of an angle may have a fraction");
      if (number.Sign != 0)
        return Because("a sign belongs to the degrees only");
      if (number.Whole >= (k == 1 ? MinutesPerDegree : SecondsPerMinute))
        return Because(k == 1 ? "minutes must be below 60" : "seconds must be below 60");
    }
    if (number.Mark != MarkNone && number.Mark != k + 1)
      return Because("the marks ° ' \" go after degrees, minutes and seconds in that order");
  }
  if (angles[0].Count == 0 || angles[1].Count == 0)
    return NoShape(NotALocation);
  if (tokens.Separators > 0 &&
      (tokens.SeparatorLettersBefore != 1 || tokens.SeparatorNumbersBefore != angles[0].Count))
    return NoShape("not a location: a comma goes between latitude and longitude");
  return {};
}

// Why a sign written on an angle's degrees cannot stand beside its letter.
std::string_view SignAndLetter(const CAngle& angle)
{
  const std::int8_t sign = angle.Parts[0].Sign;
  switch (angle.Letter)
  {
  case 'N': return sign < 0 ? "the minus sign contradicts the letter N" : "";
  case 'E': return sign < 0 ? "the minus sign contradicts the letter E" : "";
  case 'S':
    return sign < 0   ? "both a minus sign and the letter S: give one of them"
           : sign > 0 ? "the plus sign contradicts the letter S"
                      : "";
  case 'W':
    return sign < 0   ? "both a minus sign and the letter W: give one of them"
           : sign > 0 ? "the plus sign contradicts the letter W"
                      : "";
  default: return "";
  }
}

CRefusal CheckAngles(const CAngle& latitude, const CAngle& longitude)
{
  for (const CAngle* angle : {&latitude, &longitude})
  {
    const std::string_view reason = SignAndLetter(*angle);
    if (!reason.empty())
      return Because(reason);
  }
  if (latitude.Parts[0].Whole > static_cast<std::int32_t>(MaxLatitudeDeg))
    return Because(LatitudeOutOfRange);
  if (longitude.Parts[0].Whole > static_cast<std::int32_t>(MaxLongitudeDeg))
    return Because(LongitudeOutOfRange);
  if ((latitude.Count == 1) != (longitude.Count == 1))
    return Because("latitude and longitude are written in different forms");
  return {};
}

// Appends "d [m [s]] L" to a plain-form text.
void AppendAngle(std::string& text, const CAngle& angle)
{
  for (int k = 0; k < angle.Count; ++k)
  {
    text += angle.Parts[k].Text();
    text += ' ';
  }
  text += angle.Letter;
  text += ' ';
}

// Degrees, minutes and seconds summed as every degrees-minutes-seconds reading
// sums them; the letter turns the angle.
double AngleValue(const CAngle& angle)
{
  const double degrees = angle.Parts[0].Value();
  const double minutes = angle.Count > 1 ? angle.Parts[1].Value() : 0.0;
  const double seconds = angle.Count > 2 ? angle.Parts[2].Value() : 0.0;
  const double value = DmsToDegrees(degrees, false, minutes, seconds);
  return IsNegativeLetter(angle.Letter) ? -value : value;
}

// Reads checked angles through the plain readers: a plain text as it is, any
// other rewritten in the plain form. Decimal minutes have no plain text of
// their own; their sum is the one the degrees-minutes-seconds reading makes.
CReading ReadAngles(std::string_view text, const CAngle& latitude, const CAngle& longitude,
                    bool plain, std::string& scratch)
{
  const bool plainCounts = latitude.Count == longitude.Count &&
                           (latitude.Count == 1 || latitude.Count == PartsPerAngle);
  if (plainCounts && plain)
    scratch.assign(text);
  else if (plainCounts)
  {
    scratch.clear();
    AppendAngle(scratch, latitude);
    AppendAngle(scratch, longitude);
  }
  CReading reading;
  if (latitude.Count == 1)
  {
    ReadDecimalForm(scratch, reading.Latitude, reading.Longitude);
    reading.Form = EPastedForm::Decimal;
  }
  else if (plainCounts)
  {
    ReadDmsForm(scratch, reading.Latitude, reading.Longitude);
    reading.Form = EPastedForm::Dms;
  }
  else
  {
    reading.Latitude = AngleValue(latitude);
    reading.Longitude = AngleValue(longitude);
    reading.Form = (latitude.Count == PartsPerAngle || longitude.Count == PartsPerAngle)
                       ? EPastedForm::Dms
                       : EPastedForm::DegreesMinutes;
  }
  return reading;
}

// Latitude and longitude each with a hemisphere letter.
CReading ReadLetteredAngles(std::string_view text, const CPastedTokens& tokens,
                            std::string& scratch)
{
  CRefusal refusal = CheckLetters(tokens);
  if (refusal)
    return Refused(refusal);
  CAngle angles[2];
  refusal = GroupAngles(tokens, angles);
  if (refusal)
    return Refused(refusal);
  angles[0].Letter = tokens.Letters[0];
  angles[1].Letter = tokens.Letters[1];
  // The letters tell which angle is which, so either may come first.
  bool plain = tokens.Plain;
  if (!IsLatitudeLetter(angles[0].Letter))
  {
    std::swap(angles[0], angles[1]);
    plain = false;
  }
  refusal = CheckAngles(angles[0], angles[1]);
  if (refusal)
    return Refused(refusal);
  return ReadAngles(text, angles[0], angles[1], plain, scratch);
}
} // namespace

std::string_view PastedFormName(EPastedForm form)
{
  switch (form)
  {
  case EPastedForm::None: return "none";
  case EPastedForm::Maidenhead: return "Maidenhead locator";
  case EPastedForm::GridReference: return "National Grid reference";
  case EPastedForm::Decimal: return "decimal degrees";
  case EPastedForm::SignedDecimal: return "signed decimal degrees";
  case EPastedForm::DegreesMinutes: return "degrees and decimal minutes";
  case EPastedForm::Dms: return "degrees, minutes and seconds";
  case EPastedForm::Utm: return "UTM";
  case EPastedForm::Mgrs: return "MGRS";
  case EPastedForm::IrishGrid: return "Irish Grid reference";
  }
  return "none";
}

bool CompactGridReference(std::string_view text, std::string& compact)
{
  text = TrimAsciiBlanks(text);
  if (text.size() < 2 || !IsAsciiLetter(text[0]) || !IsAsciiLetter(text[1]))
    return false;
  const CLettersShape shape = LettersAndDigitsShape(text);
  if (!shape.Grid)
    return false;
  WithoutBlanks(text, shape.Blanks, compact);
  return true;
}

EPastedForm CPastedLocationReader::Read(std::string_view text, CLocator& location,
                                        std::string& error)
{
  text = TrimAsciiBlanks(text);
  std::string gridError;
  const EPastedForm grid = ReadGridShapes(text, location, gridError);
  if (grid != EPastedForm::None)
    return grid;
  if (!gridError.empty())
  {
    error = std::move(gridError);
    return EPastedForm::None;
  }
  return ReadDesignForms(text, location, error);
}

EPastedForm CPastedLocationReader::ReadGridShapes(std::string_view text, CLocator& location,
                                                  std::string& error)
{
  const EPastedForm form = WorldGridShape(text);
  if (form == EPastedForm::None)
    return form;
  double latitude = 0.0;
  double longitude = 0.0;
  std::string reason;
  const bool read = ReadWorldGrid(form, text, latitude, longitude, reason);
  if (read)
    location.SetPosition(latitude, longitude);
  if (read && location.IsValid())
    return form;
  error = WorldGridRefusalOpening(form);
  error += reason.empty() ? "position out of range" : reason;
  return EPastedForm::None;
}

EPastedForm CPastedLocationReader::ReadDesignForms(std::string_view text, CLocator& location,
                                                   std::string& error)
{
  text = TrimAsciiBlanks(text);
  // Locators and grid references open with two letters; a coordinate text
  // opens with a number, a sign or a single hemisphere letter.
  if (text.size() >= 2 && IsAsciiLetter(text[0]) && IsAsciiLetter(text[1]))
    return ReadLettersAndDigits(text, location, error);
  return ReadCoordinates(text, location, error);
}

EPastedForm CPastedLocationReader::ReadLettersAndDigits(std::string_view text, CLocator& location,
                                                        std::string& error)
{
  const CLettersShape shape = LettersAndDigitsShape(text);
  if (shape.Blanks && !shape.Grid)
    return Refuse(error, NoShape(NeitherLocatorNorGrid));
  WithoutBlanks(text, shape.Blanks, Scratch);
  return DecideLocatorOrGrid(text, Scratch, shape, location, error);
}

EPastedForm CPastedLocationReader::ReadCoordinates(std::string_view text, CLocator& location,
                                                   std::string& error)
{
  const EPastedForm plain = ReadPlainShape(text, Scratch, location);
  if (plain != EPastedForm::None)
    return plain;

  CPastedTokens tokens;
  if (!TokeniseCoordinates(text, tokens) || tokens.NumberCount == 0)
    return Refuse(error, NoShape(NotALocation));
  const CReading reading = tokens.LetterCount == 0 ? ReadSignedPair(tokens, Scratch)
                                                   : ReadLetteredAngles(text, tokens, Scratch);
  if (reading.Refusal)
    return Refuse(error, reading.Refusal);
  location.SetPosition(reading.Latitude, reading.Longitude);
  if (!location.IsValid())
    return Refuse(error, Because(RangeReason(reading.Latitude)));
  return reading.Form;
}
