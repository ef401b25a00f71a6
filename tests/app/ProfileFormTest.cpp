// The Path Profile window under the offscreen platform, driven through the
// main window as a user drives it, over the demo tile in data/: what Qt
// adds to the profile logic (tests/app/ProfileLogicTest.cpp), which is the
// wiring, placement, marks, drawing and the read-out under mouse and keys.
#include "FieldFits.h"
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
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace
{
// A straight path of length km with the line of sight sightM above the sea
// (a mast or a height far beyond any terrain, to give long height labels).
CProfile FlatPath(double lengthKm, double sightM)
{
  CProfile profile;
  profile.LengthKm = lengthKm;
  constexpr int Steps = 20;
  for (int i = 0; i <= Steps; ++i)
  {
    CProfileSample s;
    s.DistanceKm = lengthKm * i / Steps;
    s.HasHeight = true;
    s.TerrainM = 100;
    s.SightM = sightM;
    s.ClearanceM = sightM - 100;
    profile.Samples.push_back(s);
  }
  return profile;
}

QString Describe(const std::vector<TProfilePlot::CAxisText>& texts)
{
  QString all;
  for (const auto& t : texts)
    all += QString("\"%1\" at %2,%3 %4x%5; ")
               .arg(t.Text).arg(t.Box.x()).arg(t.Box.y()).arg(t.Box.width()).arg(t.Box.height());
  return all;
}
} // namespace

class ProfileFormTest : public QObject
{
  Q_OBJECT

private:
  QTemporaryDir Config;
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
  void initTestCase()
  {
    // Where the windows were left is kept in the user's settings: here in a scratch folder.
    qputenv("XDG_CONFIG_HOME", Config.path().toLocal8Bit());
  }

  void cleanup()
  {
    Window.reset();
    Objects.reset();
    Dir.reset();
  }

  void OpensBesideTheMainWindowAndDrawsThePath()
  {
    OpenOverTheStrait();
    QCOMPARE(Window->Profile->Action->iconText(), QString("Path Profile"));
    // Beside it on the right, or as near as the screen allows, frame and all.
    const QRect screen = Window->screen()->availableGeometry();
    const int beside = Window->frameGeometry().right() + 1 + 8;
    QCOMPARE(Form()->pos().x(),
             std::max(screen.left(), std::min(beside, screen.right() + 1 - Form()->frameGeometry().width())));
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

  // With the main window at the left of the screen there is room on its
  // right: the window opens there, on the screen and off the main window.
  // Where the user leaves it is where it opens next time, in a new run too.
  void OpensOnTheSideWithRoomAndWhereItWasLeft()
  {
    Start();
    const QRect screen = Window->screen()->availableGeometry();
    Window->move(screen.topLeft());
    ForgetSidePlaces();
    Window->Profile->Action->trigger();
    QVERIFY(Form()->isVisible());
    QVERIFY2(!Form()->frameGeometry().intersects(Window->frameGeometry()),
             qPrintable(QString("profile from %1, main to %2").arg(Form()->frameGeometry().left())
                            .arg(Window->frameGeometry().right())));
    QVERIFY(screen.contains(Form()->frameGeometry()));

    // At the right edge: on the left of it, on the screen.
    Form()->close();
    Window->move(screen.right() + 1 - Window->frameGeometry().width(), screen.top());
    ForgetSidePlaces();
    Window->Profile->Action->trigger();
    QVERIFY(!Form()->frameGeometry().intersects(Window->frameGeometry()));
    QVERIFY(screen.contains(Form()->frameGeometry()));
    QVERIFY(Form()->x() < Window->x());

    const QRect left(screen.left() + 20, screen.top() + 30, Form()->minimumSizeHint().width() + 50,
                     Form()->minimumSizeHint().height() + 40);
    Form()->setGeometry(left);
    Form()->close();
    Start(); // a new main window, as in the next run
    Window->Profile->Action->trigger();
    QCOMPARE(Form()->geometry(), left);
  }

  // Tick and axis labels lie inside the plot and clear of each other, from
  // 8-digit heights in feet to a path of a centimetre, at the plot's
  // smallest size and its usual one.
  void AxisLabelsStayClearOfEachOtherAndTheEdges()
  {
    const struct
    {
      const char* Name;
      double LengthKm;
      double SightM;
      bool Imperial;
    } cases[] = {
        {"7-digit heights", 130.7, 2500000.0, false},
        {"8-digit heights in feet", 130.7, 6000000.0, true},
        {"1 cm path", 0.00001, 110.0, false},
        {"1 cm path in miles", 0.00001, 110.0, true},
        {"long path", 987.6, 3000.0, false},
        {"long path in miles", 987.6, 3000.0, true},
    };
    TProfilePlot plot(nullptr);
    for (const auto& c : cases)
      for (const QSize size : {plot.minimumSizeHint(), plot.sizeHint()})
      {
        plot.resize(size);
        plot.SetProfile(FlatPath(c.LengthKm, c.SightM), c.Imperial);
        const std::vector<TProfilePlot::CAxisText> texts = plot.AxisTexts();
        const QByteArray where = QByteArray(c.Name) + " at " + QByteArray::number(size.width()) + ": " +
                                 Describe(texts).toUtf8();
        double lowest = 0.0;
        for (const auto& t : texts)
          if (!t.Title)
            lowest = std::max(lowest, t.Box.top());
        QStringList distances; // the lowest row of labels
        for (std::size_t i = 0; i < texts.size(); ++i)
        {
          QVERIFY2(QRectF(plot.rect()).contains(texts[i].Box), where.constData());
          for (std::size_t j = i + 1; j < texts.size(); ++j)
            QVERIFY2(!texts[i].Box.intersects(texts[j].Box), where.constData());
          if (!texts[i].Title && texts[i].Box.top() == lowest)
            distances << texts[i].Text;
        }
        QVERIFY2(distances.size() >= 2, where.constData());
        QVERIFY2(distances.removeDuplicates() == 0, where.constData());
        // The labels are as wide as the numbers they write.
        for (const auto& t : texts)
          if (!t.Title)
            QVERIFY2(t.Box.width() >= plot.fontMetrics().horizontalAdvance(t.Text), where.constData());
      }
  }

  // At the window's smallest the fields still show their widest value.
  void FieldsShowTheirWidestValueAtTheSmallestSize()
  {
    OpenOverTheStrait();
    Form()->resize(Form()->minimumSizeHint());
    QCoreApplication::processEvents();
    for (QLineEdit* field : {Form()->HomeAntenna, Form()->OtherAntenna, Form()->Frequency,
                             Form()->EarthFactor})
    {
      field->setText("12345.678");
      QVERIFY2(ShowsWhole(field), qPrintable(QString("%1 px").arg(field->width())));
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
    ChooseFormat(*Window, LocatorFormatDecimal);
    TypeInput(*Window, "ZZ");
    QVERIFY(!Form()->Plot->HasProfile());
    QVERIFY2(Form()->Plot->GetWords().contains("invalid"), qPrintable(Form()->Plot->GetWords()));
    QVERIFY(Form()->Verdict->text().isEmpty());
    TypeInput(*Window, "49.5 N 123.5 W");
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
