/*
 * Turns one input (a text, a site of a site list or a location already read) into a CRecord that
 * holds only the fields asked for. Text goes through CLocationReader, which reads either in the
 * fixed notation or in the form the pasted reader recognises. The location then passes through
 * DescribeAllBut, which fills the degree texts, the National Grid, the path from Home, the
 * locator, the world grids and the sky, and finally through the terrain height. The OSTN15 grid
 * and the height can be split off: for a batch, call ConvertAllButLookUps, PrefetchLookUps,
 * ReadLookUps and then FinishLookUps, and queued grid results are taken back in prefetch order.
 * The terrain sources, the ephemerides and Home's moon spans are built when first needed and kept
 * across records.
 */
#include "convert/Conversion.h"

#include "convert/InputForms.h"
#include "convert/ResultTexts.h"
#include "grids/IrishGrid.h"
#include "grids/WorldGrids.h"
#include "locator/LocatorConstants.h"
#include "paths/Path.h"
#include "sites/Point.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

namespace
{
// The height text of a record whose tile header threw while its height was read.
const std::string TerrainErrorText = "Error";
// Written into the UTM, MGRS, Irish Grid and ITM reasons of every invalid record.
const std::string NoLocationReason = "no valid location";
// Positions held for one ReadLookUps at most; those beyond are worked out
// alone, so a caller that never calls it holds no more than this.
constexpr std::size_t MaxGridAhead = 256;

// One "now" for every conversion of the program's run, so that two
// conversions of one location agree and a run's lines share one instant.
UtcSeconds RunStart()
{
  // A function-local static is set once, on the first call, so every later call returns that same
  // first instant.
  static const UtcSeconds start = UtcNow();
  return start;
}

// Why numbers that were read give no valid location.
std::string RangeError(double latitude, double longitude)
{
  // NaN numbers return an empty text, which the caller takes as "the format did not read" rather
  // than as a range fault.
  if (std::isnan(latitude) || std::isnan(longitude))
    return {};
  // A latitude within range puts the blame on the longitude, which is not checked itself.
  if (!(latitude >= -90.0 && latitude <= 90.0))
    return "latitude out of range -90..90";
  return "longitude out of range -180..180";
}
} // namespace

bool ReadGridNotation(std::string_view text, ELocatorFormat notation, double& latitude,
                      double& longitude, std::string& reason)
{
  // Only the three grid notations have readers here; any other notation falls through to the
  // reason below.
  switch (notation)
  {
  case LocatorFormatUtm: return ReadUtm(text, latitude, longitude, reason);
  case LocatorFormatMgrs: return ReadMgrs(text, latitude, longitude, reason);
  case LocatorFormatIrishGrid: return ReadIrishGrid(text, latitude, longitude, reason);
  default: break;
  }
  reason = "not a grid notation";
  return false;
}

// Overwrites location in every case. Decimal and DMS store whatever numbers were read and leave
// validity to the locator, while a failed grid reading or no notation ends in a default, invalid
// locator.
void ReadNotation(const std::string& text, ELocatorFormat notation, CLocator& location)
{
  double latitude = 0.0;
  double longitude = 0.0;
  switch (notation)
  {
  case LocatorFormatMaidenhead:
  case LocatorFormatGridReference:
    location = CLocator(text, notation);
    return;
  case LocatorFormatDecimal:
    ReadDecimalForm(text, latitude, longitude);
    location.SetPosition(latitude, longitude);
    return;
  case LocatorFormatDms:
    ReadDmsForm(text, latitude, longitude);
    location.SetPosition(latitude, longitude);
    return;
  case LocatorFormatUtm:
  case LocatorFormatMgrs:
  case LocatorFormatIrishGrid:
  {
    std::string reason;
    if (ReadGridNotation(text, notation, latitude, longitude, reason))
    {
      location.SetPosition(latitude, longitude);
      return;
    }
    break;
  }
  case LocatorFormatNone:
    break;
  }
  // Reached by a grid text that did not read and by LocatorFormatNone.
  location = CLocator();
}

CLocator ReadNotation(const std::string& text, ELocatorFormat notation)
{
  if (notation == LocatorFormatMaidenhead || notation == LocatorFormatGridReference)
    return CLocator(text, notation); // made in place, not made and copied
  CLocator location;
  ReadNotation(text, notation, location);
  return location;
}

