// The main window's behaviour without any toolkit: the process-wide objects
// with their start-up and shutdown order, and every handler of the window,
// talking to it only through CVorlaneWindow. The conversion itself is
// CConversion's; the handlers decide what is written where, and when.
// Handlers report failure through the window's fields ("Invalid", "No Data",
// "Sea") and one message; the one exception that can pass through them, a
// malformed terrain header, is turned into a message box by RunGuarded, the
// window's edge.
#pragma once

#include "app/RequestListener.h"
#include "app/VorlaneWindow.h"
#include "convert/Conversion.h"
#include "convert/Notation.h"
#include "datum/Ostn15.h"
#include "locator/Locator.h"
#include "sites/SiteList.h"
#include "terrain/SkippedTile.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

inline const std::string ApplicationTitle = "Vorlane";
inline const std::string SiteFileName = "sites.dat";
inline const std::string HelpFileName = "vorlane.hlp";
inline const std::string SiteListMissingMessage = "Database Missing or Corrupt (sites.dat)";
// The Height field's tool tip: where the height came from, when there is one.
inline const std::string HeightHint = "Height above MSL from the terrain tiles";
inline const std::string HeightFromPrefix = "Height above MSL from ";
inline const std::string HeightFromNoTile = "Height above MSL: no terrain tile has this location";
// Followed by why the terrain folder cannot be listed, and the folder.
inline const std::string HeightFromNoFolder = "Height above MSL: ";
// One line per file in the terrain folder that is not used: name (reason).
inline const std::string HeightNotUsedPrefix = "Not used: ";
// Past this many such lines the rest are counted, so the tip stays on screen.
inline constexpr std::size_t HeightNotUsedMaxLines = 8;
// The tip's lines for the files passed over (the folder itself excepted:
// that is said in place of the source); empty when there are none.
std::string NotUsedTilesText(const std::vector<CSkippedTile>& skipped, const std::string& folder);

// Why there is no path from Home to turn a rotator along.
inline const std::string NoHomeReason = "set Home and enter a location";
inline const std::string NoLocationReason = "enter a valid location";
inline const std::string AtHomeReason = "the location is Home";
// Closer than this to Home a bearing names no direction.
inline constexpr double HomePathMinRangeKm = 0.001;

// The precision a picked location is written with in a notation (Maidenhead
// characters, grid reference digits, decimal places; the DMS layout is
// fixed): the coarsest that resolves resolutionM metres, never coarser than
// what the input gets when the notation is chosen.
int PickedInputPrecision(int format, double resolutionM);

// Items of FORMAT: the notations, whose index is their code, then the sites.
inline constexpr int FormatItemCount = 5;
inline constexpr int FormatSiteName = 4;
inline const char* const FormatItems[FormatItemCount] = {
    Notations[LocatorFormatMaidenhead].WindowItem,
    Notations[LocatorFormatGridReference].WindowItem,
    Notations[LocatorFormatDecimal].WindowItem,
    Notations[LocatorFormatDms].WindowItem,
    "Site Name ",
};

// The objects that live from start-up to shutdown. Members are made in the
// order declared and destroyed in reverse: SiteList, HomeLocator, HomeSet,
// TerrainDirectory. The logics of the windows read the terrain folder here.
class CProcessObjects
{
public:
  // siteFile is read now; a missing or unreadable file gives an empty list.
  explicit CProcessObjects(const std::string& siteFile = SiteFileName,
                           const std::string& terrainDirectory = ".");
  CProcessObjects(const CProcessObjects&) = delete;
  CProcessObjects& operator=(const CProcessObjects&) = delete;

  CSiteList SiteList;
  CLocator HomeLocator; // invalid until seeded or set
  bool HomeSet = false; // true once "Set as Home" has taken a valid location
  // The folder of the terrain tiles; each request reads it afresh.
  std::string TerrainDirectory;
};

class CVorlaneLogic
{
public:
  CVorlaneLogic(CVorlaneWindow& window, CProcessObjects& objects,
                const std::string& startupHelpFile = HelpFileName);

  // The conversion request: every result field from the input and notation.
  void BaseLocatorChange();
  // Notation chosen or typed by the user.
  void FORMATChange();
  // Main window activated; only the first activation does anything.
  void FormActivate();
  void SetHomeClick();
  // Home moved to a position from elsewhere (the GPS): the Home panel shows
  // it with its height, and the request runs again for the new range.
  void SetHomeAt(double latitude, double longitude);
  void About1Click();
  void CloseClick();
  void Help1Click();
  // Sites were added at the end of the site list file: the list is read
  // again and the new names join the list shown.
  void SitesAdded();

  // The OSTN15 menu item at start-up: candidates are where the grid file is
  // looked for, on whether the user last left it checked. The grid is read
  // now only when on; else the item is disabled when no candidate exists.
  void StartOstn15(const std::vector<std::string>& candidates, bool on);
  // The item checked or unchecked by the user: the grid is read at the first
  // check (once; a file that does not read disables the item with a
  // message), and the results shown follow the choice.
  void Ostn15Click();
  bool UsesOstn15() const { return Conversion.UsesOstn15(); }

  // Runs a handler; an exception escaping it ends it and is shown as a
  // message. Returns false when that happened.
  bool RunGuarded(void (CVorlaneLogic::*handler)());

  const std::string& GetHelpFile() const { return HelpFile; }
  // Handed down to the windows beside this one (the terrain folder).
  const CProcessObjects& GetObjects() const { return Objects; }

  // The great circle from the Home set now to the location of the last
  // request (the rotator's bearings). False with the reason, for the user,
  // when there is no Home, no valid location, or the location is Home.
  bool PathFromHome(CHomePath& path, std::string& why);

  // A location picked elsewhere to within resolutionM metres (a click on the
  // map) written into the input in the notation chosen, decimal degrees when
  // the site list is chosen, at PickedInputPrecision, and the request run as
  // if typed.
  void TypeLocation(double latitude, double longitude, double resolutionM);

  // Listeners hear of every request from now on, in the order added; each
  // must outlive the logic or be removed first.
  void AddListener(CRequestListener& listener);
  void RemoveListener(CRequestListener& listener);

private:
  // The site-name branch; leaves location invalid when there is no site.
  void ReadSelectedSite(CLocator& location);
  void WriteRange(const CRecord& record);
  void Notify();
  // Reads the grid once; false (the item disabled) when it is unusable.
  bool OpenGrid();
  void ShowOstn15Item(bool checked);
  // A location as the input writes it in a notation (OSTN15's grid
  // reference when that is in use and covers it).
  std::string InputText(CLocator& location, int format, int precision);

  CVorlaneWindow& Window;
  CProcessObjects& Objects;
  // Its units, Home and terrain folder are set afresh by each request.
  CConversion Conversion;
  // The last request's record: what listeners are given.
  CRecord Record;
  CConversion HomePathConversion;
  CRecord HomePathRecord;
  std::vector<std::string> GridCandidates;
  std::optional<COstn15> Grid; // read at the first use only
  bool RequestRun = false;     // the fields show a request's results
  std::string HelpFile;
  bool Activated = false;
  std::vector<CRequestListener*> Listeners;
};
