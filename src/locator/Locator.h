// CLocator: one geographic position and every notation it reads and writes.
//
// Units and datums. A record holds WGS84 latitude and longitude in degrees,
// north and east positive; it is valid exactly when -90 <= latitude <= 90 and
// -180 <= longitude <= 180 (so never for a NaN or an infinity). OSGB36
// (Airy 1830) appears only in the datum and grid operations, which say so.
// Grid values are metres: "full" metres count from the National Grid's false
// origin (the south-west corner of square SV, 0..700000 east and 0..1300000
// north on the grid), "in-square" metres from the south-west corner of one
// 100 km square named by two letters.
//
// Failure is a value, never an exception: readers and grid operations return
// 1 (accepted) or 0 (rejected); writers return the text "Invalid" (a position
// off the grid or not finite, an unknown notation) or "Invalid Length" (a
// Maidenhead length that is not 2..12 and even). No writer consults IsValid;
// callers ask it first.
#pragma once

#include <string>
#include <type_traits>

// The notation codes of a location text; also the first four items of the
// window's notation list.
enum ELocatorFormat : int
{
  LocatorFormatNone = -1,
  LocatorFormatMaidenhead = 0,
  LocatorFormatGridReference = 1,
  LocatorFormatDecimal = 2,
  LocatorFormatDms = 3,
  // Read by the conversion through src/grids; the record itself does not
  // read or write them.
  LocatorFormatUtm = 4,
  LocatorFormatMgrs = 5,
  LocatorFormatIrishGrid = 6,
};

// Number of Maidenhead levels: six character pairs plus the centring level.
inline constexpr int MaidenheadLevels = 7;

struct CMaidenheadStep
{
  double LonStep; // degrees
  double LatStep; // degrees
};

class CLocator
{
public:
  // --- Making a record ---------------------------------------------------
  // Default: invalid at latitude 0, longitude 0, no text, format -1.
  CLocator();
  CLocator(const CLocator& other);
  // Reads the text as a Maidenhead locator (the same as format 0 below).
  explicit CLocator(const std::string& text);
  // Degrees, WGS84. Out-of-range values are kept but the record is invalid.
  CLocator(double latitude, double longitude);
  // Any pair of numbers, so that CLocator(0, 0) never means a null text.
  template <typename TLatitude, typename TLongitude>
    requires std::is_arithmetic_v<TLatitude> && std::is_arithmetic_v<TLongitude>
  CLocator(TLatitude latitude, TLongitude longitude)
      : CLocator(static_cast<double>(latitude), static_cast<double>(longitude))
  {
  }
  // Runs the reader of the given ELocatorFormat on a copy of the text; the
  // record is valid exactly when the reader accepts it. Any other code leaves
  // it invalid at 0, 0 with the text as passed.
  CLocator(const std::string& text, int format);
  CLocator& operator=(const CLocator& other);
  virtual ~CLocator();
  // Makes this record what CLocator(latitude, longitude) would be, without
  // setting its constants again: bulk reading reuses one record.
  void SetPosition(double latitude, double longitude);

  // --- The position --------------------------------------------------------
  virtual bool IsValid() const;
  virtual double GetLatitude() const;  // degrees WGS84, whatever IsValid says
  virtual double GetLongitude() const; // degrees WGS84, whatever IsValid says

