// The Map window under the offscreen platform: Ctrl+M opens it beside the
// main one, it follows every request, a click or Enter types the position
// into the main window's input, the keys zoom and pan about the pointer or
// the centre, the context menu sets Home, the layer switches and the online
// address are kept, and problems reach the status line.
#include "app/AppSettings.h"
#include "app/MapForm.h"
#include "app/StatusLine.h"
#include "app/VorlaneForm.h"
#include "app/VorlaneLogic.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <memory>
#include <string>

// init gives each test a fresh main window over two sites, in decimal notation. cleanup removes
// the window before the objects it was made over.
class MapFormTest : public QObject
{
  Q_OBJECT

private:
  // Pointed to by XDG_CONFIG_HOME, so the settings stay inside this run.
  QTemporaryDir Config;
  std::unique_ptr<QTemporaryDir> Dir;
  std::unique_ptr<CProcessObjects> Objects;
  std::unique_ptr<TVorlane> Window;

  void Type(const QString& text)
  {
    Window->BaseLocator->clear();
    QTest::keyClicks(Window->BaseLocator, text);
  }
  // Found by object name under the main window. It is null until the map has been opened.
  TMapForm* Map() const { return Window->findChild<TMapForm*>("Map"); }
  // Ctrl+M is sent from the main window's input. The result is null when the map never shows.
  TMapForm* OpenMap()
  {
    QTest::keyClick(Window->BaseLocator, Qt::Key_M, Qt::ControlModifier);
    TMapForm* map = Map();
    if (map == nullptr || !QTest::qWaitForWindowExposed(map))
      return nullptr;
    return map;
  }
  // The position the main window's input now gives.
  CLocator Typed() const
  {
    // Read in whatever notation the drop-down holds, which is the one a map click types in.
    return ReadNotation(Window->BaseLocator->text().toStdString(),
                        static_cast<ELocatorFormat>(Window->GetFormatIndex()));
  }
  // The pointer moved over a widget, buttons held.
  static void MoveTo(QWidget* widget, const QPoint& at, Qt::MouseButtons held = Qt::NoButton)
  {
    // QTest::mouseMove carries no buttons, so a drag needs an event built here with the held
    // buttons set.
    QMouseEvent move(QEvent::MouseMove, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::NoButton, held,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
  }
  // How far, in pixels of the map, a position lies from an image pixel.
  static QPointF Off(const TMapForm& map, const CLocator& at, const QPointF& pixel)
  {
    // Map() is not const, hence the cast. The difference is zero when the position lands exactly
    // on the given pixel.
    const CMapPixel p = const_cast<TMapForm&>(map).Map().View().PixelOf(at.GetLatitude(), at.GetLongitude());
    return {p.X - pixel.x(), p.Y - pixel.y()};
  }

private slots:
  void initTestCase() { qputenv("XDG_CONFIG_HOME", Config.path().toLocal8Bit()); }

  void init()
  {
    // Each test starts from the default settings: layers, online address and window places.
    QSettings(QStringLiteral("Vorlane"), QStringLiteral("Vorlane")).clear();
    Dir = std::make_unique<QTemporaryDir>();
    QFile sites(Dir->filePath("sites.dat"));
    QVERIFY(sites.open(QIODevice::WriteOnly));
    // Two sites, London and Cambridge, which the map draws.
    sites.write("Sites\n[London]\ndec=51.5074 N 0.1278 W\n[Cambridge]\ndec=52.2053 N 0.1218 E\n");
    sites.close();
    Objects = std::make_unique<CProcessObjects>(Dir->filePath("sites.dat").toStdString(),
                                                Dir->path().toStdString());
    Window = std::make_unique<TVorlane>(*Objects, "/nowhere/vorlane.hlp");
    Window->show();
    QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
    // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so it is
    // emitted by hand as the drop-down would.
    Window->FORMAT->setCurrentIndex(LocatorFormatDecimal);
    emit Window->FORMAT->activated(LocatorFormatDecimal);
  }
  void cleanup()
  {
    // The window was made over *Objects, so it goes first.
    Window.reset();
    Objects.reset();
  }

  void MenuItemIsInWindowsWithCtrlMAndEscapeCloses()
  {
    QAction* item = nullptr;
    // Looks inside the &Windows menu for &Map.
    for (QAction* action : Window->menuBar()->actions())
      if (action->menu() && action->text() == "&Windows")
        for (QAction* inner : action->menu()->actions())
          if (inner->text() == "&Map")
            item = inner;
    QVERIFY(item);
    QCOMPARE(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
    TMapForm* map = OpenMap();
    QVERIFY(map && map->isVisible());
    // The map opens with the keyboard focus on its canvas.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(map->Canvas));
    // Tab goes from the map through the buttons to the read-out, and round.
    const QWidget* const chain[] = {map->ZoomInButton, map->ZoomOutButton, map->CentreButton,
                                    map->LayersButton, map->LocatorShown, map->GridShown,
                                    map->LatLonShown, map->HeightShown, map->Canvas};
    // The last Tab wraps back to the canvas, closing the loop.
    for (const QWidget* next : chain)
    {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), next);
    }
    // The other windows' shortcuts work from the map.
    QTest::keyClick(map->Canvas, Qt::Key_I, Qt::ControlModifier);
    QWidget* details = Window->findChild<QWidget*>("Details");
    QVERIFY(details && details->isVisible());
    details->close();
    // Escape closes the map and leaves the main window open.
    QTest::keyClick(map->Canvas, Qt::Key_Escape);
    QVERIFY(!map->isVisible());
    QVERIFY(Window->isVisible());
  }

