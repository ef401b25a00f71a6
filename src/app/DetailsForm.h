// TDetailsForm: the "Details" window beside the main one, the Qt view of
// CDetailsLogic (app/DetailsLogic.h), which follows every conversion request.
// It shows, for the request's location, UTM, MGRS, the Irish Grid and ITM,
// and the WGS84 geodesic from Home, each in a read-only field that can be
// selected and copied, units in the text. The range is in km or miles as the
// main window's unit buttons say. A value that reads "Invalid" gives its
// reason as the field's tooltip. Made hidden with the main window, so it
// knows the location when it opens. Escape closes it.
#pragma once

#include "app/DetailsLogic.h"

#include <QWidget>

#include <functional>
#include <memory>

class CVorlaneLogic;
class QAction;
class QLineEdit;
class QMainWindow;

class TDetailsForm : public QWidget, public CDetailsView
{
public:
  // imperial says whether the main window shows miles. Registers with logic,
  // which it must not outlive.
  TDetailsForm(QWidget* mainWindow, CVorlaneLogic& logic, std::function<bool()> imperial);
  ~TDetailsForm() override;

  // The menu item's action: shows the window, the first time beside the main
  // one (a window moved by the user stays where it was put, across runs).
  void ShowBeside(const QWidget& mainWindow);

  void SetDetail(EDetail detail, const std::string& text, const std::string& why) override;
  bool IsOnScreen() const override { return isVisible(); }
  bool IsImperial() const override { return Imperial && Imperial(); }

  // The field of each value, in the order shown: for tests.
  using EDetail = ::EDetail;
  QLineEdit* Field(EDetail detail) const;

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  CVorlaneLogic& Logic;
  std::function<bool()> Imperial;
  CDetailsLogic DetailsLogic{*this};
  QLineEdit* Fields[DetailCount] = {};
};
