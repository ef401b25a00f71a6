// The window's own decimal and degrees-minutes-seconds readings on arbitrary
// text, then the whole conversion request for that text in every notation of
// the window (with the sample site list and demo tile), with and without Home.
// The tile folder holds the demo tile behind links and, at the names of the
// catalogue tiles tried before it, special files that must count as missing.
#include "FuzzFiles.h"
#include "app/VorlaneLogic.h"
#include "convert/InputForms.h"
#include "locator/Locator.h"
#include "support/PlainWindow.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace
{
// Everything a valid location puts on screen, so the writers run on whatever
// the readings produced.
void WriteEverything(double latitude, double longitude)
{
  CLocator location(latitude, longitude);
  if (location.IsValid())
    FUZZ_CHECK(std::isfinite(latitude) && std::isfinite(longitude));
  for (int writer = 0; writer <= 3; ++writer)
    (void)location.GetTextAs(writer, 8);
  (void)location.GetEasting();
  (void)location.GetNorthing();
}

bool IsHeightText(const std::string& text)
{
  if (text == "No Data" || text == "Sea")
    return true;
  return text.ends_with(" m") || text.ends_with(" ft");
}

void CheckFields(const CPlainWindow& window)
{
  const std::string latLon = window.GetEditText(EEdit::LatLonField);
  const std::string height = window.GetEditText(EEdit::Height);
  if (latLon == "Invalid")
  {
    // An invalid location blanks all six fields, never some of them.
    for (EEdit edit : {EEdit::Height, EEdit::Maid8, EEdit::Easting, EEdit::Northing, EEdit::OS6})
      FUZZ_CHECK(window.GetEditText(edit) == "Invalid");
  }
  else
  {
    FUZZ_CHECK(IsHeightText(height));
    FUZZ_CHECK(window.GetEditText(EEdit::Maid8).size() == 8);
  }
  // The only message the window shows of its own; a terrain header error
  // cannot arise with the demo tile.
  for (const std::string& message : window.Messages)
    FUZZ_CHECK(message == SiteListMissingMessage);
}

// The demo tile through links, and a broken tile file at every other name of
// the first catalogue tiles: positions in Britain, Europe and the far north
// ask for those before they find no tile.
const std::string& TileFolder()
{
  static const CFuzzFolder folder("vorlane-fuzz-window-tiles");
  static const bool made = [] {
    for (const char* extension : {".HDR", ".DEM"})
      std::filesystem::create_symlink(std::string(VORLANE_DATA_DIR "/W140N90") + extension,
                                      folder.File(std::string("W140N90") + extension));
    const std::uint8_t none = 0;
    const struct
    {
      const char* Name;
      EFuzzEntry Entry;
    } broken[] = {
        {"UKMAP.HDR", EFuzzEntry::DanglingLink}, {"UKMAP.DEM", EFuzzEntry::Regular},
        {"EUModified.HDR", EFuzzEntry::Regular}, {"EUModified.DEM", EFuzzEntry::Fifo},
        {"W020N90.HDR", EFuzzEntry::Folder},     {"W020N90.DEM", EFuzzEntry::Folder},
        {"W180N90.HDR", EFuzzEntry::Fifo},       {"W180N90.DEM", EFuzzEntry::LinkToFolder},
    };
    for (const auto& entry : broken)
      folder.Place(entry.Name, entry.Entry, &none, 0);
    return true;
  }();
  (void)made;
  return folder.Dir();
}

CProcessObjects& Objects()
{
  static CProcessObjects objects(VORLANE_DATA_DIR "/sites.dat", TileFolder());
  return objects;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);

  double latitude = 0.0;
  double longitude = 0.0;
  ReadDecimalForm(text, latitude, longitude);
  WriteEverything(latitude, longitude);
  ReadDmsForm(text, latitude, longitude);
  WriteEverything(latitude, longitude);

  CProcessObjects& objects = Objects();
  for (int format = -1; format <= FormatSiteName; ++format)
  {
    // Each notation starts from a fresh window and no Home, so that one
    // input always runs the same way.
    objects.HomeLocator = CLocator();
    objects.HomeSet = false;
    CPlainWindow window;
    CVorlaneLogic logic(window, objects);
    window.Attach(&logic);
    logic.FormActivate();
    window.SitesIndex = static_cast<int>(size % 40) - 2; // past either end of the list too
    window.ChooseFormat(format);
    window.TypeBaseLocator(text);
    logic.RunGuarded(&CVorlaneLogic::BaseLocatorChange);
    CheckFields(window);

    logic.RunGuarded(&CVorlaneLogic::SetHomeClick);
    window.ClickUnit(false);
    CheckFields(window);
    window.TypeBaseLocator(text + " ");
    CheckFields(window);
  }
  return 0;
}
