// TLinksMenu: the window's UDP links, in its Options menu: "Listen to
// WSJT-X..." (port, multicast group), "Rotator commands from loggers..."
// (PstRotator's and N1MM Logger+'s ports) with the address both listen on,
// loopback unless the user names another, and "Turn to each new station"
// (off, short path, long path). Everything is remembered in the settings.
// Datagrams are read on the window's thread, a bounded number per turn of the
// event loop, at most DatagramMaxBytes each, and handed to CLinksLogic, which
// shows the station, turns the rotator through the Rotator menu and says
// what it did in the status bar. A socket that cannot listen says why there.
#pragma once

#include "app/LinksLogic.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QActionGroup;
class QCheckBox;
class QDialog;
class QLineEdit;
class QMenu;
class QSpinBox;
class QUdpSocket;
class TRotatorMenu;
class TVorlane;


// Where every link listens unless the user names another address.
inline constexpr char LinksDefaultAddress[] = "127.0.0.1";
// Most datagrams read from one socket before the window's other events.
inline constexpr int LinksReadBatch = 32;

class TLinksMenu : public QObject, private CLinksView
{
public:
  // Adds its items to options; turns through rotator. Both outlive it.
  TLinksMenu(TVorlane& window, QMenu& options, TRotatorMenu& rotator);
  ~TLinksMenu() override;

  // Opens, or closes, the sockets the settings ask for now.
  void Listen();
  // Home moved by the GPS: WSJT-X, if one was heard, is sent its locator.
  bool HomeMoved(double latitude, double longitude);

  CLinksLogic& Logic() { return Links; }
  // The port a link listens on now (0 when it does not).
  int ListeningPort(ELink link) const;
  QHostAddress ListeningAddress(ELink link) const;

  QAction* WsjtxAction = nullptr;
  QAction* LoggersAction = nullptr;
  QMenu* TurnMenu = nullptr;
  QAction* TurnOff = nullptr;
  QAction* TurnShort = nullptr;
  QAction* TurnLong = nullptr;
  // The dialogs while open, and their fields.
  QPointer<QDialog> WsjtxDialog;
  QCheckBox* WsjtxOn = nullptr;
  QSpinBox* WsjtxPort = nullptr;
  QLineEdit* WsjtxGroup = nullptr;
  QPointer<QDialog> LoggersDialog;
  QCheckBox* PstOn = nullptr;
  QSpinBox* PstPort = nullptr;
  QCheckBox* N1mmOn = nullptr;
  QSpinBox* N1mmPort = nullptr;
  QLineEdit* BindAddress = nullptr;

private:
  void ShowStation(const std::string& call, const std::string& grid) override;
  bool BearingFromHome(double& bearingDeg, std::string& why) override;
  std::optional<double> RotatorAim() override;
  bool TurnRotator(double azimuthDeg, std::string& why) override;
  bool StopRotator(std::string& why) override;
  void Send(const CLinkPeer& to, const std::vector<std::uint8_t>& datagram) override;
  void Say(const std::string& message) override;

  void OpenWsjtxDialog();
  void OpenLoggersDialog();
  void ReadOptions();
  void Close(ELink link);
  void Open(ELink link, const QHostAddress& address, int port, const QHostAddress& group);
  void Read(ELink link);

  TVorlane& Window;
  TRotatorMenu& Rotator;
  CLinksLogic Links;
  QUdpSocket* Sockets[LinkCount] = {};
  QUdpSocket* Sender = nullptr;
  QElapsedTimer OptionsRead;
};
