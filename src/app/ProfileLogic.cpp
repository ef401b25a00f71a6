/*
 * Holds the Path Profile window's logic. Follow stores the last request's location, Home and name,
 * and computes only while the view is on screen. Recompute first brings the antenna fields into
 * the unit the main window's buttons select. It then reads and marks every field, and checks the
 * request, Home and the location in that order before it builds a profile. The terrain reader is
 * kept between computations and built afresh when the folder path or its tiles change, or after a
 * header error. A result reaches the view as a verdict sentence and a profile; any refusal clears
 * the verdict and puts words in the plot's place.
 */
#include "app/ProfileLogic.h"

#include "app/VorlaneLogic.h"
#include "app/VorlaneWindow.h"
#include "locator/TextScan.h"
#include "locator/Units.h"
#include "terrain/GTOPO30.h"
#include "terrain/TerrainSources.h"

#include <charconv>
#include <cmath>

namespace
{
// Distances show to 0.1 in the verdict and to 0.01 in the read-out; Fresnel shares and heights
// typed back show to 0.01.
constexpr int KmDecimals = 1;
constexpr int ShareDecimals = 2;
constexpr int ReadOutKmDecimals = 2;
constexpr int HeightDecimals = 2;
// Longer names are cut in the verdict: it stays one short line.
constexpr std::size_t MaxNameBytes = 40;

// Fixed decimals, no locale.
std::string Number(double value, int decimals)
{
  // When the text does not fit the buffer, to_chars reports an error and the result is an empty
  // string, never a truncated one.
  char buffer[64];
  const auto [end, code] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return code == std::errc() ? std::string(buffer, end) : std::string();
}

// Pairs each view control with the option it feeds. The order of this array is the order the
// fields are read, so the refusal reported is the earliest bad field in this list.
const struct
{
  EProfileEdit Edit;
  EProfileField Field;
} Fields[] = {
    {EProfileEdit::HomeAntenna, EProfileField::HomeAntenna},
    {EProfileEdit::OtherAntenna, EProfileField::OtherAntenna},
    {EProfileEdit::Frequency, EProfileField::Frequency},
    {EProfileEdit::EarthFactor, EProfileField::EarthFactor},
};

bool IsHeight(EProfileField field)
{
  return field == EProfileField::HomeAntenna || field == EProfileField::OtherAntenna;
}

// A height typed back into a field: to the centimetre (or 0.01 ft), no
// trailing zeros.
std::string HeightText(double value)
{
  // The '.' test also covers the empty text of a failed conversion, on which back() could not be
  // called.
  std::string text = Number(value, HeightDecimals);
  if (text.find('.') != std::string::npos)
  {
    // Example: 3.50 loses its trailing zero and becomes "3.5"; 10.00 becomes "10.", and the dot is
    // then dropped, giving "10".
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.')
      text.pop_back();
  }
  return text;
}

// The location as the verdict names it: without blanks around it, cut on a
// character's boundary when long.
std::string VerdictName(const std::string& name)
{
  // A name that is empty or only blanks becomes "the location".
  std::string text(TrimAsciiBlanks(name));
  if (text.empty())
    return "the location";
  if (text.size() <= MaxNameBytes)
    return text;
  std::size_t cut = MaxNameBytes;
  // Steps back over UTF-8 continuation bytes (10xxxxxx), so the cut never splits a character. If
  // byte 40 is the second byte of a two-byte letter, cut becomes 39 and the whole letter is
  // dropped before the "...".
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
    --cut;
  return text.substr(0, cut) + "...";
}

// A refused option as a sentence: "The frequency must be a positive number."
// Only "the" is capitalised: k is a symbol and keeps its case.
std::string Sentence(const CProfileOptionError& error)
{
  std::string text = error.Text();
  // Only a lower-case "the " at the very start is raised to "The"; any other text keeps its case.
  if (text.starts_with("the "))
    text[0] = 'T';
  return text + ".";
}
} // namespace