  void FollowsRequestsHomeAndTheSites()
  {
    // London becomes Home and Cambridge the location.
    Type("51.5074 N 0.1278 W");
    QTest::mouseClick(Window->SetHome, Qt::LeftButton);
    Type("52.2053 N 0.1218 E");
    TMapForm* map = OpenMap();
    QVERIFY(map);
    const CMapScene& scene = map->Map().Scene();
    QVERIFY(scene.Home && scene.Location);
    // Both sites from sites.dat are drawn.
    QCOMPARE(scene.Sites.size(), std::size_t(2));
    // Opens on the location.
    QVERIFY(std::fabs(map->Map().View().Centre().Latitude - 52.2053) < 1e-6);
    Type("IO91"); // no decimal text: no location
    QCOMPARE(Window->Maid8->text(), QString("Invalid"));
    // An invalid input clears the location but keeps Home.
    QVERIFY(!map->Map().Scene().Location);
    QVERIFY(map->Map().Scene().Home);
    Type("53.0 N 1.0 W");
    QVERIFY(map->Map().Scene().Location);
    QVERIFY(std::fabs(map->Map().Scene().Location->Latitude - 53.0) < 1e-9);
    // The read-out names the centre while the pointer is away.
    map->Map().PointerLeft();
    const CMapLatLon centre = map->Map().View().Centre();
    QCOMPARE(map->LatLonShown->text(),
             QString::fromStdString(CLocator(centre.Latitude, centre.Longitude).GetDecimalText()));
  }

  void AClickTypesThePositionAndRunsTheRequest()
  {
    Type("51.5074 N 0.1278 W");
    TMapForm* map = OpenMap();
    QVERIFY(map);
    for (const int format : {LocatorFormatDecimal, LocatorFormatGridReference, LocatorFormatMaidenhead})
    {
      Window->FORMAT->setCurrentIndex(format);
      emit Window->FORMAT->activated(format);
      // Away from the centre, so a click that merely recentred the map would fail the check.
      const QPoint click(map->Canvas->width() / 2 + 37, map->Canvas->height() / 2 - 23);
      // The position under the click, read before the click is made.
      const CMapLatLon expected = map->Map().PositionAt({double(click.x()), double(click.y())});
      QTest::mouseClick(map->Canvas, Qt::LeftButton, Qt::NoModifier, click);
      // A click types in the current notation and does not change it.
      QCOMPARE(Window->GetFormatIndex(), format);
      const CLocator typed = Typed();
      QVERIFY2(typed.IsValid(), qPrintable(Window->BaseLocator->text()));
      const QPointF off = Off(*map, typed, click);
      // The typed text, read back, must fall within a pixel of the click, whatever the notation's
      // precision.
      QVERIFY2(std::fabs(off.x()) <= 1.0 && std::fabs(off.y()) <= 1.0,
               qPrintable(QStringLiteral("%1 is %2,%3 px off").arg(Window->BaseLocator->text()).arg(off.x()).arg(off.y())));
      // The request ran: the results are the typed position's.
      QVERIFY(std::fabs(map->Map().Scene().Location->Latitude - expected.Latitude) < 0.05);
      QCOMPARE(Window->LatLonField->text(), QString::fromStdString(CLocator(typed).GetDecimalText()));
    }
  }