// The site's name plays no part, only its latitude and longitude.
CLocator SiteLocation(const CPoint& site)
{
  return CLocator(site.GetLatitude(), site.GetLongitude());
}

CLocator HomeFromDecimalText(const std::string& text)
{
  return CLocator(text, LocatorFormatDecimal);
}

// With no notation fixed, every text goes to the pasted-form reader.
bool CLocationReader::Read(std::string_view text, CLocator& location, std::string& error)
{
  if (!From)
    return ReadAuto(text, location, error);
  return ReadAs(*From, text, location, error);
}

// Grid notations give numbers, and success still needs IsValid on the result. Every other notation
// is read from Scratch, a reused member string, so a line costs no new allocation once Scratch has
// grown.
bool CLocationReader::ReadAs(ELocatorFormat notation, std::string_view text, CLocator& location,
                             std::string& error)
{
  if (notation == LocatorFormatUtm || notation == LocatorFormatMgrs ||
      notation == LocatorFormatIrishGrid)
  {
    double latitude = 0.0;
    double longitude = 0.0;
    if (!ReadGridNotation(text, notation, latitude, longitude, error))
      return false;
    location.SetPosition(latitude, longitude);
    return location.IsValid();
  }
  // A grid reference may hold the blanks auto reads, so that its advice
  // "read it with --from ngr" works when followed.
  if (notation != LocatorFormatGridReference || !CompactGridReference(text, Scratch))
    Scratch.assign(text);
  ReadNotation(Scratch, notation, location);
  if (location.IsValid())
    return true;
  // Each notation names its own failure. For decimal and DMS, numbers that were read but lie out
  // of range name the bad axis, and otherwise the expected shape is shown. For LocatorFormatNone
  // the error is left as it was.
  switch (notation)
  {
  case LocatorFormatMaidenhead:
    error = "not a Maidenhead locator";
    break;
  case LocatorFormatGridReference:
    error = "not a National Grid reference";
    break;
  case LocatorFormatDecimal:
  case LocatorFormatDms:
    error = RangeError(location.GetLatitude(), location.GetLongitude());
    if (error.empty())
      error = notation == LocatorFormatDecimal
                  ? "not decimal degrees (latitude N/S longitude E/W)"
                  : "not degrees-minutes-seconds (d m s N/S d m s E/W)";
    break;
  default:
    break;
  }
  return false;
}

bool CLocationReader::ReadAuto(std::string_view text, CLocator& location, std::string& error)
{
  // True whenever the pasted reader recognised any form at all.
  return Pasted.Read(text, location, error) != EPastedForm::None;
}

// Reader is built from Options.From after Options has been moved in; this is sound only because
// Options is declared before Reader. An unset SkyInstant takes the run's shared start.
CConversion::CConversion(CConversionOptions options, const std::vector<EField>& fields,
                         const COstn15* grid)
  : Options(std::move(options)), Reader(Options.From), Grid(grid),
    SkyInstant(Options.SkyInstant.value_or(RunStart()))
{
  SetDatum(Options.Datum, grid);
  // Each listed field marks itself and its group, so Needs answers in one array lookup.
  for (EField field : fields)
  {
    Need[static_cast<int>(field)] = true;
    NeedGroup[static_cast<int>(FieldGroup(field))] = true;
  }
}

CConversion::~CConversion() = default;

// The first reader's error is what gets reported. The auto retry only runs when a notation was
// fixed, because otherwise Reader was already in auto.
bool CConversion::SetHome(std::string_view text, std::string& error)
{
  CLocator location;
  if (!Reader.Read(text, location, error))
  {
    // Home is often given in another notation than the inputs.
    std::string autoError;
    if (!Options.From || !CLocationReader(std::nullopt).Read(text, location, autoError))
      return false;
  }
  // A grid reference is re-read through OSTN15 first, so Home agrees with the grid result an input
  // at the same place would get.
  ReadThroughGrid(location);
  // Round-tripping through the decimal text leaves Home at the precision the user sees, as "Set as
  // Home" does.
  const CLocator home = HomeFromDecimalText(location.GetText(LocatorFormatDecimal));
  if (!home.IsValid())
  {
    error = "its decimal-degree text does not read back";
    return false;
  }
  Home = home;
  HomeIsSet = true;
  // The moon spans belong to the old Home and are worked out again on the next sky description.
  HomeMoonSpans.reset();
  return true;
}

