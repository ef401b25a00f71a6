// The "Path Profile" window beside the main one: the radio path profile
// (paths/Profile.h) from Home to the location of every conversion request,
// redrawn live. TProfilePlot draws one computed profile with QPainter:
// terrain with the earth bulge added as a filled polygon, the line of sight,
// the 60 % first Fresnel zone and the worst point, with axes in km and m or
// miles and feet whose labels are laid out clear of each other and of the
// edges; hovering (or the arrow keys, Home and End, with a focus frame while
// it has the keyboard) shows distance, height and clearance at a point.
// TProfileForm adds the fields for the antenna heights (m or ft), the frequency
// (MHz) and k, and the verdict in words: the Qt view of CProfileLogic
// (app/ProfileLogic.h), which decides what is shown when, refusals included.
#pragma once

#include "app/ProfileLogic.h"
#include "app/ProfileView.h"
#include "paths/Profile.h"

#include <QObject>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class CProcessObjects;
class CVorlaneLogic;
class CVorlaneWindow;
class QAction;
class QLabel;
class QLineEdit;
class QMainWindow;
class QPainter;

class TProfilePlot : public QWidget
{
public:
  explicit TProfilePlot(QWidget* parent);

  // A profile to draw, or none with the words to show instead.
  void SetProfile(const CProfile& profile, bool imperial);
  void SetWords(const QString& words);
  bool HasProfile() const { return Shown; }
  const CProfile& GetProfile() const { return Profile; }
  QString GetWords() const { return Words; }
  // The read-out of the point under the mouse; empty when it is off the plot.
  QString HoverText() const { return Hover; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // Every text drawn around the plot (tick labels, axis titles) and where.
  struct CAxisText
  {
    QString Text;
    QRectF Box;
    bool Title = false; // an axis title; the height axis's is drawn upright
  };
  std::vector<CAxisText> AxisTexts() const;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void PaintFocusFrame(QPainter& painter);
  // Shows the read-out of one sample, or none for -1.
  void ShowReadOut(int index);
  struct CScale;
  CScale Scale() const;
  // The ticks of both axes and the drawing area that leaves room for them.
  struct CAxes;
  CAxes Axes() const;
  int SampleAt(double x) const;

  CProfile Profile;
  bool Shown = false;
  bool Imperial = false;
  QString Words;
  QString Hover;
  int HoverSample = -1;
};

class TProfileForm : public QWidget, public CProfileView
{
public:
  // units is the main window, asked which unit button is checked; objects
  // holds the terrain folder.
  TProfileForm(const CVorlaneWindow& units, const CProcessObjects& objects);
  ~TProfileForm() override;

  // Hears the main window's requests.
  CProfileLogic& Logic() { return ProfileLogic; }

  std::string GetEditText(EProfileEdit edit) const override;
  void SetEditText(EProfileEdit edit, const std::string& text) override;
  void SetHeightUnit(bool feet) override;
  void MarkEdit(EProfileEdit edit, bool bad) override;
  void SetVerdict(const std::string& text) override;
  void ShowProfile(const CProfile& profile, bool imperial) override;
  void ShowWords(const std::string& words) override;
  bool IsOnScreen() const override { return isVisible(); }

  // Named controls, for the tests.
  QLineEdit* HomeAntenna = nullptr;
  QLineEdit* OtherAntenna = nullptr;
  QLineEdit* Frequency = nullptr;
  QLineEdit* EarthFactor = nullptr;
  QLabel* HomeAntennaCaption = nullptr;
  QLabel* OtherAntennaCaption = nullptr;
  QLabel* Verdict = nullptr;
  TProfilePlot* Plot = nullptr;

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  QLineEdit* Edit(EProfileEdit edit) const;

  CProfileLogic ProfileLogic;
};

// The "Path Profile" item of the main window's menu bar and the window it
// opens, which hears every request from now on; made after the logic and
// gone before it.
class TProfileMenu : public QObject
{
public:
  TProfileMenu(QMainWindow& window, const CVorlaneWindow& units, CVorlaneLogic& logic);
  ~TProfileMenu() override;

  // Shows the profile window beside the main one.
  void Open();
  QAction* Action = nullptr;
  TProfileForm* Form() const { return ProfileForm.get(); }

private:
  QMainWindow& Window;
  CVorlaneLogic& Logic;
  std::unique_ptr<TProfileForm> ProfileForm;
};
