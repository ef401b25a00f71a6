/*
 * Provides the Qt windows for Sites from Home and Horizon, and the menu items that open them. Each
 * form owns its logic, built with itself as the view and a poster that queues background results
 * onto the window's thread. Each form also owns a TReachPanel, whose status line, progress bar and
 * Recompute/Cancel button drive that logic. The panel refreshes the logic each time the window is
 * shown and keeps its place when code hides it. The sites form fills a sortable table and copies
 * it as CSV; the horizon form draws a polar plot with elevation rings and a cursor moved by mouse
 * or keys. TReachMenus creates both forms, feeds them the profile window's current options,
 * registers their logics with the main logic and removes them on destruction.
 */
#include "app/ReachForms.h"

#include "app/BarMenu.h"

#include "app/PlotAxes.h"
#include "app/ProfileForm.h"
#include "app/SideWindow.h"
#include "app/VorlaneLogic.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
// Keys under which ShowBeside and KeepPlace store each window's place.
const char* const SitesPlaceKey = "sitesFromHome";
const char* const HorizonPlaceKey = "horizon";
constexpr int PlotSide = 420;
constexpr int PlotMinSide = 220;
constexpr int PlotMargin = 8;
// The number of rings aimed for when AxisTickStep picks the ring spacing.
constexpr int RingTickTarget = 4;
constexpr int FocusFrameWidth = 2;
constexpr int CursorDotRadius = 4;
// Arrow keys move a bearing; Page keys ten.
constexpr int PageRadials = 10;
constexpr double DegToRad = std::numbers::pi / 180.0;

const QColor TerrainFill(150, 120, 80, 160);
const QColor HorizonLine(90, 60, 20);
const QColor RingLine(170, 170, 170);
const QColor LevelRing(40, 110, 220);
const QColor BearingLine(200, 30, 30);
const QColor CursorLine(0, 120, 0);

// Qt calls the function later on this window's thread; dropped if it is gone.
CBackgroundJob::CPoster PosterFor(QObject* window)
{
  return [window](std::function<void()> call) {
    QMetaObject::invokeMethod(window, std::move(call), Qt::QueuedConnection);
  };
}

QString Text(const std::string& text) { return QString::fromStdString(text); }

void CloseOnEscape(QWidget& window)
{
  // The action is owned by the window, and its default window-wide shortcut context lets Escape
  // close it from any child.
  auto* close = new QAction(&window);
  close->setShortcut(QKeySequence(Qt::Key_Escape));
  QObject::connect(close, &QAction::triggered, &window, &QWidget::close);
  window.addAction(close);
}

// The order must match EReachColumn: column indices, combo box indices and sort columns are cast
// between each other.
const char* const ColumnTitles[ReachColumnCount] = {
    "Name", "Range (km)", "Bearing (\u00B0)", "Verdict", "Worst clearance (m)", "At (km)"};
} // namespace

TReachPanel::TReachPanel(QWidget& window, CReachFollower& logic, const char* placeKey)
  : QObject(&window), Window(window), Logic(logic), PlaceKey(placeKey)
{
  Status = new QLabel(&window);
  Status->setTextFormat(Qt::PlainText);
  Status->setWordWrap(true);
  Progress = new QProgressBar(&window);
  // Range 0 to 1 at value 0 shows an empty bar until the first ShowProgress.
  Progress->setRange(0, 1);
  Progress->setValue(0);
  CancelButton = new QPushButton(tr("&Recompute"), &window);
  // One button serves two roles: it cancels a running job and otherwise recomputes. ShowProgress
  // keeps its label in step.
  connect(CancelButton, &QPushButton::clicked, this, [this, &logic] {
    if (logic.Busy())
      logic.Cancel();
    else
      logic.Recompute();
  });
  CloseOnEscape(window);
  window.installEventFilter(this);
}

