/*
 * Builds the Rotator menu and drives a rotctld client that lives on a thread of its own. The
 * window's thread keeps Connected, Generation, PollPending and the status Line. Each client call
 * is posted to ThreadContext, which runs on Thread, and its answer is posted back to the window's
 * thread. There an answer whose Generation is out of date, from before a newer connect or
 * disconnect, is dropped. ConnectTo makes the client and starts the poll timer, Poll asks for the
 * position one question at a time, and every turn and stop goes through Command. Park azimuth,
 * threshold and the az/el switch are read from settings each time they are needed.
 */
#include "app/RotatorMenu.h"

#include "app/AppSettings.h"
#include "app/FormDialog.h"
#include "app/StatusLine.h"
#include "app/VorlaneLogic.h"
#include "rotator/RotatorBearing.h"
#include "rotator/RotatorClient.h"

#include <QAction>
#include <QDialog>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QThread>
#include <QTimer>

#include <optional>

namespace
{
const char* const HostKey = "rotator/host";
const char* const PortKey = "rotator/port";
const char* const ParkKey = "rotator/park_azimuth";
const char* const ThresholdKey = "rotator/threshold_deg";
const char* const AzElKey = "rotator/az_el";
constexpr double FullCircleDeg = 360.0;
constexpr int AngleDecimals = 1;

QString Degrees(double value) { return QString::fromStdString(RotatorDegrees(value)); }

// The stored value counts only when it reads as a number in 0..maximum; a missing key or a park
// angle stored as 400 gives fallback.
double StoredAngle(const char* key, double fallback, double maximum)
{
  bool read = false;
  const double value = VorlaneSettings().value(key).toDouble(&read);
  return read && value >= 0.0 && value <= maximum ? value : fallback;
}

// Degrees in a box: without the user's decimal comma, as every number here.
QDoubleSpinBox* AngleBox(QWidget* parent, double maximum, double value)
{
  auto* box = new QDoubleSpinBox(parent);
  // The C locale keeps the decimal point a '.', the same form the settings hold.
  box->setLocale(QLocale::c());
  box->setDecimals(AngleDecimals);
  box->setRange(0.0, maximum);
  box->setValue(value);
  box->setSuffix(QStringLiteral(" deg"));
  return box;
}
} // namespace

// Read on every call, so a change made in Settings applies to the next turn.
double RotatorParkAzimuth() { return StoredAngle(ParkKey, RotatorDefaultParkDeg, FullCircleDeg); }

bool RotatorTurnsInElevation() { return VorlaneSettings().value(AzElKey, false).toBool(); }

double RotatorTurnThreshold()
{
  return StoredAngle(ThresholdKey, RotatorDefaultThresholdDeg, RotatorThresholdMaxDeg);
}

// Lives on the rotator thread: only that thread touches the client.
struct TRotatorMenu::CWorker
{
  // Created and reset only by lambdas queued to ThreadContext, so the client is used on one
  // thread.
  std::unique_ptr<CRotatorClient> Client;
};

TRotatorMenu::TRotatorMenu(QMainWindow& window, CVorlaneLogic& logic)
  : QObject(&window), Window(window), Logic(logic),
    Worker(std::make_shared<CWorker>()), TimeLimit(RotatorDefaultTimeout)
{
  Menu = Window.menuBar()->addMenu(tr("&Rotator"));
  Menu->setLayoutDirection(Qt::LeftToRight); // the bar itself runs right to left
  ConnectAction = Menu->addAction(tr("&Connect..."));
  TurnAction = Menu->addAction(tr("&Turn to bearing"));
  TurnAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
  TurnBackAction = Menu->addAction(tr("Turn to &back bearing"));
  TurnBackAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
  LongPathAction = Menu->addAction(tr("Turn to &long path"));
  LongPathAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
  ParkAction = Menu->addAction(tr("&Park"));
  AzimuthAction = Menu->addAction(tr("Turn to &azimuth..."));
  StopAction = Menu->addAction(tr("&Stop"));
  StopAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
  Menu->addSeparator();
  SettingsAction = Menu->addAction(tr("S&ettings..."));
  DisconnectAction = Menu->addAction(tr("&Disconnect"));
  // The shortcuts work with the menu closed.
  for (QAction* action : {TurnAction, TurnBackAction, LongPathAction, StopAction})
  {
    action->setShortcutContext(Qt::WindowShortcut);
    Window.addAction(action);
  }

  // Hidden until ConnectTo shows it; Disconnect hides it again.
  Status = new TFittedLabel(&Window);
  Status->hide();
  Window.statusBar()->addPermanentWidget(Status);

  Thread = new QThread(this);
  // Has no parent because Qt cannot move an object with a parent to another thread. The destructor
  // deletes it after the thread has ended.
  ThreadContext = new QObject;
  ThreadContext->moveToThread(Thread);
  Thread->start();

  // Started by ConnectTo and stopped by Disconnect and the destructor.
  PollTimer = new QTimer(this);
  PollTimer->setInterval(RotatorPollInterval);
  PollTimer->setTimerType(Qt::PreciseTimer); // a coarse one may come 5% early
  connect(PollTimer, &QTimer::timeout, this, [this] { Poll(); });

  connect(ConnectAction, &QAction::triggered, this, [this] { OpenConnectDialog(); });
  connect(TurnAction, &QAction::triggered, this, [this] { Turn(EPath::Bearing); });
  connect(TurnBackAction, &QAction::triggered, this, [this] { Turn(EPath::BackBearing); });
  connect(LongPathAction, &QAction::triggered, this, [this] { Turn(EPath::LongPath); });
  connect(ParkAction, &QAction::triggered, this, [this] { AskTurn(RotatorParkAzimuth()); });
  connect(AzimuthAction, &QAction::triggered, this, [this] { OpenAzimuthDialog(); });
  connect(SettingsAction, &QAction::triggered, this, [this] { OpenSettingsDialog(); });
  connect(StopAction, &QAction::triggered, this, [this] { StopClick(); });
  connect(DisconnectAction, &QAction::triggered, this, [this] { Disconnect(); });
  // Starts disconnected, so Disconnect is disabled.
  UpdateActions();
}