void CConversion::SetHome(const CLocator& home)
{
  // An invalid Home is still stored, but HomeIsSet false makes every Home-based field skip it.
  HomeMoonSpans.reset();
  Home = home;
  HomeIsSet = home.IsValid();
}

// The record is reused from input to input, so fields left by the last input that this one does
// not set are cleared here. The location goes into the member Location.
bool CConversion::ReadInput(std::string_view text, CRecord& record)
{
  record.Input.assign(text);
  record.HasName = false;
  record.TerrainError.clear();
  // One record serves every input: its constants are set once.
  if (!Reader.Read(text, Location, record.Error))
  {
    record.SetInvalid();
    return false;
  }
  return true;
}

bool CConversion::Convert(std::string_view text, CRecord& record)
{
  if (!ReadInput(text, record))
    return false;
  Fill(Location, record);
  return true;
}

bool CConversion::ConvertAllButLookUps(std::string_view text, CRecord& record)
{
  if (!ReadInput(text, record))
    return false;
  const bool gridLater = GridLater();
  const bool valid = DescribeAllBut(Location, record, gridLater);
  // True whenever the height fields are wanted, even for an input that did not read, and otherwise
  // only for a valid record whose OSTN15 grid was deferred.
  return Needs(EFieldGroup::Height) || (valid && gridLater);
}

// Invalid records are not queued. DescribeOstn15Grid then never reaches them, because
// FinishLookUps skips them too, so the queue stays aligned with the records that use it.
void CConversion::PrefetchLookUps(const CRecord& record)
{
  if (!record.Valid)
    return;
  if (GridLater())
  {
    // A new block begins once the last one was worked out.
    if (!GridAheadResults.empty())
    {
      GridAhead.clear();
      GridAheadResults.clear();
      GridAheadTaken = 0;
    }
    // Beyond the cap, positions are not queued: with 300 prefetched, the first 256 are batched and
    // the last 44 are each worked out alone in DescribeOstn15Grid.
    if (GridAhead.size() < MaxGridAhead)
      GridAhead.push_back({record.Latitude, record.Longitude});
  }
  if (Terrain)
    Terrain->Prefetch(record.Latitude, record.Longitude);
}

void CConversion::ReadLookUps()
{
  // Empty results mean this block has not yet been worked out, so a second call before
  // PrefetchLookUps does nothing. The results are sized to match the queue index for index.
  if (GridLater() && !GridAhead.empty() && GridAheadResults.empty())
  {
    GridAheadResults.resize(GridAhead.size());
    // The digit count is given only when the reference text is printed; with nullopt only the
    // metres are wanted.
    Grid->GridReferences(GridAhead, Needs(EField::Ngr) ? std::optional<int>(Options.NgrDigits) : std::nullopt,
                         GridAheadResults);
  }
  if (Terrain)
    Terrain->ReadAhead();
}

void CConversion::FinishLookUps(CRecord& record)
{
  if (record.Valid && GridLater())
    DescribeOstn15Grid(record);
  if (Needs(EFieldGroup::Height))
    FinishHeight(record);
}

// The record's input is the site's name, and the site is filled directly without going through
// Reader.
bool CConversion::ConvertSite(const CPoint& site, CRecord& record)
{
  record.Name = site.GetName();
  record.Input = record.Name;
  record.HasName = true;
  record.TerrainError.clear();
  CLocator location = SiteLocation(site);
  if (!location.IsValid())
  {
    record.Error = "the site's location could not be read";
    record.SetInvalid();
    return false;
  }
  Fill(location, record);
  return true;
}

void CConversion::SetDatum(EDatum datum, const COstn15* grid)
{
  Options.Datum = datum;
  Grid = grid;
  // The grid's availability is sampled here once, not on each line.
  GridInUse = Options.Datum == EDatum::Ostn15 && Grid != nullptr && Grid->IsAvailable();
}

bool CConversion::UsesOstn15() const
{
  return GridInUse;
}

// Only a location read from a grid reference is re-read. Afterwards the location is rebuilt from
// numbers, so its format is no longer a grid reference; this is why DescribeAllBut records
// ReadFromGrid before calling this.
EDatum CConversion::ReadThroughGrid(CLocator& location) const
{
  if (!UsesOstn15() || GetFormat(location) != LocatorFormatGridReference)
    return EDatum::Helmert;
  const CGeoPosition read = Grid->ReadGridReference(GetSourceText(location));
  // Off the grid's cover the reading is the Helmert one: keep the record as read.
  if (!read.Valid || read.Datum != EDatum::Ostn15)
    return EDatum::Helmert;
  location = CLocator(read.Latitude, read.Longitude);
  return EDatum::Ostn15;
}

