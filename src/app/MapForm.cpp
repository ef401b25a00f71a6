/*
 * Builds the Map window and the canvas inside it. The canvas turns mouse, wheel and key events
 * into CMapLogic moves, and calls back into the form to paint. The form owns the buttons, the
 * layers menu, the read-out fields, the status line, the context menu and the online tiles dialog.
 * CMapLogic drives the form through the CMapView calls (Repaint, ShowReadOut, FolderChanged):
 * FolderChanged rebuilds the raster sources, and the renderer is made at the first paint. The
 * layers and the online address are read from the settings in the constructor and written back on
 * each change. The window registers with the main logic as it is made and removes itself when
 * destroyed.
 */
#include "app/MapForm.h"

#include "app/AppSettings.h"
#include "app/RotatorStatus.h"
#include "app/BarMenu.h"
#include "app/SideWindow.h"
#include "app/StatusLine.h"
#include "app/VorlaneForm.h"
#include "app/VorlaneLogic.h"
#include "locator/DataFiles.h"
#include "map/MapRasterSources.h"
#include "map/MapRenderer.h"
#include "map/MapTileSource.h"
#include "rotator/RotatorBearing.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <exception>

namespace
{
// Settings keys: the window's place (used by ShowBeside and KeepPlace), the layer list in the form
// MapLayersSetting writes, and the online tile address.
const char* const PlaceKey = "map";
const char* const LayersKey = "map/layers";
const char* const OnlineKey = "map/online_template";
// A file looked for among the data file candidates; the folder holding it is taken as the Natural
// Earth folder.
const char* const NaturalEarthReadMe = "naturalearth/README";
// Subfolder of the cache location where online tiles are kept.
const char* const TileCacheFolder = "map-tiles";
// A wheel's notch, in eighths of a degree.
constexpr int WheelStep = 120;
// Arm of the centre cross, pixels.
constexpr int CrossArm = 6;
// What sizeHint and minimumSizeHint return for the canvas.
constexpr int CanvasWidth = 640;
constexpr int CanvasHeight = 480;
constexpr int CanvasLeastWidth = 240;
constexpr int CanvasLeastHeight = 180;
// The widest texts the read-out writes (cut, with the whole as tool tip, past these).
const char* const WidestLocator = "MM88MM88";
const char* const WidestGrid = "MM888888";
const char* const WidestLatLon = "88.8888888 S   188.8888888 W";
const char* const WidestHeight = "-32808 ft";

// The layer switches' words, in the table's order.
const char* const LayerLabels[MapLayerTable.size()] = {
    "&Land and sea", "Shaded &relief", "&Online tiles", "M&BTiles tiles", "&Maidenhead grid",
    "OS &National Grid", "&Irish Grid", "&Sites", "Home, location and &path", "Lon&g path",
};

// Passes the length as well as the data, so the whole string is converted even if it holds a nul
// byte.
QString FromText(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// A read-only field sized to fit widest; hint is its first tool tip, which ShowReadOut replaces
// with the hint plus the shown text.
QLineEdit* ReadOutField(QWidget* parent, const char* widest, const QString& hint)
{
  auto* field = new QLineEdit(parent);
  field->setReadOnly(true);
  field->setToolTip(hint);
  // Fixed: a long text is cut, never widens the window.
  field->setFixedWidth(FieldWidthFor(*field, QString::fromLatin1(widest)));
  return field;
}

// Returns the folder the README was found in: a found ".../naturalearth/README" gives
// ".../naturalearth", cutting the seven characters of "/README".
std::string NaturalEarthFolder()
{
  const std::string readMe = FindDataFile(DataFileCandidates(NaturalEarthReadMe));
  if (readMe.empty())
    return "naturalearth"; // the renderer names the files it misses
  return readMe.substr(0, readMe.size() - std::string_view("/README").size());
}
} // namespace

// Strong focus lets it take the keys; mouse tracking sends moves with no button held, so the
// read-out follows the pointer. With WA_OpaquePaintEvent, Qt does not erase the background before
// paintEvent, so each paint must cover the whole canvas.
TMapCanvas::TMapCanvas(TMapForm& form) : QWidget(&form), Form(form)
{
  setObjectName("MapCanvas");
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setToolTip(tr("Wheel or +/-: zoom; drag or arrows: move; click or Enter: set the location; "
                "C: centre on the location; Menu key or Shift+F10: more"));
}

QSize TMapCanvas::sizeHint() const { return {CanvasWidth, CanvasHeight}; }

QSize TMapCanvas::minimumSizeHint() const { return {CanvasLeastWidth, CanvasLeastHeight}; }

void TMapCanvas::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  Form.Paint(painter);
}

