// TVorlane: the Qt main window. It owns the controls, turns their events into
// the handlers of CVorlaneLogic (every one through the logic's guard, so an
// error ends only that handler and shows in a "Vorlane" message box) and
// implements CVorlaneWindow for them. Texts from files are shown as plain text.
// Its menus have mnemonics, F10 (or a tap of Alt) puts the keyboard in the
// menu bar, and the shortcuts of its menus work from every window of the
// program (Path Profile, Details, Help, About) as from its own controls.
#pragma once

#include "app/VorlaneLogic.h"
#include "app/VorlaneWindow.h"

#include <QColor>
#include <QGroupBox>
#include <QListWidget>
#include <QMainWindow>

#include <map>
#include <memory>
#include <string>

class QAction;
class QKeyEvent;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTextBrowser;
class QWidget;
class TAbout;
class TProfileMenu;
class TReachMenus;
class TDetailsForm;
class TSkyForm;
class TMapForm;
class TRotatorMenu;
class TGpsLink;
class TLinksMenu;
class TSiteFilesMenu;

// The Home lamp: a small circle filled with one colour.
class THomeLamp : public QWidget
{
public:
  explicit THomeLamp(QWidget* parent);
  void SetFill(const QColor& fill);
  QColor GetFill() const { return Fill; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  static constexpr int LampSize = 10; // pixels
  QColor Fill;
};

// The results panel: its caption is shown exactly as given (an "&" is no
// keyboard mnemonic) and elided to the panel's width, with the whole caption
// in the tool tip then, so a long site name never widens the window.
class TCaptionPanel : public QGroupBox
{
public:
  TCaptionPanel(const QString& caption, const QString& hint);
  void SetCaption(const QString& caption);
  QString GetCaption() const { return Caption; }
  // The text the panel shows, "&" as written; elided when it does not fit.
  QString ShownCaption() const;
  // The layout's minimum alone: the caption gives way instead.
  QSize minimumSizeHint() const override;

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void ShowCaption();

  QString Caption;
  QString Hint;
};

// The site list: once a site is picked, one always stays picked (a Ctrl+click
// or Ctrl+Space on it, or a click below the last row, leaves it selected).
class TSiteListBox : public QListWidget
{
public:
  explicit TSiteListBox(QWidget* parent) : QListWidget(parent) {}

protected:
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event) const override;
};

class TVorlane : public QMainWindow, public CVorlaneWindow
{
public:
  TVorlane(CProcessObjects& objects, const std::string& startupHelpFile);
  ~TVorlane() override;

  // The About box lives beside the window, made by the application.
  void SetAboutBox(TAbout* about);

  std::string GetEditText(EEdit edit) const override;
  void SetEditText(EEdit edit, const std::string& text) override;
  void SetCaption(ECaption control, const std::string& caption) override;
  void SetToolTip(EEdit edit, const std::string& text) override;
  int GetFormatIndex() const override { return FormatIndex; }
  void SetFormatIndex(int index) override;
  int GetSitesIndex() const override;
  void AppendSite(const std::string& name) override;
  bool IsShown(EShown control) const override;
  void SetShown(EShown control, bool shown) override;
  bool IsChecked(ERadio button) const override;
  void SetLamp(ELamp fill) override;
  void ShowMessage(const std::string& message) override;
  void OpenHelp(const std::string& fileName) override;
  bool IsOstn15Checked() const override;
  void SetOstn15Item(bool enabled, bool checked, const std::string& toolTip) override;

  CVorlaneLogic& Logic() { return VorlaneLogic; }

  // Named controls, for the tests that drive the window as a user would.
  TCaptionPanel* ResultPanel = nullptr;
  QGroupBox* InputPanel = nullptr;
  QGroupBox* HomePanel = nullptr;
  QLineEdit* LatLonField = nullptr;
  QLineEdit* Height = nullptr;
  QLineEdit* OS6 = nullptr;
  QLineEdit* Easting = nullptr;
  QLineEdit* Northing = nullptr;
  QLineEdit* Maid8 = nullptr;
  QRadioButton* Imperial = nullptr;
  QRadioButton* Metric = nullptr;
  QLineEdit* BaseLocator = nullptr;
  QComboBox* FORMAT = nullptr;
  QLabel* LatLonLabel = nullptr;
  QPushButton* SetHome = nullptr;
  QLabel* HeightLabel = nullptr;
  QLabel* HomeLatLon = nullptr;
  QLabel* HomeHeight = nullptr;
  THomeLamp* HomeLamp = nullptr;
  TSiteListBox* Sites = nullptr;
  QLabel* Range = nullptr;
  QLabel* Bearing = nullptr;
  QLabel* BackBearing = nullptr;
  QAction* About1 = nullptr;
  QAction* Help1 = nullptr;
  QAction* DetailsItem = nullptr;
  QAction* SkyItem = nullptr;
  QAction* MapItem = nullptr;
  QAction* MenuBarKey = nullptr; // F10: the keyboard into the menu bar
  // The actions whose shortcuts work from every window of the program.
  QList<QAction*> SharedActions;
  QAction* Ostn15Item = nullptr; // checked state kept in QSettings
  QLabel* Ostn15Mark = nullptr;
  QWidget* HelpWindow = nullptr;
  QTextBrowser* HelpText = nullptr;
  TRotatorMenu* Rotator = nullptr;
  TGpsLink* Gps = nullptr;
  TLinksMenu* Links = nullptr; // the UDP links, in the Options menu
  TSiteFilesMenu* SiteFiles = nullptr; // Import and Export sites

protected:
  bool event(QEvent* event) override;
  // The first showing centres the window on its screen, puts the focus on
  // the first result field and counts as the first activation, which a
  // window system without a window manager never sends.
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // A design size (pixels at 96 dpi with the original 8-point font) scaled
  // by the real font's line height.
  int Scaled(int design) const;
  void BuildInputPanel();
  void BuildResultPanel();
  void BuildHomePanel();
  void BuildMenu();
  // Puts the keyboard in the menu bar at its first item.
  void EnterMenuBar();
  // The shared shortcuts in another window of the program.
  void ShareShortcuts(QWidget& window);
  // The OSTN15 item as the user last left it.
  void StartOstn15();
  void ConnectEvents();
  void SetTabOrder();
  // Tab enters the unit pair at its checked button, and leaves it.
  void KeepUnitTabStop();
  // Typed small letters become capitals as they are typed, so the edit's
  // undo history keeps them; false when the key is left to the edit.
  bool TypeInCapitals(QKeyEvent* key);
  QLineEdit* Edit(EEdit edit) const;
  QWidget* ShownControl(EShown control) const;
  void Run(void (CVorlaneLogic::*handler)());

  CVorlaneLogic VorlaneLogic;
  // After the logic, so that it goes first: it listens to the logic.
  std::unique_ptr<TDetailsForm> Details;
  std::unique_ptr<TSkyForm> Sky;
  std::unique_ptr<TMapForm> Map;

public:
  // After the logic, so gone before it: its window listens to the logic.
  std::unique_ptr<TProfileMenu> Profile;
  // After the profile menu, so gone before it: its windows read its fields.
  std::unique_ptr<TReachMenus> Reach;

private:
  TAbout* About = nullptr;
  int FormatIndex = -1;
  int SitesRowBeforePress = -1;
  bool SkipNextChange = false;
  bool ShownBefore = false;
  bool EnterBarOnActivation = false;
};
