// The Sky window under the offscreen platform: Ctrl+K from the main window
// opens it beside the main one, it follows every request, a typed time takes
// effect or says why, and Escape closes it.
#include "RotatorServers.h"
#include "app/AppSettings.h"
#include "app/RotatorMenu.h"
#include "app/SkyForm.h"
#include "locator/FixedText.h"
#include "rotator/RotatorBearing.h"
#include "MainWindowFixture.h"
#include "app/VorlaneForm.h"
#include "app/VorlaneLogic.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

#include <memory>
#include <string>

class SkyFormTest : public QObject
{
  Q_OBJECT

private:
  QTemporaryDir Config;
  std::unique_ptr<QTemporaryDir> Dir;
  std::unique_ptr<CProcessObjects> Objects;
  std::unique_ptr<TVorlane> Window;

  void Type(const QString& text) { TypeInput(*Window, text); }
  TSkyForm* Sky() const { return Window->findChild<TSkyForm*>("Sky"); }

private slots:
  void initTestCase() { qputenv("XDG_CONFIG_HOME", Config.path().toLocal8Bit()); }

  void init()
  {
    ForgetSidePlaces();
    Dir = std::make_unique<QTemporaryDir>();
    QVERIFY(OpenMainWindow(Objects, Window, nullptr, Dir->filePath("sites.dat").toStdString(),
                           Dir->path().toStdString()));
    ChooseFormat(*Window, LocatorFormatDecimal);
  }
  void cleanup()
  {
    Window.reset();
    Objects.reset();
  }

  // London is Home; the moon stands at 53.7 degrees there at 00:00 UTC on
  // 5 January 2026, at 58.9 two hours later, and below the horizon at noon
  // (PyEphem). The fake daemon takes every command.
  void TurnsAndTracksTheMoonWithAnAzElRotator()
  {
    CFakeRotator fake(EFakeRotator::Accepts);
    Type("51.5074 N 0.1278 W");
    QTest::mouseClick(Window->SetHome, Qt::LeftButton);
    Sky()->ShowBeside(*Window);
    QTest::keyClicks(Sky()->TimeEdit, "2026-01-05T00:00Z");
    Window->Rotator->ConnectTo("127.0.0.1", fake.Port());
    const auto sent = [&] {
      CSkyPlace moon;
      return Sky()->Sky().MoonFromHome(moon)
                 ? "P " + FixedText(RotatorBearing(moon.AzimuthDeg), 7, 1) + " " +
                       FixedText(RotatorBearing(moon.ElevationDeg), 7, 1) + "\n"
                 : std::string("no moon");
    };
    // The turns sent, without the polls of the position between them.
    const auto turns = [&] {
      std::string lines;
      const std::string all = fake.Received();
      for (std::size_t at = 0; at < all.size();)
      {
        const std::size_t end = all.find('\n', at);
        const std::string line = all.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
        if (line.rfind("P ", 0) == 0)
          lines += line;
        at = end == std::string::npos ? all.size() : end + 1;
      }
      return QString::fromStdString(lines);
    };
    const std::string midnight = sent();
    QVERIFY2(midnight.rfind("P 13", 0) == 0, midnight.c_str()); // about 138 degrees

    // Not an az/el rotator yet: nothing is sent, and the window says why.
    VorlaneSettings().setValue("rotator/az_el", false);
    QTest::mouseClick(Sky()->TurnMoon, Qt::LeftButton);
    QVERIFY(Sky()->RotatorShown->text().contains("turns in azimuth only"));
    VorlaneSettings().setValue("rotator/az_el", true);
    QTest::mouseClick(Sky()->TurnMoon, Qt::LeftButton);
    QVERIFY2(Sky()->RotatorShown->text().startsWith("Sent: the moon at azimuth 13"),
             qPrintable(Sky()->RotatorShown->text()));
    QTRY_COMPARE(turns(), QString::fromStdString(midnight));

    // Tracking sends at once, then only when the moon has moved the smallest turn.
    Sky()->Track->setInterval(100);
    QTest::mouseClick(Sky()->TrackMoon, Qt::LeftButton);
    QVERIFY(Sky()->TrackMoon->isChecked());
    QTRY_COMPARE(turns(), QString::fromStdString(midnight + midnight));
    QTest::qWait(500);
    QCOMPARE(turns(), QString::fromStdString(midnight + midnight));
    Sky()->TimeEdit->clear();
    QTest::keyClicks(Sky()->TimeEdit, "2026-01-05T02:00Z");
    const std::string later = sent();
    QVERIFY(later != midnight);
    QTRY_COMPARE(turns(), QString::fromStdString(midnight + midnight + later));

    // Below the horizon: not sent, said, and tracking goes on.
    Sky()->TimeEdit->clear();
    QTest::keyClicks(Sky()->TimeEdit, "2026-01-05T12:00Z");
    QTRY_VERIFY(Sky()->RotatorShown->text().startsWith("Moon not sent: the moon is below the horizon at Home"));
    QVERIFY(Sky()->TrackMoon->isChecked());
    QTest::mouseClick(Sky()->TrackMoon, Qt::LeftButton);
    QVERIFY(!Sky()->Track->isActive());
    QCOMPARE(turns(), QString::fromStdString(midnight + midnight + later));

    // A rotator that is not connected ends tracking with the reason.
    Window->Rotator->Disconnect();
    Sky()->TimeEdit->clear();
    QTest::keyClicks(Sky()->TimeEdit, "2026-01-05T00:00Z");
    QTest::mouseClick(Sky()->TrackMoon, Qt::LeftButton);
    QVERIFY(!Sky()->TrackMoon->isChecked());
    QVERIFY(Sky()->RotatorShown->text().contains("rotator not connected"));
    VorlaneSettings().remove("rotator/az_el");
  }