bool TReachPanel::eventFilter(QObject* watched, QEvent* event)
{
  // Each Show refreshes the logic. Only a hide caused by the program, such as close(), keeps the
  // place; spontaneous hides from the window system, such as minimising, do not.
  if (watched == &Window && event->type() == QEvent::Show)
    Logic.Refresh();
  else if (watched == &Window && event->type() == QEvent::Hide && !event->spontaneous())
    KeepPlace(Window, QString::fromLatin1(PlaceKey));
  return QObject::eventFilter(watched, event);
}

void TReachPanel::ShowStatus(const std::string& words) { Status->setText(Text(words)); }

void TReachPanel::ShowProgress(int done, int total, bool busy)
{
  // A total of 0 would give an empty range, so the range becomes 0 to 1: empty while busy, full
  // when idle. Example: done 3 of 10 shows 30 %.
  Progress->setRange(0, std::max(total, 1));
  Progress->setValue(total > 0 ? done : (busy ? 0 : 1));
  CancelButton->setText(busy ? tr("&Cancel") : tr("&Recompute"));
}

TSitesFromHomeForm::TSitesFromHomeForm(const CProcessObjects& objects,
                                       CProfileOptionsSource options)
  : QWidget(nullptr), SitesLogic(*this, objects, std::move(options), PosterFor(this))
{
  setWindowTitle(tr("Sites from Home"));
  Panel = new TReachPanel(*this, SitesLogic, SitesPlaceKey);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Panel->Status);
  auto* controls = new QHBoxLayout;
  controls->addWidget(Panel->Progress, 1);
  controls->addWidget(Panel->CancelButton);
  layout->addLayout(controls);

  auto* sorting = new QHBoxLayout;
  // The ampersand and the buddy make Alt+B move the focus to the combo box.
  auto* sortCaption = new QLabel(tr("Sort &by"), this);
  SortColumn = new QComboBox(this);
  for (const char* title : ColumnTitles)
    SortColumn->addItem(QString::fromUtf8(title));
  sortCaption->setBuddy(SortColumn);
  Descending = new QCheckBox(tr("&Descending"), this);
  CopyButton = new QPushButton(tr("C&opy as CSV"), this);
  sorting->addWidget(sortCaption);
  sorting->addWidget(SortColumn);
  sorting->addWidget(Descending);
  sorting->addStretch(1);
  sorting->addWidget(CopyButton);
  layout->addLayout(sorting);

  Table = new QTableWidget(0, ReachColumnCount, this);
  for (int c = 0; c < ReachColumnCount; ++c)
    Table->setHorizontalHeaderItem(c, new QTableWidgetItem(QString::fromUtf8(ColumnTitles[c])));
  Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Table->setSelectionBehavior(QAbstractItemView::SelectRows);
  Table->verticalHeader()->setVisible(false);
  Table->horizontalHeader()->setSectionsClickable(true);
  // The sort indicator stays hidden until the first ShowRows reports the logic's actual order.
  Table->horizontalHeader()->setSortIndicatorShown(false);
  Table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  Table->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(Table, 1);

  // A header click passes only the column; the direction is left to SortBy.
  connect(Table->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int column) { SitesLogic.SortBy(static_cast<EReachColumn>(column)); });
  // The combo box and the check box both sort with an explicit direction taken from the check box.
  auto sortFromKeys = [this] {
    SitesLogic.SortBy(static_cast<EReachColumn>(SortColumn->currentIndex()),
                      !Descending->isChecked());
  };
  connect(SortColumn, &QComboBox::currentIndexChanged, this, sortFromKeys);
  connect(Descending, &QCheckBox::toggled, this, sortFromKeys);
  CopyAction = new QAction(tr("Copy as CSV"), this);
  CopyAction->setShortcut(QKeySequence::Copy);
  // Ctrl+C copies only while the focus is inside this window, so it does not take the shortcut
  // from other windows.
  CopyAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  addAction(CopyAction);
  connect(CopyAction, &QAction::triggered, this, [this] { SitesLogic.Copy(); });
  connect(CopyButton, &QPushButton::clicked, this, [this] { SitesLogic.Copy(); });
  setTabOrder(Panel->CancelButton, SortColumn);
  setTabOrder(SortColumn, Descending);
  setTabOrder(Descending, CopyButton);
  setTabOrder(CopyButton, Table);
  // Starts at least 560 by 360 pixels, larger if the layout asks for more.
  resize(sizeHint().expandedTo(QSize(560, 360)));
}

