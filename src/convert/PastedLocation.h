// CPastedLocationReader: reads one location written the way people paste it
// from maps, GPS units, walking guides and logbooks, for vorlane-cli's
// "--from auto". It decides the notation from the text's shape in one pass,
// then hands a plain form of the text to the notation's own reader, so a text
// gives exactly the position its plain form gives with --from.
// Positions are WGS84 degrees, north and east positive. Failure is a value:
// EPastedForm::None with a short reason that names the forms accepted;
// nothing throws. A text is never guessed at: a signed pair is latitude
// first, and a text with two plausible readings is refused naming both.
// The scanning of coordinate texts is in PastedTokens.h; this unit decides.
#pragma once

#include "locator/GridSquares.h"
#include "locator/Locator.h"

#include <string>
#include <string_view>

// The notation a text was taken as.
enum class EPastedForm
{
  None,
  Maidenhead,     // "IO91wm"
  GridReference,  // "TQ 388 773"
  Decimal,        // "51.5074° N, 0.1278° W", "N51.5074 W0.1278"
  SignedDecimal,  // "51.5074, -0.1278": latitude first, always
  DegreesMinutes, // "N 51° 30.443 W 000° 07.652"
  Dms,            // "51°30'26\"N 0°7'39\"W"
  Utm,            // "30N 699316 5710164", "UPS S 2000000 2000000"
  Mgrs,           // "30UXC9931610164", "30U XC 99316 10164"
  IrishGrid,      // "O 15 34", "O1534"
};

// A short English name of the form, for messages: "decimal degrees", ...
std::string_view PastedFormName(EPastedForm form);

// A grid reference in the shape Read takes one: two letters, any case, then
// digits, with blanks only after the letters and between an easting and a
// northing of equal length ("tq 388 773"). compact gets the text without its
// blanks, for CLocator's reader; false (compact untouched) for other shapes.
// So that --from ngr reads what auto reads.
bool CompactGridReference(std::string_view text, std::string& compact);

// Keeps a scratch text between calls, so reading costs no allocation per line
// (an error text is built only for a text that fails).
class CPastedLocationReader
{
public:
  // Accepted, surrounding blanks ignored:
  // - a Maidenhead locator, any case;
  // - a grid reference, any case, blanks after the letters and between
  //   easting and northing ("TQ 38877 77320"); in a square of
  //   BritishLandSquares only;
  // - latitude and longitude each with a hemisphere letter, all letters
  //   before or all after their numbers, as decimal degrees, degrees and
  //   decimal minutes or degrees, minutes and seconds, with or without the
  //   marks ° ' " (or their typographic forms) and a comma between the two;
  // - two signed decimal numbers, latitude first, blank or comma between.
  // - a UTM/UPS reference, an MGRS reference or an Irish Grid reference
  //   (one letter and digits), in the shapes src/grids reads.
  // A text that is both a locator and a grid reference in a land square is
  // refused naming both readings. The shapes of the last three are tried
  // first; none of them is a text the other forms accept (they open with a
  // zone number and a letter, with "UPS", with three letters, or with one
  // letter and digits only, and every coordinate form has no letter or two),
  // so the order decides nothing. On a refusal error says why (and, for a
  // text of no known shape, lists these forms) and location may be left
  // invalid; error is not touched on success.
  EPastedForm Read(std::string_view text, CLocator& location, std::string& error);

  // The same without the three grid shapes: the forms the window's own
  // notations write.
  EPastedForm ReadDesignForms(std::string_view text, CLocator& location, std::string& error);

private:
  // None when the text has none of the grid shapes (error untouched).
  EPastedForm ReadGridShapes(std::string_view text, CLocator& location, std::string& error);
  EPastedForm ReadLettersAndDigits(std::string_view text, CLocator& location, std::string& error);
  EPastedForm ReadCoordinates(std::string_view text, CLocator& location, std::string& error);

  std::string Scratch;
};