// The base class runs first, then the logic is given the new size; it keeps the same ground at the
// centre and repaints.
void TMapCanvas::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  Form.MapLogic.Resized(width(), height());
}

// Only the left button starts a press; other buttons go to the base class. A press is not yet a
// drag: mouseMoveEvent decides that.
void TMapCanvas::mousePressEvent(QMouseEvent* event)
{
  if (event->button() != Qt::LeftButton)
  {
    QWidget::mousePressEvent(event);
    return;
  }
  Pressed = true;
  Dragging = false;
  PressedAt = LastDrag = event->position();
}

// A press becomes a drag once the pointer has moved startDragDistance (Manhattan) from where it
// was pressed. From then on, each move pans by the opposite of its step, so the ground follows the
// pointer: a move 10 px to the right pans by -10. PointerAt comes last, so the read-out follows
// during a drag too.
void TMapCanvas::mouseMoveEvent(QMouseEvent* event)
{
  const QPointF at = event->position();
  if (Pressed && !Dragging && (at - PressedAt).manhattanLength() >= QApplication::startDragDistance())
    Dragging = true;
  if (Dragging)
  {
    // The ground follows the pointer.
    Form.MapLogic.PanBy(LastDrag.x() - at.x(), LastDrag.y() - at.y());
    LastDrag = at;
  }
  Form.MapLogic.PointerAt(at.x(), at.y());
}

