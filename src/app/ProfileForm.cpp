#include "app/ProfileForm.h"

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
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace
{
// Plot margins and sizes, pixels.
constexpr int MarginLeft = 64;
constexpr int MarginRight = 16;
constexpr int MarginTop = 12;
constexpr int MarginBottom = 40;
constexpr int TickLength = 4;
constexpr int WorstMarkRadius = 5;
constexpr int SeaLineWidth = 4;
constexpr int ReadOutPadding = 4;
constexpr int PlotWidth = 720;
constexpr int PlotHeight = 360;
constexpr int PlotMinWidth = 240;
constexpr int PlotMinHeight = 160;
constexpr int WindowGap = 8; // between the main window and this one
// About this many ticks along an axis.
constexpr int TickTarget = 6;
// Room above and below the drawing, as a share of the height range.
constexpr double HeadRoom = 0.08;

const QColor TerrainFill(150, 120, 80);
const QColor SeaFill(40, 110, 220);
const QColor BulgeLine(90, 90, 90);
const QColor SightLine(200, 30, 30);
const QColor FresnelFill(80, 140, 220, 70);
const QColor FresnelEdge(60, 110, 200);
const QColor WorstMark(220, 0, 0);
const QColor ReadOutFill(255, 255, 230, 230);

const char* const InvalidStyle = "QLineEdit[invalid=\"true\"] { background: #ffc8c8; }";

// 1, 2 or 5 times a power of ten, giving about TickTarget ticks over span.
double TickStep(double span)
{
  if (!(span > 0.0))
    return 1.0;
  const double raw = span / TickTarget;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double f : {1.0, 2.0, 5.0})
    if (raw <= f * power)
      return f * power;
  return 10.0 * power;
}

QString Number(double value, int decimals) { return QString::number(value, 'f', decimals); }
} // namespace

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

TProfilePlot::CScale TProfilePlot::Scale() const
{
  CScale scale;
  scale.Area = QRectF(MarginLeft, MarginTop, std::max(1, width() - MarginLeft - MarginRight),
                      std::max(1, height() - MarginTop - MarginBottom));
  scale.PerKm = Imperial ? MilesPerKilometre : 1.0;
  scale.PerMetre = Imperial ? FeetPerMetre : 1.0;
  scale.LengthUnits = Profile.LengthKm * scale.PerKm;
  double low = 0.0;
  double high = 0.0;
  for (const CProfileSample& s : Profile.Samples)
  {
    const double zone = ClearFresnelShare * s.FresnelM;
    low = std::min({low, s.GroundM + s.BulgeM, s.SightM - zone});
    high = std::max({high, s.GroundM + s.BulgeM, s.SightM + zone});
  }
  const double room = std::max(high - low, 1.0) * HeadRoom;
  scale.Low = (low - (low < 0.0 ? room : 0.0)) * scale.PerMetre;
  scale.High = (high + room) * scale.PerMetre;
  return scale;
}

int TProfilePlot::SampleAt(double x) const
{
  if (!Shown || Profile.Samples.empty())
    return -1;
  const CScale scale = Scale();
  if (x < scale.Area.left() - 1 || x > scale.Area.right() + 1)
    return -1;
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

void TProfilePlot::keyPressEvent(QKeyEvent* event)
{
  if (!Shown || Profile.Samples.empty())
    return QWidget::keyPressEvent(event);
  const int last = static_cast<int>(Profile.Samples.size()) - 1;
  // One key press moves about one pixel's worth of samples.
  const int stride = std::max(1, (last + 1) / std::max(1, width() - MarginLeft - MarginRight));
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
  HoverSample = index;
  if (index < 0)
    Hover.clear();
  else
    Hover = QString::fromStdString(
        ProfileReadOut(Profile.Samples[static_cast<std::size_t>(index)], Imperial));
  setToolTip(Hover);
  update();
}

void TProfilePlot::leaveEvent(QEvent*) { ShowReadOut(-1); }

void TProfilePlot::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (!Shown || Profile.Samples.empty())
  {
    painter.drawText(rect().adjusted(MarginRight, MarginTop, -MarginRight, -MarginTop),
                     Qt::AlignCenter | Qt::TextWordWrap, Words);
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
  for (const CProfileSample& s : samples)
    zone << QPointF(scale.X(s.DistanceKm), scale.Y(s.SightM + ClearFresnelShare * s.FresnelM));
  for (auto it = samples.rbegin(); it != samples.rend(); ++it)
    zone << QPointF(scale.X(it->DistanceKm), scale.Y(it->SightM - ClearFresnelShare * it->FresnelM));
  painter.setPen(QPen(FresnelEdge, 1));
  painter.setBrush(FresnelFill);
  painter.drawPolygon(zone);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(SightLine, 2));
  painter.drawLine(QPointF(scale.X(samples.front().DistanceKm), scale.Y(samples.front().SightM)),
                   QPointF(scale.X(samples.back().DistanceKm), scale.Y(samples.back().SightM)));

  // The antennas, and the worst point: where the terrain comes closest.
  painter.setPen(QPen(Qt::black, 2));
  for (const CProfileSample* s : {&samples.front(), &samples.back()})
    painter.drawLine(QPointF(scale.X(s->DistanceKm), scale.Y(s->GroundM)),
                     QPointF(scale.X(s->DistanceKm), scale.Y(s->SightM)));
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
  painter.restore();

  // Axes with ticks and their units.
  painter.setPen(palette().color(QPalette::Text));
  painter.drawRect(area);
  const QFontMetrics metrics = fontMetrics();
  const double xStep = TickStep(scale.LengthUnits);
  const int xDecimals = xStep < 1.0 ? (xStep < 0.1 ? 2 : 1) : 0;
  for (double v = 0.0; v <= scale.LengthUnits + xStep * 1e-9; v += xStep)
  {
    const double x = area.left() + (scale.LengthUnits > 0 ? v / scale.LengthUnits : 0.0) * area.width();
    painter.drawLine(QPointF(x, area.bottom()), QPointF(x, area.bottom() + TickLength));
    const QString label = Number(v, xDecimals);
    painter.drawText(QPointF(x - metrics.horizontalAdvance(label) / 2.0,
                             area.bottom() + TickLength + metrics.ascent()),
                     label);
  }
  const QString xUnit = Imperial ? tr("miles from Home") : tr("km from Home");
  painter.drawText(QPointF(area.center().x() - metrics.horizontalAdvance(xUnit) / 2.0,
                           height() - metrics.descent() - 1),
                   xUnit);
  const double yStep = TickStep(scale.High - scale.Low);
  for (double v = std::ceil(scale.Low / yStep) * yStep; v <= scale.High; v += yStep)
  {
    const double y = area.bottom() - (v - scale.Low) / (scale.High - scale.Low) * area.height();
    painter.drawLine(QPointF(area.left() - TickLength, y), QPointF(area.left(), y));
    const QString label = Number(v, 0);
    painter.drawText(QPointF(area.left() - TickLength - 2 - metrics.horizontalAdvance(label),
                             y + metrics.ascent() / 2.0 - 1),
                     label);
  }
  painter.save();
  painter.translate(metrics.ascent(), area.center().y());
  painter.rotate(-90);
  const QString yUnit = Imperial ? tr("ft above sea level") : tr("m above sea level");
  painter.drawText(QPointF(-metrics.horizontalAdvance(yUnit) / 2.0, 0), yUnit);
  painter.restore();

  if (!Hover.isEmpty())
  {
    QRectF box = metrics.boundingRect(Hover);
    box.moveTopLeft(area.topLeft() + QPointF(ReadOutPadding, ReadOutPadding));
    box.adjust(-ReadOutPadding / 2.0, -ReadOutPadding / 2.0, ReadOutPadding, ReadOutPadding / 2.0);
    painter.fillRect(box, ReadOutFill);
    painter.drawText(box, Qt::AlignCenter, Hover);
  }
}

