// The Sites from Home and Horizon windows under the offscreen platform,
// driven through the main window as a user drives them, over the demo tile
// in data/: what Qt adds to their logic (tests/app/ReachLogicTest.cpp), which
// is the wiring, the keyboard, the table, the clipboard and the plot.
#include "MainWindowFixture.h"
#include "ProfileSites.h"
#include "app/ProfileForm.h"
#include "app/ReachForms.h"
#include "app/VorlaneForm.h"
#include "app/VorlaneLogic.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <memory>

namespace
{
const char* const ExtraSites = "[Ridge, \"north\"]\ndec=49.0 N 124.0 W\n";
constexpr int SiteCount = 4;
constexpr int Wait = 30000;

QAction* MenuItem(QMenuBar* bar, const QString& menu, const QString& item)
{
  for (QAction* top : bar->actions())
    if (top->menu() != nullptr && top->text() == menu)
      for (QAction* action : top->menu()->actions())
        if (action->text() == item)
          return action;
  return nullptr;
}
} // namespace

class ReachFormTest : public QObject
{
  Q_OBJECT

private:
  QTemporaryDir Config;
  std::unique_ptr<QTemporaryDir> Dir;
  std::unique_ptr<CProcessObjects> Objects;
  std::unique_ptr<TVorlane> Window;

  TSitesFromHomeForm* Sites() { return Window->Reach->Sites(); }
  THorizonForm* Horizon() { return Window->Reach->Horizon(); }

  void StartWithHome()
  {
    Dir = std::make_unique<QTemporaryDir>();
    std::ofstream(Dir->filePath("sites.dat").toStdString()) << ProfileSummits << ExtraSites;
    QVERIFY(OpenMainWindow(Objects, Window, nullptr, Dir->filePath("sites.dat").toStdString(),
                           VORLANE_DATA_DIR));
    ClickSiteRow(*Window, 0);
    QTest::mouseClick(Window->SetHome, Qt::LeftButton);
    ClickSiteRow(*Window, 1);
  }
  QString Cell(int row, EReachColumn column)
  {
    return Sites()->Table->item(row, static_cast<int>(column))->text();
  }

private slots:
  void initTestCase() { qputenv("XDG_CONFIG_HOME", Config.path().toLocal8Bit()); }

  void cleanup()
  {
    Window.reset();
    Objects.reset();
    Dir.reset();
  }