// With no grid result and no grid reading, GridDatum, which is Helmert unless OSTN15 gave it,
// stands. Otherwise each part present must be OSTN15; for example, OSTN15 metres for an input read
// by Helmert off the grid's cover give Helmert.
EDatum CRecord::Datum() const
{
  if (!Grid && !ReadFromGrid)
    return GridDatum;
  const bool gridOk = !Grid || GridDatum == EDatum::Ostn15;
  const bool readOk = !ReadFromGrid || ReadDatum == EDatum::Ostn15;
  return gridOk && readOk ? EDatum::Ostn15 : EDatum::Helmert;
}

void CRecord::SetInvalid()
{
  Valid = false;
  Grid.reset();
  GridDatum = EDatum::Helmert;
  ReadFromGrid = false;
  ReadDatum = EDatum::Helmert;
  HasHeight = false;
  Path.reset();
  Itm.reset();
  Ellipsoid.reset();
  Sky = CSkyFields();
  // FieldRow gives a pointer to the field's text member, or null for fields with no text, which
  // are skipped.
  for (int i = 0; i < FieldCount; ++i)
    if (std::string CRecord::* const text = FieldRow(static_cast<EField>(i)).Text)
      this->*text = InvalidText;
  HeightSource.clear();
  for (std::string* reason : {&UtmReason, &MgrsReason, &IrishGridReason, &ItmReason})
    *reason = NoLocationReason;
}

void CConversion::Fill(CLocator& location, CRecord& record)
{
  Describe(location, record);
  if (Needs(EFieldGroup::Height))
    FinishHeight(record);
}

void CConversion::FinishHeight(CRecord& record)
{
  // Only a malformed tile header is caught; any other exception leaves the conversion.
  try
  {
    LookUpHeight(record);
  }
  catch (const CTerrainHeaderError& headerError)
  {
    record.HasHeight = false;
    record.HeightSource.clear();
    record.TerrainError = headerError.what();
    record.Height = TerrainErrorText;
  }
}

bool CConversion::Describe(CLocator& location, CRecord& record)
{
  return DescribeAllBut(location, record, false);
}

// A queued result is taken only while the next one in the queue was worked out for this exact
// position. Otherwise the result is computed here and the queue does not advance.
void CConversion::DescribeOstn15Grid(CRecord& record)
{
  CGridReferenceText worked;
  CGridReferenceText* grid = &worked;
  // Taken only for the very position it was worked out for.
  const auto same = [](double a, double b) {
    // The bits are compared, not the values, so 0.0 and -0.0 count as different positions.
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
  };
  if (GridAheadTaken < GridAheadResults.size() && same(GridAhead[GridAheadTaken].Latitude, record.Latitude) &&
      same(GridAhead[GridAheadTaken].Longitude, record.Longitude))
    grid = &GridAheadResults[GridAheadTaken++];
  else
    worked = Needs(EField::Ngr) ? Grid->WriteGridReference(record.Latitude, record.Longitude, Options.NgrDigits)
                                : Grid->WholeGridMetres(record.Latitude, record.Longitude);
  // The reference's text, when there is one, changes places with the
  // record's old one, so that neither side allocates.
  if (grid->Text.empty())
    record.Ngr.clear();
  else
    std::swap(record.Ngr, grid->Text);
  record.Grid.reset();
  if (grid->Valid)
    record.Grid = CEastingNorthing{grid->Easting, grid->Northing};
  record.GridDatum = grid->Datum;
}

