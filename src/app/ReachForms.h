// The windows "Sites from Home" and "Horizon" beside the main one, the Qt
// views of CSitesFromHomeLogic and CHorizonLogic (app/ReachLogic.h), which
// decide what is shown when. Sites from Home: a table of every site (range
// km, bearing degrees, verdict, worst clearance m and where, km), sorted by
// a click on a column's header or from the keyboard (Sort by, Descending),
// copied as CSV with Ctrl+C or its button. Horizon: THorizonPlot draws the
// horizon around Home with QPainter, Home at the centre, elevation rings
// labelled in degrees, N/E/S/W marked, the bearing to the location marked;
// the arrow keys (or the mouse) move a read-out cursor over the bearings.
// Both show progress with Cancel (or Recompute). Nothing here fails.
#pragma once

#include "app/ReachLogic.h"

#include <QObject>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class CVorlaneLogic;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMainWindow;
class QProgressBar;
class QPushButton;
class QTableWidget;
class TProfileForm;

// Progress bar and Cancel/Recompute, the status line: the part both share;
// also what both do as shown (brought up to date) and hidden (their place
// kept under placeKey), and Escape, which closes them.
class TReachPanel : public QObject
{
public:
  TReachPanel(QWidget& window, CReachFollower& logic, const char* placeKey);
  void ShowStatus(const std::string& words);
  void ShowProgress(int done, int total, bool busy);

  QLabel* Status = nullptr;
  QProgressBar* Progress = nullptr;
  QPushButton* CancelButton = nullptr; // "Cancel" while busy, else "Recompute"

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QWidget& Window;
  CReachFollower& Logic;
  const char* PlaceKey;
};

class TSitesFromHomeForm : public QWidget, public CSitesFromHomeView
{
public:
  TSitesFromHomeForm(const CProcessObjects& objects, CProfileOptionsSource options);
  ~TSitesFromHomeForm() override;

  CSitesFromHomeLogic& Logic() { return SitesLogic; }

  void ShowStatus(const std::string& words) override { Panel->ShowStatus(words); }
  void ShowProgress(int done, int total, bool busy) override { Panel->ShowProgress(done, total, busy); }
  bool IsOnScreen() const override { return isVisible(); }
  void ShowRows(const std::vector<CSiteReach>& rows, EReachColumn column, bool ascending) override;
  void SetClipboard(const std::string& text) override;

  TReachPanel* Panel = nullptr;
  QTableWidget* Table = nullptr;
  QComboBox* SortColumn = nullptr;
  QCheckBox* Descending = nullptr;
  QPushButton* CopyButton = nullptr;
  QAction* CopyAction = nullptr; // Ctrl+C

private:
  CSitesFromHomeLogic SitesLogic;
};

class THorizonPlot : public QWidget
{
public:
  explicit THorizonPlot(QWidget* parent);

  void SetHorizon(const CHorizon& horizon);
  void SetBearing(std::optional<double> bearing);
  // The radial under the read-out cursor, or -1.
  int Cursor() const { return CursorIndex; }
  QString ReadOut() const;
  // The labels drawn: elevation rings and N/E/S/W, with where.
  struct CLabel
  {
    QString Text;
    QRectF Box;
  };
  std::vector<CLabel> Labels() const;
  // Called whenever the read-out changes.
  std::function<void(const QString&)> ReadOutChanged;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

private:
  struct CRings;
  CRings Rings() const;
  void MoveCursor(int index);

  CHorizon Horizon;
  std::optional<double> Bearing;
  int CursorIndex = -1;
};

class THorizonForm : public QWidget, public CHorizonView
{
public:
  THorizonForm(const CProcessObjects& objects, CProfileOptionsSource options);
  ~THorizonForm() override;

  CHorizonLogic& Logic() { return HorizonLogic; }

  void ShowStatus(const std::string& words) override { Panel->ShowStatus(words); }
  void ShowProgress(int done, int total, bool busy) override { Panel->ShowProgress(done, total, busy); }
  bool IsOnScreen() const override { return isVisible(); }
  void ShowHorizon(const CHorizon& horizon) override;
  void ShowBearing(std::optional<double> bearing) override;

  TReachPanel* Panel = nullptr;
  THorizonPlot* Plot = nullptr;
  QLabel* ReadOut = nullptr;

private:
  CHorizonLogic HorizonLogic;
};

// The "Sites" and "Windows" menus of the main window's menu bar with the
// two windows they open; both hear every request and the Path Profile
// window's fields. Made after the profile menu and gone before it.
class TReachMenus : public QObject
{
public:
  TReachMenus(QMainWindow& window, CVorlaneLogic& logic, TProfileForm& profile);
  ~TReachMenus() override;

  QAction* SitesAction = nullptr;   // Ctrl+L
  QAction* HorizonAction = nullptr; // Ctrl+H
  TSitesFromHomeForm* Sites() const { return SitesForm.get(); }
  THorizonForm* Horizon() const { return HorizonForm.get(); }

private:
  QMainWindow& Window;
  CVorlaneLogic& Logic;
  std::unique_ptr<TSitesFromHomeForm> SitesForm;
  std::unique_ptr<THorizonForm> HorizonForm;
};
