#include "app/VorlaneLogic.h"

#include "convert/Conversion.h"
#include "convert/ResultTexts.h"
#include "locator/LocatorConstants.h"

#include <cmath>
#include <exception>
#include <filesystem>

namespace
{
const std::string VorlaneCaption = "Vorlane";
// Precisions of the notation written into the input when it changes, and of
// Home's label. The fields' own are the conversion's defaults.
constexpr int HomeInputPrecision = 6;
constexpr int HomeLatLonPlaces = 8;
const std::string Ostn15ItemHint =
    "The National Grid through OSTN15, the Ordnance Survey's grid transformation (about 0.1 m)";

// The results the window has a field or a label for.
const std::vector<EField> WindowFields = {EField::Decimal,    EField::Easting, EField::Northing,
                                          EField::Maidenhead, EField::Ngr,     EField::Range,
                                          EField::BearingDeg, EField::BackBearingDeg,
                                          EField::Height,     EField::HeightSource};

// The great circle from Home alone, for the rotator.
const std::vector<EField> HomePathFields = {EField::RangeKm, EField::BearingDeg,
                                            EField::BackBearingDeg};

CConversionOptions WindowOptions()
{
  // One height per request: GTOPO30 read as it always was, fine tiles a few
  // posts at a time.
  CConversionOptions options;
  options.TerrainReading = ETerrainReading::PerRequest;
  return options;
}

// Ground metres of one degree of latitude, near enough for picking a precision.
constexpr double MetresPerDegree = 111320.0;
// The shortest texts a picked location is written with.
constexpr int LeastLocatorLength = HomeInputPrecision;
constexpr int MostLocatorLength = 12;
constexpr int LeastNgrDigits = HomeInputPrecision;
constexpr int MostNgrDigits = 10;
constexpr int LeastPlaces = HomeInputPrecision;
constexpr int MostPlaces = 7;
// Latitude steps of the locator's pairs after the field: 10, 1 degree, 2.5
// minutes, 15 seconds... (letters split 24 ways, digits 10).
constexpr double LocatorStepAfterPair(int pairs)
{
  double step = MaidenheadFieldLatStepDeg;
  for (int pair = 1; pair < pairs; ++pair)
    step /= pair % 2 == 1 ? 10.0 : 24.0;
  return step;
}
} // namespace

CProcessObjects::CProcessObjects(const std::string& siteFile, const std::string& terrainDirectory)
  : SiteList(siteFile), TerrainDirectory(terrainDirectory)
{
}

CVorlaneLogic::CVorlaneLogic(CVorlaneWindow& window, CProcessObjects& objects,
                             const std::string& startupHelpFile)
  : Window(window), Objects(objects), Conversion(WindowOptions(), WindowFields),
    HomePathConversion(WindowOptions(), HomePathFields), HelpFile(startupHelpFile)
{
}