bool CConversion::DescribeAllBut(CLocator& location, CRecord& record, bool gridLater)
{
  if (!location.IsValid())
  {
    record.SetInvalid();
    return false;
  }
  // Must be set before ReadThroughGrid, which replaces a grid-reference location with plain
  // numbers.
  record.ReadFromGrid = GetFormat(location) == LocatorFormatGridReference;
  record.ReadDatum = ReadThroughGrid(location);
  record.Valid = true;
  record.Error.clear();
  record.Latitude = location.GetLatitude();
  record.Longitude = location.GetLongitude();
  if (Needs(EFieldGroup::Decimal))
    location.WriteTextAs(LocatorFormatDecimal, Options.Places, record.Decimal);
  if (Needs(EFieldGroup::Dms))
    location.WriteTextAs(LocatorFormatDms, 0, record.Dms);
  // One projection serves the reference and the metres.
  record.GridDatum = EDatum::Helmert;
  // With OSTN15 deferred, Ngr and Grid keep the last record's values until FinishLookUps calls
  // DescribeOstn15Grid.
  if (Needs(EFieldGroup::Grid) && UsesOstn15())
  {
    if (!gridLater)
      DescribeOstn15Grid(record);
  }
  else if (Needs(EFieldGroup::Grid))
  {
    CEastingNorthing metres;
    record.Grid.reset();
    // The reference's text only when it is printed: many runs want the metres alone.
    const int onGrid = Needs(EField::Ngr)
                           ? GetGridReferenceAndMetres(location, Options.NgrDigits, record.Ngr,
                                                       metres.Easting, metres.Northing)
                           : location.GetGridMetres(metres.Easting, metres.Northing);
    // A zero return means the position lies off the grid, so Grid stays empty. Ngr is written only
    // on the Ngr branch.
    if (onGrid != 0)
      record.Grid = metres;
  }
  if (Needs(EFieldGroup::Range))
  {
    record.Path.reset();
    if (HomeIsSet)
    {
      CHomePath path;
      double range = 0.0;
      // Only this bearing is kept from the Home-to-location call; the range comes from the reverse
      // call.
      CPath(Home, location).GetRangeAndBearing(range, path.BearingDeg);
      // The back bearing is its own path's bearing: on a sphere it is not bearing + 180.
      CPath(location, Home).GetRangeAndBearing(path.RangeKm, path.BackBearingDeg);
      record.Range = RangeText(path.RangeKm, Options.Imperial);
      record.Path = path;
    }
  }
  if (Needs(EFieldGroup::Maidenhead))
    location.WriteTextAs(LocatorFormatMaidenhead, Options.LocatorLength, record.Maidenhead);
  DescribeGrids(record);
  DescribeSky(record);
  return true;
}

namespace
{
// Writes the first of the day's events of a kind, or an empty text when count is zero.
template <std::size_t N>
void FirstEvent(const std::array<UtcSeconds, N>& events, int count, std::string& text)
{
  text.clear();
  if (count > 0)
    text = UtcTimeText(events[0]);
}
} // namespace

// Places are needed for now and for home, and day events for day and for home, since home uses the
// location's moon-above spans. Both ephemerides are built from the run's one instant at the first
// location that needs them.
void CConversion::DescribeSky(CRecord& record)
{
  const bool now = Needs(EFieldGroup::SkyNow);
  const bool day = Needs(EFieldGroup::SkyDay);
  const bool home = Needs(EFieldGroup::SkyHome);
  if (!now && !day && !home)
    return;
  CSkyFields& sky = record.Sky;
  const double latitude = record.Latitude;
  const double longitude = record.Longitude;
  if (now || home)
  {
    if (!SkyNow)
      SkyNow = std::make_unique<CSkyInstant>(SkyInstant);
    sky.HasPlaces = true;
    sky.Sun = SkyNow->Place(ESkyBody::Sun, latitude, longitude);
    sky.Moon = SkyNow->Place(ESkyBody::Moon, latitude, longitude);
  }
  if (!day && !home)
    return;
  if (!SkyDay)
    SkyDay = std::make_unique<CSkyDay>(SkyInstant);
  const CPlaceDay events = SkyDay->Describe(latitude, longitude, Options.MoonWindowElevationDeg, false);
  if (day)
  {
    FirstEvent(events.Sun.Rises, events.Sun.RiseCount, sky.Sunrise);
    FirstEvent(events.Sun.Sets, events.Sun.SetCount, sky.Sunset);
    FirstEvent(events.Moon.Rises, events.Moon.RiseCount, sky.Moonrise);
    FirstEvent(events.Moon.Sets, events.Moon.SetCount, sky.Moonset);
  }
  // Cleared on every record, so a location with no common span shows none rather than the last
  // record's span.
  sky.MutualStart.clear();
  sky.MutualEnd.clear();
  if (!home || !HomeIsSet)
    return;
  const double homeLatitude = Home.GetLatitude();
  const double homeLongitude = Home.GetLongitude();
  // SkyNow is already built, because home also entered the places branch above.
  sky.HomeMoon = SkyNow->Place(ESkyBody::Moon, homeLatitude, homeLongitude);
  // Cached until SetHome resets it, since it depends only on Home and the instant.
  if (!HomeMoonSpans)
    HomeMoonSpans = SkyDay->MoonAbove(Options.MoonWindowElevationDeg, homeLatitude, homeLongitude);
  // Only the first span the moon shares at both ends is shown.
  const CMoonSpans common = CommonSpans(*HomeMoonSpans, events.MoonAbove);
  if (common.Count > 0)
  {
    sky.MutualStart = UtcTimeText(common.Spans[0].Start);
    sky.MutualEnd = UtcTimeText(common.Spans[0].End);
  }
}

