// The Sky window under the offscreen platform: Ctrl+K from the main window
// opens it beside the main one, it follows every request, a typed time takes
// effect or says why, and Escape closes it.
#include "app/SkyForm.h"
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
#include <QTest>

#include <memory>

class SkyFormTest : public QObject
{
  Q_OBJECT

private:
  QTemporaryDir Config;
  std::unique_ptr<QTemporaryDir> Dir;
  std::unique_ptr<CProcessObjects> Objects;
  std::unique_ptr<TVorlane> Window;

  void Type(const QString& text)
  {
    Window->BaseLocator->clear();
    QTest::keyClicks(Window->BaseLocator, text);
  }
  TSkyForm* Sky() const { return Window->findChild<TSkyForm*>("Sky"); }

private slots:
  void initTestCase() { qputenv("XDG_CONFIG_HOME", Config.path().toLocal8Bit()); }

  void init()
  {
    QSettings(QStringLiteral("Vorlane"), QStringLiteral("Vorlane")).remove(QStringLiteral("windows"));
    Dir = std::make_unique<QTemporaryDir>();
    Objects = std::make_unique<CProcessObjects>(Dir->filePath("sites.dat").toStdString(),
                                                Dir->path().toStdString());
    Window = std::make_unique<TVorlane>(*Objects, "/nowhere/vorlane.hlp");
    Window->show();
    QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
    Window->FORMAT->setCurrentIndex(LocatorFormatDecimal);
    emit Window->FORMAT->activated(LocatorFormatDecimal);
  }
  void cleanup()
  {
    Window.reset();
    Objects.reset();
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
