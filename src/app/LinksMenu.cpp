/*
 * Owns one UDP socket per enabled link, bound from the settings, and hands every datagram to a
 * CLinksLogic for which this object is the view: stations reach the window's base locator, turns
 * and stops go to the rotator menu, and messages go to the status bar. Listen closes and reopens
 * all sockets from the settings, and both dialogs store their fields and then call it. The turn
 * choice, park azimuth and threshold are copied into the logic when the turn menu changes and
 * again on reads once the copy is over a second old. A separate socket, Sender, carries outgoing
 * datagrams such as WSJT-X Locations.
 */
#include "app/LinksMenu.h"

#include "app/AppSettings.h"
#include "app/FormDialog.h"
#include "app/RotatorMenu.h"
#include "app/VorlaneForm.h"
#include "app/VorlaneLogic.h"
#include "links/LoggerRotor.h"
#include "links/WsjtxMessage.h"
#include "locator/Locator.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QUdpSocket>

#include <chrono>

namespace
{
const char* const WsjtxOnKey = "links/wsjtx";
const char* const WsjtxPortKey = "links/wsjtx_port";
const char* const WsjtxGroupKey = "links/wsjtx_group";
const char* const PstOnKey = "links/pstrotator";
const char* const PstPortKey = "links/pstrotator_port";
const char* const N1mmOnKey = "links/n1mm";
const char* const N1mmPortKey = "links/n1mm_port";
const char* const AddressKey = "links/address";
const char* const TurnKey = "links/turn_to_stations"; // "off", "short", "long"
constexpr double FullCircleDeg = 360.0;
// Locator length WSJT-X takes for its own grid.
constexpr int LocationLength = 6;
constexpr int MessageMs = 10000;
// How long the settings read for the links are trusted, so a flood reads them
// no more than the user can change them.
constexpr qint64 OptionsMaxAgeMs = 1000;

// One bind address is shared by all links, trimmed, with LinksDefaultAddress when none is stored.
QString Address(const QSettings& settings)
{
  return settings.value(AddressKey, QString::fromLatin1(LinksDefaultAddress)).toString().trimmed();
}

// An address literal (never a name to look up), or null.
QHostAddress Literal(const QString& text)
{
  // Empty or unparsable text yields the null address, which callers take as "not an address";
  // setAddress does no name lookup.
  QHostAddress address;
  return address.setAddress(text.trimmed()) ? address : QHostAddress();
}

} // namespace

TLinksMenu::TLinksMenu(TVorlane& window, QMenu& options, TRotatorMenu& rotator)
  : QObject(&window), Window(window), Rotator(rotator), Links(*this)
{
  WsjtxAction = options.addAction(tr("Listen to &WSJT-X..."));
  LoggersAction = options.addAction(tr("Rotator commands from &loggers..."));
  TurnMenu = options.addMenu(tr("&Turn to each new station"));
  auto* turnGroup = new QActionGroup(this);
  TurnOff = TurnMenu->addAction(tr("&Off"));
  TurnShort = TurnMenu->addAction(tr("&Short path"));
  TurnLong = TurnMenu->addAction(tr("&Long path"));
  for (QAction* action : {TurnOff, TurnShort, TurnLong})
  {
    action->setCheckable(true);
    turnGroup->addAction(action);
  }
  // A stored value other than "short" or "long" checks Off.
  const QString turn = VorlaneSettings().value(TurnKey, "off").toString();
  (turn == "short" ? TurnShort : turn == "long" ? TurnLong : TurnOff)->setChecked(true);
  connect(turnGroup, &QActionGroup::triggered, this, [this](QAction* action) {
    VorlaneSettings().setValue(TurnKey, action == TurnShort ? "short" : action == TurnLong ? "long" : "off");
    Links.ForgetStation(); // the station shown now counts as new
    ReadOptions();
  });
  connect(WsjtxAction, &QAction::triggered, this, [this] { OpenWsjtxDialog(); });
  connect(LoggersAction, &QAction::triggered, this, [this] { OpenLoggersDialog(); });

  Sender = new QUdpSocket(this);
  // Options are read before Listen so the first datagram already sees them.
  ReadOptions();
  Listen();
}

TLinksMenu::~TLinksMenu() = default;

