// The Rotator menu of the real window under the offscreen platform, against
// Hamlib's rotctld with its dummy rotator and against fake daemons.
#include "RotatorServers.h"

#include "MainWindowFixture.h"
#include "app/AboutForm.h"
#include "app/AppSettings.h"
#include "app/RotatorMenu.h"
#include "app/StatusLine.h"
#include "app/VorlaneForm.h"
#include "app/VorlaneLogic.h"
#include "locator/FixedText.h"
#include "rotator/RotatorClient.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>

namespace
{
using namespace std::chrono_literals;

// Alpha is Home; Beta lies at 31.2 degrees from it, Home at 212.0 from Beta.
const char* const TestSites = "[Alpha]\ndec=51.5 N 0 E\n[Beta]\ndec=52.5 N 1 E\n";
// The dummy turns about 6 degrees a second.
constexpr int ArrivalMs = 30000;
// Time allowed for a reply or message to appear after a command.
constexpr int AnswerMs = 5000;
// Time limit given to the menu in the hanging-daemon test; it appears in the messages as "0.5 s".
constexpr auto ShortLimit = 500ms;

// Counts whole lines equal to line: a match must start the text or follow a newline and must end
// with a newline. For "p\nP 1 0\np\n" and line "p" it gives 2; a final line with no newline is not
// counted.
int CountLines(const std::string& text, const std::string& line)
{
  int count = 0;
  for (std::size_t at = 0; (at = text.find(line + "\n", at)) != std::string::npos; at += line.size() + 1)
    if (at == 0 || text[at - 1] == '\n')
      ++count;
  return count;
}
} // namespace

class RotatorMenuTest : public QObject
{
  Q_OBJECT

private:
  // Config lives for the whole run and holds the remembered address; Dir is replaced by each
  // Start.
  QTemporaryDir Config;
  std::unique_ptr<QTemporaryDir> Dir;
  std::unique_ptr<CProcessObjects> Objects;
  std::unique_ptr<TVorlane> Window;
  std::unique_ptr<TAbout> About;

  TRotatorMenu& Menu() { return *Window->Rotator; }
  QString Message() const { return Window->statusBar()->currentMessage(); }

  // Calls cleanup first, so a second Start inside one test destroys the old window before the new
  // one is built.
  void Start()
  {
    cleanup();
    Dir = std::make_unique<QTemporaryDir>();
    std::ofstream(Dir->filePath("sites.dat").toStdString()) << TestSites;
    // The scratch folder of the site list also serves as the terrain directory.
    QVERIFY(OpenMainWindow(Objects, Window, &About, Dir->filePath("sites.dat").toStdString(),
                           Dir->path().toStdString()));
  }
  void ClickRow(int row) { ClickSiteRow(*Window, row); }
  // Home at Alpha, Beta on screen: "Bearing 31.2 deg", "Back 212.0 deg".
  void ShowBearing()
  {
    ClickRow(0);
    QTest::mouseClick(Window->SetHome, Qt::LeftButton);
    ClickRow(1);
    QCOMPARE(Window->Bearing->text(), QString("Bearing 31.2 deg"));
    QCOMPARE(Window->BackBearing->text(), QString("Back 212.0 deg"));
  }
  // Sent to the input field, so the shortcut must work while that field has focus.
  void PressCtrlR() { QTest::keyClick(Window->BaseLocator, Qt::Key_R, Qt::ControlModifier); }
  // The prefix the status line puts before the rotator's state.
  QString At(int port) const { return QString("Rotator 127.0.0.1:%1: ").arg(port); }

private slots:
  void initTestCase()
  {
    // The address is remembered in the user's settings: here in a scratch folder.
    qputenv("XDG_CONFIG_HOME", Config.path().toLocal8Bit());
  }