// Indexes Samples with profile.Worst unchecked, so the profile needs samples and a Worst that is
// one of their indices.
std::string ProfileVerdictSentence(const CProfile& profile, const std::string& to, bool imperial)
{
  // Both factors are 1 in metric units, so the same expressions serve both systems.
  const double perKm = imperial ? MilesPerKilometre : 1.0;
  const double perMetre = imperial ? FeetPerMetre : 1.0;
  const std::string km = imperial ? "miles" : "km";
  const std::string m = imperial ? "ft" : "m";
  const CProfileSample& worst = profile.Samples[static_cast<std::size_t>(profile.Worst)];
  std::string text;
  switch (profile.Verdict)
  {
  case EProfileVerdict::Clear: text = "Clear"; break;
  case EProfileVerdict::FresnelObstructed: text = "Fresnel obstructed"; break;
  case EProfileVerdict::Blocked: text = "Blocked"; break;
  }
  text += " from Home to " + VerdictName(to);
  const std::string at = Number(worst.DistanceKm * perKm, KmDecimals) + " " + km;
  // A negative clearance means terrain above the line of sight, and it is reported as a positive
  // rise. Example: a ClearanceM of -12.4 reads "the terrain rises 12 m".
  if (worst.ClearanceM < 0.0)
    text += ": the terrain rises " + Number(-worst.ClearanceM * perMetre, 0) + " " + m +
            " above the line of sight at " + at;
  else
    text += ": the worst clearance is " + Number(worst.ClearanceM * perMetre, 0) + " " + m +
            " at " + at;
  // When the worst sample has no Fresnel share (NaN), the share clause is left out.
  if (!std::isnan(worst.ClearanceShare))
    text += ", " + Number(worst.ClearanceShare, ShareDecimals) +
            " of the first Fresnel radius (0.6 needed)";
  text += ". Path " + Number(profile.LengthKm * perKm, KmDecimals) + " " + km + ".";
  if (profile.Incomplete)
    text += " Incomplete: some points have no terrain height and are drawn at sea level.";
  return text;
}

std::string ProfileReadOut(const CProfileSample& s, bool imperial)
{
  const double perKm = imperial ? MilesPerKilometre : 1.0;
  const double perMetre = imperial ? FeetPerMetre : 1.0;
  const std::string km = imperial ? "mi" : "km";
  const std::string m = imperial ? "ft" : "m";
  // HasHeight is tested before Sea, so a sample with no height reads "no height" whatever its Sea
  // flag.
  const std::string ground = !s.HasHeight ? "no height"
                             : s.Sea      ? "sea"
                                          : Number(s.TerrainM * perMetre, 0) + " " + m;
  // The read-out uses the short "mi", where the verdict writes "miles".
  std::string text = Number(s.DistanceKm * perKm, ReadOutKmDecimals) + " " + km + ": ground " +
                     ground + ", clearance " + Number(s.ClearanceM * perMetre, 0) + " " + m;
  if (!std::isnan(s.ClearanceShare))
    text += " (" + Number(s.ClearanceShare, ShareDecimals) + " of the Fresnel radius)";
  return text;
}

CProfileLogic::CProfileLogic(CProfileView& view, const CVorlaneWindow& units,
                             const CProcessObjects& objects)
  : View(view), Units(units), Objects(objects)
{
}

CProfileLogic::~CProfileLogic() = default;

// The request is stored even while the window is hidden, so a later Recompute when the window is
// shown draws it.
void CProfileLogic::Follow(const CLocator& location, const std::optional<CLocator>& home,
                           const std::string& name)
{
  Location = location;
  Name = name;
  Home = home;
  HaveRequest = true;
  if (View.IsOnScreen())
    Recompute();
}

