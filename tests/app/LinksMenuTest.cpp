// The UDP links of the real window under the offscreen platform: WSJT-X
// datagrams built byte by byte and sent to it on 127.0.0.1, loggers' rotator
// commands forwarded to Hamlib's rotctld with its dummy rotator.
#include "RotatorServers.h"

#include "MainWindowFixture.h"
#include "app/AppSettings.h"
#include "app/LinksMenu.h"
#include "app/RotatorMenu.h"
#include "app/StatusLine.h"
#include "app/VorlaneForm.h"
#include "links/LoggerRotor.h"
#include "links/WsjtxMessage.h"
#include "rotator/RotatorClient.h"
#include "support/WsjtxBytes.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

#include <fstream>
#include <memory>

namespace
{
// Alpha is Home; Beta lies at 31.2 degrees from it.
const char* const TestSites = "[Alpha]\ndec=51.5 N 0 E\n[Beta]\ndec=52.5 N 1 E\n";
// The longest wait, in milliseconds, for anything that arrives through the event loop: a datagram
// read, a status message, or a rotator position.
constexpr int AnswerMs = 5000;

// A UDP port on 127.0.0.1 that nothing uses right now.
int FreeUdpPort()
{
  QUdpSocket probe;
  // Port 0 lets the system choose a port nobody holds. The socket closes when probe leaves scope,
  // so the returned port is free for the window to bind.
  probe.bind(QHostAddress::LocalHost, 0);
  return probe.localPort();
}

// Copies the bytes that CWsjtxBytes built into a QByteArray, which writeDatagram and QCOMPARE
// take.
QByteArray Data(const std::vector<std::uint8_t>& bytes)
{
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}
} // namespace

// Each test opens its own window through Start, sets the links through QSettings or the dialogs,
// and talks to them from Peer. cleanup closes the window and clears the settings, so no test sees
// another's.
class LinksMenuTest : public QObject
{
  Q_OBJECT

private:
  // Lives for the whole run. initTestCase points XDG_CONFIG_HOME at it, so the settings written
  // here stay out of the user's own.
  QTemporaryDir Config;
  // Replaced at each Start. It holds sites.dat and is also given as the terrain folder.
  std::unique_ptr<QTemporaryDir> Dir;
  // Built before Window and over it, so Close resets Window first.
  std::unique_ptr<CProcessObjects> Objects;
  std::unique_ptr<TVorlane> Window;
  // Bound once, in initTestCase, to a system-chosen loopback port. Datagrams the window sends back
  // to a sender arrive here.
  QUdpSocket Peer; // WSJT-X or a logger

  // Valid only between Start and Close, while Window exists.
  TLinksMenu& Links() { return *Window->Links; }
  QString Message() const { return Window->statusBar()->currentMessage(); }

  void Close()
  {
    // The window was made over *Objects, so it goes first.
    Window.reset();
    Objects.reset();
  }
  // A fresh window over the settings left by the last one.
  void Start()
  {
    // The old window closes before the new one opens, so the new one reads only the settings left
    // behind, as a second run of the program would.
    Close();
    // Replacing the pointer deletes the previous folder and its sites.dat.
    Dir = std::make_unique<QTemporaryDir>();
    // The temporary stream is flushed and closed at the end of this statement, before
    // OpenMainWindow reads the file.
    std::ofstream(Dir->filePath("sites.dat").toStdString()) << TestSites;
    // nullptr: no About box is made for these tests.
    QVERIFY(OpenMainWindow(Objects, Window, nullptr, Dir->filePath("sites.dat").toStdString(),
                           Dir->path().toStdString()));
  }
  // The settings for one link, then the sockets opened; returns its port.
  int Enable(const char* key, const char* portKey)
  {
    const int port = FreeUdpPort();
    // sync writes the values out before Listen reopens the sockets, so Listen sees this link
    // switched on at this port.
    QSettings settings = VorlaneSettings();
    settings.setValue(key, true);
    settings.setValue(portKey, port);
    settings.sync();
    Links().Listen();
    return port;
  }
  void SendTo(int port, const QByteArray& data)
  {
    // writeDatagram returns the bytes sent, or -1, so the comparison checks that the whole
    // datagram left.
    QCOMPARE(Peer.writeDatagram(data, QHostAddress::LocalHost, static_cast<quint16>(port)), data.size());
  }
  void SetHomeAtAlpha()
  {
    // Row 0 is Alpha, the first site in TestSites.
    ClickSiteRow(*Window, 0);
    QTest::mouseClick(Window->SetHome, Qt::LeftButton);
  }

private slots:
  void initTestCase()
  {
    // Set before any QSettings is made, so every settings object in the run reads and writes under
    // Config.
    qputenv("XDG_CONFIG_HOME", Config.path().toLocal8Bit());
    // Port 0: the system picks one, and it is kept for every test.
    QVERIFY(Peer.bind(QHostAddress::LocalHost, 0));
  }

