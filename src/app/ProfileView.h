// CProfileView: every operation the profile logic needs of the Path Profile
// window, on named controls. The Qt window and the plain test view implement
// it, so the logic runs the same against either. Texts are 8-bit strings
// shown as plain text; nothing here fails or throws.
#pragma once

#include <string>

struct CProfile;

// The option fields, in the order the logic reads them.
enum class EProfileEdit
{
  HomeAntenna, // metres, or feet while SetHeightUnit says so
  OtherAntenna, // metres, or feet while SetHeightUnit says so
  Frequency, // MHz
  EarthFactor, // k
};

class CProfileView
{
public:
  virtual ~CProfileView() = default;

  virtual std::string GetEditText(EProfileEdit edit) const = 0;
  // Replaces the field's text without running the logic again.
  virtual void SetEditText(EProfileEdit edit, const std::string& text) = 0;
  // The unit the antenna height fields are labelled with: feet or metres.
  virtual void SetHeightUnit(bool feet) = 0;
  // Marks the field as holding a value that does not read, or clears the mark.
  virtual void MarkEdit(EProfileEdit edit, bool bad) = 0;
  // The verdict line above the plot; empty while no profile is drawn.
  virtual void SetVerdict(const std::string& text) = 0;
  // Draws the profile in km and m, or in miles and ft.
  virtual void ShowProfile(const CProfile& profile, bool imperial) = 0;
  // No drawing: the words stand in the plot's place.
  virtual void ShowWords(const std::string& words) = 0;
  // Whether the window is on screen: a hidden one is not computed for.
  virtual bool IsOnScreen() const = 0;
};
