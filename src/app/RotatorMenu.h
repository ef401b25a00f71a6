// TRotatorMenu: the window's "Rotator" menu. It points the antenna through
// Hamlib's rotctld: Connect... (host and port, remembered in the settings),
// Turn to bearing (Ctrl+R) and Turn to back bearing (Ctrl+Shift+R: the
// bearings of the location on screen from the Home set now, as the Home panel
// writes them: one decimal, 360.0 as 0.0; nothing is sent, and the status bar
// says why, with no Home, no valid location or the location at Home), Turn to
// long path (Ctrl+Shift+L: the bearing plus 180), Park (the park azimuth of
// Settings...), Turn to azimuth... (typed), Stop (Ctrl+T) and Disconnect.
// A turn closer than the threshold of Settings... (2 degrees at first) to
// where the rotator is, or is already going, is not sent: the status bar says so. While connected a status-bar label shows the
// rotator's azimuth in degrees, asked at most twice a second, and the target
// while it turns (CRotatorStatus). Every call to the daemon runs on a thread
// of its own within CRotatorClient's time limit, so the window never waits
// for it; errors are plain text in the status bar, never a message box.
#pragma once

#include "app/RotatorStatus.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class CRotatorClient;
class CVorlaneLogic;
class QAction;
class QCheckBox;
class QDialog;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenu;
class QDoubleSpinBox;
class QSpinBox;
class QThread;
class TFittedLabel;
class QTimer;

// Most polls of the rotator's position per second: one every this long.
inline constexpr std::chrono::milliseconds RotatorPollInterval{500};
// The park azimuth and the turn threshold the user chose (degrees), from the
// settings; the defaults when none or a value out of range is stored.
double RotatorParkAzimuth();
double RotatorTurnThreshold();
// Whether the user said the rotator turns in elevation too (Settings...).
bool RotatorTurnsInElevation();

// How long a message about a command stays in the status bar.
inline constexpr std::chrono::milliseconds RotatorMessageTime{10000};

class TRotatorMenu : public QObject
{
public:
  // Adds the menu to window's menu bar and a label to its status bar. The
  // bearings are asked of logic, which must outlive the menu, when a turn is asked.
  TRotatorMenu(QMainWindow& window, CVorlaneLogic& logic);
  ~TRotatorMenu() override;

  // What Connect... does once its dialog is accepted; also remembers the address.
  void ConnectTo(const QString& host, int port);
  void Disconnect();
  bool IsConnected() const { return Connected; }
  // Turns or stops as the menu's items do, for other programs' commands;
  // false with the reason when not connected.
  bool TurnTo(double azimuth, std::string& why);
  bool StopTurning(std::string& why);
  // Turns in azimuth and elevation (the moon, from the Sky window); false
  // with the reason when not connected or the rotator is not az/el.
  bool TurnToAzEl(double azimuth, double elevation, std::string& why);
  // The target while turning, else the last azimuth polled, if any.
  std::optional<double> Aim() const { return Line.Target() ? Line.Target() : Line.Azimuth(); }
  // For tests: a shorter time limit for the calls that follow.
  void SetTimeLimit(std::chrono::milliseconds limit) { TimeLimit = limit; }

  QMenu* Menu = nullptr;
  QAction* ConnectAction = nullptr;
  QAction* TurnAction = nullptr;
  QAction* TurnBackAction = nullptr;
  QAction* LongPathAction = nullptr;
  QAction* ParkAction = nullptr;
  QAction* AzimuthAction = nullptr;
  QAction* StopAction = nullptr;
  QAction* SettingsAction = nullptr;
  QAction* DisconnectAction = nullptr;
  TFittedLabel* Status = nullptr; // azimuth or the last poll's error
  // The Connect... dialog while it is open.
  QPointer<QDialog> ConnectDialog;
  QLineEdit* HostEdit = nullptr;
  QSpinBox* PortEdit = nullptr;
  // Turn to azimuth... while it is open: the box, and why its text is refused.
  QPointer<QDialog> AzimuthDialog;
  QLineEdit* AzimuthEdit = nullptr;
  QLabel* AzimuthProblem = nullptr;
  // Settings... while it is open.
  QPointer<QDialog> SettingsDialog;
  QDoubleSpinBox* ParkEdit = nullptr;
  QDoubleSpinBox* ThresholdEdit = nullptr;
  QCheckBox* AzElEdit = nullptr;

private:
  struct CWorker;
  enum class ECommand
  {
    Turn,
    Stop,
  };

  enum class EPath
  {
    Bearing,
    BackBearing,
    LongPath,
  };

  void OpenConnectDialog();
  void OpenAzimuthDialog();
  void OpenSettingsDialog();
  void Turn(EPath path);
  // Sends a turn unless the rotator is within the threshold of azimuth.
  void AskTurn(double azimuth);
  void StopClick();
  void Poll();
  void Command(ECommand command, double azimuth, double elevation = 0.0);
  void ShowMessage(const QString& message);
  void ShowStatus();
  void UpdateActions();
  // Runs work on the rotator thread; its result comes back on the window's thread.
  void Post(std::function<void(CRotatorClient&)> work);

  QMainWindow& Window;
  CVorlaneLogic& Logic;
  QThread* Thread = nullptr;
  QObject* ThreadContext = nullptr;
  std::shared_ptr<CWorker> Worker;
  QTimer* PollTimer = nullptr;
  bool Connected = false;
  bool PollPending = false;
  CRotatorStatus Line;
  // Raised at every (re)connection: answers of an older one are dropped.
  std::uint64_t Generation = 0;
  std::chrono::milliseconds TimeLimit;
};
