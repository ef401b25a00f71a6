// TSkyForm: the "Sky" window beside the main one, the Qt view of CSkyLogic
// (app/SkyLogic.h): the sun and the moon at Home and at the location of
// every request, now (refreshed each minute) or at the UTC time typed in
// its Time field, the day's rises and sets in UTC and local time, and the
// mutual moon window above the elevation chosen in its spin box. Texts are
// plain and selectable. Made hidden with the main window, so it knows the
// location when it opens. Escape closes it. With an az/el rotator, "Turn to
// the moon" points the antenna at the moon seen from Home at the time shown,
// and "Track the moon" does so every MoonTrackInterval, sending only a move
// of the smallest turn or more; a moon below Home's horizon is not sent.
#pragma once

#include "app/SkyLogic.h"

#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

class CVorlaneLogic;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// How often "Track the moon" turns the antenna.
inline constexpr std::chrono::milliseconds MoonTrackInterval{30000};

class TSkyForm : public QWidget, public CSkyView
{
public:
  // Registers with logic, which it must not outlive.
  TSkyForm(QWidget* mainWindow, CVorlaneLogic& logic);
  ~TSkyForm() override;

  // The menu item's action: shows the window, the first time beside the main one.
  void ShowBeside(const QWidget& mainWindow);

  void ShowSky(const CSkyTexts& texts) override;
  bool IsOnScreen() const override { return isVisible(); }

  // Turns the rotator in azimuth and elevation, degrees; false with the reason.
  std::function<bool(double azimuth, double elevation, std::string& why)> TurnRotator;

  // For tests.
  QPushButton* TurnMoon = nullptr;
  QPushButton* TrackMoon = nullptr;
  QLabel* RotatorShown = nullptr;
  QTimer* Track = nullptr;
  QLineEdit* TimeEdit = nullptr;
  QDoubleSpinBox* ElevationEdit = nullptr;
  QLabel* TimeShown = nullptr;
  QLabel* HomeShown = nullptr;
  QLabel* LocationShown = nullptr;
  QLabel* MutualShown = nullptr;
  CSkyLogic& Sky() { return SkyLogic; }

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  // The time field takes Escape as its own (a shortcut override); it comes here unused.
  void keyPressEvent(QKeyEvent* event) override;

private:
  // tracking: a step of the tracking, which sends only a move worth it.
  void AimAtMoon(bool tracking);

  CVorlaneLogic& Logic;
  std::optional<std::pair<double, double>> LastSent; // azimuth, elevation
  CSkyLogic SkyLogic{*this};
  QTimer* Minute = nullptr;
};