// A release with no drag is a click and sets the location at that pixel. A release with no press
// recorded on the canvas goes to the base class.
void TMapCanvas::mouseReleaseEvent(QMouseEvent* event)
{
  if (event->button() != Qt::LeftButton || !Pressed)
  {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  Pressed = false;
  if (!Dragging)
    Form.SetLocationAt(event->position().x(), event->position().y());
  Dragging = false;
}

// Wheel angle is summed so that fine-stepping wheels zoom only per whole notch. Deltas of 40, 40
// and 50 add up to 130, which gives one step and keeps 10. Integer division truncates toward zero,
// so -130 gives -1 step and keeps -10. The pointer is set first so the zoom centres on the wheel's
// position, and the event is always accepted.
void TMapCanvas::wheelEvent(QWheelEvent* event)
{
  WheelEighths += event->angleDelta().y();
  const int steps = WheelEighths / WheelStep;
  WheelEighths -= steps * WheelStep;
  Form.MapLogic.PointerAt(event->position().x(), event->position().y());
  if (steps != 0)
    Form.MapLogic.ZoomBy(steps);
  event->accept();
}

void TMapCanvas::leaveEvent(QEvent* event)
{
  QWidget::leaveEvent(event);
  Form.MapLogic.PointerLeft();
}

// The keypad modifier is masked off, so keypad +, - and Enter act like the main keys. "plain"
// allows Shift as well. The aim (pointer, or centre when the pointer is away) is taken before any
// key acts. Unhandled keys go to the base class.
void TMapCanvas::keyPressEvent(QKeyEvent* event)
{
  CMapLogic& map = Form.MapLogic;
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  const bool plain = modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier;
  const CMapPixel aim = map.Aim();
  switch (event->key())
  {
  case Qt::Key_Plus:
  // = and _ share their keys with + and - on common layouts, so zooming works with or without
  // Shift.
  case Qt::Key_Equal: map.ZoomBy(1); return;
  case Qt::Key_Minus:
  case Qt::Key_Underscore: map.ZoomBy(-1); return;
  case Qt::Key_Left: map.PanStep(-1, 0); return;
  case Qt::Key_Right: map.PanStep(1, 0); return;
  case Qt::Key_Up: map.PanStep(0, -1); return;
  case Qt::Key_Down: map.PanStep(0, 1); return;
  case Qt::Key_Return:
  case Qt::Key_Enter: Form.SetLocationAt(aim.X, aim.Y); return;
  // The Menu key, like Shift+F10 below, opens the menu at the centre cross rather than at the
  // pointer.
  case Qt::Key_Menu: Form.OpenContextMenu(width() / 2.0, height() / 2.0); return;
  default: break;
  }
  if (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier)
  {
    Form.OpenContextMenu(width() / 2.0, height() / 2.0);
    return;
  }
  // Triggering the action keeps the "no location" message in one place, shared with the button and
  // the context menu.
  if (event->key() == Qt::Key_C && plain)
  {
    Form.CentreAction->trigger();
    return;
  }
  QWidget::keyPressEvent(event);
}

// A menu raised by the mouse opens at the click; one raised from the keyboard opens at the centre
// cross.
void TMapCanvas::contextMenuEvent(QContextMenuEvent* event)
{
  if (event->reason() == QContextMenuEvent::Mouse)
    Form.OpenContextMenu(event->pos().x(), event->pos().y());
  else
    Form.OpenContextMenu(width() / 2.0, height() / 2.0);
}

// Order matters. The layers are set from the settings before any widget exists (Repaint checks for
// a null Canvas), and the layer actions are then checked from the logic's scene. The listener is
// added last, once all the fields the logic calls back into exist.
TMapForm::TMapForm(TVorlane& mainWindow)
  : QWidget(&mainWindow, Qt::Window), Main(mainWindow),
    MapLogic(*this, mainWindow.Logic().GetObjects())
{
  setWindowTitle(tr("Map"));
  setObjectName("Map");
  const QSettings settings = VorlaneSettings();
  OnlineTemplate = settings.value(QString::fromLatin1(OnlineKey)).toString().toStdString();
  std::string reason;
  // A stored address that fails the check is dropped rather than used.
  if (!CheckMapTileTemplate(OnlineTemplate, reason))
    OnlineTemplate.clear();
  // Only a stored setting replaces the logic's starting layers; with no key, they stay as they
  // are.
  if (settings.contains(QString::fromLatin1(LayersKey)))
    MapLogic.SetLayers(MapLayersFromSetting(settings.value(QString::fromLatin1(LayersKey)).toString().toStdString()));

  auto* layout = new QVBoxLayout(this);
  auto* buttons = new QHBoxLayout;
  ZoomInButton = new QPushButton(tr("Zoom &in"), this);
  ZoomInButton->setToolTip(tr("Zoom in about the pointer or the centre (+)"));
  ZoomOutButton = new QPushButton(tr("Zoom &out"), this);
  ZoomOutButton->setToolTip(tr("Zoom out (-)"));
  CentreButton = new QPushButton(tr("&Centre on location"), this);
  CentreButton->setToolTip(tr("Centre the map on the location (C)"));
  LayersButton = new QPushButton(tr("&Layers"), this);
  LayersMenu = new QMenu(LayersButton);
  // One checkable action per MapLayerTable entry, in table order to match LayerLabels. Each
  // captures its layer and forwards toggles to SetLayer.
  for (std::size_t i = 0; i < MapLayerTable.size(); ++i)
  {
    const EMapLayer layer = MapLayerTable[i].Layer;
    QAction* action = LayersMenu->addAction(tr(LayerLabels[i]));
    action->setCheckable(true);
    action->setChecked(MapLogic.Scene().Layers.Has(layer));
    connect(action, &QAction::toggled, this, [this, layer](bool on) { SetLayer(layer, on); });
    LayerActions[i] = action;
  }
  LayersMenu->addSeparator();
  connect(LayersMenu->addAction(tr("Online tiles &address...")), &QAction::triggered, this,
          &TMapForm::OpenTilesDialog);
  LayersButton->setMenu(LayersMenu);
  for (QPushButton* button : {ZoomInButton, ZoomOutButton, CentreButton, LayersButton})
  {
    button->setAutoDefault(false);
    buttons->addWidget(button);
  }
  buttons->addStretch(1);
  layout->addLayout(buttons);

  Canvas = new TMapCanvas(*this);
  layout->addWidget(Canvas, 1);

  auto* readOut = new QHBoxLayout;
  LocatorShown = ReadOutField(this, WidestLocator, tr("Maidenhead locator"));
  GridShown = ReadOutField(this, WidestGrid, tr("OS National Grid reference"));
  LatLonShown = ReadOutField(this, WidestLatLon, tr("Latitude and longitude"));
  HeightShown = ReadOutField(this, WidestHeight, tr("Height above MSL"));
  for (QLineEdit* field : {LocatorShown, GridShown, LatLonShown, HeightShown})
    readOut->addWidget(field);
  readOut->addStretch(1);
  layout->addLayout(readOut);
  Status = new TFittedLabel(this);
  layout->addWidget(Status);

  ContextMenu = new QMenu(this);
  SetLocationAction = ContextMenu->addAction(tr("Set the &location here"));
  SetHomeAction = ContextMenu->addAction(tr("Set &Home here"));
  TurnAction = ContextMenu->addAction(tr("&Turn the rotator here"));
  ContextMenu->addSeparator();
  CentreAction = ContextMenu->addAction(tr("&Centre on the location"));
  // These act on MenuX and MenuY, stored when the menu opened, not on where the pointer is when
  // the item is chosen.
  connect(SetLocationAction, &QAction::triggered, this, [this] { SetLocationAt(MenuX, MenuY); });
  connect(SetHomeAction, &QAction::triggered, this, [this] { SetHomeAt(MenuX, MenuY); });
  connect(TurnAction, &QAction::triggered, this, [this] { TurnRotatorTo(MenuX, MenuY); });
  connect(CentreAction, &QAction::triggered, this, [this] {
    if (!MapLogic.CentreOnLocation())
      Say(tr("No location to centre on"));
  });

  connect(ZoomInButton, &QPushButton::clicked, this, [this] { MapLogic.ZoomBy(1); });
  connect(ZoomOutButton, &QPushButton::clicked, this, [this] { MapLogic.ZoomBy(-1); });
  // The button triggers the same action as C and the context menu item.
  connect(CentreButton, &QPushButton::clicked, CentreAction, &QAction::trigger);
  // The map first: it takes the keys as the window opens.
  QWidget* const order[] = {Canvas, ZoomInButton, ZoomOutButton, CentreButton, LayersButton,
                            LocatorShown, GridShown, LatLonShown, HeightShown};
  // setTabOrder links each pair of neighbours, chaining canvas, then zoom in, through to the
  // height field.
  for (std::size_t i = 1; i < std::size(order); ++i)
    setTabOrder(order[i - 1], order[i]);

  TilesAction = BarMenu(mainWindow, tr("&Options"))->addAction(tr("Online &map tiles..."));
  connect(TilesAction, &QAction::triggered, this, &TMapForm::OpenTilesDialog);

  // Escape, as a window action, closes the form; hideEvent then keeps its place.
  auto* close = new QAction(this);
  close->setShortcut(QKeySequence(Qt::Key_Escape));
  connect(close, &QAction::triggered, this, &QWidget::close);
  addAction(close);
  Main.Logic().AddListener(MapLogic);
}

// The place is kept here only while visible, since a hide already kept it. Removing the listener
// stops the main logic calling into MapLogic once it is gone.
TMapForm::~TMapForm()
{
  if (isVisible())
    KeepPlace(*this, QString::fromLatin1(PlaceKey));
  Main.Logic().RemoveListener(MapLogic);
}

// Focus goes to the canvas so the keys work at once.
void TMapForm::ShowBeside(const QWidget& mainWindow)
{
  ::ShowBeside(*this, mainWindow, QString::fromLatin1(PlaceKey));
  Canvas->setFocus(Qt::OtherFocusReason);
}

void TMapForm::Repaint()
{
  if (Canvas != nullptr) // the kept layers are set before it is made
    Canvas->update();
}

// A field is set only when its text differs, so moving over the same spot does not reset its
// cursor or tip on every event.
void TMapForm::ShowReadOut(const CMapReadOut& readOut)
{
  const auto show = [](QLineEdit* field, const std::string& text, const QString& hint) {
    const QString shown = FromText(text);
    if (field->text() == shown)
      return;
    field->setText(shown);
    field->setCursorPosition(0);
    // A text cut by the field's width is whole in the tip.
    field->setToolTip(hint + QStringLiteral(": ") + shown);
  };
  show(LocatorShown, readOut.Locator, tr("Maidenhead locator"));
  show(GridShown, readOut.GridReference, tr("OS National Grid reference"));
  show(LatLonShown, readOut.LatLon, tr("Latitude and longitude"));
  show(HeightShown, readOut.Height, tr("Height above MSL"));
}

// Called by the logic when the terrain folder's stamp changes, including the first refresh after
// showing.
void TMapForm::FolderChanged(const std::string& folder)
{
  Folder = folder;
  MakeSources();
}

// Sources are made from the folder, the online template and a cache subfolder; the cache is left
// unset when Qt gives no cache location. The old sources are destroyed before the new ones are
// made, so the two never exist at once. Each arriving tile repaints the canvas.
void TMapForm::MakeSources()
{
  CMapRasterOptions options;
  options.Folder = Folder;
  options.OnlineTemplate = OnlineTemplate;
  const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  if (!cache.isEmpty())
    options.CacheFolder = QDir(cache).filePath(QString::fromLatin1(TileCacheFolder)).toStdString();
  Sources.reset();
  Sources = std::make_unique<CMapRasterSources>(options);
  Sources->SetTileArrived([this] { Canvas->update(); });
  Canvas->update();
}

// Before the first FolderChanged there are no sources, so the map is drawn with empty rasters.
void TMapForm::Paint(QPainter& painter)
{
  if (!Renderer)
    Renderer = std::make_unique<CMapRenderer>(NaturalEarthFolder());
  const CMapRasters rasters = Sources ? Sources->Rasters() : CMapRasters{};
  Renderer->Draw(painter, MapLogic.View(), MapLogic.Scene(), rasters);

  // The centre cross: where the keys aim when the pointer is away.
  const QPointF centre(MapLogic.View().Width() / 2.0, MapLogic.View().Height() / 2.0);
  // The cross is drawn wide and white, then thin and black on top, so it shows on light and dark
  // ground alike.
  for (const auto& [colour, width] : {std::pair{Qt::white, 3}, std::pair{Qt::black, 1}})
  {
    painter.setPen(QPen(colour, width));
    painter.drawLine(centre - QPointF(CrossArm, 0), centre + QPointF(CrossArm, 0));
    painter.drawLine(centre - QPointF(0, CrossArm), centre + QPointF(0, CrossArm));
  }

  // The renderer names the problems of the shown layers' sources too: an
  // unused file is no problem.
  std::vector<std::string> once;
  // Duplicates are dropped, keeping the first order. The status is rewritten only when the list
  // differs, so frequent repaints do not keep resetting it.
  for (std::string problem : Renderer->Problems())
    if (std::find(once.begin(), once.end(), problem) == once.end())
      once.push_back(std::move(problem));
  if (once != LastProblems)
  {
    LastProblems = std::move(once);
    ShowStatus();
  }
}

// The message comes first, then each problem, joined by "; ": a message and two problems give
// "message; first; second".
void TMapForm::ShowStatus()
{
  QStringList parts;
  if (!Message.isEmpty())
    parts << Message;
  for (const std::string& problem : LastProblems)
    parts << FromText(problem);
  Status->SetText(parts.join(QStringLiteral("; ")));
}

void TMapForm::Say(const QString& message)
{
  Message = message;
  ShowStatus();
}

// Clears the last message, then types the position under the pixel into the main logic, with the
// metres a pixel spans at that latitude and zoom. Any exception is shown through the main window.
void TMapForm::SetLocationAt(double px, double py)
{
  const CMapLatLon at = MapLogic.PositionAt({px, py});
  Say(QString());
  try
  {
    Main.Logic().TypeLocation(at.Latitude, at.Longitude, MapMetresPerPixel(at.Latitude, MapLogic.View().Zoom()));
  }
  catch (const std::exception& error)
  {
    Main.ShowMessage(error.what());
  }
}

// After the home is set, Reread lets the scene pick up the new home.
void TMapForm::SetHomeAt(double px, double py)
{
  const CMapLatLon at = MapLogic.PositionAt({px, py});
  try
  {
    Main.Logic().SetHomeAt(at.Latitude, at.Longitude);
  }
  catch (const std::exception& error)
  {
    Main.ShowMessage(error.what());
  }
  MapLogic.Reread();
  Say(tr("Home set to %1").arg(FromText(CLocator(at.Latitude, at.Longitude).GetDecimalText())));
}

// The rotator turns only when a bearing from home was found. With no TurnRotator set, the comma
// expression writes "no rotator" into why and yields false, so the failure message names it. The
// bearing is shown through RotatorBearing and RotatorDegrees.
void TMapForm::TurnRotatorTo(double px, double py)
{
  double bearing = 0.0;
  std::string why;
  if (MapLogic.BearingFromHome(MapLogic.PositionAt({px, py}), bearing, why) &&
      (!TurnRotator ? (why = "no rotator", false) : TurnRotator(bearing, why)))
    Say(tr("Rotator sent to %1").arg(FromText(RotatorDegrees(RotatorBearing(bearing)))));
  else
    Say(tr("Rotator not turned: %1").arg(FromText(why)));
}

// Turn is enabled only when a callback is set, and Centre only when there is a location. popup
// returns at once, and making the first item active lets Enter pick it.
void TMapForm::OpenContextMenu(double px, double py)
{
  MenuX = px;
  MenuY = py;
  TurnAction->setEnabled(static_cast<bool>(TurnRotator));
  CentreAction->setEnabled(MapLogic.Scene().Location.has_value());
  ContextMenu->popup(Canvas->mapToGlobal(QPointF(px, py).toPoint()));
  ContextMenu->setActiveAction(SetLocationAction);
}

// Saves the new set at once. setChecked is called only when the menu differs, so a change made
// from code (as by the tiles dialog) updates the menu without toggling it twice. Turning online
// tiles on with no address says where to set one.
void TMapForm::SetLayer(EMapLayer layer, bool on)
{
  CMapLayers layers = MapLogic.Scene().Layers;
  layers.Set(layer, on);
  MapLogic.SetLayers(layers);
  VorlaneSettings().setValue(QString::fromLatin1(LayersKey), QString::fromStdString(MapLayersSetting(layers)));
  for (std::size_t i = 0; i < MapLayerTable.size(); ++i)
    if (MapLayerTable[i].Layer == layer && LayerActions[i]->isChecked() != on)
      LayerActions[i]->setChecked(on);
  if (layer == EMapLayer::Online && on && OnlineTemplate.empty())
    Say(tr("No online tile address: Options, Online map tiles..."));
}

// The dialog is made once, as a child of the form, and reused. Each edit reruns the check: OK is
// disabled while the address fails, and an empty one passes as none. On OK, the address is saved,
// the online layer is on exactly when it is non-empty, and the sources are rebuilt only if they
// already exist; otherwise the first FolderChanged makes them with it.
void TMapForm::OpenTilesDialog()
{
  if (TilesDialog == nullptr)
  {
    TilesDialog = new QDialog(this);
    TilesDialog->setWindowTitle(tr("Online map tiles"));
    auto* layout = new QVBoxLayout(TilesDialog);
    auto* label = new QLabel(tr("Tile &address (http or https, with {z}, {x} and {y}); empty for none:"),
                             TilesDialog);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    TilesEdit = new QLineEdit(TilesDialog);
    TilesEdit->setPlaceholderText(QStringLiteral("https://tile.example.org/{z}/{x}/{y}.png"));
    TilesEdit->setMinimumWidth(FieldWidthFor(*TilesEdit, TilesEdit->placeholderText()));
    label->setBuddy(TilesEdit);
    TilesProblem = new QLabel(TilesDialog);
    TilesProblem->setTextFormat(Qt::PlainText);
    TilesProblem->setWordWrap(true);
    auto* note = new QLabel(tr("Tiles are fetched only for the map in view, at most two at a time, "
                               "and kept by the server's expiry; mind the server's terms of use."),
                            TilesDialog);
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, TilesDialog);
    layout->addWidget(label);
    layout->addWidget(TilesEdit);
    layout->addWidget(TilesProblem);
    layout->addWidget(note);
    layout->addWidget(box);
    const auto check = [this, box] {
      std::string reason;
      const bool good = CheckMapTileTemplate(TilesEdit->text().trimmed().toStdString(), reason);
      TilesProblem->setText(good ? QString() : FromText(reason));
      box->button(QDialogButtonBox::Ok)->setEnabled(good);
    };
    connect(TilesEdit, &QLineEdit::textChanged, TilesDialog, check);
    connect(box, &QDialogButtonBox::accepted, TilesDialog, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, TilesDialog, &QDialog::reject);
    connect(TilesDialog, &QDialog::accepted, this, [this] {
      OnlineTemplate = TilesEdit->text().trimmed().toStdString();
      VorlaneSettings().setValue(QString::fromLatin1(OnlineKey), FromText(OnlineTemplate));
      SetLayer(EMapLayer::Online, !OnlineTemplate.empty());
      if (Sources)
        MakeSources();
    });
  }
  TilesEdit->setText(FromText(OnlineTemplate));
  // open() is window-modal and returns at once; the accepted connection does the saving.
  TilesDialog->open();
}

void TMapForm::changeEvent(QEvent* event)
{
  QWidget::changeEvent(event);
  // Sites imported or tiles added while no request ran are seen on coming back.
  if (event->type() == QEvent::ActivationChange && isActiveWindow())
    MapLogic.Reread();
}

// The logic centres the map on the first show and refreshes on each one.
void TMapForm::showEvent(QShowEvent* event)
{
  QWidget::showEvent(event);
  MapLogic.Shown();
}

// Spontaneous hides, such as minimising through the window system, do not store the place; closing
// or hiding from code does.
void TMapForm::hideEvent(QHideEvent* event)
{
  QWidget::hideEvent(event);
  if (!event->spontaneous())
    KeepPlace(*this, QString::fromLatin1(PlaceKey));
}
