// The real window under the offscreen platform, driven as a user drives it.
#include "app/AboutForm.h"
#include "app/VorlaneForm.h"
#include "app/VorlaneLogic.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <cstdint>
#include <fstream>
#include <memory>

namespace
{
const char* const TestSites = "[Alpha]\n"
                              "dec=51.5 N 0 E\n"
                              "[Beta]\n"
                              "dec=52.5 N 1 E\n"
                              "[<b>Bold</b> & co]\n"
                              "loc=IO91WM\n";

void WriteFile(const QString& path, const std::string& text)
{
  std::ofstream(path.toStdString(), std::ios::binary) << text;
}

// 1-degree grid over the UKMAP tile, every point at `height` metres.
void WriteUniformTile(const QString& dir, int height, const std::string& noData = "-9999")
{
  constexpr int Rows = 14;
  constexpr int Cols = 18;
  WriteFile(dir + "/UKMAP.HDR", "NROWS 14\nNCOLS 18\nTOTALROWBYTES 36\nNODATA " + noData +
                                    "\nULXMAP -11.5\nULYMAP 61.5\nXDIM 1\nYDIM 1\n");
  std::string grid;
  const auto value = static_cast<std::uint16_t>(static_cast<std::int16_t>(height));
  for (int i = 0; i < Rows * Cols; ++i)
  {
    grid += static_cast<char>(value >> 8);
    grid += static_cast<char>(value & 0xFF);
  }
  WriteFile(dir + "/UKMAP.DEM", grid);
}

// Closes the next modal box once it appears and notes its title and text.
struct CBoxCatcher
{
  QString Title;
  QString Text;
  int Seen = 0;
  void Arm()
  {
    QTimer::singleShot(0, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr)
        return Arm();
      Title = box->windowTitle();
      Text = box->text();
      ++Seen;
      box->accept();
    });
  }
};
} // namespace

class VorlaneFormTest : public QObject
{
  Q_OBJECT

private:
  std::unique_ptr<QTemporaryDir> Dir;
  std::unique_ptr<CProcessObjects> Objects;
  std::unique_ptr<TVorlane> Window;
  std::unique_ptr<TAbout> About;

  void Start(const std::string& sites)
  {
    About.reset(); // a child of the window: gone first
    Window.reset();
    Objects.reset();
    Dir = std::make_unique<QTemporaryDir>();
    if (!sites.empty())
      WriteFile(Dir->filePath("sites.dat"), sites);
    WriteUniformTile(Dir->path(), 100);
    Objects = std::make_unique<CProcessObjects>(Dir->filePath("sites.dat").toStdString(),
                                                Dir->path().toStdString());
    Window = std::make_unique<TVorlane>(*Objects, "/nowhere/vorlane.hlp");
    About = std::make_unique<TAbout>(Window.get());
    Window->SetAboutBox(About.get());
    Window->show();
    Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Window.get()));
  }
  void ChooseFormat(int index)
  {
    Window->FORMAT->setCurrentIndex(index);
    emit Window->FORMAT->activated(index); // what a choice in the drop-down sends
  }
  void ClickRow(int row)
  {
    QListWidget* sites = Window->Sites;
    QTest::mouseClick(sites->viewport(), Qt::LeftButton, {},
                      sites->visualItemRect(sites->item(row)).center());
  }