  void cleanup()
  {
    // A dialog left open by a test fails here.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    Close();
    // Cleared after Close, so the next test's first Start sees the defaults.
    VorlaneSettings().clear();
    // Drains anything the window sent to Peer, so a later hasPendingDatagrams sees only that
    // test's replies.
    while (Peer.hasPendingDatagrams())
      Peer.receiveDatagram();
  }

  void OptionsHoldTheLinksAndTheBarKeepsItsWidth()
  {
    Start();
    QCOMPARE(Links().WsjtxAction->text(), QString("Listen to &WSJT-X..."));
    QCOMPARE(Links().LoggersAction->text(), QString("Rotator commands from &loggers..."));
    QCOMPARE(Links().TurnMenu->title(), QString("&Turn to each new station"));
    QVERIFY(Links().TurnOff->isChecked());
    // Off by default: nothing listens until the user asks.
    for (ELink link : {ELink::Wsjtx, ELink::PstRotator, ELink::N1mm})
      QCOMPARE(Links().ListeningPort(link), 0);
    // The links entries must not make the menu bar ask for more width than the window has.
    QVERIFY(Window->menuBar()->sizeHint().width() <= Window->width());

    // The choice of path is remembered.
    Links().TurnLong->trigger();
    Start();
    QVERIFY(Links().TurnLong->isChecked());
  }

  void StatusShowsTheStationAsIfTyped()
  {
    Start();
    SetHomeAtAlpha();
    // Home is set first, so the station that arrives next has a bearing and a range.
    const int port = Enable("links/wsjtx", "links/wsjtx_port");
    // With no multicast group set, the link listens on loopback only.
    QCOMPARE(Links().ListeningAddress(ELink::Wsjtx), QHostAddress(QHostAddress::LocalHost));
    QCOMPARE(Message(), QString("WSJT-X: listening on 127.0.0.1:%1").arg(port));

    // Beta's grid: the bearing from Alpha is Beta's square's centre's.
    SendTo(port, Data(CWsjtxBytes().Status("g4xyz", "jo02am").Bytes));
    // QTRY: the datagram is read on a later pass of the event loop. The grid arrives in lower case
    // and shows in upper case.
    QTRY_COMPARE_WITH_TIMEOUT(Window->BaseLocator->text(), QString("JO02AM"), AnswerMs);
    QCOMPARE(Window->FORMAT->currentIndex(), 0);
    QCOMPARE(Window->ResultPanel->GetCaption(), QString("G4XYZ"));
    // The eight-character form names the centre of the six-character square, which the bearing is
    // taken from.
    QCOMPARE(Window->Maid8->text(), QString("JO02AM55"));
    QVERIFY(Window->Bearing->text().startsWith("Bearing "));
    QCOMPARE(Message(), QString("WSJT-X: G4XYZ at JO02AM"));
    // The same result as typing it.
    const QString bearing = Window->Bearing->text();
    const QString range = Window->Range->text();
    QTest::keyClicks(Window->BaseLocator, "X");
    QTest::keyClick(Window->BaseLocator, Qt::Key_Backspace);
    QCOMPARE(Window->Bearing->text(), bearing);
    QCOMPARE(Window->Range->text(), range);

    // A logged QSO moves the input too, and a four-character grid is kept as sent.
    SendTo(port, Data(CWsjtxBytes().QsoLogged("K1ABC", "FN42").Bytes));
    QTRY_COMPARE_WITH_TIMEOUT(Window->BaseLocator->text(), QString("FN42"), AnswerMs);
    QCOMPARE(Window->ResultPanel->GetCaption(), QString("K1ABC"));
  }

