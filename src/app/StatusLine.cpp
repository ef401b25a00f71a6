/*
 * Draws texts cut to the room they have. FittedText returns the whole text, whole words followed
 * by "...", or Qt's character-wise elision. TFittedLabel and TMessageBar paint that result
 * themselves instead of their base text. Each sets the full text as its tool tip only when it is
 * cut, and updates that tip when the text or the size changes. The bar's message ends before its
 * first visible permanent widget.
 */
#include "app/StatusLine.h"

#include <QPainter>
#include <QSizeGrip>
#include <QStyleOption>

#include <algorithm>

namespace
{
const QString Ellipsis = QStringLiteral("...");
// Inset of the message from the bar's left edge and from the first
// permanent widget, pixels.
constexpr int MessageInset = 4;
} // namespace

QString FittedText(const QString& text, const QFontMetrics& metrics, int width)
{
  // A text that fits is returned unchanged, with no ellipsis.
  if (metrics.horizontalAdvance(text) <= width)
    return text;
  const int room = width - metrics.horizontalAdvance(Ellipsis);
  // The longest run of whole words that fits; a first word too long for
  // the room is cut at a character instead.
  int cut = -1;
  // Tries each space in turn: with room for "Sites read" only, "Sites read from file" gives "Sites
  // read...". A text starting with a space stops at index 0 and falls to the elision below.
  for (int at = text.indexOf(QLatin1Char(' ')); at > 0; at = text.indexOf(QLatin1Char(' '), at + 1))
  {
    if (metrics.horizontalAdvance(text.left(at)) > room)
      break;
    cut = at;
  }
  if (cut < 0)
    return metrics.elidedText(text, Qt::ElideRight, std::max(0, width));
  return text.left(cut) + Ellipsis;
}

TFittedLabel::TFittedLabel(QWidget* parent) : QLabel(parent)
{
  setTextFormat(Qt::PlainText);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void TFittedLabel::SetText(const QString& text)
{
  setText(text);
  UpdateToolTip();
  update();
}

// Worked out afresh from the current contents width on every call, so painting and the tool tip
// always agree.
QString TFittedLabel::ShownText() const { return FittedText(text(), fontMetrics(), contentsRect().width()); }

QSize TFittedLabel::minimumSizeHint() const
{
  // Only the ellipsis's width, so a layout can shrink the label down to "..."; the height is
  // QLabel's own.
  return QSize(fontMetrics().horizontalAdvance(Ellipsis), QLabel::minimumSizeHint().height());
}

void TFittedLabel::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  painter.setPen(palette().color(foregroundRole()));
  painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, ShownText());
}

void TFittedLabel::resizeEvent(QResizeEvent* event)
{
  QLabel::resizeEvent(event);
  UpdateToolTip();
}

// An empty tool tip while the whole text is drawn.
void TFittedLabel::UpdateToolTip() { setToolTip(ShownText() == text() ? QString() : text()); }

TMessageBar::TMessageBar(QWidget* parent) : QStatusBar(parent)
{
  // messageChanged also fires when a message times out or is cleared, so the tip follows those
  // too.
  connect(this, &QStatusBar::messageChanged, this, [this] { UpdateToolTip(); });
}

QRect TMessageBar::MessageRect() const
{
  // From the left edge to the first permanent widget shown.
  int right = width() - MessageInset;
  // Every visible direct child right of the inset counts. With a 400-pixel bar and the first
  // widget at x 300, right is 296, giving a rect from 4 that is 292 wide.
  for (const QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (child->isVisible() && child->x() > MessageInset)
      right = std::min(right, child->x() - MessageInset);
  return QRect(MessageInset, 0, std::max(0, right - MessageInset), height());
}

QString TMessageBar::ShownMessage() const
{
  return FittedText(currentMessage(), fontMetrics(), MessageRect().width());
}

void TMessageBar::paintEvent(QPaintEvent* event)
{
  // The bar's own drawing without its message, which is drawn fitted.
  const QString message = currentMessage();
  if (message.isEmpty())
    return QStatusBar::paintEvent(event);
  QPainter painter(this);
  QStyleOption option;
  option.initFrom(this);
  style()->drawPrimitive(QStyle::PE_PanelStatusBar, &option, &painter, this);
  // Each visible child except the size grip gets an item frame, grown by 2 pixels on each side and
  // 1 pixel above and below.
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (child->isVisible() && qobject_cast<QSizeGrip*>(child) == nullptr)
    {
      QStyleOption item;
      item.rect = child->geometry().adjusted(-2, -1, 2, 1);
      item.palette = palette();
      item.state = QStyle::State_None;
      style()->drawPrimitive(QStyle::PE_FrameStatusBarItem, &item, &painter, child);
    }
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(MessageRect(), Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine,
                   ShownMessage());
}

void TMessageBar::resizeEvent(QResizeEvent* event)
{
  QStatusBar::resizeEvent(event);
  UpdateToolTip();
}

void TMessageBar::UpdateToolTip()
{
  const QString message = currentMessage();
  // Compared with the fitted text, so the tip appears exactly when the drawn message is cut.
  setToolTip(ShownMessage() == message ? QString() : message);
}
