/*
 * Builds the Sky window: a time field and an elevation box feed CSkyLogic, which writes back
 * through ShowSky, and two rotator buttons aim at the moon through the TurnRotator callback.
 * SkyLogic is registered with CVorlaneLogic here and removed in the destructor. The minute timer
 * runs only while the window is shown, and the Track timer repeats AimAtMoon while Track the moon
 * is checked. The window's place is stored under one settings key when the program hides it or
 * when it is destroyed while visible.
 */
#include "app/SkyForm.h"

#include "app/RotatorMenu.h"
#include "app/RotatorStatus.h"
#include "app/SideWindow.h"
#include "rotator/RotatorBearing.h"
#include "app/VorlaneLogic.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace
{
// The key under which ShowBeside, hideEvent and the destructor store the window's place.
const char* const PlaceKey = "sky";
constexpr int MinuteMs = 60 * 1000;

QLabel* TextLabel(QWidget* parent)
{
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  // Wrapped rather than cut when the window is narrowed beside the main one.
  label->setWordWrap(true);
  return label;
}
} // namespace

TSkyForm::TSkyForm(QWidget* mainWindow, CVorlaneLogic& logic)
  : QWidget(mainWindow, Qt::Window), Logic(logic)
{
  setWindowTitle(tr("Sky"));
  setObjectName("Sky");
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  form->setRowWrapPolicy(QFormLayout::WrapLongRows);
  TimeEdit = new QLineEdit(this);
  TimeEdit->setPlaceholderText(tr("now"));
  TimeEdit->setToolTip(tr("Empty for now, or a UTC time: 2026-03-20T06:04Z"));
  TimeEdit->setMinimumWidth(FieldWidthFor(*TimeEdit, QStringLiteral("2026-03-20T06:04:12Z")));
  auto* timeLabel = new QLabel(tr("&Time (UTC)"), this);
  timeLabel->setTextFormat(Qt::PlainText);
  timeLabel->setBuddy(TimeEdit);
  form->addRow(timeLabel, TimeEdit);
  TimeShown = TextLabel(this);
  auto* shownLabel = new QLabel(tr("Shown for"), this);
  shownLabel->setTextFormat(Qt::PlainText);
  form->addRow(shownLabel, TimeShown);
  ElevationEdit = new QDoubleSpinBox(this);
  ElevationEdit->setLocale(QLocale::c()); // numbers without the user's decimal comma
  // The box allows 0 to 60 degrees, a narrower range than the -90 to 90 that SetMoonElevation
  // accepts.
  ElevationEdit->setRange(0.0, 60.0);
  ElevationEdit->setDecimals(1);
  ElevationEdit->setSuffix(tr(" deg"));
  ElevationEdit->setValue(DefaultMoonWindowElevationDeg);
  auto* elevationLabel = new QLabel(tr("Mutual moon &above"), this);
  elevationLabel->setTextFormat(Qt::PlainText);
  elevationLabel->setBuddy(ElevationEdit);
  form->addRow(elevationLabel, ElevationEdit);
  layout->addLayout(form);

  auto* ends = new QGridLayout;
  auto* homeBox = new QGroupBox(tr("Home"), this);
  (new QVBoxLayout(homeBox))->addWidget(HomeShown = TextLabel(homeBox));
  auto* locationBox = new QGroupBox(tr("Location"), this);
  (new QVBoxLayout(locationBox))->addWidget(LocationShown = TextLabel(locationBox));
  ends->addWidget(homeBox, 0, 0);
  ends->addWidget(locationBox, 1, 0);
  layout->addLayout(ends);
  auto* mutualBox = new QGroupBox(tr("Mutual moon window"), this);
  (new QVBoxLayout(mutualBox))->addWidget(MutualShown = TextLabel(mutualBox));
  layout->addWidget(mutualBox);
  auto* rotatorBox = new QGroupBox(tr("Rotator"), this);
  auto* rotatorLayout = new QGridLayout(rotatorBox);
  TurnMoon = new QPushButton(tr("Turn to the &moon"), rotatorBox);
  TrackMoon = new QPushButton(tr("Trac&k the moon"), rotatorBox);
  TrackMoon->setCheckable(true);
  RotatorShown = TextLabel(rotatorBox);
  // One above the other: the window stays as narrow as its texts.
  rotatorLayout->addWidget(TurnMoon, 0, 0);
  rotatorLayout->addWidget(TrackMoon, 1, 0);
  rotatorLayout->addWidget(RotatorShown, 2, 0);
  layout->addWidget(rotatorBox);
  layout->addStretch(1);
  Track = new QTimer(this);
  Track->setInterval(MoonTrackInterval);
  // Timer steps pass tracking = true, so they send only a move past the turn threshold.
  connect(Track, &QTimer::timeout, this, [this] { AimAtMoon(true); });
  connect(TurnMoon, &QPushButton::clicked, this, [this] { AimAtMoon(false); });
  connect(TrackMoon, &QPushButton::toggled, this, [this](bool on) {
    // Forgetting the last send on every toggle means the first aim after tracking starts always
    // sends, because the gap check needs an earlier send to compare against.
    LastSent.reset();
    if (!on)
    {
      Track->stop();
      RotatorShown->setText(tr("Tracking stopped"));
      return;
    }
    Track->start();
    // Aims once at the start instead of waiting the first MoonTrackInterval (30 s).
    AimAtMoon(true);
  });

  // Each keystroke in the time field: a time that reads takes effect, one
  // that does not says why in the line below.
  connect(TimeEdit, &QLineEdit::textChanged, this,
          [this](const QString& text) { SkyLogic.SetTime(text.trimmed().toStdString()); });
  connect(ElevationEdit, &QDoubleSpinBox::valueChanged, this,
          [this](double value) { SkyLogic.SetMoonElevation(value); });
  Minute = new QTimer(this);
  Minute->setInterval(MinuteMs);
  // MinuteTick refreshes only when no time is typed, so a typed time stays fixed.
  connect(Minute, &QTimer::timeout, this, [this] { SkyLogic.MinuteTick(); });

  auto* close = new QAction(this);
  close->setShortcut(QKeySequence(Qt::Key_Escape));
  connect(close, &QAction::triggered, this, &QWidget::close);
  addAction(close);
  KeepWrappedTextsWhole(*this);
  // CVorlaneLogic keeps a reference to SkyLogic until the destructor removes it.
  Logic.AddListener(SkyLogic);
}