  void DamagedDatagramsAreDroppedAndSaid()
  {
    Start();
    const int port = Enable("links/wsjtx", "links/wsjtx_port");
    ClickSiteRow(*Window, 1);
    const QString shown = Window->BaseLocator->text();
    CWsjtxBytes badMagic = CWsjtxBytes().Status("K1ABC", "FN42");
    // The first byte is part of the magic number, so the datagram fails the first check.
    badMagic.Bytes[0] = 0;
    SendTo(port, Data(badMagic.Bytes));
    // The count in the message rises with each drop, 1, 2 and then 3, whatever the reason.
    QTRY_COMPARE_WITH_TIMEOUT(Message(), QString("WSJT-X: dropped a datagram (wrong magic number), 1 so far"),
                              AnswerMs);
    CWsjtxBytes cut = CWsjtxBytes().Status("K1ABC", "FN42");
    // Dropping the last 40 bytes leaves the header whole but the message short.
    cut.Bytes.resize(cut.Bytes.size() - 40);
    SendTo(port, Data(cut.Bytes));
    QTRY_COMPARE_WITH_TIMEOUT(Message(), QString("WSJT-X: dropped a datagram (message cut short), 2 so far"),
                              AnswerMs);
    // Only the length is at fault here: 100 bytes over the limit, of filler.
    SendTo(port, QByteArray(int(DatagramMaxBytes) + 100, 'x'));
    QTRY_COMPARE_WITH_TIMEOUT(Message(), QString("WSJT-X: dropped a datagram (datagram too large), 3 so far"),
                              AnswerMs);
    // None of the three damaged datagrams moved the input.
    QCOMPARE(Window->BaseLocator->text(), shown);
    // Drops are not counted as handled.
    QCOMPARE(Links().Logic().Handled(ELink::Wsjtx), 0u);
  }

  void AFloodLeavesTheWindowResponsive()
  {
    Start();
    const int port = Enable("links/wsjtx", "links/wsjtx_port");
    const QByteArray status = Data(CWsjtxBytes().Status("K1ABC", "FN42").Bytes);
    // A timer of the window's keeps its time while a sender floods.
    QElapsedTimer clock;
    qint64 worstGapMs = 0;
    qint64 lastTick = 0;
    QTimer tick;
    tick.setInterval(10);
    // The lambda runs in this thread every 10 ms and keeps the largest gap between ticks. A
    // stalled event loop shows up as a gap far above 10.
    connect(&tick, &QTimer::timeout, this, [&] {
      const qint64 now = clock.elapsed();
      worstGapMs = std::max(worstGapMs, now - lastTick);
      lastTick = now;
    });
    clock.start();
    tick.start();
    int sent = 0;
    // For 1.5 s, bursts of 200 datagrams go out. processEvents after each burst lets the window
    // read and the timer fire, since all of them share this thread.
    while (clock.elapsed() < 1500)
    {
      for (int i = 0; i < 200; ++i)
        sent += Peer.writeDatagram(status, QHostAddress::LocalHost, static_cast<quint16>(port)) > 0;
      QCoreApplication::processEvents();
    }
    // Gives the window time to read the datagrams still queued.
    QTest::qWait(200);
    tick.stop();
    const std::uint64_t handled = Links().Logic().Handled(ELink::Wsjtx);
    const std::uint64_t dropped = Links().Logic().Dropped(ELink::Wsjtx);
    qInfo("flood: %d sent, %llu handled, %llu dropped by the rate limit, worst timer gap %lld ms", sent,
          static_cast<unsigned long long>(handled), static_cast<unsigned long long>(dropped), worstGapMs);
    QVERIFY(sent > 1000);
    // The flood and the wait last about 1.7 s. Two seconds' worth of the rate limit covers that,
    // and one more second's worth is margin.
    QVERIFY(handled <= 2 * static_cast<std::uint64_t>(DatagramsPerSecond) + DatagramsPerSecond);
    // At least one datagram was turned away, so the rate limit took effect.
    QVERIFY(dropped > 0);
    QVERIFY2(worstGapMs < 500, "the window stalled under the flood");
    // After the flood a new station gets through.
    QTest::qWait(1100);
    SendTo(port, Data(CWsjtxBytes().Status("W9XYZ", "EN37").Bytes));
    QTRY_COMPARE_WITH_TIMEOUT(Window->BaseLocator->text(), QString("EN37"), AnswerMs);
  }