TRotatorMenu::~TRotatorMenu()
{
  // The call under way ends within its time limit; no answer comes back after this.
  PollTimer->stop();
  // quit ends the thread's event loop after the call under way, and wait blocks until the thread
  // is done. ThreadContext is deleted only after that, so no queued work runs on it while it is
  // destroyed.
  Thread->quit();
  Thread->wait();
  delete ThreadContext;
}

void TRotatorMenu::Post(std::function<void(CRotatorClient&)> work)
{
  // Queued to one receiver, so work runs on Thread in the order it was posted. The shared Worker
  // keeps the client alive for the lambda, and the work is skipped when there is no client.
  QMetaObject::invokeMethod(
      ThreadContext,
      [worker = Worker, work = std::move(work)] {
        if (worker->Client)
          work(*worker->Client);
      },
      Qt::QueuedConnection);
}

void TRotatorMenu::OpenConnectDialog()
{
  if (RaiseOpen(ConnectDialog))
    return;
  const QSettings settings = VorlaneSettings();
  ConnectDialog = OpenHostPortDialog(
      Window, tr("Connect to rotctld"), tr("&Host"),
      settings.value(HostKey, QString::fromLatin1(RotatorDefaultHost)).toString(),
      settings.value(PortKey, RotatorDefaultPort).toInt(), HostEdit, PortEdit,
      [this](const QString& host, int port) { ConnectTo(host, port); });
}

void TRotatorMenu::ConnectTo(const QString& host, int port)
{
  // Saved first, so the next Connect dialog offers this host and port.
  QSettings settings = VorlaneSettings();
  settings.setValue(HostKey, host);
  settings.setValue(PortKey, port);

  Connected = true;
  PollPending = false; // a poll of the old address may never come back
  // Answers from an earlier client no longer match Generation and are dropped.
  const std::uint64_t generation = ++Generation;
  Line.Connecting(host.toStdString(), port);
  ShowStatus();
  Status->show();
  // Queued before the Connect post, so Connect and the polls that follow run on the new client.
  QMetaObject::invokeMethod(
      ThreadContext,
      [worker = Worker, host = host.toStdString(), port, limit = TimeLimit] {
        worker->Client = std::make_unique<CRotatorClient>(host, port, limit);
      },
      Qt::QueuedConnection);
  Post([this, generation](CRotatorClient& client) {
    const bool ok = client.Connect();
    const QString error = QString::fromStdString(client.Error());
    QMetaObject::invokeMethod(
        this,
        [this, generation, ok, error] {
          // Only a failure is shown here; after a success the polls fill the status line.
          if (generation == Generation && !ok)
          {
            Line.PollFailed(error.toStdString());
            ShowStatus();
          }
        },
        Qt::QueuedConnection);
  });
  // Polling starts at once, and the first poll still runs after Connect because the posts keep
  // their order.
  PollTimer->start();
  UpdateActions();
}

void TRotatorMenu::Disconnect()
{
  Connected = false;
  // Answers still in flight from this connection will be dropped.
  ++Generation;
  PollTimer->stop();
  Line.Stopped();
  // The client is destroyed on its own thread, after the calls queued before this.
  QMetaObject::invokeMethod(
      ThreadContext, [worker = Worker] { worker->Client.reset(); }, Qt::QueuedConnection);
  Status->hide();
  ShowMessage(tr("Rotator disconnected"));
  UpdateActions();
}

