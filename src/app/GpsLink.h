// TGpsLink: Options > "Home follows GPS" and "GPS settings...". While on,
// Home follows gpsd's fixes of mode 2 or 3 (at most twice a second); a
// status-bar label shows the fix, the satellites used and Home's square
// (CGpsStatus), and the status bar says when that square changes. Losing
// gpsd or the fix is said there, never in a box; the link tries again every
// few seconds and Home keeps its last value. gpsd is read on the window's
// thread without ever waiting for it (QTcpSocket, lines bounded by CGpsdStream).
#pragma once

#include "app/GpsStatus.h"
#include "gps/GpsdStream.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class CVorlaneLogic;
class QAction;
class QDialog;
class QLineEdit;
class QMainWindow;
class QMenu;
class QSpinBox;
class QTcpSocket;
class QTimer;
class TFittedLabel;

// Fixes move Home at most once in this long.
inline constexpr std::chrono::milliseconds GpsHomeInterval{500};
// After a lost or refused connection, the next try comes this much later.
inline constexpr std::chrono::milliseconds GpsRetryInterval{5000};
// A connection not made in this long counts as lost.
inline constexpr std::chrono::milliseconds GpsConnectLimit{5000};

class TGpsLink : public QObject
{
public:
  // Adds its items to options and a label to window's status bar; Home is set
  // through logic, which must outlive the link. Starts following when the
  // user left it on.
  TGpsLink(QMainWindow& window, QMenu& options, CVorlaneLogic& logic);
  ~TGpsLink() override;

  // What the item does; also remembers the choice.
  void SetFollowing(bool on);
  bool IsFollowing() const;
  // What GPS settings... does once accepted; also remembers the address.
  void SetAddress(const QString& host, int port);

  // Heard with Home's position at the first fix and whenever Home moves
  // into another 6-character square (WSJT-X is told the new locator).
  std::function<void(double latitude, double longitude)> SquareChanged;

  QAction* FollowAction = nullptr;
  QAction* SettingsAction = nullptr;
  TFittedLabel* Status = nullptr;
  QPointer<QDialog> SettingsDialog;
  QLineEdit* HostEdit = nullptr;
  QSpinBox* PortEdit = nullptr;

private:
  void Connect();
  void Drop(const QString& why);
  void Read();
  void ApplyHome();
  void ShowStatus();
  void OpenSettingsDialog();

  QMainWindow& Window;
  CVorlaneLogic& Logic;
  QTcpSocket* Socket = nullptr;
  QTimer* Retry = nullptr;
  QTimer* HomeTimer = nullptr;
  std::unique_ptr<CGpsdStream> Stream;
  CGpsStatus Line;
  std::optional<CGpsReport> PendingFix;
  std::string LastSquare; // Home's square as last told to SquareChanged
  QString Host;
  int Port = GpsdDefaultPort;
};