  void GpsHomeIsSentToTheWsjtxThatSentTheHeartbeat()
  {
    Start();
    const int port = Enable("links/wsjtx", "links/wsjtx_port");
    QVERIFY(!Links().HomeMoved(51.5, -0.12)); // none heard yet
    // A message of type 0 with the id "WSJT-X", followed by 3 and two texts. The window keeps the
    // sender's address and port as the WSJT-X peer.
    SendTo(port, Data(CWsjtxBytes().Header(0, "WSJT-X").U32(3).Text("2.6.1").Text("abc").Bytes));
    QTRY_VERIFY_WITH_TIMEOUT(Links().Logic().WsjtxPeer().has_value(), AnswerMs);
    // The reply goes to the port the heartbeat came from, which is Peer's.
    QCOMPARE(Links().Logic().WsjtxPeer()->Port, int(Peer.localPort()));
    // 51.5 N 0.12 W gives IO91WM. Longitude +180 is 179.88, and 179.88/20 gives field I. Latitude
    // +90 is 141.5, and 141.5/10 gives field O. The squares are 9 and 1. The remainders, 1.88
    // degrees over 5 minutes and 0.5 degrees over 2.5 minutes, give W (22) and M (12).
    QVERIFY(Links().HomeMoved(51.5, -0.12));
    QTRY_VERIFY_WITH_TIMEOUT(Peer.hasPendingDatagrams(), AnswerMs);
    const QByteArray got = Peer.receiveDatagram().data();
    // The magic number, then 3 as in the heartbeat, then message type 11, the same id, and the
    // grid.
    const QByteArray expected =
        Data(CWsjtxBytes().U32(0xadbccbda).U32(3).U32(11).Text("WSJT-X").Text("IO91WM").Bytes);
    QCOMPARE(got, expected);
    QCOMPARE(Message(), QString("WSJT-X: Location IO91WM sent to 127.0.0.1:%1").arg(Peer.localPort()));
  }

  void TurnsToEachNewStationThroughRotctld()
  {
    CRotctld daemon;
    QVERIFY_PEER_STARTED(daemon, HaveRotctld());
    Start();
    SetHomeAtAlpha();
    // The short path is chosen, so each new station also asks for a turn.
    Links().TurnShort->trigger();
    const int port = Enable("links/wsjtx", "links/wsjtx_port");
    // Not connected: the station shows, the turn is refused in words.
    SendTo(port, Data(CWsjtxBytes().Status("K1ABC", "FN42").Bytes));
    QTRY_COMPARE_WITH_TIMEOUT(Window->BaseLocator->text(), QString("FN42"), AnswerMs);
    QVERIFY(Message().contains("not sent: rotator not connected"));

    // Once connected, the next station does turn the rotator.
    Window->Rotator->ConnectTo("127.0.0.1", daemon.Port());
    SendTo(port, Data(CWsjtxBytes().Status("G4XYZ", "JO02AM").Bytes));
    QTRY_COMPARE_WITH_TIMEOUT(Window->BaseLocator->text(), QString("JO02AM"), AnswerMs);
    // The number and unit after "Bearing ", which the status message repeats.
    const QString bearing = Window->Bearing->text().mid(QString("Bearing ").size());
    QTRY_COMPARE_WITH_TIMEOUT(Message(), "Rotator turning to " + bearing, AnswerMs);
    // A second client reads the daemon's position directly. QTRY keeps asking until the azimuth
    // has moved past 1 degree.
    CRotatorClient check("127.0.0.1", daemon.Port());
    double azimuth = 0.0;
    double elevation = 0.0;
    QTRY_VERIFY_WITH_TIMEOUT(check.GetPosition(azimuth, elevation) && azimuth > 1.0, AnswerMs);
  }

