/*
 * Keeps the latest location and Home from each conversion request and writes the detail texts into
 * the view. This happens at once when the view is on screen, and otherwise when it is next shown.
 */
#include "app/DetailsLogic.h"

#include "convert/Conversion.h"

void CDetailsLogic::RequestDone(const CRecord& record, const CLocator* home)
{
  Location = record.Location();
  HasHome = home != nullptr;
  if (home)
    Home = *home;
  if (View.IsOnScreen())
    Refresh();
}

void CDetailsLogic::Refresh()
{
  CDetailTexts texts;
  Details.Describe(Location, HasHome ? &Home : nullptr, View.IsImperial(), texts);
  const std::string* values[DetailCount] = {&texts.Utm,        &texts.Mgrs,        &texts.IrishGrid,
                                            &texts.ItmEasting, &texts.ItmNorthing, &texts.Range,
                                            &texts.Bearing,    &texts.BackBearing};
  // The Irish Grid and both ITM fields share one reason. The geodesic fields have none, so they
  // never carry a hint.
  const std::string* reasons[DetailCount] = {&texts.UtmWhy,   &texts.MgrsWhy,  &texts.IrishWhy,
                                             &texts.IrishWhy, &texts.IrishWhy, nullptr,
                                             nullptr,         nullptr};
  for (int i = 0; i < DetailCount; ++i)
  {
    const bool invalid = reasons[i] != nullptr && *values[i] == "Invalid";
    View.SetDetail(static_cast<EDetail>(i), *values[i], invalid ? *reasons[i] : std::string());
  }
}