// Only Disconnect depends on Connected; the other actions stay enabled and report "not connected"
// themselves.
void TRotatorMenu::UpdateActions() { DisconnectAction->setEnabled(Connected); }

void TRotatorMenu::ShowStatus()
{
  Status->SetText(QString::fromStdString(Line.Text()));
}

void TRotatorMenu::ShowMessage(const QString& message)
{
  Window.statusBar()->showMessage(message, static_cast<int>(RotatorMessageTime.count()));
}

void TRotatorMenu::Turn(EPath kind)
{
  CHomePath path;
  std::string why;
  // Without a path from Home, the message names the kind asked for and gives why.
  if (!Logic.PathFromHome(path, why))
  {
    const QString what = kind == EPath::Bearing       ? tr("bearing")
                         : kind == EPath::BackBearing ? tr("back bearing")
                                                      : tr("long path");
    ShowMessage(tr("No %1 to turn to: %2").arg(what, QString::fromStdString(why)));
    return;
  }
  // Bearing and back bearing pass through RotatorBearing; the long path comes from
  // LongPathAzimuth.
  AskTurn(kind == EPath::Bearing       ? RotatorBearing(path.BearingDeg)
         : kind == EPath::BackBearing ? RotatorBearing(path.BackBearingDeg)
                                      : LongPathAzimuth(path.BearingDeg));
}

void TRotatorMenu::AskTurn(double azimuth)
{
  if (!Connected)
  {
    ShowMessage(tr("Rotator not connected: choose Rotator > Connect..."));
    return;
  }
  // Where the rotator is going, else where it was last seen.
  const std::optional<double> at = Line.Target() ? Line.Target() : Line.Azimuth();
  const double threshold = RotatorTurnThreshold();
  // Measured from the target of a turn under way, so asking for the same bearing twice while
  // turning does not send it again.
  if (!TurnWorthSending(at.has_value(), at.value_or(0.0), azimuth, threshold))
  {
    ShowMessage(tr("Rotator: %1 is within %2 of %3; nothing sent")
                    .arg(Degrees(azimuth), Degrees(threshold), Degrees(*at)));
    return;
  }
  ShowMessage(tr("Rotator: sending %1...").arg(Degrees(azimuth)));
  Command(ECommand::Turn, azimuth);
}

void TRotatorMenu::OpenAzimuthDialog()
{
  if (RaiseOpen(AzimuthDialog))
    return;
  QFormLayout* form = nullptr;
  QDialog* dialog = NewFormDialog(Window, tr("Turn to azimuth"), form);
  AzimuthEdit = new QLineEdit(dialog);
  AzimuthEdit->setPlaceholderText(tr("0 to 360"));
  form->addRow(tr("&Azimuth (degrees)"), AzimuthEdit);
  AzimuthProblem = new QLabel(dialog);
  AzimuthProblem->setWordWrap(true);
  form->addRow(AzimuthProblem);
  QPushButton* ok = AddOkCancel(*dialog, *form);
  ok->setText(tr("&Turn"));
  // Runs on every text change and once at the start. Turn is enabled only when ReadAzimuth accepts
  // the text, and an empty field shows no complaint.
  const auto check = [this, ok] {
    double degrees = 0.0;
    std::string error;
    const bool readable = ReadAzimuth(AzimuthEdit->text().toStdString(), degrees, error);
    ok->setEnabled(readable);
    AzimuthProblem->setText(readable || AzimuthEdit->text().trimmed().isEmpty()
                                ? QString()
                                : QString::fromStdString(error));
  };
  connect(AzimuthEdit, &QLineEdit::textChanged, this, check);
  check();
  // The text is read again on accept; AskTurn then applies the connection and threshold checks.
  connect(dialog, &QDialog::accepted, this, [this] {
    double degrees = 0.0;
    std::string error;
    if (ReadAzimuth(AzimuthEdit->text().toStdString(), degrees, error))
      AskTurn(degrees);
  });
  AzimuthDialog = dialog;
  dialog->open();
}