  void LoggersTurnStopAndParkThroughRotctld()
  {
    CRotctld daemon;
    QVERIFY_PEER_STARTED(daemon, HaveRotctld());
    Start();
    // Read when the PARK command arrives, which is why the turn further down goes to 200.
    VorlaneSettings().setValue("rotator/park_azimuth", 200.0);
    const int pst = Enable("links/pstrotator", "links/pstrotator_port");
    // The second Enable calls Listen again, and both logger links stay open.
    const int n1mm = Enable("links/n1mm", "links/n1mm_port");
    QCOMPARE(Links().ListeningPort(ELink::PstRotator), pst);
    QCOMPARE(Links().ListeningAddress(ELink::N1mm), QHostAddress(QHostAddress::LocalHost));
    Window->Rotator->ConnectTo("127.0.0.1", daemon.Port());
    // Waits until the connection has reported the start position.
    QTRY_VERIFY_WITH_TIMEOUT(Window->Rotator->Status->text().contains("azimuth 0.0 deg"), AnswerMs);
    CRotatorClient check("127.0.0.1", daemon.Port());
    double azimuth = 0.0;
    double elevation = 0.0;

    SendTo(pst, "<PST><AZIMUTH>85</AZIMUTH></PST>");
    QTRY_COMPARE_WITH_TIMEOUT(Message(), QString("Rotator turning to 85.0 deg"), AnswerMs);
    QTRY_VERIFY_WITH_TIMEOUT(check.GetPosition(azimuth, elevation) && azimuth > 3.0, AnswerMs);
    // An N1MM stop command, sent while the rotator is still turning to 85.
    SendTo(n1mm, "<N1MMRotor><stop><rotor>Yagi</rotor><freqband>14</freqband></stop></N1MMRotor>");
    QTRY_COMPARE_WITH_TIMEOUT(Message(), QString("Rotator stopped"), AnswerMs);
    double stopped = 0.0;
    QVERIFY(check.GetPosition(stopped, elevation));
    // A second later the position has not moved, so the stop took effect.
    QTest::qWait(1000);
    QVERIFY(check.GetPosition(azimuth, elevation));
    QCOMPARE(azimuth, stopped);

    // PARK carries no azimuth, so the turn goes to the park_azimuth setting.
    SendTo(pst, "<PST><PARK>1</PARK></PST>");
    QTRY_COMPARE_WITH_TIMEOUT(Message(), QString("Rotator turning to 200.0 deg"), AnswerMs);
    SendTo(n1mm, "<N1MMRotor><rotor>Yagi</rotor><goazi>330.0</goazi><offset>0</offset>"
                 "<bidirectional>0</bidirectional><freqband>14</freqband></N1MMRotor>");
    QTRY_COMPARE_WITH_TIMEOUT(Message(), QString("Rotator turning to 330.0 deg"), AnswerMs);
    // A bad command moves nothing and says why.
    SendTo(pst, "<PST><AZIMUTH>540</AZIMUTH></PST>");
    // Each link keeps its own count, so this is the PstRotator link's first drop.
    QTRY_COMPARE_WITH_TIMEOUT(Message(), QString("PstRotator: dropped a datagram (azimuth out of 0..360), 1 so far"),
                              AnswerMs);
    // The rotator status still shows the last good target.
    QVERIFY(Window->Rotator->Status->text().contains("330.0"));
  }

  void AHangingDaemonLeavesTheWindowWorking()
  {
    // A rotator that accepts the connection and never answers.
    CFakeRotator silent(EFakeRotator::Silent);
    Start();
    const int pst = Enable("links/pstrotator", "links/pstrotator_port");
    // Each request waits at most 300 ms before it gives up.
    Window->Rotator->SetTimeLimit(std::chrono::milliseconds(300));
    Window->Rotator->ConnectTo("127.0.0.1", silent.Port());
    QElapsedTimer clock;
    clock.start();
    qint64 worstGapMs = 0;
    qint64 last = 0;
    // 40 commands, 25 ms apart, to 10, 15, up to 205 degrees. If a request blocked the thread,
    // qWait would return late and the gap would grow.
    for (int i = 0; i < 40; ++i)
    {
      SendTo(pst, QString("<PST><AZIMUTH>%1</AZIMUTH></PST>").arg(10 + 5 * i).toLatin1());
      QTest::qWait(25);
      worstGapMs = std::max(worstGapMs, clock.elapsed() - last);
      last = clock.elapsed();
    }
    // 250 ms is close to the 300 ms limit, so any wait for an answer in this thread would fail
    // here.
    QVERIFY2(worstGapMs < 250, qPrintable(QString("the window waited %1 ms").arg(worstGapMs)));
    // At least half of the commands are still read while the daemon hangs.
    QVERIFY(Links().Logic().Handled(ELink::PstRotator) >= 20);
    // The unanswered requests are reported on the status line once their time runs out.
    QTRY_VERIFY_WITH_TIMEOUT(Message().startsWith("Rotator: "), AnswerMs);
  }

