// The real Vorlane window on a real X server (Xvfb), first bare, then under
// the openbox window manager, driven only by real key presses and clicks
// (xdotool through the XTest extension) and checked by what it shows. This is
// what the offscreen tests cannot see: focus handed back by a window manager,
// activation, placement, shortcuts routed by the window system.
#include "XSession.h"

#include "../app/BarItems.h"
#include "../app/FieldFits.h"
#include "../app/WindowFiles.h"
#include "app/AboutForm.h"
#include "app/DetailsForm.h"
#include "app/MapForm.h"
#include "app/ProfileForm.h"
#include "app/ReachForms.h"
#include "app/RotatorMenu.h"
#include "app/SkyForm.h"
#include "app/VorlaneForm.h"
#include "app/VorlaneLogic.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <QTextBrowser>
#include <QTimer>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int ScreenWidth = 1280; // pixels
constexpr int ScreenHeight = 1024;
// Time for the window system to deliver what was sent when nothing is
// expected to happen, milliseconds.
constexpr int SettleTime = 400;
// Longest wait for the window manager to map and activate a window, ms.
constexpr int WindowSystemTime = 20000;
// A message box that comes back this often after being closed is endless.
constexpr int EndlessBoxes = 5;

const char* const SessionSites = "[Alpha]\n"
                                 "dec=51.5 N 0 E\n"
                                 "[Beta]\n"
                                 "dec=52.5 N 1 E\n"
                                 "[R&D Station]\n"
                                 "loc=IO91WM\n"
                                 "[Smith & Jones Mast]\n"
                                 "dec=51 N 1 W\n";

bool Xdo(std::vector<std::string> arguments)
{
  arguments.insert(arguments.begin(), "xdotool");
  return RunTool(arguments);
}

// Key names as xdotool knows them: "Tab", "shift+Tab", "ctrl+a", "F1".
bool Key(const std::string& keys) { return Xdo({"key", "--delay", "30", keys}); }
bool Type(const std::string& text) { return Xdo({"type", "--delay", "30", text}); }

// The server takes XTest input in order: the click lands where the pointer went.
bool MoveTo(const QPoint& global)
{
  return Xdo({"mousemove", std::to_string(global.x()), std::to_string(global.y())});
}

bool ClickAt(const QPoint& global, const std::string& modifier = std::string())
{
  const std::string x = std::to_string(global.x());
  const std::string y = std::to_string(global.y());
  if (modifier.empty())
    return Xdo({"mousemove", x, y, "click", "1"});
  return Xdo({"keydown", modifier, "mousemove", x, y, "click", "1", "keyup", modifier});
}

bool ClickRight(QWidget* widget, const QPoint& at)
{
  const QPoint global = widget->mapToGlobal(at);
  return Xdo({"mousemove", std::to_string(global.x()), std::to_string(global.y()), "click", "3"});
}

bool Click(QWidget* widget, QPoint at = QPoint(-1, -1), const std::string& modifier = {})
{
  if (at == QPoint(-1, -1))
    at = widget->rect().center();
  return ClickAt(widget->mapToGlobal(at), modifier);
}

// The window's frame as the X server has it: position and size.
QRect XGeometry(WId window)
{
  std::string text;
  if (!RunTool({"xdotool", "getwindowgeometry", std::to_string(window)}, &text))
    return {};
  const QRegularExpression position("Position: (-?\\d+),(-?\\d+)");
  const QRegularExpression size("Geometry: (\\d+)x(\\d+)");
  const QString all = QString::fromStdString(text);
  const auto p = position.match(all);
  const auto s = size.match(all);
  if (!p.hasMatch() || !s.hasMatch())
    return {};
  return QRect(p.captured(1).toInt(), p.captured(2).toInt(), s.captured(1).toInt(),
               s.captured(2).toInt());
}

void Settle() { QTest::qWait(SettleTime); }

// Answers every message box that appears with a real Return key, as a user
// would, and counts them. A box that comes back after EndlessBoxes answers is
// closed from here with the focus moved away first, so a broken window ends
// the test instead of trapping it.
class CBoxAnswerer : public QObject
{
public:
  explicit CBoxAnswerer(QWidget* escape) : Escape(escape)
  {
    qApp->installEventFilter(this);
    connect(&Tick, &QTimer::timeout, this, [this] { Answer(); });
    Tick.start(50);
  }
  ~CBoxAnswerer() override { qApp->removeEventFilter(this); }

  int Shown = 0;
  QString Text;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if (event->type() == QEvent::Show && qobject_cast<QMessageBox*>(watched) != nullptr)
    {
      ++Shown;
      Text = static_cast<QMessageBox*>(watched)->text();
      Pending = true;
    }
    return false;
  }

private:
  void Answer()
  {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!Pending || box == nullptr || !box->isActiveWindow())
      return;
    Pending = false;
    if (Shown <= EndlessBoxes)
    {
      Key("Return");
      return;
    }
    Escape->setFocus();
    box->accept();
  }

  QWidget* Escape;
  QTimer Tick;
  bool Pending = false;
};

// The window as the program makes it, over a folder of its own files.
struct CVorlaneRun
{
  QTemporaryDir Dir;
  std::unique_ptr<CProcessObjects> Objects;
  std::unique_ptr<TVorlane> Window;
  std::unique_ptr<TAbout> About;
  QString PreviousDir;

