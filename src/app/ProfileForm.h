// The "Path Profile" window beside the main one: the radio path profile
// (paths/Profile.h) from Home to the location of every conversion request,
// redrawn live. TProfilePlot draws one computed profile with QPainter:
// terrain with the earth bulge added as a filled polygon, the line of sight,
// the 60 % first Fresnel zone and the worst point, with axes in km and m or
// miles and feet; hovering (or the arrow keys, Home and End) shows distance,
// height and clearance at a point.
// TProfileForm adds the fields for the antenna heights (m), the frequency
// (MHz) and k, and the verdict in words. Failures are shown as words in the
// window: no Home, an invalid location, a field that is not a positive
// number (the field is marked), a tile header that cannot be read.
#pragma once

#include "app/RequestListener.h"
#include "locator/Locator.h"
#include "paths/Profile.h"

#include <QObject>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>

class CTerrainSources;
class CVorlaneLogic;
class CVorlaneWindow;
class QAction;
class QLabel;
class QLineEdit;
class QMainWindow;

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

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  // Shows the read-out of one sample, or none for -1.
  void ShowReadOut(int index);
  struct CScale;
  CScale Scale() const;
  int SampleAt(double x) const;

  CProfile Profile;
  bool Shown = false;
  bool Imperial = false;
  QString Words;
  QString Hover;
  int HoverSample = -1;
};

class TProfileForm : public QWidget, public CRequestListener
{
public:
  // units is the main window, asked which unit button is checked.
  explicit TProfileForm(const CVorlaneWindow& units);
  ~TProfileForm() override;

  void RequestDone(const CRecord& record, const CLocator* home) override;
  // Computes and draws again from the last request and the fields.
  void Recompute();

  // Named controls, for the tests.
  QLineEdit* HomeAntenna = nullptr;
  QLineEdit* OtherAntenna = nullptr;
  QLineEdit* Frequency = nullptr;
  QLineEdit* EarthFactor = nullptr;
  QLabel* Verdict = nullptr;
  TProfilePlot* Plot = nullptr;

protected:
  void showEvent(QShowEvent* event) override;

private:
  // Reads the fields, marking each that is not a positive number; false when any is not.
  bool ReadFields(CProfileOptions& options, QString& message);
  void Mark(QLineEdit* field, bool bad);
  void ShowWords(const QString& words);

  const CVorlaneWindow& Units;
  CLocator Location;
  std::optional<CLocator> Home;
  bool HaveRequest = false;
  std::unique_ptr<CTerrainSources> Terrain;
  std::string TerrainFolder; // the folder Terrain reads
  CProfile Profile;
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