  // --- Writers: the position as text ----------------------------------------
  // GetTextAs writes the notation `format` with `precision`, whose meaning
  // depends on the notation; 0 always means that notation's default:
  //   Maidenhead        characters, 2..12 even      (0: 8)
  //   grid reference    digits after the letters, 2..10 even (0: 8)
  //   decimal degrees   decimal places              (0: 7)
  //   degrees-min-sec   ignored: one fixed layout
  // Any other format gives "Invalid". GetText(format) is GetTextAs(format, 0).
  // The Maidenhead writers are the only writers that change the record: they
  // store the text they return, whatever it is, as the record's text, so
  // GetText/GetTextAs with format 0 change it too.
  // Failures: a position that is not finite gives "Invalid" from every
  // writer; the grid reference writers also give "Invalid" off the National
  // Grid or for a digit count out of range; the Maidenhead writers give
  // "Invalid Length" for a length out of range, and "Invalid" for a position
  // a billion cells or more away. A nearer out-of-range position is still
  // written in Maidenhead, cell by cell, in characters the reader rejects.
  virtual std::string GetText(int format);
  virtual std::string GetTextAs(int format, int precision);
  virtual std::string GetDecimalText() const; // 7 places
  virtual std::string GetDmsText() const;     // "d m s.s N   d m s.s E"
  virtual std::string GetMaidenheadText();    // 8 characters
  virtual std::string GetMaidenheadTextOfLength(int length);
  virtual std::string GetGridReferenceText() const; // 6 digits, not the 8 of GetText
  virtual std::string GetGridReferenceTextOfDigits(int digits) const;
  virtual std::string GetDecimalTextOfPlaces(int places) const;
  // GetTextAs into the caller's string, whose storage is reused: a caller
  // that writes one location after another allocates nothing once the
  // string is long enough. The same texts, and the same change to the record.
  void WriteTextAs(int format, int precision, std::string& text);

  // --- Full grid metres of the position --------------------------------------
  // GetGridMetres returns 1 with the easting and northing rounded to whole
  // metres, or 0 (outputs untouched) for a position off the grid. GetEasting
  // and GetNorthing give the same metres, or 0 off the grid.
  virtual int GetEasting() const;
  virtual int GetNorthing() const;
  virtual int GetGridMetres(int& easting, int& northing) const;

  // --- Readers: run on the record's text --------------------------------------
  // Each reads the record's text in its notation, upper-cases that text in
  // place (ParseMaidenhead also pads it to 12 characters), and on success sets
  // the position and returns 1. On rejection it returns 0, and the position is
  // left as it was, except that ParseDecimal keeps numbers it scanned before
  // the failing test. No reader accepts a position that is not finite.
  // Running a reader again does not change IsValid.
  virtual int ParseMaidenhead();
  virtual int ParseGridReference();
  virtual int ParseDms();
  virtual int ParseDecimal();

  // --- National Grid: projection and square letters -------------------------
  // Degrees WGS84 to in-square metres (rounded to whole metres) and the two
  // square letters plus a terminator; returns 0 (outputs untouched) outside
  // latitude 45..65, longitude -15..5 or off the grid's 700 x 1300 km.
  virtual int LatLonToGrid(double latitude, double longitude, int& eastingInSquare,
                           int& northingInSquare, char letters[3]) const;
  // The inverse, degrees WGS84 out. Note the order: the NORTHING comes first,
  // then the easting, both in metres within the square the letters name.
  // A letter that names no square adds no offset; it cannot fail.
  virtual void GridToLatLon(double northingInSquare, double eastingInSquare,
                            const char letters[3], double& latitude,
                            double& longitude) const;
  // Full metres to square letters and in-square metres, rounded half up to
  // whole metres. Metres beyond the letter table (negative, at or beyond
  // 1500 km east or 2000 km north, or not finite) give no letters (an empty
  // text) and in-square metres 0.
  virtual void GridLettersFromMetres(double easting, double northing, char letters[3],
                                     int& eastingInSquare, int& northingInSquare) const;
  // Square letters to the full metres of the square's south-west corner; a
  // letter that names no square adds nothing.
  virtual void MetresFromGridLetters(const char letters[3], int& squareEasting,
                                     int& squareNorthing) const;