  // QtTest runs this after every test function, and Start runs it too; the windows go before
  // Objects, which they were built from.
  void cleanup()
  {
    // Rotator errors must go to the status line, never to a modal box left open.
    QVERIFY(QApplication::activeModalWidget() == nullptr); // never a box per poll
    About.reset();
    Window.reset();
    Objects.reset();
    // Each test starts from the first run's rotator settings.
    QSettings settings = VorlaneSettings();
    // Only these two keys are removed, so the address remembered by the connect dialog survives
    // from one window to the next.
    settings.remove("rotator/park_azimuth");
    settings.remove("rotator/threshold_deg");
  }

  void MenuHoldsTheCommands()
  {
    Start();
    QCOMPARE(Menu().Menu->menuAction()->iconText(), QString("Rotator"));
    QStringList texts;
    for (QAction* action : Menu().Menu->actions())
      if (!action->isSeparator())
        texts << action->text().remove('&');
    QCOMPARE(texts, QStringList({"Connect...", "Turn to bearing", "Turn to back bearing",
                                 "Turn to long path", "Park", "Turn to azimuth...", "Stop",
                                 "Settings...", "Disconnect"}));
    QCOMPARE(Menu().TurnAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    QCOMPARE(Menu().LongPathAction->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
    // The status line stays hidden and Disconnect stays disabled until a connection exists.
    QVERIFY(!Menu().Status->isVisible());
    QVERIFY(!Menu().DisconnectAction->isEnabled());
  }

  void ConnectDialogRemembersTheAddress()
  {
    CFakeRotator fake(EFakeRotator::Accepts);
    Start();
    Menu().ConnectAction->trigger();
    QVERIFY(Menu().ConnectDialog);
    QCOMPARE(Menu().HostEdit->text(), QString("localhost")); // first time: rotctld's default
    QCOMPARE(Menu().PortEdit->value(), 4533);
    Menu().HostEdit->clear();
    // With the host field empty the Ok button is disabled.
    QVERIFY(!Menu().ConnectDialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled());
    QTest::keyClicks(Menu().HostEdit, "127.0.0.1");
    Menu().PortEdit->setValue(fake.Port());
    Menu().ConnectDialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    // Connected as soon as Ok is clicked; the azimuth appears only after the first poll has been
    // answered.
    QVERIFY(Menu().IsConnected());
    QTRY_COMPARE_WITH_TIMEOUT(Menu().Status->text(), At(fake.Port()) + "azimuth 0.0 deg", AnswerMs);
    QVERIFY(Menu().Status->isVisible());

    // A new window offers the same address.
    Start();
    Menu().ConnectAction->trigger();
    QCOMPARE(Menu().HostEdit->text(), QString("127.0.0.1"));
    QCOMPARE(Menu().PortEdit->value(), fake.Port());
    // Rejecting the dialog leaves the menu disconnected.
    Menu().ConnectDialog->reject();
    QVERIFY(!Menu().IsConnected());
  }

  void TurnToBearingBringsTheDummyThereAndStopHoldsIt()
  {
    CRotctld daemon;
    QVERIFY_PEER_STARTED(daemon, HaveRotctld());
    Start();
    ShowBearing();
    // ConnectTo connects without the dialog.
    Menu().ConnectTo("127.0.0.1", daemon.Port());
    QTRY_COMPARE_WITH_TIMEOUT(Menu().Status->text(), At(daemon.Port()) + "azimuth 0.0 deg", AnswerMs);

    PressCtrlR();
    QTRY_COMPARE_WITH_TIMEOUT(Message(), QString("Rotator turning to 31.2 deg"), AnswerMs);
    // The status line follows the dummy until it arrives.
    QTRY_COMPARE_WITH_TIMEOUT(Menu().Status->text(), At(daemon.Port()) + "azimuth 31.2 deg", ArrivalMs);
    // A second, independent client reads the dummy's position, so the result does not rest on the
    // menu's own status text.
    CRotatorClient check("127.0.0.1", daemon.Port());
    double azimuth = 0.0;
    double elevation = 0.0;
    QVERIFY(check.GetPosition(azimuth, elevation));
    // The dummy reports exactly 31.2 once arrived.
    QCOMPARE(azimuth, 31.2);

    // Turn back; stop once it has left; it stays where it stopped.
    Menu().TurnBackAction->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(Message(), QString("Rotator turning to 212.0 deg"), AnswerMs);
    // Beyond 35 degrees the dummy has left 31.2 on its way to 212.0; at about 6 degrees a second
    // that turn would take about half a minute, so Stop lands mid-turn.
    QTRY_VERIFY_WITH_TIMEOUT(check.GetPosition(azimuth, elevation) && azimuth > 35.0, ArrivalMs);
    Menu().StopAction->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(Message(), QString("Rotator stopped"), AnswerMs);
    double stopped = 0.0;
    QVERIFY(check.GetPosition(stopped, elevation));
    // The azimuth where the dummy stopped, with one decimal, as the status line should show it.
    const QString shown =
        At(daemon.Port()) + "azimuth " + QString::fromStdString(FixedText(stopped, 7, 1)) + " deg";
    QTRY_COMPARE_WITH_TIMEOUT(Menu().Status->text(), shown, AnswerMs);
    // Two poll intervals later the dummy has not moved, so no command after Stop restarted the
    // turn.
    QTest::qWait(2 * static_cast<int>(RotatorPollInterval.count()));
    QVERIFY(check.GetPosition(azimuth, elevation));
    QCOMPARE(azimuth, stopped);
    QVERIFY(stopped < 212.0);
  }

  void NoBearingOrNoConnectionIsAMessage()
  {
    CFakeRotator fake(EFakeRotator::Accepts);
    Start();
    // No Home set yet, so each turn is refused with a message and nothing is sent.
    PressCtrlR();
    QCOMPARE(Message(), QString("No bearing to turn to: set Home and enter a location"));
    Menu().TurnBackAction->trigger();
    QCOMPARE(Message(), QString("No back bearing to turn to: set Home and enter a location"));
    ShowBearing();
    PressCtrlR();
    // A bearing exists but no connection does.
    QCOMPARE(Message(), QString("Rotator not connected: choose Rotator > Connect..."));
    Menu().ConnectTo("127.0.0.1", fake.Port());
    PressCtrlR();
    QTRY_COMPARE_WITH_TIMEOUT(Message(), QString("Rotator turning to 31.2 deg"), AnswerMs);
    Menu().TurnBackAction->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(Message(), QString("Rotator turning to 212.0 deg"), AnswerMs);
    const std::string received = fake.Received();
    // Exactly one command per turn, so no turn command is repeated, for instance at each poll.
    QCOMPARE(CountLines(received, "P 31.2 0.0"), 1);
    QCOMPARE(CountLines(received, "P 212.0 0.0"), 1);

    // Disconnect hides the status line, and a later turn again reports that nothing is connected.
    Menu().Disconnect();
    QVERIFY(!Menu().Status->isVisible());
    QCOMPARE(Message(), QString("Rotator disconnected"));
    PressCtrlR();
    QCOMPARE(Message(), QString("Rotator not connected: choose Rotator > Connect..."));
  }

  // Long path, Park and a typed azimuth each send their own azimuth; the
  // settings choose the park azimuth and the smallest turn sent.
  void LongPathParkAndTypedAzimuth()
  {
    CFakeRotator fake(EFakeRotator::Accepts);
    Start();
    Menu().ConnectTo("127.0.0.1", fake.Port());
    QTRY_COMPARE_WITH_TIMEOUT(Menu().Status->text(), At(fake.Port()) + "azimuth 0.0 deg", AnswerMs);
    QTest::keyClick(Window->BaseLocator, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Message(), QString("No long path to turn to: set Home and enter a location"));
    ShowBearing();
    QTest::keyClick(Window->BaseLocator, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    // The long path is the short bearing plus 180 degrees: 31.2 + 180 = 211.2.
    QTRY_COMPARE_WITH_TIMEOUT(Message(), QString("Rotator turning to 211.2 deg"), AnswerMs);

    Menu().SettingsAction->trigger();
    QVERIFY(Menu().SettingsDialog);
    // The defaults, since cleanup removed both keys: park at 0 and a 2-degree threshold.
    QCOMPARE(Menu().ParkEdit->value(), 0.0);
    QCOMPARE(Menu().ThresholdEdit->value(), 2.0);
    // The C locale keeps the decimal point a dot whatever the system locale is.
    QCOMPARE(Menu().ParkEdit->locale(), QLocale::c());
    Menu().ParkEdit->setValue(123.4);
    Menu().ThresholdEdit->setValue(5.0);
    Menu().SettingsDialog->accept();
    // Accepting the dialog stores both values where the settings readers find them.
    QCOMPARE(RotatorParkAzimuth(), 123.4);
    QCOMPARE(RotatorTurnThreshold(), 5.0);
    Menu().ParkAction->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(Message(), QString("Rotator turning to 123.4 deg"), AnswerMs);

    Menu().AzimuthAction->trigger();
    QVERIFY(Menu().AzimuthDialog);
    // Refused although it is valid scientific notation; the problem label quotes the text as
    // typed.
    QTest::keyClicks(Menu().AzimuthEdit, "1e2");
    QCOMPARE(Menu().AzimuthProblem->text(), QString("not an azimuth in degrees: \"1e2\""));
    Menu().AzimuthEdit->clear();
    QTest::keyClicks(Menu().AzimuthEdit, "85");
    QCOMPARE(Menu().AzimuthProblem->text(), QString());
    // Return accepts the dialog once the azimuth is valid.
    QTest::keyClick(Menu().AzimuthEdit, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(Message(), QString("Rotator turning to 85.0 deg"), AnswerMs);
    // Within 5 degrees of where it is going: not sent.
    Menu().AzimuthAction->trigger();
    // 89.5 is 4.5 degrees from the 85.0 being turned to, under the new 5-degree threshold.
    QTest::keyClicks(Menu().AzimuthEdit, "89.5");
    QTest::keyClick(Menu().AzimuthEdit, Qt::Key_Return);
    QCOMPARE(Message(), QString("Rotator: 89.5 deg is within 5.0 deg of 85.0 deg; nothing sent"));

    const std::string received = fake.Received();
    // Each accepted turn went out exactly once, and the one within the threshold never did.
    for (const char* sent : {"P 211.2 0.0", "P 123.4 0.0", "P 85.0 0.0"})
      QCOMPARE(CountLines(received, sent), 1);
    QCOMPARE(CountLines(received, "P 89.5 0.0"), 0);
  }

  // The rotator polled at 31.0: a turn to 31.2 is not worth sending, one to
  // the back bearing is; a failed poll leaves no position to judge by.
  void ATurnWithinTheThresholdIsNotSent()
  {
    // The fake answers every poll with azimuth 31.00 and elevation 0.00.
    CFakeRotator fake(EFakeRotator::Accepts, "31.00\n0.00\n");
    Start();
    ShowBearing();
    Menu().ConnectTo("127.0.0.1", fake.Port());
    QTRY_COMPARE_WITH_TIMEOUT(Menu().Status->text(), At(fake.Port()) + "azimuth 31.0 deg", AnswerMs);
    PressCtrlR();
    // 31.2 is 0.2 degrees from the polled 31.0, under the default 2-degree threshold; the back
    // bearing, 181 degrees away, is sent.
    QCOMPARE(Message(), QString("Rotator: 31.2 deg is within 2.0 deg of 31.0 deg; nothing sent"));
    Menu().TurnBackAction->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(Message(), QString("Rotator turning to 212.0 deg"), AnswerMs);
    QCOMPARE(CountLines(fake.Received(), "P 31.2 0.0"), 0);
  }

  // The Home panel's labels stay as they were after "Set as Home" and after an
  // input that gives no location: their bearing is never sent.
  // The target stands beside the azimuth from the accepted turn until Stop
  // (the fake stays at 0.0 whatever it is told).
  void StatusShowsTheTargetWhileTurning()
  {
    CFakeRotator fake(EFakeRotator::Accepts);
    Start();
    ShowBearing();
    Menu().ConnectTo("127.0.0.1", fake.Port());
    QTRY_COMPARE_WITH_TIMEOUT(Menu().Status->text(), At(fake.Port()) + "azimuth 0.0 deg", AnswerMs);
    PressCtrlR();
    QTRY_COMPARE_WITH_TIMEOUT(Menu().Status->text(),
                              At(fake.Port()) + "azimuth 0.0 deg, turning to 31.2 deg", AnswerMs);
    // Still there at the next polls.
    QTest::qWait(2 * static_cast<int>(RotatorPollInterval.count()));
    QCOMPARE(Menu().Status->text(), At(fake.Port()) + "azimuth 0.0 deg, turning to 31.2 deg");
    // Ctrl+Shift+R turns to the back bearing and the target shown changes with it.
    QTest::keyClick(Window->BaseLocator, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_COMPARE_WITH_TIMEOUT(Menu().Status->text(),
                              At(fake.Port()) + "azimuth 0.0 deg, turning to 212.0 deg", AnswerMs);
    // Ctrl+T stops, after which the target goes from the status line.
    QTest::keyClick(Window->BaseLocator, Qt::Key_T, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(Message(), QString("Rotator stopped"), AnswerMs);
    QTRY_COMPARE_WITH_TIMEOUT(Menu().Status->text(), At(fake.Port()) + "azimuth 0.0 deg", AnswerMs);
  }

  // A long error in a narrow window: the window keeps its width, the line
  // ends at a whole word with "...", and the whole text is its tool tip.
  void LongTextsFitTheStatusBarAndKeepTheirWholeText()
  {
    Start();
    // No server listens on this port, so the connection is refused.
    const int port = FreePort();
    // The narrowest width the window allows, so the long text cannot fit.
    Window->resize(Window->minimumSizeHint().width(), Window->height());
    // Lets the resize take effect before the width is read.
    QCoreApplication::processEvents();
    const int width = Window->width();
    Menu().ConnectTo("127.0.0.1", port);
    const QString refused =
        QString("Rotator: rotctld at 127.0.0.1:%1 refused the connection (is the daemon running?)").arg(port);
    QTRY_COMPARE_WITH_TIMEOUT(Menu().Status->text(), refused, AnswerMs);
    QCoreApplication::processEvents();
    QCOMPARE(Window->width(), width);
    QVERIFY(Window->statusBar()->geometry().right() < Window->width());
    const QString shown = Menu().Status->ShownText();
    // What is shown, less its "...", must be a prefix of the full text followed there by a space,
    // so the cut falls between whole words.
    QVERIFY2(shown.endsWith("...") && refused.startsWith(shown.chopped(3) + " "),
             qPrintable(QString("\"%1\" in %2 px").arg(shown).arg(Menu().Status->width())));
    QVERIFY(Menu().Status->fontMetrics().horizontalAdvance(shown) <= Menu().Status->contentsRect().width());
    QCOMPARE(Menu().Status->toolTip(), refused);

    // A message over the rest of the bar reads the same way.
    ShowBearing();
    PressCtrlR();
    QTRY_VERIFY_WITH_TIMEOUT(Message().endsWith("(is the daemon running?)"), AnswerMs);
    // The window's status bar is a TMessageBar, which exposes the text it actually draws.
    auto* bar = static_cast<TMessageBar*>(Window->statusBar());
    const QString message = bar->ShownMessage();
    QVERIFY2(message.endsWith("...") && Message().startsWith(message.chopped(3) + " "), qPrintable(message));
    QCOMPARE(bar->toolTip(), Message());
    QCOMPARE(Window->width(), width);

    // With room, the whole text and no tool tip.
    Menu().Status->SetText("Rotator: short");
    QCOMPARE(Menu().Status->ShownText(), QString("Rotator: short"));
    QVERIFY(Menu().Status->toolTip().isEmpty());
  }

  // The dialog leaves the window manager room for its whole title beside
  // the icon and the buttons of the title bar.
  void ConnectDialogIsWideEnoughForItsTitle()
  {
    Start();
    Menu().ConnectAction->trigger();
    QDialog* dialog = Menu().ConnectDialog;
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    // A bold font approximates a title bar's; five line heights leave room for the icon and the
    // title-bar buttons.
    QFont bold = dialog->font();
    bold.setBold(true);
    const QFontMetrics title(bold);
    QVERIFY2(dialog->width() >= title.horizontalAdvance(dialog->windowTitle()) + 5 * title.height(),
             qPrintable(QString("%1 px for \"%2\"").arg(dialog->width()).arg(dialog->windowTitle())));
    dialog->reject();
  }

  void NothingIsSentWithoutAPathFromHomeNow()
  {
    CFakeRotator fake(EFakeRotator::Accepts);
    Start();
    ShowBearing();
    Menu().ConnectTo("127.0.0.1", fake.Port());
    // Beta, still on screen, becomes Home, so the location equals Home; the bearing label keeps
    // its old text, but nothing may be sent for it.
    QTest::mouseClick(Window->SetHome, Qt::LeftButton); // Home is now Beta, on screen
    QCOMPARE(Window->Bearing->text(), QString("Bearing 31.2 deg"));
    PressCtrlR();
    QCOMPARE(Message(), QString("No bearing to turn to: the location is Home"));
    Menu().TurnBackAction->trigger();
    QCOMPARE(Message(), QString("No back bearing to turn to: the location is Home"));

    ChooseFormat(*Window, LocatorFormatDecimal);
    // 95 degrees of latitude is out of range, so the input gives no location.
    TypeInput(*Window, "95 N 0 E");
    QCOMPARE(Window->LatLonField->text(), QString("Invalid"));
    PressCtrlR();
    QCOMPARE(Message(), QString("No bearing to turn to: enter a valid location"));

    // Alpha from Beta: the bearing of the path as it is now.
    TypeInput(*Window, "51.5 N 0 E");
    PressCtrlR();
    QTRY_COMPARE_WITH_TIMEOUT(Message(), QString("Rotator turning to 212.0 deg"), AnswerMs);
    const std::string received = fake.Received();
    QCOMPARE(CountLines(received, "P 212.0 0.0"), 1);
    QCOMPARE(CountLines(received, "P 31.2 0.0"), 0);
    // Counts every capital P in the whole exchange, so no other turn command of any kind was sent.
    QCOMPARE(CountLines(received, "P 212.0 0.0") + CountLines(received, "P 31.2 0.0"),
             static_cast<int>(std::count(received.begin(), received.end(), 'P')));
  }

  void PollsAtMostTwiceASecond()
  {
    CFakeRotator fake(EFakeRotator::Accepts);
    Start();
    const auto start = std::chrono::steady_clock::now();
    Menu().ConnectTo("127.0.0.1", fake.Port());
    // Two seconds connected, so the count covers several poll intervals.
    QTest::qWait(2000);
    // Typing converts on every key without asking the rotator anything.
    const int before = CountLines(fake.Received(), "p");
    QTest::keyClicks(Window->BaseLocator, "JO01");
    QCOMPARE(CountLines(fake.Received(), "p"), before);
    const auto seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int polls = CountLines(fake.Received(), "p");
    QVERIFY2(polls >= 1, "the position is asked for while connected");
    // At most two polls a second plus one, measured from the connect: over 2.3 seconds, no more
    // than 5.
    QVERIFY2(polls <= 2 * seconds + 1, qPrintable(QString("%1 polls in %2 s").arg(polls).arg(seconds)));
  }

  void HangingDaemonLeavesTheWindowWorking()
  {
    // Silent accepts the connection and never answers.
    CFakeRotator fake(EFakeRotator::Silent);
    Start();
    ShowBearing();
    // Set before connecting so the poll and the turn both run under the short limit.
    Menu().SetTimeLimit(ShortLimit);
    Menu().ConnectTo("127.0.0.1", fake.Port());
    PressCtrlR();
    // The keystroke came back before any answer: the call waits elsewhere.
    QCOMPARE(Message(), QString("Rotator: sending 31.2 deg..."));
    // Meanwhile the window converts as usual.
    ClickRow(0);
    QCOMPARE(Window->ResultPanel->title(), QString("Alpha"));
    const QString head = QString("Rotator: rotctld at 127.0.0.1:%1 ").arg(fake.Port());
    // The turn's own command is named in its timeout message.
    QTRY_COMPARE_WITH_TIMEOUT(Message(), head + "did not answer \"P 31.2 0.0\" within 0.5 s", AnswerMs);
    // Polls time out too, and report in the status line rather than the message area.
    QTRY_COMPARE_WITH_TIMEOUT(Menu().Status->text(), head + "did not answer \"p\" within 0.5 s", AnswerMs);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
  }

  void FaultsShowInTheStatusLine()
  {
    // Each mode of the fake with the words its poll failure should produce.
    const struct
    {
      EFakeRotator Mode;
      const char* Poll;
    } cases[] = {
        {EFakeRotator::Garbage, "answered \"p\" with \"hello there\", not an azimuth"},
        {EFakeRotator::CloseMidReply, "closed the connection in the middle of its answer to \"p\""},
        {EFakeRotator::Endless, "answered \"p\" with a line longer than 80 bytes"},
    };
    // Each case builds its own fake and a fresh window.
    for (const auto& c : cases)
    {
      CFakeRotator fake(c.Mode);
      Start();
      Menu().ConnectTo("127.0.0.1", fake.Port());
      QTRY_COMPARE_WITH_TIMEOUT(Menu().Status->text(),
                                QString("Rotator: rotctld at 127.0.0.1:%1 %2").arg(fake.Port()).arg(c.Poll),
                                AnswerMs);
    }
    {
      // Nothing listens here: both the poll and a turn report the refusal.
      const int port = FreePort();
      Start();
      Menu().ConnectTo("127.0.0.1", port);
      QTRY_COMPARE_WITH_TIMEOUT(
          Menu().Status->text(),
          QString("Rotator: rotctld at 127.0.0.1:%1 refused the connection (is the daemon running?)").arg(port),
          AnswerMs);
      ShowBearing();
      PressCtrlR();
      QTRY_VERIFY_WITH_TIMEOUT(Message().endsWith("refused the connection (is the daemon running?)"), AnswerMs);
    }
    {
      // Refuses answers commands with an RPRT error line, which the message quotes with rotctld's
      // own text.
      CFakeRotator fake(EFakeRotator::Refuses);
      Start();
      ShowBearing();
      Menu().ConnectTo("127.0.0.1", fake.Port());
      // Stop is sent straight after connecting, without waiting for the first poll.
      Menu().StopAction->trigger();
      QTRY_COMPARE_WITH_TIMEOUT(Message(),
                                QString("Rotator: rotctld refused \"S\": RPRT -9 (Command rejected by the rig)"),
                                AnswerMs);
    }
  }
};

QTEST_MAIN(RotatorMenuTest)
#include "RotatorMenuTest.moc"
