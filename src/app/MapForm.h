// TMapForm: the "Map" window beside the main one, the Qt view of CMapLogic
// (app/MapLogic.h). It paints the map through CMapRenderer on paint only,
// with the raster sources of the terrain folder (and online tiles when an
// address is chosen in Options), made when the window is first shown and
// again when the folder's tiles change. Use: the wheel and +/- zoom about the
// pointer (the centre cross when the pointer is away), a drag or the arrow
// keys pan, a click or Enter sets the location there (typed into the main
// window's input, and the request runs), the context menu (also the Menu key
// or Shift+F10, at the centre cross) sets Home there or turns the rotator
// there, C centres on the location, Escape closes. Below the map, the
// read-out of the position under the pointer, and a status line with why a
// layer or a tile could not be drawn, cut to the window's width with the
// whole text as its tool tip. The layers shown and the online address are
// kept in the settings; an address must be http or https.
#pragma once

#include "app/MapLogic.h"
#include "map/MapScene.h"

#include <QDialog>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class CMapRasterSources;
class CMapRenderer;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TFittedLabel;
class TMapCanvas;
class TVorlane;

class TMapForm : public QWidget, public CMapView
{
public:
  // Registers with the main window's logic, which it must not outlive, and
  // adds "Online map tiles..." to the main window's Options menu.
  explicit TMapForm(TVorlane& mainWindow);
  ~TMapForm() override;

  // The menu item's action: shows the window, the first time beside the main one.
  void ShowBeside(const QWidget& mainWindow);

  bool IsOnScreen() const override { return isVisible(); }
  void Repaint() override;
  void ShowReadOut(const CMapReadOut& readOut) override;
  void FolderChanged(const std::string& folder) override;

  // Turns the rotator to an azimuth, degrees; false with the reason.
  std::function<bool(double azimuth, std::string& why)> TurnRotator;

  // What the context menu's items and the keys do, at an image pixel.
  void SetLocationAt(double px, double py);
  void SetHomeAt(double px, double py);
  void TurnRotatorTo(double px, double py);
  // The context menu at an image pixel; null when it is not open.
  void OpenContextMenu(double px, double py);
  void SetLayer(EMapLayer layer, bool on);
  // The online tile address dialog (Options); it saves on OK.
  void OpenTilesDialog();

  // For tests.
  CMapLogic& Map() { return MapLogic; }
  TMapCanvas* Canvas = nullptr;
  QPushButton* ZoomInButton = nullptr;
  QPushButton* ZoomOutButton = nullptr;
  QPushButton* CentreButton = nullptr;
  QPushButton* LayersButton = nullptr;
  QMenu* LayersMenu = nullptr;
  QAction* LayerActions[MapLayerTable.size()] = {};
  QAction* TilesAction = nullptr; // in the main window's Options menu
  QMenu* ContextMenu = nullptr;
  QAction* SetLocationAction = nullptr;
  QAction* SetHomeAction = nullptr;
  QAction* TurnAction = nullptr;
  QAction* CentreAction = nullptr;
  QLineEdit* LocatorShown = nullptr;
  QLineEdit* GridShown = nullptr;
  QLineEdit* LatLonShown = nullptr;
  QLineEdit* HeightShown = nullptr;
  TFittedLabel* Status = nullptr;
  QDialog* TilesDialog = nullptr;
  QLineEdit* TilesEdit = nullptr;
  QLabel* TilesProblem = nullptr;
  // The problems the last paint met, each once.
  const std::vector<std::string>& Problems() const { return LastProblems; }

protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  friend class TMapCanvas;
  void Paint(QPainter& painter);
  void MakeSources();
  void ShowStatus();
  // A message of the last action, before the problems in the status line.
  void Say(const QString& message);

  TVorlane& Main;
  CMapLogic MapLogic;
  std::unique_ptr<CMapRenderer> Renderer; // made at the first paint
  std::unique_ptr<CMapRasterSources> Sources;
  std::string Folder;
  std::string OnlineTemplate;
  std::vector<std::string> LastProblems;
  QString Message;
  // The pixel the context menu acts on.
  double MenuX = 0.0;
  double MenuY = 0.0;
};

// The map itself: paints through the form and turns the mouse and the keys
// into the logic's moves.
class TMapCanvas : public QWidget
{
public:
  explicit TMapCanvas(TMapForm& form);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

private:
  TMapForm& Form;
  QPointF PressedAt;
  QPointF LastDrag;
  bool Pressed = false;
  bool Dragging = false;
  int WheelEighths = 0; // wheel turn not yet a whole step
};
