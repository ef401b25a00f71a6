// The real window under the offscreen platform, driven as a user drives it.
#include "BarItems.h"
#include "MainWindowFixture.h"
#include "WindowFiles.h"
#include "app/AboutForm.h"
#include "app/VorlaneForm.h"
#include "app/VorlaneLogic.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>

namespace
{
const char* const TestSites = "[Alpha]\n"
                              "dec=51.5 N 0 E\n"
                              "[Beta]\n"
                              "dec=52.5 N 1 E\n"
                              "[<b>Bold</b> & co]\n"
                              "loc=IO91WM\n";

// While it lives, closes every modal box that appears, counts them and notes
// the last one's title and text.
struct CBoxCatcher
{
  QString Title;
  QString Text;
  int Seen = 0;
  QTimer Tick;
  void Arm()
  {
    QObject::connect(&Tick, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr)
        return;
      Title = box->windowTitle();
      Text = box->text();
      ++Seen;
      box->accept();
    });
    Tick.start(0);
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
    QVERIFY(OpenMainWindow(Objects, Window, &About, Dir->filePath("sites.dat").toStdString(),
                           Dir->path().toStdString()));
  }
  void ChooseFormat(int index) { ::ChooseFormat(*Window, index); }
  void ClickRow(int row) { ClickSiteRow(*Window, row); }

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
    QCOMPARE(Window->ResultPanel->ShownCaption(), QString("Current Vorlane"));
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
    QCOMPARE(Window->ResultPanel->ShownCaption(), QString("<b>Bold</b> & co"));
    for (QLabel* label : Window->findChildren<QLabel*>())
      QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->text()));
  }

  // The caption shows a name as the file has it: "&" is no keyboard mnemonic.
  void AmpersandsInTheCaptionAreShownAsWritten()
  {
    const char* names[] = {"Smith & Jones Mast", "R&D Station", "A && B", "Trailing &", "&"};
    std::string sites;
    for (const char* name : names)
      sites += std::string("[") + name + "]\ndec=51 N 1 W\n";
    Start(sites);
    for (int row = 0; row < static_cast<int>(std::size(names)); ++row)
    {
      ClickRow(row);
      QCOMPARE(Window->ResultPanel->GetCaption(), QString(names[row]));
      QCOMPARE(Window->ResultPanel->ShownCaption(), QString(names[row]));
      QVERIFY2(QKeySequence::mnemonic(Window->ResultPanel->title()).isEmpty(), names[row]);
    }
  }

  // A long name is elided in the caption, whole in its tool tip; the window
  // keeps its width.
  void LongSiteNameKeepsTheWindowWidth()
  {
    const std::string longName = "Mast " + std::string(200, 'M');
    Start("[Short]\ndec=51 N 0 E\n[" + longName + "]\ndec=52 N 1 W\n");
    const int width = Window->width();
    ClickRow(1);
    QCOMPARE(Window->ResultPanel->GetCaption(), QString::fromStdString(longName));
    QApplication::processEvents();
    QCOMPARE(Window->width(), width);
    QVERIFY(Window->minimumSizeHint().width() <= width);
    const QString shown = Window->ResultPanel->ShownCaption();
    QVERIFY2(shown.startsWith("Mast M") && shown.endsWith(QChar(0x2026)), qPrintable(shown));
    QCOMPARE(Window->ResultPanel->toolTip(), QString::fromStdString(longName));
    ClickRow(0);
    QCOMPARE(Window->ResultPanel->ShownCaption(), QString("Short"));
    QCOMPARE(Window->ResultPanel->toolTip(), QString("Results of unit conversions and map data"));
  }

  // Every menu of the bar shows, in a font larger than the offscreen
  // platform's own as in a user's desktop font, and the window can be made
  // no narrower than that; no wider either than the bar or its panels need.
  void EveryMenuOfTheBarShowsInAnyFont()
  {
    const QFont original = QApplication::font();
    for (const double scale : {1.0, 1.3, 1.6})
    {
      QFont font = original;
      font.setPointSizeF(original.pointSizeF() * scale);
      QApplication::setFont(font);
      Start(TestSites);
      QApplication::processEvents();
      const QString where = QString("font scaled by %1, window %2 wide").arg(scale).arg(Window->width());
      QVERIFY2(HiddenBarItems(*Window).isEmpty(),
               qPrintable(where + ": hidden " + HiddenBarItems(*Window).join(", ")));
      Window->resize(1, Window->height());
      QApplication::processEvents();
      QVERIFY2(HiddenBarItems(*Window).isEmpty(),
               qPrintable(where + ": hidden when narrowed " + HiddenBarItems(*Window).join(", ")));
      QCOMPARE(Window->width(), std::max(Window->minimumSizeHint().width(),
                                         Window->minimumWidth()));
    }
    QApplication::setFont(original);
  }

  void ClickingAndArrowKeysInTheListShowTheSite()
  {
    Start(TestSites);
    ClickRow(1);
    QCOMPARE(Window->ResultPanel->ShownCaption(), QString("Beta"));
    QCOMPARE(Window->LatLonField->text(), QString("52.5000000 N   1.0000000 E"));
    QCOMPARE(Window->Height->text(), QString("100 m"));
    QTest::keyClick(Window->Sites, Qt::Key_Up);
    QCOMPARE(Window->ResultPanel->ShownCaption(), QString("Alpha"));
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
    QCOMPARE(Window->ResultPanel->ShownCaption(), QString("Vorlane"));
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

  // Only the user's own move into the input runs the request; the focus
  // coming back when the window is re-activated (a message box closed) or a
  // popup closes does not, or a box would come back for ever.
  void FocusGainedByTheUserRunsTheRequest()
  {
    const struct
    {
      Qt::FocusReason Reason;
      bool Runs;
    } cases[] = {
        {Qt::TabFocusReason, true},           {Qt::BacktabFocusReason, true},
        {Qt::MouseFocusReason, true},         {Qt::ShortcutFocusReason, true},
        {Qt::ActiveWindowFocusReason, false}, {Qt::PopupFocusReason, false},
        {Qt::OtherFocusReason, false},
    };
    Start(TestSites);
    ChooseFormat(LocatorFormatDecimal);
    for (const auto& c : cases)
    {
      Window->LatLonField->setText("stale");
      QFocusEvent focus(QEvent::FocusIn, c.Reason);
      QApplication::sendEvent(Window->BaseLocator, &focus);
      QCOMPARE(Window->LatLonField->text() != "stale", c.Runs);
    }
    // And the real move: Shift+Tab from the drop-down.
    Window->LatLonField->setText("stale");
    Window->FORMAT->setFocus();
    QTest::keyClick(Window->FORMAT, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), Window->BaseLocator);
    QCOMPARE(Window->LatLonField->text(), QString("51.5000000 N   0.0000000 E"));
  }

  // With an empty list a re-activation must not bring the message back.
  void ReactivationShowsNoMessage()
  {
    Start("");
    CBoxCatcher catcher;
    catcher.Arm();
    Window->FORMAT->setFocus();
    QTest::keyClick(Window->FORMAT, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(catcher.Seen, 1);
    QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(Window->BaseLocator, &back);
    QCOMPARE(catcher.Seen, 1);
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

  void CtrlAShowsAboutFromEveryControl()
  {
    Start(TestSites);
    const QList<QWidget*> controls = {Window->FORMAT,  Window->BaseLocator, Window->Sites,
                                      Window->LatLonField, Window->Height,  Window->Maid8,
                                      Window->Metric,  Window->SetHome};
    for (QWidget* control : controls)
    {
      About->hide();
      control->setFocus();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
      QVERIFY2(About->isVisible(), control->metaObject()->className());
    }
  }

  void F1OpensTheHelp()
  {
    Start(TestSites);
    for (QWidget* control : {static_cast<QWidget*>(Window->LatLonField),
                             static_cast<QWidget*>(Window->FORMAT)})
    {
      if (Window->HelpWindow != nullptr)
        Window->HelpWindow->hide();
      control->setFocus();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
      QVERIFY(Window->HelpWindow != nullptr && Window->HelpWindow->isVisible());
    }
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

  // The version set once in CMake, as vorlane --version and the packages give it.
  void AboutShowsTheProjectVersion()
  {
    Start(TestSites);
    QCOMPARE(About->Label2->text(), QString("Vorlane " VORLANE_PROJECT_VERSION));
  }

  // The program places the window in the middle of its screen at the first
  // showing, which also counts as the first activation, and starts with the
  // focus in the first result field.
  void FirstShowingCentresFillsAndFocusesTheResults()
  {
    Dir = std::make_unique<QTemporaryDir>();
    WriteFile(Dir->filePath("sites.dat"), TestSites);
    Objects = std::make_unique<CProcessObjects>(Dir->filePath("sites.dat").toStdString(),
                                                Dir->path().toStdString());
    Window = std::make_unique<TVorlane>(*Objects, "/nowhere/vorlane.hlp");
    Window->show(); // no event handled yet, so no activation either
    QCOMPARE(Window->Sites->count(), 3);
    QCOMPARE(Window->FORMAT->currentText(), QString("Site Name "));
    QCOMPARE(Window->focusWidget(), Window->LatLonField);
    const QRect screen = Window->screen()->availableGeometry();
    const QPoint off = Window->frameGeometry().center() - screen.center();
    QVERIFY2(off.manhattanLength() <= 2, qPrintable(QString("off by %1,%2").arg(off.x()).arg(off.y())));
    QVERIFY(QTest::qWaitForWindowActive(Window.get()));
    QCOMPARE(Window->Sites->count(), 3); // the real activation adds nothing
  }

  // Results panel first, then the input panel; the unit pair is one stop, at
  // its checked button.
  void TabFollowsThePanelsAndStopsOnceInTheUnitPair()
  {
    Start(TestSites);
    QCOMPARE(QApplication::focusWidget(), Window->LatLonField);
    const QList<QWidget*> order = {Window->Height,  Window->OS6,     Window->Easting,
                                   Window->Northing, Window->Maid8,  Window->Metric,
                                   Window->SetHome, Window->BaseLocator, Window->FORMAT,
                                   Window->Sites,   Window->LatLonField};
    for (QWidget* next : order)
    {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), next);
    }
    QTest::mouseClick(Window->Imperial, Qt::LeftButton);
    Window->Maid8->setFocus();
    QTest::keyClick(Window->Maid8, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Window->Imperial);
    QTest::keyClick(Window->Imperial, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Window->SetHome);
    QTest::keyClick(Window->SetHome, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), Window->Imperial);
    // Inside the pair the arrow keys move, and choose, as before.
    QTest::keyClick(Window->Imperial, Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), Window->Metric);
    QVERIFY(Window->Metric->isChecked());
  }

  // Small letters typed become capitals as they are typed, so Ctrl+Z takes
  // the typing back step by step to the text the field had.
  void TypedSmallLettersCanBeUndone()
  {
    Start(TestSites);
    ChooseFormat(LocatorFormatMaidenhead);
    QCOMPARE(Window->BaseLocator->text(), QString("JO01AM"));
    Window->BaseLocator->setFocus();
    QTest::keyClick(Window->BaseLocator, Qt::Key_End);
    QTest::keyClicks(Window->BaseLocator, "ab");
    QCOMPARE(Window->BaseLocator->text(), QString("JO01AMAB"));
    QVERIFY(Window->BaseLocator->isUndoAvailable());
    QTest::keyClick(Window->BaseLocator, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(Window->BaseLocator->text() != "JO01AMAB");
    while (Window->BaseLocator->isUndoAvailable())
      QTest::keyClick(Window->BaseLocator, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Window->BaseLocator->text(), QString("JO01AM"));
    QCOMPARE(Window->Maid8->text().left(6), QString("JO01AM"));
    // Pasted small letters become capitals too.
    QApplication::clipboard()->setText("io");
    QTest::keyClick(Window->BaseLocator, Qt::Key_End);
    QTest::keyClick(Window->BaseLocator, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Window->BaseLocator->text(), QString("JO01AMIO"));
  }

  // Once a site is picked one stays picked: Ctrl+click and Ctrl+Space on it,
  // or a click below the last row, leave it selected with its results.
  void PickedSiteStaysSelected()
  {
    Start(TestSites);
    ClickRow(1);
    QListWidget* sites = Window->Sites;
    QTest::mouseClick(sites->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      sites->visualItemRect(sites->item(1)).center());
    QCOMPARE(Window->GetSitesIndex(), 1);
    QTest::keyClick(sites, Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(Window->GetSitesIndex(), 1);
    QTest::mouseClick(sites->viewport(), Qt::LeftButton, {},
                      QPoint(4, sites->viewport()->height() - 2));
    QCOMPARE(Window->GetSitesIndex(), 1);
    QCOMPARE(sites->selectedItems().size(), 1);
    QCOMPARE(Window->ResultPanel->GetCaption(), QString("Beta"));
    QCOMPARE(Window->LatLonField->text(), QString("52.5000000 N   1.0000000 E"));
  }

  // A decimal comma or a wrong letter is no location; the site named
  // without its "]" is listed by name.
  void HemisphereLettersAreCheckedAndAnOpenNameIsListed()
  {
    Start(std::string(TestSites) + "[Gate east\ndec=50 N 1 W\n");
    QCOMPARE(Window->Sites->item(3)->text(), QString("Gate east"));
    ChooseFormat(LocatorFormatDecimal);
    const struct
    {
      const char* Typed;
      const char* LatLon;
    } decimal[] = {
        {"51.5 n 1.25 w", "51.5000000 N   1.2500000 W"},
        {"51,5 n 1,25 w", "Invalid"},
        {"51.5 x 1.25 w", "Invalid"},
        {"51.5 n 1.25 s", "Invalid"},
    };
    for (const auto& c : decimal)
    {
      Window->BaseLocator->clear();
      QTest::keyClicks(Window->BaseLocator, c.Typed);
      QCOMPARE(Window->LatLonField->text(), QString(c.LatLon));
    }
    ChooseFormat(LocatorFormatDms);
    Window->BaseLocator->clear();
    QTest::keyClicks(Window->BaseLocator, "51 30 0 n 0 7 30 n");
    QCOMPARE(Window->LatLonField->text(), QString("Invalid"));
  }

  // Every result can be selected with the mouse and copied; a larger window
  // gives the list more rows.
  void ResultsCopyAndTheListGrows()
  {
    Start(TestSites);
    for (QLabel* label : {Window->Range, Window->Bearing, Window->BackBearing, Window->HomeLatLon,
                          Window->HomeHeight})
      QVERIFY(label->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    ClickRow(0);
    QTest::mouseClick(Window->SetHome, Qt::LeftButton);
    ClickRow(1);
    Window->Bearing->setSelection(0, Window->Bearing->text().size());
    Window->Bearing->setFocus();
    QTest::keyClick(Window->Bearing, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QString("Bearing 31.2 deg"));

    const int rows = Window->Sites->height();
    Window->resize(Window->width() + 100, Window->height() + 200);
    QApplication::processEvents();
    QVERIFY(Window->Sites->height() >= rows + 150);
    QVERIFY(Window->Sites->width() >= Window->FORMAT->width() - 2);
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

  // What the pointer resting on the Height field shows: a tool tip that
  // looks like markup is shown as rich text, so it must render as written.
  static QString ShownToolTip(const QWidget* widget)
  {
    const QString tip = widget->toolTip();
    if (!Qt::mightBeRichText(tip))
      return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
  }

  void HeightToolTipNamesTheTileAsPlainText()
  {
    Start(TestSites);
    ClickRow(0); // inside the uniform UKMAP tile
    QCOMPARE(ShownToolTip(Window->Height), QString("Height above MSL from GTOPO30 UKMAP"));
    QVERIFY(QFile::copy(VORLANE_DATA_DIR "/N36W085.hgt.zip", Dir->filePath("N36W085.hgt.zip")));
    QVERIFY(QFile::copy(VORLANE_DATA_DIR "/jacksboro_east.tif", Dir->filePath("<b>east.tif")));
    ChooseFormat(LocatorFormatDecimal);
    Window->BaseLocator->setText("36.6225 N 84.29 W");
    QCOMPARE(Window->Height->text(), QString("565 m"));
    QCOMPARE(ShownToolTip(Window->Height), QString("Height above MSL from N36W085.hgt.zip"));
    // Gone between two requests: the next one no longer finds it.
    QVERIFY(QFile::remove(Dir->filePath("N36W085.hgt.zip")));
    Window->BaseLocator->setText("36.653333333333336 N 84.135833333333323 W");
    QCOMPARE(Window->Height->text(), QString("345 m"));
    QCOMPARE(ShownToolTip(Window->Height), QString("Height above MSL from <b>east.tif"));
    Window->BaseLocator->setText("10 N 10 E");
    QCOMPARE(Window->Height->text(), QString("No Data"));
    QCOMPARE(ShownToolTip(Window->Height),
             QString("Height above MSL: no terrain tile has this location"));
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
