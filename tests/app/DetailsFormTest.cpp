// The Details window under the offscreen platform: opened from the menu, it
// follows every request of the main window, in the main window's units, and
// leaves the main window's fields as they were.
#include "FieldFits.h"
#include "app/DetailsForm.h"
#include "MainWindowFixture.h"
#include "app/VorlaneForm.h"
#include "app/VorlaneLogic.h"
#include "support/GermanNumbers.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using EDetail = TDetailsForm::EDetail;

class DetailsFormTest : public QObject
{
  Q_OBJECT

private:
  QTemporaryDir Config;
  std::unique_ptr<QTemporaryDir> Dir;
  std::unique_ptr<CProcessObjects> Objects;
  std::unique_ptr<TVorlane> Window;

  QAction* DetailsItem() const
  {
    for (QAction* action : Window->menuBar()->actions())
      if (action->iconText() == "Details")
        return action;
    return nullptr;
  }
  void Type(const QString& text) { TypeInput(*Window, text); }
  QString Shown(EDetail detail) const
  {
    return Window->findChild<TDetailsForm*>("Details")->Field(detail)->text();
  }

private slots:
  void initTestCase()
  {
    // Where the windows were left is kept in the user's settings: here in a scratch folder.
    qputenv("XDG_CONFIG_HOME", Config.path().toLocal8Bit());
  }