  explicit CVorlaneRun(const std::string& sites)
  {
    if (!sites.empty())
      WriteFile(Dir.filePath("sites.dat"), sites);
    WriteUniformTile(Dir.path(), 100);
    QFile::copy(QStringLiteral(VORLANE_HELP_SOURCE), Dir.filePath("vorlane.hlp"));
    // Every run opens the windows beside as the first run of all does.
    QSettings(QStringLiteral("Vorlane"), QStringLiteral("Vorlane")).remove(QStringLiteral("windows"));
    PreviousDir = QDir::currentPath();
    QDir::setCurrent(Dir.path()); // help is looked for here, as in a real run
    Objects = std::make_unique<CProcessObjects>(Dir.filePath("sites.dat").toStdString(),
                                                Dir.path().toStdString());
    Window = std::make_unique<TVorlane>(*Objects, Dir.filePath("vorlane.hlp").toStdString());
    About = std::make_unique<TAbout>(Window.get());
    Window->SetAboutBox(About.get());
    Window->show();
  }
  ~CVorlaneRun()
  {
    About.reset();
    Window.reset();
    Objects.reset();
    QDir::setCurrent(PreviousDir);
  }
};

#define STEP(statement)                                                                            \
  do                                                                                               \
  {                                                                                                \
    statement;                                                                                     \
    if (QTest::currentTestFailed())                                                                \
      return;                                                                                      \
  } while (false)
} // namespace

// No window manager: nothing places, activates or decorates the window.
class BareServerTest : public QObject
{
  Q_OBJECT

private slots:
  void CentredAndFilledWithoutActivation()
  {
    CVorlaneRun run(SessionSites);
    TVorlane& window = *run.Window;
    QVERIFY(QTest::qWaitForWindowExposed(&window, WindowSystemTime));
    // The first showing stands in for the activation that never comes.
    QTRY_COMPARE(window.Sites->count(), 4);
    QCOMPARE(window.FORMAT->currentText(), QString("Site Name "));
    QVERIFY(window.Sites->isVisible());
    QVERIFY(!window.isActiveWindow());
    // Placed by the program at the middle of the screen, as X has it.
    const QRect placed = XGeometry(window.winId());
    QVERIFY2(placed.isValid(), "xdotool getwindowgeometry failed");
    const QPoint middle(ScreenWidth / 2, ScreenHeight / 2);
    QVERIFY2((placed.center() - middle).manhattanLength() <= 2,
             qPrintable(QString("window at %1,%2 size %3x%4")
                            .arg(placed.x()).arg(placed.y()).arg(placed.width()).arg(placed.height())));
  }

  void TheProgramItselfOpensCentred()
  {
    QTemporaryDir dir;
    WriteFile(dir.filePath("sites.dat"), SessionSites);
    pid_t program = StartProgram({VORLANE_PROGRAM}, dir.path().toStdString());
    std::string found;
    const bool seen = RunTool({"xdotool", "search", "--sync", "--all", "--onlyvisible", "--pid",
                               std::to_string(program), "--name", "^Vorlane$"},
                              &found);
    const QRect placed = seen ? XGeometry(std::stoul(found)) : QRect();
    StopProgram(program);
    QVERIFY2(seen, "the vorlane window did not appear");
    const QPoint middle(ScreenWidth / 2, ScreenHeight / 2);
    QVERIFY2((placed.center() - middle).manhattanLength() <= 2,
             qPrintable(QString("window at %1,%2").arg(placed.x()).arg(placed.y())));
  }
};

// Under openbox, as a user has it.
class WindowManagerTest : public QObject
{
  Q_OBJECT

private:
  std::unique_ptr<CVorlaneRun> Run;
  TVorlane* Window = nullptr;

  void Start(const std::string& sites)
  {
    Run.reset();
    Run = std::make_unique<CVorlaneRun>(sites);
    Window = Run->Window.get();
    QVERIFY(QTest::qWaitForWindowExposed(Window, WindowSystemTime));
    QTRY_VERIFY_WITH_TIMEOUT(Window->isActiveWindow(), WindowSystemTime);
  }

  // Opens the drop-down with a click on its arrow and clicks the item.
  void ChooseFormat(int index)
  {
    QComboBox* format = Window->FORMAT;
    QVERIFY(Click(format, QPoint(format->width() - format->height() / 2, format->height() / 2)));
    QAbstractItemView* view = format->view();
    QTRY_VERIFY(view->isVisible());
    QTRY_VERIFY(view->window()->isActiveWindow() || view->isVisible());
    const QRect item = view->visualRect(view->model()->index(index, 0));
    QVERIFY(Click(view->viewport(), item.center()));
    QTRY_COMPARE(Window->GetFormatIndex(), index);
    QTRY_VERIFY(!view->isVisible());
  }

  // Clicks into the input, selects what it holds and types over it.
  void TypeInput(const std::string& typed, const QString& shown)
  {
    QVERIFY(Click(Window->BaseLocator));
    QTRY_VERIFY(Window->BaseLocator->hasFocus());
    QVERIFY(Key("End") && Key("shift+Home"));
    QTRY_VERIFY(Window->BaseLocator->hasSelectedText());
    QVERIFY(Type(typed));
    QTRY_COMPARE(Window->BaseLocator->text(), shown);
  }

