#include "app/BarMenu.h"

#include <QAction>
#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleOptionMenuItem>

#include <algorithm>

namespace
{
// Room around a bar item's title and between two items, pixels: less than
// most styles give, so the main window's bar holds all its menus at the
// window's design width in the usual desktop font (8 pixels between titles).
constexpr int ItemPadding = 3; // either side
constexpr int ItemSpacing = 2;

class TCompactBarStyle : public QProxyStyle
{
public:
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override
  {
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_MenuBarItem)
      result.setWidth(std::min(result.width(), size.width() + 2 * ItemPadding));
    return result;
  }
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
  {
    const int value = QProxyStyle::pixelMetric(metric, option, widget);
    return metric == PM_MenuBarItemSpacing ? std::min(value, ItemSpacing) : value;
  }
};

// Watches the bar and widens the window when the bar needs it.
class CBarWidthKeeper : public QObject
{
public:
  explicit CBarWidthKeeper(QMainWindow& window) : QObject(&window), Window(window)
  {
    auto* style = new TCompactBarStyle;
    style->setParent(this);
    Window.menuBar()->setStyle(style);
    Window.menuBar()->installEventFilter(this);
    Window.installEventFilter(this);
    Fit();
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    switch (event->type())
    {
    case QEvent::ActionAdded:
    case QEvent::ActionChanged:
    case QEvent::ActionRemoved:
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::Polish:
    case QEvent::Show:
    case QEvent::LayoutRequest:
      // After the bar or the window has taken the change in.
      if (!Pending)
      {
        Pending = true;
        QMetaObject::invokeMethod(this, [this] { Fit(); }, Qt::QueuedConnection);
      }
      break;
    default:
      break;
    }
    return QObject::eventFilter(watched, event);
  }

private:
  void Fit()
  {
    Pending = false;
    // The layout's own minimum, which a minimum set here would hide, stays
    // in charge of the rest.
    const int layoutMinimum =
        Window.layout() != nullptr ? Window.layout()->totalMinimumSize().width() : 0;
    const int needed = std::max(BarWidthNeeded(*Window.menuBar()), layoutMinimum);
    if (needed != Window.minimumWidth())
      Window.setMinimumWidth(needed);
  }

  QMainWindow& Window;
  bool Pending = false;
};
} // namespace

QMenu* BarMenu(QMainWindow& window, const QString& title)
{
  for (QAction* action : window.menuBar()->actions())
    if (action->menu() != nullptr && action->text() == title)
      return action->menu();
  QMenu* menu = window.menuBar()->addMenu(title);
  menu->setLayoutDirection(Qt::LeftToRight); // the bar itself runs right to left
  return menu;
}

int BarWidthNeeded(const QMenuBar& bar)
{
  // As the bar lays out its items: each title's text sized by the style, in
  // a row between the panel's frames, with the margin before the first and
  // the spacing before each. Its own size hint measures from the left, which
  // a bar running right to left narrower than its items puts off the bar.
  const QStyle* style = bar.style();
  const QFontMetrics metrics = bar.fontMetrics();
  const int spacing = style->pixelMetric(QStyle::PM_MenuBarItemSpacing, nullptr, &bar);
  int width = 0;
  for (QAction* action : bar.actions())
  {
    if (!action->isVisible() || action->isSeparator())
      continue;
    QStyleOptionMenuItem option;
    option.initFrom(&bar);
    option.menuItemType = QStyleOptionMenuItem::Normal;
    option.checkType = QStyleOptionMenuItem::NotCheckable;
    option.text = action->text();
    option.icon = action->icon();
    option.menuRect = bar.rect();
    // The title as drawn: "&" marks the mnemonic, "&&" is one "&".
    const QString text = action->text();
    const int ampersand = metrics.horizontalAdvance(QLatin1Char('&'));
    const int textWidth = metrics.horizontalAdvance(text) - text.count(QLatin1Char('&')) * ampersand +
                          text.count(QLatin1String("&&")) * ampersand;
    width += style->sizeFromContents(QStyle::CT_MenuBarItem, &option,
                                     QSize(textWidth, metrics.height()), &bar)
                 .width() +
             spacing;
  }
  if (width == 0)
    return 0;
  // Mirrored, a right-to-left bar's items end one pixel further along (a
  // rectangle's right edge is its last pixel, not the one after).
  const int mirrored = bar.isRightToLeft() ? 1 : 0;
  return width + 2 * style->pixelMetric(QStyle::PM_MenuBarPanelWidth, nullptr, &bar) +
         style->pixelMetric(QStyle::PM_MenuBarHMargin, nullptr, &bar) + mirrored;
}

void KeepBarWhole(QMainWindow& window) { new CBarWidthKeeper(window); }
