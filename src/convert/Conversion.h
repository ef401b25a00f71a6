// CConversion: one location to every result the window and vorlane-cli show,
// as values and as the window's texts. The input is a text in one notation
// (or in whichever its shape shows), a site of a site list, or a location
// already read; Home and the unit choice come with it. Locators and grid
// references are read by the record's readers, decimal and
// degrees-minutes-seconds input by the window's own loose readings.
// The National Grid results (reference, metres, and the position read from a
// reference) come from CLocator's Helmert chain, or from OSTN15 when that is
// the choice and a grid is given; the record says which gave them.
// Positions are WGS84 degrees (north and east positive), grid values metres,
// heights metres, ranges km, bearings degrees clockwise from north.
// Failures are values: an input that does not read gives a record with
// Valid false and Error saying why. The one exception, a malformed terrain
// header, is caught by Convert and ConvertSite and reported in the record;
// LookUpHeight lets it through for the window, whose edge shows it.
#pragma once

#include "convert/Fields.h"
#include "convert/PastedLocation.h"
#include "datum/Ostn15.h"
#include "locator/Locator.h"
#include "sky/Sky.h"
#include "terrain/GTOPO30.h"
#include "terrain/TerrainSources.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CPoint;

// Defaults are what the window shows: an 8-character locator, a 6-digit grid
// reference, decimal degrees to 7 places, metres and kilometres.
inline constexpr int DefaultLocatorLength = 8;
inline constexpr int DefaultNgrDigits = 6;
inline constexpr int DefaultPlaces = 7;

struct CConversionOptions
{
  // The notation of every input; none: each in the one its shape shows.
  std::optional<ELocatorFormat> From;
  int LocatorLength = DefaultLocatorLength; // 2..12, even
  int NgrDigits = DefaultNgrDigits;         // 2..10, even
  int Places = DefaultPlaces;               // 1..FixedTextMaxDecimals
  bool Imperial = false;                    // feet and miles in the texts
  std::string TerrainDirectory = ".";
  // OSTN15 takes effect only with a usable grid given to the conversion.
  EDatum Datum = EDatum::Helmert;
  // Whole tiles cached for many inputs; the window reads a few posts per request.
  ETerrainReading TerrainReading = ETerrainReading::Cached;
  // The sun and moon fields' instant; none: the time the program's first
  // conversion was made (one instant for the whole run).
  // Their rises and sets are those of its UTC day.
  std::optional<UtcSeconds> SkyInstant;
  // The moon counts for the mutual window at or above this elevation at both ends.
  double MoonWindowElevationDeg = DefaultMoonWindowElevationDeg;
};

// The location a text gives in one notation, read as the window reads its
// input; an invalid record when it does not read. The second form writes
// into a record the caller keeps.
CLocator ReadNotation(const std::string& text, ELocatorFormat notation);
void ReadNotation(const std::string& text, ELocatorFormat notation, CLocator& location);

// UTM, MGRS or an Irish Grid reference (src/grids), with the reason when the
// text does not read.
bool ReadGridNotation(std::string_view text, ELocatorFormat notation, double& latitude,
                      double& longitude, std::string& reason);

// A site's location, built from its numbers alone as the window builds it.
CLocator SiteLocation(const CPoint& site);

// Home as "Set as Home" takes it: the decimal-degree text as shown, read back
// by the record's own strict reader, so Home is the location at the precision
// of that text. Invalid when the text does not read.
CLocator HomeFromDecimalText(const std::string& text);

// Reads location texts in the inputs' notation, or each in the one its shape
// shows. Keeps a scratch text so that the window's readings, which take a
// std::string, cost no allocation per line.
class CLocationReader
{
public:
  explicit CLocationReader(std::optional<ELocatorFormat> from) : From(from) {}

  // False with a short reason in error when the text gives no valid
  // location; auto reads what people paste (CPastedLocationReader) and
  // refuses a text with two plausible readings.
  bool Read(std::string_view text, CLocator& location, std::string& error);

private:
  bool ReadAs(ELocatorFormat notation, std::string_view text, CLocator& location,
              std::string& error);
  bool ReadAuto(std::string_view text, CLocator& location, std::string& error);

  std::optional<ELocatorFormat> From;
  std::string Scratch;
  CPastedLocationReader Pasted;
};