TSitesFromHomeForm::~TSitesFromHomeForm() = default;

void TSitesFromHomeForm::ShowRows(const std::vector<CSiteReach>& rows, EReachColumn column,
                                  bool ascending)
{
  // Every cell is made afresh on each call; the table takes ownership of the items it is given.
  Table->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    for (int c = 0; c < ReachColumnCount; ++c)
    {
      const auto col = static_cast<EReachColumn>(c);
      auto* item = new QTableWidgetItem(Text(ReachCellText(rows[static_cast<std::size_t>(r)], col)));
      // Numbers are right-aligned; the name and verdict columns are left-aligned.
      const bool number = col != EReachColumn::Name && col != EReachColumn::Verdict;
      item->setTextAlignment(number ? Qt::AlignRight | Qt::AlignVCenter
                                    : Qt::AlignLeft | Qt::AlignVCenter);
      Table->setItem(r, c, item);
    }
  // Wide enough for every column whole, as far as the screen allows.
  const int needed = Table->horizontalHeader()->length() + 2 * Table->frameWidth() +
                     Table->verticalScrollBar()->sizeHint().width() + layout()->contentsMargins().left() +
                     layout()->contentsMargins().right();
  if (width() < needed && screen() != nullptr)
    resize(std::min(needed, screen()->availableGeometry().width()), height());
  // The blockers stop the combo box and the check box from firing sortFromKeys while they are set
  // to the logic's order, which would sort again.
  const QSignalBlocker quietColumn(SortColumn);
  const QSignalBlocker quietOrder(Descending);
  SortColumn->setCurrentIndex(static_cast<int>(column));
  Descending->setChecked(!ascending);
  Table->horizontalHeader()->setSortIndicatorShown(true);
  Table->horizontalHeader()->setSortIndicator(static_cast<int>(column),
                                              ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TSitesFromHomeForm::SetClipboard(const std::string& text)
{
  QApplication::clipboard()->setText(Text(text));
}

// Maps elevation to distance from the centre: Top lies at the centre and Bottom on the outer ring,
// so higher elevations sit nearer the middle.
struct THorizonPlot::CRings
{
  QPointF Centre;
  double Radius = 0.0;
  double Top = 0.0;    // elevation at the centre, degrees
  double Bottom = 0.0; // at the outer ring
  std::vector<double> Values;
  int Decimals = 0;

  double At(double elevation) const
  {
    // Example: with Top 6, Bottom -2 and Radius 200, elevation 0 lies at 200 × 6/8 = 150.
    // Elevations out of range are clamped onto the centre or the outer ring. Rings() always makes
    // Top greater than Bottom, so the division is never by zero.
    return Radius * std::clamp((Top - elevation) / (Top - Bottom), 0.0, 1.0);
  }
  QPointF Point(double azimuth, double elevation) const
  {
    const double r = At(elevation);
    // Azimuth runs clockwise from north. x uses sin and y subtracts cos because screen y grows
    // downward, so 90° points right.
    return {Centre.x() + r * std::sin(azimuth * DegToRad),
            Centre.y() - r * std::cos(azimuth * DegToRad)};
  }
};

THorizonPlot::THorizonPlot(QWidget* parent) : QWidget(parent)
{
  // StrongFocus lets the plot take key presses, and mouse tracking sends moves without a pressed
  // button.
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setAccessibleName(tr("Horizon plot"));
}

QSize THorizonPlot::sizeHint() const { return {PlotSide, PlotSide}; }
QSize THorizonPlot::minimumSizeHint() const { return {PlotMinSide, PlotMinSide}; }

void THorizonPlot::SetHorizon(const CHorizon& horizon)
{
  Horizon = horizon;
  // The cursor is clamped into the new radial count, or set to -1 when there are none; the
  // read-out label is then updated.
  CursorIndex = Horizon.Radials.empty() ? -1 : std::clamp(CursorIndex, 0, static_cast<int>(Horizon.Radials.size()) - 1);
  if (ReadOutChanged)
    ReadOutChanged(ReadOut());
  update();
}

void THorizonPlot::SetBearing(std::optional<double> bearing)
{
  Bearing = bearing;
  update();
}

QString THorizonPlot::ReadOut() const
{
  if (CursorIndex < 0)
    return {};
  return Text(HorizonReadOut(Horizon.Radials[static_cast<std::size_t>(CursorIndex)]));
}

THorizonPlot::CRings THorizonPlot::Rings() const
{
  CRings rings;
  const QFontMetrics metrics = fontMetrics();
  // Room for N/E/S/W outside the outer ring.
  const double room = metrics.height() + PlotMargin;
  rings.Centre = QRectF(rect()).center();
  rings.Radius = std::max(1.0, std::min(width(), height()) / 2.0 - room);
  // Starting both bounds at 0 keeps the 0° level inside the range, so its ring is always drawn.
  double low = 0.0;
  double high = 0.0;
  for (const CHorizonRadial& radial : Horizon.Radials)
  {
    low = std::min(low, radial.ElevationDeg);
    high = std::max(high, radial.ElevationDeg);
  }
  // A span of at least 0.1° keeps a flat horizon from asking for a zero step.
  const double step = AxisTickStep(std::max(high - low, 0.1), RingTickTarget);
  rings.Bottom = std::floor(low / step) * step;
  // One extra step above the highest point leaves open sky at the centre. Example with a step of
  // 2: low -1.3 and high 4.2 give Bottom -2 and Top 8.
  rings.Top = std::ceil(high / step) * step + step;
  rings.Values = AxisTicks(rings.Bottom, rings.Top, step);
  rings.Decimals = AxisTickDecimals(step);
  return rings;
}

std::vector<THorizonPlot::CLabel> THorizonPlot::Labels() const
{
  const CRings rings = Rings();
  const QFontMetrics metrics = fontMetrics();
  std::vector<CLabel> labels;
  // The rings along the north-east diagonal, clear of the cardinal marks.
  for (double value : rings.Values)
  {
    // The Top value is a point at the centre, so it gets no label.
    if (value >= rings.Top)
      continue;
    const QString text = Text(AxisTickText(value, rings.Decimals)) + QStringLiteral("\u00B0");
    const QPointF at = rings.Point(45.0, value);
    const QRectF box(at.x() + 2, at.y() - metrics.height(), metrics.horizontalAdvance(text) + 2,
                     metrics.height());
    labels.push_back({text, box});
  }
  const char* const marks[] = {"N", "E", "S", "W"};
  for (int i = 0; i < 4; ++i)
  {
    const QString text = QString::fromLatin1(marks[i]);
    const double azimuth = i * 90.0;
    // The marks sit half a line height plus 2 pixels outside the outer ring, centred on their
    // spokes.
    const double r = rings.Radius + metrics.height() / 2.0 + 2;
    const QPointF at(rings.Centre.x() + r * std::sin(azimuth * DegToRad),
                     rings.Centre.y() - r * std::cos(azimuth * DegToRad));
    const double w = metrics.horizontalAdvance(text) + 2;
    labels.push_back({text, QRectF(at.x() - w / 2, at.y() - metrics.height() / 2.0, w, metrics.height())});
  }
  return labels;
}

void THorizonPlot::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), palette().color(QPalette::Base));
  const CRings rings = Rings();
  if (!Horizon.Radials.empty())
  {
    // The terrain: between the horizon line and the outer ring.
    QPolygonF line;
    for (const CHorizonRadial& radial : Horizon.Radials)
      line << rings.Point(radial.AzimuthDeg, radial.ElevationDeg);
    // With odd-even filling, the disc minus the horizon polygon fills only the area between the
    // horizon line and the outer ring, which is the ground below the horizon.
    QPainterPath ground;
    ground.addEllipse(rings.Centre, rings.Radius, rings.Radius);
    ground.addPolygon(line);
    ground.closeSubpath();
    ground.setFillRule(Qt::OddEvenFill);
    painter.fillPath(ground, TerrainFill);
    painter.setPen(QPen(HorizonLine, 2));
    painter.drawPolygon(line);
  }
  painter.setBrush(Qt::NoBrush);
  for (double value : rings.Values)
  {
    // The 0° ring is drawn in blue and thicker than the others.
    painter.setPen(QPen(value == 0.0 ? LevelRing : RingLine, value == 0.0 ? 1.5 : 1.0));
    const double r = rings.At(value);
    painter.drawEllipse(rings.Centre, r, r);
  }
  painter.setPen(QPen(RingLine, 1.0, Qt::DotLine));
  // Dotted spokes run from the centre to the outer ring at N, E, S and W.
  for (int i = 0; i < 4; ++i)
    painter.drawLine(rings.Centre, rings.Point(i * 90.0, rings.Bottom));
  painter.setPen(palette().color(QPalette::Text));
  for (const CLabel& label : Labels())
    painter.drawText(label.Box, Qt::AlignCenter, label.Text);
  if (Bearing)
  {
    painter.setPen(QPen(BearingLine, 2, Qt::DashLine));
    painter.drawLine(rings.Centre, rings.Point(*Bearing, rings.Bottom));
  }
  if (CursorIndex >= 0)
  {
    const CHorizonRadial& radial = Horizon.Radials[static_cast<std::size_t>(CursorIndex)];
    painter.setPen(QPen(CursorLine, 1));
    painter.drawLine(rings.Centre, rings.Point(radial.AzimuthDeg, rings.Bottom));
    painter.setBrush(CursorLine);
    painter.drawEllipse(rings.Point(radial.AzimuthDeg, radial.ElevationDeg), CursorDotRadius,
                        CursorDotRadius);
  }
  // The frame is inset by one pixel so the 2-pixel pen stays inside the widget.
  if (hasFocus())
  {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(palette().color(QPalette::Highlight), FocusFrameWidth));
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
  }
}