  void KeysZoomPanCentreAndSetTheLocationAtTheCross()
  {
    Type("51.5074 N 0.1278 W");
    TMapForm* map = OpenMap();
    QVERIFY(map);
    CMapLogic& logic = map->Map();
    // Without a pointer over the map, keys zoom about the centre.
    logic.PointerLeft();
    const CMapLatLon centre = logic.View().Centre();
    const int zoom = logic.View().Zoom();
    QTest::keyClick(map->Canvas, Qt::Key_Plus);
    // + zooms in one level about the centre, so the centre's latitude stays the same.
    QCOMPARE(logic.View().Zoom(), zoom + 1);
    QVERIFY(std::fabs(logic.View().Centre().Latitude - centre.Latitude) < 1e-9);
    QTest::keyClick(map->Canvas, Qt::Key_Minus);
    QCOMPARE(logic.View().Zoom(), zoom);
    const CMapPixel before = logic.View().CentreWorldPixel();
    QTest::keyClick(map->Canvas, Qt::Key_Right);
    QTest::keyClick(map->Canvas, Qt::Key_Down);
    const CMapPixel after = logic.View().CentreWorldPixel();
    // Each arrow moves the view by its width, or its height, times MapPanStepShare, rounded to
    // whole pixels.
    QCOMPARE(after.X - before.X, std::round(logic.View().Width() * MapPanStepShare));
    QCOMPARE(after.Y - before.Y, std::round(logic.View().Height() * MapPanStepShare));
    // Enter: the location at the centre cross.
    const CMapLatLon cross = logic.View().Centre();
    // Return types the position under the centre cross into the input and runs it.
    QTest::keyClick(map->Canvas, Qt::Key_Return);
    const QPointF off = Off(*map, Typed(), QPointF(logic.View().Width() / 2.0, logic.View().Height() / 2.0));
    QVERIFY(std::fabs(off.x()) <= 1.0 && std::fabs(off.y()) <= 1.0);
    QVERIFY(std::fabs(logic.Scene().Location->Latitude - cross.Latitude) < 0.01);
    // C centres on the location after a pan.
    QTest::keyClick(map->Canvas, Qt::Key_Left);
    // C brings the location back to the centre after the pan to the left.
    QTest::keyClick(map->Canvas, Qt::Key_C);
    const CMapPixel at = logic.View().PixelOf(logic.Scene().Location->Latitude, logic.Scene().Location->Longitude);
    QVERIFY(std::fabs(at.X - logic.View().Width() / 2.0) < 1e-6);
    // Without a location C says so.
    Type("nowhere");
    QTest::keyClick(map->Canvas, Qt::Key_C);
    QVERIFY2(map->Status->text().contains("No location"), qPrintable(map->Status->text()));
  }