// The National Grid or ITM position, whole metres.
struct CEastingNorthing
{
  int Easting = 0;
  int Northing = 0;
};

// The path from Home: range km, bearings degrees clockwise from north.
struct CHomePath
{
  double RangeKm = 0.0;
  double BearingDeg = 0.0;     // at Home, towards the location
  double BackBearingDeg = 0.0; // at the location, towards Home
};

// The sun and moon fields: places at the instant, and the first event of
// each kind in its UTC day as ISO 8601 text (empty: none that day). The
// mutual window is the first span of the day with the moon high enough at
// Home and at the location.
struct CSkyFields
{
  bool HasPlaces = false;
  CSkyPlace Sun;
  CSkyPlace Moon;
  CSkyPlace HomeMoon;
  std::string Sunrise;
  std::string Sunset;
  std::string Moonrise;
  std::string Moonset;
  std::string MutualStart;
  std::string MutualEnd;
};

// Every field of one converted input (the fields' table, Fields.h, says how
// each is read). A group of numbers is empty when it was not wanted or the
// location has none. Texts are kept between records so their storage is reused.
struct CRecord
{
  std::string Input;
  std::string Name;
  bool HasName = false;
  bool Valid = false;
  std::string Error;
  double Latitude = 0.0;
  double Longitude = 0.0;
  std::string Decimal;
  std::string Dms;
  std::string Maidenhead;
  std::string Ngr;
  std::optional<CEastingNorthing> Grid;
  // Which transformation gave the grid fields (when they were wanted), and
  // the position when it was read from a grid reference.
  EDatum GridDatum = EDatum::Helmert;
  bool ReadFromGrid = false;
  EDatum ReadDatum = EDatum::Helmert;
  bool HasHeight = false;
  int HeightM = 0; // metres, when HasHeight
  std::string Height;
  // The tile the height came from ("N51W001.hgt", "GTOPO30 W020N90"); empty
  // when there is no height.
  std::string HeightSource;
  // The great circle on the sphere, when Home is set.
  std::optional<CHomePath> Path;
  std::string Range;
  // The world's grids; "Invalid" where the location has none (the Irish Grid
  // and ITM outside Ireland and its waters), with the reason.
  std::string Utm;
  std::string Mgrs; // at 1 m
  std::string UtmReason;
  std::string MgrsReason;
  std::string IrishGrid; // with NgrDigits digits
  std::string IrishGridReason;
  std::optional<CEastingNorthing> Itm;
  std::string ItmReason;
  // The WGS84 geodesic from Home, when Home is set.
  std::optional<CHomePath> Ellipsoid;
  // A tile header that could not be read while looking up the height.
  std::string TerrainError;
  CSkyFields Sky;

  // No location: every text field reads "Invalid", as the window's fields do.
  void SetInvalid();
  // The location converted, rebuilt from its numbers; invalid when there was none.
  CLocator Location() const { return Valid ? CLocator(Latitude, Longitude) : CLocator(); }
  // The datum field: Ostn15 when every result that depends on the grid came
  // through OSTN15, Helmert when one fell back or the choice is Helmert.
  EDatum Datum() const;
};

class CConversion
{
public:
  // Only the fields listed are computed. The terrain reader is made at the
  // first height looked up and kept: which tiles exist is learnt once.
  // grid, the caller's, must outlive the conversion, and its availability
  // is taken once here; it is used when the options choose OSTN15 and it is
  // available.
  CConversion(CConversionOptions options, const std::vector<EField>& fields,
              const COstn15* grid = nullptr);
  ~CConversion();

  // Takes Home as "Set as Home" does (HomeFromDecimalText of the location
  // read from the text). The text is read in the inputs' notation, or in
  // auto when that notation rejects it. False with a reason when the text
  // gives no valid location.
  bool SetHome(std::string_view text, std::string& error);
  // Home already taken; an invalid one means no Home.
  void SetHome(const CLocator& home);
  void ClearHome() { HomeIsSet = false; }
  bool HasHome() const { return HomeIsSet; }
  const CLocator& GetHome() const { return Home; }

  // Fills record from one input text; returns record.Valid.
  bool Convert(std::string_view text, CRecord& record);
  // Fills record from a site of a site list, as the window's site input does.
  bool ConvertSite(const CPoint& site, CRecord& record);