  void ClickRow(int row)
  {
    QListWidget* sites = Window->Sites;
    // Near the row's left end: a long name's middle lies beyond the list.
    const QRect item = sites->visualItemRect(sites->item(row));
    QVERIFY(Click(sites->viewport(), QPoint(item.left() + item.height(), item.center().y())));
    QTRY_COMPARE(Window->GetSitesIndex(), row);
  }

  void CloseAboutWithEscape()
  {
    QTRY_VERIFY(Run->About->isActiveWindow());
    QVERIFY(Key("Escape"));
    QTRY_VERIFY(!Run->About->isVisible());
    QTRY_VERIFY(Window->isActiveWindow());
  }

private slots:
  void cleanup()
  {
    Run.reset();
    Window = nullptr;
  }

  void FocusStartsInTheResultsAndTabFollowsThePanels()
  {
    STEP(Start(SessionSites));
    QCOMPARE(QApplication::focusWidget(), Window->LatLonField);
    // A first key typed changes no notation.
    QVERIFY(Key("Down") && Key("x"));
    Settle();
    QCOMPARE(Window->FORMAT->currentText(), QString("Site Name "));

    // Results panel, then input panel; the unit pair is one stop, at the checked button.
    const std::vector<QWidget*> metricOrder = {
        Window->Height,   Window->OS6,     Window->Easting,     Window->Northing,
        Window->Maid8,    Window->Metric,  Window->SetHome,     Window->BaseLocator,
        Window->FORMAT,   Window->Sites,   Window->LatLonField,
    };
    for (QWidget* next : metricOrder)
    {
      QVERIFY(Key("Tab"));
      QTRY_COMPARE(QApplication::focusWidget(), next);
    }
    QVERIFY(Click(Window->Imperial));
    QTRY_VERIFY(Window->Imperial->isChecked());
    QVERIFY(Click(Window->Maid8));
    QTRY_COMPARE(QApplication::focusWidget(), Window->Maid8);
    for (QWidget* next : std::vector<QWidget*>{Window->Imperial, Window->SetHome})
    {
      QVERIFY(Key("Tab"));
      QTRY_COMPARE(QApplication::focusWidget(), next);
    }
    for (QWidget* back : std::vector<QWidget*>{Window->Imperial, Window->Maid8})
    {
      QVERIFY(Key("shift+Tab"));
      QTRY_COMPARE(QApplication::focusWidget(), back);
    }
  }

  void CtrlAOpensAboutFromEveryControlCentredOverTheWindow()
  {
    STEP(Start(SessionSites));
    // Every stop of the tab order, the drop-down (where the focus once
    // started) included.
    for (int stop = 0; stop < 11; ++stop)
    {
      QWidget* control = QApplication::focusWidget();
      QVERIFY(Key("ctrl+a"));
      QTRY_VERIFY2(Run->About->isVisible(), control->metaObject()->className());
      STEP(CloseAboutWithEscape());
      QCOMPARE(QApplication::focusWidget(), control);
      QVERIFY(Key("Tab"));
      QTRY_VERIFY(QApplication::focusWidget() != control);
    }
    QCOMPARE(QApplication::focusWidget(), Window->LatLonField); // all the way round
    QVERIFY(Click(Window->FORMAT->lineEdit()));
    QTRY_COMPARE(QApplication::focusWidget(), Window->FORMAT);
    QVERIFY(Key("ctrl+a"));
    QTRY_VERIFY(Run->About->isActiveWindow());
    const QPoint off = Run->About->frameGeometry().center() - Window->frameGeometry().center();
    QVERIFY2(off.manhattanLength() <= 24, qPrintable(QString("About off by %1,%2").arg(off.x()).arg(off.y())));
    QVERIFY(Click(Run->About->Close));
    QTRY_VERIFY(!Run->About->isVisible());
  }

  void ClosedSiteListMessageDoesNotComeBack()
  {
    STEP(Start(""));
    CBoxAnswerer answerer(Window->LatLonField);
    // Into the input field (under the empty list) with Shift+Tab from the drop-down.
    QVERIFY(Click(Window->FORMAT->lineEdit()));
    QTRY_COMPARE(QApplication::focusWidget(), Window->FORMAT);
    QVERIFY(Key("shift+Tab"));
    QTRY_COMPARE(answerer.Shown, 1);
    QCOMPARE(answerer.Text, QString("Database Missing or Corrupt (sites.dat)"));
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    Settle();
    QCOMPARE(answerer.Shown, 1);
    QTRY_VERIFY(Window->isActiveWindow());
    QCOMPARE(Window->LatLonField->text(), QString("Invalid"));
  }

  void ClosedTileErrorDoesNotComeBack()
  {
    STEP(Start(SessionSites));
    STEP(ChooseFormat(LocatorFormatDecimal));
    STEP(TypeInput("x", "X"));
    WriteUniformTile(Run->Dir.path(), 100, "lots");
    CBoxAnswerer answerer(Window->LatLonField);
    // Only the last letter makes a location, so one box is due.
    QVERIFY(Key("BackSpace") && Type("51.5 n 0 e"));
    QTRY_COMPARE(answerer.Shown, 1);
    QVERIFY2(answerer.Text.contains("lots"), qPrintable(answerer.Text));
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    Settle();
    QCOMPARE(answerer.Shown, 1);
    QTRY_VERIFY(Window->isActiveWindow());
    QCOMPARE(QApplication::focusWidget(), Window->BaseLocator);
    QCOMPARE(Window->LatLonField->text(), QString("51.5000000 N   0.0000000 E"));
  }

