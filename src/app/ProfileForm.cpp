/*
 * Runs the Path Profile window: a plot widget draws a terrain profile and its axes, a form holds
 * four fields and a verdict, and a menu entry owns the form and opens it. Every edit calls
 * ProfileLogic.Recompute, which reads the fields through GetEditText and answers through
 * SetEditText, MarkEdit, SetVerdict, SetHeightUnit, ShowProfile or ShowWords. The plot then either
 * draws the profile or shows plain words. It recomputes its scale and ticks from the current size
 * and font whenever it paints, places labels, maps a pointer position or handles a key.
 * HoverSample and Hover link the mouse, the arrow keys, the tooltip and the painted read-out.
 */
#include "app/ProfileForm.h"

#include "app/PlotAxes.h"
#include "app/SideWindow.h"
#include "app/VorlaneLogic.h"
#include "app/VorlaneWindow.h"
#include "locator/Units.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QHideEvent>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace
{
// Plot margins and sizes, pixels; the margins beside the axes grow with
// their labels.
constexpr int MarginRight = 16;
constexpr int MarginTop = 12;
constexpr int LabelGap = 3; // between a label and its tick, title or edge
constexpr int FocusFrameWidth = 2;
constexpr int TickLength = 4;
constexpr int WorstMarkRadius = 5;
constexpr int SeaLineWidth = 4;
constexpr int ReadOutPadding = 4;
constexpr int PlotWidth = 720;
constexpr int PlotHeight = 360;
constexpr int PlotMinWidth = 240;
constexpr int PlotMinHeight = 160;
// Room above and below the drawing, as a share of the height range.
constexpr double HeadRoom = 0.08;

// FresnelFill is partly transparent (alpha 70), so the terrain and the sight line show through the
// zone drawn over them.
const QColor TerrainFill(150, 120, 80);
const QColor SeaFill(40, 110, 220);
const QColor BulgeLine(90, 90, 90);
const QColor SightLine(200, 30, 30);
const QColor FresnelFill(80, 140, 220, 70);
const QColor FresnelEdge(60, 110, 200);
const QColor WorstMark(220, 0, 0);
const QColor ReadOutFill(255, 255, 230, 230);

// Matches the dynamic "invalid" property that MarkEdit sets on a field; the style sheet only picks
// up a change once the field is repolished.
const char* const InvalidStyle = "QLineEdit[invalid=\"true\"] { background: #ffc8c8; }";
// The widest value a field is made to show whole.
const char* const WidestOption = "00000.000";
// One key for the window's place, shared by hideEvent, the menu's destructor and Open, so the
// place saved on close is the one restored on open.
const char* const PlaceKey = "profile";
// The verdict's narrowest, in characters: a few words a line.
constexpr int VerdictMinChars = 16;

// Fixed notation with exactly the given decimals, e.g. Number(10, 0) gives "10".
QString Number(double value, int decimals) { return QString::number(value, 'f', decimals); }

QString TickText(double value, int decimals) { return QString::fromStdString(AxisTickText(value, decimals)); }

// The ticks of one axis, as many as target asks, or fewer where their labels
// would crowd: each label needs its size (along the axis) plus a gap.
struct CTicks
{
  std::vector<double> Values;
  std::vector<QString> Labels;
};

// Tries AxisTickTarget ticks, then one fewer each time, and stops at the first target whose tick
// spacing in pixels fits the largest label plus a gap on each side. Example: 0 to 100 km over 300
// px with target 6 gives step 20, so spacing is 20/100*300 = 60 px; labels up to "100" at about 25
// px need 31 px, so six ticks stay. If no target fits, the target-1 result is returned.
template <typename Size>
CTicks FitTicks(double low, double high, double pixels, Size size)
{
  CTicks ticks;
  for (int target = AxisTickTarget; target >= 1; --target)
  {
    const double step = AxisTickStep(high - low, target);
    const int decimals = AxisTickDecimals(step);
    ticks.Values = AxisTicks(low, high, step);
    ticks.Labels.clear();
    double largest = 0.0;
    for (const double v : ticks.Values)
    {
      ticks.Labels.push_back(TickText(v, decimals));
      largest = std::max(largest, size(ticks.Labels.back()));
    }
    // A span of zero or less stops at the first try, which also avoids dividing by zero.
    if (high <= low || step / (high - low) * pixels >= largest + 2 * LabelGap)
      break;
  }
  return ticks;
}
} // namespace