TSkyForm::~TSkyForm()
{
  // A hidden window has already stored its place in hideEvent, so only a visible one stores it
  // here.
  if (isVisible())
    KeepPlace(*this, QString::fromLatin1(PlaceKey));
  Logic.RemoveListener(SkyLogic);
}

void TSkyForm::ShowSky(const CSkyTexts& texts)
{
  TimeShown->setText(QString::fromStdString(texts.Time));
  HomeShown->setText(QString::fromStdString(texts.Home));
  LocationShown->setText(QString::fromStdString(texts.Location));
  MutualShown->setText(QString::fromStdString(texts.Mutual));
}

void TSkyForm::AimAtMoon(bool tracking)
{
  CSkyPlace moon;
  std::string why;
  // Missing Home is checked before the horizon, and both return before TurnRotator is called or
  // Track is unchecked, so tracking keeps running and retries on the next step.
  if (!SkyLogic.MoonFromHome(moon))
    why = "no Home: set Home first";
  else if (moon.ElevationDeg < 0.0)
    why = "the moon is below the horizon at Home (elevation " + RotatorDegrees(moon.ElevationDeg) + ")";
  if (!why.empty())
  {
    RotatorShown->setText(tr("Moon not sent: %1").arg(QString::fromStdString(why)));
    return;
  }
  const double threshold = RotatorTurnThreshold();
  // Only a tracking step is skipped, and only when both the azimuth gap and the elevation gap are
  // under the threshold; a click on Turn to the moon always sends.
  if (tracking && LastSent && AzimuthGap(LastSent->first, moon.AzimuthDeg) < threshold &&
      std::fabs(LastSent->second - moon.ElevationDeg) < threshold)
    return;
  if (!TurnRotator || !TurnRotator(moon.AzimuthDeg, moon.ElevationDeg, why))
  {
    // Tracking ends; the reason is what stays shown.
    if (TrackMoon->isChecked())
      TrackMoon->setChecked(false);
    RotatorShown->setText(tr("Moon not sent: %1").arg(QString::fromStdString(why)));
    return;
  }
  // The moon's values are stored as computed, not in the RotatorBearing form shown in the message
  // below.
  LastSent = std::make_pair(moon.AzimuthDeg, moon.ElevationDeg);
  RotatorShown->setText(tr("Sent: the moon at azimuth %1, elevation %2")
                            .arg(QString::fromStdString(RotatorDegrees(RotatorBearing(moon.AzimuthDeg))),
                                 QString::fromStdString(RotatorDegrees(RotatorBearing(moon.ElevationDeg)))));
}

void TSkyForm::showEvent(QShowEvent* event)
{
  QWidget::showEvent(event);
  Minute->start();
  // Refreshes at once, so the texts never wait up to a minute for the first tick.
  SkyLogic.Shown();
}

void TSkyForm::hideEvent(QHideEvent* event)
{
  QWidget::hideEvent(event);
  Minute->stop();
  // A hide from the window system, such as minimising, does not store the place; only a hide or
  // close done by the program does.
  if (!event->spontaneous())
    KeepPlace(*this, QString::fromLatin1(PlaceKey));
}

void TSkyForm::keyPressEvent(QKeyEvent* event)
{
  // Only a plain Escape closes; with a modifier held the key goes to QWidget's own handling.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
  {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TSkyForm::ShowBeside(const QWidget& mainWindow)
{
  ::ShowBeside(*this, mainWindow, QString::fromLatin1(PlaceKey));
}