  void LongSiteNamesKeepTheWindowWidth()
  {
    const std::vector<std::string> names = {std::string(60, 'W'),
                                            "Mast " + std::string(135, 'M'),
                                            std::string(220, 'X')};
    std::string sites = "[Short]\ndec=51 N 0 E\n";
    for (const std::string& name : names)
      sites += "[" + name + "]\ndec=52 N 1 W\n";
    STEP(Start(sites));
    const int width = Window->frameGeometry().width();
    QVERIFY(width < ScreenWidth);
    for (int row = 1; row <= 3; ++row)
    {
      STEP(ClickRow(row));
      const QString name = QString::fromStdString(names[row - 1]);
      QTRY_COMPARE(Window->ResultPanel->GetCaption(), name);
      Settle();
      QCOMPARE(Window->frameGeometry().width(), width);
      QCOMPARE(XGeometry(Window->winId()).width(), Window->width());
      QVERIFY(Window->ResultPanel->ShownCaption().endsWith(QChar(0x2026))); // elided
      QCOMPARE(Window->ResultPanel->toolTip(), name);
      QVERIFY(Window->menuBar()->geometry().right() < Window->width());
    }
    STEP(ClickRow(0));
    QTRY_COMPARE(Window->ResultPanel->ShownCaption(), QString("Short"));
    QCOMPARE(Window->frameGeometry().width(), width);
  }

