// The Path Profile window under the offscreen platform, driven through the
// main window as a user drives it, over the demo tile in data/: what Qt
// adds to the profile logic (tests/app/ProfileLogicTest.cpp), which is the
// wiring, placement, marks, drawing and the read-out under mouse and keys.
#include "MainWindowFixture.h"
#include "ProfileSites.h"
#include "app/ProfileForm.h"
#include "app/VorlaneForm.h"
#include "app/VorlaneLogic.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QComboBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>

class ProfileFormTest : public QObject
{
  Q_OBJECT

private:
  std::unique_ptr<QTemporaryDir> Dir;
  std::unique_ptr<CProcessObjects> Objects;
  std::unique_ptr<TVorlane> Window;

  TProfileForm* Form() { return Window->Profile->Form(); }

  void Start()
  {
    Window.reset();
    Objects.reset();
    Dir = std::make_unique<QTemporaryDir>();
    std::ofstream(Dir->filePath("sites.dat").toStdString()) << ProfileSummits;
    QVERIFY(OpenMainWindow(Objects, Window, nullptr, Dir->filePath("sites.dat").toStdString(),
                           VORLANE_DATA_DIR));
  }
  void ClickRow(int row) { ClickSiteRow(*Window, row); }
  // Home on the first summit, the location on the second, the window open.
  void OpenOverTheStrait()
  {
    Start();
    ClickRow(0);
    QTest::mouseClick(Window->SetHome, Qt::LeftButton);
    ClickRow(1);
    Window->Profile->Action->trigger();
    QVERIFY(Form()->isVisible());
  }
  void Hover(double x, double y)
  {
    QMouseEvent move(QEvent::MouseMove, QPointF(x, y), Form()->Plot->mapToGlobal(QPointF(x, y)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Form()->Plot, &move);
  }

private slots:
  void cleanup()
  {
    Window.reset();
    Objects.reset();
    Dir.reset();
  }

  void OpensBesideTheMainWindowAndDrawsThePath()
  {
    OpenOverTheStrait();
    QCOMPARE(Window->Profile->Action->text(), QString("Path Profile"));
    // Beside it on the right, or as near as the screen allows.
    const QRect screen = Window->screen()->availableGeometry();
    const int beside = Window->frameGeometry().right() + 1 + 8;
    QCOMPARE(Form()->pos().x(),
             std::max(screen.left(), std::min(beside, screen.right() + 1 - Form()->width())));
    QVERIFY(Form()->Plot->HasProfile());
    // The logic's profile drawn, and its verdict in the label.
    const CProfile& shown = Form()->Plot->GetProfile();
    QCOMPARE(shown.Samples.size(), Form()->Logic().GetProfile().Samples.size());
    QCOMPARE(shown.Verdict, EProfileVerdict::FresnelObstructed);
    QCOMPARE(Form()->Verdict->text(), QString::fromStdString(
                 ProfileVerdictSentence(shown, "Coast Mountains summit", false)));

    // Resizable: the plot takes the room.
    const QSize before = Form()->Plot->size();
    Form()->resize(Form()->width() + 200, Form()->height() + 100);
    QCoreApplication::processEvents();
    QVERIFY(Form()->Plot->width() > before.width());
    QVERIFY(Form()->Plot->height() > before.height());
    Form()->resize(Form()->width() - 200, Form()->height() - 100);
    QCoreApplication::processEvents();

    if (const char* path = std::getenv("VORLANE_PROFILE_SCREENSHOT"))
    {
      Hover(Form()->Plot->width() * 0.7, Form()->Plot->height() / 2.0);
      QVERIFY(Form()->grab().save(QString::fromLocal8Bit(path)));
    }
  }

  void FollowsEveryRequestAndTheUnitButtons()
  {
    OpenOverTheStrait();
    const double across = Form()->Plot->GetProfile().LengthKm;
    ClickRow(2);
    QVERIFY(Form()->Plot->GetProfile().LengthKm != across);
    QVERIFY2(Form()->Verdict->text().contains(" km"), qPrintable(Form()->Verdict->text()));
    QTest::mouseClick(Window->Imperial, Qt::LeftButton);
    QVERIFY2(Form()->Verdict->text().contains(" miles") && Form()->Verdict->text().contains(" ft"),
             qPrintable(Form()->Verdict->text()));
    QTest::mouseClick(Window->Metric, Qt::LeftButton);

    // Typing in the main window: a location that does not read, then one that does.
    Window->FORMAT->setCurrentIndex(LocatorFormatDecimal);
    emit Window->FORMAT->activated(LocatorFormatDecimal);
    Window->BaseLocator->clear();
    QTest::keyClicks(Window->BaseLocator, "ZZ");
    QVERIFY(!Form()->Plot->HasProfile());
    QVERIFY2(Form()->Plot->GetWords().contains("invalid"), qPrintable(Form()->Plot->GetWords()));
    QVERIFY(Form()->Verdict->text().isEmpty());
    Window->BaseLocator->clear();
    QTest::keyClicks(Window->BaseLocator, "49.5 N 123.5 W");
    QVERIFY(Form()->Plot->HasProfile());
  }

  void SaysSoWithoutHome()
  {
    Start();
    ClickRow(1);
    Window->Profile->Action->trigger();
    QVERIFY(!Form()->Plot->HasProfile());
    QCOMPARE(Form()->Plot->GetWords(), QString::fromStdString(NoHomeWords));
    QVERIFY(Form()->Verdict->text().isEmpty());
  }

  void HomeItselfIsDrawnWithoutALength()
  {
    OpenOverTheStrait();
    ClickRow(0);
    QVERIFY(Form()->Plot->HasProfile());
    QCOMPARE(Form()->Plot->GetProfile().Samples.size(), std::size_t{1});
    QVERIFY(!Form()->Plot->grab().isNull()); // draws without a length to scale by
  }

  void FieldsThatAreNotPositiveNumbersAreMarked()
  {
    OpenOverTheStrait();
    // Each field is read and marked as its own: typing into it recomputes.
    for (QLineEdit* field : {Form()->HomeAntenna, Form()->OtherAntenna, Form()->Frequency,
                             Form()->EarthFactor})
    {
      const QString good = field->text();
      field->setText("0");
      QVERIFY(field->property("invalid").toBool());
      QVERIFY(!Form()->Plot->HasProfile());
      QVERIFY2(Form()->Plot->GetWords().contains("must be a positive number"),
               qPrintable(Form()->Plot->GetWords()));
      QVERIFY(Form()->Verdict->text().isEmpty());
      field->clear();
      QTest::keyClicks(field, good);
      QVERIFY(!field->property("invalid").toBool());
      QVERIFY(Form()->Plot->HasProfile());
    }
    // New values take effect at once: 10 GHz, 100 m masts clear the strait.
    Form()->HomeAntenna->setText("100");
    Form()->OtherAntenna->setText("100");
    Form()->Frequency->setText("10000");
    QCOMPARE(Form()->Plot->GetProfile().Verdict, EProfileVerdict::Clear);
    QVERIFY(Form()->Verdict->text().startsWith("Clear from Home to Coast Mountains summit: "));
  }

  void HoverReadsOutThePointUnderTheMouse()
  {
    OpenOverTheStrait();
    TProfilePlot* plot = Form()->Plot;
    Hover(plot->width() / 2.0, plot->height() / 2.0);
    const QString middle = plot->HoverText();
    QVERIFY2(middle.contains(" km: ground ") && middle.contains("clearance") &&
                 middle.contains("of the Fresnel radius"),
             qPrintable(middle));
    // The middle of the plot is about the middle of the path.
    const double km = middle.section(' ', 0, 0).toDouble();
    const double length = plot->GetProfile().LengthKm;
    QVERIFY2(std::abs(km - length / 2) < length * 0.1, qPrintable(middle));
    Hover(2, plot->height() / 2.0); // over the height labels
    QVERIFY(plot->HoverText().isEmpty());

    // From the keyboard: the ends, and a step along the path.
    QTest::keyClick(plot, Qt::Key_Home);
    QVERIFY2(plot->HoverText().startsWith("0.00 km: ground "), qPrintable(plot->HoverText()));
    QTest::keyClick(plot, Qt::Key_Right);
    QVERIFY2(plot->HoverText().section(' ', 0, 0).toDouble() > 0.0, qPrintable(plot->HoverText()));
    QTest::keyClick(plot, Qt::Key_End);
    QVERIFY2(plot->HoverText().startsWith(QString::number(length, 'f', 2) + " km: "),
             qPrintable(plot->HoverText()));
  }
};

QTEST_MAIN(ProfileFormTest)
#include "ProfileFormTest.moc"
