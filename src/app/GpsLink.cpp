/*
 * Keeps a TCP connection to gpsd while the follow item is checked, feeding what it reads to a
 * CGpsdStream and each report to a CGpsStatus that words the status label. Fixes wait in
 * PendingFix, and ApplyHome applies them at most once per GpsHomeInterval, so only the newest fix
 * of a burst moves Home through the logic. A refused, closed or timed-out connection goes through
 * Drop, and Retry calls Connect again after GpsRetryInterval. Unchecking stops both timers,
 * discards the socket and any pending fix, and hides the label.
 */
#include "app/GpsLink.h"

#include "app/AppSettings.h"
#include "app/FormDialog.h"
#include "app/StatusLine.h"
#include "app/VorlaneLogic.h"
#include "locator/Locator.h"
#include "net/TcpConnect.h"

#include <QAction>
#include <QDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTcpSocket>
#include <QTimer>

namespace
{
const char* const FollowKey = "gps/follow";
const char* const HostKey = "gps/host";
const char* const PortKey = "gps/port";
constexpr qint64 ReadChunk = 4096;
// How long a message about the GPS stays in the status bar.
constexpr int MessageMs = 10000;
} // namespace

TGpsLink::TGpsLink(QMainWindow& window, QMenu& options, CVorlaneLogic& logic)
  : QObject(&window), Window(window), Logic(logic)
{
  FollowAction = options.addAction(tr("Home follows &GPS"));
  FollowAction->setCheckable(true);
  SettingsAction = options.addAction(tr("GPS &settings..."));
  Status = new TFittedLabel(&Window);
  Status->hide();
  Window.statusBar()->addPermanentWidget(Status);

  const QSettings settings = VorlaneSettings();
  Host = settings.value(HostKey, QString::fromLatin1(GpsdDefaultHost)).toString();
  Port = settings.value(PortKey, GpsdDefaultPort).toInt();
  if (Port < 1 || Port > PortMax)
    Port = GpsdDefaultPort;

  Retry = new QTimer(this);
  Retry->setSingleShot(true);
  Retry->setInterval(GpsRetryInterval);
  connect(Retry, &QTimer::timeout, this, [this] { Connect(); });
  HomeTimer = new QTimer(this);
  HomeTimer->setSingleShot(true);
  HomeTimer->setInterval(GpsHomeInterval);
  connect(HomeTimer, &QTimer::timeout, this, [this] { ApplyHome(); });

  // Connected before the stored choice is applied below, so that checking the item there reaches
  // SetFollowing and connects.
  connect(FollowAction, &QAction::toggled, this, [this](bool on) { SetFollowing(on); });
  connect(SettingsAction, &QAction::triggered, this, [this] { OpenSettingsDialog(); });
  if (settings.value(FollowKey, false).toBool())
    FollowAction->setChecked(true); // starts through toggled
}

TGpsLink::~TGpsLink()
{
  if (Socket != nullptr)
    Socket->abort();
}

bool TGpsLink::IsFollowing() const { return FollowAction->isChecked(); }

// A direct call with a new value re-enters through toggled and does the work there; the outer pass
// then finds the socket already made or gone, so it never connects twice and only repeats the
// stops and clears.
void TGpsLink::SetFollowing(bool on)
{
  if (FollowAction->isChecked() != on)
    FollowAction->setChecked(on); // comes back here through toggled
  VorlaneSettings().setValue(FollowKey, on);
  if (on && Socket == nullptr)
  {
    Connect();
    return;
  }
  if (!on)
  {
    Retry->stop();
    HomeTimer->stop();
    PendingFix.reset();
    if (Socket != nullptr)
    {
      // Signals are cut before the abort so nothing it raises reaches the error handler, whose
      // Drop would start Retry after following was turned off.
      Socket->disconnect(this);
      Socket->abort();
      Socket->deleteLater();
      Socket = nullptr;
    }
    Line.Off();
    Status->hide();
  }
}

void TGpsLink::SetAddress(const QString& host, int port)
{
  Host = host;
  Port = port;
  QSettings settings = VorlaneSettings();
  settings.setValue(HostKey, host);
  settings.setValue(PortKey, port);
  // While following, an off-then-on cycle drops the old connection and connects to the new
  // address; otherwise the address waits until the item is next checked.
  if (IsFollowing())
  {
    SetFollowing(false);
    SetFollowing(true);
  }
}

