// Every window of the program from the keyboard, under the offscreen
// platform: the menus' mnemonics, F10 and Alt into the menu bar, the
// shortcuts from each window, Escape closing the windows beside the main one
// and the plot's focus frame.
#include "MainWindowFixture.h"
#include "ProfileSites.h"
#include "app/DetailsForm.h"
#include "app/ProfileForm.h"
#include "app/ReachForms.h"
#include "app/RotatorMenu.h"
#include "app/VorlaneForm.h"
#include "app/VorlaneLogic.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <QToolTip>

#include <fstream>
#include <memory>

class KeyboardTest : public QObject
{
  Q_OBJECT

private:
  QTemporaryDir Config;
  std::unique_ptr<QTemporaryDir> Dir;
  std::unique_ptr<CProcessObjects> Objects;
  std::unique_ptr<TVorlane> Window;
  std::unique_ptr<TAbout> About;

  void Start()
  {
    cleanup();
    Dir = std::make_unique<QTemporaryDir>();
    std::ofstream(Dir->filePath("sites.dat").toStdString()) << ProfileSummits;
    QVERIFY(OpenMainWindow(Objects, Window, &About, Dir->filePath("sites.dat").toStdString(),
                           VORLANE_DATA_DIR));
  }
  TDetailsForm* Details() const { return Window->findChild<TDetailsForm*>("Details"); }
  TProfileForm* Profile() const { return Window->Profile->Form(); }
  // Opens a window beside the main one by its shortcut and waits for it.
  void Activate(QWidget* window)
  {
    QVERIFY(window->isVisible());
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
  }
  QString Message() const { return Window->statusBar()->currentMessage(); }
  // An item of the menu bar by its caption.
  QAction* BarItem(const QString& caption) const
  {
    for (QAction* action : Window->menuBar()->actions())
      if (action->iconText() == caption)
        return action;
    return nullptr;
  }

private slots:
  void initTestCase()
  {
    // Places of the windows are remembered in the user's settings: here in a scratch folder.
    qputenv("XDG_CONFIG_HOME", Config.path().toLocal8Bit());
  }
  void cleanup()
  {
    About.reset();
    Window.reset();
    Objects.reset();
  }

  // Each item of the bar and of each menu has a letter of its own, and
  // captions read as before.
  void EveryMenuItemHasItsOwnMnemonic()
  {
    Start();
    QList<QList<QAction*>> menus = {Window->menuBar()->actions()};
    for (QAction* item : Window->menuBar()->actions())
      if (item->menu() != nullptr)
        menus << item->menu()->actions();
    QStringList captions;
    for (const QList<QAction*>& menu : menus)
    {
      QSet<QKeySequence> letters;
      for (QAction* action : menu)
      {
        if (action->isSeparator())
          continue;
        const QKeySequence letter = QKeySequence::mnemonic(action->text());
        QVERIFY2(!letter.isEmpty(), qPrintable(action->text()));
        QVERIFY2(!letters.contains(letter), qPrintable(action->text()));
        letters.insert(letter);
        captions << action->text().remove('&');
      }
    }
    for (const char* caption : {"Help", "About", "Rotator", "Options", "Path Profile", "Details",
                                "OSTN15 National Grid", "Connect...", "Turn to back bearing", "Stop"})
      QVERIFY2(captions.contains(caption), caption);
  }

  // The shortcuts are shown in their menus, and none is given twice.
  void ShortcutsAreDistinctAndShown()
  {
    Start();
    const TRotatorMenu& rotator = *Window->Rotator;
    QSet<QKeySequence> keys;
    // The window's own actions: the shortcuts that work with the menus closed.
    for (QAction* action : Window->actions())
    {
      QVERIFY2(!action->shortcut().isEmpty(), qPrintable(action->text()));
      QVERIFY2(!keys.contains(action->shortcut()), qPrintable(action->shortcut().toString()));
      keys.insert(action->shortcut());
    }
    for (QAction* action : {rotator.TurnAction, rotator.TurnBackAction, rotator.StopAction})
      QVERIFY(rotator.Menu->actions().contains(action) && !action->shortcut().isEmpty());
    // Items of the bar say theirs when the pointer rests on them.
    QMenuBar* bar = Window->menuBar();
    for (QAction* action : {BarItem("Path Profile"), BarItem("Details"), BarItem("Help")})
    {
      QVERIFY(action != nullptr && !action->shortcut().isEmpty());
      const QPoint at = bar->actionGeometry(action).center();
      QHelpEvent rest(QEvent::ToolTip, at, bar->mapToGlobal(at));
      QApplication::sendEvent(bar, &rest);
      QTRY_VERIFY(QToolTip::isVisible());
      QVERIFY2(QToolTip::text().contains(action->shortcut().toString(QKeySequence::NativeText)),
               qPrintable(QToolTip::text()));
      QToolTip::hideText();
    }
  }