  // --- Datum shift: degrees in, degrees out, height 0 -----------------------
  // Seven-parameter Helmert transformation; it cannot fail.
  virtual void Osgb36ToWgs84(double latitude, double longitude, double& outLatitude,
                             double& outLongitude) const;
  virtual void Osgb36ToWgs84InPlace(double& latitude, double& longitude) const;
  virtual void Wgs84ToOsgb36(double latitude, double longitude, double& outLatitude,
                             double& outLongitude) const;
  virtual void Wgs84ToOsgb36InPlace(double& latitude, double& longitude) const;

  // Sets the record's constants (the Maidenhead steps, the ellipsoids and the
  // projection); every constructor runs it.
  virtual void InitConstants();

private:
  // Room for the longest decimal or degrees-minutes-seconds text.
  static constexpr int TextBufferBytes = 576;
  // The decimal and degrees-minutes-seconds texts written into `out`
  // (TextBufferBytes at least); they return the length.
  int DecimalTextTo(int places, char* out) const;
  int DmsTextTo(char* out) const;
  // The Maidenhead text of a checked length, written into Text.
  void WriteMaidenheadText(int length);

  friend const std::string& GetSourceText(const CLocator& location);
  friend int GetFormat(const CLocator& location);
  friend const CMaidenheadStep& GetMaidenheadStep(const CLocator& location, int level);
  friend void Osgb36ToGridMetres(const CLocator& location, double latitude, double longitude,
                                 double& easting, double& northing);

  std::string Text;
  double Latitude = 0.0;
  int Format = LocatorFormatNone;
  double Longitude = 0.0;
  bool Valid = false;
  CMaidenheadStep MaidenheadSteps[MaidenheadLevels] = {};
  double DegToRad = 0.0;
  double RadToDeg = 0.0;
  double ScaleFactor = 0.0;
  double OriginLonDeg = 0.0;
  double OriginLonRad = 0.0;
  double OriginLatDeg = 0.0;
  double AiryA = 0.0;
  double AiryB = 0.0;
  double AiryE2 = 0.0;
  double AiryEp2 = 0.0;
  double AiryN = 0.0;
  double OriginMeridianArc = 0.0;
  double Wgs84A = 0.0;
  double Wgs84B = 0.0;
  double Wgs84E2 = 0.0;
};

// --- Helpers beside the record -----------------------------------------------
// Not operations of the record itself; they read it and change nothing.

// The record's text as the readers and the Maidenhead writer left it, and the
// notation code it was built with (-1 for a record built from numbers).
const std::string& GetSourceText(const CLocator& location);
int GetFormat(const CLocator& location);

// The step of a Maidenhead level, 1 (field) to 7 (centring), in degrees;
// levels outside 1..7 give the nearest level's step.
const CMaidenheadStep& GetMaidenheadStep(const CLocator& location, int level);

// The Transverse Mercator projection alone: OSGB36 degrees to unrounded full
// grid metres, with no datum shift and no test that the point is on the grid.
void Osgb36ToGridMetres(const CLocator& location, double latitude, double longitude,
                        double& easting, double& northing);

// The grid reference text of `digits` digits (0 means 8) and the full metres,
// from one projection, for callers that want both. Returns 0 with "Invalid"
// and the metres untouched off the grid; returns 1 with the metres on the
// grid (the text is "Invalid" if the digit count is not 2..10 and even).
int GetGridReferenceAndMetres(const CLocator& location, int digits, std::string& text,
                              int& easting, int& northing);

// The grid reference text of `digits` digits (0 means 8) for full grid metres
// (as GetGridMetres gives them): the square's letters, then the metres within
// it cut to the resolution. "Invalid" for a digit count not 2..10 and even,
// or metres in no square. The record gives only its letter arithmetic.
std::string GridReferenceTextFromMetres(const CLocator& location, int easting, int northing,
                                        int digits);

// A reference the record's reader accepted (upper-cased, checked): its two
// letters and the metres within their square at the south-west corner of
// the cell the digits name.
void GridReferenceInSquare(const std::string& checked, char letters[3], int& easting, int& northing);