  void AmpersandInASiteNameIsShownAndNoShortcut()
  {
    STEP(Start(SessionSites));
    STEP(ClickRow(3));
    QTRY_COMPARE(Window->ResultPanel->ShownCaption(), QString("Smith & Jones Mast"));
    STEP(ClickRow(2));
    QTRY_COMPARE(Window->ResultPanel->ShownCaption(), QString("R&D Station"));
    QVERIFY(QKeySequence::mnemonic(Window->ResultPanel->title()).isEmpty());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Window->Sites));
    QVERIFY(Key("alt+d"));
    Settle();
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Window->Sites));
  }

  void UndoTakesBackTypedSmallLetters()
  {
    STEP(Start(SessionSites));
    STEP(ChooseFormat(LocatorFormatMaidenhead));
    QCOMPARE(Window->BaseLocator->text(), QString("JO01AM")); // Home, from Alpha
    STEP(TypeInput("io91wm", "IO91WM"));
    QVERIFY(Key("ctrl+z"));
    QTRY_VERIFY(Window->BaseLocator->text() != "IO91WM");
    for (int i = 0; i < 8 && Window->BaseLocator->text() != "JO01AM"; ++i)
    {
      QVERIFY(Key("ctrl+z"));
      Settle();
    }
    QCOMPARE(Window->BaseLocator->text(), QString("JO01AM"));
    QCOMPARE(Window->Maid8->text().left(6), QString("JO01AM"));
  }

  void CtrlClickKeepsTheSiteSelected()
  {
    STEP(Start(SessionSites));
    STEP(ClickRow(1));
    QTRY_COMPARE(Window->ResultPanel->GetCaption(), QString("Beta"));
    QListWidget* sites = Window->Sites;
    QVERIFY(Click(sites->viewport(), sites->visualItemRect(sites->item(1)).center(), "ctrl"));
    Settle();
    QCOMPARE(Window->GetSitesIndex(), 1);
    QVERIFY(Key("ctrl+space"));
    Settle();
    QCOMPARE(Window->GetSitesIndex(), 1);
    QCOMPARE(sites->selectedItems().size(), 1);
    QCOMPARE(Window->ResultPanel->GetCaption(), QString("Beta"));
    QCOMPARE(Window->LatLonField->text(), QString("52.5000000 N   1.0000000 E"));
  }

  // One user's session through every part of the window; a picture of it at the end.
  // The Path Profile window by its menu, beside the main one; its fields
  // typed into and its plot read out under the real pointer.
  void PathProfileBesideTheMainWindow()
  {
    STEP(Start(SessionSites));
    STEP(ClickRow(0));
    QVERIFY(Click(Window->SetHome));
    QTRY_VERIFY(Window->HomeLatLon->isVisible());
    STEP(ClickRow(1));
    QTRY_COMPARE(Window->Range->text(), QString("Range 130.7 km"));
    const QRect item = Window->menuBar()->actionGeometry(Window->Profile->Action);
    QVERIFY(Click(Window->menuBar(), item.center()));
    TProfileForm* form = Window->Profile->Form();
    QTRY_VERIFY_WITH_TIMEOUT(form->isVisible(), WindowSystemTime);
    QVERIFY(QTest::qWaitForWindowExposed(form, WindowSystemTime));
    QTRY_VERIFY(form->Plot->HasProfile());
    // Over the flat 100 m tile, far beyond the radio horizon of 10 m masts.
    QVERIFY2(form->Verdict->text().startsWith("Blocked from Home to ") &&
                 form->Verdict->text().endsWith(" Path 130.7 km."),
             qPrintable(form->Verdict->text()));
    const QRect main = XGeometry(Window->winId());
    const QRect beside = XGeometry(form->winId());
    QVERIFY2(main.isValid() && beside.isValid(), "xdotool getwindowgeometry failed");
    // To the right of the main window's left edge, kept on the screen by
    // its own width from where it was put (the window manager's border on
    // its right may stand beyond).
    QVERIFY2(beside.left() > main.left() && form->pos().x() + form->width() <= ScreenWidth,
             qPrintable(QString("main at %1, profile at %2, %3 wide")
                            .arg(main.left()).arg(form->pos().x()).arg(form->width())));

    // Typed over with the keyboard: refused and marked, then drawn again.
    QVERIFY(Click(form->Frequency));
    QTRY_VERIFY(form->Frequency->hasFocus());
    QVERIFY(Key("End") && Key("shift+Home") && Type("0"));
    QTRY_VERIFY(form->Frequency->property("invalid").toBool());
    QVERIFY(!form->Plot->HasProfile());
    QCOMPARE(form->Plot->GetWords(), QString("The frequency must be a positive number."));
    QVERIFY(Key("BackSpace") && Type("432"));
    QTRY_VERIFY(form->Plot->HasProfile());
    QVERIFY(!form->Frequency->property("invalid").toBool());

    // The pointer over the middle of the plot reads out the ground there.
    TProfilePlot* plot = form->Plot;
    QVERIFY(MoveTo(plot->mapToGlobal(QPoint(plot->width() / 2, plot->height() / 2))));
    QTRY_VERIFY2(plot->HoverText().contains(" km: ground 100 m, clearance "),
                 qPrintable(plot->HoverText()));
  }

  // Alt, F10 and Alt+letters under the window manager, and the shortcuts
  // from the windows beside the main one, typed as a user types them.
  void KeyboardReachesEveryMenuAndWindow()
  {
    STEP(Start(SessionSites));
    QMenuBar* bar = Window->menuBar();
    QVERIFY(Key("alt"));
    QTRY_VERIFY(bar->hasFocus() && bar->activeAction() != nullptr);
    QVERIFY(Key("Escape"));
    QTRY_COMPARE(QApplication::focusWidget(), Window->LatLonField);
    QVERIFY(Key("F10"));
    QTRY_VERIFY(bar->hasFocus() && bar->activeAction() != nullptr);
    QVERIFY(Key("Escape"));
    QTRY_COMPARE(QApplication::focusWidget(), Window->LatLonField);
    QVERIFY(Key("alt+r"));
    QTRY_VERIFY(Window->Rotator->Menu->isVisible());
    QVERIFY(Key("Escape"));
    QTRY_VERIFY(!Window->Rotator->Menu->isVisible());

    // Path Profile by its shortcut; from it, About, the rotator and Details.
    QTRY_VERIFY(Window->isActiveWindow());
    QVERIFY(Key("Escape")); // out of the bar, should Escape have left it there
    QVERIFY(Key("ctrl+p"));
    TProfileForm* form = Window->Profile->Form();
    QTRY_VERIFY_WITH_TIMEOUT(form->isActiveWindow(), WindowSystemTime);
    QVERIFY(Click(form->Frequency));
    QTRY_VERIFY(form->Frequency->hasFocus());
    QVERIFY(Key("ctrl+a"));
    QTRY_VERIFY(Run->About->isActiveWindow());
    QVERIFY(Key("Escape"));
    QTRY_VERIFY(!Run->About->isVisible());
    QTRY_VERIFY(form->isActiveWindow());
    QVERIFY(Key("ctrl+r"));
    QTRY_VERIFY2(Window->statusBar()->currentMessage().startsWith("No bearing to turn to"),
                 qPrintable(Window->statusBar()->currentMessage()));
    QVERIFY(Key("F10"));
    QTRY_VERIFY_WITH_TIMEOUT(Window->isActiveWindow() && bar->hasFocus(), WindowSystemTime);
    QVERIFY(Key("Escape"));
    QVERIFY(Key("ctrl+i"));
    auto* details = Window->findChild<TDetailsForm*>("Details");
    QTRY_VERIFY_WITH_TIMEOUT(details->isActiveWindow(), WindowSystemTime);
    QVERIFY(Key("Escape"));
    QTRY_VERIFY(!details->isVisible());
    form->activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(form->isActiveWindow(), WindowSystemTime);
    QVERIFY(Key("Escape"));
    QTRY_VERIFY(!form->isVisible());
  }

  // With the window manager's frames counted, the windows beside the main
  // one open on the screen and off the main window.
  void SideWindowsOpenBesideWithTheirFrames()
  {
    STEP(Start(SessionSites));
    const QRect screen = Window->screen()->availableGeometry();
    for (const bool atRight : {false, true})
    {
      QSettings(QStringLiteral("Vorlane"), QStringLiteral("Vorlane")).remove(QStringLiteral("windows"));
      const int left = atRight ? screen.right() + 1 - Window->frameGeometry().width() : screen.left();
      Window->move(left, screen.top());
      QTRY_COMPARE(Window->frameGeometry().left(), left);
      // Under load the window manager may move it once more after that: the
      // side windows are placed beside where it settles (300 ms unmoved).
      QRect settled;
      auto since = std::chrono::steady_clock::now();
      QTRY_VERIFY_WITH_TIMEOUT(
          [&] {
            if (Window->frameGeometry() != settled)
            {
              settled = Window->frameGeometry();
              since = std::chrono::steady_clock::now();
            }
            return std::chrono::steady_clock::now() - since > std::chrono::milliseconds(300);
          }(),
          WindowSystemTime);
      TProfileForm* form = Window->Profile->Form();
      auto* details = Window->findChild<TDetailsForm*>("Details");
      Window->Profile->Action->trigger();
        Window->findChild<TDetailsForm*>("Details")->ShowBeside(*Window);
      for (QWidget* side : {static_cast<QWidget*>(form), static_cast<QWidget*>(details)})
      {
        QVERIFY(QTest::qWaitForWindowExposed(side, WindowSystemTime));
        // The frame as the window manager drew it.
        QTRY_VERIFY_WITH_TIMEOUT(side->frameGeometry() != side->geometry(), WindowSystemTime);
        const QRect frame = side->frameGeometry();
        const QString where = QString("%1 at %2,%3 %4x%5, main %6..%7")
                                  .arg(side->windowTitle()).arg(frame.x()).arg(frame.y())
                                  .arg(frame.width()).arg(frame.height())
                                  .arg(Window->frameGeometry().left()).arg(Window->frameGeometry().right());
        QVERIFY2(screen.contains(frame), qPrintable(where));
        QVERIFY2(!frame.intersects(Window->frameGeometry()), qPrintable(where));
        QVERIFY2(atRight ? frame.right() < Window->frameGeometry().left()
                         : frame.left() > Window->frameGeometry().right(),
                 qPrintable(where));
        side->close();
      }
    }
  }

  // The Map by its shortcut, zoomed with +, moved with the arrows, clicked,
  // and Home set from its context menu, all by real keys and clicks.
  void MapZoomPanClickAndContextMenu()
  {
    STEP(Start(SessionSites));
    // The shipped coastlines, found in the working folder as in a run from the source tree.
    QVERIFY(QFile::link(QStringLiteral(VORLANE_NATURAL_EARTH_DIR), Run->Dir.filePath("naturalearth")));
    STEP(ChooseFormat(LocatorFormatDecimal));
    STEP(TypeInput("51.5 N 0.12 W", "51.5 N 0.12 W"));
    // The pointer away from where the map opens: the keys aim at the centre cross.
    QVERIFY(MoveTo(Window->mapToGlobal(QPoint(Window->width() / 2, 10))));
    QVERIFY(Key("ctrl+m"));
    auto* map = Window->findChild<TMapForm*>("Map");
    QVERIFY(map);
    QTRY_VERIFY_WITH_TIMEOUT(map->isActiveWindow(), WindowSystemTime);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(map->Canvas));
    CMapLogic& logic = map->Map();
    if (QRect(map->Canvas->mapToGlobal(QPoint()), map->Canvas->size()).contains(QCursor::pos()))
      logic.PointerLeft();
    QVERIFY(std::fabs(logic.View().Centre().Latitude - 51.5) < 1e-6);

    const int zoom = logic.View().Zoom();
    QVERIFY(Key("plus"));
    QTRY_COMPARE(logic.View().Zoom(), zoom + 1);
    QVERIFY(std::fabs(logic.View().Centre().Latitude - 51.5) < 1e-6);
    const CMapPixel before = logic.View().CentreWorldPixel();
    QVERIFY(Key("Right") && Key("Right") && Key("Up"));
    const double stepX = std::round(logic.View().Width() * MapPanStepShare);
    const double stepY = std::round(logic.View().Height() * MapPanStepShare);
    QTRY_COMPARE(logic.View().CentreWorldPixel().X - before.X, 2 * stepX);
    QTRY_COMPARE(logic.View().CentreWorldPixel().Y - before.Y, -stepY);

    // A click: the input gets the position the inverse pixel math gives.
    const QPoint click(map->Canvas->width() / 2 - 41, map->Canvas->height() / 2 + 27);
    const CMapLatLon expected = logic.PositionAt({double(click.x()), double(click.y())});
    const double pixelDeg = 360.0 / MapWorldSizePx(logic.View().Zoom());
    QVERIFY(Click(map->Canvas, click));
    QTRY_VERIFY(Window->BaseLocator->text() != QString("51.5 N 0.12 W"));
    const CLocator typed = ReadNotation(Window->BaseLocator->text().toStdString(), LocatorFormatDecimal);
    QVERIFY2(typed.IsValid(), qPrintable(Window->BaseLocator->text()));
    QVERIFY2(std::fabs(typed.GetLongitude() - expected.Longitude) <= pixelDeg &&
                 std::fabs(typed.GetLatitude() - expected.Latitude) <= pixelDeg,
             qPrintable(Window->BaseLocator->text()));
    QTRY_COMPARE(Window->LatLonField->text(), QString::fromStdString(CLocator(typed).GetDecimalText()));

    // Shift+F10 opens the menu at the centre cross; Escape closes it.
    QVERIFY(Key("shift+F10"));
    QTRY_VERIFY(map->ContextMenu->isVisible());
    QVERIFY(Key("Escape"));
    QTRY_VERIFY(!map->ContextMenu->isVisible());

    // A right click elsewhere, then its Home item by its key.
    const QPoint home(map->Canvas->width() / 2 + 90, map->Canvas->height() / 2 - 60);
    const CMapLatLon homeAt = logic.PositionAt({double(home.x()), double(home.y())});
    QVERIFY(ClickRight(map->Canvas, home));
    QTRY_VERIFY(map->ContextMenu->isVisible());
    QVERIFY(Key("h"));
    QTRY_VERIFY(Window->HomeLatLon->isVisible());
    QVERIFY(std::fabs(Run->Objects->HomeLocator.GetLatitude() - homeAt.Latitude) <= pixelDeg);
    QVERIFY(std::fabs(Run->Objects->HomeLocator.GetLongitude() - homeAt.Longitude) <= pixelDeg);
    QTRY_VERIFY(logic.Scene().Home.has_value());
    QVERIFY(Window->Range->text().startsWith("Range "));

    Settle();
    const QRect frame = map->frameGeometry();
    const QPixmap shot = map->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    const QString path = QStringLiteral(VORLANE_SHOT_DIR "/vorlane-x11-map.png");
    QVERIFY2(shot.save(path), qPrintable(path));
    std::printf("Screenshot of the map: %s\n", qPrintable(path));
    QVERIFY(Key("Escape"));
    QTRY_VERIFY(!map->isVisible());
  }

  // In the desktop's real fonts every menu of the bar shows, the window
  // manager lets no one narrow the window until one hides, and every window
  // beside shows its fields whole; each window is kept as a screenshot.
  void EveryMenuShowsAndTheWindowsBesideShowWhole()
  {
    STEP(Start(SessionSites));
    STEP(ClickRow(0));
    QVERIFY(Click(Window->SetHome));
    QTRY_VERIFY(Window->HomeLatLon->isVisible());
    STEP(ClickRow(1));
    Settle();
    QVERIFY2(HiddenBarItems(*Window).isEmpty(), qPrintable(HiddenBarItems(*Window).join(", ")));
    // Narrowed by the window manager as a user's drag would.
    QVERIFY(Xdo({"windowsize", std::to_string(Window->winId()), "200", std::to_string(Window->height())}));
    Settle();
    QTRY_VERIFY2(HiddenBarItems(*Window).isEmpty(),
                 qPrintable(QString("%1 wide: %2").arg(Window->width()).arg(HiddenBarItems(*Window).join(", "))));

    // One at a time, so that none covers the one on the screenshot.
    const auto check = [](QWidget* window) {
      for (QLineEdit* field : window->findChildren<QLineEdit*>())
        if (field->isVisible())
          QVERIFY2(ShowsWhole(field), qPrintable(window->windowTitle() + ": " + field->text()));
      // A wrapped text as tall as its lines at the width it has.
      for (QLabel* label : window->findChildren<QLabel*>())
        if (label->isVisible() && label->wordWrap())
          QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                   qPrintable(window->windowTitle() + ": " + label->text()));
      const QRect frame = window->frameGeometry();
      const QString path = QStringLiteral(VORLANE_SHOT_DIR "/vorlane-x11-%1.png")
                               .arg(window->windowTitle().toLower().replace(' ', '-'));
      QVERIFY2(window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).save(path),
               qPrintable(path));
      std::printf("Screenshot: %s\n", qPrintable(path));
    };
    STEP(check(Window));
    for (QAction* item : {Window->Profile->Action, Window->DetailsItem, Window->SkyItem,
                          Window->Reach->SitesAction, Window->Reach->HorizonAction})
    {
      item->trigger();
      QWidget* side = QApplication::activeWindow();
      QTRY_VERIFY_WITH_TIMEOUT((side = QApplication::activeWindow()) != Window && side != nullptr,
                               WindowSystemTime);
      QVERIFY(QTest::qWaitForWindowExposed(side, WindowSystemTime));
      Settle();
      STEP(check(side));
      side->close();
      QTRY_VERIFY_WITH_TIMEOUT(Window->isActiveWindow(), WindowSystemTime);
    }
  }

  void FullSession()
  {
    STEP(Start(SessionSites));
    STEP(ClickRow(0));
    QTRY_COMPARE(Window->ResultPanel->GetCaption(), QString("Alpha"));
    QVERIFY(Click(Window->SetHome));
    QTRY_VERIFY(Window->HomeLatLon->isVisible());
    QCOMPARE(Window->HomeLatLon->text(), QString("51.50000000 N   0.00000000 E"));

    STEP(ChooseFormat(LocatorFormatMaidenhead));
    QVERIFY(!Window->Sites->isVisible());
    STEP(TypeInput("io91wm", "IO91WM"));
    QTRY_COMPARE(Window->Maid8->text().left(6), QString("IO91WM"));
    QCOMPARE(Window->ResultPanel->GetCaption(), QString("Vorlane"));

    STEP(ChooseFormat(LocatorFormatGridReference));
    STEP(TypeInput("tq3008080070", "TQ3008080070"));
    QTRY_COMPARE(Window->OS6->text(), QString("TQ300800"));
    QCOMPARE(Window->Easting->text(), QString("530080"));

    STEP(ChooseFormat(LocatorFormatDecimal));
    STEP(TypeInput("52.5 n 1 e", "52.5 N 1 E"));
    QTRY_COMPARE(Window->LatLonField->text(), QString("52.5000000 N   1.0000000 E"));
    QCOMPARE(Window->Range->text(), QString("Range 130.7 km"));
    QCOMPARE(Window->Bearing->text(), QString("Bearing 31.2 deg"));
    QCOMPARE(Window->BackBearing->text(), QString("Back 212.0 deg"));
    // A decimal comma is no location.
    STEP(TypeInput("51,5 n 1,25 w", "51,5 N 1,25 W"));
    QTRY_COMPARE(Window->LatLonField->text(), QString("Invalid"));
    // Due north by a hair: north reads 0.0, not 360.0.
    STEP(TypeInput("52.5 n 0.0005 w", "52.5 N 0.0005 W"));
    QTRY_COMPARE(Window->Bearing->text(), QString("Bearing 0.0 deg"));

    STEP(ChooseFormat(LocatorFormatDms));
    STEP(TypeInput("51 30 0 n 0 7 30 w", "51 30 0 N 0 7 30 W"));
    QTRY_COMPARE(Window->LatLonField->text(), QString("51.5000000 N   0.1250000 W"));

    STEP(ChooseFormat(FormatSiteName));
    QTRY_VERIFY(Window->Sites->isVisible());
    STEP(ClickRow(1));
    QTRY_COMPARE(Window->ResultPanel->GetCaption(), QString("Beta"));
    QVERIFY(Click(Window->Imperial));
    QTRY_COMPARE(Window->Height->text(), QString("328 ft"));
    QCOMPARE(Window->Range->text(), QString("Range 81.2 miles"));

    // The range can be selected with the mouse and copied.
    QLabel* range = Window->Range;
    QVERIFY(MoveTo(range->mapToGlobal(QPoint(1, range->height() / 2))));
    QVERIFY(Xdo({"mousedown", "1"}));
    QVERIFY(MoveTo(range->mapToGlobal(QPoint(range->width() / 2, range->height() / 2))));
    QVERIFY(MoveTo(range->mapToGlobal(QPoint(range->width() - 1, range->height() / 2))));
    QVERIFY(Xdo({"mouseup", "1"}));
    QTRY_VERIFY(Window->Range->hasSelectedText());
    QVERIFY(Key("ctrl+c"));
    QTRY_COMPARE(QApplication::clipboard()->text().left(8), QString("Range 81"));

    // About by its menu, closed by its button.
    QVERIFY(Click(Window->menuBar(), Window->menuBar()->actionGeometry(Window->About1).center()));
    QTRY_VERIFY(Run->About->isActiveWindow());
    QVERIFY(Click(Run->About->Close));
    QTRY_VERIFY(!Run->About->isVisible());
    // Help by F1 and by its menu; the file is the one the program ships.
    QTRY_VERIFY(Window->isActiveWindow());
    QVERIFY(Key("F1"));
    QTRY_VERIFY(Window->HelpWindow != nullptr && Window->HelpWindow->isVisible());
    QVERIFY(Window->HelpText->toPlainText().contains("Vorlane"));
    QTRY_VERIFY(Window->HelpWindow->isActiveWindow());
    QVERIFY(Key("Escape"));
    QTRY_VERIFY(!Window->HelpWindow->isVisible());
    QTRY_VERIFY(Window->isActiveWindow());
    QVERIFY(Click(Window->menuBar(), Window->menuBar()->actionGeometry(Window->Help1).center()));
    QTRY_VERIFY(Window->HelpWindow->isVisible());
    QTRY_VERIFY(Window->HelpWindow->isActiveWindow());
    QVERIFY(Key("Escape"));
    QTRY_VERIFY(!Window->HelpWindow->isVisible());
    QTRY_VERIFY(Window->isActiveWindow());

    // A taller window gives the site list more rows.
    const int listHeight = Window->Sites->height();
    QVERIFY(Xdo({"windowsize", std::to_string(Window->winId()), std::to_string(Window->width()),
                 std::to_string(Window->height() + 160)}));
    QTRY_VERIFY(Window->Sites->height() >= listHeight + 120);

    Settle();
    const QRect frame = Window->frameGeometry();
    const QPixmap shot = Window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(),
                                                      frame.height());
    const QString path = QStringLiteral(VORLANE_SHOT_DIR "/vorlane-x11-session.png");
    QVERIFY2(shot.save(path), qPrintable(path));
    std::printf("Screenshot of the main window: %s\n", qPrintable(path));
  }
};