void TRotatorMenu::OpenSettingsDialog()
{
  if (RaiseOpen(SettingsDialog))
    return;
  QFormLayout* form = nullptr;
  QDialog* dialog = NewFormDialog(Window, tr("Rotator settings"), form);
  // The fields start from the stored values, already limited by StoredAngle.
  ParkEdit = AngleBox(dialog, FullCircleDeg, RotatorParkAzimuth());
  ThresholdEdit = AngleBox(dialog, RotatorThresholdMaxDeg, RotatorTurnThreshold());
  ThresholdEdit->setToolTip(tr("A turn closer than this to where the rotator is is not sent"));
  form->addRow(tr("&Park azimuth"), ParkEdit);
  form->addRow(tr("&Smallest turn sent"), ThresholdEdit);
  AzElEdit = new QCheckBox(tr("Turns in &elevation too (az/el)"), dialog);
  AzElEdit->setChecked(RotatorTurnsInElevation());
  AzElEdit->setToolTip(tr("Lets the Sky window turn the antenna to the moon"));
  form->addRow(AzElEdit);
  AddOkCancel(*dialog, *form);
  // Settings are written only on OK, and the getters read them back on the next use.
  connect(dialog, &QDialog::accepted, this, [this] {
    QSettings settings = VorlaneSettings();
    settings.setValue(ParkKey, ParkEdit->value());
    settings.setValue(ThresholdKey, ThresholdEdit->value());
    settings.setValue(AzElKey, AzElEdit->isChecked());
  });
  SettingsDialog = dialog;
  dialog->open();
}

void TRotatorMenu::StopClick()
{
  if (!Connected)
  {
    ShowMessage(tr("Rotator not connected: choose Rotator > Connect..."));
    return;
  }
  ShowMessage(tr("Rotator: stopping..."));
  Command(ECommand::Stop, 0.0);
}

// For other windows: unlike AskTurn, no threshold check and no message; why is filled only when
// not connected.
bool TRotatorMenu::TurnTo(double azimuth, std::string& why)
{
  if (!Connected)
  {
    why = "rotator not connected";
    return false;
  }
  Command(ECommand::Turn, azimuth);
  return true;
}

bool TRotatorMenu::TurnToAzEl(double azimuth, double elevation, std::string& why)
{
  if (!Connected)
  {
    why = "rotator not connected: choose Rotator > Connect...";
    return false;
  }
  // Elevation is sent only when the az/el switch is on in Settings.
  if (!RotatorTurnsInElevation())
  {
    why = "the rotator turns in azimuth only: check Rotator > Settings... > Turns in elevation too";
    return false;
  }
  // Both angles pass through RotatorBearing before they are sent.
  Command(ECommand::Turn, RotatorBearing(azimuth), RotatorBearing(elevation));
  return true;
}

bool TRotatorMenu::StopTurning(std::string& why)
{
  if (!Connected)
  {
    why = "rotator not connected";
    return false;
  }
  Command(ECommand::Stop, 0.0);
  return true;
}

void TRotatorMenu::Command(ECommand command, double azimuth, double elevation)
{
  // Captured when the command is sent, so its answer is dropped if the user reconnects or
  // disconnects meanwhile.
  const std::uint64_t generation = Generation;
  Post([this, generation, command, azimuth, elevation](CRotatorClient& client) {
    // Stop ignores the angles passed to Command.
    const bool ok = command == ECommand::Turn ? client.SetPosition(azimuth, elevation) : client.Stop();
    const QString error = QString::fromStdString(client.Error());
    QMetaObject::invokeMethod(
        this,
        [this, generation, command, azimuth, elevation, ok, error] {
          if (generation != Generation)
            return;
          if (!ok)
            ShowMessage(tr("Rotator: %1").arg(error));
          else if (command == ECommand::Turn)
          {
            // Zero elevation gives the azimuth-only message used for plain turns.
            ShowMessage(elevation == 0.0 ? tr("Rotator turning to %1").arg(Degrees(azimuth))
                                         : tr("Rotator turning to %1, elevation %2")
                                               .arg(Degrees(azimuth), Degrees(elevation)));
            // The recorded target is what AskTurn compares the next turn with.
            Line.Turning(azimuth);
            ShowStatus();
          }
          else
          {
            ShowMessage(tr("Rotator stopped"));
            Line.Stopped();
            ShowStatus();
          }
        },
        Qt::QueuedConnection);
  });
}

void TRotatorMenu::Poll()
{
  // One question at a time: a daemon that hangs is asked again only after
  // the time limit, never queued up behind.
  if (!Connected || PollPending)
    return;
  // Set before posting and cleared only by the answer or by ConnectTo, so a daemon that hangs is
  // asked again only after the answer returns.
  PollPending = true;
  const std::uint64_t generation = Generation;
  Post([this, generation](CRotatorClient& client) {
    double azimuth = 0.0;
    double elevation = 0.0;
    const bool ok = client.GetPosition(azimuth, elevation);
    const QString error = QString::fromStdString(client.Error());
    QMetaObject::invokeMethod(
        this,
        [this, generation, ok, azimuth, error] {
          // Cleared before the generation check, so even a stale answer frees polling.
          PollPending = false;
          if (generation != Generation)
            return;
          // Only the azimuth goes to the status line.
          if (ok)
            Line.Position(azimuth);
          else
            Line.PollFailed(error.toStdString());
          ShowStatus();
        },
        Qt::QueuedConnection);
  });
}