  void init()
  {
    // Each test opens the window as if for the first time.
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

  void FollowsEveryRequestInTheMainWindowsUnits()
  {
    Type("54.5973 N 5.9301 W"); // Belfast as Home
    QTest::mouseClick(Window->SetHome, Qt::LeftButton);
    QAction* item = DetailsItem();
    QVERIFY(item);
    item->trigger();
    auto* details = Window->findChild<TDetailsForm*>("Details");
    QVERIFY(details && details->isVisible());
    // Beside the main window, not over it.
    QVERIFY(details->x() > Window->frameGeometry().right());

    const QString mainBefore = Window->Range->text();
    Type("53.3498 N 6.2603 W"); // Dublin
    const QString mainRange = Window->Range->text();
    QCOMPARE(Shown(EDetail::Utm), QString("29N 682353 5914683"));
    QCOMPARE(Shown(EDetail::Mgrs), QString("29UPV8235214683"));
    QCOMPARE(Shown(EDetail::IrishGrid), QString("O 15900 34671"));
    QCOMPARE(Shown(EDetail::ItmEasting), QString("715827 m"));
    QCOMPARE(Shown(EDetail::Range), QString("140.532 km"));
    QCOMPARE(Shown(EDetail::Bearing), QString("189.00 deg"));
    QCOMPARE(Shown(EDetail::BackBearing), QString("8.74 deg"));
    QVERIFY(mainRange != mainBefore); // the main window's own range went on as ever

    QTest::mouseClick(Window->Imperial, Qt::LeftButton);
    QCOMPARE(Shown(EDetail::Range), QString("87.323 miles"));
    QTest::mouseClick(Window->Metric, Qt::LeftButton);

    Type("51.5074 N 0.1278 W"); // London: no Irish Grid
    QCOMPARE(Shown(EDetail::Utm), QString("30N 699316 5710164"));
    QCOMPARE(Shown(EDetail::IrishGrid), QString("Invalid"));
    QCOMPARE(details->Field(EDetail::IrishGrid)->toolTip(),
             QString("outside Ireland and its waters"));
    Type("95 N 0 E");
    QCOMPARE(Shown(EDetail::Utm), QString("Invalid"));
    QCOMPARE(Shown(EDetail::Range), QString("Invalid"));
  }

  // Under a German session QApplication sets LC_NUMERIC to a decimal comma;
  // both windows still write the same points.
  void NumbersIgnoreTheUsersLocale()
  {
    CGermanNumbers german;
    if (!german.Available())
      QSKIP(german.WhyNot().c_str());
    Type("54.5973 N 5.9301 W");
    QTest::mouseClick(Window->SetHome, Qt::LeftButton);
    DetailsItem()->trigger();
    Type("53.3498 N 6.2603 W");
    QCOMPARE(Window->Range->text(), QString("Range 140.5 km"));
    QCOMPARE(Shown(EDetail::Range), QString("140.532 km"));
    QCOMPARE(Shown(EDetail::Bearing), QString("189.00 deg"));
    QCOMPARE(Shown(EDetail::BackBearing), QString("8.74 deg"));
    QCOMPARE(Window->LatLonField->text(), QString("53.3498000 N   6.2603000 W"));
  }

  void FieldsAreReadOnlyAndCopyable()
  {
    Type("53.3498 N 6.2603 W");
    DetailsItem()->trigger();
    QLineEdit* mgrs = Window->findChild<TDetailsForm*>("Details")->Field(EDetail::Mgrs);
    QVERIFY(mgrs->isReadOnly());
    QCOMPARE(Shown(EDetail::Range), QString("No Home"));
    mgrs->selectAll();
    mgrs->copy();
    QCOMPARE(QApplication::clipboard()->text(), QString("29UPV8235214683"));
  }

  // UPS near a pole, and every other value, shows whole, in the window at
  // its smallest too.
  void LongestValuesShowWhole()
  {
    Type("54.5973 N 5.9301 W");
    QTest::mouseClick(Window->SetHome, Qt::LeftButton);
    DetailsItem()->trigger();
    auto* details = Window->findChild<TDetailsForm*>("Details");
    for (const QSize size : {details->size(), details->minimumSizeHint()})
    {
      details->resize(size);
      QCoreApplication::processEvents();
      for (const char* place : {"90 N 0 E", "89.9 S 179.9 W", "53.3498 N 6.2603 W"})
      {
        Type(place);
        for (int i = 0; i <= static_cast<int>(EDetail::BackBearing); ++i)
        {
          QLineEdit* field = details->Field(static_cast<EDetail>(i));
          QVERIFY2(ShowsWhole(field), qPrintable(QString("%1: \"%2\" in %3 px").arg(place)
                                                     .arg(field->text()).arg(field->width())));
        }
      }
    }
    Type("90 N 0 E");
    QVERIFY2(Shown(EDetail::Utm).startsWith("UPS N "), qPrintable(Shown(EDetail::Utm)));
  }

  // Beside the main window on whichever side has room; where it was left
  // the next time.
  void OpensOnTheSideWithRoom()
  {
    const QRect screen = Window->screen()->availableGeometry();
    Window->move(screen.right() + 1 - Window->frameGeometry().width(), screen.top());
    DetailsItem()->trigger();
    auto* details = Window->findChild<TDetailsForm*>("Details");
    QVERIFY2(!details->frameGeometry().intersects(Window->frameGeometry()),
             qPrintable(QString("details %1 wide from %2, main from %3")
                            .arg(details->frameGeometry().width()).arg(details->x()).arg(Window->x())));
    QVERIFY(screen.contains(details->frameGeometry()));
    details->move(details->x() - 10, details->y() + 20);
    const QPoint left = details->pos();
    details->close();
    DetailsItem()->trigger();
    QCOMPARE(details->pos(), left);
  }

  // Typed while the window is closed, shown when it opens.
  void OpensOnTheCurrentLocation()
  {
    Type("51.5074 N 0.1278 W");
    DetailsItem()->trigger();
    QCOMPARE(Shown(EDetail::Mgrs), QString("30UXC9931610163"));
    Window->findChild<TDetailsForm*>("Details")->close();
    Type("53.3498 N 6.2603 W");
    DetailsItem()->trigger();
    QCOMPARE(Shown(EDetail::Mgrs), QString("29UPV8235214683"));
  }
};

QTEST_MAIN(DetailsFormTest)
#include "DetailsFormTest.moc"