// Maps path distance and height to pixels. Low and High are in display units (m or ft), so Y
// converts metres first. Low never exceeds 0 and High is at least the head room above 0, so High -
// Low is never zero.
struct TProfilePlot::CScale
{
  QRectF Area;
  double LengthUnits = 1.0; // the path in km or miles
  double Low = 0.0;         // height range in m or ft
  double High = 1.0;
  double PerKm = 1.0;       // display units per km
  double PerMetre = 1.0;    // display units per metre

  double X(double km) const
  {
    // LengthUnits already includes PerKm, so this is the share of the path times the width; a
    // zero-length path puts every point at the centre.
    return LengthUnits > 0.0 ? Area.left() + km * PerKm / LengthUnits * Area.width()
                             : Area.center().x();
  }
  double Y(double metres) const
  {
    return Area.bottom() - (metres * PerMetre - Low) / (High - Low) * Area.height();
  }
};

TProfilePlot::TProfilePlot(QWidget* parent) : QWidget(parent)
{
  // Mouse tracking makes move events arrive without a button held, so the read-out follows the
  // pointer.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus); // the arrow keys move the read-out
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QSize TProfilePlot::sizeHint() const { return {PlotWidth, PlotHeight}; }
QSize TProfilePlot::minimumSizeHint() const { return {PlotMinWidth, PlotMinHeight}; }

void TProfilePlot::SetProfile(const CProfile& profile, bool imperial)
{
  // Hover is cleared because the old HoverSample may not index the new profile's samples.
  Profile = profile;
  Imperial = imperial;
  Shown = true;
  Words.clear();
  Hover.clear();
  HoverSample = -1;
  update();
}

void TProfilePlot::SetWords(const QString& words)
{
  Shown = false;
  Words = words;
  Hover.clear();
  HoverSample = -1;
  update();
}

struct TProfilePlot::CAxes
{
  CScale Scale;
  CTicks X; // in km or miles
  CTicks Y; // in m or ft
};

// Builds the full CAxes, ticks included, only to return its scale; the scale's area depends on the
// label widths.
TProfilePlot::CScale TProfilePlot::Scale() const { return Axes().Scale; }

TProfilePlot::CAxes TProfilePlot::Axes() const
{
  CAxes axes;
  CScale& scale = axes.Scale;
  scale.PerKm = Imperial ? MilesPerKilometre : 1.0;
  scale.PerMetre = Imperial ? FeetPerMetre : 1.0;
  scale.LengthUnits = Profile.LengthKm * scale.PerKm;
  // Low and high start at 0, so sea level is always inside the drawn height range.
  double low = 0.0;
  double high = 0.0;
  for (const CProfileSample& s : Profile.Samples)
  {
    const double zone = ClearFresnelShare * s.FresnelM;
    low = std::min({low, s.GroundM + s.BulgeM, s.SightM - zone});
    high = std::max({high, s.GroundM + s.BulgeM, s.SightM + zone});
  }
  // Head room is HeadRoom of the range, with the range taken as at least 1 m. Example: heights
  // from 0 to 250 m give 20 m of room, so Low = 0 and High = 270 m. Room is added below only when
  // something lies below sea level.
  const double room = std::max(high - low, 1.0) * HeadRoom;
  scale.Low = (low - (low < 0.0 ? room : 0.0)) * scale.PerMetre;
  scale.High = (high + room) * scale.PerMetre;

  // Height labels first: their width sets the left margin, which sets the
  // room along the distance axis.
  const QFontMetrics metrics = fontMetrics();
  // The top margin is at least half a line, so a label centred on the area's top edge is not cut
  // off.
  const int top = std::max(MarginTop, metrics.height() / 2 + LabelGap);
  // Below the area: tick, gap, distance labels, gap, the axis title, gap.
  const int bottom = TickLength + LabelGap + metrics.height() + LabelGap + metrics.height() + LabelGap;
  const double tall = std::max(1, height() - top - bottom);
  // Along the vertical axis every height label takes one line height, whatever its text.
  axes.Y = FitTicks(scale.Low, scale.High, tall, [&](const QString&) { return double(metrics.height()); });
  int widest = 0;
  for (const QString& label : axes.Y.Labels)
    widest = std::max(widest, metrics.horizontalAdvance(label));
  // Left of the area: gap, the upright title (one line wide), gap, the widest height label, gap,
  // tick.
  const int left = LabelGap + metrics.height() + LabelGap + widest + LabelGap + TickLength;

  // The last distance label stands half beyond the axis's end.
  const QString longest = TickText(scale.LengthUnits, AxisTickDecimals(AxisTickStep(scale.LengthUnits)) + 1);
  const int right = std::max(MarginRight, metrics.horizontalAdvance(longest) / 2 + LabelGap);
  const double wide = std::max(1, width() - left - right);
  axes.X = FitTicks(0.0, scale.LengthUnits, wide,
                    [&](const QString& label) { return double(metrics.horizontalAdvance(label)); });
  scale.Area = QRectF(left, top, wide, tall);
  return axes;
}

// Gives each tick label and both axis titles a box in widget pixels; Title marks the titles, and
// paintEvent rotates a title whose box is taller than wide. Returns nothing when no profile is
// shown.
std::vector<TProfilePlot::CAxisText> TProfilePlot::AxisTexts() const
{
  std::vector<CAxisText> texts;
  if (!Shown || Profile.Samples.empty())
    return texts;
  const CAxes axes = Axes();
  const CScale& scale = axes.Scale;
  const QRectF& area = scale.Area;
  const QFontMetrics metrics = fontMetrics();
  const double line = metrics.height();
  for (std::size_t i = 0; i < axes.X.Values.size(); ++i)
  {
    const double v = axes.X.Values[i];
    // Same mapping as CScale::X, but from a value already in km or miles.
    const double x = area.left() + (scale.LengthUnits > 0 ? v / scale.LengthUnits : 0.0) * area.width();
    const double w = metrics.horizontalAdvance(axes.X.Labels[i]);
    texts.push_back({axes.X.Labels[i], QRectF(x - w / 2.0, area.bottom() + TickLength + LabelGap, w, line)});
  }
  const QString xUnit = Imperial ? tr("miles from Home") : tr("km from Home");
  const double xw = metrics.horizontalAdvance(xUnit);
  const double titleTop = area.bottom() + TickLength + 2 * LabelGap + line;
  texts.push_back({xUnit, QRectF(area.center().x() - xw / 2.0, titleTop, xw, line), true});
  for (std::size_t i = 0; i < axes.Y.Values.size(); ++i)
  {
    const double y =
        area.bottom() - (axes.Y.Values[i] - scale.Low) / (scale.High - scale.Low) * area.height();
    const double w = metrics.horizontalAdvance(axes.Y.Labels[i]);
    texts.push_back(
        {axes.Y.Labels[i], QRectF(area.left() - TickLength - LabelGap - w, y - line / 2.0, w, line)});
  }
  // Upright beside the height labels, cut to the height of the plot.
  const QString yUnit = metrics.elidedText(Imperial ? tr("ft above sea level") : tr("m above sea level"),
                                           Qt::ElideRight, height() - 2 * LabelGap);
  const double yw = metrics.horizontalAdvance(yUnit);
  // The clamp keeps the upright title inside the widget even when the area's centre sits near an
  // edge.
  const double middle = std::clamp(area.center().y(), LabelGap + yw / 2.0, height() - LabelGap - yw / 2.0);
  // The box is one line wide and as tall as the text is long, which marks it for drawing upright.
  texts.push_back({yUnit, QRectF(LabelGap, middle - yw / 2.0, line, yw), true});
  return texts;
}

// Turns a pixel column into the nearest sample's index, or -1 when nothing is shown or x is more
// than a pixel outside the area. lower_bound requires samples sorted by DistanceKm. Example:
// samples at 0, 1 and 2 km and km = 1.4 give index 2 first; 1.4 - 1 = 0.4 < 2 - 1.4 = 0.6, so
// index 1 is returned.
int TProfilePlot::SampleAt(double x) const
{
  if (!Shown || Profile.Samples.empty())
    return -1;
  const CScale scale = Scale();
  if (x < scale.Area.left() - 1 || x > scale.Area.right() + 1)
    return -1;
  // The area's width is at least 1 (see Axes), so this never divides by zero.
  const double km = Profile.LengthKm * (x - scale.Area.left()) / scale.Area.width();
  const auto it = std::lower_bound(
      Profile.Samples.begin(), Profile.Samples.end(), km,
      [](const CProfileSample& s, double value) { return s.DistanceKm < value; });
  int index = static_cast<int>(it - Profile.Samples.begin());
  if (index >= static_cast<int>(Profile.Samples.size()))
    index = static_cast<int>(Profile.Samples.size()) - 1;
  if (index > 0 && km - Profile.Samples[static_cast<std::size_t>(index - 1)].DistanceKm <
                       Profile.Samples[static_cast<std::size_t>(index)].DistanceKm - km)
    --index;
  return index;
}

void TProfilePlot::mouseMoveEvent(QMouseEvent* event) { ShowReadOut(SampleAt(event->position().x())); }

// Left and Right move by a stride, Home and End jump to the ends. With nothing under the pointer a
// move starts from the worst point. Any other key, and any key with no profile, goes to QWidget's
// handler.
void TProfilePlot::keyPressEvent(QKeyEvent* event)
{
  if (!Shown || Profile.Samples.empty())
    return QWidget::keyPressEvent(event);
  const int last = static_cast<int>(Profile.Samples.size()) - 1;
  // One key press moves about one pixel's worth of samples.
  const int stride = std::max(1, (last + 1) / std::max(1, static_cast<int>(Scale().Area.width())));
  const int from = HoverSample < 0 ? Profile.Worst : HoverSample;
  switch (event->key())
  {
  case Qt::Key_Left: ShowReadOut(std::max(0, from - stride)); break;
  case Qt::Key_Right: ShowReadOut(std::min(last, from + stride)); break;
  case Qt::Key_Home: ShowReadOut(0); break;
  case Qt::Key_End: ShowReadOut(last); break;
  default: QWidget::keyPressEvent(event); break;
  }
}

void TProfilePlot::ShowReadOut(int index)
{
  // Index -1 clears the read-out; the tooltip always carries the same text as the painted box.
  HoverSample = index;
  if (index < 0)
    Hover.clear();
  else
    Hover = QString::fromStdString(
        ProfileReadOut(Profile.Samples[static_cast<std::size_t>(index)], Imperial));
  setToolTip(Hover);
  update();
}

// Leaving the widget clears the read-out and the hover line.
void TProfilePlot::leaveEvent(QEvent*) { ShowReadOut(-1); }

void TProfilePlot::paintEvent(QPaintEvent*)
{
  // Everything inside the area is drawn clipped to it: terrain, bulge, sea, Fresnel zone, sight
  // line, antennas, worst point and hover line. Then come the axes and labels unclipped, the
  // read-out box on top, and the focus frame last.
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (!Shown || Profile.Samples.empty())
  {
    painter.drawText(rect().adjusted(MarginRight, MarginTop, -MarginRight, -MarginTop),
                     Qt::AlignCenter | Qt::TextWordWrap, Words);
    PaintFocusFrame(painter);
    return;
  }
  const CScale scale = Scale();
  const QRectF& area = scale.Area;
  const std::vector<CProfileSample>& samples = Profile.Samples;
  painter.save();
  painter.setClipRect(area);

  // The terrain standing on the sea-level curve (the bulge alone), and the
  // sea drawn along that curve.
  QPainterPath ground;
  QPolygonF bulge;
  // The ground path starts and ends on the area's bottom edge so it closes into a fillable shape.
  ground.moveTo(scale.X(samples.front().DistanceKm), area.bottom());
  for (const CProfileSample& s : samples)
  {
    ground.lineTo(scale.X(s.DistanceKm), scale.Y(s.GroundM + s.BulgeM));
    bulge << QPointF(scale.X(s.DistanceKm), scale.Y(s.BulgeM));
  }
  ground.lineTo(scale.X(samples.back().DistanceKm), area.bottom());
  ground.closeSubpath();
  painter.fillPath(ground, TerrainFill);
  painter.setPen(QPen(BulgeLine, 1, Qt::DashLine));
  painter.drawPolyline(bulge);
  painter.setPen(QPen(SeaFill, SeaLineWidth, Qt::SolidLine, Qt::FlatCap));
  // Draws each run of consecutive sea samples as a thick line along the bulge curve; a run of one
  // sample is skipped. Example: flags F T T F T draw samples 1 to 2 only. The max makes i advance
  // by at least one on a land sample.
  for (std::size_t i = 0; i < samples.size();)
  {
    std::size_t end = i;
    while (end < samples.size() && samples[end].Sea)
      ++end;
    if (end - i > 1)
      painter.drawPolyline(bulge.constData() + i, static_cast<int>(end - i));
    i = std::max(end, i + 1);
  }

  // The 60 % first Fresnel zone around the line of sight.
  QPolygonF zone;
  // The upper edge runs forward and the lower edge backward, so together they close one polygon
  // around the sight line.
  for (const CProfileSample& s : samples)
    zone << QPointF(scale.X(s.DistanceKm), scale.Y(s.SightM + ClearFresnelShare * s.FresnelM));
  for (auto it = samples.rbegin(); it != samples.rend(); ++it)
    zone << QPointF(scale.X(it->DistanceKm), scale.Y(it->SightM - ClearFresnelShare * it->FresnelM));
  painter.setPen(QPen(FresnelEdge, 1));
  painter.setBrush(FresnelFill);
  painter.drawPolygon(zone);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(SightLine, 2));
  // The line of sight is straight between the two end samples' sight heights.
  painter.drawLine(QPointF(scale.X(samples.front().DistanceKm), scale.Y(samples.front().SightM)),
                   QPointF(scale.X(samples.back().DistanceKm), scale.Y(samples.back().SightM)));

  // The antennas, and the worst point: where the terrain comes closest.
  painter.setPen(QPen(Qt::black, 2));
  // Each antenna is a vertical stroke at an end sample, from its ground height up to its sight
  // height.
  for (const CProfileSample* s : {&samples.front(), &samples.back()})
    painter.drawLine(QPointF(scale.X(s->DistanceKm), scale.Y(s->GroundM)),
                     QPointF(scale.X(s->DistanceKm), scale.Y(s->SightM)));
  // Profile.Worst is used as an index unchecked, so it must name a sample.
  const CProfileSample& worst = samples[static_cast<std::size_t>(Profile.Worst)];
  const QPointF worstGround(scale.X(worst.DistanceKm), scale.Y(worst.GroundM + worst.BulgeM));
  painter.setPen(QPen(WorstMark, 1, Qt::DotLine));
  painter.drawLine(worstGround, QPointF(worstGround.x(), scale.Y(worst.SightM)));
  painter.setPen(QPen(WorstMark, 2));
  painter.drawEllipse(worstGround, WorstMarkRadius, WorstMarkRadius);

  if (HoverSample >= 0)
  {
    const CProfileSample& s = samples[static_cast<std::size_t>(HoverSample)];
    painter.setPen(QPen(Qt::darkGray, 1));
    painter.drawLine(QPointF(scale.X(s.DistanceKm), area.top()),
                     QPointF(scale.X(s.DistanceKm), area.bottom()));
  }
  // Restoring lifts the clip, so the ticks and labels outside the area can be drawn.
  painter.restore();

  // Axes with ticks and their labels.
  painter.setPen(palette().color(QPalette::Text));
  painter.drawRect(area);
  // Same inputs as the Scale() call above, so these ticks line up with the scale already used.
  const CAxes axes = Axes();
  for (const double v : axes.X.Values)
  {
    const double x = area.left() + (scale.LengthUnits > 0 ? v / scale.LengthUnits : 0.0) * area.width();
    painter.drawLine(QPointF(x, area.bottom()), QPointF(x, area.bottom() + TickLength));
  }
  for (const double v : axes.Y.Values)
  {
    const double y = area.bottom() - (v - scale.Low) / (scale.High - scale.Low) * area.height();
    painter.drawLine(QPointF(area.left() - TickLength, y), QPointF(area.left(), y));
  }
  for (const CAxisText& text : AxisTexts())
  {
    // A title whose box is taller than wide is drawn rotated a quarter turn anticlockwise about
    // the box's centre, with width and height swapped.
    if (text.Title && text.Box.width() < text.Box.height())
    {
      painter.save();
      painter.translate(text.Box.center());
      painter.rotate(-90);
      const QRectF upright(-text.Box.height() / 2.0, -text.Box.width() / 2.0, text.Box.height(),
                           text.Box.width());
      painter.drawText(upright, Qt::AlignCenter, text.Text);
      painter.restore();
    }
    else
      painter.drawText(text.Box, Qt::AlignCenter, text.Text);
  }
  const QFontMetrics metrics = fontMetrics();

  if (!Hover.isEmpty())
  {
    // Wrapped to the plot's width: a narrow window shows it all in lines.
    const QRect room = area.toRect().adjusted(ReadOutPadding, ReadOutPadding, -2 * ReadOutPadding, 0);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    QRectF box = metrics.boundingRect(room, flags, Hover);
    box.adjust(-ReadOutPadding / 2.0, -ReadOutPadding / 2.0, ReadOutPadding, ReadOutPadding / 2.0);
    painter.fillRect(box, ReadOutFill);
    painter.drawText(box.adjusted(ReadOutPadding / 2.0, ReadOutPadding / 2.0, 0, 0), flags, Hover);
  }
  PaintFocusFrame(painter);
}

