#include "app/BarMenu.h"

#include <QAction>
#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>

#include <algorithm>

namespace
{
// Watches the bar and widens the window when the bar needs it.
class CBarWidthKeeper : public QObject
{
public:
  explicit CBarWidthKeeper(QMainWindow& window) : QObject(&window), Window(window)
  {
    Window.menuBar()->installEventFilter(this);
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
      // After the bar has taken the change in.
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
    // Only a bar wider than the window's own minimum sets one: the layout's
    // minimum stays in charge otherwise.
    const int needed = BarWidthNeeded(*Window.menuBar());
    const int layoutMinimum =
        Window.layout() != nullptr ? Window.layout()->totalMinimumSize().width() : 0;
    if (needed > layoutMinimum && needed != Window.minimumWidth())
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
  // The bar lays out every item, shown or not, in a row from its leading
  // edge; its own size hint measures from the left, which a bar running
  // right to left narrower than its items puts off the bar.
  int farEdge = 0;
  for (QAction* action : bar.actions())
  {
    if (!action->isVisible())
      continue;
    const QRect item = bar.actionGeometry(action);
    if (item.isEmpty())
      continue;
    farEdge = std::max(farEdge, bar.isRightToLeft() ? bar.width() - item.left() : item.right() + 1);
  }
  if (farEdge == 0)
    return 0;
  const QStyle* style = bar.style();
  return farEdge + style->pixelMetric(QStyle::PM_MenuBarPanelWidth, nullptr, &bar) +
         style->pixelMetric(QStyle::PM_MenuBarHMargin, nullptr, &bar);
}

void KeepBarWhole(QMainWindow& window) { new CBarWidthKeeper(window); }
