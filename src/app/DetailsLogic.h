// The Details window's behaviour without any toolkit: it follows every
// conversion request, keeping the last location and Home, and while the
// window is on screen writes each detail into its field (CDetails' texts),
// with the reason as the field's hint when it reads "Invalid". It talks to
// the window only through CDetailsView; nothing here fails.
#pragma once

#include "app/DetailsText.h"
#include "app/RequestListener.h"
#include "locator/Locator.h"

#include <string>

// The details, in the order the window shows them.
enum class EDetail
{
  Utm,
  Mgrs,
  IrishGrid,
  ItmEasting,
  ItmNorthing,
  Range,
  Bearing,
  BackBearing,
};
inline constexpr int DetailCount = static_cast<int>(EDetail::BackBearing) + 1;

class CDetailsView
{
public:
  virtual ~CDetailsView() = default;
  // The field's text and its hint (empty for none); both plain text.
  virtual void SetDetail(EDetail detail, const std::string& text, const std::string& why) = 0;
  virtual bool IsOnScreen() const = 0;
  // Whether the main window shows miles.
  virtual bool IsImperial() const = 0;
};

class CDetailsLogic : public CRequestListener
{
public:
  explicit CDetailsLogic(CDetailsView& view) : View(view) {}

  void RequestDone(const CRecord& record, const CLocator* home) override;
  // The window has just been shown: its fields from the last request.
  void Shown() { Refresh(); }

private:
  void Refresh();

  CDetailsView& View;
  CDetails Details;
  CLocator Location;
  CLocator Home;
  bool HasHome = false;
};