  void WheelZoomsAboutThePointerAndDragPansWithoutAClick()
  {
    Type("51.5074 N 0.1278 W");
    TMapForm* map = OpenMap();
    QVERIFY(map);
    CMapLogic& logic = map->Map();
    const QPoint pointer(map->Canvas->width() / 4, map->Canvas->height() / 3);
    // The move sets the aim point used for zooming.
    MoveTo(map->Canvas, pointer);
    QCOMPARE(logic.Aim().X, double(pointer.x()));
    const CMapLatLon under = logic.PositionAt({double(pointer.x()), double(pointer.y())});
    const int zoom = logic.View().Zoom();
    // An angle delta of 120 is one wheel notch and zooms one level.
    QWheelEvent wheel(QPointF(pointer), map->Canvas->mapToGlobal(QPointF(pointer)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(map->Canvas, &wheel);
    QCOMPARE(logic.View().Zoom(), zoom + 1);
    const CMapPixel still = logic.View().PixelOf(under.Latitude, under.Longitude);
    // The ground under the pointer stays under the pointer.
    QVERIFY(std::fabs(still.X - pointer.x()) < 1e-6 && std::fabs(still.Y - pointer.y()) < 1e-6);
    // + zooms about the pointer too while it is over the map.
    QTest::keyClick(map->Canvas, Qt::Key_Plus);
    const CMapPixel again = logic.View().PixelOf(under.Latitude, under.Longitude);
    QVERIFY(std::fabs(again.X - pointer.x()) < 1e-6);

    // A drag moves the ground with the pointer and sets nothing.
    const QString input = Window->BaseLocator->text();
    const CMapLatLon grabbed = logic.PositionAt({double(pointer.x()), double(pointer.y())});
    QTest::mousePress(map->Canvas, Qt::LeftButton, Qt::NoModifier, pointer);
    MoveTo(map->Canvas, pointer + QPoint(30, 10), Qt::LeftButton);
    MoveTo(map->Canvas, pointer + QPoint(60, 40), Qt::LeftButton);
    QTest::mouseRelease(map->Canvas, Qt::LeftButton, Qt::NoModifier, pointer + QPoint(60, 40));
    QCOMPARE(Window->BaseLocator->text(), input);
    const CMapPixel moved = logic.View().PixelOf(grabbed.Latitude, grabbed.Longitude);
    // The grabbed point follows the pointer's 60 by 40 pixel move.
    QVERIFY2(std::fabs(moved.X - (pointer.x() + 60)) < 1e-6 && std::fabs(moved.Y - (pointer.y() + 40)) < 1e-6,
             qPrintable(QStringLiteral("%1,%2").arg(moved.X).arg(moved.Y)));
  }

  void ContextMenuFromTheKeyboardSetsHomeAtTheCross()
  {
    Type("51.5074 N 0.1278 W");
    TMapForm* map = OpenMap();
    QVERIFY(map);
    CMapLogic& logic = map->Map();
    // With the pointer away, the menu opens at the centre cross, which the pan below moves.
    logic.PointerLeft();
    QTest::keyClick(map->Canvas, Qt::Key_Down);
    // The Menu key and Shift+F10 both open the menu, with Set location as its first active entry.
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}})
    {
      QTest::keyClick(map->Canvas, key, modifiers);
      QTRY_VERIFY(map->ContextMenu->isVisible());
      QCOMPARE(map->ContextMenu->activeAction(), map->SetLocationAction);
      map->ContextMenu->close();
    }
    const CMapLatLon cross = logic.View().Centre();
    QTest::keyClick(map->Canvas, Qt::Key_Menu);
    QTRY_VERIFY(map->ContextMenu->isVisible());
    // Home is set at the cross, and the main window then shows Home and a range.
    map->SetHomeAction->trigger();
    QVERIFY(Objects->HomeSet);
    QVERIFY(std::fabs(Objects->HomeLocator.GetLatitude() - cross.Latitude) < 1e-9);
    QVERIFY(logic.Scene().Home);
    QVERIFY(Window->HomeLatLon->isVisible());
    QVERIFY(Window->Range->text().startsWith("Range "));
    QVERIFY2(map->Status->text().startsWith("Home set to"), qPrintable(map->Status->text()));
    // No rotator connected: the reason, and nothing else happens.
    map->OpenContextMenu(10.0, 10.0);
    map->TurnAction->trigger();
    QVERIFY2(map->Status->text().startsWith("Rotator not turned: "), qPrintable(map->Status->text()));
  }

  void LayersAndTheOnlineAddressAreKept()
  {
    TMapForm* map = OpenMap();
    QVERIFY(map);
    // Entry 5 of MapLayerTable is the national grid, which is on by default.
    const std::size_t osgrid = 5;
    QCOMPARE(MapLayerTable[osgrid].Layer, EMapLayer::NationalGrid);
    QVERIFY(map->LayerActions[osgrid]->isChecked());
    // Toggling it off removes it from the scene and saves the layer names at once.
    map->LayerActions[osgrid]->trigger();
    QVERIFY(!map->Map().Scene().Layers.Has(EMapLayer::NationalGrid));
    QCOMPARE(VorlaneSettings().value("map/layers").toString(),
             QString::fromStdString(map->Map().Scene().Layers.Names()));

    // Only http and https; OK waits for an address that reads.
    map->TilesAction->trigger();
    QTRY_VERIFY(map->TilesDialog->isVisible());
    auto* box = map->TilesDialog->findChild<QDialogButtonBox*>();
    // An ftp address is refused, and the dialog names http as the fix.
    QTest::keyClicks(map->TilesEdit, "ftp://tiles.example.org/{z}/{x}/{y}.png");
    QVERIFY(!box->button(QDialogButtonBox::Ok)->isEnabled());
    QVERIFY(map->TilesProblem->text().contains("http"));
    // A loopback address that reads; nothing needs to be fetched for the test.
    map->TilesEdit->setText("http://127.0.0.1:9/{z}/{x}/{y}.png");
    QVERIFY(box->button(QDialogButtonBox::Ok)->isEnabled());
    // OK keeps the address and switches the Online layer on.
    box->button(QDialogButtonBox::Ok)->click();
    QVERIFY(map->Map().Scene().Layers.Has(EMapLayer::Online));
    QCOMPARE(VorlaneSettings().value("map/online_template").toString(), QString("http://127.0.0.1:9/{z}/{x}/{y}.png"));

    // A window made afresh starts as it was left.
    Window.reset();
    Window = std::make_unique<TVorlane>(*Objects, "/nowhere/vorlane.hlp");
    Window->show();
    QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
    TMapForm* again = OpenMap();
    QVERIFY(again);
    QVERIFY(!again->Map().Scene().Layers.Has(EMapLayer::NationalGrid));
    QVERIFY(again->Map().Scene().Layers.Has(EMapLayer::Online));
    QVERIFY(!again->LayerActions[osgrid]->isChecked());
  }

  void ReadOutNeverWidensTheWindow()
  {
    TMapForm* map = OpenMap();
    QVERIFY(map);
    const int width = map->sizeHint().width();
    // Read-outs longer than any real position, with a 300-character height text.
    CMapReadOut longest{"MM88MM88", "Invalid", "88.8888888 S   188.8888888 W",
                        std::string(300, 'x') + " cannot be read"};
    map->ShowReadOut(longest);
    // The width the window asks for is unchanged by the long read-out.
    QCOMPARE(map->sizeHint().width(), width);
    // The label holds the whole height text, and the tooltip ends with it.
    QCOMPARE(map->HeightShown->text().size(), qsizetype(longest.Height.size()));
    QVERIFY(map->HeightShown->toolTip().endsWith(QString::fromStdString(longest.Height)));
  }

  void ADamagedTileFileIsNamedInTheStatusLine()
  {
    // A file with the .mbtiles name in the terrain folder that is not an SQLite database.
    QFile bad(Dir->filePath("broken.mbtiles"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("this is no SQLite database at all");
    bad.close();
    Type("51.5074 N 0.1278 W");
    TMapForm* map = OpenMap();
    QVERIFY(map);
    // Drawing makes the map try its tile files, and the error names the one it could not open.
    map->Canvas->repaint();
    QTRY_VERIFY2(map->Status->text().contains("broken.mbtiles"), qPrintable(map->Status->text()));
  }
};

QTEST_MAIN(MapFormTest)
#include "MapFormTest.moc"