// Runs the object's tests; test functions named on the command line are
// handed only to the object that has them.
int RunTests(QObject& tests, int argc, char** argv)
{
  QStringList arguments{QString::fromLocal8Bit(argv[0])};
  bool named = false;
  bool kept = false;
  for (int i = 1; i < argc; ++i)
  {
    const QString argument = QString::fromLocal8Bit(argv[i]);
    if (argument.startsWith('-') || (i > 1 && QString(argv[i - 1]).startsWith('-') &&
                                     !QString(argv[i - 1]).startsWith("-v")))
    {
      arguments << argument;
      continue;
    }
    named = true;
    const QByteArray slot = argument.section(':', 0, 0).toLatin1() + "()";
    if (tests.metaObject()->indexOfMethod(slot.constData()) >= 0)
    {
      arguments << argument;
      kept = true;
    }
  }
  if (named && !kept)
    return 0;
  return QTest::qExec(&tests, arguments);
}

int main(int argc, char** argv)
{
  CXSession session;
  std::string error;
  if (!session.StartServer(ScreenWidth, ScreenHeight, error))
  {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  setenv("DISPLAY", session.Display().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  // The settings the windows keep go to a folder of the test's own.
  QTemporaryDir config;
  setenv("XDG_CONFIG_HOME", qPrintable(config.path()), 1);
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("XAUTHORITY");
  int failed = 0;
  {
    QApplication application(argc, argv);
    BareServerTest bare;
    failed += RunTests(bare, argc, argv);
    if (!session.StartWindowManager(error))
    {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    WindowManagerTest managed;
    failed += RunTests(managed, argc, argv);
  }
  session.StopWindowManager();
  session.StopServer();
  return failed == 0 ? 0 : 1;
}

#include "X11WindowTest.moc"