void CVorlaneLogic::BaseLocatorChange()
{
  const int index = Window.GetFormatIndex();
  CLocator location;
  // What the request was, for the windows beside this one to name it by.
  Record.Input.clear();
  Record.HasName = false;
  if (IsNotation(index))
  {
    Window.SetShown(EShown::Sites, false);
    Window.SetCaption(ECaption::ResultPanel, VorlaneCaption);
    Record.Input = Window.GetEditText(EEdit::BaseLocator);
    location = ReadNotation(Record.Input, static_cast<ELocatorFormat>(index));
  }
  else if (index == FormatSiteName)
    ReadSelectedSite(location);

  RequestRun = true;
  if (!location.IsValid())
  {
    for (EEdit edit : {EEdit::Height, EEdit::LatLonField, EEdit::Maid8, EEdit::Easting,
                       EEdit::Northing, EEdit::OS6})
      Window.SetEditText(edit, InvalidText);
    if (Conversion.UsesOstn15())
      Window.SetShown(EShown::Ostn15Mark, false);
    Window.SetToolTip(EEdit::Height, HeightHint);
    Record.SetInvalid();
    Notify();
    return;
  }

  Conversion.SetImperial(Window.IsChecked(ERadio::Imperial));
  if (Objects.HomeSet)
    Conversion.SetHome(Objects.HomeLocator);
  else
    Conversion.ClearHome();
  CRecord& record = Record;
  Conversion.Describe(location, record);
  // Off the grid the metres read 0.
  Window.SetEditText(EEdit::LatLonField, record.Decimal);
  Window.SetEditText(EEdit::Easting, std::to_string(record.Grid ? record.Grid->Easting : 0));
  Window.SetEditText(EEdit::Northing, std::to_string(record.Grid ? record.Grid->Northing : 0));
  Window.SetEditText(EEdit::Maid8, record.Maidenhead);
  Window.SetEditText(EEdit::OS6, record.Ngr);
  // No mark where a point falls back to the Helmert shift.
  if (Conversion.UsesOstn15())
    Window.SetShown(EShown::Ostn15Mark, record.Grid && record.Datum() == EDatum::Ostn15);
  if (record.Path)
    WriteRange(record);
  Notify();
  // Last, and a malformed tile header leaves the field as it was. Each
  // request looks at the terrain folder afresh.
  Conversion.ReopenTerrain(Objects.TerrainDirectory);
  Conversion.LookUpHeight(record);
  Window.SetEditText(EEdit::Height, record.Height);
  std::string hint = HeightFromPrefix + record.HeightSource;
  const std::vector<CSkippedTile> skippedTiles = Conversion.TakeSkippedTiles();
  if (record.HeightSource.empty())
  {
    hint = HeightFromNoTile;
    // A folder that cannot be listed is the reason, not the location.
    for (const CSkippedTile& skipped : skippedTiles)
      if (skipped.File == Objects.TerrainDirectory)
        hint = HeightFromNoFolder + skipped.Reason + " (" + skipped.File + ")";
  }
  Window.SetToolTip(EEdit::Height, hint + NotUsedTilesText(skippedTiles, Objects.TerrainDirectory));
}

std::string NotUsedTilesText(const std::vector<CSkippedTile>& skipped, const std::string& folder)
{
  std::string text;
  std::size_t lines = 0;
  for (const CSkippedTile& tile : skipped)
  {
    if (tile.File == folder)
      continue;
    if (++lines <= HeightNotUsedMaxLines)
      text += "\n" + HeightNotUsedPrefix + tile.File + " (" + tile.Reason + ")";
  }
  if (lines > HeightNotUsedMaxLines)
    text += "\n" + HeightNotUsedPrefix + std::to_string(lines - HeightNotUsedMaxLines) + " more";
  return text;
}

void CVorlaneLogic::Notify()
{
  const bool homeSet = Objects.HomeSet && Objects.HomeLocator.IsValid();
  for (CRequestListener* listener : Listeners)
    listener->RequestDone(Record, homeSet ? &Objects.HomeLocator : nullptr);
}

bool CVorlaneLogic::PathFromHome(CHomePath& path, std::string& why)
{
  // The Home panel's labels may be older than Home or than the input: the
  // path is worked out afresh from both as they are now.
  if (!Objects.HomeSet || !Objects.HomeLocator.IsValid())
  {
    why = NoHomeReason;
    return false;
  }
  if (!RequestRun || !Record.Valid)
  {
    why = NoLocationReason;
    return false;
  }
  HomePathConversion.SetHome(Objects.HomeLocator);
  CLocator location = Record.Location();
  if (!HomePathConversion.Describe(location, HomePathRecord) || !HomePathRecord.Path)
  {
    why = NoLocationReason;
    return false;
  }
  if (HomePathRecord.Path->RangeKm < HomePathMinRangeKm)
  {
    why = AtHomeReason;
    return false;
  }
  path = *HomePathRecord.Path;
  return true;
}

void CVorlaneLogic::AddListener(CRequestListener& listener) { Listeners.push_back(&listener); }

void CVorlaneLogic::RemoveListener(CRequestListener& listener)
{
  std::erase(Listeners, &listener);
}

void CVorlaneLogic::ReadSelectedSite(CLocator& location)
{
  if (Objects.SiteList.GetCount() == 0)
  {
    Window.ShowMessage(SiteListMissingMessage);
    return;
  }
  if (!Window.IsShown(EShown::Sites))
    Window.SetShown(EShown::Sites, true);
  const CPoint site = Objects.SiteList.GetPoint(Window.GetSitesIndex());
  Window.SetCaption(ECaption::ResultPanel, site.GetName());
  Record.Name = site.GetName();
  Record.Input = Record.Name;
  Record.HasName = true;
  location = SiteLocation(site);
}

