// Options > Home follows GPS in the real window under the offscreen platform,
// against gpsd fed by gpsfake (a drive across a square boundary, then a lost
// fix) and a port where nothing listens.
#include "GpsFake.h"
#include "RotatorServers.h"

#include "MainWindowFixture.h"
#include "app/AppSettings.h"
#include "app/GpsLink.h"
#include "app/StatusLine.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <memory>

namespace
{
const std::string Logs = std::string(VORLANE_SOURCE_DIR) + "/tests/gps/";
// The drive takes about 7 s at 0.1 s a sentence.
constexpr int DriveMs = 30000;
constexpr int AnswerMs = 10000;
} // namespace

class GpsLinkTest : public QObject
{
  Q_OBJECT

private:
  QTemporaryDir Config;
  std::unique_ptr<QTemporaryDir> Dir;
  std::unique_ptr<CProcessObjects> Objects;
  std::unique_ptr<TVorlane> Window;
  QStringList Messages;

  TGpsLink& Link() { return *Window->Gps; }

  void Start()
  {
    cleanup();
    Dir = std::make_unique<QTemporaryDir>();
    std::ofstream(Dir->filePath("sites.dat").toStdString()) << "[Alpha]\ndec=51.5 N 0 E\n";
    QVERIFY(OpenMainWindow(Objects, Window, nullptr, Dir->filePath("sites.dat").toStdString(),
                           Dir->path().toStdString()));
    connect(Window->statusBar(), &QStatusBar::messageChanged, this,
            [this](const QString& message) { Messages << message; });
  }

private slots:
  void initTestCase() { qputenv("XDG_CONFIG_HOME", Config.path().toLocal8Bit()); }

  void cleanup()
  {
    QVERIFY(QApplication::activeModalWidget() == nullptr); // never a box
    Window.reset();
    Objects.reset();
    Messages.clear();
    VorlaneSettings().remove("gps");
  }

  void HomeFollowsTheDriveAndKeepsTheLastFix()
  {
    CGpsFake gps(Logs + "drive.nmea", 0.1);
    QVERIFY_PEER_STARTED(gps, HaveGpsFake());
    Start();
    QVERIFY(!Link().IsFollowing());
    QVERIFY(!Link().Status->isVisible());
    // A location on screen: its range follows Home.
    QTest::keyClicks(Window->BaseLocator, "JO01");
    Link().SetAddress("127.0.0.1", gps.Port());
    Link().FollowAction->trigger();
    QVERIFY(Link().IsFollowing());
    QVERIFY(Link().Status->isVisible());
    QTRY_VERIFY2_WITH_TIMEOUT(Link().Status->text() == "GPS: 3D fix, 8 satellites, IO91WM",
                              qPrintable(Link().Status->text()), AnswerMs);
    QVERIFY(Window->HomeLatLon->text().contains("51.5"));
    const QString firstRange = Window->Range->text();
    QVERIFY(!firstRange.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(Messages.contains("GPS: Home moved into IO91WN"), DriveMs);
    QTRY_COMPARE_WITH_TIMEOUT(Link().Status->text(), QString("GPS: no fix; Home stays in IO91WN"), DriveMs);
    // The last fix of the drive, 51.552 N 0.12 W, stays Home.
    QCOMPARE(Window->HomeLatLon->text(), QString("51.55200000 N   0.12000000 W"));
    QVERIFY(Window->Range->text() != firstRange);
    // Remembered, and off hides the label.
    QVERIFY(VorlaneSettings().value("gps/follow").toBool());
    Link().FollowAction->trigger();
    QVERIFY(!Link().Status->isVisible());
    QVERIFY(!VorlaneSettings().value("gps/follow").toBool());
  }

  void NoGpsdIsSaidAndTriedAgain()
  {
    Start();
    const int port = FreePort();
    Link().SetAddress("127.0.0.1", port);
    Link().SetFollowing(true);
    const QString refused =
        QString("GPS: gpsd at 127.0.0.1:%1 refused the connection (is it running?); trying again").arg(port);
    QTRY_COMPARE_WITH_TIMEOUT(Link().Status->text(), refused, AnswerMs);
    QVERIFY(!Window->HomeLatLon->isVisible() || Window->HomeLatLon->text().isEmpty());
    // Started again with the window: the choice and the address were kept.
    Window.reset();
    Objects.reset();
    QVERIFY(OpenMainWindow(Objects, Window, nullptr, Dir->filePath("sites.dat").toStdString(),
                           Dir->path().toStdString()));
    QVERIFY(Link().IsFollowing());
    QTRY_COMPARE_WITH_TIMEOUT(Link().Status->text(), refused, AnswerMs);
  }

  void SettingsDialogSetsTheAddress()
  {
    Start();
    Link().SettingsAction->trigger();
    QVERIFY(Link().SettingsDialog);
    QCOMPARE(Link().HostEdit->text(), QString("localhost"));
    QCOMPARE(Link().PortEdit->value(), 2947);
    Link().HostEdit->setText("127.0.0.1");
    Link().PortEdit->setValue(2948);
    Link().SettingsDialog->accept();
    QCOMPARE(VorlaneSettings().value("gps/host").toString(), QString("127.0.0.1"));
    QCOMPARE(VorlaneSettings().value("gps/port").toInt(), 2948);
  }
};

QTEST_MAIN(GpsLinkTest)
#include "GpsLinkTest.moc"