  void DialogsSetTheLinksFromTheKeyboard()
  {
    Start();
    Links().WsjtxAction->trigger();
    QVERIFY(Links().WsjtxDialog);
    QCOMPARE(Links().WsjtxPort->value(), WsjtxDefaultPort);
    QCOMPARE(Links().BindAddress->text(), QString("127.0.0.1"));
    QDialogButtonBox* buttons = Links().WsjtxDialog->findChild<QDialogButtonBox*>();
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    // Not in the multicast range, so OK stays off until the field is emptied.
    Links().WsjtxGroup->setText("10.1.2.3"); // not a multicast group
    QVERIFY(!ok->isEnabled());
    Links().WsjtxGroup->setText("");
    Links().BindAddress->setText("localhost"); // names are never looked up
    QVERIFY(!ok->isEnabled());
    Links().BindAddress->setText("127.0.0.1");
    QVERIFY(ok->isEnabled());
    const int port = FreeUdpPort();
    Links().WsjtxOn->setChecked(true);
    Links().WsjtxPort->setValue(port);
    // Return accepts through the default button, which applies the values and listens.
    QTest::keyClick(Links().WsjtxDialog, Qt::Key_Return);
    // QTRY waits until the member reads null once the dialog has gone.
    QTRY_VERIFY(!Links().WsjtxDialog);
    QCOMPARE(Links().ListeningPort(ELink::Wsjtx), port);

    Links().LoggersAction->trigger();
    QVERIFY(Links().LoggersDialog);
    QCOMPARE(Links().PstPort->value(), PstRotatorDefaultPort);
    QCOMPARE(Links().N1mmPort->value(), N1mmRotorDefaultPort);
    QVERIFY(!Links().PstOn->isChecked());
    // Escape rejects, so nothing changes and PstRotator stays closed.
    QTest::keyClick(Links().LoggersDialog, Qt::Key_Escape);
    QTRY_VERIFY(!Links().LoggersDialog);
    QCOMPARE(Links().ListeningPort(ELink::PstRotator), 0);
    // Remembered for the next run.
    Start();
    QCOMPARE(Links().ListeningPort(ELink::Wsjtx), port);
  }

  void MulticastGroupOnLoopback()
  {
    Start();
    QSettings settings = VorlaneSettings();
    // The group is written before Enable, so Listen joins it.
    settings.setValue("links/wsjtx_group", "239.255.17.37");
    settings.sync();
    const int port = Enable("links/wsjtx", "links/wsjtx_port");
    // When the group cannot be joined, the port stays 0 and the status line gives the reason,
    // which the skip passes on.
    if (Links().ListeningPort(ELink::Wsjtx) == 0)
      QSKIP(qPrintable("no multicast here: " + Message()));
    QCOMPARE(Links().ListeningAddress(ELink::Wsjtx), QHostAddress("239.255.17.37"));
    QUdpSocket sender;
    // The sender goes out through the loopback interfaces, with loopback switched on so this host
    // receives its own multicast.
    QVERIFY(sender.bind(QHostAddress::AnyIPv4, 0));
    for (const QNetworkInterface& candidate : QNetworkInterface::allInterfaces())
      if (candidate.flags().testFlag(QNetworkInterface::IsLoopBack))
        sender.setMulticastInterface(candidate);
    sender.setSocketOption(QAbstractSocket::MulticastLoopbackOption, 1);
    const QByteArray status = Data(CWsjtxBytes().Status("K1ABC", "FN42").Bytes);
    QCOMPARE(sender.writeDatagram(status, QHostAddress("239.255.17.37"), static_cast<quint16>(port)), status.size());
    QTRY_COMPARE_WITH_TIMEOUT(Window->BaseLocator->text(), QString("FN42"), AnswerMs);
    // Sent to the loopback address instead, it is not the group's.
    SendTo(port, Data(CWsjtxBytes().Status("W9XYZ", "EN37").Bytes));
    // Waits long enough for a read that ought not to happen, then checks that the input still
    // holds the group's station.
    QTest::qWait(300);
    QCOMPARE(Window->BaseLocator->text(), QString("FN42"));
  }
};

QTEST_MAIN(LinksMenuTest)
#include "LinksMenuTest.moc"