void CVorlaneLogic::WriteRange(const CRecord& record)
{
  Window.SetCaption(ECaption::Range, "Range " + record.Range);
  Window.SetCaption(ECaption::Bearing, "Bearing " + BearingText(record.Path->BearingDeg) + " deg");
  Window.SetCaption(ECaption::BackBearing,
                    "Back " + BearingText(record.Path->BackBearingDeg) + " deg");
  for (EShown label : {EShown::Range, EShown::Bearing, EShown::BackBearing})
    Window.SetShown(label, true);
}

void CVorlaneLogic::FORMATChange()
{
  BaseLocatorChange();
  const int index = Window.GetFormatIndex();
  if (index > LocatorFormatDms)
    return;
  // Home's grid reference as the grid fields write it, so it reads back to Home.
  Window.SetEditText(EEdit::BaseLocator, InputText(Objects.HomeLocator, index, HomeInputPrecision));
}

std::string CVorlaneLogic::InputText(CLocator& location, int format, int precision)
{
  if (format == LocatorFormatGridReference && Conversion.UsesOstn15() && location.IsValid())
  {
    const CGridReferenceText text =
        Grid->WriteGridReference(location.GetLatitude(), location.GetLongitude(), precision);
    if (text.Datum == EDatum::Ostn15)
      return text.Text;
  }
  return location.GetTextAs(format, precision);
}

void CVorlaneLogic::TypeLocation(double latitude, double longitude, double resolutionM)
{
  CLocator location(latitude, longitude);
  if (!location.IsValid())
    return;
  int format = Window.GetFormatIndex();
  if (!IsNotation(format))
  {
    format = LocatorFormatDecimal;
    Window.SetFormatIndex(format);
  }
  const std::string text = InputText(location, format, PickedInputPrecision(format, resolutionM));
  // The same text raises no change event: the request runs all the same.
  if (text == Window.GetEditText(EEdit::BaseLocator))
    BaseLocatorChange();
  else
    Window.SetEditText(EEdit::BaseLocator, text);
}

void CVorlaneLogic::StartOstn15(const std::vector<std::string>& candidates, bool on)
{
  GridCandidates = candidates;
  if (on)
  {
    if (OpenGrid())
    {
      Conversion.SetDatum(EDatum::Ostn15, &*Grid);
      ShowOstn15Item(true);
    }
    return;
  }
  // Only a file that exists is worth reading when the item is first checked.
  for (const std::string& candidate : GridCandidates)
  {
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error))
    {
      ShowOstn15Item(false);
      return;
    }
  }
  // Cheap: with no file there is nothing to read, only the paths to name.
  OpenGrid();
}

void CVorlaneLogic::Ostn15Click()
{
  const bool on = Window.IsOstn15Checked();
  if (on && !OpenGrid())
  {
    Window.ShowMessage(Grid->GetError());
    return;
  }
  Conversion.SetDatum(on ? EDatum::Ostn15 : EDatum::Helmert, on ? &*Grid : nullptr);
  ShowOstn15Item(on);
  if (!on)
    Window.SetShown(EShown::Ostn15Mark, false);
  // The fields follow the choice at once; before any request they stay empty.
  if (RequestRun)
    BaseLocatorChange();
}

bool CVorlaneLogic::OpenGrid()
{
  if (!Grid)
    Grid.emplace(GridCandidates);
  if (Grid->IsAvailable())
    return true;
  Window.SetOstn15Item(false, false, Grid->GetError());
  return false;
}

void CVorlaneLogic::ShowOstn15Item(bool checked)
{
  const std::string where = Grid ? " (" + Grid->GetPath() + ")" : std::string();
  Window.SetOstn15Item(true, checked, Ostn15ItemHint + where);
}

void CVorlaneLogic::FormActivate()
{
  if (Activated)
    return;
  Activated = true;
  const int count = Objects.SiteList.GetCount();
  for (int i = 0; i < count; ++i)
    Window.AppendSite(Objects.SiteList.GetPoint(i).GetName());
  Window.SetFormatIndex(FormatSiteName);
  Window.SetShown(EShown::Sites, true);
  if (count > 0)
  {
    const CPoint first = Objects.SiteList.GetPoint(0);
    Objects.HomeLocator = CLocator(first.GetLatitude(), first.GetLongitude());
  }
}

