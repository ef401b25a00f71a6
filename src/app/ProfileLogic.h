// The Path Profile window's behaviour without any toolkit: which refusal is
// shown when (bad options, no request, no Home, an invalid location, a tile
// header that cannot be read), the terrain reader kept while the process's
// terrain folder stays unchanged, the verdict sentence and the read-out of a sample.
// It talks to the window only through CProfileView and reads the unit
// buttons of the main window; with imperial units the antenna heights are
// typed in feet (kept in metres). Failures are words in the view; a malformed
// tile header is caught here, so nothing passes out of it.
#pragma once

#include "app/ProfileView.h"
#include "app/RequestListener.h"
#include "convert/Conversion.h"
#include "locator/Locator.h"
#include "paths/Profile.h"

#include <memory>
#include <optional>
#include <string>

class CProcessObjects;
class CTerrainSources;
class CVorlaneWindow;

inline const std::string NoLocationWords = "No location yet.";
inline const std::string NoHomeWords = "Home is not set: choose a location and press Set as Home.";
inline const std::string InvalidLocationWords =
    "The location is invalid: there is no path to draw.";

// The verdict in words, naming both ends (to is the location's name or text,
// cut when long; empty: "the location"), in km and m or miles and ft:
// "Clear from Home to IO91WM: the worst clearance is 10 m at 0.0 km. Path 0.0 km."
std::string ProfileVerdictSentence(const CProfile& profile, const std::string& to, bool imperial);

// One sample read out: "12.34 km: ground 305 m, clearance 41 m (0.52 of the
// Fresnel radius)".
std::string ProfileReadOut(const CProfileSample& sample, bool imperial);

class CProfileLogic : public CRequestListener
{
public:
  // units is the main window, asked which unit button is checked; objects
  // holds the terrain folder. Both outlive the logic.
  CProfileLogic(CProfileView& view, const CVorlaneWindow& units, const CProcessObjects& objects);
  ~CProfileLogic() override;
  CProfileLogic(const CProfileLogic&) = delete;
  CProfileLogic& operator=(const CProfileLogic&) = delete;

  void RequestDone(const CRecord& record, const CLocator* home) override
  {
    Follow(record.Location(), home != nullptr ? std::optional<CLocator>(*home) : std::nullopt,
           record.HasName ? record.Name : record.Input);
  }
  // A request ended at location (invalid when it gave none), with Home when
  // set; computed at once when the window is on screen. name (the site's, or
  // the text typed) names the location in the verdict.
  void Follow(const CLocator& location, const std::optional<CLocator>& home,
              const std::string& name = "");
  // Computes and shows again from the last request and the fields (the
  // window shown, a field or the units changed).
  void Recompute();

  // The options as the fields hold them now, marking nothing: for the other
  // windows that compute paths with them. The first that does not read.
  CProfileOptionError CurrentOptions(CProfileOptions& options) const;

  // The profile last shown; empty before the first.
  const CProfile& GetProfile() const { return Profile; }

private:
  // Reads every field, marking each that does not read; the first refusal.
  CProfileOptionError ReadFields(CProfileOptions& options);
  // Rewrites the antenna heights that read in the other unit, and relabels them.
  void ShowHeightsIn(bool feet);
  void ShowWords(const std::string& words);

  CProfileView& View;
  const CVorlaneWindow& Units;
  const CProcessObjects& Objects;
  CLocator Location;
  std::optional<CLocator> Home;
  std::string Name;
  bool HaveRequest = false;
  // The unit the antenna fields hold: metres as the window starts.
  bool HeightsInFeet = false;
  // Kept, with the tiles it has read, while the terrain folder stays and
  // holds the same tiles.
  std::unique_ptr<CTerrainSources> Terrain;
  std::string TerrainFolder; // the folder Terrain reads
  CProfile Profile;
};