void THorizonPlot::MoveCursor(int index)
{
  const int count = static_cast<int>(Horizon.Radials.size());
  if (count == 0)
    return;
  // The index wraps both ways. Example with 360 radials: -1 becomes 359, and 365 becomes 5.
  CursorIndex = ((index % count) + count) % count;
  if (ReadOutChanged)
    ReadOutChanged(ReadOut());
  update();
}

void THorizonPlot::keyPressEvent(QKeyEvent* event)
{
  // With no cursor yet, the arrows start at radial 0 and the Page keys count from 0.
  const int at = std::max(CursorIndex, 0);
  switch (event->key())
  {
  case Qt::Key_Right:
  case Qt::Key_Down: MoveCursor(CursorIndex < 0 ? 0 : at + 1); return;
  case Qt::Key_Left:
  case Qt::Key_Up: MoveCursor(CursorIndex < 0 ? 0 : at - 1); return;
  case Qt::Key_PageDown: MoveCursor(at + PageRadials); return;
  case Qt::Key_PageUp: MoveCursor(at - PageRadials); return;
  case Qt::Key_Home: MoveCursor(0); return;
  default: QWidget::keyPressEvent(event);
  }
}

void THorizonPlot::mouseMoveEvent(QMouseEvent* event)
{
  if (Horizon.Radials.empty())
    return;
  const CRings rings = Rings();
  const QPointF d = event->position() - rings.Centre;
  // atan2(dx, -dy) measures clockwise from north, matching Point. A spot straight right of the
  // centre gives 90°.
  double azimuth = std::atan2(d.x(), -d.y()) / DegToRad;
  if (azimuth < 0)
    azimuth += 360.0;
  // The azimuth divided by the step is rounded to a radial index, and MoveCursor wraps it. Example
  // with a 1° step: 359.8° rounds to 360 and lands on radial 0.
  MoveCursor(static_cast<int>(std::lround(azimuth / Horizon.Options.StepDeg)));
}