void TLinksMenu::ReadOptions()
{
  // Park azimuth and threshold come from the rotator's own settings; restarting OptionsRead dates
  // this copy for Read.
  CLinkOptions options;
  options.TurnToStations = !TurnOff->isChecked();
  options.LongPath = TurnLong->isChecked();
  options.ParkAzimuthDeg = RotatorParkAzimuth();
  options.ThresholdDeg = RotatorTurnThreshold();
  Links.SetOptions(options);
  OptionsRead.start();
}

void TLinksMenu::Listen()
{
  // Every socket is closed first, so a link turned off or moved to another port stops listening
  // before the new ones open.
  for (int i = 0; i < LinkCount; ++i)
    Close(static_cast<ELink>(i));
  const QSettings settings = VorlaneSettings();
  const QHostAddress address = Literal(Address(settings));
  if (address.isNull())
  {
    Say("Links: \"" + Address(settings).toStdString() + "\" is not an address; nothing listens");
    return;
  }
  if (settings.value(WsjtxOnKey, false).toBool())
  {
    // Empty group text gives the null address, which Open takes as a plain bind to the address;
    // other non-multicast text keeps only WSJT-X from listening.
    const QString groupText = settings.value(WsjtxGroupKey).toString().trimmed();
    const QHostAddress group = Literal(groupText);
    if (!groupText.isEmpty() && !group.isMulticast())
      Say("WSJT-X: \"" + groupText.toStdString() + "\" is not a multicast group; not listening");
    else
      Open(ELink::Wsjtx, address, settings.value(WsjtxPortKey, WsjtxDefaultPort).toInt(), group);
  }
  if (settings.value(PstOnKey, false).toBool())
    Open(ELink::PstRotator, address, settings.value(PstPortKey, PstRotatorDefaultPort).toInt(), {});
  if (settings.value(N1mmOnKey, false).toBool())
    Open(ELink::N1mm, address, settings.value(N1mmPortKey, N1mmRotorDefaultPort).toInt(), {});
}

void TLinksMenu::Close(ELink link)
{
  // Deleting the socket drops its readyRead connection; the null slot is what Read and the
  // listening queries check.
  QUdpSocket*& socket = Sockets[static_cast<int>(link)];
  delete socket;
  socket = nullptr;
}

void TLinksMenu::Open(ELink link, const QHostAddress& address, int port, const QHostAddress& group)
{
  // Each link gets a fresh socket; on failure it is deleted and the slot stays null, as Listen
  // left it.
  auto* socket = new QUdpSocket(this);
  const QString name = QString::fromLatin1(LinkName(link));
  bool ok = false;
  if (group.isNull())
    ok = socket->bind(address, static_cast<quint16>(port));
  else
  {
    // Bound to the group itself, the socket hears that group only; it is
    // joined on the interface that holds the address chosen (loopback).
    ok = socket->bind(group, static_cast<quint16>(port), QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint);
    // The last interface holding the bind address is chosen; with none found, the group is joined
    // on the default interface.
    QNetworkInterface chosen;
    for (const QNetworkInterface& candidate : QNetworkInterface::allInterfaces())
      for (const QNetworkAddressEntry& entry : candidate.addressEntries())
        if (entry.ip().isEqual(address))
          chosen = candidate;
    ok = ok && (chosen.isValid() ? socket->joinMulticastGroup(group, chosen) : socket->joinMulticastGroup(group));
  }
  if (!ok)
  {
    Say(name.toStdString() + ": cannot listen on port " + std::to_string(port) + ": " +
        socket->errorString().toStdString());
    delete socket;
    return;
  }
  Sockets[static_cast<int>(link)] = socket;
  // The link is captured so each socket's readyRead reaches Read for its own slot.
  connect(socket, &QUdpSocket::readyRead, this, [this, link] { Read(link); });
  Say(name.toStdString() + ": listening on " +
      (group.isNull() ? address : group).toString().toStdString() + ":" + std::to_string(port));
}

int TLinksMenu::ListeningPort(ELink link) const
{
  const QUdpSocket* socket = Sockets[static_cast<int>(link)];
  // 0, and a null address below, when the link is not listening.
  return socket != nullptr ? socket->localPort() : 0;
}

QHostAddress TLinksMenu::ListeningAddress(ELink link) const
{
  const QUdpSocket* socket = Sockets[static_cast<int>(link)];
  return socket != nullptr ? socket->localAddress() : QHostAddress();
}