private slots:
  void cleanup()
  {
    About.reset(); // a child of the window: gone first
    Window.reset();
    Objects.reset();
  }

  void StartsWithTheSiteListOverTheInput()
  {
    Start(TestSites);
    QCOMPARE(Window->windowTitle(), QString("Vorlane"));
    QVERIFY(Window->Sites->isVisible());
    QCOMPARE(Window->Sites->count(), 3);
    QCOMPARE(Window->FORMAT->currentText(), QString("Site Name "));
    QCOMPARE(Window->ResultPanel->title(), QString("Current Vorlane"));
    QCOMPARE(Window->LatLonField->text(), QString());
    QVERIFY(Window->Sites->geometry().intersects(Window->BaseLocator->geometry()));
    QVERIFY(!Window->Range->isVisible());
    QVERIFY(!Window->HomeLatLon->isVisible());
    QCOMPARE(Window->FORMAT->count(), FormatItemCount);
    for (int i = 0; i < FormatItemCount; ++i)
      QCOMPARE(Window->FORMAT->itemText(i), QString(FormatItems[i]));
    QVERIFY(Window->BaseLocator->toolTip() == "Enter locator in selected format");
    QVERIFY(Window->LatLonField->isReadOnly() && Window->Height->isReadOnly());
    // A second activation adds nothing.
    About->show();
    About->activateWindow();
    Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Window.get()));
    QCOMPARE(Window->Sites->count(), 3);
  }

  void SiteNamesStayPlainText()
  {
    Start(TestSites);
    QCOMPARE(Window->Sites->item(2)->text(), QString("<b>Bold</b> & co"));
    ClickRow(2);
    QCOMPARE(Window->ResultPanel->title(), QString("<b>Bold</b> & co"));
    for (QLabel* label : Window->findChildren<QLabel*>())
      QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->text()));
  }

  void ClickingAndArrowKeysInTheListShowTheSite()
  {
    Start(TestSites);
    ClickRow(1);
    QCOMPARE(Window->ResultPanel->title(), QString("Beta"));
    QCOMPARE(Window->LatLonField->text(), QString("52.5000000 N   1.0000000 E"));
    QCOMPARE(Window->Height->text(), QString("100 m"));
    QTest::keyClick(Window->Sites, Qt::Key_Up);
    QCOMPARE(Window->ResultPanel->title(), QString("Alpha"));
    // A click on the row already selected runs the request too.
    Window->LatLonField->setText("stale");
    ClickRow(0);
    QCOMPARE(Window->LatLonField->text(), QString("51.5000000 N   0.0000000 E"));
  }

  void UnitButtonsRecompute()
  {
    Start(TestSites);
    ClickRow(0);
    QTest::mouseClick(Window->Imperial, Qt::LeftButton);
    QCOMPARE(Window->Height->text(), QString("328 ft"));
    QTest::mouseClick(Window->Metric, Qt::LeftButton);
    QCOMPARE(Window->Height->text(), QString("100 m"));
  }

  void TypingConvertsAtEveryKeystrokeInCapitals()
  {
    Start(TestSites);
    ChooseFormat(LocatorFormatMaidenhead);
    QVERIFY(!Window->Sites->isVisible());
    QCOMPARE(Window->BaseLocator->text(), QString("JO01AM")); // Home, seeded from Alpha
    QCOMPARE(Window->ResultPanel->title(), QString("Vorlane"));
    Window->BaseLocator->clear();
    QCOMPARE(Window->Maid8->text(), QString("Invalid"));
    QTest::keyClicks(Window->BaseLocator, "io91w");
    QCOMPARE(Window->Maid8->text(), QString("Invalid")); // odd length
    QTest::keyClicks(Window->BaseLocator, "m");
    QCOMPARE(Window->BaseLocator->text(), QString("IO91WM"));
    QCOMPARE(Window->Maid8->text().left(6), QString("IO91WM"));
    QCOMPARE(Window->OS6->text(), QString::fromStdString(CLocator("IO91WM", 0).GetTextAs(1, 6)));
  }

  void ChoiceFromCodeRaisesNoChangeButTypingIntoFormatDoes()
  {
    Start(TestSites);
    Window->SetFormatIndex(LocatorFormatDecimal);
    QCOMPARE(Window->BaseLocator->text(), QString());
    QCOMPARE(Window->LatLonField->text(), QString());
    QTest::keyClicks(Window->FORMAT->lineEdit(), "x");
    QCOMPARE(Window->GetFormatIndex(), -1);
    QCOMPARE(Window->BaseLocator->text(), QString("Invalid"));
    QCOMPARE(Window->LatLonField->text(), QString("Invalid"));
    QCOMPARE(Window->Height->text(), QString("Invalid"));
  }

  void FocusOnTheInputRunsTheRequest()
  {
    Start(TestSites);
    ChooseFormat(LocatorFormatDecimal);
    Window->LatLonField->setText("stale");
    Window->SetHome->setFocus();
    Window->BaseLocator->setFocus();
    QCOMPARE(Window->LatLonField->text(), QString("51.5000000 N   0.0000000 E"));
  }

  void SetAsHomeThenRangeAndBearing()
  {
    Start(TestSites);
    const QColor before = Window->HomeLamp->GetFill();
    QVERIFY(before != QColor(0, 255, 0));
    QTest::mouseClick(Window->SetHome, Qt::LeftButton); // nothing on screen yet
    QVERIFY(!Window->HomeLatLon->isVisible());
    QCOMPARE(Window->HomeLamp->GetFill(), before);
    ClickRow(0);
    QTest::mouseClick(Window->SetHome, Qt::LeftButton);
    QVERIFY(Window->HomeLatLon->isVisible());
    QCOMPARE(Window->HomeLatLon->text(), QString("51.50000000 N   0.00000000 E"));
    QCOMPARE(Window->HomeHeight->text(), QString("100 m"));
    QCOMPARE(Window->HomeLamp->grab().toImage().pixelColor(5, 5), QColor(0, 255, 0));
    QVERIFY(!Window->Range->isVisible());
    ClickRow(1);
    QVERIFY(Window->Range->isVisible());
    QCOMPARE(Window->Range->text(), QString("Range 130.7 km"));
    QCOMPARE(Window->Bearing->text(), QString("Bearing 31.2 deg"));
    QCOMPARE(Window->BackBearing->text(), QString("Back 212.0 deg"));
    QTest::mouseClick(Window->Imperial, Qt::LeftButton);
    QCOMPARE(Window->Range->text(), QString("Range 81.2 miles"));
    QCOMPARE(Window->HomeHeight->text(), QString("100 m"));
  }

  void CtrlAShowsAboutEvenFromTheInputAndCloseHidesIt()
  {
    Start(TestSites);
    ChooseFormat(LocatorFormatDecimal);
    Window->BaseLocator->setFocus();
    QTest::keyClick(Window->BaseLocator, Qt::Key_A, Qt::ControlModifier);
    QVERIFY(About->isVisible());
    QVERIFY(Window->isEnabled()); // modeless
    QTest::keyClick(Window->BaseLocator, Qt::Key_A, Qt::ControlModifier);
    QVERIFY(About->isVisible());
    QTest::mouseClick(About->Close, Qt::LeftButton);
    QVERIFY(!About->isVisible());
    Window->About1->trigger();
    QVERIFY(About->isVisible());
    QCOMPARE(About->windowTitle(), QString("About"));
  }

  void MissingSiteListSaysSoInAVorlaneBox()
  {
    Start("");
    QCOMPARE(Window->Sites->count(), 0);
    CBoxCatcher catcher;
    catcher.Arm();
    QTest::mouseClick(Window->Imperial, Qt::LeftButton);
    QCOMPARE(catcher.Seen, 1);
    QCOMPARE(catcher.Title, QString("Vorlane"));
    QCOMPARE(catcher.Text, QString("Database Missing or Corrupt (sites.dat)"));
    QCOMPARE(Window->LatLonField->text(), QString("Invalid"));
  }

  void TerrainHeaderErrorIsShownAndTheWindowGoesOn()
  {
    Start(TestSites);
    WriteUniformTile(Dir->path(), 100, "lots");
    CBoxCatcher catcher;
    catcher.Arm();
    ClickRow(1);
    QCOMPARE(catcher.Seen, 1);
    QCOMPARE(catcher.Title, QString("Vorlane"));
    QVERIFY2(catcher.Text.contains("lots"), qPrintable(catcher.Text));
    QCOMPARE(Window->LatLonField->text(), QString("52.5000000 N   1.0000000 E"));
    QCOMPARE(Window->Height->text(), QString());
    WriteUniformTile(Dir->path(), 7);
    ClickRow(0);
    QCOMPARE(Window->Height->text(), QString("7 m"));
  }

  void HelpOpensTheFileOrSaysWhichIsMissing()
  {
    Start(TestSites);
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(work.path());
    Window->Help1->trigger();
    QVERIFY(Window->HelpWindow->isVisible());
    const QString text = Window->HelpText->toPlainText();
    // The program's folder of this test holds no help file.
    QVERIFY2(text.contains("vorlane.hlp") && text.contains("Cannot find"), qPrintable(text));
    WriteFile(work.filePath("vorlane.hlp"), "<h1><a name=\"contents\"></a>Local <i>help</i></h1>");
    Window->Help1->trigger();
    QCOMPARE(Window->HelpText->toPlainText().trimmed(), QString("Local help"));
    QDir::setCurrent(previous);
  }
};

QTEST_MAIN(VorlaneFormTest)
#include "VorlaneFormTest.moc"