// Drawn only with keyboard focus; inset by half the pen width so the whole line stays inside the
// widget.
void TProfilePlot::PaintFocusFrame(QPainter& painter)
{
  if (!hasFocus())
    return;
  painter.setPen(QPen(palette().color(QPalette::Highlight), FocusFrameWidth));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRectF(rect()).adjusted(FocusFrameWidth / 2.0, FocusFrameWidth / 2.0,
                                           -FocusFrameWidth / 2.0, -FocusFrameWidth / 2.0));
}

TProfileForm::TProfileForm(const CVorlaneWindow& units, const CProcessObjects& objects)
  : QWidget(nullptr), ProfileLogic(*this, units, objects)
{
  setWindowTitle(tr("Path Profile"));
  setStyleSheet(QString::fromLatin1(InvalidStyle));
  auto* layout = new QVBoxLayout(this);
  // The fields in a column with the verdict beside them: the window stays
  // narrow enough to stand beside the main one.
  auto* top = new QHBoxLayout;
  auto* fields = new QFormLayout;
  // Remembers the captions of the two antenna fields so SetHeightUnit can relabel them. Each field
  // starts the logic on every text change.
  auto addField = [&](QLineEdit*& edit, const QString& label, const QString& text) {
    auto* caption = new QLabel(label, this);
    if (&edit == &HomeAntenna)
      HomeAntennaCaption = caption;
    if (&edit == &OtherAntenna)
      OtherAntennaCaption = caption;
    edit = new QLineEdit(text, this);
    // Every field gets the same fixed width, wide enough to show WidestOption whole.
    edit->setFixedWidth(FieldWidthFor(*edit, QString::fromLatin1(WidestOption)));
    caption->setBuddy(edit);
    fields->addRow(caption, edit);
    connect(edit, &QLineEdit::textChanged, this, [this] { ProfileLogic.Recompute(); });
  };
  addField(HomeAntenna, tr("&Home antenna (m)"), Number(DefaultAntennaM, 0));
  addField(OtherAntenna, tr("&Other antenna (m)"), Number(DefaultAntennaM, 0));
  addField(Frequency, tr("&Frequency (MHz)"), Number(DefaultFrequencyMHz, 0));
  addField(EarthFactor, tr("&k"), QStringLiteral("4/3"));
  top->addLayout(fields);
  Verdict = new QLabel(this);
  Verdict->setTextFormat(Qt::PlainText);
  Verdict->setWordWrap(true);
  Verdict->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Verdict->setMinimumWidth(fontMetrics().averageCharWidth() * VerdictMinChars);
  top->addWidget(Verdict, 1);
  layout->addLayout(top);
  Plot = new TProfilePlot(this);
  layout->addWidget(Plot, 1);
  auto* close = new QAction(this);
  close->setShortcut(QKeySequence(Qt::Key_Escape));
  connect(close, &QAction::triggered, this, &QWidget::close);
  addAction(close);
  // Runs only after every field exists, because the logic reads them all back through GetEditText.
  ProfileLogic.Recompute();
}