// With OptionsMaxAgeMs at 1000, a steady stream rereads the options at most once a second; at most
// LinksReadBatch datagrams are handled per call, and a zero-delay timer calls Read again for the
// rest.
void TLinksMenu::Read(ELink link)
{
  QUdpSocket* socket = Sockets[static_cast<int>(link)];
  if (socket == nullptr)
    return;
  // The park azimuth and threshold may have been set since, elsewhere.
  if (OptionsRead.hasExpired(OptionsMaxAgeMs))
    ReadOptions();
  // A bounded batch, then the window's other events; a flood waits its turn.
  for (int i = 0; i < LinksReadBatch && socket->hasPendingDatagrams(); ++i)
  {
    // One byte over the bound tells an oversized datagram from a full one.
    const QNetworkDatagram datagram = socket->receiveDatagram(static_cast<qint64>(DatagramMaxBytes) + 1);
    // A datagram over DatagramMaxBytes arrives truncated to one byte more than the bound, so the
    // size given to the gate is still above DatagramMaxBytes.
    const QByteArray data = datagram.data();
    // The sender's address is kept as the text of a literal, so Send can reach it again without a
    // lookup.
    const CLinkPeer from{datagram.senderAddress().toString().toStdString(), datagram.senderPort()};
    Links.Datagram(link, {reinterpret_cast<const std::uint8_t*>(data.constData()), static_cast<std::size_t>(data.size())},
                   from, CLinksLogic::CClock::now());
    if (Sockets[static_cast<int>(link)] != socket)
      return; // closed while handling
  }
  if (socket->hasPendingDatagrams())
    QTimer::singleShot(0, this, [this, link] { Read(link); });
}

bool TLinksMenu::HomeMoved(double latitude, double longitude)
{
  CLocator home(latitude, longitude);
  // An invalid position, or WSJT-X not listening, sends nothing and returns false; the logic also
  // returns false until a Heartbeat has been heard.
  if (!home.IsValid() || Sockets[static_cast<int>(ELink::Wsjtx)] == nullptr)
    return false;
  return Links.HomeMoved(home.GetMaidenheadTextOfLength(LocationLength));
}

void TLinksMenu::ShowStation(const std::string& call, const std::string& grid)
{
  // As if the grid were typed with the Maidenhead notation chosen.
  Window.SetFormatIndex(LocatorFormatMaidenhead);
  {
    // Signals are blocked while the text is set, so the change is handled once, by the guarded
    // BaseLocatorChange call below, after the Maidenhead notation has been chosen.
    const QSignalBlocker quiet(Window.BaseLocator);
    Window.BaseLocator->setText(QString::fromStdString(grid));
  }
  Window.Logic().RunGuarded(&CVorlaneLogic::BaseLocatorChange);
  // An empty call leaves the caption as it is.
  if (!call.empty())
    Window.SetCaption(ECaption::ResultPanel, call);
}

bool TLinksMenu::BearingFromHome(double& bearingDeg, std::string& why)
{
  // Only the path's bearing is used; the reason from PathFromHome is passed on as the turn's
  // reason.
  CHomePath path;
  if (!Window.Logic().PathFromHome(path, why))
    return false;
  bearingDeg = path.BearingDeg;
  return true;
}

std::optional<double> TLinksMenu::RotatorAim() { return Rotator.Aim(); }

bool TLinksMenu::TurnRotator(double azimuthDeg, std::string& why) { return Rotator.TurnTo(azimuthDeg, why); }

bool TLinksMenu::StopRotator(std::string& why) { return Rotator.StopTurning(why); }

void TLinksMenu::Send(const CLinkPeer& to, const std::vector<std::uint8_t>& datagram)
{
  // The host is an address literal from a received datagram, so QHostAddress parses it directly.
  Sender->writeDatagram(reinterpret_cast<const char*>(datagram.data()), static_cast<qint64>(datagram.size()),
                        QHostAddress(QString::fromStdString(to.Host)), static_cast<quint16>(to.Port));
}

void TLinksMenu::Say(const std::string& message)
{
  // Each message replaces the previous one and clears after MessageMs.
  Window.statusBar()->showMessage(QString::fromStdString(message), MessageMs);
}