THorizonForm::THorizonForm(const CProcessObjects& objects, CProfileOptionsSource options)
  : QWidget(nullptr), HorizonLogic(*this, objects, std::move(options), PosterFor(this))
{
  setWindowTitle(tr("Horizon"));
  Panel = new TReachPanel(*this, HorizonLogic, HorizonPlaceKey);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Panel->Status);
  auto* controls = new QHBoxLayout;
  controls->addWidget(Panel->Progress, 1);
  controls->addWidget(Panel->CancelButton);
  layout->addLayout(controls);
  Plot = new THorizonPlot(this);
  layout->addWidget(Plot, 1);
  ReadOut = new QLabel(this);
  ReadOut->setTextFormat(Qt::PlainText);
  ReadOut->setWordWrap(true);
  layout->addWidget(ReadOut);
  // Every cursor move or new horizon sends its read-out text to the label under the plot.
  Plot->ReadOutChanged = [this](const QString& text) { ReadOut->setText(text); };
}

THorizonForm::~THorizonForm() = default;

void THorizonForm::ShowHorizon(const CHorizon& horizon) { Plot->SetHorizon(horizon); }

void THorizonForm::ShowBearing(std::optional<double> bearing) { Plot->SetBearing(bearing); }

TReachMenus::TReachMenus(QMainWindow& window, CVorlaneLogic& logic, TProfileForm& profile)
  : Window(window), Logic(logic)
{
  // The profile form is captured by reference, so it must outlive both forms. The read marks no
  // field.
  CProfileOptionsSource options = [&profile](CProfileOptions& read) {
    return profile.Logic().CurrentOptions(read);
  };
  SitesForm = std::make_unique<TSitesFromHomeForm>(logic.GetObjects(), options);
  HorizonForm = std::make_unique<THorizonForm>(logic.GetObjects(), options);
  // Closing these windows never counts toward quitting the application when its last window
  // closes.
  for (QWidget* form : {static_cast<QWidget*>(SitesForm.get()), static_cast<QWidget*>(HorizonForm.get())})
    form->setAttribute(Qt::WA_QuitOnClose, false);

  QMenu* sites = BarMenu(window, tr("&Sites"));
  // A separator is added only when the Sites menu already holds items.
  if (!sites->isEmpty())
    sites->addSeparator();
  SitesAction = sites->addAction(tr("Sites from &Home"));
  SitesAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
  QMenu* windows = BarMenu(window, tr("&Windows"));
  HorizonAction = windows->addAction(tr("Hori&zon"));
  HorizonAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
  connect(SitesAction, &QAction::triggered, this,
          [this] { ShowBeside(*SitesForm, Window, QString::fromLatin1(SitesPlaceKey)); });
  connect(HorizonAction, &QAction::triggered, this,
          [this] { ShowBeside(*HorizonForm, Window, QString::fromLatin1(HorizonPlaceKey)); });

  // From now on both logics hear every request the main logic finishes.
  Logic.AddListener(SitesForm->Logic());
  Logic.AddListener(HorizonForm->Logic());
  // The profile's options are theirs too: a change there computes again.
  for (QLineEdit* edit : {profile.HomeAntenna, profile.OtherAntenna, profile.Frequency, profile.EarthFactor})
    connect(edit, &QLineEdit::textChanged, this, [this] {
      SitesForm->Logic().Refresh();
      HorizonForm->Logic().Refresh();
    });
}

TReachMenus::~TReachMenus()
{
  // A window still shown at this point keeps its place, as a hide by code would have done.
  if (SitesForm->isVisible())
    KeepPlace(*SitesForm, QString::fromLatin1(SitesPlaceKey));
  if (HorizonForm->isVisible())
    KeepPlace(*HorizonForm, QString::fromLatin1(HorizonPlaceKey));
  // The listeners are removed before the forms they point into are destroyed with the members that
  // follow.
  Logic.RemoveListener(SitesForm->Logic());
  Logic.RemoveListener(HorizonForm->Logic());
}
