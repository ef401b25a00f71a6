/*
 * Builds the About box: a drawn picture and centred plain-text lines over one Close button,
 * stacked top to bottom. AboutPicture paints the pixmap once, when the dialog is made. The Close
 * button either runs a handler set from outside or hides the box. ShowCentred places the box over
 * an owner window before showing it.
 */
#include "app/AboutForm.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace
{
constexpr int PictureWidth = 109; // pixels
constexpr int PictureHeight = 54;
constexpr int DesignWidth = 233;
constexpr int DesignHeight = 236;
const QColor GlobeColour(70, 130, 180);
const QColor GridColour(255, 255, 255);
const QColor PathColour(0, 160, 0);

QLabel* CentredLabel(const QString& text, QWidget* parent)
{
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignHCenter);
  return label;
}
} // namespace

QPixmap AboutPicture()
{
  QPixmap picture(PictureWidth, PictureHeight);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  // A 50 x 50 circle with its top-left corner at (4, 2), so its centre is (29, 27) and its radius
  // 25. The grid lines below rely on that radius.
  const QRectF globe(4, 2, 50, 50);
  painter.setPen(Qt::NoPen);
  painter.setBrush(GlobeColour);
  painter.drawEllipse(globe);
  painter.setPen(QPen(GridColour, 1));
  painter.setBrush(Qt::NoBrush);
  for (int i = 1; i < 4; ++i)
  {
    // Meridians: each pass narrows the ellipse from both sides by an eighth of the width. For
    // example, i = 1 gives an inset of 6.25 and an ellipse 37.5 wide.
    const double inset = globe.width() * i / 8.0;
    painter.drawEllipse(globe.adjusted(inset, 0, -inset, 0)); // meridians
    const double y = globe.top() + globe.height() * i / 4.0;
    // 625 is the radius squared, so half is the half-chord of the circle at height y. For i = 1, y
    // = 14.5, which is 12.5 above the centre, and half = sqrt(468.75), about 21.65.
    const double half = std::sqrt(625.0 - (y - globe.center().y()) * (y - globe.center().y()));
    painter.drawLine(QPointF(globe.center().x() - half, y), QPointF(globe.center().x() + half, y));
  }
  // A great-circle path from Home (the lamp's green) out to a site.
  painter.setPen(QPen(PathColour, 2));
  QPainterPath path(QPointF(20, 34));
  path.quadTo(QPointF(50, 2), QPointF(100, 20));
  painter.drawPath(path);
  painter.setBrush(PathColour);
  painter.drawEllipse(QPointF(20, 34), 3, 3);
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(Qt::white);
  painter.drawEllipse(QPointF(100, 20), 3, 3);
  painter.setPen(Qt::black);
  painter.drawText(QRectF(58, 32, 50, 20), Qt::AlignCenter, QStringLiteral("Vorlane"));
  return picture;
}

TAbout::TAbout(QWidget* parent) : QDialog(parent)
{
  setWindowTitle(tr("About"));
  setModal(false);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  setPalette(palette);
  setAutoFillBackground(true);

  auto* layout = new QVBoxLayout(this);
  Label1 = CentredLabel(tr("Copyright (c) the Vorlane authors"), this);
  Image1 = new QLabel(this);
  Image1->setTextFormat(Qt::PlainText);
  Image1->setPixmap(AboutPicture());
  Image1->setAlignment(Qt::AlignHCenter);
  Label2 = CentredLabel(tr("Vorlane %1").arg(QStringLiteral(VORLANE_VERSION)), this);
  Label3 = CentredLabel(tr("Locators, grid references and heights,"), this);
  Label4 = CentredLabel(tr("range and bearing from Home"), this);
  Label5 = CentredLabel(tr("Free software: use, share and change it"), this);
  Close = new QPushButton(tr("Close"), this);
  layout->addWidget(Label1);
  layout->addWidget(Image1);
  layout->addWidget(Label2);
  layout->addWidget(Label3);
  layout->addWidget(Label4);
  layout->addWidget(Label5);
  layout->addWidget(Close, 0, Qt::AlignHCenter);
  Close->setDefault(true);
  Close->setFocus();
  // With no handler set the box only hides, so it can be shown again without being rebuilt.
  connect(Close, &QPushButton::clicked, this, [this] {
    if (CloseClick)
      CloseClick();
    else
      hide();
  });
  // The design size, grown to the size hint wherever the labels need more room.
  resize(QSize(DesignWidth, DesignHeight).expandedTo(sizeHint()));
}

void TAbout::ShowCentred()
{
  if (Owner != nullptr)
    move(Owner->frameGeometry().center() - rect().center());
  show();
  raise();
}