void CConversion::DescribeGrids(CRecord& record)
{
  const double latitude = record.Latitude;
  const double longitude = record.Longitude;
  if (Needs(EFieldGroup::Utm))
  {
    // One UTM projection serves both the UTM text and MGRS.
    const CUtmPosition utm = UtmFromPosition(latitude, longitude);
    if (Needs(EField::Utm))
    {
      record.Utm = UtmText(utm);
      record.UtmReason = utm.Reason;
    }
    if (Needs(EField::Mgrs))
    {
      CGridText mgrs = MgrsFromUtm(utm, latitude);
      record.Mgrs = std::move(mgrs.Text);
      record.MgrsReason = std::move(mgrs.Reason);
    }
  }
  if (Needs(EFieldGroup::IrishGrid))
  {
    CGridText irish = IrishGridFromPosition(latitude, longitude, Options.NgrDigits);
    record.IrishGrid = std::move(irish.Text);
    record.IrishGridReason = std::move(irish.Reason);
  }
  if (Needs(EFieldGroup::Itm))
  {
    const CIrishGridMetres itm = ItmMetres(latitude, longitude);
    record.Itm.reset();
    record.ItmReason = itm.Reason;
    if (itm.Valid)
      record.Itm = CEastingNorthing{static_cast<int>(std::lround(itm.Easting)),
                               static_cast<int>(std::lround(itm.Northing))};
  }
  if (Needs(EFieldGroup::Ellipsoid))
  {
    record.Ellipsoid.reset();
    // Without Home the field stays empty, because it was reset just above.
    if (HomeIsSet)
    {
      const CEllipsoidPath path =
          EllipsoidPath(Home.GetLatitude(), Home.GetLongitude(), latitude, longitude);
      if (path.Valid)
        record.Ellipsoid = CHomePath{path.RangeKm, path.BearingDeg, path.BackBearingDeg};
    }
  }
}

void CConversion::ReopenTerrain(const std::string& directory)
{
  // The next height builds new sources from the directory. FineTiles survives, and the new
  // sources' skipped list starts empty, hence the zero count.
  Terrain.reset();
  SkippedTaken = 0;
  Options.TerrainDirectory = directory;
}

std::vector<CSkippedTile> CConversion::TakeSkippedTiles()
{
  // Returns only the tiles added since the last take: with 5 skipped and 3 already taken, it
  // returns 2 and the taken count becomes 5.
  if (!Terrain || Terrain->SkippedSoFar().size() == SkippedTaken)
    return {};
  const auto& skipped = Terrain->SkippedSoFar();
  std::vector<CSkippedTile> fresh(skipped.begin() + static_cast<std::ptrdiff_t>(SkippedTaken),
                                  skipped.end());
  SkippedTaken = skipped.size();
  return fresh;
}

void CConversion::LookUpHeight(CRecord& record)
{
  // Built at the first height and kept, with the shared FineTiles memo.
  if (!Terrain)
    Terrain = std::make_unique<CTerrainSources>(Options.TerrainDirectory, Options.TerrainReading,
                                                nullptr, FineTiles, EFolderStamp::NotTaken);
  record.HasHeight = false;
  record.HeightSource.clear();
  CTerrainHeight height = Terrain->GetHeight(record.Latitude, record.Longitude);
  // Only a land height counts as a height; HeightM is copied whatever the kind.
  record.HasHeight = height.Kind == EHeightKind::Land;
  record.HeightM = height.Metres;
  // Texts only when wanted: vorlane-cli often asks for height_m alone.
  if (Needs(EField::Height))
    record.Height = HeightText(height, !Options.Imperial);
  if (Needs(EField::HeightSource))
    record.HeightSource = std::move(height.Source);
}