CProfileOptionError CProfileLogic::ReadFields(CProfileOptions& options)
{
  // A default-constructed error stands for no refusal.
  CProfileOptionError first;
  const EHeightUnit heights = HeightsInFeet ? EHeightUnit::Feet : EHeightUnit::Metres;
  for (const auto& field : Fields)
  {
    const CProfileOptionError error =
        ReadProfileOption(field.Field, View.GetEditText(field.Edit), options, heights);
    // Every field is marked, so a second bad field shows its mark even though only the first
    // refusal is returned.
    View.MarkEdit(field.Edit, error.IsError());
    if (error.IsError() && !first.IsError())
      first = error;
  }
  return first;
}

// Stops at the first refusal without marking anything; options may then hold the fields read
// before it.
CProfileOptionError CProfileLogic::CurrentOptions(CProfileOptions& options) const
{
  const EHeightUnit heights = HeightsInFeet ? EHeightUnit::Feet : EHeightUnit::Metres;
  for (const auto& field : Fields)
    if (const CProfileOptionError error =
            ReadProfileOption(field.Field, View.GetEditText(field.Edit), options, heights);
        error.IsError())
      return error;
  return {};
}

// Each height is read in the old unit into metres and written back in the new one. Example: 10 ft
// gives 3.048 m, which switching to metres writes as "3.05"; 3 m switched to feet becomes "9.84".
void CProfileLogic::ShowHeightsIn(bool feet)
{
  const EHeightUnit from = HeightsInFeet ? EHeightUnit::Feet : EHeightUnit::Metres;
  for (const auto& field : Fields)
  {
    if (!IsHeight(field.Field))
      continue;
    // A text that does not read stays as typed, to be read in the new unit.
    CProfileOptions read;
    if (ReadProfileOption(field.Field, View.GetEditText(field.Edit), read, from).IsError())
      continue;
    const double metres = field.Field == EProfileField::HomeAntenna ? read.HomeAntennaM
                                                                    : read.OtherAntennaM;
    View.SetEditText(field.Edit, HeightText(feet ? metres * FeetPerMetre : metres));
  }
  // Set only after the loop, because every read above uses the old unit.
  HeightsInFeet = feet;
  View.SetHeightUnit(feet);
}

void CProfileLogic::ShowWords(const std::string& words)
{
  // Clearing the verdict keeps a stale sentence from standing beside the words.
  View.SetVerdict("");
  View.ShowWords(words);
}

void CProfileLogic::Recompute()
{
  // The unit buttons are read afresh on each computation, so a change there also converts the
  // antenna fields.
  const bool imperial = Units.IsChecked(ERadio::Imperial);
  if (imperial != HeightsInFeet)
    ShowHeightsIn(imperial);
  // Refusals in this order: the fields first, so a bad one is marked at once.
  CProfileOptions options;
  if (const CProfileOptionError refused = ReadFields(options); refused.IsError())
    return ShowWords(Sentence(refused));
  if (!HaveRequest)
    return ShowWords(NoLocationWords);
  if (!Home)
    return ShowWords(NoHomeWords);
  if (!Location.IsValid())
    return ShowWords(InvalidLocationWords);

  try
  {
    // The tiles once read stay cached while the folder stays as it was:
    // tiles added, removed or changed since count at once, as in the main
    // window.
    if (!Terrain || TerrainFolder != Objects.TerrainDirectory || Terrain->FolderChanged())
    {
      // The old reader is released before the new one is made, so the two are never held together.
      Terrain.reset();
      Terrain = std::make_unique<CTerrainSources>(Objects.TerrainDirectory, ETerrainReading::Cached);
      TerrainFolder = Objects.TerrainDirectory;
    }
    CProfileOptionError refused;
    // On false, refused holds the reason, worded as a sentence like the field refusals.
    if (!ComputeProfile(*Home, Location, options, *Terrain, Profile, refused))
      return ShowWords(Sentence(refused));
  }
  catch (const CTerrainHeaderError& headerError)
  {
    // Read afresh next time: the header may be mended.
    Terrain.reset();
    // The header error's own message is shown as the words.
    return ShowWords(headerError.what());
  }

  // The verdict names the location with the name the request gave.
  View.SetVerdict(ProfileVerdictSentence(Profile, Name, imperial));
  View.ShowProfile(Profile, imperial);
}