void TLinksMenu::OpenWsjtxDialog()
{
  // When RaiseOpen returns true no second dialog is built.
  if (RaiseOpen(WsjtxDialog))
    return;
  const QSettings settings = VorlaneSettings();
  QFormLayout* form = nullptr;
  QDialog* dialog = NewFormDialog(Window, tr("Listen to WSJT-X"), form);
  WsjtxOn = new QCheckBox(tr("&Listen"), dialog);
  WsjtxOn->setChecked(settings.value(WsjtxOnKey, false).toBool());
  WsjtxPort = NewPortBox(dialog, settings.value(WsjtxPortKey, WsjtxDefaultPort).toInt());
  WsjtxGroup = new QLineEdit(settings.value(WsjtxGroupKey).toString(), dialog);
  WsjtxGroup->setPlaceholderText(tr("none: WSJT-X sends to this address"));
  WsjtxGroup->setToolTip(tr("A multicast group such as 239.255.0.1, for when other programs listen to WSJT-X too"));
  BindAddress = new QLineEdit(Address(settings), dialog);
  form->addRow(WsjtxOn);
  form->addRow(tr("&Port"), WsjtxPort);
  form->addRow(tr("Multicast &group"), WsjtxGroup);
  form->addRow(tr("&Address"), BindAddress);
  // OK is allowed only when the bind address is a literal and the group is empty or multicast, the
  // same rule Listen applies.
  AddOkCancel(
      *dialog, *form,
      [this] {
        const QHostAddress group = Literal(WsjtxGroup->text());
        return !Literal(BindAddress->text()).isNull() &&
               (WsjtxGroup->text().trimmed().isEmpty() || group.isMulticast());
      },
      {WsjtxGroup, BindAddress});
  // On accept the fields are stored and synced, and Listen reopens all links, so the change takes
  // effect without a restart.
  connect(dialog, &QDialog::accepted, this, [this] {
    QSettings settings = VorlaneSettings();
    settings.setValue(WsjtxOnKey, WsjtxOn->isChecked());
    settings.setValue(WsjtxPortKey, WsjtxPort->value());
    settings.setValue(WsjtxGroupKey, WsjtxGroup->text().trimmed());
    settings.setValue(AddressKey, BindAddress->text().trimmed());
    settings.sync();
    Listen();
  });
  // Kept so a second choice of the item finds this dialog for RaiseOpen.
  WsjtxDialog = dialog;
  dialog->open();
}

void TLinksMenu::OpenLoggersDialog()
{
  if (RaiseOpen(LoggersDialog))
    return;
  const QSettings settings = VorlaneSettings();
  QFormLayout* form = nullptr;
  QDialog* dialog = NewFormDialog(Window, tr("Rotator commands from loggers"), form);
  PstOn = new QCheckBox(tr("&PstRotator commands"), dialog);
  PstOn->setChecked(settings.value(PstOnKey, false).toBool());
  PstPort = NewPortBox(dialog, settings.value(PstPortKey, PstRotatorDefaultPort).toInt());
  N1mmOn = new QCheckBox(tr("&N1MM Logger+ rotor commands"), dialog);
  N1mmOn->setChecked(settings.value(N1mmOnKey, false).toBool());
  N1mmPort = NewPortBox(dialog, settings.value(N1mmPortKey, N1mmRotorDefaultPort).toInt());
  // The bind address here is the same setting as in the WSJT-X dialog, so changing it moves every
  // link.
  BindAddress = new QLineEdit(Address(settings), dialog);
  form->addRow(PstOn, PstPort);
  form->addRow(N1mmOn, N1mmPort);
  form->addRow(tr("&Address"), BindAddress);
  // Only the bind address is checked before OK.
  AddOkCancel(*dialog, *form, [this] { return !Literal(BindAddress->text()).isNull(); }, {BindAddress});
  // Accepting reopens all links through Listen, WSJT-X included.
  connect(dialog, &QDialog::accepted, this, [this] {
    QSettings settings = VorlaneSettings();
    settings.setValue(PstOnKey, PstOn->isChecked());
    settings.setValue(PstPortKey, PstPort->value());
    settings.setValue(N1mmOnKey, N1mmOn->isChecked());
    settings.setValue(N1mmPortKey, N1mmPort->value());
    settings.setValue(AddressKey, BindAddress->text().trimmed());
    settings.sync();
    Listen();
  });
  LoggersDialog = dialog;
  dialog->open();
}