  void MenuItemIsInWindowsWithCtrlK()
  {
    QMenu* windows = nullptr;
    for (QAction* action : Window->menuBar()->actions())
      if (action->menu() && action->text() == "&Windows")
        windows = action->menu();
    QVERIFY(windows);
    QAction* sky = nullptr;
    for (QAction* action : windows->actions())
      if (action->text() == "S&ky")
        sky = action;
    QVERIFY(sky);
    QCOMPARE(sky->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_K));
    // The menu bar still fits the main window.
    QVERIFY(Window->menuBar()->sizeHint().width() <= Window->width());
  }

  void FollowsRequestsAtATypedTime()
  {
    Type("51.5074 N 0.1278 W");
    QTest::mouseClick(Window->SetHome, Qt::LeftButton);
    QTest::keyClick(Window->BaseLocator, Qt::Key_K, Qt::ControlModifier);
    TSkyForm* sky = Sky();
    QVERIFY(sky && sky->isVisible());
    // Beside the main window, on whichever side has room, not over it.
    QVERIFY2(!sky->frameGeometry().intersects(Window->frameGeometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4 main right %5").arg(sky->x()).arg(sky->y()).arg(sky->width()).arg(sky->height()).arg(Window->frameGeometry().right())));
    QTest::keyClicks(sky->TimeEdit, "2026-03-20T14:46Z");
    QCOMPARE(sky->TimeShown->text(), QString("2026-03-20T14:46:00Z"));
    QVERIFY2(sky->HomeShown->text().contains("Sunrise: 06:03 UTC"), qPrintable(sky->HomeShown->text()));
    Type("49.2827 N 123.1207 W"); // Vancouver
    QVERIFY2(sky->LocationShown->text().contains("Sunrise: 14:1"), qPrintable(sky->LocationShown->text()));
    QVERIFY2(sky->MutualShown->text().contains("local) to"), qPrintable(sky->MutualShown->text()));
    // A time being typed says why it does not read yet, and the last good one stays.
    QTest::keyClicks(sky->TimeEdit, "+02:00");
    QVERIFY(sky->TimeShown->text().startsWith("Time not read"));
    sky->TimeEdit->clear();
    QVERIFY(sky->TimeShown->text().endsWith("(now)"));
  }

  // Every wrapped text shows all its lines, as first shown and when the
  // window is narrowed and its texts wrap onto more lines.
  void WrappedTextsShowWhole()
  {
    Type("51.5074 N 0.1278 W");
    QTest::mouseClick(Window->SetHome, Qt::LeftButton);
    Type("49.2827 N 123.1207 W");
    QTest::keyClick(Window->BaseLocator, Qt::Key_K, Qt::ControlModifier);
    TSkyForm* sky = Sky();
    QVERIFY(sky && sky->isVisible());
    for (const int width : {sky->width(), sky->minimumSizeHint().width()})
    {
      sky->resize(width, sky->height());
      QApplication::processEvents();
      for (QLabel* label : {sky->TimeShown, sky->HomeShown, sky->LocationShown, sky->MutualShown})
        QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                 qPrintable(QString("%1 wide: %2").arg(sky->width()).arg(label->text())));
    }
  }

  void EscapeClosesIt()
  {
    QTest::keyClick(Window->BaseLocator, Qt::Key_K, Qt::ControlModifier);
    TSkyForm* sky = Sky();
    QVERIFY(sky && sky->isVisible());
    QTest::keyClick(sky->TimeEdit, Qt::Key_Escape);
    QVERIFY(!sky->isVisible());
    QVERIFY(Window->isVisible());
  }

  void ElevationChangesTheMutualWindow()
  {
    Type("51.5074 N 0.1278 W");
    QTest::mouseClick(Window->SetHome, Qt::LeftButton);
    Type("49.2827 N 123.1207 W");
    QTest::keyClick(Window->BaseLocator, Qt::Key_K, Qt::ControlModifier);
    TSkyForm* sky = Sky();
    QTest::keyClicks(sky->TimeEdit, "2026-03-20T14:46Z");
    const QString at5 = sky->MutualShown->text();
    QVERIFY(at5.contains("5.0 deg"));
    sky->ElevationEdit->setValue(40.0);
    QVERIFY(sky->MutualShown->text() != at5);
    QVERIFY(sky->MutualShown->text().contains("40.0 deg"));
  }
};

QTEST_MAIN(SkyFormTest)
#include "SkyFormTest.moc"
