// The Sites menu under the offscreen platform: reached from the keyboard,
// its file dialogs driven as a user would, the import's sites joining the
// list shown, and the menu bar still as wide as the window at most.
#include "app/SiteFilesMenu.h"
#include "MainWindowFixture.h"
#include "app/VorlaneForm.h"
#include "app/VorlaneLogic.h"
#include "sites/SiteReader.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace
{
const QByteArray OldList = "[Hill Top]\ndec=51.5 N 1.25 W\n[Mast]\nngr=TQ3080\n";

// Returns an empty array when the file cannot be opened.
QByteArray ReadAll(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// Drives the real main window. init builds a fresh folder, process objects and window for each
// test, and cleanup tears them down.
class SiteFilesMenuTest : public QObject
{
  Q_OBJECT

private:
  // Lives for the whole run; initTestCase points XDG_CONFIG_HOME at it, so saved settings go to a
  // temporary folder.
  QTemporaryDir Config;
  std::unique_ptr<QTemporaryDir> Dir;
  std::unique_ptr<CProcessObjects> Objects;
  std::unique_ptr<TVorlane> Window;

  QString List() const { return Dir->filePath("sites.dat"); }
  // Returns an empty path if the file cannot be opened or is only partly written; init checks for
  // that.
  QString Write(const QString& name, const QByteArray& bytes) const
  {
    QFile file(Dir->filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
      return {};
    return file.fileName();
  }

  // Once ready says so (checked every few milliseconds from the event loop,
  // which a modal dialog keeps running), act runs.
  void When(std::function<bool()> ready, std::function<void()> act)
  {
    // With this as the timer's context, the check runs inside whatever event loop is spinning, a
    // modal dialog's included. It re-arms itself until ready() holds.
    QTimer::singleShot(10, this, [this, ready, act] {
      if (ready())
        act();
      else
        When(ready, act);
    });
  }

  // Runs the action; while its dialog is open, answer fills it in, and the
  // message box that follows is read and closed with Escape.
  QString RunWithDialog(QAction* action, const std::function<void(QFileDialog&)>& answer)
  {
    TSiteFilesMenu& menu = *Window->SiteFiles;
    QString message;
    // Both steps are queued before trigger(), which blocks in the dialog's modal loop. The locals
    // captured by reference stay valid because trigger() returns only after the dialog and message
    // box have closed.
    When([&] { return menu.FileDialog != nullptr && menu.FileDialog->isVisible(); },
         [&] {
           answer(*menu.FileDialog);
           When([&] { return menu.MessageBox != nullptr && menu.MessageBox->isVisible(); },
                [&] {
                  message = menu.MessageBox->text();
                  // Closing the box ends its modal loop, letting trigger() return with message
                  // filled in.
                  QTest::keyClick(menu.MessageBox, Qt::Key_Escape);
                });
         });
    action->trigger();
    return message;
  }

  static void Choose(QFileDialog& dialog, const QString& path)
  {
    // QVERIFY in a void helper returns from this helper only, recording the failure.
    auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
    QVERIFY(name != nullptr);
    name->setText(path);
    // Return accepts the dialog with the typed path.
    QTest::keyClick(name, Qt::Key_Return);
  }

  QStringList Shown() const
  {
    QStringList names;
    for (int row = 0; row < Window->Sites->count(); ++row)
      names << Window->Sites->item(row)->text();
    return names;
  }

private slots:
  // Runs once before any test, so every window built afterwards reads and writes settings in the
  // temporary folder.
  void initTestCase() { qputenv("XDG_CONFIG_HOME", Config.path().toLocal8Bit()); }

  void init()
  {
    ForgetSidePlaces();
    Dir = std::make_unique<QTemporaryDir>();
    QVERIFY(!Write("sites.dat", OldList).isEmpty());
    Objects = std::make_unique<CProcessObjects>(List().toStdString(), Dir->path().toStdString());
    Window = std::make_unique<TVorlane>(*Objects, "/nowhere/vorlane.hlp");
    Window->show();
    Window->activateWindow();
    // The window must be active for the Alt+S key press to reach its menu bar.
    QVERIFY(QTest::qWaitForWindowActive(Window.get()));
  }
  void cleanup()
  {
    // The window is destroyed before Objects, which it was constructed from.
    Window.reset();
    Objects.reset();
  }

  void MenuIsOnTheBarAndFitsTheWindow()
  {
    QMenuBar* bar = Window->menuBar();
    QMenu* menu = Window->SiteFiles->Menu;
    QVERIFY(bar->actions().contains(menu->menuAction()));
    QCOMPARE(menu->title(), QStringLiteral("&Sites"));
    // One Sites menu: Sites from Home follows after a separator.
    int sitesMenus = 0;
    for (QAction* item : bar->actions())
      sitesMenus += item->text() == QStringLiteral("&Sites") ? 1 : 0;
    QCOMPARE(sitesMenus, 1);
    // Four entries: import, export, a separator, then Sites from Home.
    QCOMPARE(menu->actions().size(), 4);
    QCOMPARE(menu->actions()[0]->text(), QStringLiteral("&Import sites..."));
    QCOMPARE(menu->actions()[1]->text(), QStringLiteral("&Export sites..."));
    QVERIFY(menu->actions()[2]->isSeparator());
    QCOMPARE(menu->actions()[3]->text(), QStringLiteral("Sites from &Home"));
    // The bar's preferred width must not exceed the window's.
    QVERIFY2(bar->sizeHint().width() <= Window->width(),
             qPrintable(QStringLiteral("%1 > %2").arg(bar->sizeHint().width()).arg(Window->width())));

    // Alt+S opens it; I runs the import, whose dialog Escape closes.
    QTest::keyClick(Window->BaseLocator, Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY(menu->isVisible());
    bool opened = false;
    TSiteFilesMenu& files = *Window->SiteFiles;
    // The watcher is armed before the key press, because the press opens the import dialog modally
    // and blocks until it closes.
    When([&] { return files.FileDialog != nullptr && files.FileDialog->isVisible(); },
         [&] {
           opened = true;
           QTest::keyClick(files.FileDialog, Qt::Key_Escape);
         });
    QTest::keyClick(menu, Qt::Key_I);
    QTRY_VERIFY(opened);
    // FileDialog returns to null once the dialog has closed.
    QTRY_VERIFY(Window->SiteFiles->FileDialog == nullptr);
    QCOMPARE(ReadAll(List()), OldList);
  }

  void ImportAddsToTheListShownAndKeepsABackup()
  {
    // One waypoint's name carries escaped markup; the other repeats the existing name Mast.
    const QString gpx = Write("in.gpx", "<gpx version=\"1.1\">"
                                        "<wpt lat=\"1.5\" lon=\"2.5\"><name>R&amp;D &lt;b&gt;x&lt;/b&gt;</name></wpt>"
                                        "<wpt lat=\"1\" lon=\"2\"><name>Mast</name></wpt></gpx>");
    const QString message =
        RunWithDialog(Window->SiteFiles->ImportAction, [&](QFileDialog& d) { Choose(d, gpx); });
    QVERIFY2(message.contains("1 site added"), qPrintable(message));
    QVERIFY2(message.contains("duplicates: Mast"), qPrintable(message));
    // Shown as it is: the markup in a name is text.
    QCOMPARE(Shown(), (QStringList{"Hill Top", "Mast", "R&D <b>x</b>"}));
    // The backup holds the list exactly as it was before the import.
    QCOMPARE(ReadAll(List() + ".bak"), OldList);

    // The new site is there to pick.
    ChooseFormat(*Window, FormatSiteName);
    // Row 2 is the imported site, after the two old ones.
    Window->Sites->setCurrentRow(2);
    // Latitude 1.5 is shown with seven decimals, so the first nine characters are 1.5000000.
    QTRY_COMPARE(Window->LatLonField->text().left(9), QStringLiteral("1.5000000"));
  }

  void FailedImportLeavesTheListAsItWas()
  {
    // The length is given explicitly so the bytes after the zero byte are written too.
    const QString junk = Write("junk.kml", QByteArray("<kml><Placemark>\0\1\2", 20));
    const QString message =
        RunWithDialog(Window->SiteFiles->ImportAction, [&](QFileDialog& d) { Choose(d, junk); });
    QVERIFY2(message.startsWith("No sites added."), qPrintable(message));
    // A failed import rewrites nothing and adds nothing to the list shown.
    QCOMPARE(ReadAll(List()), OldList);
    QCOMPARE(Shown(), (QStringList{"Hill Top", "Mast"}));
  }

  void ExportInTheFilterChosen()
  {
    const QString target = Dir->filePath("out");
    const QString message = RunWithDialog(Window->SiteFiles->ExportAction, [&](QFileDialog& d) {
      // The chosen name has no extension, so the filter decides the format and .kml is appended.
      d.selectNameFilter(QString::fromLatin1(SiteExportFilters[1].Text)); // KML
      Choose(d, target);
    });
    QVERIFY2(message.contains("2 sites written"), qPrintable(message));
    const CSiteFileRead read = ReadSiteFile((target + ".kml").toStdString());
    QVERIFY2(read.Read, read.Error.c_str());
    QCOMPARE(read.Format, ESiteFormat::Kml);
    QCOMPARE(read.Sites.size(), std::size_t{2});
    // Export reads the list but leaves its file unchanged.
    QCOMPARE(ReadAll(List()), OldList);
  }
};

// QTEST_MAIN creates the application and runs each private slot in turn, with init and cleanup
// around each test. The moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(SiteFilesMenuTest)
#include "SiteFilesMenuTest.moc"