  void MenusHoldTheItemsWithTheirShortcuts()
  {
    StartWithHome();
    QAction* sites = MenuItem(Window->menuBar(), "&Sites", "Sites from &Home");
    QAction* horizon = MenuItem(Window->menuBar(), "&Windows", "Hori&zon");
    QVERIFY(sites != nullptr);
    QVERIFY(horizon != nullptr);
    QCOMPARE(sites->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
    QCOMPARE(horizon->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
    // The bar still fits the window.
    QVERIFY(Window->menuBar()->sizeHint().width() <= Window->width());
  }

  void TableFromTheKeyboardSortedAndCopied()
  {
    StartWithHome();
    QTest::keyClick(Window.get(), Qt::Key_L, Qt::ControlModifier);
    QVERIFY(Sites()->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(Sites()->Table->rowCount(), SiteCount, Wait);
    QTRY_VERIFY_WITH_TIMEOUT(!Sites()->Logic().Busy(), Wait);
    QCOMPARE(Sites()->Panel->CancelButton->text(), QString("&Recompute"));
    // Names exactly as the list has them, in its order.
    QCOMPARE(Cell(0, EReachColumn::Name), QString("Vancouver Island summit"));
    QCOMPARE(Cell(3, EReachColumn::Name), QString("Ridge, \"north\""));
    QCOMPARE(Cell(0, EReachColumn::Verdict), QString("clear")); // Home itself
    // Every column whole: no text cut, no scrolling sideways.
    QTRY_VERIFY(!Sites()->Table->horizontalScrollBar()->isVisible());

    // By range, descending, from the keyboard: as numbers.
    Sites()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Sites()));
    Sites()->SortColumn->setFocus();
    Sites()->SortColumn->setCurrentIndex(static_cast<int>(EReachColumn::Range));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::AltModifier);
    QTRY_VERIFY(Sites()->Descending->isChecked()); // a mnemonic clicks after a moment
    for (int r = 1; r < SiteCount; ++r)
      QVERIFY(Cell(r - 1, EReachColumn::Range).toDouble() >= Cell(r, EReachColumn::Range).toDouble());
    // A click on a header sorts by it; again, the other way.
    auto* header = Sites()->Table->horizontalHeader();
    const int bearing = static_cast<int>(EReachColumn::Bearing);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(bearing) + 5, header->height() / 2));
    QCOMPARE(Sites()->SortColumn->currentIndex(), bearing);
    QVERIFY(!Sites()->Descending->isChecked());
    for (int r = 1; r < SiteCount; ++r)
      QVERIFY(Cell(r - 1, EReachColumn::Bearing).toDouble() <= Cell(r, EReachColumn::Bearing).toDouble());

    // Ctrl+C from the table: the rows as shown, as CSV.
    QApplication::clipboard()->clear();
    Sites()->Table->setFocus();
    QTest::keyClick(Sites()->Table, Qt::Key_C, Qt::ControlModifier);
    const QString csv = QApplication::clipboard()->text();
    QCOMPARE(csv, QString::fromStdString(ReachCsv(Sites()->Logic().Rows())));
    QVERIFY(csv.contains("\"Ridge, \"\"north\"\"\","));
    QVERIFY(csv.startsWith("name,range_km,bearing_deg,verdict,worst_clearance_m,worst_distance_km\n"));

    // Ctrl+H from here opens the horizon; Escape closes this one.
    QTest::keyClick(Sites(), Qt::Key_H, Qt::ControlModifier);
    QVERIFY(Horizon()->isVisible());
    Sites()->activateWindow();
    QTest::keyClick(Sites()->Table, Qt::Key_Escape);
    QVERIFY(!Sites()->isVisible());
  }

  void ANewHomeClearsTheTableAtOnce()
  {
    StartWithHome();
    Window->Reach->SitesAction->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!Sites()->Logic().Busy() && Sites()->Table->rowCount() == SiteCount, Wait);
    const QString before = Cell(1, EReachColumn::Range);
    ClickSiteRow(*Window, 2);
    QTest::mouseClick(Window->SetHome, Qt::LeftButton);
    // The request's Home changed: nothing of the old one may stay on screen.
    QVERIFY(Sites()->Table->rowCount() == 0 || Cell(1, EReachColumn::Range) != before);
    QTRY_VERIFY_WITH_TIMEOUT(!Sites()->Logic().Busy() && Sites()->Table->rowCount() == SiteCount, Wait);
    QVERIFY(Cell(1, EReachColumn::Range) != before);
    QCOMPARE(Cell(2, EReachColumn::Range), QString("0.000"));
    // An option of the Path Profile window counts too.
    Window->Profile->Form()->Frequency->setText("10000");
    QTRY_VERIFY_WITH_TIMEOUT(!Sites()->Logic().Busy() && Sites()->Table->rowCount() == SiteCount, Wait);
    Window->Profile->Form()->Frequency->setText("x");
    QVERIFY(Sites()->Panel->Status->text().contains("frequency"));
    QCOMPARE(Sites()->Table->rowCount(), 0);
  }

  void HorizonPlotAndItsCursor()
  {
    StartWithHome();
    QTest::keyClick(Window.get(), Qt::Key_H, Qt::ControlModifier);
    QVERIFY(Horizon()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!Horizon()->Logic().Busy() &&
                                 Horizon()->Logic().Horizon().Radials.size() == 360u, Wait);
    QVERIFY(Horizon()->Panel->Status->text().contains("highest"));
    // The marks: N, E, S, W and the rings, none over another, inside the plot.
    const auto labels = Horizon()->Plot->Labels();
    int cardinal = 0;
    for (std::size_t i = 0; i < labels.size(); ++i)
    {
      cardinal += QString("NESW").contains(labels[i].Text) && labels[i].Text.size() == 1 ? 1 : 0;
      QVERIFY2(QRectF(Horizon()->Plot->rect()).contains(labels[i].Box), qPrintable(labels[i].Text));
      for (std::size_t j = i + 1; j < labels.size(); ++j)
        QVERIFY2(!labels[i].Box.intersects(labels[j].Box),
                 qPrintable(labels[i].Text + " over " + labels[j].Text));
    }
    QCOMPARE(cardinal, 4);
    QVERIFY(labels.size() > 5u);
    // The read-out starts at north; arrow keys move it over the bearings.
    QCOMPARE(Horizon()->Plot->Cursor(), 0);
    QVERIFY(Horizon()->ReadOut->text().startsWith(QString::fromUtf8("0.0\u00B0: ")));
    Horizon()->Plot->setFocus();
    QTest::keyClick(Horizon()->Plot, Qt::Key_Right);
    QCOMPARE(Horizon()->Plot->Cursor(), 1);
    QTest::keyClick(Horizon()->Plot, Qt::Key_Left);
    QTest::keyClick(Horizon()->Plot, Qt::Key_Left);
    QCOMPARE(Horizon()->Plot->Cursor(), 359);
    QCOMPARE(Horizon()->ReadOut->text(),
             QString::fromStdString(HorizonReadOut(Horizon()->Logic().Horizon().Radials[359])));
    QVERIFY(Horizon()->ReadOut->text().startsWith(QString::fromUtf8("359.0\u00B0: ")));
    QTest::keyClick(Horizon(), Qt::Key_Escape);
    QVERIFY(!Horizon()->isVisible());
  }

  void CancelThenRecompute()
  {
    StartWithHome();
    Window->Reach->HorizonAction->trigger();
    if (Horizon()->Logic().Busy())
    {
      QTest::mouseClick(Horizon()->Panel->CancelButton, Qt::LeftButton);
      QVERIFY(!Horizon()->Logic().Busy());
      QCOMPARE(Horizon()->Panel->Status->text(), QString::fromStdString(ReachCancelledWords));
      QVERIFY(Horizon()->Logic().Horizon().Radials.empty());
    }
    QTest::mouseClick(Horizon()->Panel->CancelButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!Horizon()->Logic().Busy() &&
                                 Horizon()->Logic().Horizon().Radials.size() == 360u, Wait);
  }
};

QTEST_MAIN(ReachFormTest)
#include "ReachFormTest.moc"
