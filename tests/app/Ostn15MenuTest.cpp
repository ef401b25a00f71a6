// The real window's "OSTN15 National Grid" item under the offscreen platform:
// off at first, remembered in the user's settings (a scratch folder here),
// the mark beside the grid fields, and a disabled item without a grid file.
#include "MainWindowFixture.h"
#include "app/AboutForm.h"
#include "app/VorlaneForm.h"
#include "app/VorlaneLogic.h"
#include "datum/Ostn15.h"
#include "locator/DataFiles.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <memory>

namespace
{
const QString DataDir = QStringLiteral(VORLANE_DATA_DIR);
const char* const SettingsKey = "datum/ostn15";

bool Remembered()
{
  return QSettings(QStringLiteral("Vorlane"), QStringLiteral("Vorlane")).value(SettingsKey, false).toBool();
}
} // namespace

class Ostn15MenuTest : public QObject
{
  Q_OBJECT

private:
  QTemporaryDir Config;
  QTemporaryDir Empty;
  std::unique_ptr<CProcessObjects> Objects;
  std::unique_ptr<TVorlane> Window;
  std::unique_ptr<TAbout> About;

  // A window started in folder, whose grid file (or none) is the one found.
  void Start(const QString& folder)
  {
    cleanup();
    QVERIFY(QDir::setCurrent(folder));
    QVERIFY(OpenMainWindow(Objects, Window, &About, Empty.filePath("sites.dat").toStdString(),
                           Empty.path().toStdString()));
  }
  void Type(int format, const QString& text)
  {
    ChooseFormat(*Window, format);
    TypeInput(*Window, text);
  }
  QAction* Item() const { return Window->Ostn15Item; }

private slots:
  void initTestCase()
  {
    qputenv("XDG_CONFIG_HOME", Config.path().toLocal8Bit());
  }

  void cleanup()
  {
    About.reset(); // a child of the window: gone first
    Window.reset();
    Objects.reset();
  }

  void ItemIsOffAtFirstAndRememberedAcrossRuns()
  {
    Start(DataDir);
    QVERIFY(Item() != nullptr);
    QCOMPARE(Item()->iconText(), QStringLiteral("OSTN15 National Grid"));
    QVERIFY(Item()->isCheckable());
    QVERIFY(Item()->isEnabled());
    QVERIFY(!Item()->isChecked());
    const auto* menu = qobject_cast<QMenu*>(Item()->parent());
    QVERIFY(menu != nullptr && Window->menuBar()->actions().contains(menu->menuAction()));

    Type(LocatorFormatDecimal, QStringLiteral("51.5 N 0.00117 E"));
    QCOMPARE(Window->OS6->text(), QStringLiteral("TQ390797")); // Helmert
    QVERIFY(Window->Ostn15Mark->isHidden());

    Item()->trigger();
    QVERIFY(Item()->isChecked());
    QVERIFY(Remembered());
    QCOMPARE(Window->OS6->text(), QStringLiteral("TQ389797")); // OSTN15, at once
    QVERIFY(!Window->Ostn15Mark->isHidden());
    QCOMPARE(Window->Ostn15Mark->text(), QStringLiteral("OSTN15"));
    Type(LocatorFormatDecimal, QStringLiteral("61.3 N 1 W")); // beyond the grid file
    QVERIFY(Window->Ostn15Mark->isHidden());

    // The next run starts with it on, the grid read at start-up.
    Start(DataDir);
    QVERIFY(Item()->isChecked());
    Type(LocatorFormatGridReference, QStringLiteral("TQ3889077320"));
    QCOMPARE(Window->OS6->text(), QStringLiteral("TQ388773"));
    QVERIFY(!Window->Ostn15Mark->isHidden());

    Item()->trigger();
    QVERIFY(!Item()->isChecked());
    QVERIFY(!Remembered());
    QVERIFY(Window->Ostn15Mark->isHidden());
    Start(DataDir);
    QVERIFY(!Item()->isChecked());
  }

  void MissingGridDisablesTheItemAndKeepsTheChoice()
  {
    const std::string installed =
        InstalledDataDirectory(RunningProgramDirectory()) + "/" + Ostn15GridFileName;
    if (std::filesystem::exists(installed))
      QSKIP("a grid is installed in the data folder; no file can be missing");
    QSettings(QStringLiteral("Vorlane"), QStringLiteral("Vorlane")).setValue(SettingsKey, true);
    Start(Empty.path());
    QVERIFY(!Item()->isEnabled());
    QVERIFY(!Item()->isChecked());
    const QString here = QDir(Empty.path()).absoluteFilePath(QString::fromLatin1(Ostn15GridFileName));
    QVERIFY2(Item()->toolTip().contains(here + " (not found)"), qPrintable(Item()->toolTip()));
    QVERIFY2(Item()->toolTip().contains(QCoreApplication::applicationDirPath()),
             qPrintable(Item()->toolTip()));
    Type(LocatorFormatDecimal, QStringLiteral("51.5 N 0.00117 E"));
    QCOMPARE(Window->OS6->text(), QStringLiteral("TQ390797"));
    QVERIFY(Window->Ostn15Mark->isHidden());
    // The user's choice waits for the file to come back.
    QVERIFY(Remembered());
    QSettings(QStringLiteral("Vorlane"), QStringLiteral("Vorlane")).remove(SettingsKey);
  }
};

QTEST_MAIN(Ostn15MenuTest)
#include "Ostn15MenuTest.moc"