void TGpsLink::Connect()
{
  if (!IsFollowing())
    return;
  if (Socket != nullptr)
  {
    Socket->disconnect(this);
    Socket->abort();
    Socket->deleteLater();
  }
  // A new stream per connection, so a half-received line from the old connection is never joined
  // to the new one's first line.
  Stream = std::make_unique<CGpsdStream>();
  Socket = new QTcpSocket(this);
  // Bounded: a peer that floods is read as fast as the lines are handled.
  Socket->setReadBufferSize(ReadChunk * 16);
  Line.Connecting(Host.toStdString(), Port);
  ShowStatus();
  Status->show();
  // Parented to the socket so it goes with it; when connected comes first it is stopped, otherwise
  // its timeout drops the attempt.
  auto* limit = new QTimer(Socket);
  limit->setSingleShot(true);
  connect(limit, &QTimer::timeout, this, [this] { Drop(tr("no connection to gpsd at %1:%2").arg(Host).arg(Port)); });
  limit->start(GpsConnectLimit);
  connect(Socket, &QTcpSocket::connected, this, [this, limit] {
    limit->stop();
    Socket->write(GpsdWatchCommand);
  });
  connect(Socket, &QTcpSocket::readyRead, this, [this] { Read(); });
  connect(Socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
    Drop(error == QAbstractSocket::ConnectionRefusedError
             ? tr("gpsd at %1:%2 refused the connection (is it running?)").arg(Host).arg(Port)
         : error == QAbstractSocket::RemoteHostClosedError
             ? tr("gpsd at %1:%2 closed the connection").arg(Host).arg(Port)
             : tr("gpsd at %1:%2: %3").arg(Host).arg(Port).arg(Socket->errorString()));
  });
  Socket->connectToHost(Host, static_cast<quint16>(Port));
}

void TGpsLink::Drop(const QString& why)
{
  // Returns when no socket is open, leaving the line and Retry as the earlier drop set them.
  if (Socket == nullptr)
    return;
  Socket->disconnect(this);
  Socket->abort();
  Socket->deleteLater();
  Socket = nullptr;
  Line.Lost(why.toStdString());
  ShowStatus();
  Retry->start();
}

void TGpsLink::Read()
{
  char buffer[ReadChunk];
  while (Socket != nullptr && Socket->bytesAvailable() > 0)
  {
    const qint64 n = Socket->read(buffer, sizeof buffer);
    if (n <= 0)
      break;
    // A fix only replaces PendingFix, so of several fixes in one read the last one wins; a report
    // without a fix clears it and is shown at once.
    Stream->Feed(std::string_view(buffer, static_cast<std::size_t>(n)), [this](const CGpsReport& report) {
      if (report.Fix)
        PendingFix = report;
      else
      {
        PendingFix.reset();
        Line.Report(report);
        ShowStatus();
      }
    });
  }
  // Applied now when no fix was applied in the last GpsHomeInterval; otherwise the running
  // HomeTimer applies it. Fixes read at 0, 100 and 300 ms: the first moves Home at 0, the third at
  // 500, and the second is overwritten.
  if (PendingFix && !HomeTimer->isActive())
    ApplyHome();
}

void TGpsLink::ApplyHome()
{
  // A timeout with nothing pending returns without restarting the timer, so the next fix read is
  // applied at once.
  if (!PendingFix)
    return;
  const CGpsReport fix = *PendingFix;
  PendingFix.reset();
  if (Line.Report(fix))
    Logic.SetHomeAt(fix.Latitude, fix.Longitude);
  ShowStatus();
  if (const std::optional<std::string> change = Line.TakeSquareChange())
    Window.statusBar()->showMessage(QString::fromStdString(*change), MessageMs);
  CLocator home(fix.Latitude, fix.Longitude);
  const std::string square = home.GetMaidenheadTextOfLength(GpsSquareLength);
  // LastSquare starts empty, so the first fix always reaches SquareChanged; after that only a
  // change of 6-character square does.
  if (square != LastSquare)
  {
    LastSquare = square;
    if (SquareChanged)
      SquareChanged(fix.Latitude, fix.Longitude);
  }
  HomeTimer->start();
}

void TGpsLink::ShowStatus() { Status->SetText(QString::fromStdString(Line.Text())); }

void TGpsLink::OpenSettingsDialog()
{
  if (RaiseOpen(SettingsDialog))
    return;
  // The accepted address goes through SetAddress, which stores it and reconnects when following.
  SettingsDialog = OpenHostPortDialog(Window, tr("GPS settings"), tr("gpsd &host"), Host, Port, HostEdit,
                                      PortEdit, [this](const QString& host, int port) { SetAddress(host, port); });
}