TProfileForm::TProfileForm(const CVorlaneWindow& units, const CProcessObjects& objects)
  : QWidget(nullptr), ProfileLogic(*this, units, objects)
{
  setWindowTitle(tr("Path Profile"));
  setStyleSheet(QString::fromLatin1(InvalidStyle));
  auto* layout = new QVBoxLayout(this);
  auto* fields = new QHBoxLayout;
  auto addField = [&](QLineEdit*& edit, const QString& label, const QString& text) {
    auto* caption = new QLabel(label, this);
    if (&edit == &HomeAntenna)
      HomeAntennaCaption = caption;
    if (&edit == &OtherAntenna)
      OtherAntennaCaption = caption;
    edit = new QLineEdit(text, this);
    edit->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00000.000")));
    caption->setBuddy(edit);
    fields->addWidget(caption);
    fields->addWidget(edit);
    connect(edit, &QLineEdit::textChanged, this, [this] { ProfileLogic.Recompute(); });
  };
  addField(HomeAntenna, tr("&Home antenna (m)"), Number(DefaultAntennaM, 0));
  addField(OtherAntenna, tr("&Other antenna (m)"), Number(DefaultAntennaM, 0));
  addField(Frequency, tr("&Frequency (MHz)"), Number(DefaultFrequencyMHz, 0));
  addField(EarthFactor, tr("&k"), QStringLiteral("4/3"));
  fields->addStretch(1);
  layout->addLayout(fields);
  Verdict = new QLabel(this);
  Verdict->setTextFormat(Qt::PlainText);
  Verdict->setWordWrap(true);
  layout->addWidget(Verdict);
  Plot = new TProfilePlot(this);
  layout->addWidget(Plot, 1);
  ProfileLogic.Recompute();
}

TProfileForm::~TProfileForm() = default;

void TProfileForm::showEvent(QShowEvent* event)
{
  QWidget::showEvent(event);
  ProfileLogic.Recompute();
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

TProfileMenu::TProfileMenu(QMainWindow& window, const CVorlaneWindow& units, CVorlaneLogic& logic)
  : Window(window), Logic(logic),
    ProfileForm(std::make_unique<TProfileForm>(units, logic.GetObjects()))
{
  // Closing the main window ends the program even while this one is open.
  ProfileForm->setAttribute(Qt::WA_QuitOnClose, false);
  Action = Window.menuBar()->addAction(tr("Path Profile"));
  connect(Action, &QAction::triggered, this, [this] { Open(); });
  Logic.AddListener(ProfileForm->Logic());
}

TProfileMenu::~TProfileMenu() { Logic.RemoveListener(ProfileForm->Logic()); }

void TProfileMenu::Open()
{
  if (!ProfileForm->isVisible())
  {
    ProfileForm->resize(ProfileForm->sizeHint());
    // Beside the main window, on its right, kept on the screen.
    QPoint place = Window.frameGeometry().topRight() + QPoint(WindowGap, 0);
    if (const QScreen* screen = Window.screen())
    {
      const QRect room = screen->availableGeometry();
      place.setX(std::min(place.x(), room.left() + room.width() - ProfileForm->width()));
      place.setX(std::max(place.x(), room.left()));
    }
    ProfileForm->move(place);
  }
  ProfileForm->show();
  ProfileForm->raise();
  ProfileForm->activateWindow();
}