  // Convert in two halves, for a caller that overlaps the lookups in large
  // tables of one input (its height, and its OSTN15 grid metres when OSTN15
  // is in use) with the work on the next (many inputs, random points over
  // tables larger than the processor's caches): ConvertAllButLookUps fills
  // every other field and returns true when a lookup is still to be done;
  // FinishLookUps then does them, with a malformed header reported in the
  // record as Convert does. PrefetchLookUps changes no result: it asks the
  // memory early for what the lookups will read, and notes the tile rows
  // they will read from files; ReadLookUps, called once for many prefetched
  // records before their FinishLookUps, reads those rows in one batch.
  bool ConvertAllButLookUps(std::string_view text, CRecord& record);
  void PrefetchLookUps(const CRecord& record);
  void ReadLookUps();
  void FinishLookUps(CRecord& record);

  // The two steps of a conversion, for a caller that shows the results as
  // they come. Describe: every field but the height, from a location already
  // read; false, with every text "Invalid", for an invalid location.
  bool Describe(CLocator& location, CRecord& record);
  // The height fields of a described record (the texts only when their
  // fields were asked for). Throws CTerrainHeaderError on a malformed tile
  // header.
  void LookUpHeight(CRecord& record);

  // For a caller whose user changes them between inputs (the window): feet
  // and miles or metres and km, and a terrain folder looked at afresh by the
  // next height, so that tiles that came or went are seen.
  void SetImperial(bool imperial) { Options.Imperial = imperial; }
  void ReopenTerrain(const std::string& directory);
  // The window's datum choice; grid as in the constructor.
  void SetDatum(EDatum datum, const COstn15* grid);
  // True when the National Grid results come through OSTN15.
  bool UsesOstn15() const;

  // Terrain files passed over that were not yet taken, each once per reading
  // of the folder: those seen when it was read and any that failed later.
  std::vector<CSkippedTile> TakeSkippedTiles();

private:
  // The input's text read into Location; false, with the record invalid,
  // when it does not read.
  bool ReadInput(std::string_view text, CRecord& record);
  void Fill(CLocator& location, CRecord& record);
  // Describe, the OSTN15 grid fields left out when gridLater.
  bool DescribeAllBut(CLocator& location, CRecord& record, bool gridLater);
  // The National Grid fields through OSTN15, from the record's position.
  void DescribeOstn15Grid(CRecord& record);
  // LookUpHeight with a malformed header reported in the record.
  void FinishHeight(CRecord& record);
  bool GridLater() const { return Needs(EFieldGroup::Grid) && UsesOstn15(); }
  // A location read from a grid reference, read again through OSTN15 when
  // that is in use; the datum that gave the position.
  EDatum ReadThroughGrid(CLocator& location) const;
  void DescribeGrids(CRecord& record);
  void DescribeSky(CRecord& record);
  bool Needs(EField field) const { return Need[static_cast<int>(field)]; }
  // Whether any field of the group is wanted.
  bool Needs(EFieldGroup group) const { return NeedGroup[static_cast<int>(group)]; }

  CConversionOptions Options;
  bool Need[FieldCount] = {};
  bool NeedGroup[FieldGroupCount] = {};
  CLocationReader Reader;
  const COstn15* Grid = nullptr;
  bool GridInUse = false; // UsesOstn15, asked several times a line
  // The OSTN15 grid results of the records prefetched since the last
  // ReadLookUps, worked out together there and taken in the same order.
  std::vector<CLatLon> GridAhead;
  std::vector<CGridReferenceText> GridAheadResults;
  std::size_t GridAheadTaken = 0;
  CLocator Home;
  CLocator Location; // the input being converted
  bool HomeIsSet = false;
  // The covering tile stays loaded from one location to the next.
  std::unique_ptr<CTerrainSources> Terrain;
  // Reading afresh, what is learnt of unchanged fine tiles is not lost.
  std::shared_ptr<CFineTileMemo> FineTiles = std::make_shared<CFineTileMemo>();
  std::size_t SkippedTaken = 0;
  // The ephemeris of the instant and of its day, made at the first location
  // that needs them (milliseconds), then shared by every location.
  UtcSeconds SkyInstant = 0;
  std::unique_ptr<CSkyInstant> SkyNow;
  std::unique_ptr<CSkyDay> SkyDay;
  // Home's moon spans, worked out once per Home.
  std::optional<CMoonSpans> HomeMoonSpans;
};