  void F10AndAltPutTheKeyboardInTheMenuBar()
  {
    Start();
    QMenuBar* bar = Window->menuBar();
    Window->LatLonField->setFocus();
    QTest::keyClick(Window->LatLonField, Qt::Key_F10);
    QTRY_VERIFY(bar->hasFocus());
    QVERIFY(bar->activeAction() != nullptr);
    QTest::keyClick(bar, Qt::Key_Escape);
    QTRY_VERIFY(!bar->hasFocus());
    QCOMPARE(QApplication::focusWidget(), Window->LatLonField);

    // A tap of Alt does the same.
    QTest::keyPress(Window->LatLonField, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(Window->LatLonField, Qt::Key_Alt, Qt::NoModifier);
    QVERIFY(bar->hasFocus());
    QTest::keyClick(bar, Qt::Key_Escape);
    QTRY_VERIFY(!bar->hasFocus());
  }

  // Alt and a letter open a menu of the bar or run an item of it.
  void AltLetterOpensTheMenus()
  {
    Start();
    QTest::keyClick(Window->LatLonField, Qt::Key_R, Qt::AltModifier);
    QTRY_VERIFY(Window->Rotator->Menu->isVisible());
    QTest::keyClick(Window->Rotator->Menu, Qt::Key_Escape);
    QTRY_VERIFY(!Window->Rotator->Menu->isVisible());
    Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Window.get()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::AltModifier);
    QTRY_VERIFY(Profile()->isVisible());
  }

  // Every shortcut from a control of each window of the program.
  void ShortcutsWorkFromEveryWindow()
  {
    Start();
    QTest::keyClick(Window->LatLonField, Qt::Key_P, Qt::ControlModifier);
    QTRY_VERIFY(Profile()->isVisible());
    QTest::keyClick(Window->LatLonField, Qt::Key_I, Qt::ControlModifier);
    QTRY_VERIFY(Details()->isVisible());
    QTest::keyClick(Window->LatLonField, Qt::Key_L, Qt::ControlModifier);
    QTRY_VERIFY(Window->Reach->Sites()->isVisible());
    QTest::keyClick(Window->LatLonField, Qt::Key_H, Qt::ControlModifier);
    QTRY_VERIFY(Window->Reach->Horizon()->isVisible());

    struct CWindow
    {
      QWidget* Window;
      QWidget* Control;
    };
    const CWindow windows[] = {{Profile(), Profile()->Frequency},
                               {Profile(), Profile()->Plot},
                               {Details(), Details()->Field(TDetailsForm::EDetail::Utm)},
                               {Window->Reach->Sites(), Window->Reach->Sites()->Table},
                               {Window->Reach->Horizon(), Window->Reach->Horizon()->Plot}};
    for (const CWindow& w : windows)
    {
      const QByteArray name = w.Control->metaObject()->className();
      Activate(w.Window);
      w.Control->setFocus();
      About->hide();
      QTest::keyClick(w.Control, Qt::Key_A, Qt::ControlModifier);
      QVERIFY2(About->isVisible(), name);
      Activate(w.Window);
      QTest::keyClick(w.Control, Qt::Key_R, Qt::ControlModifier);
      QVERIFY2(Message().startsWith("No bearing to turn to"), name);
      QTest::keyClick(w.Control, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
      QVERIFY2(Message().startsWith("No back bearing to turn to"), name);
      QTest::keyClick(w.Control, Qt::Key_T, Qt::ControlModifier);
      QVERIFY2(Message().startsWith("Rotator not connected"), name);
      if (Window->HelpWindow != nullptr)
        Window->HelpWindow->hide();
      QTest::keyClick(w.Control, Qt::Key_F1);
      QVERIFY2(Window->HelpWindow != nullptr && Window->HelpWindow->isVisible(), name);
    }
    // From the help window too, where Ctrl+A is not select-all either.
    Activate(Window->HelpWindow);
    About->hide();
    QTest::keyClick(Window->HelpText, Qt::Key_A, Qt::ControlModifier);
    QVERIFY(About->isVisible());

    // F10 from a window beside the main one goes to the main one's menu bar.
    Activate(Details());
    QTest::keyClick(Details()->Field(TDetailsForm::EDetail::Mgrs), Qt::Key_F10);
    QVERIFY(QTest::qWaitForWindowActive(Window.get()));
    QTRY_VERIFY(Window->menuBar()->hasFocus());
  }

  void EscapeClosesTheWindowsBeside()
  {
    Start();
    Window->Profile->Action->trigger();
    BarItem("Details")->trigger();
    Window->Reach->SitesAction->trigger();
    Window->Reach->HorizonAction->trigger();
    for (QWidget* window : {static_cast<QWidget*>(Profile()), static_cast<QWidget*>(Details()),
                            static_cast<QWidget*>(Window->Reach->Sites()),
                            static_cast<QWidget*>(Window->Reach->Horizon())})
    {
      Activate(window);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
      QVERIFY(!window->isVisible());
    }
    QVERIFY(Window->isVisible());
  }

  // The plot shows it has the keyboard (its arrow keys move the read-out).
  void PlotShowsItsFocus()
  {
    Start();
    Window->Profile->Action->trigger();
    Activate(Profile());
    TProfilePlot* plot = Profile()->Plot;
    const QColor frame = plot->palette().color(QPalette::Highlight);
    Profile()->Frequency->setFocus();
    const QImage without = plot->grab().toImage();
    plot->setFocus(Qt::TabFocusReason);
    QVERIFY(plot->hasFocus());
    const QImage with = plot->grab().toImage();
    const QPoint edges[] = {{0, plot->height() / 2}, {plot->width() / 2, 0},
                            {plot->width() - 1, plot->height() / 3}, {plot->width() / 3, plot->height() - 1}};
    for (const QPoint& at : edges)
    {
      QCOMPARE(with.pixelColor(at), frame);
      QVERIFY(without.pixelColor(at) != frame);
    }
  }
};

QTEST_MAIN(KeyboardTest)
#include "KeyboardTest.moc"
