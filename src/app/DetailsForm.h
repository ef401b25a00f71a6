// TDetailsForm: the "Details" window beside the main one. It follows every
// conversion request and shows, for the request's location, UTM, MGRS, the
// Irish Grid and ITM, and the WGS84 geodesic from Home (CDetails), each in
// a read-only field that can be selected and copied, units in the text. The
// range is in km or miles as the main window's unit buttons say. A value that
// reads "Invalid" gives its reason as the field's tooltip. Made hidden with
// the main window, so it knows the location when it opens; while hidden it
// only keeps the last location, and computes when shown and on each request.
#pragma once

#include "app/DetailsText.h"
#include "app/RequestListener.h"
#include "locator/Locator.h"

#include <QWidget>

#include <functional>
#include <memory>

class CVorlaneLogic;
class QAction;
class QLineEdit;
class QMainWindow;

class TDetailsForm : public QWidget, public CRequestListener
{
public:
  // imperial says whether the main window shows miles. Registers with logic,
  // which it must not outlive.
  TDetailsForm(QWidget* mainWindow, CVorlaneLogic& logic, std::function<bool()> imperial);
  ~TDetailsForm() override;

  // The menu item's action: shows the window, the first time beside the main
  // one (a window moved by the user stays where it was put, across runs).
  void ShowBeside(const QWidget& mainWindow);

  void RequestDone(const CRecord& record, const CLocator* home) override;

  // The field of each value, in the order shown: for tests.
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
  QLineEdit* Field(EDetail detail) const;

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  void Refresh();

  CVorlaneLogic& Logic;
  std::function<bool()> Imperial;
  CDetails Details;
  CLocator Location;
  CLocator Home;
  bool HasHome = false;
  static constexpr int DetailCount = static_cast<int>(EDetail::BackBearing) + 1;
  QLineEdit* Fields[DetailCount] = {};
};