void CVorlaneLogic::SitesAdded()
{
  const int shown = Activated ? Objects.SiteList.GetCount() : 0;
  Objects.SiteList.Reload();
  // Before the first activation, FormActivate lists them all.
  if (!Activated)
    return;
  for (int i = shown; i < Objects.SiteList.GetCount(); ++i)
    Window.AppendSite(Objects.SiteList.GetPoint(i).GetName());
}

void CVorlaneLogic::SetHomeClick()
{
  // Home is the location as displayed, read back by the record's own strict
  // reader. With no valid location on screen nothing changes at all.
  const CLocator home = HomeFromDecimalText(Window.GetEditText(EEdit::LatLonField));
  if (!home.IsValid())
    return;
  Objects.HomeLocator = home;
  Window.SetCaption(ECaption::HomeLatLon,
                    Objects.HomeLocator.GetTextAs(LocatorFormatDecimal, HomeLatLonPlaces));
  Window.SetCaption(ECaption::HomeHeight, Window.GetEditText(EEdit::Height));
  for (EShown label : {EShown::LatLonLabel, EShown::HeightLabel, EShown::HomeLatLon,
                       EShown::HomeHeight})
    Window.SetShown(label, true);
  Window.SetLamp(ELamp::Lime);
  Objects.HomeSet = true;
  // The windows beside this one draw from Home: they hear of the new one now,
  // not at the next request.
  if (RequestRun)
    Notify();
}

void CVorlaneLogic::SetHomeAt(double latitude, double longitude)
{
  CLocator home(latitude, longitude);
  if (!home.IsValid())
    return;
  Objects.HomeLocator = home;
  Objects.HomeSet = true;
  Window.SetCaption(ECaption::HomeLatLon, home.GetTextAs(LocatorFormatDecimal, HomeLatLonPlaces));
  HomePathConversion.ClearHome();
  HomePathConversion.SetImperial(Window.IsChecked(ERadio::Imperial));
  HomePathConversion.ReopenTerrain(Objects.TerrainDirectory);
  HomePathConversion.Describe(home, HomePathRecord);
  HomePathConversion.LookUpHeight(HomePathRecord);
  HomePathConversion.TakeSkippedTiles(); // the location's request says those
  Window.SetCaption(ECaption::HomeHeight, HomePathRecord.Height);
  for (EShown label : {EShown::LatLonLabel, EShown::HeightLabel, EShown::HomeLatLon, EShown::HomeHeight})
    Window.SetShown(label, true);
  Window.SetLamp(ELamp::Lime);
  if (RequestRun)
    BaseLocatorChange();
}

void CVorlaneLogic::About1Click() { Window.SetShown(EShown::About, true); }

void CVorlaneLogic::CloseClick() { Window.SetShown(EShown::About, false); }

void CVorlaneLogic::Help1Click()
{
  HelpFile = HelpFileName;
  Window.OpenHelp(HelpFile);
}

bool CVorlaneLogic::RunGuarded(void (CVorlaneLogic::*handler)())
{
  try
  {
    (this->*handler)();
    return true;
  }
  catch (const std::exception& error)
  {
    Window.ShowMessage(error.what());
    return false;
  }
}

int PickedInputPrecision(int format, double resolutionM)
{
  const double resolution = std::isfinite(resolutionM) && resolutionM > 0.0 ? resolutionM : 0.0;
  switch (format)
  {
  case LocatorFormatMaidenhead:
  {
    int length = LeastLocatorLength;
    while (length < MostLocatorLength && LocatorStepAfterPair(length / 2) * MetresPerDegree > resolution)
      length += 2;
    return length;
  }
  case LocatorFormatGridReference:
  {
    int digits = LeastNgrDigits;
    while (digits < MostNgrDigits && std::pow(10.0, 5 - digits / 2) > resolution)
      digits += 2;
    return digits;
  }
  case LocatorFormatDecimal:
  {
    int places = LeastPlaces;
    while (places < MostPlaces && std::pow(10.0, -places) * MetresPerDegree > resolution)
      ++places;
    return places;
  }
  default: return 0;
  }
}