TProfileForm::~TProfileForm() = default;

void TProfileForm::showEvent(QShowEvent* event)
{
  QWidget::showEvent(event);
  // Recomputed on each showing, so the window reflects Home and the location as they are now.
  ProfileLogic.Recompute();
}

void TProfileForm::hideEvent(QHideEvent* event)
{
  QWidget::hideEvent(event);
  // Only a hide the program asked for (close, Escape) saves the place; a spontaneous one from the
  // window system does not.
  if (!event->spontaneous())
    KeepPlace(*this, QString::fromLatin1(PlaceKey));
}

QLineEdit* TProfileForm::Edit(EProfileEdit edit) const
{
  switch (edit)
  {
  case EProfileEdit::HomeAntenna: return HomeAntenna;
  case EProfileEdit::OtherAntenna: return OtherAntenna;
  case EProfileEdit::Frequency: return Frequency;
  case EProfileEdit::EarthFactor: return EarthFactor;
  }
  // Reached only with a value outside the enum; the Home antenna field is the fallback.
  return HomeAntenna;
}

std::string TProfileForm::GetEditText(EProfileEdit edit) const
{
  return Edit(edit)->text().toStdString();
}

void TProfileForm::SetEditText(EProfileEdit edit, const std::string& text)
{
  // The logic is already at work: its own change must not start it again.
  const QSignalBlocker quiet(Edit(edit));
  Edit(edit)->setText(QString::fromStdString(text));
}

