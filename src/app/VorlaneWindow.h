// CVorlaneWindow: every operation the window logic needs of a main window,
// on named controls. The Qt window and the plain-field window implement it,
// so the handlers run the same against either. Texts are 8-bit strings shown
// as plain text; nothing here fails or throws.
//
// The names of controls and handlers are the window's own, kept from its
// design so that the code and the form read alike:
//   BaseLocator   the input field; FORMAT the notation list above it
//   Sites         the site list shown for the "Site Name" notation
//   LatLonField   decimal degrees; OS6 the 6-digit National Grid reference;
//   Easting, Northing its metres; Maid8 the 8-character Maidenhead locator
//   Height        the terrain height; Metric/Imperial its unit buttons
//   HomeLatLon, HomeHeight, Range, Bearing, BackBearing  the Home panel
//   Lamp          the shape that turns green once Home is set
//   <Control><Event>  a handler: BaseLocatorChange (input changed, focused,
//   site clicked, unit clicked), FORMATChange, SetHomeClick, FormActivate;
//   About1Click, Help1Click, CloseClick serve the menu items About, Help and
//   Close (the "1" is the design's numbering of menu items).
#pragma once

#include <string>

// Edit fields.
enum class EEdit
{
  BaseLocator,
  LatLonField,
  Height,
  OS6,
  Easting,
  Northing,
  Maid8,
};

// Labels and group boxes with a caption.
enum class ECaption
{
  ResultPanel,
  HomeLatLon,
  HomeHeight,
  Range,
  Bearing,
  BackBearing,
};

// Controls whose visibility the logic reads or sets; About is the About box.
enum class EShown
{
  Sites,
  LatLonLabel,
  HeightLabel,
  HomeLatLon,
  HomeHeight,
  Range,
  Bearing,
  BackBearing,
  About,
  Ostn15Mark, // "OSTN15" beside the grid fields
};

enum class ERadio
{
  Metric,
  Imperial,
};

// Fill of the Home lamp: the system's inactive caption colour until Home is
// first set, then pure green.
enum class ELamp
{
  InactiveCaption,
  Lime,
};

class CVorlaneWindow
{
public:
  virtual ~CVorlaneWindow() = default;

  virtual std::string GetEditText(EEdit edit) const = 0;
  // Setting BaseLocator to a different text raises its change event, which
  // runs the conversion request again before this returns.
  virtual void SetEditText(EEdit edit, const std::string& text) = 0;
  virtual void SetCaption(ECaption control, const std::string& caption) = 0;
  // The text shown when the pointer rests on the field.
  virtual void SetToolTip(EEdit edit, const std::string& text) = 0;
  // Chosen item of FORMAT, -1 when none (also after typing into it).
  virtual int GetFormatIndex() const = 0;
  // Chooses an item from code; raises no change event.
  virtual void SetFormatIndex(int index) = 0;
  // Selected item of Sites, -1 when none.
  virtual int GetSitesIndex() const = 0;
  virtual void AppendSite(const std::string& name) = 0;
  virtual bool IsShown(EShown control) const = 0;
  virtual void SetShown(EShown control, bool shown) = 0;
  virtual bool IsChecked(ERadio button) const = 0;
  virtual void SetLamp(ELamp fill) = 0;
  // Modal, one OK button, titled "Vorlane"; returns when the user has closed it.
  virtual void ShowMessage(const std::string& message) = 0;
  // Opens the named help file at its contents.
  virtual void OpenHelp(const std::string& fileName) = 0;
  // The checkable menu item "OSTN15 National Grid"; its tool tip is plain text.
  virtual bool IsOstn15Checked() const = 0;
  virtual void SetOstn15Item(bool enabled, bool checked, const std::string& toolTip) = 0;
};