void TProfileForm::SetHeightUnit(bool feet)
{
  HomeAntennaCaption->setText(feet ? tr("&Home antenna (ft)") : tr("&Home antenna (m)"));
  OtherAntennaCaption->setText(feet ? tr("&Other antenna (ft)") : tr("&Other antenna (m)"));
}

void TProfileForm::MarkEdit(EProfileEdit edit, bool bad)
{
  QLineEdit* field = Edit(edit);
  // Skips unchanged marks. A change needs unpolish and polish so the style sheet's property
  // selector is checked again.
  if (field->property("invalid").toBool() == bad)
    return;
  field->setProperty("invalid", bad);
  field->style()->unpolish(field);
  field->style()->polish(field);
}

void TProfileForm::SetVerdict(const std::string& text)
{
  Verdict->setText(QString::fromStdString(text));
}

void TProfileForm::ShowProfile(const CProfile& profile, bool imperial)
{
  Plot->SetProfile(profile, imperial);
}

void TProfileForm::ShowWords(const std::string& words)
{
  Plot->SetWords(QString::fromLocal8Bit(words));
}

// The form is made once and kept hidden between openings. Its logic is added as a request listener
// for as long as the menu lives.
TProfileMenu::TProfileMenu(QMainWindow& window, const CVorlaneWindow& units, CVorlaneLogic& logic)
  : Window(window), Logic(logic),
    ProfileForm(std::make_unique<TProfileForm>(units, logic.GetObjects()))
{
  // Closing the main window ends the program even while this one is open.
  ProfileForm->setAttribute(Qt::WA_QuitOnClose, false);
  Action = Window.menuBar()->addAction(tr("&Path Profile"));
  connect(Action, &QAction::triggered, this, [this] { Open(); });
  Logic.AddListener(ProfileForm->Logic());
}

TProfileMenu::~TProfileMenu()
{
  // The form may still be open at exit, when no hide event saves its place.
  if (ProfileForm->isVisible())
    KeepPlace(*ProfileForm, QString::fromLatin1(PlaceKey));
  // Removed in the body, before the member ProfileForm is destroyed, so the logic never calls a
  // listener that is gone.
  Logic.RemoveListener(ProfileForm->Logic());
}

// Shows the form next to the main window, at the place saved under PlaceKey.
void TProfileMenu::Open() { ShowBeside(*ProfileForm, Window, QString::fromLatin1(PlaceKey)); }
